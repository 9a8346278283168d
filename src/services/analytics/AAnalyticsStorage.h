#pragma once
// The common half of the analytics storage components: every read and write goes through
// one process-wide cache shared by all storage components. A read that misses asks the
// back end (LoadValue) once and caches what it answers; writes touch the cache only, and
// Flush (the back end's) writes every cached value to durable storage.
//
// Conversions on read: numbers convert to the asked type (rounding halves to even); a
// cached text converts when it is a decimal number and otherwise throws
// std::invalid_argument, which reaches the caller. GetString gives a number's decimal text,
// and a save-store value's text only when it holds text. Main thread only, no locks.

#include "engine/core/Component.h"
#include "services/analytics/IAnalyticsStorage.h"
#include "storage/Value.h"

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace Quendle::Analytics {

class AAnalyticsStorage : public Engine::Component, public IAnalyticsStorage {
public:
    // monostate: a text read whose default was none and that the store did not hold.
    using CachedValue = std::variant<std::monostate, std::int32_t, float, double, std::string, Core::Storage::Value>;
    // Insertion-ordered, so a flush writes keys in the order they were first cached.
    using Cache = std::vector<std::pair<std::string, CachedValue>>;

    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) override;
    float GetFloat(std::string_view key, float defaultValue) override;
    double GetDouble(std::string_view key, double defaultValue) override;
    std::optional<std::string> GetString(std::string_view key, std::optional<std::string> defaultValue) override;
    void SetInt(std::string_view key, std::int32_t value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetDouble(std::string_view key, double value) override;
    void SetString(std::string_view key, std::string value) override;
    void IncrementInt(std::string_view key, std::int32_t amount) override;
    void IncrementFloat(std::string_view key, float amount) override;
    void IncrementDouble(std::string_view key, double amount) override;

    // The shared cache (tests clear it to stand for a new process).
    static Cache& CachedValues();

protected:
    enum class Kind { Int32, Float, Double, Text };
    // Reads one value from durable storage, or answers the default.
    virtual CachedValue LoadValue(std::string_view key, Kind kind, const CachedValue& defaultValue) = 0;

private:
    const CachedValue& Lookup(std::string_view key, Kind kind, CachedValue defaultValue);
    static void Store(std::string_view key, CachedValue value);
};

} // namespace Quendle::Analytics
