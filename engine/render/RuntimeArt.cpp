/*
 * Keeps encoded pictures in one process-wide map, keyed by a name made from a counter that goes up
 * with each Add. Find looks a name up without copying, so the pointer it answers belongs to the
 * store.
 */
#include "engine/render/RuntimeArt.h"

#include <map>

namespace Engine {

namespace {

struct Store {
    std::map<std::string, RuntimeArt::Picture, std::less<>> pictures;
    std::uint64_t next = 1;
};

Store& TheStore()
{
    static Store s_store;
    return s_store;
}

} // namespace

std::string RuntimeArt::Add(Format format, std::vector<std::uint8_t> bytes)
{
    Store& store = TheStore();
    std::string name = std::string(c_prefix) + std::to_string(store.next++);
    store.pictures.emplace(name, Picture{format, std::move(bytes)});
    return name;
}

void RuntimeArt::Remove(std::string_view name)
{
    Store& store = TheStore();
    if (auto found = store.pictures.find(name); found != store.pictures.end())
        store.pictures.erase(found);
}

const RuntimeArt::Picture* RuntimeArt::Find(std::string_view name)
{
    Store& store = TheStore();
    const auto found = store.pictures.find(name);
    // Map nodes do not move, so this stays valid through other Adds and Removes, until this name
    // is removed.
    return found != store.pictures.end() ? &found->second : nullptr;
}

std::size_t RuntimeArt::Count() noexcept { return TheStore().pictures.size(); }

} // namespace Engine
