#pragma once
// What sharing needs to know that is not code: the game's short link, appended to every
// share text. Read from the data asset "Share/ShareSettings" (type "ShareSettings", field
// "m_shareURL"); a link that is not https is refused (logged) and shares go without one.
// Plain data once loaded.

#include "engine/assets/DataAsset.h"

#include <string>
#include <string_view>

class ShareSettings : public Engine::DataAsset {
public:
    static constexpr std::string_view TYPE_NAME = "ShareSettings";
    static constexpr std::string_view c_assetName = "Share/ShareSettings";

    std::string_view TypeName() const override { return TYPE_NAME; }
    static void RegisterAssetTypes();
    // The share link of the packaged settings, empty when there is none.
    static std::string ShareURL();

    std::string m_shareURL;

protected:
    void ReadFields(Engine::AssetFields& fields) override;
};
