#pragma once
// One record of the save file as the replay sees it, and the table of replay handlers.
//
// A Command is the command name, the key it applies to and its arguments. SetupCommand fills
// a journal's handler table with the thirteen handlers that apply recorded changes to a store
// during replay. A handler that meets a malformed command (missing arguments, an index outside
// the list) raises JournalReplayFailure, which ends the replay as damage. Main thread.

#include "storage/Value.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Core::Storage {

class Journal;
class KeyValueStorage;

// A record that cannot be read or applied; the replay stops at it.
class JournalReplayFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Command {
public:
    struct Generic {
        static constexpr std::string_view Remove = "REM";
        static constexpr std::string_view Clear = "CLR";
    };
    struct Single {
        static constexpr std::string_view Set = "SSET";
    };
    struct List {
        static constexpr std::string_view BulkSet = "LBLK";
        static constexpr std::string_view Insert = "LINS";
        static constexpr std::string_view Remove = "LREM";
        static constexpr std::string_view RemoveAt = "LRAT";
        static constexpr std::string_view Add = "LADD";
        static constexpr std::string_view Clear = "LCLR";
    };
    struct Dictionary {
        static constexpr std::string_view BulkSet = "DBLK";
        static constexpr std::string_view Add = "DADD";
        static constexpr std::string_view Remove = "DREM";
        static constexpr std::string_view Clear = "DCLR";
    };

    using Handler = void (*)(KeyValueStorage& storage, const Command& command);

    // Registers the handlers in the order REM, CLR, SSET, LBLK, LADD, LCLR, LINS, LREM, LRAT,
    // DADD, DBLK, DCLR, DREM.
    static void SetupCommand(Journal& journal);
    // Whether `handler` is the one that sets a whole dictionary from [key 1, value 1, ...].
    static bool SetsWholeDictionary(Handler handler);
    // Whether `handler` is one of the table's handlers that read or change only the command's
    // own key (every one but the clear of the whole store).
    static bool TouchesOnlyItsKey(Handler handler);

    std::string Name;
    std::string Key;
    std::vector<Value> Arguments;
};

} // namespace Quendle::Core::Storage
