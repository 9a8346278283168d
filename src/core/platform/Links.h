#pragma once
// The addresses of the maker's more-games page, the game's rating link and the
// customer-support page.
//
// The hosts come from the LinkConfig settings; without one (or with an empty host) a link
// is logged as an error and answered as empty text, which no link opener accepts. The
// support page's query is gathered from the registered support-info providers in
// registration order (a DefaultSupportInfoProvider is always first): a later provider that
// sets a key already present replaces its value and the key keeps its place. Values are
// form-encoded, keys are sent as given. A provider that throws makes CustomerSupport log
// the failure and answer empty text. Links keeps the providers for the life of the process.
// Main thread only; the argument map is shared between calls and not locked.

#include "core/platform/ISupportInfoProvider.h"

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Core {

// Device and application details: os, osversion, device, locale, appname, bundleversion and
// the local date and time ("dd-MM-yyyy HH:mm").
class DefaultSupportInfoProvider final : public ISupportInfoProvider {
public:
    using LocalClock = std::function<std::tm()>;

    void AppendSupportArgs(SupportArgs& argsDictionary) override;

    // Replaces the source of the local date and time; an empty clock restores the system's.
    static void SetLocalClock(LocalClock clock);

private:
    static std::tm LocalNow();
    static LocalClock s_localClock;
};

class Links {
public:
    Links() = delete;

    // Appends the provider; the same provider may be registered twice.
    static void RegisterSupportInfoProvider(std::shared_ptr<ISupportInfoProvider> provider);

    // "{server}/services/xpromo/moregames/play?games={short name in lower case}".
    static std::string MoreGames();
    // "{server}/services/links/play/{short name in lower case}".
    static std::string RateGame();
    // "{support page}?{key=value&...}".
    static std::string CustomerSupport();

    // Form encoding of one value: UTF-8 bytes, a blank as '+', letters, digits and "-._~"
    // as they are, every other byte as '%' and two upper-case hexadecimal digits.
    static std::string FormEncode(std::string_view value);

    // Back to the one DefaultSupportInfoProvider, as at start-up (for tests).
    static void ResetSupportInfoProviders();

private:
    static std::vector<std::shared_ptr<ISupportInfoProvider>> s_supportInfoProviders;
    static SupportArgs s_cachedSupportDictionary;
};

} // namespace Quendle::Core
