/*
 * Builds the read and post results of leaderboard calls from a finished request. A read takes the
 * request's status first, then passes rows to AddScore and board data to ReadMeta; a post goes
 * through Read, which hands each submission to AddSubmission. Both row readers gather the required
 * members as optionals and test them together before pushing, so a half-filled record never enters
 * a list. ParseInvariantDateTime serves ReadMeta: it eats its text from the front, and whatever a
 * step leaves over must suit the next one.
 */
#include "backend/services/LeaderboardRecords.h"

#include "backend/services/AnswerReader.h"
#include "backend/services/ServiceCall.h"

#include <charconv>
#include <cmath>

namespace Quendle::Corvane::Services::Deprecated::V1 {

namespace {

// The number's low 16 bits, two's complement.
std::optional<std::int16_t> Low16(const Core::JSONObject& tree, std::string_view key)
{
    // A number too wide for 16 bits is wrapped, not refused: 65537 gives 1 and 40000 gives -25536.
    // An absent member stays absent.
    const std::optional<std::int64_t> value = AnswerReader::Integer<std::int64_t>(tree, key);
    return value ? std::optional<std::int16_t>(static_cast<std::int16_t>(static_cast<std::uint16_t>(*value & 0xFFFF)))
                 : std::nullopt;
}

// Reads a number that must fill exactly `count` characters. The text moves on only on success;
// `value` may be changed even on failure, so callers give up at the first false.
bool ReadDigits(std::string_view& text, std::size_t count, int& value)
{
    if (text.size() < count)
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + count, value);
    // from_chars stops early at a character it cannot use, so "1:" read with count 2 ends one
    // short and fails here.
    if (error != std::errc() || end != text.data() + count)
        return false;
    text.remove_prefix(count);
    return true;
}

// Consumes one expected character, or leaves the text as it was. The empty test comes first
// because front() on an empty view is undefined.
bool Expect(std::string_view& text, char separator)
{
    if (text.empty() || text.front() != separator)
        return false;
    text.remove_prefix(1);
    return true;
}

} // namespace

// The time is optional and so are its seconds, so "2024-03-01" is midnight and "2024-03-01 12:30"
// is half past twelve. A zone may follow a time but not a bare date: "2024-03-01Z" fails at the
// separator test.
std::optional<TimePoint> ParseInvariantDateTime(std::string_view text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ReadDigits(text, 4, year) || !Expect(text, '-') || !ReadDigits(text, 2, month) || !Expect(text, '-') ||
        !ReadDigits(text, 2, day))
        return std::nullopt;
    if (!text.empty()) {
        if (text.front() != 'T' && text.front() != ' ')
            return std::nullopt;
        text.remove_prefix(1);
        if (!ReadDigits(text, 2, hour) || !Expect(text, ':') || !ReadDigits(text, 2, minute))
            return std::nullopt;
        if (!text.empty() && text.front() == ':') {
            text.remove_prefix(1);
            if (!ReadDigits(text, 2, second))
                return std::nullopt;
            // A fraction is accepted only after seconds and then dropped, since TimePoint holds
            // whole seconds: "12:00:05.999" reads as 12:00:05. A dot with no digit after it fails.
            if (!text.empty() && text.front() == '.') {
                text.remove_prefix(1);
                std::size_t digits = 0;
                while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
                    ++digits;
                if (digits == 0)
                    return std::nullopt;
                text.remove_prefix(digits);
            }
        }
    }
    int offsetMinutes = 0;
    if (text == "Z") {
        text = {};
    } else if (!text.empty()) {
        // A first character other than plus or minus gives sign 0, which is refused below after
        // that character has been removed. Nothing may follow the offset's minutes.
        const int sign = text.front() == '+' ? 1 : text.front() == '-' ? -1 : 0;
        int offsetHours = 0, offsetRest = 0;
        text.remove_prefix(1);
        if (sign == 0 || !ReadDigits(text, 2, offsetHours) || !Expect(text, ':') || !ReadDigits(text, 2, offsetRest) ||
            !text.empty() || offsetHours > 14 || offsetRest > 59)
            return std::nullopt;
        offsetMinutes = sign * (offsetHours * 60 + offsetRest);
    }
    // Hour 24 and second 60 are refused, not carried over into the next day or minute.
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    // Must come before the sys_days conversion, which would roll a day past the month's end
    // forward: 2023-02-30 would quietly become 2 March.
    if (!date.ok())
        return std::nullopt;
    // The offset is how far local time runs ahead of UTC, so it is subtracted: 12:30 at +02:00 is
    // 10:30 UTC, and 12:30 at -05:30 is 18:00 UTC.
    return std::chrono::sys_days(date) + std::chrono::hours(hour) + std::chrono::minutes(minute) +
           std::chrono::seconds(second) - std::chrono::minutes(offsetMinutes);
}

// Absent optional fields print as nothing after the equals sign, so an absent text and an empty
// one look the same here.
std::string LeaderboardScore::ToString() const
{
    return "[LeaderboardScore: UserID=" + std::to_string(UserID) + ", Score=" + std::to_string(Score) +
           ", Rank=" + std::to_string(Rank) + ", Alias=" + Alias + ", PublicUserState=" + PublicUserState.value_or("") +
           ", Partition=" + (Partition ? std::to_string(*Partition) : std::string()) +
           ", Meta=" + ScoreMetaData.value_or("") + "]";
}

