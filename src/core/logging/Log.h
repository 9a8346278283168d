#pragma once
// The process-wide registry of named log categories, and the logging calls.
//
// A component registers its category once (ConsoleLog::CreateCategory), keeps the id and
// logs with it. Each message goes to every logger of the category that takes its level;
// a category without loggers falls back to one EmptyLogger, so a refused message costs a
// lookup and one test and allocates nothing: arguments are not even turned into
// FormatArgs unless some logger takes the message. An error a logger raises (FormatError)
// reaches the caller and skips the category's remaining loggers for that message.
//
// The registry is created at the first use of Log and lives until the process ends;
// categories and loggers only accumulate, ids start at 1 and are never reused.
// Registration and logging happen on the main thread.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <type_traits>
#include <vector>

#include "core/logging/ILogConfig.h"
#include "core/logging/ILogger.h"
#include "core/logging/LogLevel.h"
#include "core/pools/FormatArg.h"

namespace Quendle::Core::Logging {

class Log {
public:
    using LoggerList = std::vector<std::unique_ptr<ILogger>>;

    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // The new id of a name, or -1 when the name is already registered.
    static int CreateCategoryId(std::string_view categoryName);
    // The id of a registered name, else -1.
    static int GetCategoryId(std::string_view categoryName);
    // Whether the category's own list holds a logger whose concrete type is exactly loggerType.
    static bool LoggerOfTypeExistsAtCategory(int category, std::type_index loggerType);
    // Binds the logger to the configuration and appends it to the category's list. The id
    // must have been handed out; anything else is a programming error (std::out_of_range).
    static void AddLogger(std::unique_ptr<ILogger> logger, const ILogConfig& config, int id);
    // The one entry point for attaching loggers: registers the name if needed and returns
    // its id. A placeholder configuration never displaces a logger of type T already there;
    // a configured entry re-binds every placeholder logger of type T, or adds a new logger.
    template <class T>
    static int CreateOrGetCategoryWithLogger(const ILogConfig& config);
    // The category's own loggers, or the shared list holding the EmptyLogger.
    static const LoggerList& Item(int category);

    static void Verbose(int category, std::string_view message) { TryLog(LogLevel::Verbose, category, message); }
    template <FormatArgument A0>
    static void Verbose(int category, std::string_view message, const A0& arg0)
    {
        TryLog(LogLevel::Verbose, category, message, arg0);
    }
    template <FormatArgument A0, FormatArgument A1>
    static void Verbose(int category, std::string_view message, const A0& arg0, const A1& arg1)
    {
        TryLog(LogLevel::Verbose, category, message, arg0, arg1);
    }

    static void Info(int category, std::string_view message) { TryLog(LogLevel::Info, category, message); }
    template <FormatArgument A0>
    static void Info(int category, std::string_view message, const A0& arg0)
    {
        TryLog(LogLevel::Info, category, message, arg0);
    }
    template <FormatArgument A0, FormatArgument A1>
    static void Info(int category, std::string_view message, const A0& arg0, const A1& arg1)
    {
        TryLog(LogLevel::Info, category, message, arg0, arg1);
    }
    template <FormatArgument A0, FormatArgument A1, FormatArgument A2>
    static void Info(int category, std::string_view message, const A0& arg0, const A1& arg1, const A2& arg2)
    {
        TryLog(LogLevel::Info, category, message, arg0, arg1, arg2);
    }
    template <FormatArgument A0, FormatArgument A1, FormatArgument A2, FormatArgument A3>
    static void Info(int category, std::string_view message, const A0& arg0, const A1& arg1, const A2& arg2,
                     const A3& arg3)
    {
        TryLog(LogLevel::Info, category, message, arg0, arg1, arg2, arg3);
    }

