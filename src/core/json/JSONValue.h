#pragma once
// The JSON document model: a small copyable value type and its insertion-ordered object.
//
// The reader produces null, bool, 64-bit integers, doubles, text, arrays and objects. The
// writer accepts those and the further kinds a request document may carry: 8-, 16- and
// 32-bit signed and unsigned integers, 64-bit unsigned integers, single-precision floats,
// decimals (held and written as doubles), a single character and any other value given as
// its text form (written as a string). A map whose keys are not text is built by converting
// its keys to text, which is how the writer spells them anyway.
//
// Text is UTF-8. Text read from JSON may hold a lone UTF-16 surrogate half; it is kept in its
// three-byte form (0xED 0xA0..0xBF 0x80..0xBF) so that writing applies the surrogate rules.
// Values own their children; copies are deep. Not synchronised: one thread per value.

#include <cstddef>
#include <cstdint>
#include <concepts>
#include <string>
#include <type_traits>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

namespace Quendle::Core {

class JSONValue;

using JSONArray = std::vector<JSONValue>;

// The order of the kinds is the order of the alternatives in JSONValue::Storage.
enum class JSONKind : uint8_t {
    Null,
    Bool,
    Int64,
    Double,
    String,
    Array,
    Object,
    Int8,
    Int16,
    Int32,
    UInt8,
    UInt16,
    UInt32,
    UInt64,
    Float,
    Decimal,
    Character,
    TextForm,
};

// The position of a kind's alternative in JSONValue::Storage.
constexpr size_t JSONKindIndex(JSONKind kind)
{
    return static_cast<size_t>(kind);
}

// A map from text keys to values that keeps insertion order. Replacing a key's value keeps
// the key in the position of its first insertion. Lookup is linear for small objects and
// hashed once the object grows past a few entries.
class JSONObject {
public:
    using Entry = std::pair<std::string, JSONValue>;
    using const_iterator = std::vector<Entry>::const_iterator;

    JSONObject() = default;

    size_t Count() const;
    bool Empty() const;

    // Stores value under key: replaces the value of an existing key in place, else appends.
    void Set(std::string key, JSONValue value);
    // Appends an entry whose key the caller knows to be absent (the reader, which tracks the
    // keys it has stored), without the lookup Set makes; the value is made in place from
    // `args`. A present key would be held twice.
    template <typename... Args>
    void AppendAbsent(std::string&& key, Args&&... args);
    // Makes room for `count` entries in all.
    void Reserve(size_t count);
    // The value under key, or nullptr when the key is absent. The pointer stays valid until
    // the next Set.
    const JSONValue* Find(std::string_view key) const;
    JSONValue* Find(std::string_view key);
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }

    const_iterator begin() const;
    const_iterator end() const;

    // Equal when both hold the same entries in the same order.
    bool operator==(const JSONObject& other) const;

private:
    static constexpr size_t c_linearLookupLimit = 16;
    static constexpr size_t c_initialCapacity = 8;

    int64_t IndexOf(std::string_view key) const;
    void AppendEntry(std::string&& key, JSONValue&& value);
    void Rehash();
    void InsertSlot(uint32_t entryIndex);

    std::vector<Entry> m_entries;
    // Open-addressed table of entry index + 1 (0 marks a free slot); empty while the
    // object is small enough to search linearly.
    std::vector<uint32_t> m_slots;
};

class JSONValue {
public:
    using Storage = std::variant<
        std::monostate, // Null
        bool,
        int64_t,
        double,
        std::string,
        JSONArray,
        JSONObject,
        int8_t,
        int16_t,
        int32_t,
        uint8_t,
        uint16_t,
        uint32_t,
        uint64_t,
        float,
        double, // Decimal
        char32_t, // Character
        std::string>; // TextForm

