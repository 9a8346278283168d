// The friends' leaderboard with pictures against the real development server and its
// stand-in social network: Ann plays, her social friends Bob, Cid and Dee are on her board.
// Bob's picture reaches both of his rows from one download; Cid's picture file is damaged
// and Dee's far too big, so their rows keep the placeholder; the invite row and the main
// menu's invite reach the stand-in as app requests.

#include "backend/login/DeviceService.h"
#include "backend/login/UserService.h"
#include "backend/services/LeaderboardService.h"
#include "backend/services/MessagingService.h"
#include "engine/assets/Resources.h"
#include "engine/core/Clock.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/net/CacheFolder.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/FrameCapture.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/render/RuntimeArt.h"
#include "engine/ui/Image.h"
#include "game/stats/OverallStatsTracker.h"
#include "online/leaderboards/BackendUser.h"
#include "online/leaderboards/LeaderboardManager.h"
#include "online/leaderboards/LeaderboardUIEntry.h"
#include "online/leaderboards/ProfileImageManager.h"
#include "online/profile/ProfileManager.h"
#include "online/social/FacebookManager.h"
#include "storage/KeyValueStorage.h"
#include "tests/backend/services/LiveBackend.h"
#include "tests/engine/platform/TempFolder.h"
#include "tests/online/leaderboards/StandInSocialSdk.h"
#include "tests/support/SocialSignIn.h"
#include "ui/flow/BackgroundScript.h"
#include "ui/flow/GameScene.h"
#include "ui/flow/SceneKit.h"
#include "ui/screens/MainMenuScreen.h"
#include "ui/screens/MainMenuView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

using Quendle::Core::Storage::KeyValueStorage;
using Quendle::Core::Storage::Value;
using Board = LeaderboardManager::ELeaderboard;
using UserPtr = std::shared_ptr<Quendle::Corvane::User>;

