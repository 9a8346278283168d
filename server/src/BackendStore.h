#pragma once
// The server's durable state in one SQLite file: users and their login providers, sessions,
// used nonces, friendships, devices, leaderboard scores and inbox messages.
//
// Credentials (login tokens, session ids) are kept only as SHA-256 digests, so the file
// holds nothing that logs a player in. Aliases, ids and texts are stored as they came.
// Not thread-safe: the owner serialises access (the service holds one lock per request).

#include "server/src/Database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zindle::Server {

struct AuthRecord {
    std::string type;
    std::string providerId;
    bool primary = false;
};

struct UserRecord {
    std::int64_t id = 0;
    std::string alias;
    std::int64_t createdAt = 0;
    std::vector<AuthRecord> services;
};

struct ScoreRow {
    std::int64_t userId = 0;
    std::int64_t score = 0;
    std::int64_t rank = 0;
    std::string alias;
    std::optional<std::string> metadata;
};

struct MessageRecord {
    std::int64_t id = 0;
    std::string guid;
    std::int64_t recipientId = 0;
    std::int64_t senderId = 0;
    std::int64_t type = 0;
    std::string content; // compact JSON text
    std::int64_t expiresAt = 0; // 0: no expiry
    std::int64_t createdAt = 0;
    bool read = false;
    // The push notification the sender asked for (this server has no push service; it is
    // kept with the message).
    std::optional<std::string> pushTitle, pushMessage, pushDeeplink;
};

struct DeviceRecord {
    std::string idType, identifier, deviceType, device, osVersion, locale, carrier;
    std::int64_t securityScore = 0;
};

class BackendStore {
public:
    BackendStore() = default;
    BackendStore(const BackendStore&) = delete;
    BackendStore& operator=(const BackendStore&) = delete;

    // Opens or creates the file and its tables; the reason on failure.
    std::optional<std::string> Open(const std::string& path);

    static std::string Digest(std::string_view secret);

    // Users and login providers.
    std::optional<std::int64_t> CreateUser(std::string_view type, std::string_view providerId,
                                           std::string_view tokenDigest, std::int64_t now);
    std::optional<std::int64_t> FindUserByLogin(std::string_view type, std::string_view tokenDigest);
    std::optional<UserRecord> LoadUser(std::int64_t id);
    std::vector<UserRecord> AllUsers();
    std::vector<std::int64_t> FindUsersByAlias(std::string_view alias);
    bool SetAlias(std::int64_t id, std::string_view alias);
    bool HasLoginType(std::int64_t id, std::string_view type);
    // Adds a provider to an account; primary moves the primary mark to it. False when the
    // provider login belongs to an account already.
    bool AddLogin(std::int64_t id, std::string_view type, std::string_view providerId,
                  std::string_view tokenDigest, bool primary);

    // Sessions and nonces.
    // Also forgets sessions that expired more than a day before now (until then they still
    // read as expired rather than unknown).
    void CreateSession(std::string_view sessionDigest, std::int64_t userId, std::int64_t now, std::int64_t expiresAt);
    struct Session {
        std::int64_t userId;
        std::int64_t expiresAt;
    };
    std::optional<Session> FindSession(std::string_view sessionDigest);
    // True when the nonce had not been seen; records it.
    bool UseNonce(std::string_view nonce, std::int64_t now);

    // Friends (a friendship is symmetric).
    bool Befriend(std::int64_t a, std::int64_t b);
    std::vector<std::int64_t> Friends(std::int64_t id);
    bool AreFriends(std::int64_t a, std::int64_t b);

    void SetDevice(std::int64_t userId, const DeviceRecord& device, std::int64_t now);
    std::vector<DeviceRecord> Devices(std::int64_t userId);

    // Leaderboards: one best score per user and board; ties go to who reached it first.
    struct PostResult {
        std::int64_t best;
        bool improved;
        std::int64_t rank;
    };
    PostResult PostScore(std::string_view board, std::int64_t userId, std::int64_t score,
                         std::optional<std::string_view> metadata, std::int64_t now);
    std::vector<ScoreRow> UserAndFriends(std::string_view board, std::int64_t userId, std::int64_t limit);
    std::vector<ScoreRow> Top(std::string_view board, std::int64_t limit);
    std::vector<ScoreRow> AroundUser(std::string_view board, std::int64_t userId, std::int64_t limit);
    std::vector<ScoreRow> AtRanks(std::string_view board, const std::vector<std::int64_t>& ranks);

    // Inbox.
    std::int64_t AddMessage(const MessageRecord& message);
    std::vector<MessageRecord> MessagesFor(std::int64_t recipientId, std::int64_t now);
    bool MarkRead(std::int64_t recipientId, std::int64_t messageId);

    Database& Db() { return m_db; }

private:
    std::optional<std::int64_t> RankOf(std::string_view board, std::int64_t userId);
    std::vector<ScoreRow> RankedRange(std::string_view board, std::int64_t offset, std::int64_t limit);

    Database m_db;
};

} // namespace Zindle::Server
