/*
 * Keeps decoded RGBA pixels in one process-wide hash map, under names built from a rising counter.
 * Add checks a picture before it takes a number, so a refused one changes nothing in the store.
 * Find answers a pointer into the map, which holds until that name is removed, even when the table
 * grows.
 */
#include "engine/render/RuntimeTextures.h"

#include "engine/core/Console.h"
#include "engine/render/ArtLibrary.h"

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace Engine {

namespace {

// Marked transparent so that find, together with std::equal_to<>, takes a string_view without
// building a std::string.
struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

struct Store {
    std::unordered_map<std::string, PixelImage, StringHash, std::equal_to<>> pictures;
    std::uint64_t next = 1;
};

Store& TheStore()
{
    static Store store;
    return store;
}

} // namespace

std::string RuntimeTextures::Add(PixelImage image)
{
    // A side below 1 counts as 0, since casting a negative int to size_t would give a huge number.
    // A 2x3 picture needs 2 * 3 * 4 = 24 bytes.
    const std::size_t needed = static_cast<std::size_t>(image.width > 0 ? image.width : 0) *
                               static_cast<std::size_t>(image.height > 0 ? image.height : 0) * 4u;
    if (image.Empty() || image.channels != 4 || image.width > ArtLibrary::c_maxSide ||
        image.height > ArtLibrary::c_maxSide || image.pixels.size() != needed) {
        Console::Error("RuntimeTextures: refused a picture that is empty, not RGBA or too big");
        return {};
    }
    Store& store = TheStore();
    std::string name = std::string(c_prefix) + std::to_string(store.next++);
    store.pictures.emplace(name, std::move(image));
    return name;
}

void RuntimeTextures::Remove(std::string_view name)
{
    Store& store = TheStore();
    if (auto found = store.pictures.find(name); found != store.pictures.end())
        store.pictures.erase(found);
}

const PixelImage* RuntimeTextures::Find(std::string_view name)
{
    Store& store = TheStore();
    auto found = store.pictures.find(name);
    return found != store.pictures.end() ? &found->second : nullptr;
}

std::size_t RuntimeTextures::Count() { return TheStore().pictures.size(); }

} // namespace Engine
