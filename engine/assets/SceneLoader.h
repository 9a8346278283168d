#pragma once
// Loading authored scenes, and checking every authored file.
//
// LoadScene builds the roots of a scene file (Template.h) into the current scene; on any
// fault it adds nothing and answers false with the error (also logged). Component types
// are found by their full dotted names only once registered: RegisterEngineTypes
// registers the engine's own (rect layout, canvas and canvas group, mask, widgets,
// pointer-event relay and event system, scroll view, layout, animator);
// modules register theirs with RegisterTypes<...>() before loading files that name them.
//
// CheckAuthoredFiles parses every authored file below a folder — the ".json" files whose
// "kind" is "scene", "template", "animator" or "clip" (data assets and other files are
// left alone) — by the resource name it has under the resources root, and answers one
// error text per faulty file (empty when all load). Main thread only.

#include "engine/core/GameObject.h"
#include "engine/core/MethodRegistry.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class SceneLoader {
public:
    template <typename... T>
    static void RegisterTypes()
    {
        (static_cast<void>(ComponentTypeOf<T>()), ...);
    }
    static void RegisterEngineTypes();

    static bool LoadScene(std::string_view name, std::string& error);

    // `folder` lies below Resources::Root(); resource names are taken relative to that root.
    static std::vector<std::string> CheckAuthoredFiles(const std::filesystem::path& folder);
};

} // namespace Engine
