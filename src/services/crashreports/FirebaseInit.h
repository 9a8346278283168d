#pragma once
// Starts the crash reporter and keeps its user id and custom keys in step with the
// backend user.
//
// On creation the reporter's readiness check runs on a worker thread; its result is taken
// up by the main loop on a later frame (Update), and only then is anything in the scene
// touched. Ready: the reporter's handlers are installed, the object is kept across scene
// loads and the reports earlier runs left are uploaded. Not ready: an error line, and the
// login follow-up is set up all the same. The follow-up waits for the scene's backend
// manager to have built its services, then sets the keys from the user service's current
// user and again on every login change with a user ("corvane_id" - also the user id -,
// "user_name", "user_alias", "is_authenticated", "is_anonymous", and with a primary login
// "corvane_auth_id" and "corvane_auth_service"). A logout leaves the keys as they were.
// The backend session id is never given to the reporter.
//
// The test crash (m_forceTestCrash) exists in development builds only: after
// m_crashAfterXSeconds it raises an error once, and only when the reporter is ready.
// Main thread only.

#include "engine/core/Component.h"
#include "services/crashreports/CrashReportUploader.h"
#include "services/crashreports/CrashReporter.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace Quendle::Corvane {
class CorvaneManager;
class User;
} // namespace Quendle::Corvane

namespace Quendle::CrashReports {

// The reporter's configuration (authored settings; none is a credential).
struct CrashReportAppOptions {
    std::string senderId, projectId, appId, storageBucket, databaseUrl;
};

class FirebaseInit final : public Engine::Component {
    ENGINE_COMPONENT(FirebaseInit, "Quendle.CrashReports.FirebaseInit")

public:
    // Whether the backend manager has built its services (the start-up's checker); unset
    // counts as not yet.
    static void SetInitialisationCheck(std::function<bool()> check);
    // Where reports are uploaded (default: the game's backend settings).
    static void SetUploadTarget(Analytics::AnalyticsUplink::TargetSource target);

    bool m_forceTestCrash = false;
    float m_crashAfterXSeconds = 10.0f;
    CrashReportAppOptions m_firebaseApp;
    bool m_fireBaseSuccess = false;
    double m_startTime = 0.0;
    bool m_testCrashesStillToDo = true;

    bool HasCheckCompleted() const { return m_checkDone; }
    const CrashReportUploader* Uploader() const { return m_uploader.get(); }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnDependencies(DependencyStatus status);
    void OnBackendInitialised(Corvane::CorvaneManager& manager);
    void OnLoginChanged(const std::shared_ptr<Corvane::User>& user);
    void RaiseTestCrash();

    std::shared_ptr<std::atomic<int>> m_checkResult;
    bool m_checkDone = false;
    std::unique_ptr<CrashReportUploader> m_uploader;
};

} // namespace Quendle::CrashReports
