/*
 * Checks which font file is chosen for a text: the requested face if it has the glyphs, otherwise
 * one that suits the script and language, with a tally of characters that no face can draw.
 * Folders and language are static settings shared by all FontLibrary objects, so the tests must
 * put them back. The expected names rely on the fonts installed on the machine.
 */
#include "engine/render/FontLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Engine::FontLibrary;

class FontLibraryTest : public ::testing::Test {
protected:
    // Each test starts from the default folders, whatever an earlier one set.
    void SetUp() override { FontLibrary::SetFolders(FontLibrary::DefaultFolders()); }
    // Cleared so that a language set in one test can't steer the choice in the next.
    void TearDown() override { FontLibrary::SetLanguage({}); }
};

TEST_F(FontLibraryTest, EachScriptTakesAFaceThatHasItsGlyphs)
{
    struct Case {
        const char* face;
        const char* text;
        const char* language;
        // The end of the chosen face's file name.
        const char* file;
    };
    // The number after # tells the cuts inside one collection file apart: 0 for Japanese, 1 for
    // Hangul, 2 for zh-CN and 3 for zh-TW.
    const std::vector<Case> cases{
        {"LeagueSpartan-Bold", "¡Jugar! Ñandú", "es", "LeagueSpartan-Bold.otf"},
        {"LeagueSpartan-Bold", "Tiếng Việt", "vi", "LeagueSpartan-Bold.otf"},
        // The display face lacks Cyrillic and Greek: the display cut of Inter, same weight.
        {"LeagueSpartan-Bold", "Играть", "ru", "InterDisplay-Bold.otf"},
        {"Inter-Regular", "Ελληνικά", "el", "Inter-Regular.otf"},
        // Shared ideographs take the language's forms; kana and Hangul pick their own cut.
        {"LeagueSpartan-Bold", "プレイ", "ja", "NotoSansCJK-Bold.ttc#0"},
        {"Inter-Regular", "设置", "zh-CN", "NotoSansCJK-Regular.ttc#2"},
        {"Inter-Regular", "設定", "zh-TW", "NotoSansCJK-Regular.ttc#3"},
        {"Inter-Regular", "設定", "ja", "NotoSansCJK-Regular.ttc#0"},
        {"Inter-Medium", "설정", "", "NotoSansCJK-Regular.ttc#1"},
        {"Inter-Regular", "Zindleで遊ぼう", "", "NotoSansCJK-Regular.ttc#0"},
        {"LeagueSpartan-Bold", "เล่น Zindle", "th", "Loma-Bold.ttf"},
        {"Inter-Regular", "العربية", "ar", "DejaVuSans.ttf"},
    };
    // One library serves all cases, so a choice must follow the current language: the same
    // ideographs take #3 under zh-TW and then #0 under ja. It also makes the final tally cover
    // every case.
    FontLibrary fonts;
    for (const Case& c : cases) {
        FontLibrary::SetLanguage(c.language);
        const int chosen = fonts.FaceFor(fonts.FaceId(c.face), c.text, 1);
        const std::string file = fonts.FileOf(chosen).string();
        EXPECT_TRUE(file.size() >= std::string(c.file).size() && file.ends_with(c.file))
            << c.text << " took " << file;
        EXPECT_EQ(fonts.CountMissing(chosen, c.text, 1), 0) << c.text;
    }
    EXPECT_EQ(fonts.MissingGlyphs(), 0u);
    EXPECT_TRUE(fonts.TextsWithMissingGlyphs().empty());
}

TEST_F(FontLibraryTest, CharactersNoFaceHasAreCounted)
{
    FontLibrary fonts;
    // Two unassigned code points: no installed face draws them.
    const std::string text = "ok \xCD\xB8 \xCD\xB9";
    const int face = fonts.FaceId("Inter-Regular");
    EXPECT_EQ(fonts.CountMissing(face, text, 1), 2);
    fonts.FaceFor(face, text, 1);
    // Still 2 after both calls: CountMissing just answers, and FaceFor is what adds to the tally
    // and records the text.
    EXPECT_EQ(fonts.MissingGlyphs(), 2u);
    ASSERT_EQ(fonts.TextsWithMissingGlyphs().size(), 1u);
    EXPECT_EQ(fonts.TextsWithMissingGlyphs().front(), text);
    // Spaces, line breaks and joiners need no glyph.
    EXPECT_EQ(fonts.CountMissing(face, "a b\n\xE2\x80\x8B", 1), 0);
}

TEST_F(FontLibraryTest, WithoutTheScriptFacesTheFaceItselfIsKept)
{
    // Only the display face's folder is searched, so there is no fallback for kana. Each of the
    // three characters counts as missing.
    FontLibrary::SetFolders({"/usr/share/fonts/opentype/league-spartan"});
    FontLibrary fonts;
    const int face = fonts.FaceId("LeagueSpartan-Bold");
    EXPECT_EQ(fonts.FaceFor(face, "プレイ", 1), face);
    EXPECT_EQ(fonts.MissingGlyphs(), 3u);
    // TearDown resets the language but not the folders, so they are restored here for other
    // suites.
    FontLibrary::SetFolders(FontLibrary::DefaultFolders());
}

} // namespace
