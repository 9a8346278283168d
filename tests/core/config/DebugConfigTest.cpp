/*
 * Checks the debug settings system, which exists only in builds without NDEBUG. Two sample
 * settings classes describe their fields to a visitor; from that description the code builds
 * either a flat list of values with keys, or a tree of screens and groups. DebugConfig::Load walks
 * the configs of a project, asks a reader for the stored text of each key and writes converted
 * text back into the live fields. The tests use real preferences, a fixed table and a stub as
 * readers, and an outline writer to make the tree visible.
 */
#ifndef NDEBUG

#include "core/config/DebugConfig.h"
#include "core/config/DebugConfigReader.h"
#include "core/config/DebugConfigReader_Android.h"
#include "core/config/DebugConfigReader_Stub.h"
#include "core/config/DebugConfigWriter.h"
#include "core/config/ProjectConfig.h"
#include "engine/core/Console.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Preferences.h"
#include "tests/engine/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quendle::Core::Settings {
namespace {

// The gap between 0 and 3 gives the conversion tests a number, 2, that belongs to no enumerator.
enum class Mode { Slow = 0, Fast = 3 };
// OfEnum uses this table to turn names into values and back; names are matched with their exact
// letter case.
constexpr std::array<std::pair<std::string_view, Mode>, 2> c_modeNames = {{{"Slow", Mode::Slow}, {"Fast", Mode::Fast}}};

// Used as a nested record in both settings classes. Its own full type name does not appear in
// keys, which start with the type name of the outermost object.
struct Inner final : DebugConfigurable {
    std::string text = "inner";
    std::string_view DebugFullTypeName() const override { return "Quendle.Testing.Inner"; }
    void VisitDebugFields(DebugConfigFieldVisitor& visitor) override { visitor.Scalar(DebugConfigField::Of("text", text)); }
};

// A bool, an int and a record holding text, in that order.
class SmallSettings final : public Engine::DataAsset, public DebugConfigurable {
public:
    std::string_view TypeName() const override { return "SmallSettings"; }
    std::string_view DebugFullTypeName() const override { return "Quendle.Testing.SmallSettings"; }
    // The order of these calls is the order of the values, and the tests index into the result by
    // it: 0 is flag, 1 is count, 2 is record.text.
    void VisitDebugFields(DebugConfigFieldVisitor& visitor) override
    {
        visitor.Scalar(DebugConfigField::Of("flag", flag));
        // The pairs are alternatives offered for the field: a label first, then the text of the
        // value.
        visitor.Scalar(DebugConfigField::Of("count", count, {ConfigValueMetaData("ten", "10"), ConfigValueMetaData("none", "0")}));
        visitor.Record("record", &record);
    }

    bool flag = true;
    std::int32_t count = 1;
    Inner record;
};

// Every kind, a record nested two deep, and a record slot that holds nothing.
class WideSettings final : public Engine::DataAsset, public DebugConfigurable {
public:
    // The plus sign in its full type name marks a nested type; ShortTypeName cuts there and leaves
    // "Middle".
    struct Middle final : DebugConfigurable {
        double ratio = 0.5;
        Inner inner;
        std::string_view DebugFullTypeName() const override { return "Quendle.Testing.WideSettings+Middle"; }
        void VisitDebugFields(DebugConfigFieldVisitor& visitor) override
        {
            visitor.Scalar(DebugConfigField::Of("ratio", ratio));
            visitor.Record("inner", &inner);
        }
    };

    std::string_view TypeName() const override { return "WideSettings"; }
    std::string_view DebugFullTypeName() const override { return "Quendle.Testing.WideSettings"; }
    // With meta data present the tree uses its names: a screen "Wide Screen" inside a group
    // "Tuning", instead of a group named after the type.
    const ConfigMetaData* DebugMetaData() const override { return &m_meta; }
    void VisitDebugFields(DebugConfigFieldVisitor& visitor) override
    {
        visitor.Scalar(DebugConfigField::Of("big", big));
        visitor.Scalar(DebugConfigField::Of("scale", scale));
        visitor.Scalar(DebugConfigField::OfEnum<Mode>("mode", mode, c_modeNames));
        // A null record adds neither a key nor a tree node, and the walk goes on with the next
        // field.
        visitor.Record("missing", nullptr);
        visitor.Record("middle", &middle);
        visitor.Scalar(DebugConfigField::Of("name", name));
    }

