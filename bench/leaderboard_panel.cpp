// The friends' leaderboard with 100 friends' pictures, as the main menu shows them:
// - cold: every picture fetched from a local picture server through the web client, checked
//   and cut round (ProfileImageManager::DecodePicture), kept as a run-time picture, and the
//   100 rows drawn with them for the first time (each picture rasterised at its row size);
// - warm: the same 100 rows drawn again from pictures already kept and rasterised;
// - the plain baseline: the same 100 picture files decoded with SDL_image alone, from memory,
//   which is what showing them would cost at the very least.
// Report cold / baseline and warm / baseline as the ratios.

#include "engine/assets/Resources.h"
#include "engine/core/Clock.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/net/CacheFolder.h"
#include "engine/net/WebClient.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Renderer.h"
#include "engine/render/RuntimeArt.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "online/leaderboards/ProfileImageManager.h"
#include "ui/flow/SceneKit.h"
#include "ui/screens/MainMenuView.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int c_friends = 100;

// 100 different 100 x 100 pictures, as the social network's answers would be.
const std::vector<std::string>& Pictures()
{
    static const std::vector<std::string> pictures = [] {
        std::vector<std::string> made;
        for (int i = 0; i < c_friends; ++i) {
            Engine::PixelImage image;
            image.width = 100;
            image.height = 100;
            image.channels = 3;
            image.pixels.resize(100 * 100 * 3);
            for (int p = 0; p < 100 * 100; ++p) {
                image.pixels[static_cast<std::size_t>(p) * 3] = static_cast<std::uint8_t>(i * 7 + p % 100);
                image.pixels[static_cast<std::size_t>(p) * 3 + 1] = static_cast<std::uint8_t>(p / 100 * 2);
                image.pixels[static_cast<std::size_t>(p) * 3 + 2] = static_cast<std::uint8_t>(255 - i);
            }
            const auto png = image.Encode(Engine::ImageEncoding::Png);
            made.emplace_back(png->begin(), png->end());
        }
        return made;
    }();
    return pictures;
}

// The picture server on a loopback port, for the life of the process.
class PictureServer {
public:
    PictureServer()
    {
        m_server.Get(R"(/p/(\d+)\.png)", [](const httplib::Request& request, httplib::Response& response) {
            const int index = std::stoi(request.matches[1]);
            response.set_content(Pictures()[static_cast<std::size_t>(index % c_friends)], "image/png");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PictureServer()
    {
        m_server.stop();
        m_thread.join();
    }
    std::string Url(int index) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + "/p/" + std::to_string(index) + ".png";
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

// 100 rows of the main menu's leaderboard in a portrait canvas over an offscreen renderer.
struct Panel {
    Panel()
    {
        std::string error;
        renderer = Engine::Renderer::CreateOffscreen(540, 960 * 6, error);
        runtime.LoadScene([this] {
            Engine::GameObject& ui = Engine::GameObject::Create("UI");
            ui.AddComponent<Engine::Canvas>();
            for (int i = 0; i < c_friends; ++i) {
                Engine::GameObject& slot = SceneKit::Place("Slot" + std::to_string(i), ui, 60.0f, 115.0f * static_cast<float>(i),
                                                           960.0f, 120.0f);
                Engine::GameObject& row = MainMenuView::BuildRow(slot);
                row.Find("Active/Picture/Empty")->SetActive(false);
                pictures.push_back(row.Find("Active/Picture/Image")->GetComponent<Engine::Image>());
            }
        });
    }
    void Show(const std::vector<std::string>& sprites)
    {
        for (std::size_t i = 0; i < pictures.size(); ++i)
            pictures[i]->SetSprite(sprites[i]);
        renderer->Invalidate();
        renderer->DrawFrame();
    }

    std::shared_ptr<Engine::VirtualClock> clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime runtime{clock};
    std::unique_ptr<Engine::Renderer> renderer;
    std::vector<Engine::Image*> pictures;
};

std::vector<std::string> FetchAll(const PictureServer& server, Engine::Net::WebClient& client)
{
    std::vector<Engine::Net::WebRequest> requests;
    Engine::Net::WebRequestOptions options;
    options.maxResponseBytes = ProfileImageManager::c_maxPictureBytes;
    for (int i = 0; i < c_friends; ++i)
        requests.push_back(client.Get(server.Url(i), options));
    bool done = false;
    while (!done) {
        client.Poll();
        done = true;
        for (const auto& request : requests)
            done = done && request.IsDone();
        if (!done)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::vector<std::string> sprites;
    for (const auto& request : requests) {
        std::string why;
        const auto picture = ProfileImageManager::DecodePicture(request.Body(), why);
        const auto png = picture->Encode(Engine::ImageEncoding::Png);
        sprites.push_back(Engine::RuntimeArt::Add(Engine::RuntimeArt::Format::Png, *png));
    }
    return sprites;
}

void Silence()
{
    static const bool silenced = [] {
        Engine::Console::SetSink([](Engine::ConsoleSeverity, std::string_view) {});
        Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
        return true;
    }();
    (void)silenced;
}

void BM_LeaderboardPicturesCold(benchmark::State& state)
{
    Silence();
    PictureServer server;
    Engine::Net::WebClient client;
    Panel panel;
    for (auto _ : state) {
        const std::vector<std::string> sprites = FetchAll(server, client);
        panel.Show(sprites);
        state.PauseTiming();
        for (const std::string& sprite : sprites)
            Engine::RuntimeArt::Remove(sprite);
        panel.renderer->ReleaseCaches();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * c_friends);
}
BENCHMARK(BM_LeaderboardPicturesCold)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LeaderboardPicturesWarm(benchmark::State& state)
{
    Silence();
    PictureServer server;
    Engine::Net::WebClient client;
    Panel panel;
    const std::vector<std::string> sprites = FetchAll(server, client);
    panel.Show(sprites);
    for (auto _ : state)
        panel.Show(sprites);
    state.SetItemsProcessed(state.iterations() * c_friends);
}
BENCHMARK(BM_LeaderboardPicturesWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: SDL_image alone decodes the same files from memory.
void BM_LeaderboardPicturesBaselineDecode(benchmark::State& state)
{
    Silence();
    IMG_Init(IMG_INIT_PNG);
    for (auto _ : state) {
        for (const std::string& bytes : Pictures()) {
            SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
            SDL_Surface* surface = IMG_LoadPNG_RW(stream);
            SDL_RWclose(stream);
            benchmark::DoNotOptimize(surface);
            SDL_FreeSurface(surface);
        }
    }
    state.SetItemsProcessed(state.iterations() * c_friends);
}
BENCHMARK(BM_LeaderboardPicturesBaselineDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
