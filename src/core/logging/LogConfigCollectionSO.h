#pragma once
// The console-log settings asset: the configured categories in authored order. A plain
// data record; the initialiser registers its entries when the scene starts.

#include <utility>
#include <vector>

#include "core/logging/ConsoleLogConfig.h"

namespace Quendle::Core::Logging {

class LogConfigCollectionSO {
public:
    LogConfigCollectionSO() = default;
    explicit LogConfigCollectionSO(std::vector<ConsoleLogConfig> allConfigs) : m_allConfigs(std::move(allConfigs)) {}

    const std::vector<ConsoleLogConfig>& AllConfigs() const { return m_allConfigs; }

private:
    std::vector<ConsoleLogConfig> m_allConfigs;
};

} // namespace Quendle::Core::Logging
