/*
 * Loads JSON assets from real files in a temporary root and checks the object that comes back, its
 * identity in the cache, or the warnings on the captured console. The small asset classes supply
 * the fields. SetUp registers them before the first load, because the loader picks the class to
 * build from the "type" text in the file. The folder fixture empties the cache at both ends, so
 * assets loaded in one test do not reach the next. A capture must be open before the load whose
 * warnings it checks.
 */
#include "engine/assets/DataAssets.h"

#include "engine/assets/AssetFields.h"
#include "engine/assets/DataAssetRegistry.h"
#include "engine/core/Console.h"
#include "tests/engine/assets/AssetTestFiles.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <typeinfo>

namespace Engine {
namespace {

class Node : public DataAsset {
public:
    static constexpr std::string_view TYPE_NAME = "TestNode";
    std::string_view TypeName() const override { return TYPE_NAME; }

    std::string label;
    // Stays 7 when the JSON leaves the key out; the tree test checks this on a child without a
    // count.
    std::int32_t count = 7;
    bool flag = false;
    double ratio = 0.5;
    // Elements may be null: an empty or refused entry keeps its slot, so indexes match the JSON
    // list.
    std::vector<std::shared_ptr<DataAsset>> children;

protected:
    // Each name is both the JSON key and the word quoted in warnings. A key that no Read call asks
    // for is reported as unknown, as 'lable' is in the typo test.
    void ReadFields(AssetFields& fields) override
    {
        fields.ReadString("label", label);
        fields.ReadInt("count", count);
        fields.ReadBool("flag", flag);
        fields.ReadDouble("ratio", ratio);
        fields.ReadAssetList("children", children);
    }
};

class SpecialNode : public Node {
public:
    static constexpr std::string_view TYPE_NAME = "TestSpecialNode";
    std::string_view TypeName() const override { return TYPE_NAME; }

    std::string extra;

protected:
    void ReadFields(AssetFields& fields) override
    {
        // Without this call the inherited keys would not be read, and label and children would
        // stay empty.
        Node::ReadFields(fields);
        fields.ReadString("extra", extra);
    }
};

class Code : public DataAsset {
public:
    static constexpr std::string_view TYPE_NAME = "TestCode";
    std::string_view TypeName() const override { return TYPE_NAME; }

    std::string code;

protected:
    void ReadFields(AssetFields& fields) override
    {
        fields.ReadString("code", code);
        // Rejecting one field makes the whole asset load as none. "abc" (3) and "toolong" (7) both
        // fail here.
        if (code.size() != 4) {
            fields.Reject("code", "must be four letters");
        }
    }
};

// Claims the type name that Node already holds, so registering it must throw; SetUp leaves it out.
class Impostor : public DataAsset {
public:
    static constexpr std::string_view TYPE_NAME = "TestNode";
    std::string_view TypeName() const override { return TYPE_NAME; }
};

class DataAssetsTest : public ::testing::Test {
protected:
    // Runs before each test, so the same classes are registered repeatedly in one process.
    // Registering a class again under its own name therefore has to be harmless.
    void SetUp() override
    {
        DataAssetRegistry::Register<Node>();
        DataAssetRegistry::Register<SpecialNode>();
        DataAssetRegistry::Register<Code>();
    }

    // True when at least one captured warning contains the fragment. Lines of other severities are
    // skipped, and further warnings do not make it fail.
    static bool Warned(const ConsoleCapture& capture, std::string_view fragment)
    {
        for (const auto& line : capture.Lines()) {
            if (line.severity == ConsoleSeverity::Warning && line.text.find(fragment) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    Testing::ResourceFolder m_folder;
};

TEST_F(DataAssetsTest, FillsFieldsAndAPolymorphicListWithEmptySlots)
{
    // One slot per outcome: a derived type with a nested list, a null, a type without fields, an
    // unregistered type, and an element that fails its own check. The ratio is written as the
    // whole number 2, which a double field accepts.
    m_folder.Write("Tree.json", R"({"type": "TestNode", "fields": {
        "label": "root", "count": -3, "flag": true, "ratio": 2,
        "children": [
            {"type": "TestSpecialNode", "fields": {"label": "a", "extra": "x",
                "children": [{"type": "TestCode", "fields": {"code": "ABCD"}}]}},
            null,
            {"type": "TestNode"},
            {"type": "NoSuchType", "fields": {}},
            {"type": "TestCode", "fields": {"code": "toolong"}}
        ]}})");
    ConsoleCapture capture;
    std::shared_ptr<Node> tree = LoadDataAsset<Node>("Tree");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->label, "root");
    EXPECT_EQ(tree->count, -3);
    EXPECT_TRUE(tree->flag);
    EXPECT_DOUBLE_EQ(tree->ratio, 2.0);
    // Dropping the two failed elements would give 3 and shift the indexes.
    ASSERT_EQ(tree->children.size(), 5u);

