/*
 * Builds a throwaway localisation setup for each test and takes it down again. The fixture's
 * constructor makes a temporary folder, points the global resources root, the preferences and the
 * device language at test data, and writes a small English and Spanish string set; the destructor
 * puts back or clears these globals. Tests rewrite resources through the JSON helpers, then start
 * work on the host component. Nothing moves on by itself: time passes only when Frames advances
 * the virtual clock and steps the runtime, which Await and Run do until their coroutine reports an
 * end or the frame limit is spent.
 */
#pragma once
// Shared fixture for the localisation tests: a runtime on a virtual clock, a resources root
// holding small string sets written by the test, private stored preferences, a chosen device
// language, and helpers that run frame-stepped work to its end.

#include "core/async/AsyncOperation.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/Resources.h"
#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Preferences.h"
#include "text/localisation/LocalisationManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace LocalisationTests {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Keys and values go into the JSON exactly as given, without escaping, so they must not hold
// quotes, backslashes or raw line breaks.
inline std::string StringSetJson(const Entries& entries)
{
    std::string json = R"({"type": "Quendle.Localisation.Definitions.StringTableData", "fields": {"Strings": [)";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            json += ",";
        json += R"({"type": "Quendle.Localisation.StringTableEntry", "fields": {"Key": ")" + entries[i].first
            + R"(", "Value": ")" + entries[i].second + R"("}})";
    }
    return json + "]}}";
}

// The type is only the last part of the manifest's type name; the namespace prefix is added here.
inline std::string ManifestJson(std::string_view type, int sortingOrder, const std::vector<std::string>& languages)
{
    std::string json = R"({"type": "Quendle.Localisation.)" + std::string(type) + R"(", "fields": {"SortingOrder": )"
        + std::to_string(sortingOrder) + R"(, "SupportedLanguages": [)";
    for (std::size_t i = 0; i < languages.size(); ++i) {
        if (i > 0)
            json += ",";
        json += R"({"type": "Quendle.Localisation.SupportedLanguage", "fields": {"Language": ")" + languages[i]
            + R"("}})";
    }
    return json + "]}}";
}

class Host : public Engine::Component {
    ENGINE_COMPONENT(Host, "Tests.LocalisationHost")
};

// The shared pointer is taken by value so that the coroutine's own frame keeps the operation alive
// while it is suspended.
inline Engine::Task AwaitResult(std::shared_ptr<Quendle::Core::Async::AsyncOperation<bool>> operation,
                                std::optional<bool>& result)
{
    co_await *operation;
    result = operation->Data();
}

// The flag is set only after the inner task has finished, which is how Run tells an end from a
// timeout.
inline Engine::Task RunToEnd(Engine::Task work, bool& done)
{
    co_await std::move(work);
    done = true;
}

class LocalisationTest : public ::testing::Test {
protected:
    using Manager = Quendle::Localisation::LocalisationManager;

    LocalisationTest()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zindle-loc-XXXXXX").native();
        // mkdtemp replaces the X characters in place, so the folder name is read from the pattern
        // only after this call.
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_folder = pattern;
        // The old root is saved before it is replaced, and assets are unloaded after the switch so
        // that none loaded from the earlier root is served to this test.
        m_previousRoot = Engine::Resources::Root();
        Engine::Resources::SetRoot(m_folder / "resources");
        Engine::DataAssets::UnloadAll();
        m_preferences = std::make_unique<Engine::Preferences>(Engine::FileSystem(m_folder / "data"), "preferences.json");
        Manager::SetPreferencesOverride(m_preferences.get());
        SetDevice("en", "en_GB");
        WriteBase({"english", "spanish"}, {{"ID_PLAY", "Play"}, {"ID_SCORE", "Score: {0}"}, {"ID_ONLY_EN", "only"}},
                  {{"ID_PLAY", "Jugar"}, {"ID_SCORE", "Puntos: {0}"}});
    }

    ~LocalisationTest() override
    {
        // The runtime goes first, while the preferences and overrides it may use still stand. The
        // preferences override is a raw pointer to a member that dies after this body, so it has
        // to be cleared here.
        m_runtime.reset();
        Manager::SetPreferencesOverride(nullptr);
        Manager::DeviceLanguage::SetOverride(std::nullopt);
        Engine::DataAssets::UnloadAll();
        Engine::Resources::SetRoot(m_previousRoot);
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    void SetDevice(std::string language, std::string locale)
    {
        // Worked out before the two strings are moved from; inside the braces below it would come
        // after the moves and see emptied strings.
        const int systemLanguage = Manager::SystemLanguageFromCode(language, locale);
        Manager::DeviceLanguage::SetOverride(Manager::DeviceLanguage{std::move(language), std::move(locale), systemLanguage});
    }

    void WriteResource(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = m_folder / "resources" / (name + ".json");
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // anything loads it.
        std::ofstream(path) << text;
    }

    void WriteBase(const std::vector<std::string>& languages, const Entries& english, const Entries& spanish)
    {
        WriteResource("Localisation/BaseLocalisation/BaseLocalisationManifest",
                      ManifestJson("LocalisationBaseManifest", 1, languages));
        WriteResource("Localisation/BaseLocalisation/strings_english", StringSetJson(english));
        WriteResource("Localisation/BaseLocalisation/strings_spanish", StringSetJson(spanish));
    }

    Manager& TheManager() { return *Manager::Instance(); }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Time moves before the step, so the frame sees the new time. Fifty frames make one
            // virtual second.
            m_clock->Advance(0.02);
            m_runtime->Step();
        }
    }

    // Awaits the operation from a task, giving it at most `limit` frames.
    std::optional<bool> Await(std::shared_ptr<Quendle::Core::Async::AsyncOperation<bool>> operation, int limit = 20)
    {
        // Stays empty on a timeout, which keeps that apart from an operation that ended with
        // false.
        std::optional<bool> result;
        m_host.StartCoroutine(AwaitResult(std::move(operation), result));
        for (int i = 0; i < limit && !result; ++i)
            Frames(1);
        return result;
    }

    // Runs a routine to its end; false when it did not end within `limit` frames.
    bool Run(Engine::Task work, int limit = 30)
    {
        bool done = false;
        m_host.StartCoroutine(RunToEnd(std::move(work), done));
        for (int i = 0; i < limit && !done; ++i)
            Frames(1);
        return done;
    }

    std::filesystem::path m_folder;
    std::filesystem::path m_previousRoot;
    std::unique_ptr<Engine::Preferences> m_preferences;
    // Members are initialised in this order: the runtime is built from the clock, and the host
    // object is created once the runtime exists.
    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    std::unique_ptr<Engine::Runtime> m_runtime = std::make_unique<Engine::Runtime>(m_clock);
    Host& m_host = Engine::GameObject::Create("host").AddComponent<Host>();
};

} // namespace LocalisationTests
