/*
 * Checks which journal commands the entry objects write when they are changed, and when they write
 * nothing. A started store hands out entries, the tests change them, and the file is then read
 * back as lines of text to compare. An entry records while it belongs to the store; once removed
 * or replaced, it goes on working as a plain object in memory.
 */
#include "StorageTestSupport.h"

#include <gmock/gmock.h>

namespace Quendle::Core::Storage::Testing {
namespace {

using ::testing::ElementsAre;

class KeyEntries : public StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        m_store = StartedStore();
    }
    void TearDown() override
    {
        // The store goes first, while the base class's set-up is still in place.
        m_store.reset();
        StorageTest::TearDown();
    }

    // "name key [arguments]" of every record appended since the start's two marker records.
    std::vector<std::string> Recorded()
    {
        // Flushing comes first so that the file holds the latest changes. Skipping two records is
        // right only as long as nothing has compacted the file since the start.
        m_store->FlushJournal();
        std::vector<std::string> lines;
        const std::vector<Command> commands = ReadAll(MainPath());
        for (std::size_t i = 2; i < commands.size(); ++i) {
            std::string line = commands[i].Name + " " + commands[i].Key;
            for (const Value& argument : commands[i].Arguments) {
                line += " " + static_cast<std::string>(argument);
            }
            lines.push_back(line);
        }
        return lines;
    }

    std::unique_ptr<KeyValueStorage> m_store;
};

TEST_F(KeyEntries, SingleValueRecordsWhenAttached)
{
    m_store->PutValue("s", Value(1));
    SingleValue detached("x", nullptr, nullptr, Value(2));
    detached.Set(Value(3));
    EXPECT_THAT(Recorded(), ElementsAre("SSET s 1"));
    EXPECT_TRUE(detached.Get().Equals(Value(3)));
}

TEST_F(KeyEntries, ListMutatorsRecordTheirCommands)
{
    const Value items[] = {Value("a"), Value("b")};
    auto list = m_store->PutList("l", items);
    // SetItem records LINS and puts the value in front of the item at that index: a b becomes c a
    // b. RemoveAt(1) then takes out a, and Add leaves c b 7.
    list->SetItem(0, Value("c"));
    EXPECT_FALSE(list->Remove(Value("zz")));
    list->RemoveAt(1);
    list->Add(Value(7));
    EXPECT_THROW(list->Insert(5, Value(1)), std::out_of_range);
    EXPECT_THROW(list->RemoveAt(-1), std::out_of_range);
    EXPECT_THAT(list->Items(), ElementsAre(Value("c"), Value("b"), Value(7)));
    list->Clear();
    list->Clear();
    // A Remove that finds nothing and a Clear of an empty list are recorded too; the two calls
    // that throw are not.
    EXPECT_THAT(Recorded(), ElementsAre("LBLK l a b", "LINS l 0 c", "LREM l zz", "LRAT l 1", "LADD l 7", "LCLR l", "LCLR l"));
}

TEST_F(KeyEntries, DictionaryRecordsOnlyRealChanges)
{
    auto dictionary = m_store->PutDictionary("d", std::span<const DictionaryValue::Pair>());
    dictionary->Add("k", Value(1));
    // Adding the same pair again is accepted silently, but another value for a known key throws.
    // Set does overwrite, and is recorded as DADD.
    dictionary->Add("k", Value(1));
    EXPECT_THROW(dictionary->Add("k", Value(2)), std::invalid_argument);
    dictionary->Set("k", Value(1));
    dictionary->Set("k", Value(3));
    EXPECT_FALSE(dictionary->Remove("absent"));
    EXPECT_TRUE(dictionary->Remove("k"));
    dictionary->Clear();
    EXPECT_EQ(dictionary->Get<std::int32_t>("k", 9), 9);
    EXPECT_THAT(Recorded(), ElementsAre("DBLK d", "DADD d k 1", "DADD d k 3", "DREM d k", "DCLR d"));
}

TEST_F(KeyEntries, BulkDictionaryFromItemsRecordsThemAsGiven)
{
    // Items are taken in twos as key and value, and the key 2 turns into the text "2". The
    // leftover "odd" does not enter the dictionary but stays in the recorded command.
    const Value items[] = {Value("a"), Value(1), Value(2), Value("two"), Value("odd")};
    auto dictionary = m_store->PutDictionary("d", items);
    EXPECT_EQ(dictionary->Count(), 2);
    EXPECT_EQ(dictionary->Get<std::string>("2"), std::optional<std::string>("two"));
    EXPECT_THROW(static_cast<void>(dictionary->Get<std::int64_t>("a")), InvalidCastError);
    EXPECT_THAT(Recorded(), ElementsAre("DBLK d a 1 2 two odd"));
    const Value repeated[] = {Value("a"), Value(1), Value("a"), Value(1)};
    // Unlike Add, the bulk form rejects a repeated key even when the values are equal.
    EXPECT_THROW(m_store->PutDictionary("e", repeated), std::invalid_argument);
}

TEST_F(KeyEntries, RemovedOrReplacedEntriesStopRecording)
{
    auto removed = m_store->PutValue("r", Value(1));
    removed->Remove();
    // The value still changes in the object, but neither this nor the second Remove reaches the
    // journal.
    removed->Set(Value(2));
    removed->Remove();
    auto replaced = m_store->PutList("p", std::span<const Value>());
    m_store->PutValue("p", Value(5));
    replaced->Add(Value(6));
    EXPECT_TRUE(removed->Get().Equals(Value(2)));
    EXPECT_THAT(Recorded(), ElementsAre("SSET r 1", "REM r", "LBLK p", "SSET p 5"));
}

} // namespace
} // namespace Quendle::Core::Storage::Testing
