#pragma once
// One limited-time event of the backend: its id, the server's hash of it (sent back to learn
// whether a cached copy changed), a free-form data tree, its kind, its start and end (whole
// seconds since 1970-01-01 UTC, 0 when not given), and optionally its leaderboards and its
// rewards.
//
// CreateFromDataTree reads an event tree: "id" (a number within 32 bits), "hash" (text),
// "data" (an object) and "type" (a number; one that is not a known kind reads as Unknown)
// are required, otherwise there is no event; "start_time" and "end_time" are read when they
// are numbers within 64 bits; list elements of "leaderboards" and "rewards" that do not
// read are skipped. GenerateDataTree writes the same keys in the order id, hash, data,
// type, start_time, end_time, then "leaderboards" and "rewards" only when not empty, so a
// tree read back gives the same event (rewards without their GUIDs). ToString writes the
// times in one fixed culture ("MMMM dd, yyyy H:mm:ss zzz", English month names, UTC).
// Plain value type.

#include "backend/services/RewardService.h"
#include "core/json/JSONValue.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Corvane::Services {

class LimitedTimeEvent {
public:
    enum class LTEType : std::int32_t { Unknown = 0, AllianceEvent = 257, UserEvent = 258 };

    class LTELeaderboard {
    public:
        std::int32_t ID = 0;
        std::string Name;

        // None unless the tree holds a number "id" within 32 bits and a text "name".
        static std::optional<LTELeaderboard> CreateFromDataTree(const Core::JSONObject* tree);
        Core::JSONObject ToDataTree() const;
        std::string ToString() const;
    };

    std::int32_t ID = 0;
    std::string Hash;
    Core::JSONObject Data;
    LTEType Type = LTEType::Unknown;
    std::int64_t StartTimeRaw = 0;
    std::int64_t EndTimeRaw = 0;
    std::optional<std::vector<LTELeaderboard>> Leaderboards;
    std::optional<std::vector<Reward>> Rewards;

    std::chrono::sys_seconds StartTime() const;
    std::chrono::sys_seconds EndTime() const;

    static std::optional<LimitedTimeEvent> CreateFromDataTree(const Core::JSONObject* tree);
    // False (the event unchanged only in what was not reached) when a required key is
    // missing or of the wrong kind.
    bool PopulateFromDataTree(const Core::JSONObject& tree);
    Core::JSONObject GenerateDataTree() const;
    std::string ToString() const;

    static std::string_view TypeName(LTEType type);
    // "MMMM dd, yyyy H:mm:ss zzz" of a UTC time, in the invariant culture.
    static std::string FormatTime(std::chrono::sys_seconds time);
};

} // namespace Quendle::Corvane::Services