    static void Warning(int category, std::string_view message) { TryLog(LogLevel::Warning, category, message); }
    template <FormatArgument A0>
    static void Warning(int category, std::string_view message, const A0& arg0)
    {
        TryLog(LogLevel::Warning, category, message, arg0);
    }
    template <FormatArgument A0, FormatArgument A1>
    static void Warning(int category, std::string_view message, const A0& arg0, const A1& arg1)
    {
        TryLog(LogLevel::Warning, category, message, arg0, arg1);
    }
    template <FormatArgument A0, FormatArgument A1, FormatArgument A2>
    static void Warning(int category, std::string_view message, const A0& arg0, const A1& arg1, const A2& arg2)
    {
        TryLog(LogLevel::Warning, category, message, arg0, arg1, arg2);
    }
    template <FormatArgument A0, FormatArgument A1, FormatArgument A2, FormatArgument A3>
    static void Warning(int category, std::string_view message, const A0& arg0, const A1& arg1, const A2& arg2,
                        const A3& arg3)
    {
        TryLog(LogLevel::Warning, category, message, arg0, arg1, arg2, arg3);
    }

    static void Error(int category, std::string_view message) { TryLog(LogLevel::Error, category, message); }
    template <FormatArgument A0>
    static void Error(int category, std::string_view message, const A0& arg0)
    {
        TryLog(LogLevel::Error, category, message, arg0);
    }
    template <FormatArgument A0, FormatArgument A1>
    static void Error(int category, std::string_view message, const A0& arg0, const A1& arg1)
    {
        TryLog(LogLevel::Error, category, message, arg0, arg1);
    }

    static void Exception(int category, std::string_view message) { TryLog(LogLevel::Exception, category, message); }

    // Hands the message to every logger of the category that takes the level, with the
    // overload of the same argument count.
    template <FormatArgument... A>
        requires(sizeof...(A) <= 4)
    static void TryLog(LogLevel level, int category, std::string_view message, const A&... args)
    {
        const LoggerList& loggers = Item(category);
        for (std::size_t i = 0; i < loggers.size(); ++i) {
            if (loggers[i]->CanLog(level)) {
                Dispatch(loggers, i, level, message, FormatArg(args)...);
                return;
            }
        }
    }

private:
    Log();
    static Log& Instance();

    // Logs to loggers[first] (which took the level) and to every later logger that takes it.
    static void Dispatch(const LoggerList& loggers, std::size_t first, LogLevel level, std::string_view message);
    static void Dispatch(const LoggerList& loggers, std::size_t first, LogLevel level, std::string_view message,
                         const FormatArg& arg0);
    static void Dispatch(const LoggerList& loggers, std::size_t first, LogLevel level, std::string_view message,
                         const FormatArg& arg0, const FormatArg& arg1);
    static void Dispatch(const LoggerList& loggers, std::size_t first, LogLevel level, std::string_view message,
                         const FormatArg& arg0, const FormatArg& arg1, const FormatArg& arg2);
    static void Dispatch(const LoggerList& loggers, std::size_t first, LogLevel level, std::string_view message,
                         const FormatArg& arg0, const FormatArg& arg1, const FormatArg& arg2,
                         const FormatArg& arg3);

    // Re-binds every placeholder logger of exactly loggerType; false when there was none.
    static bool ReinitializePlaceHolders(int id, std::type_index loggerType, const ILogConfig& config);

    // Indexed by category id; an entry is set once the first logger is attached.
    std::vector<std::unique_ptr<LoggerList>> m_loggers;
    std::map<std::string, int, std::less<>> m_registeredCategoryIDs;
    int m_currentId = 0;
    // Holds the one EmptyLogger: the list of every category without loggers of its own.
    LoggerList m_defaultLoggers;
};

template <class T>
int Log::CreateOrGetCategoryWithLogger(const ILogConfig& config)
{
    static_assert(std::is_base_of_v<ILogger, T> && std::is_default_constructible_v<T>,
                  "a logger type derives ILogger and can be created without arguments");
    int id = CreateCategoryId(config.CategoryName());
    const bool isNew = id != -1;
    if (!isNew) {
        id = GetCategoryId(config.CategoryName());
    }
    const bool hadLoggerOfType = LoggerOfTypeExistsAtCategory(id, typeid(T));
    if (isNew || (config.PlaceHolder() && !hadLoggerOfType)) {
        AddLogger(std::make_unique<T>(), config, id);
        return id;
    }
    if (config.PlaceHolder()) {
        return id;
    }
    if (!ReinitializePlaceHolders(id, typeid(T), config)) {
        AddLogger(std::make_unique<T>(), config, id);
    }
    return id;
}

} // namespace Quendle::Core::Logging
