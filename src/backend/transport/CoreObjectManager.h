#pragma once
// The process-wide registry through which game code reaches the backend: the connection
// that sends requests, the registry of services and the payload downloader.
//
// Both are absent until the backend manager registers itself when it is enabled. The
// registry refers to them and does not own them: whoever registers an object clears it
// (with Release, or by setting another) before the object goes away. Main thread only.

namespace Quendle::Corvane {

class IRequestManager;
class IOnlineServiceManager;
class WWWDownloader;

class CoreObjectManager {
public:
    CoreObjectManager() = delete;

    static IRequestManager* ServerConnection() { return s_serverConnection; }
    static IOnlineServiceManager* ServiceManager() { return s_serviceManager; }
    static WWWDownloader* Downloader() { return s_downloader; }

    static void SetServerConnection(IRequestManager* connection) { s_serverConnection = connection; }
    static void SetServiceManager(IOnlineServiceManager* serviceManager) { s_serviceManager = serviceManager; }
    static void SetDownloader(WWWDownloader* downloader) { s_downloader = downloader; }

    // Clears the entry when it still refers to `registrant`; another registrant stays.
    static void Release(const IRequestManager* registrant)
    {
        if (s_serverConnection == registrant)
            s_serverConnection = nullptr;
    }
    static void Release(const IOnlineServiceManager* registrant)
    {
        if (s_serviceManager == registrant)
            s_serviceManager = nullptr;
    }
    static void Release(const WWWDownloader* registrant)
    {
        if (s_downloader == registrant)
            s_downloader = nullptr;
    }

private:
    static inline IRequestManager* s_serverConnection = nullptr;
    static inline IOnlineServiceManager* s_serviceManager = nullptr;
    static inline WWWDownloader* s_downloader = nullptr;
};

} // namespace Quendle::Corvane