LeaderboardReadResult::LeaderboardReadResult(const Request& request) : Error(request.Status())
{
    // A failed or empty answer keeps the member defaults, so ResetTime stays at c_noResetTime and
    // there are no scores.
    if (!RequestSucceeded(request) || !request.ResponseData())
        return;
    const Core::JSONObject& answer = *request.ResponseData();
    if (const Core::JSONArray* rows = AnswerReader::Array(answer, "leaderboard")) {
        for (const Core::JSONValue& row : *rows)
            AddScore(row);
    }
    if (const Core::JSONObject* meta = AnswerReader::Object(answer, "meta"))
        ReadMeta(*meta);
    if (const Core::JSONValue* partition = AnswerReader::Member(answer, "user_partition"))
        UserPartition = AnswerReader::ToInteger<std::int16_t>(*partition);
}

void LeaderboardReadResult::ReadMeta(const Core::JSONObject& meta)
{
    const std::optional<std::string> resetTime = AnswerReader::Text(meta, "reset_time");
    const std::optional<double> resetSeconds = AnswerReader::Real(meta, "reset_seconds");
    // The bound lies just under 2^63, about 9.22e18, so the cast to a 64-bit integer below cannot
    // overflow.
    if (resetTime && resetSeconds && std::isfinite(*resetSeconds) && std::fabs(*resetSeconds) < 9.2e18) {
        if (const std::optional<TimePoint> parsed = ParseInvariantDateTime(*resetTime)) {
            // The three reset fields change together, and only once the date has parsed; otherwise
            // IsExpired stays false. Truncation goes toward zero, so 0.9 seconds becomes 0 and
            // counts as expired, while 1.5 becomes 1 and does not.
            ResetSeconds = static_cast<std::int64_t>(std::trunc(*resetSeconds));
            IsExpired = ResetSeconds < 1;
            ResetTime = *parsed;
        }
    }
    if (const Core::JSONValue* partitions = meta.Find("num_partition"); partitions != nullptr && partitions->AsInt64())
        NumPartitions = static_cast<std::int16_t>(static_cast<std::uint16_t>(*partitions->AsInt64() & 0xFFFF));
}

bool LeaderboardReadResult::AddScore(const Core::JSONValue& element)
{
    const Core::JSONObject* row = element.AsObject();
    if (row == nullptr)
        return false;
    const std::optional<std::int64_t> user = AnswerReader::Integer<std::int64_t>(*row, "user_id");
    const std::optional<std::int64_t> score = AnswerReader::Integer<std::int64_t>(*row, "score");
    const std::optional<std::int64_t> rank = AnswerReader::Integer<std::int64_t>(*row, "rank");
    std::optional<std::string> alias = AnswerReader::Text(*row, "alias");
    if (!user || !score || !rank || !alias)
        return false;
    // The values follow the declaration order of LeaderboardScore. UserID and Score are neighbours
    // of the same type, so reordering those fields would swap them without a compile error.
    m_scores.push_back({*user, *score, std::move(*alias), *rank, AnswerReader::Text(*row, "public_state"),
                        Low16(*row, "partition"), AnswerReader::Text(*row, "score_metadata")});
    return true;
}

void LeaderboardSubmitResult::Read(const Request& request)
{
    // The list is null for a failed request, a missing body and a missing "submissions" alike, so
    // all three share the error path at the end.
    const Core::JSONArray* list =
        RequestSucceeded(request) && request.ResponseData() ? AnswerReader::Array(*request.ResponseData(), "submissions")
                                                            : nullptr;
    if (list != nullptr) {
        for (const Core::JSONValue& element : *list) {
            if (!AddSubmission(element)) {
                // Submissions read before the bad one stay in the list, so a caller must look at
                // Error before relying on them.
                Error = RequestStatus(Corvane::Error::Unknown, std::string(c_badData), -1);
                return;
            }
        }
        return;
    }
    // A failed request keeps its own status. The bad data error replaces it only when there is no
    // status or it reports None, as when an answer succeeded without the list. An empty list never
    // gets here and leaves Error unset.
    Error = request.Status();
    if (!Error || Error->CorvaneError == Corvane::Error::None)
        Error = RequestStatus(Corvane::Error::Unknown, std::string(c_badData), -1);
}

bool LeaderboardSubmitResult::AddSubmission(const Core::JSONValue& element)
{
    const Core::JSONObject* tree = element.AsObject();
    if (tree == nullptr)
        return false;
    std::optional<std::string> name = AnswerReader::Text(*tree, "name");
    const std::optional<std::int64_t> rank = AnswerReader::Integer<std::int64_t>(*tree, "rank");
    const std::optional<bool> highScore = AnswerReader::Bool(*tree, "highscore");
    const std::optional<std::int64_t> score = AnswerReader::Integer<std::int64_t>(*tree, "score");
    if (!name || !rank || !highScore || !score)
        return false;
    // Also filled by position: Rank and HighestScore share a type, and the answer's "score" lands
    // in HighestScore.
    m_submissions.push_back({std::move(*name), *highScore, *rank, *score, Low16(*tree, "partition")});
    return true;
}

} // namespace Quendle::Corvane::Services::Deprecated::V1
