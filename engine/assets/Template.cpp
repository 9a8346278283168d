/*
 * Turns authored JSON into a flat list of nodes, then builds game objects from that list as often
 * as asked. Parsing makes two passes: the first records the tree and the component types, the
 * second reads component members, so that a reference or call may name a node that comes later in
 * the file. Building mirrors this by creating all objects and components before setting any
 * member. Parse faults travel as AuthoredError up to Parse, which turns them into an error text
 * and a null result. Loaded templates are shared through one process-wide cache without a lock.
 */
#include "engine/assets/Template.h"

#include "engine/anim/Animator.h"
#include "engine/assets/AnimatorGraphLoader.h"
#include "engine/assets/AuthoredJson.h"
#include "engine/assets/Resources.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneBatch.h"
#include "engine/ui/RectTransform.h"

#include <map>
#include <set>
#include <utility>

namespace Engine {

namespace {

using namespace Authored;
using simdjson::dom::element;
using simdjson::dom::object;

// A plain member already converted to the type its descriptor wants, so Build can set it without
// looking at JSON again.
struct FieldSet {
    const FieldDescriptor* field = nullptr;
    FieldValue value;
};

// An asset member. The path is kept because the setter can still refuse the asset at build time,
// and the error must then name the place in the file.
struct AssetSet {
    const AssetFieldDescriptor* field = nullptr;
    std::string asset;
    std::string path;
};

// A reference to another node, held as an index into m_nodes. Build uses the same index in its
// table of made objects, so one template can serve many copies.
struct ReferenceSet {
    const ReferenceDescriptor* field = nullptr;
    std::size_t node = 0;
    std::string path;
};

// One entry of a call list, resolved at parse time to a node index and an exact component type.
// The method stays a name and is handed to the list's add function when a copy is built.
struct CallSet {
    const CallListDescriptor* list = nullptr;
    std::size_t node = 0;
    const ComponentType* type = nullptr;
    std::string method;
    ArgumentValue argument;
    std::string path;
};

// The defaults apply to each member a rect object leaves out: "rect": {} gives a 100 by 100 rect
// anchored and pivoted at the centre.
struct RectSpec {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{};
    Vector2 sizeDelta{100.0f, 100.0f};
};

// The type and path are filled while the tree is read; the four lists stay empty until
// ReadComponent runs. Entries keep their file order within each list.
struct ComponentSpec {
    const ComponentType* type = nullptr;
    std::string path;
    std::vector<FieldSet> fields;
    std::vector<AssetSet> assets;
    std::vector<ReferenceSet> references;
    std::vector<CallSet> calls;
};

// The transparent comparator std::less<> lets both containers be searched with a string_view,
// without making a std::string first.
struct Cache {
    std::map<std::string, std::shared_ptr<const Template>, std::less<>> loaded;
    // Files being parsed, so a template that names itself fails instead of recursing.
    std::set<std::string, std::less<>> loading;
};

Cache& TheCache()
{
    static Cache s_cache;
    return s_cache;
}

// AsFloats answers an array of four whatever the count asked for; only the first two hold the
// vector.
Vector2 ReadVector2(element value, const std::string& path)
{
    const std::array<float, 4> numbers = AsFloats(value, path, 2);
    return {numbers[0], numbers[1]};
}

// The match is exact, with no conversion: an int argument does not fit a method that takes a
// float. None fits only an argument that was never set.
bool ArgumentFits(ArgumentKind kind, const ArgumentValue& value) noexcept
{
    switch (kind) {
    case ArgumentKind::None:
        return std::holds_alternative<std::monostate>(value);
    case ArgumentKind::Int:
        return std::holds_alternative<int>(value);
    case ArgumentKind::Float:
        return std::holds_alternative<float>(value);
    case ArgumentKind::String:
        return std::holds_alternative<std::string>(value);
    case ArgumentKind::Bool:
        return std::holds_alternative<bool>(value);
    }
    return false;
}

// The words carry their article so that they complete a message such as "SetVolume takes a float".
std::string_view ArgumentKindName(ArgumentKind kind) noexcept
{
    switch (kind) {
    case ArgumentKind::None:
        return "no argument";
    case ArgumentKind::Int:
        return "an int";
    case ArgumentKind::Float:
        return "a float";
    case ArgumentKind::String:
        return "a string";
    case ArgumentKind::Bool:
        return "a bool";
    }
    return "?";
}

// Lists what ReadComponent accepts, in the order it tries the four groups except that references
// come before assets here. Used only to help the reader of an "unknown field" error.
std::string KnownMembers(const ComponentType& type)
{
    std::string names;
    const auto add = [&names](std::string_view name) {
        names += names.empty() ? "" : ", ";
        names += name;
    };
    for (const FieldDescriptor& field : type.Fields())
        add(field.name);
    for (const ReferenceDescriptor& field : type.References())
        add(field.name);
    for (const AssetFieldDescriptor& field : type.AssetFields())
        add(field.name);
    for (const CallListDescriptor& list : type.CallLists())
        add(list.name);
    return names.empty() ? "none" : names;
}

} // namespace

// One node of the file. A parent is stored before its children, so its index is always lower;
// Resolve and Build both depend on that. An empty parent marks a root. Members left as empty
// optionals are not applied by Build, so the new object keeps its own defaults for them.
struct Template::Node {
    std::string name;
    std::string tag;
    bool active = true;
    int layer = 0;
    std::optional<std::size_t> parent;
    std::optional<RectSpec> rect;
    std::optional<Vector3> position;
    std::optional<Vector3> scale;
    std::optional<float> rotation;
    std::vector<ComponentSpec> components;
    // Where the node stands in the file, used in error texts; it is not the slash-separated path
    // that references use.
    std::string path;
};

// Reads one file into a template; every fault throws AuthoredError.
struct TemplateReader {
    Template& out;
    // Each component's JSON, read once the whole tree is known.
    std::vector<std::pair<std::size_t, object>> pending;