    auto special = std::dynamic_pointer_cast<SpecialNode>(tree->children[0]);
    ASSERT_TRUE(special);
    EXPECT_EQ(special->label, "a");
    EXPECT_EQ(special->extra, "x");
    EXPECT_EQ(special->count, 7);
    ASSERT_EQ(special->children.size(), 1u);
    auto code = std::dynamic_pointer_cast<Code>(special->children[0]);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->code, "ABCD");

    EXPECT_EQ(tree->children[1], nullptr);
    ASSERT_TRUE(tree->children[2]);
    // typeid on a reference to a polymorphic class gives the dynamic type. A cast to Node would
    // also accept a SpecialNode, so it could not prove this.
    const DataAsset& plain = *tree->children[2];
    EXPECT_EQ(typeid(plain), typeid(Node));
    EXPECT_EQ(tree->children[3], nullptr);
    EXPECT_EQ(tree->children[4], nullptr);
    EXPECT_TRUE(Warned(capture, "Tree.children[3]"));
    EXPECT_TRUE(Warned(capture, "NoSuchType"));
    EXPECT_TRUE(Warned(capture, "Tree.children[4]' field 'code' must be four letters"));
}

TEST_F(DataAssetsTest, FaultyAssetsLoadAsNoneWithAWarning)
{
    struct Case {
        const char* json;
        const char* warning;
    };
    // Each row has one fault. The second lacks its closing brace, and 2147483648 is one above the
    // largest 32-bit integer, so it must be refused and not wrapped.
    const Case cases[] = {
        {"", "not valid JSON"},
        {R"({"type": "TestNode", "fields": {"label": "x"})", "not valid JSON"},
        {"[1, 2]", "not a JSON object"},
        {R"({"fields": {}})", "names no type"},
        {R"({"type": 5})", "names no type"},
        {R"({"type": "Unregistered"})", "unknown type 'Unregistered'"},
        {R"({"type": "TestNode", "fields": [1]})", "not an object"},
        {R"({"type": "TestNode", "type": "TestCode"})", "key 'type' twice"},
        {R"({"type": "TestNode", "fields": {"label": "a", "label": "b"}})", "field 'label' twice"},
        {R"({"type": "TestNode", "fields": {"label": 3}})", "field 'label' is not a string"},
        {R"({"type": "TestNode", "fields": {"count": "3"}})", "field 'count' is not a whole number"},
        {R"({"type": "TestNode", "fields": {"count": 2147483648}})", "field 'count' is not a whole number"},
        {R"({"type": "TestNode", "fields": {"count": 1.5}})", "field 'count' is not a whole number"},
        {R"({"type": "TestNode", "fields": {"flag": 1}})", "field 'flag' is not true or false"},
        {R"({"type": "TestNode", "fields": {"ratio": null}})", "field 'ratio' is not a number"},
        {R"({"type": "TestNode", "fields": {"children": {}}})", "field 'children' is not a list"},
        {R"({"type": "TestCode", "fields": {"code": "abc"}})", "must be four letters"},
    };
    // A new name per row keeps one row's file or cache entry from answering for another.
    int index = 0;
    for (const Case& c : cases) {
        const std::string name = "Faulty" + std::to_string(index++);
        m_folder.Write(name + ".json", c.json);
        ConsoleCapture capture;
        // LoadAny asks for no particular class, so a failure comes from the file and not from a
        // type mismatch.
        EXPECT_FALSE(DataAssets::LoadAny(name)) << c.json;
        EXPECT_TRUE(Warned(capture, c.warning)) << c.json;
    }
}

TEST_F(DataAssetsTest, UnknownFieldIsLoggedButTheAssetLoads)
{
    m_folder.Write("Typo.json", R"({"type": "TestNode", "fields": {"lable": "x", "count": 1}, "note": 1})");
    ConsoleCapture capture;
    auto node = LoadDataAsset<Node>("Typo");
    ASSERT_TRUE(node);
    EXPECT_EQ(node->count, 1);
    EXPECT_TRUE(Warned(capture, "unknown field 'lable'"));
    EXPECT_TRUE(Warned(capture, "unknown key 'note'"));
}

TEST_F(DataAssetsTest, MissingOrOtherTypedAssetIsNone)
{
    m_folder.Write("Special.json", R"({"type": "TestSpecialNode", "fields": {"extra": "e"}})");
    ConsoleCapture capture;
    EXPECT_FALSE(LoadDataAsset<Node>("Absent"));
    EXPECT_FALSE(LoadDataAsset<Code>("Special"));
    // The file itself is sound; only the requested class does not fit.
    EXPECT_TRUE(Warned(capture, "'Special' is a TestSpecialNode, not a TestCode"));

    auto asNode = LoadDataAsset<Node>("Special");
    ASSERT_TRUE(asNode);
    const DataAsset& loaded = *asNode;
    EXPECT_NE(typeid(loaded), typeid(Node));
    EXPECT_EQ(typeid(loaded), typeid(SpecialNode));
}

TEST_F(DataAssetsTest, CacheSharesUntilUnloadedOrDestroyed)
{
    m_folder.Write("Cached.json", R"({"type": "TestNode", "fields": {"label": "first"}})");
    auto first = LoadDataAsset<Node>("Cached");
    ASSERT_TRUE(first);
    // The file changes on disk, yet the cached object is still returned until it is unloaded.
    m_folder.Write("Cached.json", R"({"type": "TestNode", "fields": {"label": "second"}})");
    EXPECT_EQ(LoadDataAsset<Node>("Cached"), first);
    EXPECT_FALSE(first->IsDestroyed());

    DataAssets::Unload("Cached");
    // The test still holds a shared pointer, so the memory is valid while the flag tells holders
    // that the asset is gone.
    EXPECT_TRUE(first->IsDestroyed());
    auto second = LoadDataAsset<Node>("Cached");
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->label, "second");

