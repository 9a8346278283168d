#pragma once
// The analytics library's own small key-value records (the session record, call-to-action
// counters). Numeric reads of a value that is not a number throw std::invalid_argument.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quendle::Analytics {

class IAnalyticsStorage {
public:
    virtual ~IAnalyticsStorage() = default;
    virtual std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) = 0;
    virtual float GetFloat(std::string_view key, float defaultValue) = 0;
    virtual double GetDouble(std::string_view key, double defaultValue) = 0;
    virtual std::optional<std::string> GetString(std::string_view key, std::optional<std::string> defaultValue) = 0;
    virtual void SetInt(std::string_view key, std::int32_t value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetDouble(std::string_view key, double value) = 0;
    virtual void SetString(std::string_view key, std::string value) = 0;
    virtual void IncrementInt(std::string_view key, std::int32_t amount) = 0;
    virtual void IncrementFloat(std::string_view key, float amount) = 0;
    virtual void IncrementDouble(std::string_view key, double amount) = 0;
    virtual void Flush() = 0;
};

} // namespace Quendle::Analytics
