#pragma once
// Authored animator graphs and animation clips: JSON files read by resource name.
//
// A graph file:
//     {"kind": "animator",
//      "parameters": {"go": "trigger", "on": false, "panel_id": 0, "time_fraction": 0.0},
//      "default": "Idle",                                   // else the first state
//      "states": {"Idle": {}, "Show": {"clip": "show", "speed": 1.5}},
//      "transitions": [{"from": "Idle", "to": "Show", "when": ["go", "panel_id == 2"],
//                       "exitTime": 1.0, "duration": 0.25, "toSelf": false}],
//      "clips": {"show": {...clip...}}}
// A parameter's kind follows its default: "trigger", true/false (bool), a whole number
// (int) or a number with a point (float). A transition without "from" (or with "*") leaves
// any state. Conditions: "name" (trigger set / bool true), "!name" (bool false), and
// "name OP number" with OP one of == != > <. A state's clip names one of the file's own
// "clips" or a clip file by resource name.
//
// A clip (inline, or a file {"kind": "clip", ...}):
//     {"length": 1.0, "loop": false,                        // length defaults to the last key or event
//      "tracks": [{"path": "Panel", "component": "Engine.UI.Image", "property": "alpha",
//                  "keys": [[0, 0], [0.3, 1, "easeOut"],
//                           {"t": 0.6, "v": 0.5, "ease": "hermite", "in": 0, "out": 2}]}],
//      "events": [[0, "OnStart"], [0.3, "SetMainFlowTrigger", "to_game"]]}
// A key's value is a number (every channel) or a list of one number per channel; its ease
// (constant, linear, easeIn, easeOut, easeInOut, hermite; default linear) shapes the curve
// to the next key. An event's optional argument is an int, a float (written with a point),
// a string or a bool.
//
// Load answers the cached graph or clip when already loaded; any fault answers null and
// sets `error` to "<resource>: <JSON path>: <what>" (unknown keys, kinds, states,
// parameters, properties and clips are faults). Nothing is cached from a failed file.
// Main thread only.

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/MethodRegistry.h"

#include <memory>
#include <string>
#include <string_view>

namespace Engine {

class AnimatorGraphLoader {
public:
    static std::shared_ptr<const AnimatorController> Load(std::string_view name, std::string& error);
    // `file` names the text in error messages.
    static std::shared_ptr<const AnimatorController> Parse(std::string_view json, std::string_view file,
                                                           std::string& error);
    static std::shared_ptr<const AnimationClip> LoadClip(std::string_view name, std::string& error);
    static std::shared_ptr<const AnimationClip> ParseClip(std::string_view json, std::string_view file,
                                                          std::string& error);
    // Forgets every cached graph and clip (holders keep theirs).
    static void ClearCache();
};

template <>
struct AssetLoader<AnimatorController> {
    static std::shared_ptr<const AnimatorController> Load(std::string_view name, std::string& error)
    {
        return AnimatorGraphLoader::Load(name, error);
    }
};

template <>
struct AssetLoader<AnimationClip> {
    static std::shared_ptr<const AnimationClip> Load(std::string_view name, std::string& error)
    {
        return AnimatorGraphLoader::LoadClip(name, error);
    }
};

} // namespace Engine