    std::int64_t big = 0;
    float scale = 1.0f;
    Mode mode = Mode::Slow;
    Middle middle;
    std::string name = "wide";

private:
    ConfigMetaData m_meta{"Wide Screen", "Tuning"};
};

// Reduces a walk to its keys without sorting, so comparisons also check the order.
std::vector<std::string> KeysOf(DebugConfigurable& root)
{
    std::vector<std::unique_ptr<DebugConfig::Value>> values;
    DebugConfig::FindValues(root, values);
    std::vector<std::string> keys;
    for (const auto& value : values)
        keys.push_back(value->Key());
    return keys;
}

TEST(DebugConfigTest, ValueWalkNamesEveryScalarWithItsKeyInDeclarationOrder)
{
    SmallSettings small;
    // A key is the root's full type name, a slash, then the record names and the field name joined
    // by dots. The field text inside record of SmallSettings becomes
    // "Quendle.Testing.SmallSettings/record.text".
    EXPECT_EQ(KeysOf(small), (std::vector<std::string>{"Quendle.Testing.SmallSettings/flag",
                                                       "Quendle.Testing.SmallSettings/count",
                                                       "Quendle.Testing.SmallSettings/record.text"}));
    WideSettings wide;
    EXPECT_EQ(KeysOf(wide), (std::vector<std::string>{
                                "Quendle.Testing.WideSettings/big", "Quendle.Testing.WideSettings/scale",
                                "Quendle.Testing.WideSettings/mode", "Quendle.Testing.WideSettings/middle.ratio",
                                "Quendle.Testing.WideSettings/middle.inner.text", "Quendle.Testing.WideSettings/name"}));

    std::vector<std::unique_ptr<DebugConfig::Value>> values;
    DebugConfig::FindValues(small, values);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[1]->AlternateValues.size(), 2u);
    EXPECT_EQ(values[1]->AlternateValues[0].Value, "10");
    // CurrentValue is the object that directly holds the field, here the nested record and not the
    // settings object; Parents holds the record names on the way to it.
    EXPECT_EQ(values[2]->CurrentValue, &small.record);
    EXPECT_EQ(values[2]->Parents, std::vector<std::string>{"record"});
}

// Stored values in a preferences file of a fresh folder, read by the platform reader.
class DebugConfigLoadTest : public ::testing::Test {
protected:
    // The null entry between the two settings checks that the pass skips empty slots and still
    // reaches m_wide. The project shares ownership, so the tests can inspect both objects after it
    // is gone.
    bool Load()
    {
        ProjectConfig project;
        project.Configs = {m_small, nullptr, m_wide};
        return DebugConfig::Load(project, std::make_unique<DebugConfigReader_Android>(m_preferences));
    }

    // Must stay declared before m_preferences, whose initializer uses the folder's path; members
    // are built in declaration order.
    Engine::Testing::TempFolder m_folder;
    Engine::Preferences m_preferences{Engine::FileSystem(m_folder.Path()), "shared_preferences.json"};
    std::shared_ptr<SmallSettings> m_small = std::make_shared<SmallSettings>();
    std::shared_ptr<WideSettings> m_wide = std::make_shared<WideSettings>();
};

TEST_F(DebugConfigLoadTest, AnEmptyStoreChangesNothingNotEvenBools)
{
    Engine::ConsoleCapture capture;
    EXPECT_TRUE(Load());
    // flag starts as true, so a reader that answered false for a missing bool would be caught
    // here.
    EXPECT_TRUE(m_small->flag);
    EXPECT_EQ(m_small->count, 1);
    EXPECT_EQ(m_small->record.text, "inner");
    EXPECT_EQ(m_wide->name, "wide");
    ASSERT_FALSE(capture.Lines().empty());
    EXPECT_EQ(capture.Lines().front().text, "DebugSettings: Loading settings");
}

