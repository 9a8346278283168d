/*
 * Builds the address of the promotion request from the settings, facts about the device and two
 * values held by CrossPromo. Configured settles which settings apply, and GetUrl joins the base,
 * the app short name and the formatted options. The language is worked out in the first GetUrl
 * call unless SetLanguage came before, and is kept in the config from then on.
 */
#include "services/promotion/CrossPromoConfig.h"

#include "core/config/ConfigManager.h"
#include "core/logging/Log.h"
#include "core/platform/Parameters.h"
#include "core/platform/SystemLanguage.h"
#include "core/platform/SystemLanguageHeaderMappings.h"
#include "core/pools/StringUtils.h"
#include "engine/assets/AssetFields.h"
#include "engine/render/Screen.h"
#include "services/promotion/CrossPromo.h"
#include "services/promotion/PromoLinks.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace Quendle::CrossPromo {
namespace {

std::string Lower(std::string_view text)
{
    std::string lower(text);
    // The parameter is unsigned char because tolower is undefined for negative values other than
    // EOF, which bytes from 0x80 up would give where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

} // namespace

std::shared_ptr<CrossPromoConfig> CrossPromoConfig::Configured()
{
    const std::shared_ptr<Core::ConfigManager> manager = Core::ConfigManager::Instance();
    if (std::shared_ptr<CrossPromoConfig> config = manager->GetConfig<CrossPromoConfig>())
        return config;
    const std::string backend = Promotion::PromoLinks::BackendAddress();
    // Nothing is installed in this case, so a later call looks for the address again.
    if (backend.empty())
        return nullptr;
    auto config = std::make_shared<CrossPromoConfig>();
    config->UrlBase = backend + std::string(c_path);
    manager->SetConfig(config);
    return config;
}

void CrossPromoConfig::SetLanguage(std::string_view language) { m_currentLanguage = Lower(language); }

std::string CrossPromoConfig::GetUrl(const CrossPromo& promo)
{
    using Core::Parameters;
    using Promotion::PromoLinks;
    if (m_currentLanguage.empty())
        m_currentLanguage = Lower(Core::SystemLanguageHeaderMappings::GetCodeFromSystemLanguage(Core::SystemLanguage::Current()));
    // The order must follow the numbers in the options: {1} takes PreviousPromo, and a screen of
    // 1080 by 1920 fills {5}x{6} as 1080x1920. Authored options rely on the same positions.
    const std::array<Core::FormatArg, 11> values{
        Core::FormatArg(std::to_string(Parameters::SessionCount())),
        Core::FormatArg(std::to_string(promo.PreviousPromo())),
        Core::FormatArg(PromoLinks::EscapeDataString(Parameters::OS())),
        Core::FormatArg(PromoLinks::EscapeDataString(Parameters::DeviceName())),
        Core::FormatArg(PromoLinks::EscapeDataString(Parameters::AppVersion())),
        Core::FormatArg(std::to_string(Engine::Screen::Width())),
        Core::FormatArg(std::to_string(Engine::Screen::Height())),
        Core::FormatArg(std::to_string(promo.DiffTime())),
        Core::FormatArg(PromoLinks::EscapeDataString(Parameters::OsVersion())),
        Core::FormatArg(Parameters::Locale()),
        Core::FormatArg(m_currentLanguage),
    };
    std::string url = UrlBase + Parameters::AppShortName();
    // The append happens only after Format has returned, so when it throws, url still holds the
    // base and the short name, and that shorter address is what the caller gets.
    try {
        url += Core::StringUtils::Format(UrlOptions, values);
    } catch (const Core::FormatError&) {
        Core::Logging::Log::Error(LogID::CROSS_PROMO(), "CrossPromo: the url options do not format: {0}", UrlOptions);
    }
    Core::Logging::Log::Info(LogID::CROSS_PROMO(), "CrossPromo: url={0}", url);
    return url;
}

void CrossPromoConfig::ReadFields(Engine::AssetFields& fields)
{
    // A field the asset lacks keeps its initial value. UrlBase starts empty, as Configured fills
    // it just for the entry it makes itself.
    if (fields.Has("UrlBase"))
        fields.ReadString("UrlBase", UrlBase);
    if (fields.Has("UrlOptions"))
        fields.ReadString("UrlOptions", UrlOptions);
    if (fields.Has("BackButtonCloses"))
        fields.ReadBool("BackButtonCloses", BackButtonCloses);
}

} // namespace Quendle::CrossPromo
