// Zindle's entry point: parses the command line, prepares the platform, boots the scene and
// runs the frame loop until the player quits (window close, Ctrl-C) or --frames is reached.
// Leaving always goes through the same close sequence (pause, focus lost, quit), because
// pause is where the game writes its state.

#include "online/social/DesktopFacebookSdk.h"
#include "backend/transport/ConnectionConfig.h"
#include "backend/transport/ServerAddress.h"
#include "core/config/BuildIdentity.h"
#include "core/config/ProjectConfig.h"
#include "core/config/StorageConfig.h"
#include "core/logging/AutoConsoleLogInitializer.h"
#include "core/logging/ConsoleLog.h"
#include "core/logging/Log.h"
#include "core/platform/Application.h"
#include "core/platform/NetworkState.h"
#include "core/platform/Parameters.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioMixer.h"
#include "game/round/GameController.h"
#include "text/LanguageSwitch.h"
#include "ui/audio/AudioController.h"
#include "ui/flow/BackKey.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "services/ads/HouseAdvertView.h"
#include "services/analytics/AnalyticsSetup.h"
#include "services/crashreports/FirebaseInit.h"
#include "ui/flow/CorvaneServerSelector.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/DesktopAlertView.h"
#include "engine/platform/DesktopWebView.h"
#include "engine/platform/DesktopLifecycle.h"
#include "engine/platform/DesktopParametersPlugin.h"
#include "engine/platform/DesktopPlatform.h"
#include "engine/platform/DesktopWindow.h"
#include "engine/platform/PlatformOptions.h"
#include "engine/render/FrameCapture.h"
#include "engine/render/Renderer.h"
#include "engine/core/Clock.h"
#include "ui/flow/GameScene.h"
#include "ui/flow/JourneyPlayer.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>

