/*
 * Creates the process's registry on first access and drives its containers through loading.
 * Instance stores the pointer before it calls Load, so a container that asks for Instance while
 * loading gets this same registry. Load runs each step through one lambda that turns an exception
 * into a log line.
 */
#include "text/data/Database.h"

#include <exception>
#include <string>

#include "text/data/DataLog.h"
#include "text/data/StringTableData.h"

namespace Data {

Database* Database::s_instance = nullptr;

Database& Database::Instance()
{
    if (s_instance == nullptr) {
        ContainerMap containers;
        // The container is constructed while s_instance is still null, so its constructor must not
        // call Instance.
        containers.emplace_back(std::type_index(typeid(StringTableData)), std::make_shared<StringTableData>());
        // Stored before loading: a load that goes wrong leaves the registry as far as it got
        // rather than trying again on every lookup.
        s_instance = new Database(std::move(containers));
        s_instance->Load();
    }
    return *s_instance;
}

Database::Database(ContainerMap containers) : m_dataContainers(std::move(containers)) {}

void Database::Load()
{
    const auto run = [](const ContainerEntry& entry, const char* step, auto&& action) {
        try {
            action(*entry.second);
        } catch (const std::exception& error) {
            DataLog::Error("{0} failed: {1}", std::string(step) + " of data container " + entry.first.name(),
                           error.what());
        }
    };
    for (const ContainerEntry& entry : m_dataContainers) {
        run(entry, "Load", [](DatabaseContainer& container) { container.Load(); });
    }
    // A container whose Load threw still gets Initialise, so Initialise must cope with a partly
    // filled table.
    for (const ContainerEntry& entry : m_dataContainers) {
        run(entry, "Initialise", [](DatabaseContainer& container) { container.Initialise(); });
    }
}

} // namespace Data
