/*
 * Loading runs a name through the cached Template::Load, then builds every root of the scene at
 * top level. Checking walks a folder, reads each file's "kind" and passes its resource name to the
 * loader for that kind, without instantiating anything itself. Component types must be registered
 * before either, because parsing looks them up by name and refuses a file that names an unknown
 * one.
 */
#include "engine/assets/SceneLoader.h"

#include "engine/anim/Animator.h"
#include "engine/assets/AnimatorGraphLoader.h"
#include "engine/assets/AuthoredJson.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Console.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace Engine {

void SceneLoader::RegisterEngineTypes()
{
    RegisterTypes<RectTransform, Canvas, CanvasGroup, RectMask, Image, Text, Button, EventTrigger, EventSystem,
                  ScrollView, LayoutElement, VerticalLayoutGroup, HorizontalLayoutGroup, GridLayoutGroup,
                  ContentSizeFitter, Animator>();
}

bool SceneLoader::LoadScene(std::string_view name, std::string& error)
{
    const std::shared_ptr<const Template> scene = Template::Load(name, error);
    // Template::Load accepts both kinds, so the kind is checked here. If loading itself failed,
    // the error it wrote is kept.
    if (scene && !scene->IsScene())
        error = std::string(name) + ": kind: is a template, not a scene";
    // InstantiateAll answers an empty list on a fault. A scene whose list of roots is empty fails
    // here too, with Build's "nothing to build".
    if (!scene || !scene->IsScene() || scene->InstantiateAll(nullptr, error).empty()) {
        Console::Error("SceneLoader: " + error);
        return false;
    }
    return true;
}

std::vector<std::string> SceneLoader::CheckAuthoredFiles(const std::filesystem::path& folder)
{
    std::vector<std::string> errors;
    const std::filesystem::path root = Resources::Root();
    std::vector<std::filesystem::path> files;
    std::error_code walkError;
    for (std::filesystem::recursive_directory_iterator it(folder, walkError), end; !walkError && it != end;
         it.increment(walkError)) {
        if (it->is_regular_file() && it->path().extension() == ".json")
            files.push_back(it->path());
    }
    // Files found before the walk stopped are still checked below.
    if (walkError)
        errors.push_back(folder.string() + ": cannot be walked (" + walkError.message() + ")");
    // Directory iteration has no specified order; sorting keeps the order of the errors stable.
    std::sort(files.begin(), files.end());

    for (const std::filesystem::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        simdjson::dom::parser parser;
        simdjson::dom::element top;
        std::string_view kind;
        if (parser.parse(simdjson::padded_string(text)).get(top) != simdjson::SUCCESS ||
            top["kind"].get(kind) != simdjson::SUCCESS)
            continue;
        // With root "assets", the file "assets/UI/Menu.json" becomes "UI/Menu", the form the
        // loaders take.
        const std::string name = file.lexically_relative(root).replace_extension().generic_string();
        std::string error;
        // A kind that no branch below handles stays loaded and adds no error.
        bool loaded = true;
        if (kind == "scene" || kind == "template")
            loaded = Template::Load(name, error) != nullptr;
        else if (kind == "animator")
            loaded = AnimatorGraphLoader::Load(name, error) != nullptr;
        else if (kind == "clip")
            loaded = AnimatorGraphLoader::LoadClip(name, error) != nullptr;
        if (!loaded)
            errors.push_back(error);
    }
    return errors;
}

} // namespace Engine
