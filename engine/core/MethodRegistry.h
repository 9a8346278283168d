#pragma once
// Per-type description of components: names, execution order, methods callable by name
// and authored fields.
//
// A component type registers what authored data may call or fill in a static member
// next to its class:
//     static void BindMembers(Engine::TypeBinder<MyComponent>& binder)
//     {
//         binder.Method("OnClick", &MyComponent::OnClick);      // no argument
//         binder.Method("SetCount", &MyComponent::SetCount);    // one int/float/bool/string
//         binder.Field("m_speed", &MyComponent::m_speed);       // bool, int, float, string
//         binder.Field("m_panel", &MyComponent::m_panel);       // Handle<GameObject> or Handle<SomeComponent>
//         binder.Field("m_row", &MyComponent::m_row);           // std::shared_ptr<const SomeAsset>
//         binder.Field("graph", &MyComponent::SetGraph);        // or a setter taking one
//         binder.Calls("onClick", &AddClickCall);               // a list of authored method calls
//     }
// References to objects and components are authored as paths and resolved by the scene
// loader once every object of the file exists; a component reference takes the first
// component on that object that is of the field's type. Asset fields load their asset by
// resource name through AssetLoader<A>::Load, which the asset's own header provides. A
// call list receives each authored call (target component, method, argument) already
// checked against the target's registered methods.
// A base that wants its bindings inherited declares BindMembers as a template over the
// binder's type (template <typename U> static void BindMembers(TypeBinder<U>&)).
// The description is built once, on first use of ComponentTypeOf<T>() (every
// AddComponent<T> uses it), and registered under the type's full dotted name for loaders.
// Lookups of unknown names return nothing, so a loader can refuse a bad binding at load.
// Descriptions live until the process ends. Main thread only.

#include "engine/core/Handle.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace Engine {

class Component;
class GameObject;
class Object;

enum class ArgumentKind { None, Int, Float, String, Bool };
using ArgumentValue = std::variant<std::monostate, int, float, std::string, bool>;

struct MethodBinding {
    std::string name;
    ArgumentKind kind = ArgumentKind::None;
    std::function<void(Component&, const ArgumentValue&)> call;
};

enum class FieldKind { Bool, Int, Float, String };
using FieldValue = std::variant<bool, int, float, std::string>;

struct FieldDescriptor {
    std::string name;
    FieldKind kind = FieldKind::Int;
    std::function<FieldValue(const Component&)> get;
    // Refuses (returns false) a value of another kind.
    std::function<bool(Component&, const FieldValue&)> set;
};

// A field that refers to a scene object or to a component on one.
struct ReferenceDescriptor {
    std::string name;
    bool component = false;
    // What the field takes from the object found by path: the object itself, or its first
    // component of the field's type (null when it has none).
    std::function<Object*(GameObject&)> pick;
    std::function<void(Component&, Object*)> set;
    // What the field refers to now (null when empty); copies use it.
    std::function<Object*(const Component&)> get;
};

// A field that holds an asset loaded by resource name.
struct AssetFieldDescriptor {
    std::string name;
    // Each answers empty on success, else why the asset cannot be used; check only loads.
    std::function<std::string(std::string_view assetName)> check;
    std::function<std::string(Component&, std::string_view assetName)> set;
    // Copies the held asset from one component to another; empty for setter-only fields.
    std::function<void(Component& to, const Component& from)> copy;
};

// An authored list of calls by name (a button's clicks, a pointer relay's entries).
struct CallListDescriptor {
    std::string name;
    // Adds one checked call; false when the component refuses it.
    std::function<bool(Component& self, Component& target, std::string_view method, const ArgumentValue& argument)>
        add;
};

// Specialised by each asset type that components may hold by resource name:
//     template <> struct AssetLoader<MyAsset> {
//         static std::shared_ptr<const MyAsset> Load(std::string_view name, std::string& error);
//     };
template <typename A>
struct AssetLoader;

// Converts message text to an argument of the given kind: decimal int, decimal float,
// "true"/"false" in any case, or the text itself. Nothing when the text does not convert.
std::optional<ArgumentValue> ParseArgument(ArgumentKind kind, std::string_view text);

class ComponentType {
public:
    using Factory = Component* (*)(GameObject&);
    using Copier = void (*)(Component& to, const Component& from);

    ComponentType(std::string_view name, std::string_view fullName, int executionOrder, Factory factory)
        : m_name(name), m_fullName(fullName), m_executionOrder(executionOrder), m_factory(factory)
    {
    }
    ComponentType(const ComponentType&) = delete;
    ComponentType& operator=(const ComponentType&) = delete;

