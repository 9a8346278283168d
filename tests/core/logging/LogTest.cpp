/*
 * Exercises the logging registry end to end: categories get ids, loggers attach to ids, and a
 * message sent to an id reaches the loggers there that accept its level. Much of it concerns
 * placeholders, the loggers that code declares by default, and how a configured entry replaces
 * them. The fixture captures console output and fixes the clock, so whole lines can be compared.
 * Ids and loggers persist between tests, so expectations are stated relative to an id obtained in
 * the same test.
 */
#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/logging/ClassicLog.h"
#include "core/logging/ConsoleLog.h"
#include "core/logging/ConsoleLogConfig.h"
#include "core/logging/ConsoleLogger.h"
#include "core/logging/Debug.h"
#include "core/logging/Log.h"
#include "core/logging/LogID.h"
#include "core/pools/FormatError.h"
#include "engine/core/Console.h"

namespace Quendle::Core::Logging {
namespace {

using Engine::ConsoleSeverity;

// The registry lives for the whole test run, so every test uses category names of its own.
std::string UniqueName(const std::string& stem)
{
    // One counter serves all stems, so no number is used twice: the first call gives a name ending
    // in _1, the next one ending in _2.
    static std::atomic<int> counter{0};
    return stem + "_" + std::to_string(++counter);
}

// A second logger type, to tell loggers of different types apart in one category.
class RecordingLogger final : public TLogger<ConsoleLogConfig> {
public:
    bool IsPlaceHolder() const override { return m_config.PlaceHolder(); }
    void Log(LogLevel, std::string_view message) override { m_messages.emplace_back(message); }
    void Log(LogLevel, std::string_view message, const FormatArg&) override { m_messages.emplace_back(message); }
    void Log(LogLevel, std::string_view message, const FormatArg&, const FormatArg&) override
    {
        m_messages.emplace_back(message);
    }
    void Log(LogLevel, std::string_view message, const FormatArg&, const FormatArg&, const FormatArg&) override
    {
        m_messages.emplace_back(message);
    }
    void Log(LogLevel, std::string_view message, const FormatArg&, const FormatArg&, const FormatArg&,
             const FormatArg&) override
    {
        m_messages.emplace_back(message);
    }
    void Log(LogLevel, std::string_view message, std::span<const FormatArg>) override
    {
        m_messages.emplace_back(message);
    }

    std::vector<std::string> m_messages;
};

// The argument counts each level offers; every other count must not compile.
template <class... A>
concept VerboseTakes = requires(const A&... a) { Log::Verbose(1, "", a...); };
template <class... A>
concept InfoTakes = requires(const A&... a) { Log::Info(1, "", a...); };
template <class... A>
concept WarningTakes = requires(const A&... a) { Log::Warning(1, "", a...); };
template <class... A>
concept ErrorTakes = requires(const A&... a) { Log::Error(1, "", a...); };
template <class... A>
concept ExceptionTakes = requires(const A&... a) { Log::Exception(1, "", a...); };

// Each pair pins the upper edge: the largest count that is accepted and the next one, which is
// not. For Exception that edge is zero arguments.
static_assert(VerboseTakes<int, int> && !VerboseTakes<int, int, int>);
static_assert(InfoTakes<int, int, int, int> && !InfoTakes<int, int, int, int, int>);
static_assert(WarningTakes<int, int, int, int> && !WarningTakes<int, int, int, int, int>);
static_assert(ErrorTakes<int, int> && !ErrorTakes<int, int, int>);
static_assert(ExceptionTakes<> && !ExceptionTakes<int>);

// A plain enum with nothing declared for formatting it. It must be rejected at compile time, as
// raw pointers are, while a string literal's array type is accepted.
enum class Unnamed { A };
static_assert(!FormatArgument<int*> && !FormatArgument<Unnamed> && FormatArgument<const char[4]>);

class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The time source is static and so outlives the test, which is why TearDown has to put an
        // empty one back.
        ConsoleLogger::SetLocalTimeSource([] { return ConsoleLogger::LocalTime{14, 3, 7, 250}; });
    }
    void TearDown() override { ConsoleLogger::SetLocalTimeSource({}); }

    // Builds the entry that counts as configured, not as a placeholder. It accepts every level by
    // default, including Verbose, which placeholders refuse.
    static ConsoleLogConfig Configured(const std::string& name, LogLevel levels = LogLevel::All)
    {
        return ConsoleLogConfig(name, false, levels, false);
    }