TEST_F(DebugConfigLoadTest, StoredValuesOverwriteTheirFields)
{
    m_preferences.SetBool("Quendle.Testing.SmallSettings/flag", false);
    m_preferences.SetString("Quendle.Testing.SmallSettings/count", "42");
    m_preferences.SetString("Quendle.Testing.SmallSettings/record.text", "from the device");
    // Does not fit into 32 bits, so it shows that the field is read at its full 64-bit width.
    m_preferences.SetString("Quendle.Testing.WideSettings/big", "-9000000000");
    m_preferences.SetString("Quendle.Testing.WideSettings/scale", "2.5");
    m_preferences.SetString("Quendle.Testing.WideSettings/mode", "3");
    m_preferences.SetString("Quendle.Testing.WideSettings/middle.ratio", "0.25");
    m_preferences.SetString("Quendle.Testing.WideSettings/middle.inner.text", "deep");
    EXPECT_TRUE(Load());
    EXPECT_FALSE(m_small->flag);
    EXPECT_EQ(m_small->count, 42);
    EXPECT_EQ(m_small->record.text, "from the device");
    EXPECT_EQ(m_wide->big, -9000000000LL);
    // 2.5 has an exact binary form, so plain equality is enough.
    EXPECT_EQ(m_wide->scale, 2.5f);
    EXPECT_EQ(m_wide->middle.inner.text, "deep");
    // The platform reader answers nothing for enumerations and doubles.
    EXPECT_EQ(m_wide->mode, Mode::Slow);
    EXPECT_EQ(m_wide->middle.ratio, 0.5);
}

TEST_F(DebugConfigLoadTest, AStoredBoolIsOnlyTakenFromABoolEntry)
{
    // Both entries have the wrong stored type: a bool field needs a bool entry, and an int field
    // is read from a text entry. Such entries count as nothing stored, so Load still succeeds and
    // the fields keep their defaults.
    m_preferences.SetString("Quendle.Testing.SmallSettings/flag", "false");
    m_preferences.SetInt("Quendle.Testing.SmallSettings/count", 5);
    EXPECT_TRUE(Load());
    EXPECT_TRUE(m_small->flag);
    EXPECT_EQ(m_small->count, 1);
}

TEST_F(DebugConfigLoadTest, TextThatDoesNotConvertStopsThePassAtThatField)
{
    m_preferences.SetBool("Quendle.Testing.SmallSettings/flag", false);
    m_preferences.SetString("Quendle.Testing.SmallSettings/count", "many");
    m_preferences.SetString("Quendle.Testing.SmallSettings/record.text", "never read");
    Engine::ConsoleCapture capture;
    // Fields are written as the walk goes, so a failure does not undo earlier ones: flag is
    // already false, count keeps 1, and record.text, which comes later, is not read. The last
    // console line is an error that names the key.
    EXPECT_FALSE(Load());
    EXPECT_FALSE(m_small->flag);
    EXPECT_EQ(m_small->count, 1);
    EXPECT_EQ(m_small->record.text, "inner");
    ASSERT_FALSE(capture.Lines().empty());
    EXPECT_EQ(capture.Lines().back().severity, Engine::ConsoleSeverity::Error);
    EXPECT_NE(capture.Lines().back().text.find("Quendle.Testing.SmallSettings/count"), std::string::npos);
}

// Answers from a table and tells when it is released.
class TableReader final : public IDebugConfigReader {
public:
    TableReader(std::map<std::string, std::string> answers, bool& released)
        : m_answers(std::move(answers)), m_released(released)
    {
    }
    ~TableReader() override { m_released = true; }
    std::optional<std::string> Load(const DebugConfig::Value& value) override
    {
        const auto found = m_answers.find(value.Key());
        return found == m_answers.end() ? std::nullopt : std::optional<std::string>(found->second);
    }

private:
    std::map<std::string, std::string> m_answers;
    // Refers to a variable of the test, which must outlive the reader because the destructor
    // writes to it.
    bool& m_released;
};

