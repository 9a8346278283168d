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