    Engine::ConsoleCapture m_console;
};

TEST_F(LogTest, HandsOutConsecutiveIdsAndKeepsTheIdOfAName)
{
    const std::string first = UniqueName("First");
    const std::string second = UniqueName("Second");
    const int firstId = Log::CreateCategoryId(first);
    EXPECT_GT(firstId, 0);
    EXPECT_EQ(Log::CreateCategoryId(second), firstId + 1);
    // Creating an existing name reports -1 rather than its id. The lookup in the next line still
    // finds the id, so the refused call changed nothing.
    EXPECT_EQ(Log::CreateCategoryId(first), -1);
    EXPECT_EQ(Log::GetCategoryId(first), firstId);
    EXPECT_EQ(Log::GetCategoryId(UniqueName("Unknown")), -1);

    const std::string core = UniqueName("Core");
    const int coreId = ConsoleLog::CreateCategory(core);
    // Unlike CreateCategoryId, this call may be repeated: it returns the existing id and adds no
    // second logger.
    EXPECT_EQ(ConsoleLog::CreateCategory(core), coreId);
    EXPECT_EQ(Log::CreateOrGetCategoryWithLogger<ConsoleLogger>(ConsoleLogConfig(core, true, LogLevel::All, true)),
              coreId);
    EXPECT_EQ(Log::Item(coreId).size(), 1u);
}

TEST_F(LogTest, ConfiguredEntryWinsWhicheverWayRoundItArrives)
{
    // Settings may be applied before or after code declares the category, and both orders must end
    // with one configured logger.
    for (const bool configuredFirst : {false, true}) {
        const std::string name = UniqueName("Ordered");
        int id = 0;
        if (configuredFirst) {
            id = Log::CreateOrGetCategoryWithLogger<ConsoleLogger>(Configured(name));
            EXPECT_EQ(ConsoleLog::CreateCategory(name), id);
        } else {
            id = ConsoleLog::CreateCategory(name);
            EXPECT_EQ(Log::CreateOrGetCategoryWithLogger<ConsoleLogger>(Configured(name)), id);
        }
        ASSERT_EQ(Log::Item(id).size(), 1u) << configuredFirst;
        EXPECT_FALSE(Log::Item(id)[0]->IsPlaceHolder());

        m_console.Clear();
        // Verbose is the telling level: a surviving placeholder would refuse it, and so would a
        // configured logger still bound to the placeholder's settings.
        Log::Verbose(id, "v");
        EXPECT_EQ(m_console.Texts(), std::vector<std::string>{"[" + name + "] v"}) << configuredFirst;
    }
}

TEST_F(LogTest, TwoConfiguredEntriesOutputEveryMessageTwice)
{
    const std::string name = UniqueName("Twice");
    const int id = Log::CreateOrGetCategoryWithLogger<ConsoleLogger>(Configured(name));
    // A configured entry replaces placeholders but not another configured entry, so the second one
    // adds a logger and each prints the message.
    EXPECT_EQ(Log::CreateOrGetCategoryWithLogger<ConsoleLogger>(Configured(name)), id);
    ASSERT_EQ(Log::Item(id).size(), 2u);

    Log::Info(id, "n={0}", 3);
    const std::string line = "[" + name + "] n=3";
    EXPECT_EQ(m_console.Texts(), (std::vector<std::string>{line, line}));
}

TEST_F(LogTest, ConfiguredEntryRebindsEveryPlaceholderOfItsTypeOnly)
{
    const std::string name = UniqueName("Mixed");
    // The recorder is configured first, so it sits at index 0 and has no placeholder of its own
    // that a later entry could replace.
    const int id = Log::CreateOrGetCategoryWithLogger<RecordingLogger>(Configured(name));
    // A placeholder of another logger type still gains its own logger.
    EXPECT_EQ(ConsoleLog::CreateCategory(name), id);
    ASSERT_EQ(Log::Item(id).size(), 2u);
    EXPECT_EQ(Log::LoggerOfTypeExistsAtCategory(id, typeid(ConsoleLogger)), true);

    // The two loggers answer differently: the recorder takes the message, while the console
    // placeholder refuses Verbose.
    Log::Verbose(id, "quiet");
    const auto* recorder = dynamic_cast<const RecordingLogger*>(Log::Item(id)[0].get());
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->m_messages, std::vector<std::string>{"quiet"});
    EXPECT_TRUE(m_console.Texts().empty());

    // The configured console entry re-binds the console placeholder, not the recorder.
    EXPECT_EQ(Log::CreateOrGetCategoryWithLogger<ConsoleLogger>(Configured(name)), id);
    // Still two loggers: the placeholder was given the new settings in place, and the message
    // below now gets through without a time stamp.
    EXPECT_EQ(Log::Item(id).size(), 2u);
    Log::Verbose(id, "loud");
    EXPECT_EQ(m_console.Texts(), std::vector<std::string>{"[" + name + "] loud"});
}

