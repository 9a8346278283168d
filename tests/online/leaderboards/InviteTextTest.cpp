// The invite's message goes to the social network's app request, which takes at most 60
// characters (UTF-16 units): in every language the game's invite text must fit, or no
// invite could ever be sent in that language.

#include "engine/assets/Resources.h"
#include "game/round/GameDefines.h"
#include "online/social/FacebookManager.h"
#include "text/data/StringTableData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::size_t Utf16Units(const std::string& text)
{
    std::size_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

TEST(InviteText, FitsTheAppRequestInEveryLanguage)
{
    Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
    for (const auto& language : Data::StringTableData::language_data()) {
        const std::string text =
            Data::StringTableData::TranslateInLanguage(language.language_name, GameDefines::FacebookInviteMessageText);
        EXPECT_FALSE(text.empty()) << language.language_name;
        EXPECT_NE(text, GameDefines::FacebookInviteMessageText) << language.language_name;
        EXPECT_LE(Utf16Units(text), Quendle::Social::FacebookManager::c_appRequestMessageLimit)
            << language.language_name << ": " << text;
    }
}

} // namespace
