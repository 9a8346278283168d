/*
 * Keeps a table from template names to builder functions and makes copies by calling the builder
 * found. Names must be registered before they are instantiated.
 */
#include "ui/flow/ScreenTemplates.h"

#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/ui/ScrollView.h"

#include <map>
#include <string>

namespace ScreenTemplates {

namespace {

std::map<std::string, Builder, std::less<>>& Registry()
{
    // Created on first use, so registering works even during static initialisation.
    static std::map<std::string, Builder, std::less<>> registry;
    return registry;
}

} // namespace

void Register(std::string_view name, Builder builder) { Registry()[std::string(name)] = builder; }

bool Exists(std::string_view name) { return Registry().find(name) != Registry().end(); }

Engine::GameObject* Instantiate(std::string_view name, Engine::GameObject& parent, int index)
{
    const auto found = Registry().find(name);
    // A name registered with a null builder is treated like an unknown one.
    if (found == Registry().end() || found->second == nullptr) {
        Engine::Console::Error("No screen template named \"" + std::string(name) + "\".");
        return nullptr;
    }
    Engine::GameObject& made = found->second(parent);
    // The builder appends the copy as last child, so only an index of 0 or more needs a move.
    if (index >= 0)
        made.SetSiblingIndex(static_cast<std::size_t>(index));
    return &made;
}

void SetVerticalScroll(Engine::GameObject* node, float position)
{
    if (node == nullptr)
        return;
    if (Engine::ScrollView* scroll = node->GetComponent<Engine::ScrollView>())
        scroll->SetVerticalNormalisedPosition(position);
}

} // namespace ScreenTemplates
