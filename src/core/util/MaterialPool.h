#pragma once
// Materials kept for reuse, one stack per shader.
//
// Get hands out a kept material of the shader (dropping kept ones that were destroyed
// meanwhile) or makes a new one; Release keeps a material on its shader's stack. Nothing
// checks for a material released twice. Static, process-wide; main thread only.

#include "engine/render/Material.h"

#include <map>
#include <memory>
#include <vector>

namespace Quendle::Core {

class MaterialPool {
public:
    MaterialPool() = delete;

    static std::shared_ptr<Engine::Material> Get(const std::shared_ptr<const Engine::Shader>& shader);
    static void Release(const std::shared_ptr<Engine::Material>& material);

    static std::map<std::shared_ptr<const Engine::Shader>, std::vector<std::shared_ptr<Engine::Material>>,
                    std::owner_less<>>
        s_materialPoolDictionary;
};

} // namespace Quendle::Core
