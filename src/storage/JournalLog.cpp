#include "storage/JournalLog.h"

#include "core/logging/ConsoleLog.h"
#include "core/logging/Log.h"

#include <string>

namespace Quendle::Core::Storage {

int JournalLog::JournalCategory()
{
    static const int s_category = Logging::ConsoleLog::CreateCategory("Journal");
    return s_category;
}

// The text goes in as an argument, so braces in paths or error texts are never read as a format.
void JournalLog::Info(std::string_view text)
{
    Logging::Log::Info(JournalCategory(), "{0}", std::string(text));
}

void JournalLog::Warning(std::string_view text)
{
    Logging::Log::Warning(JournalCategory(), "{0}", std::string(text));
}

void JournalLog::Error(std::string_view text)
{
    Logging::Log::Error(JournalCategory(), "{0}", std::string(text));
}

} // namespace Quendle::Core::Storage
