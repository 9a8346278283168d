/*
 * Builds each link as a configured host plus a fixed path or a query, and answers empty text as
 * soon as the host is missing. The two game links end in a lower-cased short name, one read
 * through Parameters and the other straight from ProjectConfig. The support link empties the
 * static argument map, lets the providers fill it in turn, then joins the entries into a query.
 * Since that map is shared, a provider must not call CustomerSupport itself.
 */
#include "core/platform/Links.h"

#include "core/config/LinkConfig.h"
#include "core/config/ProjectConfig.h"
#include "core/logging/Log.h"
#include "core/logging/LogID.h"
#include "core/platform/Parameters.h"

#include <array>
#include <exception>

namespace Quendle::Core {
namespace {

// Maps only A to Z, byte by byte, so the result does not depend on the C locale and the bytes of
// non-ASCII UTF-8 characters pass unchanged: "MyGame2" becomes "mygame2".
std::string LowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// The configured host of one kind, or empty (logged) when there is none.
std::string ConfiguredHost(const std::string& (LinkConfig::*host)() const, std::string_view link)
{
    const std::shared_ptr<LinkConfig> config = LinkConfig::Configured();
    if (config && !((*config).*host)().empty())
        return ((*config).*host)();
    Logging::Log::Error(LogID::CORE(), "Links: no host is configured for the {0} link", link);
    return {};
}

} // namespace

DefaultSupportInfoProvider::LocalClock DefaultSupportInfoProvider::s_localClock;
std::vector<std::shared_ptr<ISupportInfoProvider>> Links::s_supportInfoProviders = {
    std::make_shared<DefaultSupportInfoProvider>()};
SupportArgs Links::s_cachedSupportDictionary;

void DefaultSupportInfoProvider::SetLocalClock(LocalClock clock) { s_localClock = std::move(clock); }

std::tm DefaultSupportInfoProvider::LocalNow()
{
    if (s_localClock)
        return s_localClock();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

void DefaultSupportInfoProvider::AppendSupportArgs(SupportArgs& argsDictionary)
{
    argsDictionary.Set("os", Parameters::OS());
    argsDictionary.Set("osversion", Parameters::OsVersion());
    argsDictionary.Set("device", Parameters::DeviceName());
    argsDictionary.Set("locale", Parameters::Locale());
    argsDictionary.Set("appname", Parameters::AppShortName());
    argsDictionary.Set("bundleversion", Parameters::AppVersion());
    const std::tm local = LocalNow();
    std::array<char, 64> text{};
    // strftime answers 0 when the text does not fit, which would leave the value empty; with a
    // four-digit year the pattern yields 16 characters, well within the buffer.
    const std::size_t length = std::strftime(text.data(), text.size(), "%d-%m-%Y %H:%M", &local);
    argsDictionary.Set("datetime", std::string(text.data(), length));
}

void Links::RegisterSupportInfoProvider(std::shared_ptr<ISupportInfoProvider> provider)
{
    // Null is stored like a real provider; CustomerSupport skips it.
    s_supportInfoProviders.push_back(std::move(provider));
}

void Links::ResetSupportInfoProviders()
{
    s_supportInfoProviders = {std::make_shared<DefaultSupportInfoProvider>()};
    s_cachedSupportDictionary.Clear();
}

std::string Links::MoreGames()
{
    const std::string host = ConfiguredHost(&LinkConfig::ServerURL, "more-games");
    if (host.empty())
        return {};
    return host + "/services/xpromo/moregames/play?games=" + LowerAscii(Parameters::AppShortName());
}

std::string Links::RateGame()
{
    const std::string host = ConfiguredHost(&LinkConfig::ServerURL, "rating");
    if (host.empty())
        return {};
    return host + "/services/links/play/" + LowerAscii(ProjectConfig::Instance()->AppShortName());
}

std::string Links::CustomerSupport()
{
    const std::string host = ConfiguredHost(&LinkConfig::SupportURL, "support");
    if (host.empty())
        return {};
    // The map outlives the call, so the previous call's entries must go first; otherwise a key
    // that no provider sets this time would still appear in the query.
    s_cachedSupportDictionary.Clear();
    try {
        for (const auto& provider : s_supportInfoProviders) {
            if (provider)
                provider->AppendSupportArgs(s_cachedSupportDictionary);
        }
    } catch (const std::exception& failure) {
        // Providers that ran before the failing one have already written entries, so the
        // half-filled map is emptied as well.
        s_cachedSupportDictionary.Clear();
        Logging::Log::Error(LogID::CORE(), "Links: a support-info provider failed: {0}", std::string(failure.what()));
        return {};
    }
    std::string query;
    for (const auto& [key, value] : s_cachedSupportDictionary) {
        // Every pair adds at least its '=', so the query is empty only before the first one:
        // "os=android&locale=en".
        if (!query.empty())
            query += '&';
        query += key;
        query += '=';
        query += FormEncode(value);
    }
    return host + "?" + query;
}

std::string Links::FormEncode(std::string_view value)
{
    static constexpr char c_hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(value.size());
    for (const char c : value) {
        // A plain char may be signed, and a negative value would make the shift below index
        // outside the digit table. The UTF-8 bytes C3 A9 come out as "%C3%A9", and '&' (0x26) as
        // "%26".
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == '-'
            || byte == '.' || byte == '_' || byte == '~') {
            encoded += c;
        } else if (byte == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += c_hex[byte >> 4];
            encoded += c_hex[byte & 0x0F];
        }
    }
    return encoded;
}

} // namespace Quendle::Core