    // Destroying the asset directly must also drop it from the cache, or the next load would
    // return a dead object.
    DataAssets::Destroy(second);
    EXPECT_FALSE(DataAsset::IsAlive(second.get()));
    auto third = LoadDataAsset<Node>("Cached");
    ASSERT_TRUE(third);
    EXPECT_NE(third, second);

    DataAssets::UnloadAll();
    EXPECT_TRUE(third->IsDestroyed());
}

TEST_F(DataAssetsTest, FaultyLoadIsNotCachedSoAMendedFileLoads)
{
    // If the failure were remembered, the second load would give none despite the good file.
    m_folder.Write("Mended.json", R"({"type": "TestNode", "fields": {"count": "x"}})");
    EXPECT_FALSE(LoadDataAsset<Node>("Mended"));
    m_folder.Write("Mended.json", R"({"type": "TestNode", "fields": {"count": 4}})");
    auto node = LoadDataAsset<Node>("Mended");
    ASSERT_TRUE(node);
    EXPECT_EQ(node->count, 4);
}

TEST_F(DataAssetsTest, TypeNameTakenByAnotherClassIsAProgrammingError)
{
    EXPECT_THROW(DataAssetRegistry::Register<Impostor>(), std::logic_error);
    EXPECT_NO_THROW(DataAssetRegistry::Register<Node>());
    EXPECT_TRUE(DataAssetRegistry::IsRegistered("TestNode"));
    // Lookup goes by TYPE_NAME; the C++ class name is not a key.
    EXPECT_FALSE(DataAssetRegistry::IsRegistered("Impostor"));
}

} // namespace
} // namespace Engine