    JSONValue() noexcept = default;
    JSONValue(std::nullptr_t) noexcept { }
    JSONValue(bool value) : m_storage(std::in_place_index<JSONKindIndex(JSONKind::Bool)>, value) { }
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, wchar_t>
            && !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t>)
    JSONValue(T value) : m_storage(MakeInteger(value)) { }
    JSONValue(float value) : m_storage(std::in_place_index<JSONKindIndex(JSONKind::Float)>, value) { }
    JSONValue(double value) : m_storage(std::in_place_index<JSONKindIndex(JSONKind::Double)>, value) { }
    JSONValue(std::string value) : m_storage(std::in_place_index<JSONKindIndex(JSONKind::String)>, std::move(value)) { }
    JSONValue(std::string_view value) : JSONValue(std::string(value)) { }
    // A null pointer is an absent text, which is the null value.
    JSONValue(const char* value) : JSONValue(value == nullptr ? JSONValue() : JSONValue(std::string(value))) { }
    JSONValue(JSONArray value) : m_storage(std::in_place_index<JSONKindIndex(JSONKind::Array)>, std::move(value)) { }
    JSONValue(JSONObject value) : m_storage(std::in_place_index<JSONKindIndex(JSONKind::Object)>, std::move(value)) { }

    // A decimal quantity; it is written as the double given here.
    static JSONValue Decimal(double value);
    // A single character (a Unicode code point), written as a one-character string.
    static JSONValue Character(char32_t codePoint);
    // Any other value, given as its own text form; written as a string.
    static JSONValue TextForm(std::string text);

    JSONKind Kind() const { return static_cast<JSONKind>(m_storage.index()); }
    bool IsNull() const { return Kind() == JSONKind::Null; }

    // Typed views of the document kinds; nullptr when the value is of another kind.
    const bool* AsBool() const { return Get<JSONKind::Bool>(); }
    const int64_t* AsInt64() const { return Get<JSONKind::Int64>(); }
    const double* AsDouble() const { return Get<JSONKind::Double>(); }
    const std::string* AsString() const { return Get<JSONKind::String>(); }
    const JSONArray* AsArray() const { return Get<JSONKind::Array>(); }
    JSONArray* AsArray() { return Get<JSONKind::Array>(); }
    const JSONObject* AsObject() const { return Get<JSONKind::Object>(); }
    JSONObject* AsObject() { return Get<JSONKind::Object>(); }

    // The value of any kind, for code that handles every kind (the writer).
    const Storage& Data() const { return m_storage; }

    // Same kind and equal contents (so the integer 1 differs from the double 1.0).
    bool operator==(const JSONValue& other) const = default;

private:
    template <JSONKind K>
    const std::variant_alternative_t<JSONKindIndex(K), Storage>* Get() const { return std::get_if<JSONKindIndex(K)>(&m_storage); }
    template <JSONKind K>
    std::variant_alternative_t<JSONKindIndex(K), Storage>* Get() { return std::get_if<JSONKindIndex(K)>(&m_storage); }

    template <typename T>
    static Storage MakeInteger(T value)
    {
        if constexpr (std::is_signed_v<T>) {
            if constexpr (sizeof(T) == 1) {
                return Storage(std::in_place_index<JSONKindIndex(JSONKind::Int8)>, static_cast<int8_t>(value));
            } else if constexpr (sizeof(T) == 2) {
                return Storage(std::in_place_index<JSONKindIndex(JSONKind::Int16)>, static_cast<int16_t>(value));
            } else if constexpr (sizeof(T) == 4) {
                return Storage(std::in_place_index<JSONKindIndex(JSONKind::Int32)>, static_cast<int32_t>(value));
            } else {
                static_assert(sizeof(T) == 8);
                return Storage(std::in_place_index<JSONKindIndex(JSONKind::Int64)>, static_cast<int64_t>(value));
            }
        } else {
            if constexpr (sizeof(T) == 1) {
                return Storage(std::in_place_index<JSONKindIndex(JSONKind::UInt8)>, static_cast<uint8_t>(value));
            } else if constexpr (sizeof(T) == 2) {
                return Storage(std::in_place_index<JSONKindIndex(JSONKind::UInt16)>, static_cast<uint16_t>(value));
            } else if constexpr (sizeof(T) == 4) {
                return Storage(std::in_place_index<JSONKindIndex(JSONKind::UInt32)>, static_cast<uint32_t>(value));
            } else {
                static_assert(sizeof(T) == 8);
                return Storage(std::in_place_index<JSONKindIndex(JSONKind::UInt64)>, static_cast<uint64_t>(value));
            }
        }
    }

    Storage m_storage;
};

// Defined here, where JSONValue is complete.
inline size_t JSONObject::Count() const
{
    return m_entries.size();
}

inline bool JSONObject::Empty() const
{
    return m_entries.empty();
}

template <typename... Args>
inline void JSONObject::AppendAbsent(std::string&& key, Args&&... args)
{
    // The common case, a small object with room left, without a call.
    if (m_entries.size() < m_entries.capacity() && m_entries.size() < c_linearLookupLimit) {
        m_entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(key)),
            std::forward_as_tuple(std::forward<Args>(args)...));
        return;
    }
    AppendEntry(std::move(key), JSONValue(std::forward<Args>(args)...));
}

inline JSONObject::const_iterator JSONObject::begin() const
{
    return m_entries.begin();
}

inline JSONObject::const_iterator JSONObject::end() const
{
    return m_entries.end();
}

} // namespace Quendle::Core
