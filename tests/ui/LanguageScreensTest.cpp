// The main menu of a returning player drawn in languages of other scripts: its texts come
// from that language's strings (no missing key), and every drawn text has a glyph for each
// of its characters in the face the renderer chose.

#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/FrameCapture.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Text.h"
#include "online/profile/ProfileManager.h"
#include "storage/KeyValueStorage.h"
#include "tests/ui/UiTestScene.h"
#include "text/LanguageSwitch.h"
#include "text/data/StringTableData.h"
#include "ui/flow/GameScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Quendle::Core::Storage::KeyValueStorage;
using Quendle::Core::Storage::Value;

// One language of the suite with the range of characters that tells its script apart. Both ends of
// the range count as inside it.
struct Script {
    const char* language;
    // The code points of the language's own script.
    char32_t first;
    char32_t last;
};

// GoogleTest finds this overload through the parameter's namespace, so a failing case is reported
// by language name instead of as raw bytes.
void PrintTo(const Script& script, std::ostream* out) { *out << script.language; }

// Decodes UTF-8 without validating it: a stray continuation byte comes out as a code point of its
// own, and a sequence cut off by the end of the text yields the bits read so far.
std::vector<char32_t> CodePoints(const std::string& text)
{
    std::vector<char32_t> points;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // The shift leaves just the payload bits of the lead byte. For D0 AF the length is 2 and
        // the mask 0x1F, so D0 gives 0x10; the next byte adds 0x2F, making 0x42F, a Cyrillic
        // letter.
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length && at + i < text.size(); ++i)
            code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
        points.push_back(code);
        at += length;
    }
    return points;
}

class LanguageScreensTest : public ZindleTesting::UiScene, public testing::WithParamInterface<Script> {
protected:
    // A fatal failure in here makes GoogleTest skip the test body, so the body can use the
    // renderer without checking it.
    void SetUp() override
    {
        UiScene::SetUp();
        Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
        Engine::Resources::SetGeneratedRoot(ZINDLE_GENERATED_ASSETS_DIR);
        std::string error;
        m_renderer = Engine::Renderer::CreateOffscreen(540, 960, error);
        ASSERT_NE(m_renderer, nullptr) << error;
    }
    void TearDown() override
    {
        m_renderer.reset();
        // The game table's override lasts for the process: leave it on English.
        Data::StringTableData::SetOverrideLanguage("english");
        Engine::FontLibrary::SetLanguage({});
        UiScene::TearDown();
    }

    // An absent UI object or animator gives an empty string, which equals no window name, so the
    // caller can poll this from the first frame.
    std::string WindowState() const
    {
        const Engine::GameObject* ui = Engine::GameObject::FindObjectByName("UI");
        const Engine::Animator* graph = ui != nullptr ? ui->GetComponent<Engine::Animator>() : nullptr;
        return graph != nullptr ? std::string(graph->CurrentState()) : std::string();
    }

    std::unique_ptr<Engine::Renderer> m_renderer;
};

TEST_P(LanguageScreensTest, TheMainMenuHasEveryGlyphAndNoMissingKey)
{
    const Script script = GetParam();
    // The profile has to be in the store before the scene is built, so that the game starts with
    // the tutorial already done.
    KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_Version, Value(ProfileManager::c_profileVersion));
    KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_NUFComplete, Value(true));
    KeyValueStorage::SetValue("st:high_score", Value(41));
    m_runtime.LoadScene([] { GameScene::Build(); });
    ASSERT_TRUE(Quendle::Localisation::LanguageSwitch::Apply(script.language));
    // The wait ends at the window or after 400 frames; the assertion after it tells the two apart.
    for (int i = 0; i < 400 && WindowState() != "MainMenuIdle"; ++i)
        Frame();
    ASSERT_EQ(WindowState(), "MainMenuIdle");
    RunFor(1.0);
    m_renderer->DrawFrame();
    ASSERT_TRUE(Engine::FrameCapture::Save(*m_renderer, m_data.Path(), std::string(script.language) + ".png"));

    int inScript = 0;
    // Hidden and empty texts are passed over, which also makes front() valid below.
    for (const Engine::Text* text : Engine::GameObject::FindObjectsOfType<Engine::Text>()) {
        if (!text->gameObject().ActiveInHierarchy() || text->text().empty())
            continue;
        EXPECT_NE(text->text().front(), '#') << "missing key " << text->text();
        for (const char32_t c : CodePoints(text->text()))
            inScript += c >= script.first && c <= script.last ? 1 : 0;
    }
    // The count is summed over the whole menu, so digits or Latin names in single texts do no
    // harm.
    EXPECT_GT(inScript, 10) << "the menu is not in " << script.language;

    // Read after DrawFrame, because the missing glyphs are those the renderer met while drawing.
    const Engine::FontLibrary& fonts = m_renderer->Fonts();
    std::string texts;
    for (const std::string& text : fonts.TextsWithMissingGlyphs())
        texts += " [" + text + "]";
    EXPECT_EQ(fonts.MissingGlyphs(), 0u) << "glyphs missing in" << texts;
}

// The last argument names each case by its language; GoogleTest needs these names unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, LanguageScreensTest,
                         testing::Values(Script{"japanese", 0x3040, 0x9FFF}, Script{"thai", 0x0E00, 0x0E7F},
                                         Script{"russian", 0x0400, 0x04FF}),
                         [](const testing::TestParamInfo<Script>& info) { return std::string(info.param.language); });

} // namespace
