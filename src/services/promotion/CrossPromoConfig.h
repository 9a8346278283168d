#pragma once
// The cross-promotion's settings, an entry of ConfigManagerData when authored.
//
// UrlBase is the start of the request address (the backend's cross-promotion endpoint with
// the query start "?games[]="), to which the app short name is appended, then UrlOptions
// formatted with eleven values (session count, last promotion id, OS, device model, app
// version, screen width and height, seconds since the last close, OS version, locale,
// language). OS, device model, app version and OS version are escaped as URI data; the
// short name, locale and language go in as they are; numbers as plain decimal text.
// Configured answers the authored entry, or one with the defaults made from the backend's
// address (and installs it), or null when no backend address is configured. A small value
// type; main thread only.

#include "engine/assets/DataAsset.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Quendle::CrossPromo {

class CrossPromo;

class CrossPromoConfig : public Engine::DataAsset {
public:
    static constexpr std::string_view TYPE_NAME = "CrossPromoConfig";
    static constexpr std::string_view c_path = "/services/xpromo/xpromo/?games[]=";
    static constexpr std::string_view c_defaultOptions =
        "&sessions={0}&last_id={1}&platform={2}&hardware={3}&version={4}&resolution={5}x{6}&seconds_since_last={7}"
        "&os_version={8}&locale={9}&xpromo_version=2&language={10}";

    std::string_view TypeName() const override { return TYPE_NAME; }

    std::string UrlBase;
    std::string UrlOptions = std::string(c_defaultOptions);
    bool BackButtonCloses = true;
    std::string m_currentLanguage;

    static std::shared_ptr<CrossPromoConfig> Configured();

    std::string GetUrl(const CrossPromo& promo);
    // Keeps the code lower-cased for the next request.
    void SetLanguage(std::string_view language);

protected:
    void ReadFields(Engine::AssetFields& fields) override;
};

} // namespace Quendle::CrossPromo