namespace {

// Printed to stdout for --help, which exits with 0, and to stderr below the message when an option
// is wrong, which exits with 2.
constexpr const char* c_usage =
    "Usage: zindle [options]\n"
    "\n"
    "  --help            show this text and exit\n"
    "  --headless        run without a window (links are recorded, not opened)\n"
    "  --frames N        run N frames, then quit as if the window was closed\n"
    "  --data-dir DIR    keep the save file and preferences in DIR\n"
    "                    (default: $XDG_DATA_HOME/zindle or ~/.local/share/zindle)\n"
    "  --offline         behave as if there were no network\n"
    "  --seed N          seed the game's random generator with N\n"
    "  --autoplay        a scripted player plays two rounds through the screens, then quits\n"
    "                    (on virtual time with --headless; with --capture DIR it saves a\n"
    "                    picture of every screen there)\n"
    "  --verbose         show every log line in the terminal, not only warnings and errors\n"
    "                    (every line always goes to zindle.log in the data folder)\n"
    "  --capture DIR     draw every frame (offscreen when headless) and save the last\n"
    "                    one as DIR/final.png when the game quits\n"
    "  --language NAME   show the game in NAME instead of the device's language: english,\n"
    "                    french, german, japanese, russian, thai ... (an unknown NAME lists\n"
    "                    them all)\n"
    "  --server URL      talk to the backend at URL instead of the production server: https,\n"
    "                    or http on this machine (127.0.0.1, [::1], localhost); the\n"
    "                    environment variable ZINDLE_SERVER does the same (this option wins)\n";

// Sets both the virtual clock's step and the sleep deadlines of the windowless loop: 1 / 60 s,
// about 16.7 ms a frame.
constexpr double c_framesPerSecond = 60.0;
// The log file in the data folder; when full it becomes zindle.log.1.
constexpr const char* c_logFileName = "zindle.log";

// What the command line asked for. An empty optional means the option was not given, so --seed 0
// and --frames 0 stay distinct from no option. A non-empty error ends the parse and makes main
// exit with 2.
struct GameOptions {
    bool help = false;
    bool autoplay = false;
    bool verbose = false;
    std::optional<long long> frames;
    std::optional<std::uint32_t> seed;
    std::optional<std::string> capture;
    std::optional<std::string> language;
    std::optional<std::string> server;
    std::optional<std::string> socialAccount;
    std::string error;
};

// Accepts the text only when the whole of it is one number in T's range. "12x" fails because the
// parse stops at the x, and empty text, a leading space or plus sign, and overflow fail too. On
// failure the value may still have been written (12 for "12x"), so callers must go by the result.
template <typename T>
bool ParseNumber(std::string_view text, T& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// Reads the switches the platform layer left over.
GameOptions ParseGameOptions(const std::vector<std::string>& arguments)
{
    GameOptions options;
    // The first error ends the loop, so it is the one reported and later arguments are not looked
    // at.
    for (std::size_t i = 0; i < arguments.size() && options.error.empty(); ++i) {
        std::string_view argument = arguments[i];
        std::string_view value;
        bool hasValue = false;
        // Splits "--name=value" at the first equals sign only, so a value such as a URL may
        // contain further ones.
        if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
            argument = argument.substr(0, equals);
            hasValue = true;
        }
        // Yields the inline value if there was one, otherwise consumes the next argument by
        // advancing i, which keeps the loop from reading it as an option. The view points into the
        // arguments, so values that are kept are copied into strings.
        const auto takeValue = [&]() -> bool {
            if (hasValue) {
                return true;
            }
            if (i + 1 < arguments.size()) {
                value = arguments[++i];
                return true;
            }
            options.error = std::string(argument) + " needs a value";
            return false;
        };

        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--autoplay") {
            options.autoplay = true;
        } else if (argument == "--verbose") {
            options.verbose = true;
        } else if (argument == "--frames") {
            long long frames = 0;
            // When the value is missing, takeValue has already set its own error and the short
            // circuit keeps that message. The assignment below then stores 0, which does no harm
            // because main stops on any error.
            if (takeValue() && (!ParseNumber(value, frames) || frames < 0)) {
                options.error = "--frames needs a whole number of frames, 0 or more";
            }
            options.frames = frames;
        } else if (argument == "--capture") {
            if (takeValue()) {
                options.capture = std::string(value);
            }
        } else if (argument == "--language") {
            if (takeValue()) {
                const std::vector<std::string> names = Quendle::Localisation::LanguageSwitch::Names();
                // The name is checked here, by exact match, so that a wrong one ends the program
                // with the list of names before anything has been started.
                if (std::find(names.begin(), names.end(), value) == names.end()) {
                    options.error = "unknown language " + std::string(value) + "; --language takes one of";
                    // The first name follows a space and the others a comma, giving "takes one of
                    // english, french".
                    for (const std::string& name : names)
                        options.error += (name == names.front() ? " " : ", ") + name;
                } else {
                    options.language = std::string(value);
                }
            }
        } else if (argument == "--server") {
            // Only stored here. main checks the address, because it may come from the environment
            // instead and both sources must pass the same test.
            if (takeValue()) {
                options.server = std::string(value);
            }
        } else if (argument == "--social-account") {
            if (takeValue()) {
                // Catches "--social-account=", where a value was given but is empty, which
                // takeValue accepts.
                if (value.empty())
                    options.error = "--social-account needs an account name";
                options.socialAccount = std::string(value);
            }
        } else if (argument == "--seed") {
            // The unsigned 32-bit type sets the range: both "-1" and "4294967296" fail to parse.
            std::uint32_t seed = 0;
            if (takeValue() && !ParseNumber(value, seed)) {
                options.error = "--seed needs a whole number from 0 to 4294967295";
            }
            options.seed = seed;
        } else {
            // Quotes the argument as it was typed, including the "=value" part that was cut off
            // above.
            options.error = "unknown option " + std::string(arguments[i]);
        }
    }
    return options;
}