TEST_F(LogTest, PlaceholderRefusesVerboseAndStampsInfoWithLocalTime)
{
    const std::string name = UniqueName("Declared");
    const int id = ConsoleLog::CreateCategory(name);
    Log::Verbose(id, "v");
    EXPECT_TRUE(m_console.Lines().empty());

    Log::Info(id, "v");
    const auto lines = m_console.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].severity, ConsoleSeverity::Info);
    // Hour, minute and second are padded to two digits and milliseconds to three, so the fixed
    // clock's 14, 3, 7, 250 reads 14:03:07.250. Configured loggers omit this stamp.
    EXPECT_EQ(lines[0].text, "[" + name + "]<14:03:07.250> v");
}

TEST_F(LogTest, RoutesEachLevelToItsSeverity)
{
    const int id = Log::CreateOrGetCategoryWithLogger<ConsoleLogger>(Configured(UniqueName("Routed")));
    Log::Verbose(id, "verbose");
    Log::Info(id, "info");
    Log::Warning(id, "warning");
    Log::Error(id, "error");
    Log::Exception(id, "exception");
    // A composite level is not a message level: it renders nowhere.
    Log::TryLog(LogLevel::NoVerbose, id, "composite");

    // The console has fewer severities than the log has levels: Verbose shares Info, and Exception
    // shares Error.
    const std::vector<std::pair<ConsoleSeverity, std::string>> expected = {
        {ConsoleSeverity::Info, "verbose"},     {ConsoleSeverity::Info, "info"},
        {ConsoleSeverity::Warning, "warning"},  {ConsoleSeverity::Error, "error"},
        {ConsoleSeverity::Error, "exception"},
    };
    const auto lines = m_console.Lines();
    // Asserted before the loop, which indexes both lists. It also shows that the composite level
    // produced no sixth line.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i].severity, expected[i].first) << i;
        // Checking just the ending avoids repeating the generated category name.
        EXPECT_TRUE(lines[i].text.ends_with("] " + expected[i].second)) << lines[i].text;
    }
}

TEST_F(LogTest, DiscardsMessagesToIdsNeverHandedOut)
{
    // Zero and a negative number lie below the first id, and 1 << 30 lies far above any handed out
    // in this run.
    for (const int id : {0, -1, 1 << 30}) {
        EXPECT_NO_THROW(Log::Info(id, "lost {0}", 1));
        EXPECT_NO_THROW(Log::Exception(id, "lost"));
        // An unknown id still yields one logger, which refuses everything, so callers can index
        // the result without a check for emptiness.
        EXPECT_EQ(Log::Item(id).size(), 1u);
        EXPECT_FALSE(Log::Item(id)[0]->CanLog(LogLevel::All));
    }
    EXPECT_TRUE(m_console.Lines().empty());
    // Logging to an unknown id is harmless, but attaching a logger to one throws.
    EXPECT_THROW(Log::AddLogger(std::make_unique<ConsoleLogger>(), Configured("x"), 1 << 30), std::out_of_range);
}