// Moves on by one character after each hit, so overlapping matches count too: "aa" is found twice
// in "aaa".
std::size_t Count(const std::string& text, std::string_view what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Runs the game's managers on a virtual clock against a live local server. The save data and the
// download cache sit in a temporary folder, so nothing stored by another test can change the
// result.
class LeaderboardPicturesLiveTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Closes any store still open before the folder changes, so that the next use opens its
        // file in this test's folder.
        KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride(m_data.Path());
        // The cache starts empty with the test. A picture left from an earlier run would spare a
        // download and upset the counts taken from the server's log.
        Engine::Net::CacheFolder::SetOverride(m_data.Path() / "cache");
        Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
        Quendle::Online::BackendUser::Clear();
        m_live = std::make_unique<ZindleTesting::LiveBackend>();
        // A fatal failure here skips the test body, while TearDown still runs.
        ASSERT_TRUE(m_live->server.IsRunning()) << m_live->server.Error();
        // The tests call the user service directly, so the fixture keeps its own pointer; the
        // leaderboard service is looked up by type in PostAs. Services are added before
        // StartServices.
        m_live->AddService(m_users);
        m_live->AddService(std::make_shared<Quendle::Corvane::DeviceService>());
        m_live->AddService(std::make_shared<Quendle::Corvane::Services::Deprecated::V1::LeaderboardService>());
        m_live->AddService(std::make_shared<Quendle::Corvane::Services::Deprecated::V1::MessagingService>());
        m_live->StartServices();
    }
    void TearDown() override
    {
        // The backend goes first, while the store and the folder overrides are still in place, so
        // whatever its shutdown touches stays in the temporary folder.
        m_live.reset();
        KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride({});
        Engine::Net::CacheFolder::SetOverride({});
        Quendle::Online::BackendUser::Clear();
    }
    void Frame()
    {
        // One frame is 0.05 virtual seconds, so twenty frames make one second however long they
        // really take.
        m_clock->Advance(0.05);
        m_runtime.Step();
    }
    // Steps the runtime while it waits, for conditions that need the game's own frames. Player and
    // PostAs wait only for a service callback and pump the backend without frames.
    bool Pump(const std::function<bool()>& done) { return m_live->Pump(done, [this] { Frame(); }, 20.0); }

    // A social account with its backend player, signed in once; its social token.
    UserPtr Player(const std::string& name, std::string& token)
    {
        // The token goes back through the reference, the player through the return value. The
        // checks are EXPECT because an ASSERT cannot be used in a function that returns a value.
        token = Zindle::Testing::SocialSignIn(m_live->server, name);
        EXPECT_FALSE(token.empty());
        UserPtr made;
        bool done = false;
        // The flag is separate from the user so that a refused account also ends the wait. The
        // result is then null, which the tests check before using it.
        m_users->CreateAuthenticatedUser(
            [&](bool, UserPtr user, const std::optional<Quendle::Corvane::RequestStatus>&) {
                made = std::move(user);
                done = true;
            },
            "facebook", token);
        EXPECT_TRUE(m_live->Pump([&] { return done; }));
        return made;
    }
    // Logging in changes the user service's current player, and the score is posted under that
    // login. The player of the last call stays signed in until someone else logs in.
    void PostAs(const std::string& token, std::int64_t score)
    {
        bool in = false;
        m_users->Login([&](bool ok, UserPtr, const std::optional<Quendle::Corvane::RequestStatus>&) { in = ok; }, "facebook",
                       token);
        ASSERT_TRUE(m_live->Pump([&] { return in; }));
        bool posted = false;
        // Any answer ends the wait, whether or not the score was accepted. A score that was not
        // would show later as a board with fewer than four entries.
        m_live->GetService<Quendle::Corvane::Services::Deprecated::V1::LeaderboardService>()->PostScore(
            score, "QV_Normal", [&](const auto&) { posted = true; });
        ASSERT_TRUE(m_live->Pump([&] { return posted; }));
    }
    // Puts "social" before the arguments, so {"befriend", "Ann", "Bob"} runs as "social befriend
    // Ann Bob". The output is handed over only when the command exits with zero.
    void SocialAdmin(const std::vector<std::string>& arguments, std::string* output = nullptr) const
    {
        std::vector<std::string> command = {"social"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const auto result = m_live->server.RunAdmin(command);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        if (output != nullptr)
            *output = result.output;
    }
    // Reads the whole file anew at each call, so it should be called once the requests of interest
    // have finished.
    std::string ServerLog() const
    {
        std::ifstream file(m_live->server.LogPath());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Replaces the picture the server keeps for this player, in a file named after PrimaryID and
    // not CorvaneID. Binary mode keeps the bytes exact, which the torn picture depends on.
    void Overwrite(const UserPtr& user, const std::vector<std::uint8_t>& bytes) const
    {
        std::ofstream file(m_live->server.DataDir() + "/social/pictures/" + user->PrimaryID() + ".png",
                           std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(file.good());
    }

    Engine::Testing::TempFolder m_data;
    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    // Built from m_clock, which therefore has to be declared before it.
    Engine::Runtime m_runtime{m_clock};
    std::shared_ptr<Quendle::Corvane::UserService> m_users = std::make_shared<Quendle::Corvane::UserService>();
    // Created in SetUp. As the last member it is also the first destroyed, should TearDown not
    // have reset it.
    std::unique_ptr<ZindleTesting::LiveBackend> m_live;
};

// Follows the pictures all the way: accounts and scores on the server, Ann's sign-in, one board
// read, rows built by hand, the downloads, a drawn menu, and a second request that must cost
// nothing.
TEST_F(LeaderboardPicturesLiveTest, FriendsPicturesReachTheRowsOnceAndBadOnesKeepThePlaceholder)
{
    std::string annToken, bobToken, cidToken, deeToken;
    const UserPtr ann = Player("Ann", annToken);
    const UserPtr bob = Player("Bob", bobToken);
    const UserPtr cid = Player("Cid", cidToken);
    const UserPtr dee = Player("Dee", deeToken);
    ASSERT_TRUE(ann && bob && cid && dee);
    for (const char* friendName : {"Bob", "Cid", "Dee"})
        SocialAdmin({"befriend", "Ann", friendName});
    // Friendship is made twice, between the social accounts by name and between the backend
    // players by CorvaneID. The friends awaited after Ann's login are counted on the backend side.
    for (const UserPtr& other : {bob, cid, dee})
        m_live->Befriend(ann->CorvaneID, other->CorvaneID);
    // With Ann's 10 posted later the order is Bob 50, Cid 40, Dee 30, Ann 10, which makes Bob the
    // leader in the menu's header.
    PostAs(bobToken, 50);
    PostAs(cidToken, 40);
    PostAs(deeToken, 30);

    // Cid's picture is torn, Dee's has far too many pixels (small as a file).
    Engine::PixelImage small;
    small.width = 80;
    small.height = 80;
    small.channels = 3;
    small.pixels.assign(static_cast<std::size_t>(small.width) * small.height * 3, 90);
    std::vector<std::uint8_t> torn = *small.Encode(Engine::ImageEncoding::Png);
    // A PNG closes with a 12-byte end chunk, so cutting 20 bytes removes it and bites 8 bytes into
    // the chunk before. The signature and header survive, and the file still begins like a proper
    // picture.
    torn.resize(torn.size() - 20);
    Overwrite(cid, torn);
    Engine::PixelImage wide;
    wide.width = 3000;
    wide.height = 40;
    wide.channels = 3;
    // A single flat value compresses well: 3000 x 40 x 3 is 360,000 bytes unpacked but little on
    // disk. The refusal must then come from the picture's dimensions.
    wide.pixels.assign(static_cast<std::size_t>(wide.width) * wide.height * 3, 200);
    Overwrite(dee, *wide.Encode(Engine::ImageEncoding::Png));

    // Ann's game: her stored social login signs her in; her social client signs in too.
    KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_CorvaneUserType, Value(std::string("facebook")));
    KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_CorvaneUserToken, Value(annToken));
    KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_CorvaneUserAuthID, Value(ann->PrimaryID()));
    ProfileManager* profile = ProfileManager::Instance();
    profile->RegisterSessionErrorHandlers(*m_live);
    // The stored type, token and id must be in place by now, because the login awaited next works
    // from them.
    profile->OnReadyStateChanged(true);
    ASSERT_TRUE(Pump([&] { return profile->m_loggedIn && !profile->LoginInProgress(); }));
    ASSERT_TRUE(profile->IsFacebookAuthenticated());
    ASSERT_EQ(profile->GetUserID(), ann->CorvaneID);
    // Waited for apart from the login, as being logged in does not by itself show that the list of
    // Bob, Cid and Dee is there.
    ASSERT_TRUE(Pump([&] { return m_users->CurrentUserFriends().size() == 3; }));

    Quendle::Social::FacebookManager* facebook = Quendle::Social::FacebookManager::Instance();
    auto sdk = std::make_shared<ZindleTesting::StandInSocialSdk>(m_live->server, "Ann");
    facebook->SetSdk(sdk);
    facebook->Login();
    ASSERT_TRUE(Pump([&] { return facebook->IsLoggedIn() && facebook->CurrentStateName() == "LoggedIn"; }));
    EXPECT_FALSE(facebook->UserPicture().empty());

    LeaderboardManager* leaderboards = LeaderboardManager::Instance();
    OverallStatsTracker::Instance()->SetStatHighScore(10);
    leaderboards->PostHighScoreToLeaderboard(Board::Normal, 10);
    // Both conditions matter: a call may still be queued while no request is active. Ann's score
    // must be on the server before the board is read.
    ASSERT_TRUE(Pump([&] { return !leaderboards->IsRequestActive() && leaderboards->QueuedCallCount() == 0; }));
    int reads = 0;
    // Added once the post has finished, so the first count belongs to the request below.
    leaderboards->EventLeaderboardResultsReturned.Add([&](Board) { ++reads; });
    m_clock->Advance(200.0);
    leaderboards->RequestLeaderboard(Board::Normal);
    ASSERT_TRUE(Pump([&] { return reads == 1; }));
    ASSERT_EQ(leaderboards->GetLeaderboardEntryCount(Board::Normal), 4);

    // Rows as the main menu makes them: Bob twice (the leader's header and a body row).
    Engine::GameObject& panel = Engine::GameObject::Create("Rows");
    std::map<std::int64_t, std::vector<LeaderboardUIEntry*>> rows;
    for (const auto& score : leaderboards->GetLeaderboardResult(Board::Normal)->Scores()) {
        const int copies = score.UserID == bob->CorvaneID ? 2 : 1;
        for (int i = 0; i < copies; ++i) {
            LeaderboardUIEntry* row = MainMenuView::BuildRow(panel).GetComponent<LeaderboardUIEntry>();
            row->SetScore(score, score.UserID == ann->CorvaneID);
            // Five rows in all: two under Bob's id and one each for Ann, Cid and Dee.
            rows[score.UserID].push_back(row);
        }
    }
    ProfileImageManager* pictures = ProfileImageManager::Instance();
    int arrived = 0;
    // Refreshes each row filed under the picture's player, so one event updates both of Bob's. An
    // id without rows gets an empty list and the loop does nothing.
    pictures->EventImageDownloaded.Add([&](const ProfileImageManager::ProfileImage& picture) {
        ++arrived;
        const auto id = static_cast<std::int64_t>(picture.user_id);
        for (LeaderboardUIEntry* row : rows[id])
            row->RefreshImage(id, id == ann->CorvaneID);
    });

    // Starts capturing before the request, so that no refusal line is missed.
    Engine::ConsoleCapture console;
    pictures->RequestLeaderboardImages(Board::Normal);
    const auto refused = [&] {
        int lines = 0;
        for (const std::string& line : console.Texts())
            lines += line.find("ProfileImageManager: no picture for a player") != std::string::npos ? 1 : 0;
        return lines;
    };
    // Four players give four outcomes: pictures for Ann and Bob, refusals for Cid and Dee. Bob's
    // second row must not add a third arrival.
    ASSERT_TRUE(Pump([&] { return arrived == 2 && refused() == 2; })) << arrived << " pictures, " << refused() << " refused";

    const auto shown = [](LeaderboardUIEntry* row, const char* path) { return row->gameObject().Find(path)->activeSelf(); };
    const auto sprite = [](LeaderboardUIEntry* row) {
        return row->gameObject().Find("Active/Picture/Image")->GetComponent<Engine::Image>()->sprite();
    };
    // Bob's two rows share one picture, framed in the other players' colour.
    const std::optional<std::string> bobSprite = pictures->GetFacebookProfileImage(static_cast<double>(bob->CorvaneID));
    ASSERT_TRUE(bobSprite.has_value());
    const Engine::RuntimeArt::Picture* kept = Engine::RuntimeArt::Find(*bobSprite);
    ASSERT_NE(kept, nullptr);
    // The kept bytes are an encoded image and need decoding before pixels can be checked. The
    // result is 50 wide, opaque in the middle and clear in the corner, so the picture has been cut
    // to shape.
    const auto bobPicture = Engine::PixelImage::Decode(kept->bytes);
    ASSERT_TRUE(bobPicture.has_value());
    EXPECT_EQ(bobPicture->width, 50);
    EXPECT_EQ(bobPicture->At(25, 25).a, 255);
    EXPECT_EQ(bobPicture->At(0, 0).a, 0);
    for (LeaderboardUIEntry* row : rows[bob->CorvaneID]) {
        EXPECT_TRUE(shown(row, "Active/Picture/Image"));
        EXPECT_FALSE(shown(row, "Active/Picture/Empty"));
        EXPECT_EQ(sprite(row), *bobSprite);
        EXPECT_EQ(row->gameObject().Find("Active/Picture/Mask")->GetComponent<Engine::Image>()->colour(),
                  BackgroundScript::bg_colour_red);
    }
    // Ann's own picture comes from her social sign-in, framed in the player's colour.
    LeaderboardUIEntry* annRow = rows[ann->CorvaneID].front();
    EXPECT_TRUE(shown(annRow, "Active/Picture/Image"));
    EXPECT_NE(sprite(annRow), *bobSprite);
    EXPECT_EQ(annRow->gameObject().Find("Active/Picture/Mask")->GetComponent<Engine::Image>()->colour(),
              LeaderboardUIEntry::c_frameColourPlayer);
    // The damaged and the oversized pictures leave the placeholder, one line each.
    for (const UserPtr& bad : {cid, dee}) {
        LeaderboardUIEntry* row = rows[bad->CorvaneID].front();
        EXPECT_FALSE(shown(row, "Active/Picture/Image"));
        EXPECT_TRUE(shown(row, "Active/Picture/Empty"));
        EXPECT_FALSE(pictures->IsFacebookProfileImageAvailable(static_cast<double>(bad->CorvaneID)));
    }
    // Joins the captured lines into one text, so a failed check below prints everything that was
    // logged.
    const std::string lines = [&] {
        std::string all;
        for (const std::string& line : console.Texts())
            all += line + "\n";
        return all;
    }();
    EXPECT_NE(lines.find("the picture is damaged"), std::string::npos) << lines;
    EXPECT_NE(lines.find("over the limit"), std::string::npos) << lines;
    // Ann's login token must not turn up in anything logged since the capture began.
    EXPECT_EQ(lines.find(annToken), std::string::npos);

    // The main menu's panel as the player sees it: Bob's picture in his rows.
    {
        std::string error;
        auto renderer = Engine::Renderer::CreateOffscreen(540, 960, error);
        ASSERT_NE(renderer, nullptr) << error;
        GameScene::RegisterTemplates();
        Engine::GameObject& ui = Engine::GameObject::Create("UI");
        ui.AddComponent<Engine::Canvas>();
        SceneKit::Fill(SceneKit::Stretch("Background", ui), BackgroundScript::bg_colour_red).SetFillWindow(true);
        Engine::GameObject& menuRoot = SceneKit::Stretch("Menu", ui);
        Engine::GameObject& menu = MainMenuView::Build(menuRoot);
        menu.SetActive(true);
        // Lets the menu take its first step before the panels are switched by hand.
        Frame();
        menu.Find("TopPanel/Title")->SetActive(false);
        menu.Find("TopPanel/Online")->SetActive(true);
        MainMenuScreen* screen = menu.GetComponent<MainMenuScreen>();
        // Shows the board already read above; the menu has only to be told that its state changed.
        screen->OnLeaderboardStateChanged(static_cast<int>(Board::Normal));
        for (int i = 0; i < 5; ++i)
            Frame();
        renderer->DrawFrame();
        ASSERT_TRUE(Engine::FrameCapture::Save(*renderer, m_data.Path(), "leaderboard.png"));
        // The capture is otherwise left only in the test's temporary folder; setting the variable
        // copies it to a folder that must already exist.
        if (const char* keep = std::getenv("ZINDLE_KEEP_CAPTURES"))
            std::filesystem::copy_file(m_data.Path() / "leaderboard.png", std::filesystem::path(keep) / "leaderboard.png",
                                       std::filesystem::copy_options::overwrite_existing);
        const Engine::GameObject* leader = menu.Find("TopPanel/Online/Leaderboard/Header/LeaderboardEntry_Leader");
        ASSERT_NE(leader, nullptr);
        EXPECT_EQ(leader->Find("Active/Picture/Image")->GetComponent<Engine::Image>()->sprite(), *bobSprite);
        const auto frame = renderer->ReadOutput(3);
        ASSERT_TRUE(frame.has_value());
        const Engine::Rect at = Engine::RectTransform::ScreenRectOf(*leader->Find("Active/Picture/Image"));
        // The rectangle's y and the image's rows run in opposite directions, and 959 is the last
        // row of a 960-high frame: a middle at y 830 is read from row 129. The check below fails
        // only if all three channels are within 7 of the placeholder's colour.
        const auto middle = frame->At(static_cast<int>(at.min.x + at.size.x * 0.5f),
                                      959 - static_cast<int>(at.min.y + at.size.y * 0.5f));
        // Not the placeholder's faint white on red: the picture is drawn there.
        EXPECT_FALSE(std::abs(middle.r - 214) < 8 && std::abs(middle.g - 113) < 8 && std::abs(middle.b - 104) < 8)
            << int(middle.r) << "," << int(middle.g) << "," << int(middle.b);
    }

    // Asking again downloads nothing more: each picture came from the server once.
    pictures->RequestLeaderboardImages(Board::Normal);
    // Gives a repeated download time to start. Without these frames the transport could look idle
    // before the request had been acted on.
    for (int i = 0; i < 20; ++i)
        Frame();
    ASSERT_TRUE(Pump([&] { return m_live->transport->NoOfActiveRequests() == 0; }));
    const std::string log = ServerLog();
    // Includes Cid and Dee, so a refused picture is not fetched again either.
    for (const UserPtr& player : {ann, bob, cid, dee})
        EXPECT_EQ(Count(log, "/social/v1/picture/" + player->PrimaryID() + ".png"), 1u) << player->Alias;
    EXPECT_EQ(arrived, 2);
}