// The first scene: the console-log initialiser, then the long-lived services in the order
// the game brings them up. The first use of the device parameters counts this session in
// the save store, which opens, replays and compacts the save file.
void BuildBootScene()
{
    // Comes before the services so that the console-log initialiser is in place when they start.
    Engine::GameObject& logging = Engine::GameObject::Create("ConsoleLog");
    logging.AddComponent<Quendle::Core::Logging::AutoConsoleLogInitializer>();

    Quendle::Core::Application::Instance();
    Quendle::Core::NetworkState::CurrentState();
    // Kept for the start-up line below; this is the step that opens the save store, so the storage
    // settings must have been applied before the scene is built.
    const std::int32_t session = Quendle::Core::Parameters::SessionCount();
    // The music starts with the first frame.
    AudioController::Instance();
    // Analytics events are kept on disk and delivered to the analytics server.
    Quendle::Analytics::AnalyticsSetup::Build();
    // The crash reporter starts on its own and follows the backend user once it is ready.
    Quendle::CrashReports::FirebaseInit::SetInitialisationCheck(&CorvaneInitialisationChecker::IsInitialised);
    // The initialisation check is handed over before the component is added, so it is already
    // there when the component first runs.
    Engine::GameObject::Create("CrashReports").AddComponent<Quendle::CrashReports::FirebaseInit>();
    // The game's scene brings the event system the pointer reaches every canvas through.
    GameScene::Build();

    const int category = Quendle::Core::Logging::ConsoleLog::CreateCategory("Zindle");
    Quendle::Core::Logging::Log::Info(category, "Zindle {0} started, session {1}, data in {2}",
                                      Quendle::Core::Parameters::AppVersion(), session,
                                      Engine::DataFolder::Path().string());
}

} // namespace