    // Appends the node and then its whole subtree, depth first. A root with children A and B,
    // where A has a child C, is stored as root 0, A 1, C 2, B 3. Components are only noted here;
    // their members wait in pending.
    void ReadNode(element value, const std::string& path, std::optional<std::size_t> parent)
    {
        const object fields = AsObject(value, path);
        OnlyKeys(fields, path,
                 {"name", "tag", "active", "layer", "rect", "position", "scale", "rotation", "components", "children"});
        // The index, not a reference, identifies the node from here on: reading children grows
        // m_nodes, which can move every element.
        const std::size_t index = out.m_nodes.size();
        out.m_nodes.emplace_back();
        {
            // This reference must not outlive the block, since the recursive calls below may
            // reallocate the vector.
            Template::Node& node = out.m_nodes.back();
            node.parent = parent;
            node.path = path;
            const auto name = Find(fields, "name");
            if (!name)
                Fail(path, "a node needs a \"name\"");
            node.name = AsString(*name, Member(path, "name"));
            if (const auto tag = Find(fields, "tag"))
                node.tag = AsString(*tag, Member(path, "tag"));
            if (const auto active = Find(fields, "active"))
                node.active = AsBool(*active, Member(path, "active"));
            if (const auto layer = Find(fields, "layer"))
                node.layer = AsInt(*layer, Member(path, "layer"));
            if (const auto rect = Find(fields, "rect"))
                node.rect = ReadRect(*rect, Member(path, "rect"));
            if (const auto position = Find(fields, "position")) {
                const auto v = AsFloats(*position, Member(path, "position"), 3);
                node.position = Vector3{v[0], v[1], v[2]};
            }
            if (const auto scale = Find(fields, "scale")) {
                const auto v = AsFloats(*scale, Member(path, "scale"), 3);
                node.scale = Vector3{v[0], v[1], v[2]};
            }
            if (const auto rotation = Find(fields, "rotation"))
                node.rotation = AsFloat(*rotation, Member(path, "rotation"));
        }
        if (const auto components = Find(fields, "components")) {
            const std::string listPath = Member(path, "components");
            std::size_t i = 0;
            for (element entry : AsArray(*components, listPath)) {
                const std::string componentPath = Index(listPath, i++);
                const object component = AsObject(entry, componentPath);
                const auto type = Find(component, "type");
                if (!type)
                    Fail(componentPath, "a component needs a \"type\"");
                const std::string_view typeName = AsString(*type, Member(componentPath, "type"));
                const ComponentType* found = MethodRegistry::FindType(typeName);
                if (found == nullptr)
                    Fail(Member(componentPath, "type"), "unknown component type '" + std::string(typeName) + "'");
                // Refused at parse time, so that Build can call AddTo on every stored type without
                // asking again.
                if (!found->CanAdd())
                    Fail(Member(componentPath, "type"),
                         "'" + std::string(typeName) + "' cannot be made from authored data");
                ComponentSpec spec;
                spec.type = found;
                spec.path = componentPath;
                out.m_nodes[index].components.push_back(std::move(spec));
                // Pushed together with the spec above, which keeps the two in step: the n-th
                // pending entry for a node belongs to its n-th component. The object only points
                // into the parser's document, so it is usable only while that parser lives.
                pending.emplace_back(index, component);
            }
        }
        if (const auto children = Find(fields, "children")) {
            const std::string listPath = Member(path, "children");
            std::size_t i = 0;
            for (element child : AsArray(*children, listPath))
                ReadNode(child, Index(listPath, i++), index);
        }
    }