TEST(DebugConfigConversionTest, EachKindConvertsItsTextOrRefusesIt)
{
    struct Case {
        const char* key;
        const char* stored;
        bool converts;
    };
    // An enumeration takes a name or the number of an enumerator, so 2 and "fast" are refused.
    // Whole numbers allow spaces around them but no trailing letters, and twenty nines exceed the
    // 64-bit range. Floating point text takes an exponent and a point, but not a comma.
    const Case cases[] = {
        {"Quendle.Testing.WideSettings/mode", "Fast", true},
        {"Quendle.Testing.WideSettings/mode", "0", true},
        {"Quendle.Testing.WideSettings/mode", "2", false},
        {"Quendle.Testing.WideSettings/mode", "fast", false},
        {"Quendle.Testing.WideSettings/big", " 12 ", true},
        {"Quendle.Testing.WideSettings/big", "12x", false},
        {"Quendle.Testing.WideSettings/big", "99999999999999999999", false},
        {"Quendle.Testing.WideSettings/scale", "1e3", true},
        {"Quendle.Testing.WideSettings/scale", "", false},
        {"Quendle.Testing.WideSettings/middle.ratio", "0.125", true},
        {"Quendle.Testing.WideSettings/middle.ratio", "0,125", false},
    };
    for (const Case& c : cases) {
        auto wide = std::make_shared<WideSettings>();
        ProjectConfig project;
        project.Configs = {wide};
        bool released = false;
        Engine::ConsoleCapture quiet;
        EXPECT_EQ(DebugConfig::Load(project, std::make_unique<TableReader>(
                                                 std::map<std::string, std::string>{{c.key, c.stored}}, released)),
                  c.converts)
            << c.key << " = '" << c.stored << "'";
        // Load takes ownership of the reader and has released it by the time it returns, whether
        // or not the text converted.
        EXPECT_TRUE(released);
    }

    WideSettings wide;
    std::vector<std::unique_ptr<DebugConfig::Value>> values;
    DebugConfig::FindValues(wide, values);
    // Variable writes straight into the object that was walked, so the change is visible in wide.
    // An enumeration is written back as its name.
    ASSERT_TRUE(values[2]->Variable.SetFromText("Fast"));
    EXPECT_EQ(wide.mode, Mode::Fast);
    EXPECT_EQ(values[2]->Variable.ToText(), "Fast");
    // Refused text leaves the field at its earlier value, here the default 1.0.
    EXPECT_FALSE(values[1]->Variable.SetFromText("2.5.1"));
    EXPECT_EQ(wide.scale, 1.0f);
    EXPECT_TRUE(values[1]->Variable.SetFromText("-0.75"));
    EXPECT_EQ(values[1]->Variable.ToText(), "-0.75");

    SmallSettings small;
    // The indices below refer to the walk over small, so the values of wide are removed first.
    values.clear();
    DebugConfig::FindValues(small, values);
    // Unlike enumeration names, bool text is accepted in other letter cases; it is written back as
    // "False".
    EXPECT_TRUE(values[0]->Variable.SetFromText("FALSE"));
    EXPECT_EQ(values[0]->Variable.ToText(), "False");
    // One above the largest 32-bit value, so it is refused; the smallest value in the next check
    // just fits.
    EXPECT_FALSE(values[1]->Variable.SetFromText("2147483648"));
    EXPECT_TRUE(values[1]->Variable.SetFromText("-2147483648"));
    // Written as a subtraction because 2147483648 does not fit into a 32-bit int, so the plain
    // negative literal would have a wider type.
    EXPECT_EQ(small.count, -2147483647 - 1);
}

TEST(DebugConfigConversionTest, TheStubReaderHasNothingStored)
{
    auto small = std::make_shared<SmallSettings>();
    // Set away from its default of true, so a load that wrote any value other than false would
    // show.
    small->flag = false;
    ProjectConfig project;
    project.Configs = {small};
    Engine::ConsoleCapture quiet;
    EXPECT_TRUE(DebugConfig::Load(project, std::make_unique<DebugConfigReader_Stub>()));
    EXPECT_FALSE(small->flag);
}

