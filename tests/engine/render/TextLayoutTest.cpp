#include "engine/render/TextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Engine::Colour;
using Engine::TextLayout;

TEST(TextLayoutTest, ColourTagsBecomeSpansOnlyInRichText)
{
    const Colour base = Colour::FromBytes(60, 56, 48);
    std::string plain;
    std::vector<Engine::TextSpan> spans;

    TextLayout::ParseRichText("a <color=black>word</color> here", false, base, plain, spans);
    EXPECT_EQ(plain, "a <color=black>word</color> here");
    ASSERT_EQ(spans.size(), 1u);

    TextLayout::ParseRichText("a <color=black>word</color> here", true, base, plain, spans);
    EXPECT_EQ(plain, "a word here");
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(plain.substr(spans[1].begin, spans[1].end - spans[1].begin), "word");
    EXPECT_EQ(spans[1].colour, Colour::FromBytes(0, 0, 0));
    EXPECT_EQ(spans[2].colour, base);

    // Nesting, hex with alpha, quotes; unknown tags and a stray closing tag.
    TextLayout::ParseRichText("<color=\"#ff000080\">r<color=blue>b</color>r</color></color> <b>x</b> <color=nope>y",
                              true, base, plain, spans);
    EXPECT_EQ(plain, "rbr <b>x</b> <color=nope>y");
    ASSERT_GE(spans.size(), 4u);
    EXPECT_EQ(spans[0].colour, Colour::FromBytes(255, 0, 0, 128));
    EXPECT_EQ(spans[1].colour, Colour::FromBytes(0, 0, 255));
    EXPECT_EQ(spans[2].colour, Colour::FromBytes(255, 0, 0, 128));
    EXPECT_EQ(spans.back().colour, base);
}

TEST(TextLayoutTest, LinesBreakAtSpacesAndNewlines)
{
    // Every byte is ten pixels wide.
    const auto measure = [](std::string_view piece) { return static_cast<int>(piece.size()) * 10; };
    struct Case {
        std::string text;
        int wrap;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases{
        {"one two three", 0, {"one two three"}},
        {"one two three", 75, {"one two", "three"}},
        {"one two three", 30, {"one", "two", "three"}},
        {"unbreakable word", 50, {"unbreakable", "word"}},
        {"first\nsecond line", 60, {"first", "second", "line"}},
        {"a\n\nb", 0, {"a", "", "b"}},
        {"", 40, {""}},
    };
    for (const Case& c : cases) {
        std::vector<Engine::TextLine> lines;
        TextLayout::BreakLines(c.text, c.wrap, measure, lines);
        std::vector<std::string> texts;
        for (const Engine::TextLine& line : lines) {
            texts.push_back(c.text.substr(line.begin, line.end - line.begin));
            EXPECT_EQ(line.width, measure(texts.back())) << c.text;
        }
        EXPECT_EQ(texts, c.lines) << c.text << " in " << c.wrap;
    }
}

} // namespace

namespace {

// Ten pixels per code point, so that scripts of several bytes a character measure alike.
int CodePointWidth(std::string_view piece)
{
    int points = 0;
    for (const char c : piece)
        points += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return points * 10;
}

TEST(TextLayoutTest, LinesBreakWhereTheScriptAllows)
{
    struct Case {
        const char* what;
        std::string text;
        int wrap;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases{
        {"English breaks at spaces", "Tap the letters in order", 120, {"Tap the", "letters in", "order"}},
        // Between the words ICU's dictionary finds, never inside one.
        {"Thai has no spaces", "แตะตัวอักษรตามลำดับ", 120, {"แตะตัวอักษร", "ตามลำดับ"}},
        {"Thai keeps its phrase spaces", "เล่นต่อ ออก", 70, {"เล่นต่อ", "ออก"}},
        // Between any two kana or ideographs, but never before closing punctuation.
        {"Japanese breaks between characters", "時間切れです。次へ", 60, {"時間切れで", "す。次へ"}},
        {"Chinese too", "你找到的单词会显示在这里", 50, {"你找到的单", "词会显示在", "这里"}},
        {"A long word overflows its own line", "Donaudampfschifffahrt fährt", 100,
         {"Donaudampfschifffahrt", "fährt"}},
        {"Latin and kana mixed", "Zindleで遊ぼう", 70, {"Zindleで", "遊ぼう"}},
    };
    for (const Case& c : cases) {
        std::vector<Engine::TextLine> lines;
        TextLayout::BreakLines(c.text, c.wrap, CodePointWidth, lines);
        std::vector<std::string> texts;
        for (const Engine::TextLine& line : lines) {
            texts.push_back(c.text.substr(line.begin, line.end - line.begin));
            EXPECT_EQ(line.width, CodePointWidth(texts.back())) << c.what;
        }
        EXPECT_EQ(texts, c.lines) << c.what;
    }
}

} // namespace

namespace {

TEST(TextLayoutTest, RightToLeftLinesTurnIntoDrawingOrder)
{
    std::string visual = "untouched";
    EXPECT_FALSE(TextLayout::VisualOrder("Play 123", visual));
    EXPECT_EQ(visual, "untouched");

    // Hebrew: the words and their letters run right to left.
    ASSERT_TRUE(TextLayout::VisualOrder("שלום עולם", visual));
    EXPECT_EQ(visual, "םלוע םולש");
    // Numbers and Latin words inside keep their own order; the line's direction is its
    // first strong letter's.
    ASSERT_TRUE(TextLayout::VisualOrder("שלום 123 Zindle!", visual));
    EXPECT_EQ(visual, "!Zindle 123 םולש");
    ASSERT_TRUE(TextLayout::VisualOrder("Zindle שלום", visual));
    EXPECT_EQ(visual, "Zindle םולש");

    // Arabic letters take their joined forms: baa, then alef, in drawing order the final
    // alef (U+FE8E) then the initial baa (U+FE91).
    ASSERT_TRUE(TextLayout::VisualOrder("با", visual));
    EXPECT_EQ(visual, "\xEF\xBA\x8E\xEF\xBA\x91");
}

} // namespace
