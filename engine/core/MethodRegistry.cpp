/*
 * Holds the process-wide table of component descriptions and answers lookups by name in it and
 * within each description. Register takes ownership of a description and indexes it by full name,
 * FindType reads that index, and the Find methods of ComponentType scan their own binding lists.
 * ParseArgument stands apart from the table and turns message text into a typed value.
 */
#include "engine/core/MethodRegistry.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

namespace Engine {

namespace {

// The vector owns the descriptions and the map only points at them. Each lives in its own heap
// allocation, so those pointers survive the vector's growth. The transparent std::less<> lets
// FindType search by string_view without building a string.
struct Registry {
    std::vector<std::unique_ptr<ComponentType>> types;
    std::map<std::string, const ComponentType*, std::less<>> byFullName;
};

Registry& TheRegistry()
{
    // Built on first call, so types may register during static initialisation in any order.
    static Registry s_registry;
    return s_registry;
}

// Only `text` is lowered, so `word` must be given in lower case. The size test comes first because
// std::equal reads as many characters of `word` as `text` has. The cast is needed since
// std::tolower is undefined for negative char values.
bool EqualsIgnoringCase(std::string_view text, std::string_view word)
{
    return text.size() == word.size() && std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

template <typename N>
std::optional<ArgumentValue> ParseNumber(std::string_view text)
{
    N value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be used up: "12" gives 12, while "12px" stops at the 'p' and gives
    // nothing. Leading spaces, a leading '+' and values out of range for N are refused too.
    if (error != std::errc() || stop != end || text.empty())
        return std::nullopt;
    return ArgumentValue(value);
}

} // namespace

std::optional<ArgumentValue> ParseArgument(ArgumentKind kind, std::string_view text)
{
    switch (kind) {
    case ArgumentKind::None:
        // Text sent to a method without a parameter is ignored, not refused.
        return ArgumentValue(std::monostate{});
    case ArgumentKind::Int:
        return ParseNumber<int>(text);
    case ArgumentKind::Float:
        return ParseNumber<float>(text);
    case ArgumentKind::String:
        return ArgumentValue(std::string(text));
    case ArgumentKind::Bool:
        if (EqualsIgnoringCase(text, "true"))
            return ArgumentValue(true);
        if (EqualsIgnoringCase(text, "false"))
            return ArgumentValue(false);
        return std::nullopt;
    }
    return std::nullopt;
}

// Bindings are scanned in the order they were added, so the first of two with the same name wins.
// The pointer leads into the description's own vector.
const MethodBinding* ComponentType::FindMethod(std::string_view name) const
{
    const auto found =
        std::find_if(m_methods.begin(), m_methods.end(), [name](const MethodBinding& m) { return m.name == name; });
    return found != m_methods.end() ? &*found : nullptr;
}

const FieldDescriptor* ComponentType::FindField(std::string_view name) const
{
    const auto found =
        std::find_if(m_fields.begin(), m_fields.end(), [name](const FieldDescriptor& f) { return f.name == name; });
    return found != m_fields.end() ? &*found : nullptr;
}

const ReferenceDescriptor* ComponentType::FindReference(std::string_view name) const
{
    const auto found = std::find_if(m_references.begin(), m_references.end(),
                                    [name](const ReferenceDescriptor& r) { return r.name == name; });
    return found != m_references.end() ? &*found : nullptr;
}

const AssetFieldDescriptor* ComponentType::FindAssetField(std::string_view name) const
{
    const auto found = std::find_if(m_assetFields.begin(), m_assetFields.end(),
                                    [name](const AssetFieldDescriptor& a) { return a.name == name; });
    return found != m_assetFields.end() ? &*found : nullptr;
}

const CallListDescriptor* ComponentType::FindCallList(std::string_view name) const
{
    const auto found = std::find_if(m_callLists.begin(), m_callLists.end(),
                                    [name](const CallListDescriptor& c) { return c.name == name; });
    return found != m_callLists.end() ? &*found : nullptr;
}

const ComponentType* MethodRegistry::FindType(std::string_view fullName)
{
    const Registry& registry = TheRegistry();
    const auto found = registry.byFullName.find(fullName);
    return found != registry.byFullName.end() ? found->second : nullptr;
}

const ComponentType& MethodRegistry::Register(std::unique_ptr<ComponentType> type)
{
    Registry& registry = TheRegistry();
    // Taken before the move below, and still valid after it because only ownership changes hands,
    // not the object's address.
    const ComponentType& kept = *type;
    registry.byFullName.emplace(std::string(kept.FullName()), &kept);
    registry.types.push_back(std::move(type));
    return kept;
}

} // namespace Engine
