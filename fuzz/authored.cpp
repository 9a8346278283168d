// Reads arbitrary bytes as an authored template or scene, animator graph and clip, and
// builds what parses. Nothing may crash, hang or throw out of the loaders.

#include "engine/anim/Animator.h"
#include "engine/assets/AnimatorGraphLoader.h"
#include "engine/assets/SceneLoader.h"
#include "engine/assets/Template.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input and kept for all later ones, so whatever an input creates has to be
    // destroyed before returning.
    static Engine::Runtime* s_runtime = [] {
        Engine::Console::SetSink([](Engine::ConsoleSeverity, std::string_view) { });
        Engine::SceneLoader::RegisterEngineTypes();
        return new Engine::Runtime(std::make_shared<Engine::VirtualClock>());
    }();
    (void)s_runtime;

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    // The same bytes go to each loader in turn, whether or not an earlier one accepted them.
    if (const auto parsed = Engine::Template::Parse(text, "fuzz", error)) {
        // Roots are destroyed at once so that objects do not pile up from input to input.
        for (Engine::GameObject* root : parsed->InstantiateAll(nullptr, error))
            Engine::DestroyImmediate(*root);
    }
    if (const auto graph = Engine::AnimatorGraphLoader::Parse(text, "fuzz", error)) {
        Engine::GameObject& holder = Engine::GameObject::Create("Animated");
        // One update of 0.5 makes the animator run the parsed graph, beyond just loading it.
        holder.AddComponent<Engine::Animator>(graph).Update(0.5f);
        Engine::DestroyImmediate(holder);
    }
    // The result is dropped: only a crash, hang or exception counts here.
    Engine::AnimatorGraphLoader::ParseClip(text, "fuzz", error);
    return 0;
}
