#pragma once
// The game's promotion pieces against the real development server: the packaged settings,
// a save store and data folder of the test's own, the server as the backend (a development
// override), and frames that move the web client and the desktop web view on.

#include "backend/transport/ConnectionConfig.h"
#include "engine/assets/Resources.h"
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/DesktopPlatform.h"
#include "engine/platform/DesktopWebView.h"
#include "engine/platform/NativeBridge.h"
#include "tests/engine/platform/TempFolder.h"
#include "tests/support/DevServer.h"
#include "ui/flow/BackKey.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Quendle::Testing {

class PromotionFixture : public ::testing::Test {
protected:
    explicit PromotionFixture(std::vector<std::string> serverArguments = {}) : m_server(std::move(serverArguments))
    {
        Engine::DataFolder::SetOverride(m_folder.Path());
        Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
        Engine::NativeBridge::Install(nullptr);
        Engine::DesktopWebView::SetMode(Engine::DesktopWebView::Mode::Headless);
        Engine::DesktopWebView::ClearRecords();
        UI::BackKey::Clear();
        if (m_server.IsRunning())
            Corvane::ConnectionConfig::SetServerOverride(m_server.BaseUrl());
    }

    ~PromotionFixture() override
    {
        Corvane::ConnectionConfig::SetServerOverride({});
        Engine::Resources::SetRoot({});
        Engine::DataFolder::SetOverride({});
    }

    void SetUp() override { ASSERT_TRUE(m_server.IsRunning()) << m_server.Error(); }

    void Switch(const std::string& mode)
    {
        const auto result = m_server.RunAdmin({"promo", mode});
        ASSERT_EQ(result.exitCode, 0) << result.output;
    }

    // Runs frames until `done` holds; false after 10 s of real time.
    bool Pump(const std::function<bool()>& done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            m_runtime.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_runtime.Step();
    }

    // Whether a web view load has ended for an address containing `part`.
    static bool LoadEnded(const std::string& part)
    {
        for (const auto& shown : Engine::DesktopWebView::Records()) {
            if (shown.url.find(part) != std::string::npos)
                return true;
        }
        return false;
    }

    bool Logged(const std::string& part) const
    {
        for (const std::string& line : m_console.Texts()) {
            if (line.find(part) != std::string::npos)
                return true;
        }
        return false;
    }

    Engine::Testing::TempFolder m_folder;
    Zindle::Testing::DevServer m_server;
    Engine::ConsoleCapture m_console;
    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime m_runtime{m_clock};
    Engine::DesktopPlatform m_platform{m_runtime};
};

} // namespace Quendle::Testing