// Order matters throughout: options are checked before anything is touched, settings and the data
// folder come before the scene that uses them, and the loop runs last. Returns 0 after a normal
// quit or --help, 1 when the data folder is unusable or the scripted player did not finish, and 2
// for a wrong command line.
int main(int argc, char** argv)
{
    const Engine::PlatformOptions platformOptions = Engine::PlatformOptions::Parse(argc, argv);
    GameOptions options = ParseGameOptions(platformOptions.remaining);
    // A platform error counts only if the game's own options had none, and only the first one is
    // shown.
    if (options.error.empty() && !platformOptions.errors.empty()) {
        options.error = platformOptions.errors.front();
    }
    // Tested before the errors, so "--help --bogus" prints the usage and returns 0. With "--bogus
    // --help" the parse has stopped before --help is seen, and the program exits with 2.
    if (options.help) {
        std::fputs(c_usage, stdout);
        return 0;
    }
    // The environment is asked only when --server is absent, and an empty variable counts as
    // unset.
    if (!options.server) {
        if (const char* fromEnvironment = std::getenv("ZINDLE_SERVER"); fromEnvironment != nullptr && fromEnvironment[0] != '\0')
            options.server = std::string(fromEnvironment);
    }
    // Covers the option and the environment variable alike; an earlier error keeps its place.
    if (options.error.empty() && options.server && !Quendle::Corvane::ServerAddress::IsAcceptableOverride(*options.server)) {
        options.error = "the backend address " + *options.server +
                        " must be https, or http on this machine (127.0.0.1, [::1], localhost)";
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "zindle: %s\n\n%s", options.error.c_str(), c_usage);
        return 2;
    }

    Engine::Console::SetTerminalSeverity(options.verbose ? Engine::ConsoleSeverity::Info
                                                         : Engine::ConsoleSeverity::Warning);
    // The platform options and the overrides take effect before the data folder is created, the
    // log file is opened in it and the scene is loaded.
    platformOptions.Apply();
    if (options.server)
        Quendle::Corvane::ConnectionConfig::SetServerOverride(*options.server);
    if (options.socialAccount)
        Quendle::Social::DesktopFacebookSdk::SetAccountOverride(*options.socialAccount);
    // Fatal, because the save file and preferences live in this folder. A log file that cannot be
    // opened, just below, only costs a warning.
    if (const auto status = Engine::DataFolder::Ensure(); !status) {
        std::fprintf(stderr, "zindle: cannot use the data folder %s: %s\n",
                     Engine::DataFolder::Path().c_str(), status.Text().c_str());
        return 1;
    }
    if (std::string error; !Engine::Console::OpenLogFile(Engine::DataFolder::Path() / c_logFileName,
                                                         Engine::Console::c_defaultLogFileBytes, error)) {
        Engine::Console::Warning("No log file (" + error + "); logging to the terminal only.");
    }
    // Seeded before the scene is built, so that random draws made while booting repeat as well.
    if (options.seed) {
        Engine::Random::Seed(*options.seed);
    }
    // Both roots are fixed at build time by macros and must be set before the scene loads its
    // assets.
    Engine::Resources::SetRoot(ZINDLE_ASSETS_DIR);
    Engine::Resources::SetGeneratedRoot(ZINDLE_GENERATED_ASSETS_DIR);
    Engine::DesktopParametersPlugin::SetIdentity({
        Quendle::Core::ProjectConfig::Instance()->BuildBundleIdentifier(),
        std::string(Quendle::Core::BuildIdentity::BuildNumber()),
    });
    // Must run before the boot scene, whose first use of the device parameters opens the save
    // store.
    Quendle::Core::Storage::StorageConfig::ApplyToStore();

    // The scripted player plays on virtual time when headless, in real time in the window.
    std::shared_ptr<Engine::VirtualClock> virtualClock;
    if (options.autoplay) {
        // Without --seed a random seed is drawn. It is printed either way, so that a run can be
        // repeated by passing the same number.
        const std::uint32_t seed = options.seed ? *options.seed : std::random_device{}();
        Engine::Random::Seed(seed);
        std::cout << "Autoplay with --seed " << seed << "\n";
        if (platformOptions.headless)
            virtualClock = std::make_shared<Engine::VirtualClock>();
    }
    // The clock is null except for a headless scripted run. Runtime, platform and window are
    // destroyed in reverse order, so the window goes before the platform that owns the lifecycle
    // it refers to.
    Engine::Runtime runtime(virtualClock);
    Engine::DesktopPlatform platform(runtime);
    Engine::DesktopLifecycle& lifecycle = platform.Lifecycle();
    Engine::DesktopLifecycle::InstallSignalHandlers();

    // The window object exists in headless runs too but is never opened, so its handlers can be
    // registered in either case.
    Engine::DesktopWindow window(lifecycle);
    if (!platformOptions.headless) {
        // Without a sound device the game plays silently (logged once); headless runs
        // always do.
        Engine::AudioMixer::OpenDevice();
        std::string error;
        // A failed open is not fatal. The headless option stays false then, which is why the code
        // below mostly asks window.IsOpen() instead of the option.
        if (!window.Open("Zindle", 540, 960, error)) {
            Engine::Console::Warning("No window (" + error + "); running headless.");
        }
    }
    runtime.AddFrameStartHandler([&window]() { window.Pump(); });
    // With a window, web pages show in a window of their own; headless they are fetched.
    Engine::DesktopWebView::SetMode(window.IsOpen() ? Engine::DesktopWebView::Mode::Window
                                                    : Engine::DesktopWebView::Mode::Headless);
    // A full-screen advert, then a dialog on screen, take the back key before the screens
    // beneath them.
    window.BackKeyPressed().Add([]() {
        if (!Quendle::Advertising::HouseAdvertView::HandleBackKey() && !Engine::DesktopAlertView::HandleBackKey())
            Quendle::UI::BackKey::Press();
    });
    // Holding Return ends a round, in debug builds only (the round checks).
    window.ReturnKeyChanged().Add([](bool held) { GameController::SetReturnKeyHeld(held); });
    runtime.AddRenderHandler([&window]() { window.Present(); });
    // Without a window, frames are only drawn when they are to be captured.
    std::unique_ptr<Engine::Renderer> offscreen;
    // Needed only for --capture without an open window, whether by --headless or because opening
    // failed. If no renderer can be made the game still runs and captured below is null.
    if (options.capture && !window.IsOpen()) {
        std::string error;
        offscreen = Engine::Renderer::CreateOffscreen(540, 960, error);
        if (!offscreen) {
            Engine::Console::Error("No offscreen renderer (" + error + "); nothing will be captured.");
        } else {
            // The scripted player draws the frames it saves itself.
            if (!options.autoplay)
                runtime.AddRenderHandler([&offscreen]() { offscreen->DrawFrame(); });
        }
    }
    // Not owned: it points into the window or the offscreen renderer. It is null when there is no
    // window and no capture was asked for or possible, so each use below tests it or passes it on.
    Engine::Renderer* const captured = window.IsOpen() ? window.GetRenderer() : offscreen.get();

    runtime.LoadScene(BuildBootScene);
    // The fonts draw every script in the localisation library's language.
    Quendle::Localisation::LanguageSwitch::FontsFollowLocalisation();
    // Applied after the scene exists and the fonts follow the language, so both see the change.
    if (options.language)
        Quendle::Localisation::LanguageSwitch::Apply(*options.language);
    JourneyPlayer* journey = nullptr;
    if (options.autoplay) {
        journey = &Engine::GameObject::Create("Autoplay").AddComponent<JourneyPlayer>();
        std::optional<std::filesystem::path> folder;
        if (options.capture)
            folder = *options.capture;
        // The scripted player is the finger now, not the mouse.
        window.SetMouseIsPointer(false);
        // The renderer may be null and the folder is empty without --capture.
        journey->Begin(std::cout, captured, folder);
    }

    const auto frameTime = std::chrono::duration<double>(1.0 / c_framesPerSecond);
    auto nextFrame = std::chrono::steady_clock::now();
    long long frame = 0;
    while (!lifecycle.HasQuit()) {
        // With --frames 3, passes 0, 1 and 2 run normally. The fourth asks for the close and still
        // takes its step, so the count logged at the end is at least 4. The request is repeated on
        // each pass until the lifecycle has quit.
        if (options.frames && frame >= *options.frames) {
            lifecycle.OnWindowEvent(Engine::WindowEvent::CloseRequested);
        }
        // Asked for on every pass, because which frame will be the last is not known beforehand.
        if (options.capture && captured != nullptr) {
            captured->KeepNextFrame();
        }
        // Advanced before the step, so that each step sees another 1/60 s however long it really
        // took; 60 passes make one virtual second.
        if (virtualClock)
            virtualClock->Advance(1.0 / c_framesPerSecond);
        runtime.Step();
        ++frame;
        // Only requests the quit; the loop goes on until the lifecycle has run its close sequence.
        if (journey != nullptr && journey->Failed())
            Engine::DesktopLifecycle::RequestQuit();
        // An open window paces the loop itself (vsync, or sleeping out the frame).
        if (!window.IsOpen() && !virtualClock && (!options.frames || !platformOptions.headless)) {
            // The deadline moves on from the previous deadline, not from the present time, so
            // delays do not add up. After a frame of 20 ms the next deadline is about 13.3 ms
            // away, and a deadline already past does not sleep at all. The enclosing test skips
            // the sleep for --headless with --frames, which runs as fast as it can.
            nextFrame += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameTime);
            std::this_thread::sleep_until(nextFrame);
        }
    }
    // Runs while the window and the offscreen renderer are still alive, and only if at least one
    // frame was drawn.
    if (options.capture && captured != nullptr && captured->FrameCount() > 0 &&
        Engine::FrameCapture::Save(*captured, *options.capture, "final.png")) {
        Engine::Console::Info("Zindle: saved the last frame in " + *options.capture + "/final.png");
    }
    Engine::AudioMixer::CloseDevice();
    // Also reached when the player closes the window before the script is done; the exit code
    // tells a calling script that the run was incomplete.
    if (journey != nullptr && !journey->Finished()) {
        std::cerr << "zindle: the scripted player did not finish its journey\n";
        return 1;
    }
    Engine::Console::Info("Zindle: quit after " + std::to_string(frame) + " frames.");
    return 0;
}
