#pragma once
// The platform games service as the achievements see it: signing the local user in,
// loading the service's own achievement list, reporting progress (0 to 100) for an
// achievement identifier, and asking whether the user is signed in.
//
// One service is installed process-wide; until something else is, the desktop stand-in
// (GamesService_Desktop) answers. Reports are fire and forget: nothing is awaited, nothing
// is retried. Callbacks run on the main thread, possibly before the asking call returns.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class GamesService {
public:
    // One achievement as the service holds it.
    struct ServiceAchievement {
        std::string id;
        double progress = 0.0;
    };
    using AuthenticateCallback = std::function<void(bool success)>;
    using LoadAchievementsCallback = std::function<void(std::vector<ServiceAchievement> achievements)>;

    virtual ~GamesService() = default;

    virtual bool IsSignedIn() const = 0;
    virtual void Authenticate(AuthenticateCallback callback) = 0;
    virtual void LoadAchievements(LoadAchievementsCallback callback) = 0;
    virtual void ReportProgress(std::string_view achievement_id, double progress) = 0;

    static GamesService& Current();
    // Replaces the service; null restores the desktop stand-in.
    static void Install(std::shared_ptr<GamesService> service);
};