TEST_F(LogTest, FormatsArgumentsAndFailsWholeCallOnAFormatError)
{
    const std::string name = UniqueName("Formatted");
    const int id = Log::CreateOrGetCategoryWithLogger<ConsoleLogger>(Configured(name));
    // A second logger on the same category shows that a format error stops the call before either
    // of them prints.
    Log::CreateOrGetCategoryWithLogger<ConsoleLogger>(Configured(name));

    // The first call names argument 1 while only argument 0 is given; the second never closes its
    // brace.
    EXPECT_THROW(Log::Info(id, "{0} {1}", 1), FormatError);
    EXPECT_THROW(Log::Warning(id, "{0", 1, 2, 3, 4), FormatError);
    EXPECT_TRUE(m_console.Lines().empty());

    // A null argument renders as nothing, {1,3} pads 7 to three characters, and {2:X2} turns 255
    // into FF.
    Log::Info(id, "[{0}] {1,3}|{2:X2}|{3}", nullptr, 7, 255, std::string("end"));
    Log::Error(id, "{{braces}} {0}", true);
    // Without arguments the text is not treated as a format, so the stray braces are printed as
    // they are and doubled ones stay doubled.
    Log::Warning(id, "a {b} } {{ left alone");
    const std::string prefix = "[" + name + "] ";
    EXPECT_EQ(m_console.Texts(), (std::vector<std::string>{
                                     prefix + "[]   7|FF|end", prefix + "[]   7|FF|end", prefix + "{braces} True",
                                     prefix + "{braces} True", prefix + "a {b} } {{ left alone",
                                     prefix + "a {b} } {{ left alone"}));
}

TEST_F(LogTest, ColourStringHasTwoUpperCaseHexDigitsPerTruncatedComponent)
{
    struct Case {
        Colour colour;
        const char* expected;
    };
    // Components are scaled by 255 and cut off, not rounded: 0.5 gives 127.5 and so 7F, where
    // rounding would give 80. Values outside 0 to 1 are clamped, so 1.5 becomes FF and -1 becomes
    // 00.
    const Case cases[] = {
        {{0.0f, 0.5f, 1.0f, 1.0f}, "<color=#007FFFFF>"},
        {ConsoleLogConfig::Yellow, "<color=#FFEA04FF>"},
        {{1.5f, -1.0f, 0.2f, 0.0f}, "<color=#FF003300>"},
    };
    for (const Case& c : cases) {
        ConsoleLogger logger;
        logger.Initialize(ConsoleLogConfig("Colour", true, LogLevel::All, c.colour, false));
        EXPECT_EQ(logger.ColorString(), c.expected);
    }
    ConsoleLogger logger;
    logger.Initialize(ConsoleLogConfig("Colour", true, LogLevel::All, ColourEnum::Cyan, false));
    EXPECT_EQ(logger.ColorString(), "<color=#00FFFFFF>");
}

TEST_F(LogTest, CoreCategoriesAreDeclaredTogetherInOrder)
{
    // Asking for the first category declares the whole group, which gives the others the next
    // three ids whatever was registered earlier.
    const int core = LogID::CORE();
    EXPECT_EQ(Log::GetCategoryId("Core"), core);
    EXPECT_EQ(LogID::GAME_OBJECT_POOL(), core + 1);
    EXPECT_EQ(LogID::PLATFORM(), core + 2);
    EXPECT_EQ(LogID::ANALYTICS(), core + 3);
    EXPECT_EQ(Log::GetCategoryId("Analytics"), core + 3);
    const auto* logger = dynamic_cast<const ConsoleLogger*>(Log::Item(core)[0].get());
    ASSERT_NE(logger, nullptr);
    // Declared in code, so it is still a placeholder. Its levels leave out Verbose, matching the
    // refusal tested above.
    EXPECT_TRUE(logger->IsPlaceHolder());
    EXPECT_EQ(logger->ColorString(), "<color=#007FFFFF>");
    EXPECT_EQ(logger->Config().EnabledLogLevels(), LogLevel::NoVerbose);
}

TEST_F(LogTest, OlderShimsAcceptEverythingAndOutputNothing)
{
    // The text names an argument that is not supplied. Through Log::Info, missing arguments throw
    // a FormatError; here the text is never formatted.
    ClassicLog::Error("anything {0}");
    ClassicLog::Info("with {0} {1}", 1, "two");
    const std::vector<FormatArg> args{1, 2};
    ClassicLog::Warning("array {0}", args);
    // A failed assertion and a break must both return normally, or the checks below would not be
    // reached.
    Debug::Assert(false);
    Debug::Break();
    EXPECT_EQ(Debug::DebugCategory(), Log::GetCategoryId("Debug"));
    EXPECT_TRUE(m_console.Lines().empty());
}

} // namespace
} // namespace Quendle::Core::Logging