// Writes the tree as indented lines, walking each group's children itself.
class OutlineWriter final : public IDebugConfigWriter {
public:
    void Save(DebugConfig::Screen& screen) override { Children("screen", screen); }
    void Save(DebugConfig::Group& group) override { Children("group", group); }
    void Save(DebugConfig::Value& value) override { m_lines.push_back(Indent() + "value " + value.Key()); }
    const std::vector<std::string>& Lines() const { return m_lines; }

private:
    // The heading is written at the current depth, before the depth grows for the children.
    // Lowering it afterwards puts fields that follow a nested record back on the outer level.
    void Children(const char* kind, DebugConfig::Group& group)
    {
        m_lines.push_back(Indent() + kind + " " + group.Name);
        ++m_depth;
        for (const auto& child : group.Settings)
            child->Save(*this);
        --m_depth;
    }
    // Two spaces for each level, so a value at depth 2 starts after four spaces.
    std::string Indent() const { return std::string(static_cast<std::size_t>(m_depth) * 2, ' '); }

    std::vector<std::string> m_lines;
    int m_depth = 0;
};

TEST(DebugConfigTreeTest, ScreensAndGroupsAlternateWithDepth)
{
    SmallSettings small;
    WideSettings wide;
    DebugConfig::Screen root("Debug");
    // Both settings are added to the same root, one after the other, and appear in that order.
    DebugConfig::FindSettings(small, root);
    DebugConfig::FindSettings(wide, root);
    OutlineWriter writer;
    root.Save(writer);
    // Nested records switch kind at each level: under the group SmallSettings the record is a
    // screen, while under the screen Wide Screen the record middle is a group and inner inside it
    // is a screen again. The null record "missing" leaves no line.
    EXPECT_EQ(writer.Lines(), (std::vector<std::string>{
                                  "screen Debug",
                                  "  group SmallSettings",
                                  "    value Quendle.Testing.SmallSettings/flag",
                                  "    value Quendle.Testing.SmallSettings/count",
                                  "    screen record",
                                  "      value Quendle.Testing.SmallSettings/record.text",
                                  "  group Tuning",
                                  "    screen Wide Screen",
                                  "      value Quendle.Testing.WideSettings/big",
                                  "      value Quendle.Testing.WideSettings/scale",
                                  "      value Quendle.Testing.WideSettings/mode",
                                  "      group middle",
                                  "        value Quendle.Testing.WideSettings/middle.ratio",
                                  "        screen inner",
                                  "          value Quendle.Testing.WideSettings/middle.inner.text",
                                  "      value Quendle.Testing.WideSettings/name",
                              }));
}

TEST(DebugConfigTreeTest, GetCreateGroupReusesAGroupOfAnyKind)
{
    DebugConfig::Group root("root");
    DebugConfig::Group& existing = root.GetCreateGroup<DebugConfig::Group>("A");
    // The name alone decides: asking for a Screen named "A" returns the plain group already there,
    // without converting it. Callers must therefore not assume that the result has the requested
    // type.
    EXPECT_EQ(&root.GetCreateGroup<DebugConfig::Screen>("A"), &existing);
    EXPECT_EQ(dynamic_cast<DebugConfig::Screen*>(&existing), nullptr);
    // No group has this name yet, so one of the requested kind is made and added to Settings,
    // which then holds two.
    DebugConfig::Group& made = root.GetCreateGroup<DebugConfig::Screen>("B");
    EXPECT_NE(dynamic_cast<DebugConfig::Screen*>(&made), nullptr);
    EXPECT_EQ(root.Settings.size(), 2u);
    EXPECT_EQ(DebugConfig::ShortTypeName("Quendle.Testing.WideSettings+Middle"), "Middle");
}

} // namespace
} // namespace Quendle::Core::Settings

#endif
