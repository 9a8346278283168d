#pragma once
// The scene component that registers the configured console-log categories: when it is
// created (execution order -31999, right after the frame-time clock and before every
// single-instance component) it attaches a console logger for every entry of its settings
// asset, in list order. With no asset assigned it registers nothing. Main thread only.

#include <memory>
#include <utility>

#include "core/logging/LogConfigCollectionSO.h"
#include "engine/core/Component.h"

namespace Quendle::Core::Logging {

class AutoConsoleLogInitializer : public Engine::Component {
    ENGINE_COMPONENT(AutoConsoleLogInitializer, "Quendle.Core.Logging.AutoConsoleLogInitializer")

public:
    static constexpr int c_executionOrder = -31999;

    AutoConsoleLogInitializer() = default;
    explicit AutoConsoleLogInitializer(std::shared_ptr<const LogConfigCollectionSO> config)
        : m_config(std::move(config))
    {
    }

    // Assigns the settings asset; it takes effect when the component is created.
    void SetConfig(std::shared_ptr<const LogConfigCollectionSO> config) { m_config = std::move(config); }

protected:
    void Awake() override;

private:
    std::shared_ptr<const LogConfigCollectionSO> m_config;
};

} // namespace Quendle::Core::Logging
