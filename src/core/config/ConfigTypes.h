#pragma once
// Registers the settings asset types of the core with the engine's data-asset registry, so
// authored files can name them. Called by the configuration assets before their first
// load; safe to call again and from any thread.

namespace Quendle::Core {

class ConfigTypes {
public:
    static void Register();
};

} // namespace Quendle::Core