// Presses the invite row once while signed out and once signed in, then uses the menu's invite,
// and finally asks the server what arrived.
TEST_F(LeaderboardPicturesLiveTest, TheInviteRowAndTheMenusInviteReachTheSocialNetwork)
{
    std::string annToken, bobToken;
    const UserPtr ann = Player("Ann", annToken);
    const UserPtr bob = Player("Bob", bobToken);
    ASSERT_TRUE(ann && bob);
    SocialAdmin({"befriend", "Ann", "Bob"});

    Engine::GameObject& panel = Engine::GameObject::Create("Rows");
    LeaderboardUpsell* invite = MainMenuView::BuildInviteRow(panel).GetComponent<LeaderboardUpsell>();
    auto sdk = std::make_shared<ZindleTesting::StandInSocialSdk>(m_live->server, "Ann");
    Quendle::Social::FacebookManager* facebook = Quendle::Social::FacebookManager::Instance();
    facebook->SetSdk(sdk);

    // Not signed in to the backend through the social network: no invite.
    invite->OnButtonPress_InviteFriends();
    // Half a virtual second in which a wrongly sent request would show up.
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(sdk->appRequests, 0);

    // Signed in as Ann: the row signs in to the social network, then opens the invite.
    bool in = false;
    // Signs in through the user service alone; the social client is left signed out, so the button
    // has to deal with that itself.
    m_users->Login([&](bool ok, UserPtr, const std::optional<Quendle::Corvane::RequestStatus>&) { in = ok; }, "facebook",
                   annToken);
    ASSERT_TRUE(m_live->Pump([&] { return in; }));
    invite->OnButtonPress_InviteFriends();
    ASSERT_TRUE(Pump([&] { return sdk->appRequests == 1; }));
    // The menu's invite goes through the social client's queue with the game's texts.
    MainMenuScreen::DoInviteFriends(nullptr);
    ASSERT_TRUE(Pump([&] { return sdk->appRequests == 2; }));
    // Two virtual seconds for follow-up work to begin before the queue is checked for being empty.
    for (int i = 0; i < 40; ++i)
        Frame();
    ASSERT_TRUE(Pump([&] { return facebook->ActiveRequestCount() == 0; }));

    std::string posts;
    SocialAdmin({"posts", "Ann"}, &posts);
    EXPECT_NE(posts.find("COME PLAY!"), std::string::npos) << posts;
    EXPECT_NE(posts.find("Play Zindle with me!"), std::string::npos) << posts;
    // Exactly two: one from the row and one from the menu, with neither sent twice.
    EXPECT_EQ(Count(posts, "COME PLAY!"), 2u) << posts;
}

} // namespace
