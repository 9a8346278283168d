/*
 * Checks the reading of achievement definitions from XML text, where a fault in one definition
 * costs that definition alone, while a document that cannot be parsed yields none and an error.
 * The tests hand a string to Read and inspect the result; where console lines matter too, the
 * capture is created before the call. Another test takes the type names through both directions of
 * their lookup.
 */
#include "game/achievements/AchievementDataReader.h"

#include "engine/core/Console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Type = AchievementsModel::AchievementType;

TEST(AchievementDataReader, ReadsEveryFieldAndLeavesOutFaultyDefinitions)
{
    // Spaces around a value, the capital in True and the sign in +20 are all accepted. Among the
    // faulty entries, 2147483648 is one more than a 32-bit int holds, 2.5 is no integer, yes is no
    // flag, and NExpert lacks the tilde of the authored name ÑExpert.
    const std::string xml = R"(<?xml version="1.0" encoding="utf-8"?>
<AnyRootName>
  <AchievementData>
    <id> enye_1 </id>
    <type>ÑExpert</type>
    <prerequisite>words_1</prerequisite>
    <secret> True </secret>
    <integer_data>-5</integer_data>
    <string_data>ÑAME</string_data>
    <points_reward>+20</points_reward>
    <tier>2</tier>
    <max_tier>3</max_tier>
    <name_string_id>ID_NAME</name_string_id>
    <incomplete_string_id>ID_TODO</incomplete_string_id>
    <complete_string_id>ID_DONE</complete_string_id>
    <gpg_id>gpg.enye</gpg_id>
    <colour>blue</colour>
  </AchievementData>
  <AchievementData><id>bare</id><secret/><integer_data/></AchievementData>
  <Comment>not a definition</Comment>
  <AchievementData><id>bad_type</id><type>NExpert</type></AchievementData>
  <AchievementData><id>bad_number</id><tier>2.5</tier></AchievementData>
  <AchievementData><id>too_big</id><integer_data>2147483648</integer_data></AchievementData>
  <AchievementData><id>bad_flag</id><secret>yes</secret></AchievementData>
  <AchievementData><type>TotalWords</type></AchievementData>
  <AchievementData><id>bare</id><type>TotalWords</type></AchievementData>
  <AchievementData><id>last</id><type>CuriousSpEn</type></AchievementData>
</AnyRootName>)";
    Engine::ConsoleCapture console;
    const AchievementDataReader::Result result = AchievementDataReader::Read(xml, "test.xml");

    ASSERT_TRUE(result.ok);
    // The survivors are enye_1, the first bare and last, in document order. The second bare is
    // dropped as a repeat; its TotalWords type would show below if it had won.
    ASSERT_EQ(result.definitions.size(), 3u);
    const auto& full = *result.definitions[0];
    EXPECT_EQ(full.id, "enye_1");
    EXPECT_EQ(full.type, Type::NExpert);
    EXPECT_EQ(full.prerequisite, "words_1");
    EXPECT_TRUE(full.secret);
    EXPECT_EQ(full.integer_data, -5);
    EXPECT_EQ(full.string_data, "ÑAME");
    EXPECT_EQ(full.points_reward, 20);
    EXPECT_EQ(full.tier, 2);
    EXPECT_EQ(full.max_tier, 3);
    EXPECT_EQ(full.name_string_id, "ID_NAME");
    EXPECT_EQ(full.incomplete_string_id, "ID_TODO");
    EXPECT_EQ(full.complete_string_id, "ID_DONE");
    EXPECT_EQ(full.gpg_id, "gpg.enye");

    const auto& bare = *result.definitions[1];
    EXPECT_EQ(bare.id, "bare");
    // Absent elements leave the defaults, and the empty secret and integer_data elements do the
    // same without an error.
    EXPECT_EQ(bare.type, Type::MakeWordsInGame);
    EXPECT_TRUE(bare.prerequisite.empty());
    EXPECT_FALSE(bare.secret);
    EXPECT_EQ(bare.integer_data, 0);
    EXPECT_EQ(bare.tier, 0);
    EXPECT_TRUE(bare.string_data.empty());

    EXPECT_EQ(result.definitions[2]->id, "last");
    EXPECT_EQ(result.definitions[2]->type, Type::CuriousSpEn);

    int errors = 0;
    int warnings = 0;
    for (const auto& line : console.Lines()) {
        errors += line.severity == Engine::ConsoleSeverity::Error ? 1 : 0;
        warnings += line.severity == Engine::ConsoleSeverity::Warning ? 1 : 0;
    }
    // bad_type, bad_number, too_big, bad_flag, the one without an id and the repeated id.
    EXPECT_EQ(errors, 6);
    // <colour> and <Comment>.
    EXPECT_EQ(warnings, 2);
}

TEST(AchievementDataReader, EveryAuthoredTypeNameRoundTrips)
{
    // The values are taken to run from 0 up to the count without gaps, so a type added without a
    // name, or sharing another's, fails here.
    for (int i = 0; i < AchievementsModel::c_achievementTypeCount; ++i) {
        const auto type = static_cast<Type>(i);
        const std::string_view name = AchievementsModel::AchievementTypeName(type);
        EXPECT_FALSE(name.empty()) << i;
        EXPECT_EQ(AchievementsModel::AchievementTypeFromName(name), type) << name;
    }
    EXPECT_EQ(AchievementsModel::AchievementTypeName(Type::NExpert), "ÑExpert");
    // Lookup is case sensitive, and a miss gives an empty result.
    EXPECT_FALSE(AchievementsModel::AchievementTypeFromName("makewordsingame"));
}

TEST(AchievementDataReader, ADocumentThatCannotBeReadDefinesNothing)
{
    // In order: no text, no markup, a closing tag that does not match, and a comment with no root
    // element.
    const std::vector<std::string> documents = {
        "",
        "not xml at all",
        "<Achievements><AchievementData><id>a</id></Achievements>",
        "<!-- only a comment -->",
    };
    for (const std::string& xml : documents) {
        Engine::ConsoleCapture console;
        const AchievementDataReader::Result result = AchievementDataReader::Read(xml, "broken.xml");
        EXPECT_FALSE(result.ok) << xml;
        EXPECT_TRUE(result.definitions.empty()) << xml;
        EXPECT_FALSE(result.error.empty()) << xml;
        // Calling back() on an empty list is undefined, hence an ASSERT that stops the test first.
        ASSERT_FALSE(console.Lines().empty()) << xml;
        EXPECT_EQ(console.Lines().back().severity, Engine::ConsoleSeverity::Error) << xml;
    }
}

TEST(AchievementDataReader, EntitiesAreNotExpandedFromADocumentTypeDefinition)
{
    const std::string xml = R"(<?xml version="1.0"?>
<!DOCTYPE a [<!ENTITY big "expanded">]>
<a><AchievementData><id>&big;x</id></AchievementData></a>)";
    const AchievementDataReader::Result result = AchievementDataReader::Read(xml, "entity.xml");
    // The definition is still read; just the entity's replacement text must not reach the id.
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.definitions.size(), 1u);
    EXPECT_EQ(result.definitions[0]->id.find("expanded"), std::string::npos);
}

} // namespace