    std::string_view Name() const noexcept { return m_name; }
    std::string_view FullName() const noexcept { return m_fullName; }
    int ExecutionOrder() const noexcept { return m_executionOrder; }

    const MethodBinding* FindMethod(std::string_view name) const;
    const std::vector<MethodBinding>& Methods() const noexcept { return m_methods; }
    const FieldDescriptor* FindField(std::string_view name) const;
    const std::vector<FieldDescriptor>& Fields() const noexcept { return m_fields; }
    const ReferenceDescriptor* FindReference(std::string_view name) const;
    const std::vector<ReferenceDescriptor>& References() const noexcept { return m_references; }
    const AssetFieldDescriptor* FindAssetField(std::string_view name) const;
    const std::vector<AssetFieldDescriptor>& AssetFields() const noexcept { return m_assetFields; }
    const CallListDescriptor* FindCallList(std::string_view name) const;
    const std::vector<CallListDescriptor>& CallLists() const noexcept { return m_callLists; }

    // Whether AddTo can make one (the type is default-constructible).
    bool CanAdd() const noexcept { return m_factory != nullptr; }
    // Adds a default-made component of this type to `object`; null when the type cannot be
    // made without arguments.
    Component* AddTo(GameObject& object) const { return m_factory != nullptr ? m_factory(object) : nullptr; }
    // Runs the type's `void CopyFrom(const T&)` when it declares one: the state a copy of a
    // component takes over beyond its registered fields.
    void CopyState(Component& to, const Component& from) const
    {
        if (m_copier != nullptr)
            m_copier(to, from);
    }

private:
    template <typename T>
    friend class TypeBinder;

    std::string_view m_name;
    std::string_view m_fullName;
    int m_executionOrder;
    Factory m_factory;
    Copier m_copier = nullptr;
    std::vector<MethodBinding> m_methods;
    std::vector<FieldDescriptor> m_fields;
    std::vector<ReferenceDescriptor> m_references;
    std::vector<AssetFieldDescriptor> m_assetFields;
    std::vector<CallListDescriptor> m_callLists;
};

namespace detail {
template <typename A>
constexpr ArgumentKind ArgumentKindOf()
{
    using V = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<V, int>)
        return ArgumentKind::Int;
    else if constexpr (std::is_same_v<V, float>)
        return ArgumentKind::Float;
    else if constexpr (std::is_same_v<V, bool>)
        return ArgumentKind::Bool;
    else {
        static_assert(std::is_same_v<V, std::string> || std::is_same_v<V, std::string_view>,
                      "methods called by name take no argument or one int, float, bool or string");
        return ArgumentKind::String;
    }
}

template <typename V>
constexpr FieldKind FieldKindOf()
{
    if constexpr (std::is_same_v<V, bool>)
        return FieldKind::Bool;
    else if constexpr (std::is_same_v<V, int>)
        return FieldKind::Int;
    else if constexpr (std::is_same_v<V, float>)
        return FieldKind::Float;
    else {
        static_assert(std::is_same_v<V, std::string>, "authored fields are bool, int, float or std::string");
        return FieldKind::String;
    }
}

template <typename T, typename G>
Component* AddDefault(G& object)
{
    return &object.template AddComponent<T>();
}
} // namespace detail

template <typename T>
class TypeBinder {
public:
    explicit TypeBinder(ComponentType& type) : m_type(type) {}

    template <typename C>
        requires std::is_base_of_v<C, T>
    void Method(std::string name, void (C::*method)())
    {
        m_type.m_methods.push_back(
            {std::move(name), ArgumentKind::None,
             [method](Component& target, const ArgumentValue&) { (static_cast<T&>(target).*method)(); }});
    }

    template <typename C, typename A>
        requires std::is_base_of_v<C, T>
    void Method(std::string name, void (C::*method)(A))
    {
        constexpr ArgumentKind kind = detail::ArgumentKindOf<A>();
        m_type.m_methods.push_back({std::move(name), kind, [method](Component& target, const ArgumentValue& value) {
                                        T& self = static_cast<T&>(target);
                                        if constexpr (kind == ArgumentKind::Int)
                                            (self.*method)(std::get<int>(value));
                                        else if constexpr (kind == ArgumentKind::Float)
                                            (self.*method)(std::get<float>(value));
                                        else if constexpr (kind == ArgumentKind::Bool)
                                            (self.*method)(std::get<bool>(value));
                                        else
                                            (self.*method)(std::get<std::string>(value));
                                    }});
    }

