/*
 * Converts an event between a decoded tree and a record, and prints it. CreateFromDataTree fills a
 * fresh event through PopulateFromDataTree, which checks the required members before it changes
 * anything, and GenerateDataTree writes the same keys back. Times stay raw epoch seconds and
 * become time points only when StartTime or EndTime is called. In memory a missing list of boards
 * or rewards differs from an empty one, but the written tree leaves out both.
 */
#include "backend/services/LimitedTimeEvent.h"

#include "backend/services/AnswerReader.h"
#include "backend/services/Helpers.h"
#include "core/json/JSON.h"

#include <array>
#include <cstdio>
#include <utility>
#include <variant>

namespace Quendle::Corvane::Services {

namespace {

// Maps through a switch instead of a plain cast, so a number this code does not know becomes
// Unknown and never an enum value without a name.
LimitedTimeEvent::LTEType TypeOf(std::int64_t number)
{
    switch (number) {
    case static_cast<std::int64_t>(LimitedTimeEvent::LTEType::AllianceEvent):
        return LimitedTimeEvent::LTEType::AllianceEvent;
    case static_cast<std::int64_t>(LimitedTimeEvent::LTEType::UserEvent):
        return LimitedTimeEvent::LTEType::UserEvent;
    default:
        return LimitedTimeEvent::LTEType::Unknown;
    }
}

// Floating values are tested apart from ToInteger, so a number counts as one even when no 64-bit
// integer comes out of it. PopulateFromDataTree relies on this to accept an odd type number as
// Unknown instead of rejecting the event.
bool IsNumber(const Core::JSONValue& value)
{
    return AnswerReader::ToInteger<std::int64_t>(value).has_value() || value.AsDouble() != nullptr ||
           std::get_if<float>(&value.Data()) != nullptr;
}

} // namespace

// Takes a pointer so that the null AsObject gives for an element of another kind can be passed
// straight in and yields no board.
std::optional<LimitedTimeEvent::LTELeaderboard> LimitedTimeEvent::LTELeaderboard::CreateFromDataTree(
    const Core::JSONObject* tree)
{
    if (tree == nullptr)
        return std::nullopt;
    const std::optional<std::int32_t> id = AnswerReader::Integer<std::int32_t>(*tree, "id");
    std::optional<std::string> name = AnswerReader::Text(*tree, "name");
    if (!id || !name)
        return std::nullopt;
    return LTELeaderboard{*id, std::move(*name)};
}

Core::JSONObject LimitedTimeEvent::LTELeaderboard::ToDataTree() const
{
    Core::JSONObject tree;
    tree.Set("id", Core::JSONValue(ID));
    tree.Set("name", Core::JSONValue(Name));
    return tree;
}

std::string LimitedTimeEvent::LTELeaderboard::ToString() const
{
    return "[LTELeaderboard: ID=" + std::to_string(ID) + ", Name=" + Name + "]";
}

// Counts from the Unix epoch in UTC: a raw value of 86400 is 1970-01-02 00:00:00.
std::chrono::sys_seconds LimitedTimeEvent::StartTime() const { return Helpers::EpochTimeToUTCTime(StartTimeRaw); }

std::chrono::sys_seconds LimitedTimeEvent::EndTime() const { return Helpers::EpochTimeToUTCTime(EndTimeRaw); }

std::optional<LimitedTimeEvent> LimitedTimeEvent::CreateFromDataTree(const Core::JSONObject* tree)
{
    if (tree == nullptr)
        return std::nullopt;
    LimitedTimeEvent event;
    // A refused tree drops the local event, so callers get either an event with all required
    // members or none.
    if (!event.PopulateFromDataTree(*tree))
        return std::nullopt;
    return event;
}

bool LimitedTimeEvent::PopulateFromDataTree(const Core::JSONObject& tree)
{
    const std::optional<std::int32_t> id = AnswerReader::Integer<std::int32_t>(tree, "id");
    std::optional<std::string> hash = AnswerReader::Text(tree, "hash");
    const Core::JSONObject* data = AnswerReader::Object(tree, "data");
    const Core::JSONValue* type = AnswerReader::Member(tree, "type");
    // The last point of failure. No field has been written yet, so a false return leaves an
    // existing event as it was.
    if (!id || !hash || data == nullptr || type == nullptr || !IsNumber(*type))
        return false;
    ID = *id;
    Hash = std::move(*hash);
    Data = *data;
    // A number outside 64 bits is no known kind either.
    Type = TypeOf(AnswerReader::ToInteger<std::int64_t>(*type).value_or(0));
    // A missing time keeps the value the event already held, unlike the lists below, which are
    // cleared first. This matters when an event is populated a second time.
    if (const auto start = AnswerReader::Integer<std::int64_t>(tree, "start_time"))
        StartTimeRaw = *start;
    if (const auto end = AnswerReader::Integer<std::int64_t>(tree, "end_time"))
        EndTimeRaw = *end;
    // Cleared first so boards from an earlier tree cannot survive. No "leaderboards" list leaves
    // it unset, while a list with no readable entry leaves it set but empty.
    Leaderboards.reset();
    if (const Core::JSONArray* boards = AnswerReader::Array(tree, "leaderboards")) {
        Leaderboards.emplace();
        for (const Core::JSONValue& element : *boards) {
            // An unreadable board is skipped without failing the event: of three entries with one
            // lacking a name, the other two stay in order.
            if (auto board = LTELeaderboard::CreateFromDataTree(element.AsObject()))
                Leaderboards->push_back(std::move(*board));
        }
    }
    // Rewards follow the same rules as the boards: unset without a list, and unreadable entries
    // skipped.
    Rewards.reset();
    if (const Core::JSONArray* rewards = AnswerReader::Array(tree, "rewards")) {
        Rewards.emplace();
        for (const Core::JSONValue& element : *rewards) {
            if (auto reward = Reward::CreateFromDataTree(element.AsObject()))
                Rewards->push_back(std::move(*reward));
        }
    }
    return true;
}

Core::JSONObject LimitedTimeEvent::GenerateDataTree() const
{
    Core::JSONObject tree;
    tree.Set("id", Core::JSONValue(ID));
    tree.Set("hash", Core::JSONValue(Hash));
    tree.Set("data", Core::JSONValue(Data));
    // Only the mapped kind was kept, so an event read with an unrecognised type number writes the
    // number of Unknown, not the one it came with.
    tree.Set("type", Core::JSONValue(static_cast<std::int32_t>(Type)));
    tree.Set("start_time", Core::JSONValue(StartTimeRaw));
    tree.Set("end_time", Core::JSONValue(EndTimeRaw));
    // An empty list is left out like an unset one, so an event holding an empty list reads back
    // with none.
    if (Leaderboards && !Leaderboards->empty()) {
        Core::JSONArray boards;
        for (const LTELeaderboard& board : *Leaderboards)
            boards.emplace_back(board.ToDataTree());
        tree.Set("leaderboards", Core::JSONValue(std::move(boards)));
    }
    if (Rewards && !Rewards->empty()) {
        Core::JSONArray rewards;
        for (const Reward& reward : *Rewards)
            rewards.emplace_back(reward.ToDataTree());
        tree.Set("rewards", Core::JSONValue(std::move(rewards)));
    }
    return tree;
}

std::string_view LimitedTimeEvent::TypeName(LTEType type)
{
    switch (type) {
    case LTEType::AllianceEvent:
        return "AllianceEvent";
    case LTEType::UserEvent:
        return "UserEvent";
    case LTEType::Unknown:
        break;
    }
    // Reached for Unknown and for a value outside the enum. The switch has no default, which lets
    // a compiler warn when a new kind lacks a name.
    return "Unknown";
}

// Months are spelled from a fixed table, so the text does not depend on the locale. The hour is
// not padded: time 0 prints as "January 01, 1970 0:00:00 +00:00".
std::string LimitedTimeEvent::FormatTime(std::chrono::sys_seconds time)
{
    static constexpr std::array<const char*, 12> c_months = {"January", "February", "March",     "April",
                                                             "May",     "June",     "July",      "August",
                                                             "September", "October", "November", "December"};
    // Rounds down, not toward zero, so times before 1970 fall on the right day: -1 is 31 December
    // 1969 with a clock of 23:59:59, never a negative one.
    const auto day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::year_month_day date{day};
    // An invalid date prints as its raw count of seconds. Past this test the month is 1 to 12,
    // which keeps the table index below within 0 to 11.
    if (!date.ok())
        return std::to_string(time.time_since_epoch().count());
    const std::chrono::hh_mm_ss<std::chrono::seconds> clock{time - day};
    char text[80];
    std::snprintf(text, sizeof text, "%s %02u, %04d %d:%02d:%02d +00:00",
                  c_months[static_cast<unsigned>(date.month()) - 1], static_cast<unsigned>(date.day()),
                  static_cast<int>(date.year()), static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()));
    return text;
}

std::string LimitedTimeEvent::ToString() const
{
    // Data that cannot be serialised prints as nothing. The boards and rewards are not part of
    // this text.
    return "[LimitedTimeEvent: ID=" + std::to_string(ID) + ", Type=" + std::string(TypeName(Type)) +
           ", StartTime=" + FormatTime(StartTime()) + ", EndTime=" + FormatTime(EndTime()) +
           ", Data=" + Core::JSON::Serialise(Core::JSONValue(Data)).value_or("") + ", Hash=" + Hash + "]";
}

} // namespace Quendle::Corvane::Services
