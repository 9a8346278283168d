/*
 * Checks how local notifications are built, turned into payload text, kept on disk and shown, with
 * a clock moved by hand and a recorder that writes to a file. A typical desktop test schedules
 * entries, advances the clock, calls Poll and reads the recorded ids back. The platform and its
 * recorder share one temporary folder, so building a second platform on that folder stands for a
 * restart of the game. Folder and clock are declared before the platform so that they outlive it.
 */
#include "core/json/JSON.h"
#include "core/json/JSONValue.h"
#include "engine/core/Console.h"
#include "services/notifications/LocalNotification.h"
#include "services/notifications/LocalNotifications.h"
#include "services/notifications/LocalNotificationsPlatform_Desktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Quendle::Notifications {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A wall clock the test moves by hand.
struct TestClock {
    // A fixed start keeps the results independent of the machine's real time; the tests work with
    // offsets from it.
    NotificationTime now = NotificationTime(seconds(1'800'000'000));
    LocalNotificationsPlatform_Desktop::WallClock Source()
    {
        // The lambda holds a pointer to this clock, so a later change to now reaches a platform
        // that is already built. The clock must therefore stay where it is and outlive that
        // platform.
        return [this] { return now; };
    }
};

class TempFolder {
public:
    // The name joins the run's seed and the running test's name, so this can be built only while a
    // test is running. Two folders alive in one test would share a path, and the second would
    // empty the first.
    TempFolder()
        : m_path(std::filesystem::temp_directory_path()
                 / ("zindle-notifications-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-"
                    + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        // The same name can come up again after a run that was cut short. Without this, a leftover
        // schedule would be loaded as pending and old records would be counted.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The ids of the notifications the recorder wrote, in order.
std::vector<int64_t> RecordedIds(const std::filesystem::path& folder)
{
    std::vector<int64_t> ids;
    // When nothing has been recorded and the file is absent, the stream fails to open and the loop
    // leaves the list empty, which is what the tests expect before the first notification is due.
    std::ifstream in(folder / RecordingNotificationPresenter::c_fileName);
    for (std::string line; std::getline(in, line);) {
        const Core::JSONValue value = Core::JSON::Deserialise(std::string_view(line));
        const Core::JSONObject* object = value.AsObject();
        // A line that is not an object with an integer id becomes -999 instead of being skipped,
        // so a malformed record makes the comparison fail.
        if (object != nullptr && object->Find("id") != nullptr && object->Find("id")->AsInt64() != nullptr)
            ids.push_back(*object->Find("id")->AsInt64());
        else
            ids.push_back(-999);
    }
    return ids;
}

LocalNotification At(int32_t id, NotificationTime time, std::string title = "Come back")
{
    return LocalNotification::Builder().SetID(id).SetTitle(std::move(title)).SetMessage("Four letters wait").SetScheduledTime(time).Build();
}

// Gives the platform and its recorder the same folder, so one TempFolder holds both the schedule
// and the record. The clock is passed by reference because the platform goes on reading it.
std::unique_ptr<LocalNotificationsPlatform_Desktop> MakePlatform(const TempFolder& folder, TestClock& clock)
{
    return std::make_unique<LocalNotificationsPlatform_Desktop>(
        folder.Path(), std::make_unique<RecordingNotificationPresenter>(folder.Path()), clock.Source());
}

TEST(LocalNotificationTest, PayloadFollowsTheBuilder)
{
    struct Case {
        const char* name;
        LocalNotification notification;
        std::string payload;
    };
    const NotificationTime time(milliseconds(1'000));
    // The first case sets no platform id, so the identifier 7 is sent and the deep_link key is
    // left out altogether. In the second, an explicit 0 must win over 7, which tells "set to 0"
    // apart from "not set". Its link loses the host "open", the query and the fragment, leaving
    // "/a/b".
    const std::vector<Case> cases = {
        {"defaults use the identifier and write absent texts as null",
         LocalNotification::Builder().SetID(7).SetScheduledTime(time).Build(),
         R"({"title":null,"message":null,"small_icon":null,"badge_number":0,"notification_id":7,"channel_id":null})"},
        {"platform id 0 is kept and the deep link sends its path only",
         LocalNotification::Builder()
             .SetID(7)
             .SetTitle("T")
             .SetMessage("M")
             .SetIcon("icon")
             .SetBadgeNumber(3)
             .SetAndroidNotificationIdentifier(0)
             .SetAndroidChannel("daily")
             .SetDeepLink("zindle://open/a/b?x=1#f")
             .Build(),
         R"({"title":"T","message":"M","small_icon":"icon","badge_number":3,"notification_id":0,"channel_id":"daily","deep_link":"/a/b"})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.notification.Payload(), c.payload) << c.name;
    // A link with no path still gives "/", also when a query follows the host directly.
    EXPECT_EQ(LocalNotification::LinkPath("https://host"), "/");
    EXPECT_EQ(LocalNotification::LinkPath("https://host?q=1"), "/");
}

TEST(LocalNotificationTest, FireTimeRoundsHalvesToEvenAndLocalTimeBecomesUtc)
{
    LocalNotification n;
    // 2.5 ms lies exactly between 2 and 3 and goes to the even 2; 3.5 ms goes to the even 4. Plain
    // rounding up of halves would give 3 for the first. 3.501 ms is past the half, so it goes to
    // the nearest value, 4.
    n.ScheduledTime = NotificationTime(std::chrono::microseconds(2'500));
    EXPECT_EQ(n.FireTimeMilliseconds(), 2);
    n.ScheduledTime = NotificationTime(std::chrono::microseconds(3'500));
    EXPECT_EQ(n.FireTimeMilliseconds(), 4);
    n.ScheduledTime = NotificationTime(std::chrono::microseconds(3'501));
    EXPECT_EQ(n.FireTimeMilliseconds(), 4);

    const std::time_t instant = 1'800'000'000;
    std::tm local {};
    // The broken-down time is made in the machine's own zone and converted back, so the check
    // holds in whatever zone the test runs.
    ASSERT_NE(localtime_r(&instant, &local), nullptr);
    EXPECT_EQ(LocalNotification::LocalTimeToUtc(local), std::chrono::system_clock::from_time_t(instant));
}

TEST(LocalNotificationsDesktopTest, ShowsEachNotificationOnceAtItsTimeAndNotWhenCancelled)
{
    TempFolder folder;
    TestClock clock;
    auto platform = MakePlatform(folder, clock);
    // Scheduled out of time order on purpose: id 2 is due at +5 s, before id 1 at +10 s, and must
    // be shown first.
    platform->ScheduleNotification(At(1, clock.now + seconds(10)));
    platform->ScheduleNotification(At(2, clock.now + seconds(5)));
    platform->ScheduleNotification(At(3, clock.now + seconds(20)));
    platform->ScheduleNotification(At(4, clock.now + seconds(30)));
    platform->ScheduleNotification(At(5, clock.now + seconds(30)));
    // Scheduling an id again replaces the earlier one.
    platform->ScheduleNotification(At(3, clock.now + seconds(40)));

    platform->Poll();
    clock.now += seconds(4);
    platform->Poll();
    EXPECT_TRUE(RecordedIds(folder.Path()).empty());

    // The clock is now at +11 s, past both +5 and +10. The second Poll at the same moment must not
    // show either of them again.
    clock.now += seconds(7);
    platform->Poll();
    platform->Poll();
    EXPECT_EQ(RecordedIds(folder.Path()), (std::vector<int64_t>{2, 1}));

    platform->CancelNotification(4);
    // Now at +36 s: id 5 was due at +30, id 4 was cancelled, and id 3 would have appeared at its
    // first time of +20 had the later +40 not replaced it.
    clock.now += seconds(25);
    platform->Poll();
    EXPECT_EQ(RecordedIds(folder.Path()), (std::vector<int64_t>{2, 1, 5}));

    // Id 3 is still waiting for +40 here. At +136 s it would be shown if cancelling everything had
    // left it behind.
    platform->CancelAllNotifications();
    clock.now += seconds(100);
    platform->Poll();
    EXPECT_EQ(RecordedIds(folder.Path()), (std::vector<int64_t>{2, 1, 5}));
    EXPECT_TRUE(platform->Pending().empty());
}

TEST(LocalNotificationsDesktopTest, ScheduledNotificationsSurviveARestart)
{
    TempFolder folder;
    TestClock clock;
    {
        auto platform = MakePlatform(folder, clock);
        LocalNotification kept = LocalNotification::Builder()
                                     .SetID(8)
                                     .SetTitle("Dormido")
                                     .SetMessage("Cuatro letras, ñ incluida")
                                     .SetIcon("icon")
                                     .SetBadgeNumber(2)
                                     .SetDeepLink("zindle://play/daily")
                                     .SetAndroidChannel("daily")
                                     .SetAndroidNotificationIdentifier(80)
                                     .SetScheduledTime(clock.now + seconds(60))
                                     .Build();
        // Nothing is polled before the scope ends, so what the next platform knows can come only
        // from the folder.
        platform->ScheduleNotification(kept);
        platform->ScheduleNotification(At(9, clock.now + seconds(3'600)));
    }
    clock.now += seconds(120);
    // The first one's time passed while the game was not running: shown at start.
    auto platform = MakePlatform(folder, clock);
    EXPECT_EQ(RecordedIds(folder.Path()), std::vector<int64_t>{8});
    ASSERT_EQ(platform->Pending().size(), 1u);
    EXPECT_EQ(platform->Pending()[0].Identifier, 9);

    // The first platform is gone before the next one reads the folder. Id 8 must not be recorded
    // twice, so showing it must also have taken it out of the stored schedule.
    platform.reset();
    auto again = MakePlatform(folder, clock);
    EXPECT_EQ(RecordedIds(folder.Path()), std::vector<int64_t>{8});
    clock.now += seconds(3'600);
    again->Poll();
    EXPECT_EQ(RecordedIds(folder.Path()), (std::vector<int64_t>{8, 9}));
}

TEST(LocalNotificationsDesktopTest, RestoresEveryMemberFromTheFile)
{
    TempFolder folder;
    TestClock clock;
    // The extra 123 ms would be lost if the file kept whole seconds. The platform id 80 differs
    // from the identifier 8, so a mix-up between the two would show in the payload.
    const LocalNotification original = LocalNotification::Builder()
                                           .SetID(8)
                                           .SetTitle("Dormido")
                                           .SetMessage("Cuatro letras, ñ incluida")
                                           .SetIcon("icon")
                                           .SetBadgeNumber(2)
                                           .SetDeepLink("zindle://play/daily")
                                           .SetAndroidChannel("daily")
                                           .SetAndroidNotificationIdentifier(80)
                                           .SetScheduledTime(clock.now + milliseconds(60'123))
                                           .Build();
    // This platform is a temporary destroyed at the end of the statement, so the next line
    // restores from disk alone.
    MakePlatform(folder, clock)->ScheduleNotification(original);
    auto platform = MakePlatform(folder, clock);
    ASSERT_EQ(platform->Pending().size(), 1u);
    const LocalNotification& restored = platform->Pending()[0];
    EXPECT_EQ(restored.Payload(), original.Payload());
    EXPECT_EQ(restored.ScheduledTime, original.ScheduledTime);
    // Compared on its own because the payload carries just the path, "/daily", and would not
    // notice a lost scheme or host.
    EXPECT_EQ(restored.DeepLink, original.DeepLink);
}

TEST(LocalNotificationsDesktopTest, ADamagedFileIsKeptAsideAndGoodEntriesStay)
{
    struct Case {
        const char* name;
        std::string file;
        size_t pending;
    };
    // In the last case the first entry's time lies well after the test clock, so it stays pending.
    // The others have a text id, an id above the 32-bit limit of 2147483647, and a time of about
    // 1e13 ms, which counted in nanoseconds is 1e19 and exceeds a signed 64-bit number.
    const std::vector<Case> cases = {
        {"not JSON", "{oops", 0},
        {"not a list", R"({"id":1})", 0},
        {"one bad entry", R"([{"id":1,"fire_ms":4102444800000,"title":"ok"},{"id":"x"},{"id":99999999999,"fire_ms":1},{"id":2,"fire_ms":9999999999999}])", 1},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        TestClock clock;
        {
            // The inner scope closes the stream, so the text is on disk before the platform reads
            // it.
            std::ofstream out(folder.Path() / LocalNotificationsPlatform_Desktop::c_fileName);
            out << c.file;
        }
        // Capturing starts before the platform is built, because the file is read and the warning
        // written during construction.
        Engine::ConsoleCapture capture;
        auto platform = MakePlatform(folder, clock);
        EXPECT_EQ(platform->Pending().size(), c.pending) << c.name;
        std::filesystem::path aside = folder.Path() / LocalNotificationsPlatform_Desktop::c_fileName;
        // Appends to the file name itself; the / operator would have made a child path instead.
        aside += ".damaged";
        EXPECT_TRUE(std::filesystem::exists(aside)) << c.name;
        bool warned = false;
        for (const std::string& line : capture.Texts())
            warned = warned || line.find("Damaged scheduled notifications") != std::string::npos;
        EXPECT_TRUE(warned) << c.name;
        // A second platform reads the folder while the first is still alive, so the good entries
        // must already be on disk without waiting for a destructor.
        EXPECT_EQ(MakePlatform(folder, clock)->Pending().size(), c.pending) << c.name;
    }
}

TEST(LocalNotificationsTest, FacadeLogsTheScheduleAndCancelsByIdentifier)
{
    TempFolder folder;
    TestClock clock;
    auto owned = MakePlatform(folder, clock);
    // The facade takes ownership on the next line; this plain pointer stays valid for as long as
    // the facade lives.
    LocalNotificationsPlatform_Desktop* platform = owned.get();
    LocalNotifications facade(std::move(owned));
    Engine::ConsoleCapture capture;
    const LocalNotification first = At(1, clock.now + seconds(5), "Hola");
    facade.ScheduleNotification(first);
    facade.ScheduleNotification(At(2, clock.now + seconds(5)));
    bool logged = false;
    for (const std::string& line : capture.Texts())
        logged = logged || line == "Scheduled notification Hola: Four letters wait";
    EXPECT_TRUE(logged);
    // Id 1 is scheduled at this point, yet the facade reports no notification for it on this
    // platform.
    EXPECT_FALSE(facade.GetNotification(1).has_value());

    facade.CancelNotification(first);
    // The clock lands exactly on the fire time, so id 2 also shows that a notification is due at
    // its time and not just after it.
    clock.now += seconds(5);
    facade.Poll();
    EXPECT_EQ(RecordedIds(folder.Path()), std::vector<int64_t>{2});
    EXPECT_TRUE(platform->Pending().empty());
}

TEST(LocalNotificationsDesktopTest, WithoutASessionBusNotificationsAreRecorded)
{
    TempFolder folder;
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied into a string because the pointer from getenv may no longer be valid once the
    // variable is removed.
    const std::string savedValue = saved != nullptr ? saved : "";
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    std::unique_ptr<INotificationPresenter> presenter = MakeDesktopNotificationPresenter(folder.Path());
    // Restored only if it was set before; otherwise it would come back as an empty variable, which
    // is not the same as an absent one.
    if (saved != nullptr)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", savedValue.c_str(), 1);
    // The variable is already back, so the choice of presenter must have been made when it was
    // created. Show is called directly, with no schedule, so the fire time plays no part.
    presenter->Show(At(4, NotificationTime(seconds(1))));
    EXPECT_EQ(RecordedIds(folder.Path()), std::vector<int64_t>{4});
}

} // namespace
} // namespace Quendle::Notifications