    template <typename C, typename V>
        requires std::is_base_of_v<C, T>
    void Field(std::string name, V C::*member)
    {
        m_type.m_fields.push_back(
            {std::move(name), detail::FieldKindOf<V>(),
             [member](const Component& target) -> FieldValue { return static_cast<const T&>(target).*member; },
             [member](Component& target, const FieldValue& value) {
                 const V* typed = std::get_if<V>(&value);
                 if (typed == nullptr)
                     return false;
                 static_cast<T&>(target).*member = *typed;
                 return true;
             }});
    }

    template <typename C, typename U>
        requires std::is_base_of_v<C, T>
    void Field(std::string name, Handle<U> C::*member)
    {
        ReferenceDescriptor reference;
        reference.name = std::move(name);
        reference.component = !std::is_same_v<U, GameObject>;
        // Generic, so it is compiled where the binder is used and GameObject is complete.
        reference.pick = [](auto& object) -> Object* {
            if constexpr (std::is_same_v<U, GameObject>)
                return &object;
            else
                return object.template GetComponent<U>();
        };
        reference.set = [member](Component& target, Object* value) {
            static_cast<T&>(target).*member = Handle<U>(dynamic_cast<U*>(value));
        };
        reference.get = [member](const auto& target) -> Object* {
            return (static_cast<const T&>(target).*member).Get();
        };
        m_type.m_references.push_back(std::move(reference));
    }

    template <typename C, typename A>
        requires std::is_base_of_v<C, T>
    void Field(std::string name, std::shared_ptr<const A> C::*member)
    {
        m_type.m_assetFields.push_back({std::move(name), &CheckAsset<A>, [member](Component& target, std::string_view asset) {
                                            std::string error;
                                            std::shared_ptr<const A> loaded = AssetLoader<A>::Load(asset, error);
                                            if (!loaded)
                                                return error.empty() ? std::string("cannot be loaded") : error;
                                            static_cast<T&>(target).*member = std::move(loaded);
                                            return std::string();
                                        },
                                        [member](Component& to, const Component& from) {
                                            static_cast<T&>(to).*member = static_cast<const T&>(from).*member;
                                        }});
    }

    template <typename C, typename A>
        requires std::is_base_of_v<C, T>
    void Field(std::string name, void (C::*setter)(std::shared_ptr<const A>))
    {
        m_type.m_assetFields.push_back({std::move(name), &CheckAsset<A>, [setter](Component& target, std::string_view asset) {
                                            std::string error;
                                            std::shared_ptr<const A> loaded = AssetLoader<A>::Load(asset, error);
                                            if (!loaded)
                                                return error.empty() ? std::string("cannot be loaded") : error;
                                            (static_cast<T&>(target).*setter)(std::move(loaded));
                                            return std::string();
                                        },
                                        {}});
    }

    // `add(self, target, method, argument)` returns whether the call was taken.
    template <typename F>
    void Calls(std::string name, F add)
    {
        m_type.m_callLists.push_back(
            {std::move(name), [add](Component& self, Component& target, std::string_view method,
                                    const ArgumentValue& argument) {
                 return add(static_cast<T&>(self), target, method, argument);
             }});
    }

    void CopyHook(ComponentType::Copier copier) { m_type.m_copier = copier; }

private:
    template <typename A>
    static std::string CheckAsset(std::string_view asset)
    {
        std::string error;
        if (!AssetLoader<A>::Load(asset, error))
            return error.empty() ? std::string("cannot be loaded") : error;
        return {};
    }

    ComponentType& m_type;
};

class MethodRegistry {
public:
    // The description registered under a full dotted type name, or null.
    static const ComponentType* FindType(std::string_view fullName);
    // Keeps `type` for the life of the process and returns it; a second type under the same
    // full name is kept but not findable by name (the first stays).
    static const ComponentType& Register(std::unique_ptr<ComponentType> type);
};

template <typename T>
const ComponentType& ComponentTypeOf()
{
    static const ComponentType& s_type = [] () -> const ComponentType& {
        ComponentType::Factory factory = nullptr;
        if constexpr (std::is_default_constructible_v<T>)
            factory = &detail::AddDefault<T, GameObject>;
        auto type = std::make_unique<ComponentType>(T::c_typeName, T::c_fullTypeName, T::c_executionOrder, factory);
        TypeBinder<T> binder(*type);
        if constexpr (requires { T::BindMembers(binder); })
            T::BindMembers(binder);
        if constexpr (requires(T& to, const T& from) { to.CopyFrom(from); })
            binder.CopyHook([](Component& to, const Component& from) {
                static_cast<T&>(to).CopyFrom(static_cast<const T&>(from));
            });
        return MethodRegistry::Register(std::move(type));
    }();
    return s_type;
}

} // namespace Engine
