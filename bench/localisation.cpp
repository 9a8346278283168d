// The localisation library's hot paths against what a caller would write by hand: a text
// widget localising a parameterised key with tag replacements (every widget on every
// screen entry and language change), and the start-up load of the base string set (before
// the first frame has its texts). Each measured benchmark reports "x_plain": its time per
// iteration over the hand-written version's, a std::unordered_map with snprintf.

#include <benchmark/benchmark.h>

#include <rapidjson/document.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/pools/FormatArg.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Text.h"
#include "text/localisation/LocalisationManager.h"
#include "text/localisation/UI/LocaliseText.h"

namespace {

using Clock = std::chrono::steady_clock;
using Quendle::Localisation::LocalisationManager;
using Quendle::Localisation::ParameterList;
using Quendle::Localisation::UI::LocaliseText;

const std::filesystem::path c_assets = std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";
const std::filesystem::path c_englishSet = c_assets / "Localisation" / "BaseLocalisation" / "strings_english.json";

// A runtime with the packaged string sets, English chosen, and preferences kept out of the
// player's data folder.
class Scene {
public:
    Scene()
    {
        Engine::Resources::SetRoot(c_assets);
        LocalisationManager::DeviceLanguage::SetOverride(LocalisationManager::DeviceLanguage{"en", "en_US", 10});
        LocalisationManager::SetPreferencesOverride(&m_preferences);
    }
    ~Scene() { LocalisationManager::SetPreferencesOverride(nullptr); }

private:
    Engine::Preferences m_preferences{Engine::FileSystem(std::filesystem::temp_directory_path()),
                                      "zindle-bench-localisation-preferences.json"};
    Engine::Runtime m_runtime{std::make_shared<Engine::VirtualClock>()};
};

// What a caller would write instead: the set's file read with a JSON library into a map.
std::unordered_map<std::string, std::string> PlainLoad()
{
    std::ifstream in(c_englishSet, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    std::unordered_map<std::string, std::string> map;
    const rapidjson::Value& strings = document["fields"]["Strings"];
    map.reserve(strings.Size());
    for (const rapidjson::Value& entry : strings.GetArray()) {
        const rapidjson::Value& fields = entry["fields"];
        map.try_emplace(fields["Key"].GetString(), fields["Value"].GetString());
    }
    return map;
}

void ReplaceAll(std::string& text, const std::string& tag, const std::string& value)
{
    for (std::size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + value.size()))
        text.replace(at, tag.size(), value);
}

std::unordered_map<std::string, double>& Baselines()
{
    static std::unordered_map<std::string, double> s_baselines;
    return s_baselines;
}

template <class F>
void Measure(benchmark::State& state, const std::string& name, bool isBaseline, F&& body)
{
    const Clock::time_point start = Clock::now();
    for (auto _ : state)
        body();
    const double perIteration =
        std::chrono::duration<double, std::nano>(Clock::now() - start).count() / static_cast<double>(state.iterations());
    if (isBaseline)
        Baselines()[name] = perIteration;
    else if (const auto found = Baselines().find(name); found != Baselines().end() && found->second > 0.0)
        state.counters["x_plain"] = perIteration / found->second;
}

void BM_PlainLocalise(benchmark::State& state)
{
    const std::unordered_map<std::string, std::string> map = PlainLoad();
    // The hand-written version keeps printf formats next to the map.
    const std::unordered_map<std::string, std::string> formats{
        {"ID_LEADERBOARD_NOTICE_UP_PLACES", "You moved up %d places to place %d!"}};
    std::string shown;
    int places = 0;
    Measure(state, "localise", true, [&] {
        const auto found = formats.find("ID_LEADERBOARD_NOTICE_UP_PLACES");
        char buffer[256];
        std::snprintf(buffer, sizeof(buffer), found->second.c_str(), ++places % 9 + 2, 4);
        std::string text = buffer;
        ReplaceAll(text, "place", map.at("ID_TIME_MINUTE"));
        ReplaceAll(text, "up", "down");
        shown = std::move(text);
        benchmark::DoNotOptimize(shown);
    });
}
BENCHMARK(BM_PlainLocalise);

void BM_LocaliseTextLocalise(benchmark::State& state)
{
    Scene scene;
    Engine::GameObject& label = Engine::GameObject::Create("label");
    Engine::Text& text = label.AddComponent<Engine::Text>();
    LocaliseText& widget = label.AddComponent<LocaliseText>();
    widget.AddReplacement("place", "ID_TIME_MINUTE", true);
    widget.AddReplacement("up", "down", false);
    int places = 0;
    Measure(state, "localise", false, [&] {
        widget.SetText("ID_LEADERBOARD_NOTICE_UP_PLACES", ParameterList{++places % 9 + 2, 4});
        benchmark::DoNotOptimize(text.text());
    });
}
BENCHMARK(BM_LocaliseTextLocalise);

void BM_PlainStartUpLoad(benchmark::State& state)
{
    Measure(state, "load", true, [&] {
        std::unordered_map<std::string, std::string> map = PlainLoad();
        benchmark::DoNotOptimize(map);
    });
}
BENCHMARK(BM_PlainStartUpLoad);

void BM_ManagerStartUpLoad(benchmark::State& state)
{
    Scene scene;
    Measure(state, "load", false, [&] {
        // A cold start: nothing cached, the manifest and the English set read from disk.
        Engine::DataAssets::UnloadAll();
        LocalisationManager* manager = LocalisationManager::Instance();
        benchmark::DoNotOptimize(manager->Translate("ID_MENU_PLAY"));
        Engine::DestroyImmediate(manager->gameObject());
    });
}
BENCHMARK(BM_ManagerStartUpLoad);

} // namespace
