/*
 * Applies recorded changes to a KeyValueStorage through one small function per command name, which
 * SetupCommand registers with the journal. Setters of whole values, the key removal and the full
 * clear call the storage directly, while edits of a list or dictionary first fetch the entry
 * through EntryOf. Argument and Index check positions before anything is changed. The two
 * predicates classify a handler by its address, which CommandReplay uses to decide what it may
 * delay.
 */
#include "storage/Command.h"

#include "storage/Journal.h"
#include "storage/KeyValueStorage.h"

namespace Quendle::Core::Storage {
namespace {

// The reference points into the command's own vector, so it is valid only while that command and
// its arguments stay unchanged.
const Value& Argument(const Command& command, std::size_t index)
{
    if (index >= command.Arguments.size()) {
        throw JournalReplayFailure("command " + command.Name + " lacks an argument");
    }
    return command.Arguments[index];
}

// The limit is inclusive. For a list of three, ListInsert passes 3 and so accepts 0 to 3, where 3
// is the position past the last element; ListRemoveAt passes 2. An empty list gives ListRemoveAt a
// limit of -1, which refuses every index.
std::int32_t Index(const Command& command, std::size_t argument, std::int32_t limit)
{
    const std::int32_t index = static_cast<std::int32_t>(Argument(command, argument));
    if (index < 0 || index > limit) {
        throw JournalReplayFailure("command " + command.Name + " has an index outside the list");
    }
    return index;
}

// The pointer stays null when FindEntry sets nothing, and callers then skip the command instead of
// failing the replay.
template <class T>
std::shared_ptr<T> EntryOf(KeyValueStorage& storage, const Command& command)
{
    std::shared_ptr<T> entry;
    storage.FindEntry(command.Key, entry);
    return entry;
}

void SingleSet(KeyValueStorage& storage, const Command& command)
{
    storage.PutValue(command.Key, Argument(command, 0));
}

void GenericRemove(KeyValueStorage& storage, const Command& command)
{
    storage.RemoveKey(command.Key);
}

void GenericClear(KeyValueStorage& storage, const Command&)
{
    storage.ClearAll();
}

// Every argument is an element, so a record without arguments hands over an empty vector.
void ListBulkSet(KeyValueStorage& storage, const Command& command)
{
    storage.PutList(command.Key, command.Arguments);
}

void ListAdd(KeyValueStorage& storage, const Command& command)
{
    // Arguments are read only after the list is found, so a short record for an absent entry is
    // skipped without a failure.
    if (const auto list = EntryOf<ListValue>(storage, command)) {
        list->Add(Argument(command, 0));
    }
}

void ListClear(KeyValueStorage& storage, const Command& command)
{
    if (const auto list = EntryOf<ListValue>(storage, command)) {
        list->Clear();
    }
}

void ListInsert(KeyValueStorage& storage, const Command& command)
{
    if (const auto list = EntryOf<ListValue>(storage, command)) {
        // The index is checked against the count at this point of the replay, which depends on all
        // earlier commands having been applied in order.
        const std::int32_t index = Index(command, 0, list->Count());
        list->Insert(index, Argument(command, 1));
    }
}

void ListRemove(KeyValueStorage& storage, const Command& command)
{
    if (const auto list = EntryOf<ListValue>(storage, command)) {
        list->Remove(Argument(command, 0));
    }
}

void ListRemoveAt(KeyValueStorage& storage, const Command& command)
{
    if (const auto list = EntryOf<ListValue>(storage, command)) {
        list->RemoveAt(Index(command, 0, list->Count() - 1));
    }
}

void DictionaryAdd(KeyValueStorage& storage, const Command& command)
{
    if (const auto dictionary = EntryOf<DictionaryValue>(storage, command)) {
        dictionary->Set(static_cast<std::string>(Argument(command, 0)), Argument(command, 1));
    }
}

void DictionaryBulkSet(KeyValueStorage& storage, const Command& command)
{
    std::vector<DictionaryValue::Pair> pairs;
    pairs.reserve(command.Arguments.size() / 2);
    // The test on i + 1 keeps the value inside the vector. Five arguments give pairs from items 0
    // and 1 and from 2 and 3, and the unpaired fifth is ignored.
    for (std::size_t i = 0; i + 1 < command.Arguments.size(); i += 2) {
        // Keys are recorded as text values; anything else goes through the text conversion.
        const Value& key = command.Arguments[i];
        if (const std::string* text = std::get_if<std::string>(&key.Data())) {
            pairs.emplace_back(*text, command.Arguments[i + 1]);
        } else {
            pairs.emplace_back(static_cast<std::string>(key), command.Arguments[i + 1]);
        }
    }
    // Pairs are handed over in record order, and repeated keys are not looked for here.
    storage.PutDictionary(command.Key, std::move(pairs));
}

void DictionaryClear(KeyValueStorage& storage, const Command& command)
{
    if (const auto dictionary = EntryOf<DictionaryValue>(storage, command)) {
        dictionary->Clear();
    }
}

void DictionaryRemove(KeyValueStorage& storage, const Command& command)
{
    if (const auto dictionary = EntryOf<DictionaryValue>(storage, command)) {
        dictionary->Remove(static_cast<std::string>(Argument(command, 0)));
    }
}

} // namespace

// The handlers are local to this file, so other code can only get this address through the table
// filled by SetupCommand.
bool Command::SetsWholeDictionary(Handler handler)
{
    return handler == &DictionaryBulkSet;
}

// A handler missing from this list gives false, which makes CommandReplay apply everything it
// holds before running it. That costs time but keeps the result right, whereas wrongly listing one
// that reaches other keys would let it run ahead of held records.
bool Command::TouchesOnlyItsKey(Handler handler)
{
    for (const Handler own : {&GenericRemove, &SingleSet, &ListBulkSet, &ListAdd, &ListClear, &ListInsert, &ListRemove,
                              &ListRemoveAt, &DictionaryAdd, &DictionaryBulkSet, &DictionaryClear, &DictionaryRemove}) {
        if (handler == own) {
            return true;
        }
    }
    return false;
}

// The names are what records are matched by, so changing a constant would cut off records already
// written under the old name.
void Command::SetupCommand(Journal& journal)
{
    journal.RegisterHandler(Generic::Remove, &GenericRemove);
    journal.RegisterHandler(Generic::Clear, &GenericClear);
    journal.RegisterHandler(Single::Set, &SingleSet);
    journal.RegisterHandler(List::BulkSet, &ListBulkSet);
    journal.RegisterHandler(List::Add, &ListAdd);
    journal.RegisterHandler(List::Clear, &ListClear);
    journal.RegisterHandler(List::Insert, &ListInsert);
    journal.RegisterHandler(List::Remove, &ListRemove);
    journal.RegisterHandler(List::RemoveAt, &ListRemoveAt);
    journal.RegisterHandler(Dictionary::Add, &DictionaryAdd);
    journal.RegisterHandler(Dictionary::BulkSet, &DictionaryBulkSet);
    journal.RegisterHandler(Dictionary::Clear, &DictionaryClear);
    journal.RegisterHandler(Dictionary::Remove, &DictionaryRemove);
}

} // namespace Quendle::Core::Storage
