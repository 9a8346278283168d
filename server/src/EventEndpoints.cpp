/*
 * Serves events defined in the remote configuration and keeps each player's best score per event
 * in SQLite. Definitions parses the configured events for each request that needs them and sorts
 * them by id; the handlers then pick events by id, hash or time and turn them into JSON.
 * Submitting a score and asking for a reward share the steps of finding the event, reading the
 * player's best row and counting better scores. Both create the table first, since their queries
 * cannot be prepared without it.
 */
#include "server/src/EventEndpoints.h"

#include "server/src/BackendErrors.h"
#include "server/src/JsonFields.h"
#include "server/src/RemoteConfig.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace Zindle::Server {

namespace {

constexpr std::string_view c_resource = "LiveEvents";
// Only keys that begin with this, within the resource named above, are read as events. It also
// forms the fallback leaderboard name.
constexpr std::string_view c_keyPrefix = "event.";
constexpr int c_eventNotFound = 130001;
// Limits the entries of one request, duplicates included: 500 are accepted, 501 are refused. It
// also bounds the linear duplicate searches in the handlers.
constexpr std::size_t c_maxIds = 500;
constexpr std::size_t c_maxMetadataBytes = 1024;

// One event, copied out of its JSON text so that it outlives the parser. Parts that are only
// passed on are kept as finished JSON; the fields hold what the server itself compares or reports.
struct EventDefinition {
    std::int64_t id = 0;
    std::int64_t type = 0;
    std::int64_t starts = 0, ends = 0;
    std::string hash;
    std::string data;                 // compact JSON of the object
    // Unset when the definition has no such member, and the answer then omits it. An empty list is
    // different: it is kept and sent as an empty list.
    std::optional<std::string> leaderboards; // compact JSON of the list
    // The name under which a submitted score is reported. ReadDefinition fills it in every
    // definition it returns.
    std::string firstLeaderboard;
    // Both rank limits are inclusive, and an unset one leaves that side open. A reward with
    // neither limit fits every rank.
    struct RankedReward {
        std::optional<std::int64_t> minRank, maxRank;
        std::string json;
    };
    std::optional<std::string> rewards; // compact JSON of the list
    std::vector<RankedReward> rankedRewards;
};

std::string Finish(rapidjson::StringBuffer& buffer)
{
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Accepts 1 to 2147483647, the positive range of a 32-bit integer, although ids are carried in 64
// bits.
bool IsEventId(std::int64_t id)
{
    return id > 0 && id <= std::numeric_limits<std::int32_t>::max();
}

// Returns nothing when any check fails, so one malformed leaderboard or reward rejects the whole
// event. The id, type, both times and the data object are required; the two lists are optional but
// must be lists when present.
std::optional<EventDefinition> ReadDefinition(std::string_view text)
{
    // The parsed elements and text views point into this parser, so whatever the definition keeps
    // is copied before the function returns.
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    simdjson::dom::object object;
    if (parser.parse(text.data(), text.size()).get(root) != simdjson::SUCCESS || root.get_object().get(object) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    const auto id = JsonFields::Integer(object, "id");
    const auto type = JsonFields::Integer(object, "type");
    const auto starts = JsonFields::Integer(object, "start_time");
    const auto ends = JsonFields::Integer(object, "end_time");
    const auto data = JsonFields::Object(object, "data");
    // Equal start and end times pass. Such an event goes straight from upcoming to ended and is
    // never current.
    if (!id || !IsEventId(*id) || !type || !starts || !ends || *ends < *starts || !data) {
        return std::nullopt;
    }
    EventDefinition definition;
    definition.id = *id;
    definition.type = *type;
    definition.starts = *starts;
    definition.ends = *ends;
    // Taken over the raw text rather than the parsed values, so a change of spacing alone also
    // gives the event a new hash.
    definition.hash = BackendStore::Digest(text);
    definition.data = simdjson::minify(*data);
    // Testing for the member first separates a missing list, which is fine, from a value that is
    // not a list, which rejects the event.
    if (JsonFields::Member(object, "leaderboards")) {
        const auto boards = JsonFields::Array(object, "leaderboards");
        if (!boards) {
            return std::nullopt;
        }
        for (auto element : *boards) {
            simdjson::dom::object board;
            if (element.get_object().get(board) != simdjson::SUCCESS || !JsonFields::Integer(board, "id")
                || !JsonFields::Text(board, "name")) {
                return std::nullopt;
            }
            // Takes the first name that is not empty: with the names "" and "weekly" the result is
            // "weekly". The later boards are still checked.
            if (definition.firstLeaderboard.empty()) {
                definition.firstLeaderboard = std::string(*JsonFields::Text(board, "name"));
            }
        }
        definition.leaderboards = simdjson::minify(*boards);
    }
    if (JsonFields::Member(object, "rewards")) {
        const auto rewards = JsonFields::Array(object, "rewards");
        if (!rewards) {
            return std::nullopt;
        }
        for (auto element : *rewards) {
            simdjson::dom::object reward;
            if (element.get_object().get(reward) != simdjson::SUCCESS) {
                return std::nullopt;
            }
            // The order of the list is kept, because RankedReward hands out the first entry that
            // fits.
            definition.rankedRewards.push_back({JsonFields::Integer(reward, "lb_min_rank"),
                                                JsonFields::Integer(reward, "lb_max_rank"), simdjson::minify(reward)});
        }
        definition.rewards = simdjson::minify(*rewards);
    }
    if (definition.firstLeaderboard.empty()) {
        // Without a usable leaderboard name, event 42 reports its scores under "event.42".
        definition.firstLeaderboard = std::string(c_keyPrefix) + std::to_string(definition.id);
    }
    return definition;
}

// Collects the events of the matching resources. An entry that ReadDefinition rejects is skipped,
// so one bad definition does not hide the others.
std::vector<EventDefinition> Definitions(const RemoteConfig& config)
{
    std::vector<EventDefinition> definitions;
    for (const auto& resource : config.Resources()) {
        if (resource.name != c_resource) {
            continue;
        }
        for (const auto& [key, value] : resource.keyValues) {
            // A backward search from position 0 can match only at the start, which makes this a
            // prefix test. The rest of the key is not compared with anything; the id inside the
            // value is the one that counts.
            if (key.rfind(c_keyPrefix, 0) == 0) {
                if (auto definition = ReadDefinition(value)) {
                    definitions.push_back(std::move(*definition));
                }
            }
        }
    }
    // Stable, so definitions with the same id keep the order in which they were read. Find then
    // returns the first of them, while the lists by time can contain both.
    std::stable_sort(definitions.begin(), definitions.end(),
                     [](const EventDefinition& a, const EventDefinition& b) { return a.id < b.id; });
    return definitions;
}

// The pointer refers into the given vector, so the caller must keep that vector alive and
// unchanged while using it.
const EventDefinition* Find(const std::vector<EventDefinition>& definitions, std::int64_t id)
{
    const auto found = std::find_if(definitions.begin(), definitions.end(),
                                    [id](const EventDefinition& definition) { return definition.id == id; });
    return found != definitions.end() ? &*found : nullptr;
}

void WriteEvent(JsonWriter& writer, const EventDefinition& event)
{
    writer.StartObject();
    writer.Key("id");
    writer.Int64(event.id);
    writer.Key("hash");
    JsonFields::WriteText(writer, event.hash);
    writer.Key("data");
    // RawValue copies the text without checking it. That holds here because the data and both
    // lists come from simdjson::minify on values that were already parsed.
    writer.RawValue(event.data.data(), event.data.size(), rapidjson::kObjectType);
    writer.Key("type");
    writer.Int64(event.type);
    writer.Key("start_time");
    writer.Int64(event.starts);
    writer.Key("end_time");
    writer.Int64(event.ends);
    if (event.leaderboards) {
        writer.Key("leaderboards");
        writer.RawValue(event.leaderboards->data(), event.leaderboards->size(), rapidjson::kArrayType);
    }
    if (event.rewards) {
        writer.Key("rewards");
        writer.RawValue(event.rewards->data(), event.rewards->size(), rapidjson::kArrayType);
    }
    writer.EndObject();
}

// Writes the events for which keep returns true, in the order given. With none left the answer is
// an empty list, not an error.
template <typename Keep>
Reply AnswerEvents(const std::vector<EventDefinition>& events, Keep keep)
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("events");
    writer.StartArray();
    for (const auto& event : events) {
        if (keep(event)) {
            WriteEvent(writer, event);
        }
    }
    writer.EndArray();
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

// Takes the whole text or nothing: "12" gives 12, while "12a", " 12", "+12", "0" and an empty text
// give no id. Leading zeros are allowed, so "007" gives 7.
std::optional<std::int64_t> ParseId(std::string_view text)
{
    std::int64_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !IsEventId(id)) {
        return std::nullopt;
    }
    return id;
}

// Lists the asked ids whose hash differs from the current one, in the order asked. An id without a
// definition is listed too, so a caller also learns that an event it holds is gone.
Reply HashesValid(RequestContext& context)
{
    const auto hashes = JsonFields::Object(context.message, "hashes");
    if (!hashes) {
        return Reply::Error(BackendErrors::Unknown, "\"hashes\" must be an object of event ids to hashes");
    }
    if (hashes->size() > c_maxIds) {
        return Reply::Error(BackendErrors::Unknown, "Too many events asked for at once");
    }
    const auto definitions = Definitions(context.config);
    std::vector<std::int64_t> changed;
    for (auto [key, value] : *hashes) {
        const auto id = ParseId(key);
        std::string_view hash;
        if (!id || value.get_string().get(hash) != simdjson::SUCCESS) {
            // One malformed entry refuses the whole request, even if earlier entries were already
            // found to have changed.
            return Reply::Error(BackendErrors::Unknown, "\"hashes\" must be an object of event ids to hashes");
        }
        const EventDefinition* event = Find(definitions, *id);
        // An id can appear twice even in an object, for example under the keys "7" and "07", so it
        // is added only if not yet listed.
        if ((event == nullptr || event->hash != hash) && std::find(changed.begin(), changed.end(), *id) == changed.end()) {
            changed.push_back(*id);
        }
    }
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("changed_hashes");
    writer.StartArray();
    for (std::int64_t id : changed) {
        writer.Int64(id);
    }
    writer.EndArray();
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

// Returns the events in the order asked, not by id, and leaves out ids that have no definition
// without reporting them.
Reply IdsGet(RequestContext& context)
{
    const auto ids = JsonFields::Array(context.message, "ids");
    if (!ids) {
        return Reply::Error(BackendErrors::Unknown, "\"ids\" must be a list of event ids");
    }
    if (ids->size() > c_maxIds) {
        return Reply::Error(BackendErrors::Unknown, "Too many events asked for at once");
    }
    std::vector<std::int64_t> asked;
    for (auto element : *ids) {
        const auto id = JsonFields::Integer(element);
        if (!id || !IsEventId(*id)) {
            return Reply::Error(BackendErrors::Unknown, "\"ids\" must be a list of event ids");
        }
        // The list 5, 3, 5 is reduced to 5, 3, so no event is answered twice through a repeated
        // id.
        if (std::find(asked.begin(), asked.end(), *id) == asked.end()) {
            asked.push_back(*id);
        }
    }
    const auto definitions = Definitions(context.config);
    std::vector<EventDefinition> found;
    for (std::int64_t id : asked) {
        if (const EventDefinition* event = Find(definitions, id)) {
            found.push_back(*event);
        }
    }
    return AnswerEvents(found, [](const EventDefinition&) { return true; });
}

Reply Current(RequestContext& context)
{
    const std::int64_t now = context.now;
    // The start belongs to the event and the end does not: one from 100 to 200 is current at 100
    // and at 199, but not at 200.
    return AnswerEvents(Definitions(context.config),
                        [now](const EventDefinition& event) { return event.starts <= now && now < event.ends; });
}

Reply Upcoming(RequestContext& context)
{
    const std::int64_t now = context.now;
    // At its exact start an event is no longer upcoming. Since no end lies before its start, each
    // event is at any moment either upcoming, current or ended.
    return AnswerEvents(Definitions(context.config), [now](const EventDefinition& event) { return event.starts > now; });
}

// Lists ended events that overlap the asked window. Either bound may be missing, which leaves that
// side open.
Reply Between(RequestContext& context)
{
    std::optional<std::int64_t> from, to;
    // The pairs point at the two bounds, so one loop reads both and stores each in place.
    for (const auto& [key, bound] : {std::pair{"start_time", &from}, std::pair{"end_time", &to}}) {
        if (JsonFields::Member(context.message, key)) {
            *bound = JsonFields::Integer(context.message, key);
            // A bound that is present but not a whole number is refused; treating it as missing
            // would silently widen the window.
            if (!*bound) {
                return Reply::Error(BackendErrors::Unknown, std::string("\"") + key + "\" must be seconds since 1970");
            }
        }
    }
    const std::int64_t now = context.now;
    return AnswerEvents(Definitions(context.config), [now, from, to](const EventDefinition& event) {
        // With a window of 150 to 300, an event from 100 to 200 fits: it ends at or after 150 and
        // starts at or before 300. It is still left out until the clock reaches 200.
        return event.ends <= now && (!from || event.ends >= *from) && (!to || event.starts <= *to);
    });
}

// The primary key allows one row per event and player, which the upsert in SubmitScore relies on.
// Repeated calls leave existing tables and rows alone.
void EnsureTables(BackendStore& store)
{
    store.Db().Execute("CREATE TABLE IF NOT EXISTS event_scores("
                       "  event_id INTEGER NOT NULL,"
                       "  user_id INTEGER NOT NULL,"
                       "  score INTEGER NOT NULL,"
                       "  meta TEXT,"
                       "  submitted_at INTEGER NOT NULL,"
                       "  PRIMARY KEY(event_id, user_id))");
    // Serves RankOf, which counts the rows of one event above a given score.
    store.Db().Execute("CREATE INDEX IF NOT EXISTS event_scores_rank ON event_scores(event_id, score)");
}

// When this returns null, refusal holds the error to send: one for an unreadable id, another for
// an id without an event. Otherwise refusal is untouched and the result points into definitions.
const EventDefinition* FindEvent(RequestContext& context, const std::vector<EventDefinition>& definitions, Reply& refusal)
{
    const auto id = JsonFields::Integer(context.message, "event_id");
    if (!id || !IsEventId(*id)) {
        refusal = Reply::Error(BackendErrors::Unknown, "\"event_id\" must be an event id");
        return nullptr;
    }
    const EventDefinition* event = Find(definitions, *id);
    if (event == nullptr) {
        refusal = Reply::Error(c_eventNotFound, "No event has this id");
    }
    return event;
}

struct BestScore {
    std::int64_t score = 0;
    std::optional<std::string> meta;
};

// Gives the player's stored row, or nothing when there is none.
std::optional<BestScore> Best(BackendStore& store, std::int64_t eventId, std::int64_t userId)
{
    auto& statement = store.Db().Prepare("SELECT score, meta FROM event_scores WHERE event_id = ?1 AND user_id = ?2");
    statement.Bind(1, eventId).Bind(2, userId);
    std::optional<BestScore> best;
    if (statement.Step()) {
        // The values are copied out before the Reset below, after which the row can no longer be
        // read. A NULL meta stays distinct from an empty text.
        best = BestScore{statement.Int(0), statement.IsNull(1) ? std::nullopt : std::optional<std::string>(statement.Text(1))};
    }
    statement.Reset();
    return best;
}

// Counts strictly better scores and adds one, so equal scores share a rank: 90, 80, 80 and 70 rank
// 1, 2, 2 and 4.
std::int64_t RankOf(BackendStore& store, std::int64_t eventId, std::int64_t score)
{
    auto& statement = store.Db().Prepare("SELECT COUNT(*) FROM event_scores WHERE event_id = ?1 AND score > ?2");
    statement.Bind(1, eventId).Bind(2, score);
    const std::int64_t better = statement.Step() ? statement.Int(0) : 0;
    statement.Reset();
    return better + 1;
}

// Stores the score only if it beats the player's earlier one, and answers with the best score and
// its rank rather than with the submitted value.
Reply SubmitScore(RequestContext& context)
{
    EnsureTables(context.store);
    const auto definitions = Definitions(context.config);
    Reply refusal;
    const EventDefinition* event = FindEvent(context, definitions, refusal);
    if (event == nullptr) {
        return refusal;
    }
    const auto score = JsonFields::Integer(context.message, "score");
    if (!score) {
        return Reply::Error(BackendErrors::LeaderboardScoreNotANumber, "\"score\" must be a whole number");
    }
    std::optional<std::string_view> meta;
    if (JsonFields::Member(context.message, "score_metadata")) {
        meta = JsonFields::Text(context.message, "score_metadata");
        if (!meta || meta->size() > c_maxMetadataBytes) {
            return Reply::Error(BackendErrors::Unknown, "\"score_metadata\" must be a text of at most 1024 bytes");
        }
    }
    // Uses the same bounds as Current: a score is accepted from the first second of the event and
    // refused from the end time on.
    if (context.now < event->starts || context.now >= event->ends) {
        return Reply::Error(BackendErrors::Unknown, "The event is not running");
    }
    const auto previous = Best(context.store, event->id, context.userId);
    // Equalling the old best is not an improvement. With 50 stored, another 50 keeps the old row
    // with its metadata and time, while 51 replaces it.
    const bool isBest = !previous || *score > previous->score;
    if (isBest) {
        // In the conflict branch "excluded" means the row that could not be inserted. The metadata
        // is replaced along with the score, so a better score sent without metadata clears the old
        // text.
        auto& upsert = context.store.Db().Prepare(
            "INSERT INTO event_scores(event_id, user_id, score, meta, submitted_at) VALUES(?1, ?2, ?3, ?4, ?5) "
            "ON CONFLICT(event_id, user_id) DO UPDATE SET score = excluded.score, meta = excluded.meta, "
            "submitted_at = excluded.submitted_at");
        upsert.Bind(1, event->id).Bind(2, context.userId).Bind(3, *score).Bind(5, context.now);
        if (meta) {
            upsert.Bind(4, *meta);
        } else {
            upsert.BindNull(4);
        }
        if (!upsert.Run()) {
            return Reply::Error(BackendErrors::InternalError, "The score could not be stored");
        }
    }
    // When isBest is false there was an earlier row, so previous can be read here.
    const std::int64_t best = isBest ? *score : previous->score;
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("submissions");
    writer.StartArray();
    writer.StartObject();
    writer.Key("name");
    JsonFields::WriteText(writer, event->firstLeaderboard);
    writer.Key("rank");
    // Has to run after the upsert, so that the player's old row is no longer counted. The new row
    // does not count itself because the comparison is strict.
    writer.Int64(RankOf(context.store, event->id, best));
    writer.Key("highscore");
    writer.Bool(isBest);
    writer.Key("score");
    writer.Int64(best);
    writer.Key("partition");
    writer.Int(0);
    writer.EndObject();
    writer.EndArray();
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

// The rank is worked out at the time of the call and the event's times are not consulted, so it
// can still change while scores come in. A player without a score gets an error.
Reply RankedReward(RequestContext& context)
{
    EnsureTables(context.store);
    const auto definitions = Definitions(context.config);
    Reply refusal;
    const EventDefinition* event = FindEvent(context, definitions, refusal);
    if (event == nullptr) {
        return refusal;
    }
    const auto best = Best(context.store, event->id, context.userId);
    if (!best) {
        return Reply::Error(BackendErrors::Unknown, "You have no score in this event");
    }
    const std::int64_t rank = RankOf(context.store, event->id, best->score);
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("score");
    writer.Int64(best->score);
    writer.Key("rank");
    writer.Int64(rank);
    writer.Key("partition");
    writer.Int(0);
    if (best->meta) {
        writer.Key("meta");
        JsonFields::WriteText(writer, *best->meta);
    }
    for (const auto& reward : event->rankedRewards) {
        // For rank 5 and rewards for 1 to 3, 4 to 10 and an open one, the second is chosen. The
        // break matters: without it the open one would write a second "reward" member. If none
        // fits, the member is left out.
        if ((!reward.minRank || *reward.minRank <= rank) && (!reward.maxRank || rank <= *reward.maxRank)) {
            writer.Key("reward");
            writer.RawValue(reward.json.data(), reward.json.size(), rapidjson::kObjectType);
            break;
        }
    }
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

} // namespace

void EventEndpoints::Register(EndpointTable& table)
{
    table["/event/v1/hashes/valid"] = Endpoint{true, HashesValid};
    table["/event/v1/ids/get"] = Endpoint{true, IdsGet};
    // The three lists by time depend only on the clock and the configuration, so they need no
    // session and also accept a plain unsigned body, which the last value turns on.
    table["/event/v1/current"] = Endpoint{false, Current, true};
    table["/event/v1/upcoming"] = Endpoint{false, Upcoming, true};
    table["/event/v1/between"] = Endpoint{false, Between, true};
    table["/event/v1/submit_score"] = Endpoint{true, SubmitScore};
    table["/event/v1/get_ranked_reward"] = Endpoint{true, RankedReward};
}

} // namespace Zindle::Server
