#pragma once
// Authored scenes and templates: a tree of scene objects with their rect layout and
// components, parsed once from a JSON file and instantiated as often as needed.
//
// A template file holds one root, a scene file a list of roots:
//     {"kind": "template", "root": NODE}        {"kind": "scene", "roots": [NODE, ...]}
// NODE:
//     {"name": "Panel", "tag": "Common Back", "active": true, "layer": 0,
//      "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
//               "anchoredPosition": [0, 0], "sizeDelta": [0, 0]},     // adds a RectTransform
//      "position": [0, 0, 0], "scale": [1, 1, 1], "rotation": 0,
//      "components": [COMPONENT, ...], "children": [NODE, ...]}
// Only "name" is required. "rect" may also be "stretch" (anchors 0..1, no offsets).
// COMPONENT: {"type": "<full dotted type name>", FIELD: VALUE, ...}, where each FIELD is
// one the type registers by name (MethodRegistry.h):
//   - value fields take a bool, a whole number, a number or a string;
//   - string fields may name an asset instead, {"asset": "Sprites/tile"}, which must
//     exist as a resource;
//   - asset fields (templates, animator graphs, clips) take the resource name as a string;
//   - references take {"ref": "A/B"}: a path from the file's root ("" is the root itself;
//     in a scene file the first segment names a root), resolved to that object or to its
//     first component of the field's type;
//   - call lists (a button's "onClick") take [{"target": "A/B", "component": "Type",
//     "method": "Name", "argument": VALUE}, ...]; "component" may be left out when one
//     component on the target registers the method; the argument must suit the method.
// An Engine.Animator's clips' events are checked against the components of its node: each
// needs a receiver there.
//
// Parse and Load refuse a file with any fault — malformed JSON, an unknown key, component
// type, field, node, asset or method, a value of the wrong kind — with an error
// "<file>: <JSON path>: <what>", and cache nothing. Instantiate builds all objects first,
// then fills fields and references, then lets creation hooks run in execution order
// (inside one scene batch); should a reference still fail to resolve (a component of
// another type than the field's), everything it built is destroyed at once and it
// answers null. Component types must be registered (ComponentTypeOf<T>, or
// SceneLoader::RegisterTypes) before a file naming them is parsed. Main thread only.

#include "engine/core/MethodRegistry.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class GameObject;

class Template {
public:
    struct Node;

    Template();
    ~Template();
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    // The cached template or scene named `name` (a resource name), or null with `error`.
    static std::shared_ptr<const Template> Load(std::string_view name, std::string& error);
    // `file` names the text in error messages.
    static std::shared_ptr<const Template> Parse(std::string_view json, std::string_view file, std::string& error);
    static void ClearCache();

    const std::string& file() const noexcept { return m_file; }
    bool IsScene() const noexcept { return m_scene; }
    std::size_t NodeCount() const noexcept;

    // A copy of the (first) root under `parent` (a scene root when null), placed at
    // sibling `index` (last when absent or past the end). Null, with `error`, when it fails.
    GameObject* Instantiate(GameObject* parent, std::optional<std::size_t> index, std::string& error) const;
    // The same, logging a failure.
    GameObject* Instantiate(GameObject* parent = nullptr, std::optional<std::size_t> index = std::nullopt) const;
    // Every root, under `parent` (scene roots when null); empty, with `error`, on failure.
    std::vector<GameObject*> InstantiateAll(GameObject* parent, std::string& error) const;

private:
    friend struct TemplateReader;

    std::vector<GameObject*> Build(GameObject* parent, std::optional<std::size_t> index, bool firstOnly,
                                   std::string& error) const;

    std::string m_file;
    bool m_scene = false;
    // Every node in depth-first order; roots have no parent.
    std::vector<Node> m_nodes;
};

template <>
struct AssetLoader<Template> {
    static std::shared_ptr<const Template> Load(std::string_view name, std::string& error)
    {
        return Template::Load(name, error);
    }
};

} // namespace Engine
