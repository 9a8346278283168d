#pragma once
// A scene for the flow and audio tests: a runtime on a virtual clock, a save store in a
// temporary data folder, and frame stepping by a fixed frame time.

#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/UrlOpener.h"
#include "online/leaderboards/BackendUser.h"
#include "storage/KeyValueStorage.h"
#include "tests/engine/platform/TempFolder.h"
#include "ui/flow/BackKey.h"

#include <gtest/gtest.h>

#include <memory>

namespace ZindleTesting {

class UiScene : public testing::Test {
protected:
    static constexpr double c_frame = 0.05;

    void SetUp() override
    {
        Quendle::Core::Storage::KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride(m_data.Path());
        Quendle::Online::BackendUser::Clear();
        Quendle::UI::BackKey::Clear();
        // Links are recorded, never opened in a browser.
        Engine::UrlOpener::SetHeadless(true);
        Engine::UrlOpener::TakeRecorded();
    }
    void TearDown() override
    {
        Quendle::Core::Storage::KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride({});
        Quendle::Online::BackendUser::Clear();
        Quendle::UI::BackKey::Clear();
    }

    void Frame(double seconds = c_frame)
    {
        m_clock->Advance(seconds);
        m_runtime.Step();
    }
    // Whole frames covering `seconds`.
    void RunFor(double seconds)
    {
        const int frames = static_cast<int>(seconds / c_frame + 0.5);
        for (int i = 0; i < frames; ++i)
            Frame();
    }

    Engine::Testing::TempFolder m_data;
    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime m_runtime{m_clock};
};

} // namespace ZindleTesting
