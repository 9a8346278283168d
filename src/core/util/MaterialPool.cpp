/*
 * Recycles materials through a static map of stacks: Release files a material under the shader it
 * reports, and Get takes the newest one back from there.
 */
#include "core/util/MaterialPool.h"

namespace Quendle::Core {

// Keys are compared by shared ownership, and as shared pointers they keep their shader alive while
// the entry exists.
std::map<std::shared_ptr<const Engine::Shader>, std::vector<std::shared_ptr<Engine::Material>>, std::owner_less<>>
    MaterialPool::s_materialPoolDictionary;

std::shared_ptr<Engine::Material> MaterialPool::Get(const std::shared_ptr<const Engine::Shader>& shader)
{
    if (auto found = s_materialPoolDictionary.find(shader); found != s_materialPoolDictionary.end()) {
        std::vector<std::shared_ptr<Engine::Material>>& stack = found->second;
        while (!stack.empty()) {
            // Popped before it is tested, so a destroyed material leaves the stack too.
            std::shared_ptr<Engine::Material> material = std::move(stack.back());
            stack.pop_back();
            if (material != nullptr && !material->IsDestroyed())
                return material;
        }
    }
    return std::make_shared<Engine::Material>(shader);
}

void MaterialPool::Release(const std::shared_ptr<Engine::Material>& material)
{
    if (material == nullptr)
        return;
    s_materialPoolDictionary[material->shader()].push_back(material);
}

} // namespace Quendle::Core
