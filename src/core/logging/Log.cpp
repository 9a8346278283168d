/*
 * Keeps the category table and delivers messages to its loggers. Names map to ids, and ids index
 * m_loggers, whose slots stay null until AddLogger fills them. TryLog fetches a list through Item,
 * finds the first logger that takes the level and leaves the rest to Dispatch.
 */
#include "core/logging/Log.h"

#include <stdexcept>

#include "core/logging/EmptyLogger.h"

namespace Quendle::Core::Logging {

Log::Log()
{
    // With this entry in place, Item can return a usable list for any id, and TryLog needs no
    // special case for a missing category.
    m_defaultLoggers.push_back(std::make_unique<EmptyLogger>());
}

Log& Log::Instance()
{
    static Log registry;
    return registry;
}

int Log::CreateCategoryId(std::string_view categoryName)
{
    Log& registry = Instance();
    if (registry.m_registeredCategoryIDs.find(categoryName) != registry.m_registeredCategoryIDs.end()) {
        return -1;
    }
    // The id is raised before use, so the first category gets 1 and slot 0 stays unused.
    ++registry.m_currentId;
    registry.m_registeredCategoryIDs.emplace(std::string(categoryName), registry.m_currentId);
    // Keeps the table one longer than the highest id: id 3 needs size 4. Growing moves only the
    // pointers, so a list reference obtained from Item stays valid.
    registry.m_loggers.resize(static_cast<std::size_t>(registry.m_currentId) + 1);
    return registry.m_currentId;
}

int Log::GetCategoryId(std::string_view categoryName)
{
    const Log& registry = Instance();
    const auto found = registry.m_registeredCategoryIDs.find(categoryName);
    return found == registry.m_registeredCategoryIDs.end() ? -1 : found->second;
}

bool Log::LoggerOfTypeExistsAtCategory(int category, std::type_index loggerType)
{
    const Log& registry = Instance();
    // Rejects 0, the -1 of a failed lookup, ids past the table and categories whose list was not
    // yet created.
    if (category <= 0 || static_cast<std::size_t>(category) >= registry.m_loggers.size()
        || !registry.m_loggers[static_cast<std::size_t>(category)]) {
        return false;
    }
    for (const auto& logger : *registry.m_loggers[static_cast<std::size_t>(category)]) {
        // Dereferencing gives typeid the logger's dynamic type, so a logger derived from
        // loggerType does not match.
        if (std::type_index(typeid(*logger)) == loggerType) {
            return true;
        }
    }
    return false;
}

void Log::AddLogger(std::unique_ptr<ILogger> logger, const ILogConfig& config, int id)
{
    Log& registry = Instance();
    if (id <= 0 || id > registry.m_currentId) {
        throw std::out_of_range("Log::AddLogger: category id " + std::to_string(id) + " was never handed out");
    }
    // Binding comes before the list is touched, so if it throws, the category stays as it was.
    logger->Initialize(config);
    std::unique_ptr<LoggerList>& list = registry.m_loggers[static_cast<std::size_t>(id)];
    if (!list) {
        list = std::make_unique<LoggerList>();
    }
    list->push_back(std::move(logger));
}

bool Log::ReinitializePlaceHolders(int id, std::type_index loggerType, const ILogConfig& config)
{
    Log& registry = Instance();
    // The id is used unchecked here; the caller must pass a registered one, as
    // CreateOrGetCategoryWithLogger does.
    const std::unique_ptr<LoggerList>& list = registry.m_loggers[static_cast<std::size_t>(id)];
    if (!list) {
        return false;
    }
    bool reinitialized = false;
    for (const auto& logger : *list) {
        // The placeholder state is read before Initialize replaces it. Once bound to a configured
        // entry, a logger no longer matches, so a second configured entry of that name adds
        // another logger instead of overwriting the first.
        if (logger->IsPlaceHolder() && std::type_index(typeid(*logger)) == loggerType) {
            logger->Initialize(config);
            reinitialized = true;
        }
    }
    return reinitialized;
}

const Log::LoggerList& Log::Item(int category)
{
    const Log& registry = Instance();
    // An id of -1, 0 or beyond the table falls through to the default list, so logging with an
    // unknown id is quietly refused.
    if (category > 0 && static_cast<std::size_t>(category) < registry.m_loggers.size()) {
        const std::unique_ptr<LoggerList>& list = registry.m_loggers[static_cast<std::size_t>(category)];
        if (list) {
            return *list;
        }
    }
    return registry.m_defaultLoggers;
}

void Log::Dispatch(const LoggerList& loggers, std::size_t first, LogLevel level, std::string_view message)
{
    // TryLog has already asked this logger, so it is not asked again. With first at 1, logger 0
    // has refused, 1 logs here and the loop starts at 2.
    loggers[first]->Log(level, message);
    for (std::size_t i = first + 1; i < loggers.size(); ++i) {
        if (loggers[i]->CanLog(level)) {
            loggers[i]->Log(level, message);
        }
    }
}

void Log::Dispatch(const LoggerList& loggers, std::size_t first, LogLevel level, std::string_view message,
                   const FormatArg& arg0)
{
    // The argument was converted once in TryLog and is shared by reference with every logger that
    // takes the message.
    loggers[first]->Log(level, message, arg0);
    for (std::size_t i = first + 1; i < loggers.size(); ++i) {
        if (loggers[i]->CanLog(level)) {
            loggers[i]->Log(level, message, arg0);
        }
    }
}

void Log::Dispatch(const LoggerList& loggers, std::size_t first, LogLevel level, std::string_view message,
                   const FormatArg& arg0, const FormatArg& arg1)
{
    loggers[first]->Log(level, message, arg0, arg1);
    for (std::size_t i = first + 1; i < loggers.size(); ++i) {
        if (loggers[i]->CanLog(level)) {
            loggers[i]->Log(level, message, arg0, arg1);
        }
    }
}

void Log::Dispatch(const LoggerList& loggers, std::size_t first, LogLevel level, std::string_view message,
                   const FormatArg& arg0, const FormatArg& arg1, const FormatArg& arg2)
{
    loggers[first]->Log(level, message, arg0, arg1, arg2);
    for (std::size_t i = first + 1; i < loggers.size(); ++i) {
        if (loggers[i]->CanLog(level)) {
            loggers[i]->Log(level, message, arg0, arg1, arg2);
        }
    }
}

void Log::Dispatch(const LoggerList& loggers, std::size_t first, LogLevel level, std::string_view message,
                   const FormatArg& arg0, const FormatArg& arg1, const FormatArg& arg2, const FormatArg& arg3)
{
    // Four arguments is the most TryLog accepts, so this is the widest overload; a further
    // argument would need a matching ILogger::Log as well.
    loggers[first]->Log(level, message, arg0, arg1, arg2, arg3);
    for (std::size_t i = first + 1; i < loggers.size(); ++i) {
        if (loggers[i]->CanLog(level)) {
            loggers[i]->Log(level, message, arg0, arg1, arg2, arg3);
        }
    }
}

} // namespace Quendle::Core::Logging
