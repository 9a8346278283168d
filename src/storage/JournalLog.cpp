#include "storage/JournalLog.h"

#include "engine/core/Console.h"

#include <string>

namespace Quendle::Core::Storage {
namespace {

std::string Line(std::string_view text)
{
    std::string line = "[Journal] ";
    line += text;
    return line;
}

} // namespace

void JournalLog::Info(std::string_view text)
{
    Engine::Console::Info(Line(text));
}

void JournalLog::Warning(std::string_view text)
{
    Engine::Console::Warning(Line(text));
}

void JournalLog::Error(std::string_view text)
{
    Engine::Console::Error(Line(text));
}

} // namespace Quendle::Core::Storage
