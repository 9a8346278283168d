#pragma once
// Analytics storage kept in the save store (KeyValueStorage). Integers and floats are
// stored as such; doubles as their round-trip text (a stored text that is not a number
// reads as 0); text as text. Every Flush writes every cached key again, also the ones only
// read, then flushes the save store once. Main thread only.

#include "services/analytics/AAnalyticsStorage.h"

namespace Quendle::Analytics {

class KVSAnalyticsStorage final : public AAnalyticsStorage {
    ENGINE_COMPONENT(KVSAnalyticsStorage, "Quendle.Analytics.KVSAnalyticsStorage")

public:
    void Flush() override;

protected:
    CachedValue LoadValue(std::string_view key, Kind kind, const CachedValue& defaultValue) override;
};

} // namespace Quendle::Analytics