    // Accepts an object or the single word "stretch". The word sets the anchors to opposite
    // corners of the parent with a zero size delta, and leaves pivot and position at their
    // defaults.
    static RectSpec ReadRect(element value, const std::string& path)
    {
        RectSpec rect;
        if (value.is_string()) {
            if (AsString(value, path) != "stretch")
                Fail(path, "a rect is an object or \"stretch\"");
            rect.anchorMin = {0.0f, 0.0f};
            rect.anchorMax = {1.0f, 1.0f};
            rect.sizeDelta = {0.0f, 0.0f};
            return rect;
        }
        const object fields = AsObject(value, path);
        OnlyKeys(fields, path, {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"});
        if (const auto v = Find(fields, "anchorMin"))
            rect.anchorMin = ReadVector2(*v, Member(path, "anchorMin"));
        if (const auto v = Find(fields, "anchorMax"))
            rect.anchorMax = ReadVector2(*v, Member(path, "anchorMax"));
        if (const auto v = Find(fields, "pivot"))
            rect.pivot = ReadVector2(*v, Member(path, "pivot"));
        if (const auto v = Find(fields, "anchoredPosition"))
            rect.anchoredPosition = ReadVector2(*v, Member(path, "anchoredPosition"));
        if (const auto v = Find(fields, "sizeDelta"))
            rect.sizeDelta = ReadVector2(*v, Member(path, "sizeDelta"));
        return rect;
    }

    // The node at `path` from the file's root, as references name it.
    std::size_t Resolve(std::string_view nodePath, const std::string& path) const
    {
        // Empty means the level above the roots, which matches the empty parent of a root. A
        // template starts at its only root instead, so its paths leave out the root's name:
        // "Panel/Title" finds Panel under node 0, then Title under Panel. In a scene, the same
        // path needs a root called Panel.
        std::optional<std::size_t> current;
        std::string_view rest = nodePath;
        if (!out.m_scene) {
            current = 0;
            // In a template the empty path names the root itself. A scene can have several roots,
            // so there it is refused.
            if (rest.empty())
                return 0;
        } else if (rest.empty()) {
            Fail(path, "a path in a scene starts with the name of a root");
        }
        while (!rest.empty()) {
            const std::size_t slash = rest.find('/');
            const std::string_view segment = rest.substr(0, slash);
            std::optional<std::size_t> next;
            // Children have higher indexes than their parent, so the search starts just after it.
            // Among siblings of the same name the first in the file wins, and the later ones
            // cannot be reached by path.
            for (std::size_t i = current ? *current + 1 : 0; i < out.m_nodes.size(); ++i) {
                if (out.m_nodes[i].parent == current && out.m_nodes[i].name == segment) {
                    next = i;
                    break;
                }
            }
            if (!next)
                Fail(path, "no node '" + std::string(nodePath) + "' in this file");
            current = next;
            // For "Panel/Title" the first round leaves "Title" and the second leaves nothing,
            // which ends the loop. An ending slash adds no segment, so "Panel/" means the same as
            // "Panel".
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        }
        // Always set here: a template began at 0, and a scene path is not empty, so the loop ran
        // at least once and either found a node or failed.
        return *current;
    }

    // The types on a node as the instance will have them, first to last.
    std::vector<const ComponentType*> TypesOn(std::size_t node) const
    {
        // The rect comes first because Build adds it before the listed components. The order
        // matters to ReadCall, which picks the first type that has the method.
        std::vector<const ComponentType*> types;
        if (out.m_nodes[node].rect)
            types.push_back(&ComponentTypeOf<RectTransform>());
        for (const ComponentSpec& spec : out.m_nodes[node].components)
            types.push_back(spec.type);
        return types;
    }

    // Runs once the tree is complete, so Resolve and TypesOn see every node and every type. Each
    // key is looked up as a plain field, an asset, a reference and a call list in turn; a key that
    // is none of these fails the whole file.
    void ReadComponent(std::size_t node, std::size_t position, object fields)
    {
        ComponentSpec& spec = out.m_nodes[node].components[position];
        const ComponentType& type = *spec.type;
        for (const auto entry : fields) {
            if (entry.key == "type")
                continue;
            const std::string path = Member(spec.path, entry.key);
            if (const FieldDescriptor* field = type.FindField(entry.key)) {
                spec.fields.push_back({field, ReadFieldValue(*field, entry.value, path)});
            } else if (const AssetFieldDescriptor* asset = type.FindAssetField(entry.key)) {
                const std::string name(AsString(entry.value, path));
                // An empty reason means the asset is accepted. Checking here reports a bad name
                // when the file is parsed, before any object exists.
                if (const std::string reason = asset->check(name); !reason.empty())
                    Fail(path, "asset '" + name + "': " + reason);
                spec.assets.push_back({asset, name, path});
            } else if (const ReferenceDescriptor* reference = type.FindReference(entry.key)) {
                const object ref = AsObject(entry.value, path);
                OnlyKeys(ref, path, {"ref"});
                const auto target = Find(ref, "ref");
                if (!target)
                    Fail(path, "a reference is {\"ref\": \"path\"}");
                // The path is resolved to an index now, but whether that node holds a component of
                // the right type is found out only in Build, through pick.
                spec.references.push_back({reference, Resolve(AsString(*target, Member(path, "ref")), Member(path, "ref")),
                                           path});
            } else if (const CallListDescriptor* list = type.FindCallList(entry.key)) {
                std::size_t i = 0;
                for (element call : AsArray(entry.value, path))
                    spec.calls.push_back(ReadCall(*list, call, Index(path, i++)));
            } else {
                Fail(path, "unknown field '" + std::string(entry.key) + "' of " + std::string(type.FullName()) +
                               " (it has: " + KnownMembers(type) + ")");
            }
        }
        // Done after the loop because it reads the assets the loop collected, wherever the
        // controller stands among the keys.
        if (type.FullName() == Animator::c_fullTypeName)
            CheckAnimatorEvents(node, spec);
    }

    // Converts by the field's declared kind, not by the JSON type. A string field also takes
    // {"asset": "name"}: the name must then answer a resource, but what is stored is the same
    // plain string, so Build sees no difference.
    static FieldValue ReadFieldValue(const FieldDescriptor& field, element value, const std::string& path)
    {
        switch (field.kind) {
        case FieldKind::Bool:
            return AsBool(value, path);
        case FieldKind::Int:
            return AsInt(value, path);
        case FieldKind::Float:
            return AsFloat(value, path);
        case FieldKind::String:
            if (value.is_object()) {
                const object asset = AsObject(value, path);
                OnlyKeys(asset, path, {"asset"});
                const auto name = Find(asset, "asset");
                if (!name)
                    Fail(path, "an asset is {\"asset\": \"name\"}");
                const std::string_view text = AsString(*name, Member(path, "asset"));
                // The shape is tested first, so a badly formed name never reaches Find.
                if (!Resources::IsValidName(text) || !Resources::Find(text))
                    Fail(Member(path, "asset"), "no asset '" + std::string(text) + "'");
                // Copied, because the view points into the JSON document, which is gone once Parse
                // returns.
                return std::string(text);
            }
            return std::string(AsString(value, path));
        }
        Fail(path, "unsupported field");
    }

    // Settles everything about a call at parse time: node, component type, method and argument.
    // Without a "component" the first type on the node that has the method is taken, so on a node
    // with a rect, an Image and a Button, a method only Button has picks Button. A named component
    // must have the method itself.
    CallSet ReadCall(const CallListDescriptor& list, element value, const std::string& path) const
    {
        const object fields = AsObject(value, path);
        OnlyKeys(fields, path, {"target", "component", "method", "argument"});
        CallSet call;
        call.list = &list;
        call.path = path;
        std::string_view target;
        if (const auto node = Find(fields, "target"))
            target = AsString(*node, Member(path, "target"));
        // A missing target is the empty path: the root in a template, an error in a scene.
        call.node = Resolve(target, Member(path, "target"));
        const auto method = Find(fields, "method");
        if (!method)
            Fail(path, "a call needs a \"method\"");
        call.method = AsString(*method, Member(path, "method"));
        const std::vector<const ComponentType*> types = TypesOn(call.node);
        if (const auto component = Find(fields, "component")) {
            const std::string_view name = AsString(*component, Member(path, "component"));
            for (const ComponentType* type : types) {
                if (type->FullName() == name) {
                    call.type = type;
                    break;
                }
            }
            if (call.type == nullptr)
                Fail(Member(path, "component"), "no component '" + std::string(name) + "' on '" +
                                                    std::string(target) + "'");
        } else {
            for (const ComponentType* type : types) {
                if (type->FindMethod(call.method) != nullptr) {
                    call.type = type;
                    break;
                }
            }
            if (call.type == nullptr)
                Fail(Member(path, "method"), "no component on '" + std::string(target) + "' has a method '" +
                                                 call.method + "'");
        }
        // The search by method has already proved this lookup; for a component chosen by name it
        // is the first check that the method exists.
        const MethodBinding* binding = call.type->FindMethod(call.method);
        if (binding == nullptr)
            Fail(Member(path, "method"), "unknown method '" + call.method + "' of " + std::string(call.type->FullName()));
        const auto argument = Find(fields, "argument");
        const std::string argumentPath = Member(path, "argument");
        // A surplus argument is refused just as a missing one is, so a file cannot carry a value
        // that would be ignored.
        if (binding->kind == ArgumentKind::None) {
            if (argument)
                Fail(argumentPath, call.method + " takes no argument");
            return call;
        }
        if (!argument)
            Fail(path, call.method + " takes " + std::string(ArgumentKindName(binding->kind)));
        // The variant must hold exactly the alternative the method takes, so the binding's kind,
        // not the look of the JSON value, picks the reader.
        switch (binding->kind) {
        case ArgumentKind::Int:
            call.argument = AsInt(*argument, argumentPath);
            break;
        case ArgumentKind::Float:
            call.argument = AsFloat(*argument, argumentPath);
            break;
        case ArgumentKind::String:
            call.argument = std::string(AsString(*argument, argumentPath));
            break;
        case ArgumentKind::Bool:
            call.argument = AsBool(*argument, argumentPath);
            break;
        case ArgumentKind::None:
            break;
        }
        return call;
    }

    // Loads the animator's graph and checks that every event of every state's clip finds a taker
    // on this node. An event with a string argument needs a component here whose method of that
    // name takes a string; a method of that name taking an int does not count.
    void CheckAnimatorEvents(std::size_t node, const ComponentSpec& spec) const
    {
        for (const AssetSet& asset : spec.assets) {
            if (asset.field->name != "controller")
                continue;
            std::string error;
            // A graph that cannot be loaded fails this file too, reported at the place that names
            // the controller.
            const std::shared_ptr<const AnimatorController> graph = AnimatorGraphLoader::Load(asset.asset, error);
            if (!graph)
                Fail(asset.path, error);
            const std::vector<const ComponentType*> types = TypesOn(node);
            for (const AnimatorStateInfo& state : graph->states()) {
                // A state without a clip has no events to deliver.
                if (!state.clip)
                    continue;
                for (const AnimationEvent& event : state.clip->events()) {
                    bool received = false;
                    // All types are tried, not just the first with the name, because another
                    // component may have the same method with a fitting argument.
                    for (const ComponentType* type : types) {
                        const MethodBinding* method = type->FindMethod(event.method);
                        received = received || (method != nullptr && ArgumentFits(method->kind, event.argument));
                    }
                    if (!received)
                        Fail(asset.path, "no component on this node takes the event '" + event.method + "' of clip '" +
                                             state.clip->name() + "' (state '" + state.name + "') with its argument");
                }
            }
        }
    }
};

// Constructor and destructor are defined here because handling the node list needs the full
// definition of Node, which only this source file has.
Template::Template() = default;
Template::~Template() = default;

std::size_t Template::NodeCount() const noexcept
{
    return m_nodes.size();
}

// Answers null with the error filled on an authored fault, so a half-read template never leaves
// this function. Nothing is cached here; that is left to Load.
std::shared_ptr<const Template> Template::Parse(std::string_view json, std::string_view file, std::string& error)
{
    auto result = std::make_shared<Template>();
    result->m_file = file;
    try {
        // Must stay alive until the last ReadComponent below, since top and all pending objects
        // refer to memory it owns.
        simdjson::dom::parser parser;
        const object top = AsObject(Authored::Parse(parser, json), "");
        const auto kind = Find(top, "kind");
        // A missing kind becomes an empty name and falls through to the last branch, with the same
        // message as a wrong one.
        const std::string_view kindName = kind ? AsString(*kind, "kind") : std::string_view();
        TemplateReader reader{*result, {}};
        if (kindName == "template") {
            OnlyKeys(top, "", {"kind", "root"});
            const auto root = Find(top, "root");
            if (!root)
                Fail("root", "a template needs a \"root\" node");
            reader.ReadNode(*root, "root", std::nullopt);
        } else if (kindName == "scene") {
            OnlyKeys(top, "", {"kind", "roots"});
            // Set before components are read, because Resolve treats paths differently in a scene.
            result->m_scene = true;
            const auto roots = Find(top, "roots");
            if (!roots)
                Fail("roots", "a scene needs a list of \"roots\"");
            std::size_t i = 0;
            for (element root : AsArray(*roots, "roots"))
                reader.ReadNode(root, Index("roots", i++), std::nullopt);
        } else {
            Fail("kind", "must be \"template\" or \"scene\"");
        }
        // Components per node are read in order, so their positions match `pending`.
        std::map<std::size_t, std::size_t> seen;
        // For pending nodes 0, 0, 2 the positions come out as 0, 1, 0: each node has its own
        // counter, which starts at zero on first use.
        for (const auto& [node, fields] : reader.pending)
            reader.ReadComponent(node, seen[node]++, fields);
    } catch (const AuthoredError& fault) {
        // An empty path stands for the top of the file, so the text reads "UI/Menu: the file: ..."
        // there.
        error = std::string(file) + ": " + (fault.path.empty() ? std::string("the file") : fault.path) + ": " +
                fault.what;
        return nullptr;
    }
    return result;
}

// A repeated name answers the same shared object without touching the file. Failures are not
// stored, so the next call reads the file again.
std::shared_ptr<const Template> Template::Load(std::string_view name, std::string& error)
{
    Cache& cache = TheCache();
    if (const auto found = cache.loaded.find(name); found != cache.loaded.end())
        return found->second;
    if (cache.loading.contains(name)) {
        error = std::string(name) + ": the file refers to itself";
        return nullptr;
    }
    const std::optional<std::string> text = Resources::LoadText(name);
    if (!text) {
        error = std::string(name) + ": no such resource";
        return nullptr;
    }
    // Marked before parsing, because reading a component's assets can lead back into Load; meeting
    // the same name again then answers an error. The mark is removed whether Parse answers a
    // template or null.
    cache.loading.emplace(name);
    std::shared_ptr<const Template> parsed = Parse(*text, name, error);
    cache.loading.erase(cache.loading.find(name));
    if (parsed)
        cache.loaded.emplace(std::string(name), parsed);
    return parsed;
}

// Templates still held by callers stay valid through their shared pointers; only later loads read
// the files again.
void Template::ClearCache()
{
    TheCache().loaded.clear();
}

// Builds the first root only, even from a scene, and answers null with the error when nothing was
// made.
GameObject* Template::Instantiate(GameObject* parent, std::optional<std::size_t> index, std::string& error) const
{
    const std::vector<GameObject*> roots = Build(parent, index, true, error);
    return roots.empty() ? nullptr : roots.front();
}

GameObject* Template::Instantiate(GameObject* parent, std::optional<std::size_t> index) const
{
    std::string error;
    GameObject* root = Instantiate(parent, index, error);
    if (root == nullptr)
        Console::Error("Template: " + error);
    return root;
}

// Builds every root and passes no index, so sibling positions are left as creation gave them.
std::vector<GameObject*> Template::InstantiateAll(GameObject* parent, std::string& error) const
{
    return Build(parent, std::nullopt, false, error);
}

// Works in two passes over the nodes, objects and components first, members second. The result
// holds the roots in file order, or is empty with the error set. With firstOnly it stops at the
// second root.
std::vector<GameObject*> Template::Build(GameObject* parent, std::optional<std::size_t> index, bool firstOnly,
                                         std::string& error) const
{
    std::vector<GameObject*> roots;
    if (m_nodes.empty()) {
        error = m_file + ": nothing to build";
        return roots;
    }
    // Lives until the function returns, so creation, wiring and the clean-up after a fault all
    // fall inside one batch.
    SceneBatch batch;
    // Indexed like m_nodes. Entries for nodes that are not built stay null, which the second pass
    // tests for.
    std::vector<GameObject*> made(m_nodes.size(), nullptr);
    std::vector<std::vector<Component*>> components(m_nodes.size());
    std::size_t count = 0;
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        const Node& node = m_nodes[i];
        // Nodes are stored depth first, so all before the second root belong to the first. With
        // roots at 0 and 4, the loop stops at 4 and count stays 4.
        if (!node.parent && firstOnly && i > 0)
            break;
        count = i + 1;
        // The parent has a lower index, so it has already been made.
        GameObject& object = GameObject::Create(node.name, node.parent ? made[*node.parent] : parent);
        made[i] = &object;
        if (!node.parent) {
            roots.push_back(&object);
            // Keeps several roots together: with index 2 the first goes to 2 + 1 - 1 = 2 and the
            // next to 3.
            if (index.has_value())
                object.SetSiblingIndex(*index + roots.size() - 1);
        }
        if (!node.active)
            object.SetActive(false);
        if (!node.tag.empty())
            object.SetTag(node.tag);
        object.SetLayer(node.layer);
        if (node.position)
            object.transform().localPosition = *node.position;
        if (node.scale)
            object.transform().localScale = *node.scale;
        if (node.rotation)
            object.transform().localRotation = *node.rotation;
        if (node.rect) {
            RectTransform& rect = object.AddComponent<RectTransform>();
            rect.SetAnchors(node.rect->anchorMin, node.rect->anchorMax);
            rect.SetPivot(node.rect->pivot);
            rect.SetAnchoredPosition(node.rect->anchoredPosition);
            rect.SetSizeDelta(node.rect->sizeDelta);
        }
        // Pushed in spec order, so components[i][c] is the instance of node.components[c] in the
        // second pass.
        for (const ComponentSpec& spec : node.components)
            components[i].push_back(spec.type->AddTo(object));
    }

    // Undoes the whole copy through its roots and clears the list, so the return that follows
    // hands back an empty result, which callers read as failure.
    const auto fail = [&](const std::string& path, const std::string& what) {
        error = m_file + ": " + path + ": " + what;
        for (GameObject* root : roots)
            DestroyImmediate(*root);
        roots.clear();
    };
    // Every object and component of the copy exists by now, so a reference or call may point
    // forward as well as back. Within a component the order is fields, assets, references, calls,
    // whatever order the file used.
    for (std::size_t i = 0; i < count; ++i) {
        const Node& node = m_nodes[i];
        for (std::size_t c = 0; c < node.components.size(); ++c) {
            const ComponentSpec& spec = node.components[c];
            Component& component = *components[i][c];
            for (const FieldSet& field : spec.fields)
                field.field->set(component, field.value);
            for (const AssetSet& asset : spec.assets) {
                if (const std::string reason = asset.field->set(component, asset.asset); !reason.empty()) {
                    fail(asset.path, "asset '" + asset.asset + "': " + reason);
                    return roots;
                }
            }
            for (const ReferenceSet& reference : spec.references) {
                // Two cases give null: the node lies under a root that was not built, or it is
                // there but pick finds nothing suitable on it.
                Object* target = made[reference.node] != nullptr ? reference.field->pick(*made[reference.node]) : nullptr;
                if (target == nullptr) {
                    fail(reference.path, "'" + m_nodes[reference.node].path + "' has no " +
                                             (reference.field->component ? "component of the field's type"
                                                                         : "object in this copy"));
                    return roots;
                }
                reference.field->set(component, target);
            }
            for (const CallSet& call : spec.calls) {
                Component* target = nullptr;
                if (made[call.node] != nullptr) {
                    for (Component* candidate : made[call.node]->GetComponents<Component>()) {
                        // Types are compared by address. If a node has two components of the same
                        // type, the first one receives the call.
                        if (&candidate->GetType() == call.type) {
                            target = candidate;
                            break;
                        }
                    }
                }
                if (target == nullptr || !call.list->add(component, *target, call.method, call.argument)) {
                    fail(call.path, "the call to " + call.method + " was refused");
                    return roots;
                }
            }
        }
    }
    return roots;
}

} // namespace Engine
