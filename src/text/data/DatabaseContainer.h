#pragma once
// The base of every data container: a table that fills itself from one packaged text
// resource. The registry (Database) owns its containers, calls Load() on every one of them
// and only then Initialise() on every one, so that a container can resolve references into
// the others. Not copyable; main thread only.

#include <string>
#include <utility>

namespace Data {

class DatabaseContainer {
public:
    DatabaseContainer() = default;
    virtual ~DatabaseContainer() = default;
    DatabaseContainer(const DatabaseContainer&) = delete;
    DatabaseContainer& operator=(const DatabaseContainer&) = delete;

    // The resource name the container loads, such as "Data/strings_english".
    const std::string& TextResource() const { return m_textResource; }
    void SetTextResource(std::string textResource) { m_textResource = std::move(textResource); }

    virtual void Load() = 0;
    virtual void Initialise() {}

private:
    std::string m_textResource;
};

} // namespace Data
