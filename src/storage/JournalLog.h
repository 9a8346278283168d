#pragma once
// Log lines of the save store, all on the "Journal" category.
//
// The save file's key is never part of any line. Main thread (the store's thread).

#include <string_view>

namespace Quendle::Core::Storage {

class JournalLog {
public:
    // The id of the "Journal" log category, registered on first use.
    static int JournalCategory();
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
};

} // namespace Quendle::Core::Storage
