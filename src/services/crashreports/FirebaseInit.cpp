/*
 * Ties the crash reporter to the component's frame callbacks. Awake starts the check, and Update
 * takes the worker's result from a shared atomic once. OnDependencies then installs the reporter,
 * creates the uploader and looks for the backend manager; from there events carry control on, from
 * manager ready to login change to new keys. The initialisation check and upload target are
 * process-wide and must be set before that result is taken up.
 */
#include "services/crashreports/FirebaseInit.h"

#include "backend/login/User.h"
#include "backend/login/UserService.h"
#include "backend/transport/CorvaneManager.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/net/WebClient.h"

#include <ctime>
#include <stdexcept>

namespace Quendle::CrashReports {

namespace {

// Lies outside DependencyStatus, whose values start at 0, so it cannot be mistaken for a result.
constexpr int c_pending = -1;

std::function<bool()>& InitialisationCheck()
{
    static std::function<bool()> check;
    return check;
}

Analytics::AnalyticsUplink::TargetSource& UploadTarget()
{
    static Analytics::AnalyticsUplink::TargetSource target = &Analytics::AnalyticsUplink::GameTarget;
    return target;
}

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

} // namespace

void FirebaseInit::SetInitialisationCheck(std::function<bool()> check) { InitialisationCheck() = std::move(check); }

// The target is copied into the uploader when that is built; a later call does not change an
// existing uploader.
void FirebaseInit::SetUploadTarget(Analytics::AnalyticsUplink::TargetSource target) { UploadTarget() = std::move(target); }

void FirebaseInit::Awake()
{
    // The worker holds its own share of this value, so the component can be destroyed while the
    // check still runs. Capturing `this` instead would leave the worker with a dangling pointer.
    m_checkResult = std::make_shared<std::atomic<int>>(c_pending);
    std::shared_ptr<std::atomic<int>> result = m_checkResult;
    CrashReporter::CheckAndFixDependenciesAsync(
        [result](DependencyStatus status) { result->store(static_cast<int>(status)); });
}

void FirebaseInit::Start() { m_startTime = Engine::Time::time(); }

void FirebaseInit::OnDestroy()
{
    // A clean end of the component is no crash: its empty report file goes.
    if (m_fireBaseSuccess)
        CrashReporter::Uninstall();
}

void FirebaseInit::Update()
{
    // Marked done before the call, so the handlers are installed and the events subscribed to only
    // once.
    if (!m_checkDone && m_checkResult && m_checkResult->load() != c_pending) {
        m_checkDone = true;
        OnDependencies(static_cast<DependencyStatus>(m_checkResult->load()));
    }
    if (m_uploader)
        m_uploader->Update();
#ifndef NDEBUG
    if (m_forceTestCrash && Engine::Time::time() - m_startTime > m_crashAfterXSeconds && m_testCrashesStillToDo) {
        if (!m_fireBaseSuccess) {
            Engine::Console::Warning("The test crash did not occur: the crash reporter is not ready");
        } else {
            // Cleared before the crash because the exception leaves Update at once. If something
            // further up catches it, the next frame does not crash again.
            m_testCrashesStillToDo = false;
            Engine::Console::Warning("The crash reporter's test crash is about to occur");
            RaiseTestCrash();
        }
    }
#endif
}

void FirebaseInit::OnDependencies(DependencyStatus status)
{
    if (status == DependencyStatus::Available && CrashReporter::Install()) {
        m_fireBaseSuccess = true;
        Engine::GameObject::DontDestroyOnLoad(gameObject());
        // PendingReports has to run after Install: by then s_reportPath is known and this run's
        // own file is left out of the list.
        m_uploader = std::make_unique<CrashReportUploader>(CrashReporter::PendingReports(),
                                                           Engine::Net::WebClient::Instance(), UploadTarget(),
                                                           [] { return Engine::Time::realtimeSinceStartup(); });
    } else {
        // This branch also covers a failed Install, so a logged status of 0 means the folder check
        // passed but the report file could not be opened.
        Engine::Console::Error("Could not resolve all crash reporter dependencies: status " +
                               std::to_string(static_cast<int>(status)));
    }
    const std::vector<Corvane::CorvaneManager*> managers = Engine::GameObject::FindObjectsOfType<Corvane::CorvaneManager>();
    if (managers.empty())
        return;
    Corvane::CorvaneManager& manager = *managers.front();
    const std::function<bool()>& initialised = InitialisationCheck();
    // If the services are already built, the event may have passed, so the handler is called
    // directly; otherwise it waits for the event.
    if (initialised && initialised()) {
        Engine::Console::Info("<color=green>Is initialised</color>");
        OnBackendInitialised(manager);
    } else {
        manager.Initialised.Add(*this, [this](Corvane::CorvaneManager& ready) { OnBackendInitialised(ready); });
    }
}

void FirebaseInit::OnBackendInitialised(Corvane::CorvaneManager& manager)
{
    const std::shared_ptr<Corvane::UserService> users = manager.GetService<Corvane::UserService>();
    if (!users)
        return;
    users->LoginChanged.Add(*this, [this](std::shared_ptr<Corvane::User> user) { OnLoginChanged(user); });
    // The event tells only of later changes, so a user who is already logged in is taken up here.
    // A null user changes nothing.
    OnLoginChanged(users->CurrentUser());
}

void FirebaseInit::OnLoginChanged(const std::shared_ptr<Corvane::User>& user)
{
    if (!user)
        return;
    const std::string id = std::to_string(user->CorvaneID);
    // Each setter formats the key text again and rewrites the mirror file, so one login costs six
    // rewrites, or eight with a primary login.
    CrashReporter::SetUserId(id);
    CrashReporter::SetCustomKey("corvane_id", id);
    CrashReporter::SetCustomKey("user_name", user->Name);
    CrashReporter::SetCustomKey("user_alias", user->Alias);
    CrashReporter::SetCustomKey("is_authenticated", TrueFalse(user->IsAuthenticated()));
    CrashReporter::SetCustomKey("is_anonymous", TrueFalse(user->IsAnonymous()));
    if (const Corvane::UserAuthService* primary = user->PrimaryAuthService()) {
        // A missing id or type is stored as empty text, which overwrites the value an earlier user
        // may have left.
        CrashReporter::SetCustomKey("corvane_auth_id", primary->ID.value_or(""));
        CrashReporter::SetCustomKey("corvane_auth_service", primary->Type.value_or(""));
    }
    Engine::Console::Info("Corvane Data updated to: " + id);
}

void FirebaseInit::RaiseTestCrash()
{
    Engine::Console::Info("Sender ID " + m_firebaseApp.senderId);
    Engine::Console::Info("Project ID " + m_firebaseApp.projectId);
    Engine::Console::Info("App ID " + m_firebaseApp.appId);
    Engine::Console::Info("Storage bucket " + m_firebaseApp.storageBucket);
    Engine::Console::Info("Database URL " + m_firebaseApp.databaseUrl);
    Engine::Console::Warning("TestCrash exception called");
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%x_%H:%M", &local);
    // An exception rather than a signal: if nothing catches it, the report is written by
    // OnTerminate and includes this text and time stamp.
    throw std::runtime_error(std::string("Crash reporter test crash ") + stamp);
}

} // namespace Quendle::CrashReports
