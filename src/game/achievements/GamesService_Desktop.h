#pragma once
// The games service of desktop builds, which have no platform service to talk to: it
// stands in for one with a local user and keeps every progress report it receives, in
// order, so a desktop run (and a test) can see what a device would have reported.
//
// Sign-in succeeds unless it was set to fail; the loaded achievement list holds the last
// progress reported per identifier, in the order first reported. Every report is also
// written to the console as an information line. Callbacks run at once. Main thread only;
// not copyable.

#include "game/achievements/GamesService.h"

#include <string>
#include <string_view>
#include <vector>

class GamesService_Desktop final : public GamesService {
public:
    struct Report {
        std::string achievement_id;
        double progress = 0.0;
    };

    GamesService_Desktop() = default;
    GamesService_Desktop(const GamesService_Desktop&) = delete;
    GamesService_Desktop& operator=(const GamesService_Desktop&) = delete;

    bool IsSignedIn() const override { return m_signedIn; }
    void Authenticate(AuthenticateCallback callback) override;
    void LoadAchievements(LoadAchievementsCallback callback) override;
    void ReportProgress(std::string_view achievement_id, double progress) override;

    // Whether the next sign-ins succeed (they do until told otherwise).
    void SetSignInSucceeds(bool succeeds) { m_signInSucceeds = succeeds; }
    void SignOut() { m_signedIn = false; }

    const std::vector<Report>& Reports() const { return m_reports; }
    void ClearReports() { m_reports.clear(); }

private:
    bool m_signInSucceeds = true;
    bool m_signedIn = false;
    std::vector<Report> m_reports;
};
