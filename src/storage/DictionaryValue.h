#pragma once
// An entry holding a map from text to Value, in no particular order.
//
// Every mutator checks its arguments first (adding a key that holds a different value raises
// std::invalid_argument, the caller's mistake, and records nothing), then records its command
// when attached, then changes the map. Adding or setting a value equal to the stored one
// records nothing. Main thread.

#include "storage/KeyValue.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quendle::Core::Storage {

class DictionaryValue final : public KeyValue {
public:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    using Map = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;
    using Pair = std::pair<std::string, Value>;

    // An empty map; records nothing.
    DictionaryValue(std::string key, KeyValueStorage* storage, std::shared_ptr<Journal> journal)
        : KeyValue(std::move(key), storage, std::move(journal))
    {
    }
    // Records "DBLK" [key 1, value 1, ...] when attached, then adds every pair; a repeated key
    // raises std::invalid_argument before anything is recorded.
    DictionaryValue(std::string key, KeyValueStorage* storage, std::shared_ptr<Journal> journal,
                    std::span<const Pair> pairs);
    DictionaryValue(std::string key, KeyValueStorage* storage, std::shared_ptr<Journal> journal,
                    std::vector<Pair>&& pairs);
    // `items` alternate key, value; records "DBLK" with them exactly as given, then adds the
    // pairs (keys read as text); a trailing unpaired item is ignored.
    DictionaryValue(std::string key, KeyValueStorage* storage, std::shared_ptr<Journal> journal,
                    std::span<const Value> items);

    // None when absent.
    const Value* Get(std::string_view key) const;
    // The payload as a T, none when absent or without payload; a payload of another type
    // raises InvalidCastError.
    template <ValuePayloadType T>
    std::optional<T> Get(std::string_view key) const
    {
        const Value* value = Get(key);
        if (value == nullptr || std::holds_alternative<std::monostate>(value->Data())) {
            return std::nullopt;
        }
        const T* payload = std::get_if<T>(&value->Data());
        if (payload == nullptr) {
            throw InvalidCastError("stored value is not of the requested type");
        }
        return *payload;
    }
    template <ValuePayloadType T>
    T Get(std::string_view key, T defaultValue) const
    {
        if (Get(key) == nullptr) {
            return defaultValue;
        }
        std::optional<T> value = Get<T>(key);
        return value ? std::move(*value) : T{};
    }
    bool TryGetValue(std::string_view key, Value& value) const;
    // False with none when absent; otherwise true with the payload as a T (none for a value
    // without payload). A payload of another type raises InvalidCastError.
    template <ValuePayloadType T>
    bool TryGetValue(std::string_view key, std::optional<T>& value) const
    {
        value.reset();
        if (Get(key) == nullptr) {
            return false;
        }
        value = Get<T>(key);
        return true;
    }
    bool ContainsKey(std::string_view key) const { return m_collection.find(key) != m_collection.end(); }
    // True when the key is present and holds a value equal to `pair.second`.
    bool Contains(const Pair& pair) const;

    void Add(std::string_view key, Value value);
    void Add(const Pair& pair) { Add(pair.first, pair.second); }
    // The index setter: records "DADD" unless the key already holds an equal value, then stores.
    void Set(std::string_view key, Value value);
    // Records "DREM" only when something was removed.
    bool Remove(std::string_view key);
    bool Remove(const Pair& pair);
    // Records "DCLR" even when already empty.
    void Clear();

    std::int32_t Count() const { return static_cast<std::int32_t>(m_collection.size()); }
    const Map& Items() const { return m_collection; }
    auto begin() const { return m_collection.begin(); }
    auto end() const { return m_collection.end(); }

private:
    // Records the pairs as "DBLK" when that writes anything, then holds `built`.
    void Adopt(std::span<const Pair> pairs, Map&& built);
    [[noreturn]] static void Duplicate();

    Map m_collection;
};

} // namespace Quendle::Core::Storage
