// The replay holds back whole-dictionary records until something touches their key; the store
// must end exactly as applying every record in turn leaves it, whatever the mix of commands,
// including records that fail.

#include "StorageTestSupport.h"

#include "storage/DictionaryValue.h"
#include "storage/ListValue.h"
#include "storage/SingleValue.h"

#include <random>
#include <sstream>

namespace Quendle::Core::Storage::Testing {
namespace {

// Compares two readings of one journal file: ReferenceState applies the records one at a time as
// they are read, ReplayedState goes through Journal::ExecuteCommands. Both results pass through
// Describe, so a test compares two strings. Write has to come first, because both readings open
// MainPath().
class ReplayOrder : public StorageTest {
protected:
    struct Record {
        std::string name;
        std::string key;
        std::vector<Value> values;
    };

    // Returns nothing because gtest's ASSERT_ macros need a void function. A failed assertion
    // leaves this function and marks the test failed, but does not stop the caller.
    void Write(const std::vector<Record>& records)
    {
        Journal journal(MainPath(), JournalSettings::SealKey(), Files());
        auto writer = journal.OpenWrite(true, -1);
        ASSERT_NE(writer, nullptr);
        for (const Record& record : records) {
            journal.AddCommand(record.name, record.key, record.values);
        }
    }

    // Every key with its entry's kind and contents, dictionaries in their own iteration order.
    static std::string Describe(const KeyValueStorage& store)
    {
        std::ostringstream out;
        auto text = [](const Value& value) {
            return std::to_string(static_cast<int>(value.GetTypeCode())) + ":" + value.ToString().value_or("<none>");
        };
        for (const auto& [key, entry] : store.Collection()) {
            out << key << "=";
            // The entry's kind picks the letter: S, L or D. An entry of another kind prints as its
            // key followed by "=;".
            if (const auto* single = dynamic_cast<const SingleValue*>(entry.get())) {
                out << "S(" << text(single->Get()) << ")";
            } else if (const auto* list = dynamic_cast<const ListValue*>(entry.get())) {
                out << "L(";
                for (const Value& item : list->Items()) {
                    out << text(item) << ",";
                }
                out << ")";
            } else if (const auto* dictionary = dynamic_cast<const DictionaryValue*>(entry.get())) {
                out << "D(";
                for (const auto& [name, value] : *dictionary) {
                    out << name << ">" << text(value) << ",";
                }
                out << ")";
            }
            out << ";";
        }
        return out.str();
    }

    // Applies every record in turn through the handler table, stopping at the first failure.
    std::string ReferenceState() const
    {
        auto store = NewStore();
        Journal journal(MainPath(), JournalSettings::SealKey(), Files());
        auto reader = journal.ReadCommands();
        Command command;
        // A throw from the reader or a handler ends the loop, and the catch is empty because the
        // state reached by then is the wanted answer. If the third of four records throws, the
        // fourth is not applied.
        try {
            while (reader.Next(command)) {
                // A record whose name has no handler is passed over and reading goes on.
                if (const Command::Handler handler = journal.FindHandler(command.Name)) {
                    handler(*store, command);
                }
            }
        } catch (const std::exception&) {
        }
        return Describe(*store);
    }

