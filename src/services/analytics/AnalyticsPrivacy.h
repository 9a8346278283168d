#pragma once
// Attribute keys whose values must never leave the device or reach a log: login tokens,
// session ids, advertising ids, passwords and secrets (matched without regard to case,
// anywhere in the key). The analytics services' desktop halves drop them before an event
// is written to the outbox. Any thread.

#include <string_view>

namespace Quendle::Analytics {

struct AnalyticsPrivacy {
    static bool IsPrivateKey(std::string_view key);
};

} // namespace Quendle::Analytics
