/*
 * Keeps the backend's users, logins, sessions, nonces, friendships, devices, scores and messages
 * in one SQLite database. Open must succeed first, since it creates the tables that the other
 * methods query. Reads follow one pattern: prepare, bind, step, copy the columns out, reset.
 * Writes made of several statements are held together by a Transaction. The leaderboard methods
 * share one ranking order, higher score first, then earlier time, then lower id, and RankOf,
 * RankedRange and the scores_order index have to agree on it.
 */
#include "server/src/BackendStore.h"

#include "server/src/RequestSigner.h"

#include <openssl/sha.h>

#include <algorithm>

namespace Zindle::Server {

namespace {

// Run at every Open, so each statement has to bear repetition; a column added to a CREATE TABLE
// does not reach a table that already exists. The UNIQUE rules on logins let a provider account or
// token belong to one user only. logins.position follows insertion order, and scores holds one row
// per board and user.
constexpr const char* c_schema = R"SQL(
PRAGMA journal_mode=WAL;
PRAGMA synchronous=NORMAL;
CREATE TABLE IF NOT EXISTS users(
  id INTEGER PRIMARY KEY,
  alias TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS logins(
  position INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL,
  type TEXT NOT NULL,
  provider_id TEXT NOT NULL,
  token_digest TEXT NOT NULL,
  is_primary INTEGER NOT NULL,
  UNIQUE(type, provider_id),
  UNIQUE(type, token_digest));
CREATE INDEX IF NOT EXISTS logins_user ON logins(user_id);
CREATE TABLE IF NOT EXISTS sessions(
  digest TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL,
  expires_at INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS nonces(
  nonce TEXT PRIMARY KEY,
  seen_at INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS friends(
  user_id INTEGER NOT NULL,
  friend_id INTEGER NOT NULL,
  PRIMARY KEY(user_id, friend_id)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS devices(
  user_id INTEGER NOT NULL,
  id_type TEXT NOT NULL,
  identifier TEXT NOT NULL,
  device_type TEXT NOT NULL,
  device TEXT NOT NULL,
  os_version TEXT NOT NULL,
  locale TEXT NOT NULL,
  carrier TEXT NOT NULL,
  security_score INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY(user_id, id_type, identifier));
CREATE TABLE IF NOT EXISTS scores(
  board TEXT NOT NULL,
  user_id INTEGER NOT NULL,
  score INTEGER NOT NULL,
  metadata TEXT,
  reached_at INTEGER NOT NULL,
  PRIMARY KEY(board, user_id));
CREATE INDEX IF NOT EXISTS scores_order ON scores(board, score DESC, reached_at, user_id);
CREATE TABLE IF NOT EXISTS messages(
  id INTEGER PRIMARY KEY,
  guid TEXT NOT NULL UNIQUE,
  recipient_id INTEGER NOT NULL,
  sender_id INTEGER NOT NULL,
  type INTEGER NOT NULL,
  content TEXT NOT NULL,
  expires_at INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  read INTEGER NOT NULL DEFAULT 0,
  push_title TEXT,
  push_message TEXT,
  push_deeplink TEXT);
CREATE INDEX IF NOT EXISTS messages_recipient ON messages(recipient_id, id);
)SQL";

// ReadRows takes the columns by number, so their order is fixed, also in the separate query of
// UserAndFriends. The closing space lets a WHERE clause be appended directly.
constexpr const char* c_rowColumns =
    "SELECT s.user_id, s.score, u.alias, s.metadata FROM scores s JOIN users u ON u.id = s.user_id ";

// Expects a bound statement whose rows are already in ranking order. Ranks are counted, not
// queried: with firstRank 11 the third row gets 11 + 2 = 13, because the size is taken before the
// row is added.
std::vector<ScoreRow> ReadRows(Statement& statement, std::int64_t firstRank)
{
    std::vector<ScoreRow> rows;
    while (statement.Step()) {
        ScoreRow row;
        row.userId = statement.Int(0);
        row.score = statement.Int(1);
        row.alias = statement.Text(2);
        if (!statement.IsNull(3)) {
            row.metadata = statement.Text(3);
        }
        row.rank = firstRank + static_cast<std::int64_t>(rows.size());
        rows.push_back(std::move(row));
    }
    statement.Reset();
    return rows;
}

} // namespace

// An empty result means success; otherwise it holds the text of the failure.
std::optional<std::string> BackendStore::Open(const std::string& path)
{
    if (auto failure = m_db.Open(path)) {
        return failure;
    }
    if (!m_db.Execute(c_schema)) {
        return "cannot create the tables: " + m_db.LastError();
    }
    return std::nullopt;
}

// Gives the SHA-256 of the text in hex. The same input gives the same digest, which is what allows
// sessions to be found by comparing digests without storing the session id itself.
std::string BackendStore::Digest(std::string_view secret)
{
    std::uint8_t digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), digest);
    return HexText(digest);
}

// The user and the first login belong to one transaction, so a login refused by a UNIQUE rule
// makes the whole call fail without a commit, not just the second insert.
std::optional<std::int64_t> BackendStore::CreateUser(std::string_view type, std::string_view providerId,
                                                     std::string_view tokenDigest, std::int64_t now)
{
    Transaction transaction(m_db);
    if (!m_db.Prepare("INSERT INTO users(alias, created_at) VALUES('', ?1)").Bind(1, now).Run()) {
        return std::nullopt;
    }
    // Read before AddLogin, whose own insert would replace the last id with that of the login row.
    const std::int64_t id = m_db.LastInsertId();
    if (!AddLogin(id, type, providerId, tokenDigest, true) || !transaction.Commit()) {
        return std::nullopt;
    }
    return id;
}

bool BackendStore::AddLogin(std::int64_t id, std::string_view type, std::string_view providerId,
                            std::string_view tokenDigest, bool primary)
{
    // Clears the user's earlier primary mark so that at most one login carries it. It has to run
    // before the insert, or it would clear the new row's mark as well.
    if (primary && !m_db.Prepare("UPDATE logins SET is_primary = 0 WHERE user_id = ?1").Bind(1, id).Run()) {
        return false;
    }
    return m_db.Prepare("INSERT INTO logins(user_id, type, provider_id, token_digest, is_primary) "
                        "VALUES(?1, ?2, ?3, ?4, ?5)")
        .Bind(1, id)
        .Bind(2, type)
        .Bind(3, providerId)
        .Bind(4, tokenDigest)
        .Bind(5, std::int64_t(primary ? 1 : 0))
        .Run();
}

// At most one row can match, because type and token digest are unique together.
std::optional<std::int64_t> BackendStore::FindUserByLogin(std::string_view type, std::string_view tokenDigest)
{
    Statement& statement = m_db.Prepare("SELECT user_id FROM logins WHERE type = ?1 AND token_digest = ?2");
    statement.Bind(1, type).Bind(2, tokenDigest);
    std::optional<std::int64_t> id;
    if (statement.Step()) {
        id = statement.Int(0);
    }
    // A SELECT that is stepped but not reset keeps its read open in SQLite. The value was copied
    // out above, since column values do not outlast the reset.
    statement.Reset();
    return id;
}

bool BackendStore::HasLoginType(std::int64_t id, std::string_view type)
{
    Statement& statement = m_db.Prepare("SELECT 1 FROM logins WHERE user_id = ?1 AND type = ?2");
    statement.Bind(1, id).Bind(2, type);
    const bool found = statement.Step();
    statement.Reset();
    return found;
}

// Also serves as the test whether a user exists. A user without logins is still returned, with an
// empty services list; otherwise the list follows the order in which the logins were added.
std::optional<UserRecord> BackendStore::LoadUser(std::int64_t id)
{
    Statement& user = m_db.Prepare("SELECT alias, created_at FROM users WHERE id = ?1");
    user.Bind(1, id);
    if (!user.Step()) {
        user.Reset();
        return std::nullopt;
    }
    UserRecord record;
    record.id = id;
    record.alias = user.Text(0);
    record.createdAt = user.Int(1);
    user.Reset();

    Statement& logins = m_db.Prepare(
        "SELECT type, provider_id, is_primary FROM logins WHERE user_id = ?1 ORDER BY position");
    logins.Bind(1, id);
    while (logins.Step()) {
        record.services.push_back(AuthRecord{logins.Text(0), logins.Text(1), logins.Int(2) != 0});
    }
    logins.Reset();
    return record;
}

std::vector<UserRecord> BackendStore::AllUsers()
{
    // The ids are collected and the statement is reset before LoadUser runs its own queries, so no
    // read stays open across them.
    std::vector<std::int64_t> ids;
    Statement& statement = m_db.Prepare("SELECT id FROM users ORDER BY id");
    while (statement.Step()) {
        ids.push_back(statement.Int(0));
    }
    statement.Reset();
    std::vector<UserRecord> users;
    for (std::int64_t id : ids) {
        if (auto user = LoadUser(id)) {
            users.push_back(std::move(*user));
        }
    }
    return users;
}

// Aliases are not unique, so several ids may come back, lowest first. The comparison is exact,
// including upper and lower case.
std::vector<std::int64_t> BackendStore::FindUsersByAlias(std::string_view alias)
{
    std::vector<std::int64_t> ids;
    Statement& statement = m_db.Prepare("SELECT id FROM users WHERE alias = ?1 ORDER BY id");
    statement.Bind(1, alias);
    while (statement.Step()) {
        ids.push_back(statement.Int(0));
    }
    statement.Reset();
    return ids;
}

bool BackendStore::SetAlias(std::int64_t id, std::string_view alias)
{
    // An UPDATE that matches no row still succeeds, so the change count is what reveals an unknown
    // id. Setting the alias a user already has counts as one change and gives true.
    return m_db.Prepare("UPDATE users SET alias = ?2 WHERE id = ?1").Bind(1, id).Bind(2, alias).Run()
        && m_db.Changes() == 1;
}

void BackendStore::CreateSession(std::string_view sessionDigest, std::int64_t userId, std::int64_t now,
                                 std::int64_t expiresAt)
{
    // Expired sessions stay for another day so that the service can answer "expired" rather than
    // "invalid". At 200000 only sessions that ended before 113600 are deleted.
    constexpr std::int64_t c_expiredKept = 24 * 60 * 60;
    m_db.Prepare("DELETE FROM sessions WHERE expires_at < ?1").Bind(1, now - c_expiredKept).Run();
    m_db.Prepare("INSERT OR REPLACE INTO sessions(digest, user_id, expires_at) VALUES(?1, ?2, ?3)")
        .Bind(1, sessionDigest)
        .Bind(2, userId)
        .Bind(3, expiresAt)
        .Run();
}

// Returns expired sessions as well; the caller has to compare expiresAt with the current time.
std::optional<BackendStore::Session> BackendStore::FindSession(std::string_view sessionDigest)
{
    Statement& statement = m_db.Prepare("SELECT user_id, expires_at FROM sessions WHERE digest = ?1");
    statement.Bind(1, sessionDigest);
    std::optional<Session> session;
    if (statement.Step()) {
        session = Session{statement.Int(0), statement.Int(1)};
    }
    statement.Reset();
    return session;
}

// Claims the nonce and tests it in one statement, so no second writer can slip in between. A
// repeated nonce is ignored by the insert without an error, and only the change count of 0 shows
// it.
bool BackendStore::UseNonce(std::string_view nonce, std::int64_t now)
{
    return m_db.Prepare("INSERT OR IGNORE INTO nonces(nonce, seen_at) VALUES(?1, ?2)")
               .Bind(1, nonce)
               .Bind(2, now)
               .Run()
        && m_db.Changes() == 1;
}

// Stores a friendship as two rows: for 3 and 7, (3, 7) and (7, 3). Friends and AreFriends can
// therefore look in one direction only, which holds as long as both rows are written in the same
// transaction.
bool BackendStore::Befriend(std::int64_t a, std::int64_t b)
{
    if (a == b) {
        return false;
    }
    Transaction transaction(m_db);
    // OR IGNORE makes repeating an existing friendship a success instead of a key conflict.
    Statement& insert = m_db.Prepare("INSERT OR IGNORE INTO friends(user_id, friend_id) VALUES(?1, ?2)");
    if (!insert.Bind(1, a).Bind(2, b).Run()) {
        return false;
    }
    Statement& back = m_db.Prepare("INSERT OR IGNORE INTO friends(user_id, friend_id) VALUES(?1, ?2)");
    return back.Bind(1, b).Bind(2, a).Run() && transaction.Commit();
}

std::vector<std::int64_t> BackendStore::Friends(std::int64_t id)
{
    std::vector<std::int64_t> ids;
    Statement& statement = m_db.Prepare("SELECT friend_id FROM friends WHERE user_id = ?1 ORDER BY friend_id");
    statement.Bind(1, id);
    while (statement.Step()) {
        ids.push_back(statement.Int(0));
    }
    statement.Reset();
    return ids;
}

bool BackendStore::AreFriends(std::int64_t a, std::int64_t b)
{
    Statement& statement = m_db.Prepare("SELECT 1 FROM friends WHERE user_id = ?1 AND friend_id = ?2");
    statement.Bind(1, a).Bind(2, b);
    const bool found = statement.Step();
    statement.Reset();
    return found;
}

// The key is user, id type and identifier: the same device reported again replaces its whole row,
// while the same identifier under another user is a separate row.
void BackendStore::SetDevice(std::int64_t userId, const DeviceRecord& device, std::int64_t now)
{
    m_db.Prepare("INSERT OR REPLACE INTO devices(user_id, id_type, identifier, device_type, device, os_version, "
                 "locale, carrier, security_score, updated_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)")
        .Bind(1, userId)
        .Bind(2, device.idType)
        .Bind(3, device.identifier)
        .Bind(4, device.deviceType)
        .Bind(5, device.device)
        .Bind(6, device.osVersion)
        .Bind(7, device.locale)
        .Bind(8, device.carrier)
        .Bind(9, device.securityScore)
        .Bind(10, now)
        .Run();
}

std::vector<DeviceRecord> BackendStore::Devices(std::int64_t userId)
{
    std::vector<DeviceRecord> devices;
    // The least recently updated device comes first. The columns are listed in the order of the
    // DeviceRecord members, because the record below is filled by position.
    Statement& statement = m_db.Prepare("SELECT id_type, identifier, device_type, device, os_version, locale, "
                                        "carrier, security_score FROM devices WHERE user_id = ?1 ORDER BY updated_at");
    statement.Bind(1, userId);
    while (statement.Step()) {
        devices.push_back(DeviceRecord{statement.Text(0), statement.Text(1), statement.Text(2), statement.Text(3),
                                       statement.Text(4), statement.Text(5), statement.Text(6), statement.Int(7)});
    }
    statement.Reset();
    return devices;
}

// Keeps a user's best score on a board and reports the score that now stands, whether this post
// improved it, and the rank. Reading, writing and ranking share one transaction, so no other
// writer changes the board between them.
BackendStore::PostResult BackendStore::PostScore(std::string_view board, std::int64_t userId, std::int64_t score,
                                                 std::optional<std::string_view> metadata, std::int64_t now)
{
    Transaction transaction(m_db);
    Statement& current = m_db.Prepare("SELECT score FROM scores WHERE board = ?1 AND user_id = ?2");
    current.Bind(1, board).Bind(2, userId);
    std::optional<std::int64_t> held;
    if (current.Step()) {
        held = current.Int(0);
    }
    current.Reset();

    // A first score counts as improved. An equal one does not: with 500 held, posting 500 again
    // leaves the time and metadata alone, so the user keeps their place among ties.
    const bool improved = !held || score > *held;
    if (improved) {
        Statement& write = m_db.Prepare("INSERT OR REPLACE INTO scores(board, user_id, score, metadata, reached_at) "
                                        "VALUES(?1, ?2, ?3, ?4, ?5)");
        write.Bind(1, board).Bind(2, userId).Bind(3, score).Bind(5, now);
        // SQLite treats a parameter with nothing bound as NULL. As the row is replaced whole, a
        // better score posted without metadata also drops the metadata of the old one.
        if (metadata) {
            write.Bind(4, *metadata);
        }
        write.Run();
    }
    // Counted after the write, so the rank already reflects the new score.
    const std::int64_t rank = RankOf(board, userId).value_or(0);
    transaction.Commit();
    // held is dereferenced only when not improved, and that case requires a held score.
    return PostResult{improved ? score : *held, improved, rank};
}

// The rank is one more than the number of rows ahead. If 900 is on top and two users have 700, the
// later of the two has 1 higher and 1 earlier equal, which gives rank 3. Without a score there is
// no rank.
std::optional<std::int64_t> BackendStore::RankOf(std::string_view board, std::int64_t userId)
{
    Statement& own = m_db.Prepare("SELECT score, reached_at FROM scores WHERE board = ?1 AND user_id = ?2");
    own.Bind(1, board).Bind(2, userId);
    if (!own.Step()) {
        own.Reset();
        return std::nullopt;
    }
    const std::int64_t score = own.Int(0);
    const std::int64_t reachedAt = own.Int(1);
    own.Reset();

    // Two counts that each walk one range of the score index: the higher scores, then the
    // equal scores reached earlier (or at the same time by a lower id).
    Statement& higher = m_db.Prepare("SELECT COUNT(*) FROM scores WHERE board = ?1 AND score > ?2");
    higher.Bind(1, board).Bind(2, score);
    std::int64_t ahead = higher.Step() ? higher.Int(0) : 0;
    higher.Reset();
    Statement& equal = m_db.Prepare(
        "SELECT COUNT(*) FROM scores WHERE board = ?1 AND score = ?2 AND "
        "(reached_at < ?3 OR (reached_at = ?3 AND user_id < ?4))");
    equal.Bind(1, board).Bind(2, score).Bind(3, reachedAt).Bind(4, userId);
    ahead += equal.Step() ? equal.Int(0) : 0;
    equal.Reset();
    return ahead + 1;
}

// Offsets start at 0 and ranks at 1, so offset 10 begins with rank 11. An offset past the end
// gives an empty list, and SQLite takes a negative limit as no limit.
std::vector<ScoreRow> BackendStore::RankedRange(std::string_view board, std::int64_t offset, std::int64_t limit)
{
    // Being static, the text is built once and the pointer handed to Prepare stays valid
    // afterwards.
    static const std::string sql = std::string(c_rowColumns)
        + "WHERE s.board = ?1 ORDER BY s.score DESC, s.reached_at, s.user_id LIMIT ?2 OFFSET ?3";
    Statement& statement = m_db.Prepare(sql.c_str());
    statement.Bind(1, board).Bind(2, limit).Bind(3, offset);
    return ReadRows(statement, offset + 1);
}

std::vector<ScoreRow> BackendStore::Top(std::string_view board, std::int64_t limit)
{
    return RankedRange(board, 0, limit);
}

std::vector<ScoreRow> BackendStore::AroundUser(std::string_view board, std::int64_t userId, std::int64_t limit)
{
    const auto rank = RankOf(board, userId);
    if (!rank) {
        // A user without a score has no surroundings, so the top of the board is shown instead.
        return Top(board, limit);
    }
    // Puts limit / 2 rows above the user. Rank 10 with limit 5 gives offset 7, so ranks 8 to 12;
    // rank 2 would give -1, is raised to 0 and shows ranks 1 to 5. Near the bottom of the board
    // the list is shorter than the limit.
    const std::int64_t offset = std::max<std::int64_t>(0, *rank - 1 - limit / 2);
    return RankedRange(board, offset, limit);
}

// Rows come in the order of the requested ranks, and a rank asked for twice appears twice. Each
// rank costs a query of its own.
std::vector<ScoreRow> BackendStore::AtRanks(std::string_view board, const std::vector<std::int64_t>& ranks)
{
    std::vector<ScoreRow> rows;
    for (std::int64_t rank : ranks) {
        // Rank 0 would turn into offset -1; ranks past the end need no check, as RankedRange finds
        // nothing there.
        if (rank < 1) {
            continue;
        }
        auto found = RankedRange(board, rank - 1, 1);
        rows.insert(rows.end(), found.begin(), found.end());
    }
    return rows;
}

// The inner UNION puts the user beside their friends and removes duplicates; the join then leaves
// out those without a score on this board.
std::vector<ScoreRow> BackendStore::UserAndFriends(std::string_view board, std::int64_t userId, std::int64_t limit)
{
    // Driven from the friendships, so the rows are looked up by key instead of the whole
    // board being walked in score order.
    Statement& statement = m_db.Prepare(
        "SELECT s.user_id, s.score, u.alias, s.metadata FROM "
        "(SELECT ?2 AS id UNION SELECT friend_id FROM friends WHERE user_id = ?2) f "
        "JOIN scores s ON s.board = ?1 AND s.user_id = f.id JOIN users u ON u.id = s.user_id "
        "ORDER BY s.score DESC, s.reached_at, s.user_id LIMIT ?3");
    statement.Bind(1, board).Bind(2, userId).Bind(3, limit);
    // Ranks are counted within this group: a user who is 40th on the whole board can be 1 here.
    return ReadRows(statement, 1);
}

// Gives the new row's id, or 0 on failure, for example when the guid is already stored. The id and
// read members of the argument are not used: the database assigns the id, and read starts at 0.
std::int64_t BackendStore::AddMessage(const MessageRecord& message)
{
    Statement& insert = m_db.Prepare(
        "INSERT INTO messages(guid, recipient_id, sender_id, type, content, expires_at, created_at, push_title, "
        "push_message, push_deeplink) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    insert.Bind(1, message.guid)
        .Bind(2, message.recipientId)
        .Bind(3, message.senderId)
        .Bind(4, message.type)
        .Bind(5, message.content)
        .Bind(6, message.expiresAt)
        .Bind(7, message.createdAt);
    // The three push texts are optional one by one; those not bound are stored as NULL, and
    // MessagesFor turns NULL back into an absent value.
    if (message.pushTitle) {
        insert.Bind(8, *message.pushTitle);
    }
    if (message.pushMessage) {
        insert.Bind(9, *message.pushMessage);
    }
    if (message.pushDeeplink) {
        insert.Bind(10, *message.pushDeeplink);
    }
    if (!insert.Run()) {
        return 0;
    }
    return m_db.LastInsertId();
}

// Gives the unexpired messages, oldest id first. An expires_at of 0 means no expiry; otherwise a
// message with 1000 is shown at 999 and gone at 1000. Expired rows are passed over, not deleted.
std::vector<MessageRecord> BackendStore::MessagesFor(std::int64_t recipientId, std::int64_t now)
{
    std::vector<MessageRecord> messages;
    Statement& statement = m_db.Prepare(
        "SELECT id, guid, sender_id, type, content, expires_at, created_at, read, push_title, push_message, "
        "push_deeplink FROM messages "
        "WHERE recipient_id = ?1 AND (expires_at = 0 OR expires_at > ?2) ORDER BY id");
    statement.Bind(1, recipientId).Bind(2, now);
    while (statement.Step()) {
        MessageRecord message;
        message.id = statement.Int(0);
        message.guid = statement.Text(1);
        // Taken from the argument because the query does not select it; the sender is therefore
        // column 2.
        message.recipientId = recipientId;
        message.senderId = statement.Int(2);
        message.type = statement.Int(3);
        message.content = statement.Text(4);
        message.expiresAt = statement.Int(5);
        message.createdAt = statement.Int(6);
        message.read = statement.Int(7) != 0;
        if (!statement.IsNull(8)) {
            message.pushTitle = statement.Text(8);
        }
        if (!statement.IsNull(9)) {
            message.pushMessage = statement.Text(9);
        }
        if (!statement.IsNull(10)) {
            message.pushDeeplink = statement.Text(10);
        }
        messages.push_back(std::move(message));
    }
    statement.Reset();
    return messages;
}

bool BackendStore::MarkRead(std::int64_t recipientId, std::int64_t messageId)
{
    // The recipient is part of the condition, so a user cannot mark someone else's message: no row
    // matches and the result is false. Marking a message already read still counts as one change
    // and gives true.
    Statement& statement = m_db.Prepare("UPDATE messages SET read = 1 WHERE id = ?1 AND recipient_id = ?2");
    return statement.Bind(1, messageId).Bind(2, recipientId).Run() && m_db.Changes() == 1;
}

} // namespace Zindle::Server