    // The temporary that owns the store lives until the end of the full expression, so Describe
    // can still read it, and the string it returns refers to nothing in the store.
    std::string ReplayedState() const { return Describe(*Replay(MainPath()).store); }
};

// Flattens pairs into the alternating list a DBLK record carries: {{"a", 1}, {"b", 2}} becomes
// "a", 1, "b", 2. Repeated keys are kept, which the failing case below depends on.
std::vector<Value> Pairs(std::initializer_list<std::pair<const char*, int>> pairs)
{
    std::vector<Value> items;
    for (const auto& [key, value] : pairs) {
        items.emplace_back(std::string(key));
        items.emplace_back(value);
    }
    return items;
}

TEST_F(ReplayOrder, FixedMixesEndAsRecordByRecord)
{
    using R = Record;
    // A case is a label and its records; an empty list stands for the set generated in the loop.
    // The failing cases put records both before and after the bad one: those before must show in
    // the result even if they were still held back, and those after must not.
    const std::vector<std::pair<const char*, std::vector<Record>>> cases = {
        {"replaced whole", {R{"DBLK", "d", Pairs({{"a", 1}, {"b", 2}})}, R{"DBLK", "d", Pairs({{"c", 3}})}}},
        {"added to after", {R{"DBLK", "d", Pairs({{"a", 1}})}, R{"DADD", "d", {Value("b"), Value(2)}},
                            R{"DBLK", "e", Pairs({{"x", 1}})}, R{"DREM", "e", {Value("x")}}}},
        {"removed", {R{"DBLK", "d", Pairs({{"a", 1}})}, R{"REM", "d", {}}, R{"SSET", "s", {Value(1)}}}},
        {"cleared store", {R{"DBLK", "d", Pairs({{"a", 1}})}, R{"CLR", "", {}}, R{"DBLK", "e", Pairs({{"b", 2}})}}},
        {"single over dictionary", {R{"DBLK", "d", Pairs({{"a", 1}})}, R{"SSET", "d", {Value(5)}}}},
        {"dictionary over list", {R{"LBLK", "d", {Value(1), Value(2)}}, R{"DBLK", "d", Pairs({{"a", 1}})}}},
        {"unpaired tail", {R{"DBLK", "d", {Value("a"), Value(1), Value("b")}}}},
        {"number keys", {R{"DBLK", "d", {Value(7), Value(1), Value(8), Value(2)}}, R{"DBLK", "e", Pairs({{"a", 1}})}}},
        {"repeated key fails", {R{"DBLK", "d", Pairs({{"a", 1}})}, R{"DBLK", "e", Pairs({{"z", 1}})},
                                R{"DBLK", "d", Pairs({{"b", 1}, {"b", 2}})}, R{"SSET", "s", {Value(1)}}}},
        {"bad index fails", {R{"DBLK", "d", Pairs({{"a", 1}})}, R{"LBLK", "l", {Value(1)}},
                             R{"LRAT", "l", {Value(9)}}, R{"DBLK", "d", Pairs({{"b", 1}})}}},
        {"many keys held", {}},
    };
    for (const auto& [name, fixed] : cases) {
        std::vector<Record> records = fixed;
        if (records.empty()) {
            // Forty records over 23 keys: k0 to k16 are written twice and k17 to k22 once. For k0
            // the record from i = 23 must win over the one from i = 0.
            for (int i = 0; i < 40; ++i) {
                records.push_back(R{"DBLK", "k" + std::to_string(i % 23), Pairs({{"w", i}, {"v", -i}})});
            }
        }
        Write(records);
        const std::string expected = ReferenceState();
        EXPECT_EQ(ReplayedState(), expected) << name;
        // An empty store describes as "", so without this check two readings that both lost
        // everything would pass as equal.
        EXPECT_NE(expected, "") << name;
    }
}

TEST_F(ReplayOrder, RandomMixesEndAsRecordByRecord)
{
    // The fixed seed makes a failing trial repeat under the same build, so its number is enough to
    // find it again.
    std::mt19937 random(1234);
    // DBLK is listed three times among eleven names, so about a quarter of the records can be held
    // back.
    const char* names[] = {"DBLK", "DBLK", "DBLK", "DADD", "DREM", "DCLR", "SSET", "REM", "LBLK", "LADD", "CLR"};
    for (int trial = 0; trial < 60; ++trial) {
        std::vector<Record> records;
        const int count = 5 + static_cast<int>(random() % 60);
        for (int i = 0; i < count; ++i) {
            // Five keys for 5 to 64 records make it likely that later records touch a key with a
            // held dictionary. REM, CLR and DCLR match no branch below and keep an empty value
            // list.
            Record record{names[random() % std::size(names)], "k" + std::to_string(random() % 5), {}};
            if (record.name == "DBLK") {
                // Between 0 and 5 pairs; zero gives a DBLK record with no values at all.
                const int pairs = static_cast<int>(random() % 6);
                for (int p = 0; p < pairs; ++p) {
                    // Now and then a repeated key, which ends the replay at that record.
                    record.values.emplace_back("w" + std::to_string(random() % (random() % 20 == 0 ? 2 : 50)));
                    record.values.emplace_back(static_cast<std::int32_t>(random() % 100));
                }
            } else if (record.name == "DADD") {
                record.values = {Value("w" + std::to_string(random() % 50)), Value(static_cast<std::int32_t>(i))};
            } else if (record.name == "DREM") {
                record.values = {Value("w" + std::to_string(random() % 50))};
            } else if (record.name == "SSET" || record.name == "LADD") {
                record.values = {Value(static_cast<std::int32_t>(i))};
            } else if (record.name == "LBLK") {
                record.values = {Value(1), Value("two")};
            }
            records.push_back(std::move(record));
        }
        Write(records);
        // An empty result is allowed here, since a mix may well end with CLR. The assertion stops
        // at the first trial that differs.
        ASSERT_EQ(ReplayedState(), ReferenceState()) << "trial " << trial;
    }
}

} // namespace
} // namespace Quendle::Core::Storage::Testing
