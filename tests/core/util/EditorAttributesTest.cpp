/*
 * Checks that inspector attributes keep their constructor values and fill in defaults for the
 * rest.
 */
#include "core/util/EditorAttributes.h"

#include <gtest/gtest.h>

namespace Quendle::Core {
namespace {

TEST(InspectorAttributesTest, CarryTheirValues)
{
    EXPECT_EQ(StartIndexAttribute(1).Text, "(1-indexed)");
    EXPECT_EQ(StartIndexAttribute(0).Text, "(0-indexed)");
    const NonGradualSliderAttribute slider;
    EXPECT_EQ(slider.Step, 0.1f);
    EXPECT_EQ(slider.MaxValue, 1.0f);
    // A single name is stored as a list of one.
    EXPECT_EQ(NamedArrayAttribute("m_name").NameSource, std::vector<std::string>{"m_name"});
    EXPECT_FALSE(NamedArrayAttribute("m_name").FormatLine.has_value());
    // The warning argument is optional and defaults to empty text.
    EXPECT_EQ(DependantPropertyAttribute("m_mode", 2, true).Warning, "");
    EXPECT_TRUE(ReadOnlyAttribute(true).RuntimeOnly());
}

} // namespace
} // namespace Quendle::Core
