#pragma once
// The process-wide registry of data containers, reached by the container's type.
//
// Instance() creates the registry on first use: it registers the game string table
// (constructing it picks the language and hands the backend connection its Accept-Language
// value, so the connection must be registered before the first use), stores itself, then
// loads every container and afterwards initialises every container, in registration order.
// A container whose Load or Initialise fails is logged and left as far as it got; the
// failure never escapes to the caller, and the registry is never loaded again. The
// registry owns its containers and lives until the process ends. Main thread only; the
// lazy creation is not guarded against concurrent first use.

#include <memory>
#include <stdexcept>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "text/data/DatabaseContainer.h"

namespace Data {

class Database {
public:
    using ContainerEntry = std::pair<std::type_index, std::shared_ptr<DatabaseContainer>>;
    // Keyed by the container's own type; iteration is in registration order.
    using ContainerMap = std::vector<ContainerEntry>;

    static Database& Instance();

    // A registry over the given containers, not loaded yet (the game uses Instance()).
    explicit Database(ContainerMap containers);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The container registered under T, or nullptr. An entry under T that is not a T is a
    // programming error (std::bad_cast).
    template <class T>
    T* GetData() const;

    // Load() of every container, then Initialise() of every container.
    void Load();

    const ContainerMap& DataContainers() const { return m_dataContainers; }
    void SetDataContainers(ContainerMap containers) { m_dataContainers = std::move(containers); }

private:
    static Database* s_instance;

    ContainerMap m_dataContainers;
};

template <class T>
T* Database::GetData() const
{
    for (const ContainerEntry& entry : m_dataContainers) {
        if (entry.first == std::type_index(typeid(T))) {
            T* container = dynamic_cast<T*>(entry.second.get());
            if (container == nullptr) {
                throw std::bad_cast();
            }
            return container;
        }
    }
    return nullptr;
}

} // namespace Data
