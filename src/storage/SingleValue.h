#pragma once
// An entry holding one Value. Setting it records "SSET" (also when it is made attached).
// Main thread.

#include "storage/KeyValue.h"

namespace Quendle::Core::Storage {

class SingleValue final : public KeyValue {
public:
    SingleValue(std::string key, KeyValueStorage* storage, std::shared_ptr<Journal> journal, Value value)
        : KeyValue(std::move(key), storage, std::move(journal))
    {
        Set(std::move(value));
    }

    void Set(Value value);
    const Value& Get() const { return m_value; }

private:
    Value m_value;
};

} // namespace Quendle::Core::Storage
