/*
 * Turns JSON text into controllers and clips, and caches those loaded by resource name. The Read
 * functions walk the parsed document and report a fault by throwing AuthoredError through Fail,
 * carrying the JSON path along as they descend. Parse and ParseClip catch it and turn it into a
 * null result with a message, so the half-built object is released on the way out. Load and
 * LoadClip put the cache and the resource lookup around them. A graph that names a clip resource
 * comes back into LoadClip while it is being read, so one graph load can also fill the clip cache.
 */
#include "engine/assets/AnimatorGraphLoader.h"

#include "engine/assets/AuthoredJson.h"
#include "engine/assets/Resources.h"
#include "engine/core/Console.h"

#include <charconv>
#include <map>
#include <utility>

namespace Engine {
namespace {

using namespace Authored;
using simdjson::dom::element;
using simdjson::dom::object;

// Graphs and clips are kept apart, so one name can stand in both maps. The shared pointers keep
// each entry alive until ClearCache, even when no animator uses it. std::less<> allows a lookup by
// string_view without building a std::string.
struct Cache {
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> graphs;
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips;
};

// The function-local static is created on first use, so loading does not depend on the order in
// which other globals are initialised.
Cache& TheCache()
{
    static Cache s_cache;
    return s_cache;
}

// An empty path means the fault concerns the document's root. File "door", path "default" and what
// "no state 'Open'" give "door: default: no state 'Open'".
std::string Describe(std::string_view file, const AuthoredError& error)
{
    return std::string(file) + ": " + (error.path.empty() ? std::string("the file") : error.path) + ": " + error.what;
}

// The argument's type follows how the number is written: 2 gives an int and 2.0 a float. A method
// that expects a float therefore needs the point in the file.
ArgumentValue ReadArgument(element value, const std::string& path)
{
    switch (value.type()) {
    case simdjson::dom::element_type::INT64:
    case simdjson::dom::element_type::UINT64:
        return AsInt(value, path);
    case simdjson::dom::element_type::DOUBLE:
        return AsFloat(value, path);
    case simdjson::dom::element_type::STRING:
        // Copied into a std::string because the view points into the parser's memory, which is
        // gone once ParseClip or Parse returns.
        return std::string(AsString(value, path));
    case simdjson::dom::element_type::BOOL:
        return AsBool(value, path);
    default:
        // Fail has to throw here: the function has no value to return after the switch.
        Fail(path, "an argument is a number, a string or true/false");
    }
}

// `channels` is the number of values the animated property takes, and a list is read against that
// count. A single number goes into every element of the array: 0.5 for a four-channel property
// gives 0.5 in all four.
ChannelValues ReadValue(element value, const std::string& path, std::size_t channels)
{
    ChannelValues values{};
    if (value.is_array())
        return AsFloats(value, path, channels);
    values.fill(AsFloat(value, path));
    return values;
}

Ease ReadEase(element value, const std::string& path)
{
    const std::optional<Ease> ease = EaseFromName(AsString(value, path));
    if (!ease.has_value())
        Fail(path, "unknown ease '" + std::string(AsString(value, path)) +
                       "' (constant, linear, easeIn, easeOut, easeInOut, hermite)");
    return *ease;
}

// Reads either form of key. [0.3, 1, "easeOut"] becomes time 0.3, value 1 in every channel and
// ease easeOut. Tangents can be given only in the object form. What the file leaves out keeps the
// Keyframe's own default.
Keyframe ReadKey(element value, const std::string& path, std::size_t channels)
{
    Keyframe key;
    if (value.is_array()) {
        const simdjson::dom::array parts = AsArray(value, path);
        // Checked before at(), because value() on a missing entry would throw simdjson's own
        // exception instead of a fault that carries this path.
        if (parts.size() < 2 || parts.size() > 3)
            Fail(path, "a key is [time, value] or [time, value, ease]");
        key.time = AsFloat(parts.at(0).value(), Index(path, 0));
        key.value = ReadValue(parts.at(1).value(), Index(path, 1), channels);
        if (parts.size() == 3)
            key.ease = ReadEase(parts.at(2).value(), Index(path, 2));
        return key;
    }
    const object fields = AsObject(value, path);
    // A misspelt key is a fault instead of being silently ignored.
    OnlyKeys(fields, path, {"t", "v", "ease", "in", "out"});
    const std::optional<element> time = Find(fields, "t");
    const std::optional<element> v = Find(fields, "v");
    if (!time || !v)
        Fail(path, "a key needs \"t\" and \"v\"");
    key.time = AsFloat(*time, Member(path, "t"));
    key.value = ReadValue(*v, Member(path, "v"), channels);
    if (const auto ease = Find(fields, "ease"))
        key.ease = ReadEase(*ease, Member(path, "ease"));
    if (const auto in = Find(fields, "in"))
        key.inTangent = ReadValue(*in, Member(path, "in"), channels);
    if (const auto out = Find(fields, "out"))
        key.outTangent = ReadValue(*out, Member(path, "out"), channels);
    return key;
}

// Serves both a clip file, with an empty path, and a clip inside a graph, with a path under
// "clips". "kind" is accepted in both but its value is not looked at here; ParseClip checks it for
// files. `name` becomes the clip's own name.
std::shared_ptr<AnimationClip> ReadClip(element value, const std::string& path, std::string name)
{
    const object fields = AsObject(value, path);
    OnlyKeys(fields, path, {"kind", "length", "loop", "tracks", "events"});
    auto clip = std::make_shared<AnimationClip>(std::move(name));
    if (const auto loop = Find(fields, "loop"))
        clip->SetLoop(AsBool(*loop, Member(path, "loop")));
    if (const auto tracks = Find(fields, "tracks")) {
        const std::string tracksPath = Member(path, "tracks");
        std::size_t i = 0;
        for (element entry : AsArray(*tracks, tracksPath)) {
            const std::string trackPath = Index(tracksPath, i++);
            const object trackFields = AsObject(entry, trackPath);
            OnlyKeys(trackFields, trackPath, {"path", "component", "property", "keys"});
            AnimationTrack track;
            if (const auto node = Find(trackFields, "path"))
                track.path = AsString(*node, Member(trackPath, "path"));
            if (const auto component = Find(trackFields, "component"))
                track.component = AsString(*component, Member(trackPath, "component"));
            const auto property = Find(trackFields, "property");
            if (!property)
                Fail(trackPath, "a track needs a \"property\"");
            track.property = AsString(*property, Member(trackPath, "property"));
            // Looked up before the keys are read, because ReadKey needs the property's channel
            // count to read their values.
            const AnimatedProperty* bound = AnimatedProperties::Find(track.component, track.property);
            if (bound == nullptr) {
                // AddTrack words the reason with the names that exist.
                const std::string reason = clip->AddTrack(track);
                Fail(Member(trackPath, "property"), reason);
            }
            const auto keys = Find(trackFields, "keys");
            if (!keys)
                Fail(trackPath, "a track needs \"keys\"");
            std::size_t k = 0;
            for (element key : AsArray(*keys, Member(trackPath, "keys"))) {
                track.keys.push_back(ReadKey(key, Index(Member(trackPath, "keys"), k), bound->channels));
                ++k;
            }
            // AddTrack answers an empty string on success and a reason otherwise. The property has
            // already been found at this point, so the fault is reported against the keys.
            const std::string reason = clip->AddTrack(std::move(track));
            if (!reason.empty())
                Fail(Member(trackPath, "keys"), reason);
        }
    }
    if (const auto events = Find(fields, "events")) {
        const std::string eventsPath = Member(path, "events");
        std::size_t i = 0;
        for (element entry : AsArray(*events, eventsPath)) {
            const std::string eventPath = Index(eventsPath, i++);
            const simdjson::dom::array parts = AsArray(entry, eventPath);
            // The same guard as for list keys: at() below relies on there being two or three
            // entries.
            if (parts.size() < 2 || parts.size() > 3)
                Fail(eventPath, "an event is [time, method] or [time, method, argument]");
            AnimationEvent event;
            event.time = AsFloat(parts.at(0).value(), Index(eventPath, 0));
            event.method = AsString(parts.at(1).value(), Index(eventPath, 1));
            if (parts.size() == 3)
                event.argument = ReadArgument(parts.at(2).value(), Index(eventPath, 2));
            // Follows AddTrack's convention: an empty answer means the event was taken.
            const std::string reason = clip->AddEvent(std::move(event));
            if (!reason.empty())
                Fail(eventPath, reason);
        }
    }
    // Set only when the file gives it. Zero is accepted and a negative length is a fault.
    if (const auto length = Find(fields, "length")) {
        const float seconds = AsFloat(*length, Member(path, "length"));
        if (seconds < 0.0f)
            Fail(Member(path, "length"), "must be 0 or more");
        clip->SetLength(seconds);
    }
    return clip;
}

// For root objects only, as the fault's path is always plain "kind". A missing kind and a wrong
// one give the same message.
void CheckKind(object fields, std::string_view expected)
{
    const auto kind = Find(fields, "kind");
    if (!kind || AsString(*kind, "kind") != expected)
        Fail("kind", "must be \"" + std::string(expected) + "\"");
}

// A space decides the form: without one the text is a trigger or bool test, with one it is a
// comparison. Whether the parameter exists and suits the mode is left to AddTransition, which
// knows the graph.
AnimatorCondition ReadCondition(std::string_view text, const std::string& path)
{
    AnimatorCondition condition;
    if (text.find(' ') == std::string_view::npos) {
        // "!open" becomes IfNot on "open". A lone "!" leaves nothing after the prefix and is
        // caught by the empty test below.
        if (text.starts_with("!")) {
            condition.mode = ConditionMode::IfNot;
            text.remove_prefix(1);
        }
        if (text.empty())
            Fail(path, "a condition needs a parameter name");
        condition.parameter = text;
        return condition;
    }
    // Splits at the first two spaces. In "panel_id == 2" they are at 8 and 11, so the name is the
    // first 8 characters, the operator the 2 characters from 9, and the number starts at 12.
    // Spacing must be exact: "panel_id ==2" has no second space and is a fault, and two spaces
    // after the name give an empty operator, which is refused as unknown.
    const std::size_t first = text.find(' ');
    const std::size_t second = text.find(' ', first + 1);
    if (second == std::string_view::npos)
        Fail(path, "a comparison is \"name OP number\"");
    condition.parameter = text.substr(0, first);
    const std::string_view op = text.substr(first + 1, second - first - 1);
    const std::string_view number = text.substr(second + 1);
    if (op == "==")
        condition.mode = ConditionMode::Equals;
    else if (op == "!=")
        condition.mode = ConditionMode::NotEqual;
    else if (op == ">")
        condition.mode = ConditionMode::Greater;
    else if (op == "<")
        condition.mode = ConditionMode::Less;
    else
        Fail(path, "unknown comparison '" + std::string(op) + "' (== != > <)");
    // from_chars ignores the locale, so the decimal mark is a point on every machine. It does not
    // skip leading spaces.
    const auto [end, fault] = std::from_chars(number.data(), number.data() + number.size(), condition.threshold);
    // The end test refuses trailing text: "2x" parses as 2 but stops before the x. A value too
    // large for a float sets `fault`. The words "inf" and "nan" do parse, and AddTransition then
    // refuses them as thresholds.
    if (fault != std::errc() || end != number.data() + number.size() || number.empty())
        Fail(path, "'" + std::string(number) + "' is not a number");
    return condition;
}

// Reads the sections in order of dependence, not in file order: clips before the states that use
// them, states before the default, and parameters and states before the transitions. AddTransition
// resolves names at once, so reading transitions earlier would refuse valid files. `file` is used
// only to name the inline clips.
std::shared_ptr<AnimatorController> ReadGraph(object fields, std::string_view file)
{
    CheckKind(fields, "animator");
    OnlyKeys(fields, "", {"kind", "parameters", "default", "states", "transitions", "clips"});
    auto graph = std::make_shared<AnimatorController>();

    // Inline clips belong to this graph alone and do not enter the shared cache. A clip "open" in
    // file "door" is named "door#open". Each is read whether or not a state uses it, so a fault in
    // an unused clip still fails the file.
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> localClips;
    if (const auto clips = Find(fields, "clips")) {
        for (const auto entry : AsObject(*clips, "clips"))
            localClips[std::string(entry.key)] =
                ReadClip(entry.value, Member("clips", entry.key), std::string(file) + "#" + std::string(entry.key));
    }

    if (const auto parameters = Find(fields, "parameters")) {
        for (const auto entry : AsObject(*parameters, "parameters")) {
            const std::string path = Member("parameters", entry.key);
            std::string name(entry.key);
            bool added = false;
            // The JSON type of the default picks the parameter's kind, so 1 declares an int and
            // 1.0 a float. This matters later: == and != are accepted for ints only.
            switch (entry.value.type()) {
            case simdjson::dom::element_type::STRING:
                if (AsString(entry.value, path) != "trigger")
                    Fail(path, "a parameter's default is \"trigger\", true/false, a whole number or a number");
                added = graph->AddTrigger(std::move(name));
                break;
            case simdjson::dom::element_type::BOOL:
                added = graph->AddBool(std::move(name), AsBool(entry.value, path));
                break;
            case simdjson::dom::element_type::INT64:
            case simdjson::dom::element_type::UINT64:
                added = graph->AddInt(std::move(name), AsInt(entry.value, path));
                break;
            case simdjson::dom::element_type::DOUBLE:
                added = graph->AddFloat(std::move(name), AsFloat(entry.value, path));
                break;
            default:
                Fail(path, "a parameter's default is \"trigger\", true/false, a whole number or a number");
            }
            // The Add functions refuse only a name already in use, so false can be reported as a
            // duplicate. The controller has also logged it by then.
            if (!added)
                Fail(path, "declared twice");
        }
    }

    const auto states = Find(fields, "states");
    if (!states)
        Fail("states", "a graph needs at least one state");
    for (const auto entry : AsObject(*states, "states")) {
        const std::string path = Member("states", entry.key);
        const object state = AsObject(entry.value, path);
        OnlyKeys(state, path, {"clip", "speed"});
        std::shared_ptr<const AnimationClip> clip;
        if (const auto clipName = Find(state, "clip")) {
            const std::string_view name = AsString(*clipName, Member(path, "clip"));
            // The file's own clips are tried first, so an inline clip hides a resource of the same
            // name.
            const auto local = localClips.find(name);
            if (local != localClips.end()) {
                clip = local->second;
            } else {
                std::string error;
                // Goes through the cache, so graphs naming the same clip resource share one
                // object. The clip stays cached even if a later fault makes this graph fail.
                clip = AnimatorGraphLoader::LoadClip(name, error);
                if (!clip)
                    Fail(Member(path, "clip"), "no clip '" + std::string(name) + "' in this file or as a resource" +
                                                   (error.empty() ? std::string() : " (" + error + ")"));
            }
        }
        float speed = 1.0f;
        if (const auto value = Find(state, "speed"))
            speed = AsFloat(*value, Member(path, "speed"));
        // AddState would take a negative speed, so the rule for files is kept here. Zero is
        // allowed.
        if (speed < 0.0f)
            Fail(Member(path, "speed"), "must be 0 or more");
        if (!graph->AddState(std::string(entry.key), std::move(clip), speed))
            Fail(path, "declared twice");
    }
    // Needed beside the check for a missing "states", since an empty object passes that one. From
    // here on the default index 0 refers to a real state.
    if (graph->states().empty())
        Fail("states", "a graph needs at least one state");
    if (const auto initial = Find(fields, "default")) {
        const std::string_view name = AsString(*initial, "default");
        // Tested first so that a wrong name becomes a fault with its path; SetDefaultState alone
        // would only log it and keep the first state.
        if (!graph->FindState(name).has_value())
            Fail("default", "no state '" + std::string(name) + "'");
        graph->SetDefaultState(name);
    }

    if (const auto transitions = Find(fields, "transitions")) {
        std::size_t i = 0;
        for (element entry : AsArray(*transitions, "transitions")) {
            const std::string path = Index("transitions", i++);
            const object edge = AsObject(entry, path);
            OnlyKeys(edge, path, {"from", "to", "when", "exitTime", "duration", "toSelf"});
            AnimatorTransition transition;
            if (const auto from = Find(edge, "from")) {
                transition.from = AsString(*from, Member(path, "from"));
                // The controller marks an any-state transition by an empty `from`, so "*", an
                // empty string and an absent "from" all come to the same.
                if (transition.from == "*")
                    transition.from.clear();
            }
            const auto to = Find(edge, "to");
            if (!to)
                Fail(path, "a transition needs \"to\"");
            transition.to = AsString(*to, Member(path, "to"));
            if (const auto when = Find(edge, "when")) {
                std::size_t c = 0;
                for (element condition : AsArray(*when, Member(path, "when"))) {
                    const std::string conditionPath = Index(Member(path, "when"), c++);
                    transition.conditions.push_back(ReadCondition(AsString(condition, conditionPath), conditionPath));
                }
            }
            if (const auto exit = Find(edge, "exitTime"))
                transition.exitTime = AsFloat(*exit, Member(path, "exitTime"));
            if (const auto duration = Find(edge, "duration"))
                transition.duration = AsFloat(*duration, Member(path, "duration"));
            if (const auto toSelf = Find(edge, "toSelf"))
                transition.toSelf = AsBool(*toSelf, Member(path, "toSelf"));
            std::string reason;
            // Passing `reason` brings the refusal back as text for the error message instead of a
            // log entry. The ranges of exitTime and duration are checked there too, which is why
            // they are read above without a test.
            if (!graph->AddTransition(std::move(transition), &reason))
                Fail(path, reason);
        }
    }
    return graph;
}

std::optional<std::string> ReadResource(std::string_view name, std::string& error)
{
    std::optional<std::string> text = Resources::LoadText(name);
    if (!text)
        error = std::string(name) + ": no such resource";
    return text;
}

} // namespace

// Does not look in the graph cache or add to it, though clips named as resources still go through
// LoadClip. `error` is written only on failure.
std::shared_ptr<const AnimatorController> AnimatorGraphLoader::Parse(std::string_view json, std::string_view file,
                                                                     std::string& error)
{
    try {
        // The parser owns the memory that elements and string views point into, so it must live
        // until ReadGraph has returned. The graph holds copies of the strings and does not need it
        // afterwards.
        simdjson::dom::parser parser;
        // The qualifier is needed: inside this class a plain Parse would find the member function.
        return ReadGraph(AsObject(Authored::Parse(parser, json), ""), file);
    } catch (const AuthoredError& fault) {
        error = Describe(file, fault);
        return nullptr;
    }
}

std::shared_ptr<const AnimationClip> AnimatorGraphLoader::ParseClip(std::string_view json, std::string_view file,
                                                                    std::string& error)
{
    try {
        simdjson::dom::parser parser;
        const element root = Authored::Parse(parser, json);
        // Checked on the root before reading, so a graph file named as a clip is reported by its
        // kind and not by its first unknown key.
        CheckKind(AsObject(root, ""), "clip");
        return ReadClip(root, "", std::string(file));
    } catch (const AuthoredError& fault) {
        error = Describe(file, fault);
        return nullptr;
    }
}

// A hit returns the shared object without reading the resource and leaves `error` alone. A failure
// is not remembered, so the next call reads the resource again and can succeed once it is
// corrected.
std::shared_ptr<const AnimatorController> AnimatorGraphLoader::Load(std::string_view name, std::string& error)
{
    Cache& cache = TheCache();
    if (const auto found = cache.graphs.find(name); found != cache.graphs.end())
        return found->second;
    const std::optional<std::string> text = ReadResource(name, error);
    if (!text)
        return nullptr;
    // The resource name doubles as the file name in messages and as the prefix of the inline
    // clips' names.
    std::shared_ptr<const AnimatorController> graph = Parse(*text, name, error);
    if (graph)
        cache.graphs.emplace(std::string(name), graph);
    return graph;
}

// Works as Load does, on the clip map. ReadGraph also calls it for state clips that are not
// inline.
std::shared_ptr<const AnimationClip> AnimatorGraphLoader::LoadClip(std::string_view name, std::string& error)
{
    Cache& cache = TheCache();
    if (const auto found = cache.clips.find(name); found != cache.clips.end())
        return found->second;
    const std::optional<std::string> text = ReadResource(name, error);
    if (!text)
        return nullptr;
    std::shared_ptr<const AnimationClip> clip = ParseClip(*text, name, error);
    if (clip)
        cache.clips.emplace(std::string(name), clip);
    return clip;
}

// The next Load reads the text again and makes a new object, so an animator still holding the old
// graph does not share it with later ones. Both maps are emptied together; a graph kept in the
// cache would go on holding its old clips.
void AnimatorGraphLoader::ClearCache()
{
    TheCache().graphs.clear();
    TheCache().clips.clear();
}

} // namespace Engine
