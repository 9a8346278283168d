/*
 * Seals a login token with AES-256-GCM into prefixed Base64 text and opens it again. The key comes
 * from one of two places: a file in the data folder, or the keyring behind LoginKeyStore, whose
 * answer is remembered in one mutex-guarded state. Protect stays with a key file that exists,
 * otherwise asks the keyring and falls back to a new file. Unprotect creates no key and tries the
 * file's key before the keyring's. Keyring calls run on their own threads with a time limit, so a
 * locked keyring delays the caller but cannot hang it.
 */
#include "online/profile/LoginTokenProtector.h"

#include "engine/core/Console.h"
#include "engine/platform/DataFolder.h"
#include "online/profile/LoginKeyStore.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Quendle::Online {

namespace {

// Sizes fixed by the cipher: a 256-bit key, GCM's default 96-bit nonce and its full 128-bit tag.
// Changing one makes tokens and keys already stored unreadable.
constexpr std::size_t c_keySize = 32;
constexpr std::size_t c_nonceSize = 12;
constexpr std::size_t c_tagSize = 16;
using Key = std::array<unsigned char, c_keySize>;

void Warn(std::string_view text) { Engine::Console::Warning(std::string("Login token: ") + std::string(text)); }

// Succeeds only when the file holds exactly `size` bytes: a shorter one ends the loop early, and a
// longer one is caught by the extra one-byte read, which must report end of file.
bool ReadAll(int descriptor, unsigned char* buffer, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(descriptor, buffer + done, size - done);
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    unsigned char extra = 0;
    return ::read(descriptor, &extra, 1) == 0;
}

bool WriteAll(int descriptor, const unsigned char* buffer, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(descriptor, buffer + done, size - done);
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    // The key has to be on disk before a token sealed with it is handed out; otherwise a crash
    // could leave a token that nothing opens.
    return ::fsync(descriptor) == 0;
}

// The key of the key file; with `create`, a new one is made when there is none.
std::optional<Key> FileKey(bool create)
{
    const std::filesystem::path path = Engine::DataFolder::Path() / LoginTokenProtector::c_keyFileName;
    Key key{};
    // O_NOFOLLOW refuses a symbolic link in the key file's place.
    const int existing = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (existing >= 0) {
        struct stat status {};
        // Takes away group and other access if the file was given wider rights, for example 0644
        // becomes 0600.
        if (::fstat(existing, &status) == 0 && (status.st_mode & 077) != 0)
            ::fchmod(existing, 0600);
        const bool read = ReadAll(existing, key.data(), key.size());
        ::close(existing);
        if (!read) {
            Warn("the key file is damaged");
            return std::nullopt;
        }
        return key;
    }
    if (!create)
        return std::nullopt;
    Engine::DataFolder::Ensure();
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
        Warn("no random key could be made");
        return std::nullopt;
    }
    // O_EXCL makes creation fail if the file has appeared in the meantime, so an existing key is
    // not overwritten and tokens sealed with it still open.
    const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (made < 0) {
        Warn("the key file could not be created");
        return std::nullopt;
    }
    const bool written = WriteAll(made, key.data(), key.size());
    ::close(made);
    // A partly written file left behind would be read as a damaged key on each later use.
    if (!written) {
        ::unlink(path.c_str());
        Warn("the key file could not be written");
        return std::nullopt;
    }
    return key;
}

bool KeyFileExists()
{
    std::error_code ignored;
    return std::filesystem::exists(Engine::DataFolder::Path() / LoginTokenProtector::c_keyFileName, ignored);
}

std::string Hex(const Key& key)
{
    static constexpr char c_digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : key) {
        text.push_back(c_digits[byte >> 4]);
        text.push_back(c_digits[byte & 15]);
    }
    return text;
}

std::optional<Key> FromHex(std::string_view text)
{
    if (text.size() != 2 * c_keySize)
        return std::nullopt;
    Key key{};
    for (std::size_t i = 0; i < c_keySize; ++i) {
        // Accepts only the lower-case digits that Hex writes: "a7" gives 10 * 16 + 7 = 167, while
        // "A7" is refused.
        const auto digit = [](char c) -> int {
            return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        };
        const int high = digit(text[2 * i]);
        const int low = digit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        key[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return key;
}

// What the keyring said this run, per data folder: asked once, so only the first use may wait.
struct StoreState {
    std::mutex mutex;
    std::shared_ptr<LoginKeyStore> store; // none: the desktop's Secret Service
    double timeoutSeconds = LoginTokenProtector::c_keyStoreTimeoutSeconds;
    std::filesystem::path folder;
    bool asked = false;
    bool reachable = false;
    std::optional<Key> key;
    bool warned = false;
};

StoreState& State()
{
    static StoreState state;
    return state;
}

// Runs `work` on a thread of its own and waits for it at most `seconds`; none when it took
// longer (it then finishes, or stays blocked, without anyone waiting).
template <typename T>
std::optional<T> WithinTime(std::function<T()> work, double seconds)
{
    // The promise is shared because the detached thread may outlive this call. For the same reason
    // `work` must own all it uses, and it must not throw: an exception leaving that thread ends
    // the process.
    auto promise = std::make_shared<std::promise<T>>();
    std::future<T> answer = promise->get_future();
    std::thread([promise, work = std::move(work)] { promise->set_value(work()); }).detach();
    if (answer.wait_for(std::chrono::duration<double>(seconds)) != std::future_status::ready)
        return std::nullopt;
    return answer.get();
}

// The key held by the keyring; with `create`, one is made there when it holds none.
std::optional<Key> StoreKey(bool create)
{
    StoreState& state = State();
    // Held through the keyring calls too, so a second caller waits for the first one's answer
    // instead of asking again.
    std::lock_guard lock(state.mutex);
    const std::filesystem::path folder = Engine::DataFolder::Path();
    // The remembered answer belongs to one data folder; after a change of folder the keyring is
    // asked afresh.
    if (state.folder != folder) {
        state.folder = folder;
        state.asked = false;
        state.key.reset();
    }
    std::shared_ptr<LoginKeyStore> store =
        state.store ? state.store : std::make_shared<SecretServiceKeyStore>(folder.string());
    if (!state.asked) {
        // Set before asking, so a lookup that timed out is not repeated and later calls do not
        // wait for it again.
        state.asked = true;
        struct Found {
            bool reachable = false;
            std::optional<std::string> text;
        };
        const std::optional<Found> found = WithinTime<Found>(
            [store] {
                Found result;
                result.text = store->Lookup(result.reachable);
                return result;
            },
            state.timeoutSeconds);
        // A time-out counts as unreachable, just like a store that reported no answer.
        state.reachable = found && found->reachable;
        if (found && found->text)
            state.key = FromHex(*found->text);
        if (state.reachable && found->text && !state.key)
            Warn("the keyring holds a damaged key");
    }
    // A key is made only when the keyring has answered. After a time-out or an error it may still
    // hold a key, and storing a new one under the same attributes would replace it.
    if (!state.key && create && state.reachable) {
        Key key{};
        if (RAND_bytes(key.data(), static_cast<int>(key.size())) == 1) {
            const std::string text = Hex(key);
            // The key is used only once the keyring confirms it. After a failure or time-out
            // `reachable` is cleared, so later calls for this folder do not try again and Protect
            // turns to the key file.
            const std::optional<bool> stored = WithinTime<bool>([store, text] { return store->Store(text); },
                                                                state.timeoutSeconds);
            if (stored && *stored)
                state.key = key;
            else
                state.reachable = false;
        }
    }
    if (!state.key && create && !state.warned) {
        state.warned = true;
        Warn("no keyring answered; the key is kept in the data folder's key file (0600)");
    }
    return state.key;
}

struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

std::string Base64(const std::vector<unsigned char>& bytes)
{
    // Four characters for each started group of three bytes: 28 bytes give 4 * (30 / 3) = 40. The
    // NUL that EVP_EncodeBlock appends lands on the string's own terminator.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::optional<std::vector<unsigned char>> FromBase64(std::string_view text)
{
    if (text.empty() || text.size() % 4 != 0)
        return std::nullopt;
    std::vector<unsigned char> bytes(3 * text.size() / 4);
    const int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (length < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes, so they are taken off here: "QUI=" reports 3
    // and leaves the 2 bytes of "AB".
    std::size_t padding = 0;
    if (text.ends_with("=="))
        padding = 2;
    else if (text.ends_with('='))
        padding = 1;
    bytes.resize(static_cast<std::size_t>(length) - padding);
    return bytes;
}

} // namespace

namespace {

// `sealed` must hold at least a nonce and a tag, 28 bytes, or the size subtraction wraps around;
// Unprotect checks this first.
std::optional<std::string> Open(const Key& key, const std::vector<unsigned char>& sealed)
{
    const std::size_t textSize = sealed.size() - c_nonceSize - c_tagSize;
    std::string token(textSize, '\0');
    std::array<unsigned char, c_tagSize> tag{};
    std::copy(sealed.end() - c_tagSize, sealed.end(), tag.begin());
    Cipher context(EVP_CIPHER_CTX_new());
    int length = 0;
    // The tag has to be set before the final step, which is where it is compared. Until that
    // succeeds the decrypted text is unproven, so on failure it is wiped and not returned. A wrong
    // key and altered data both end here.
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), sealed.data()) != 1 ||
        EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(token.data()), &length,
                          sealed.data() + c_nonceSize, static_cast<int>(textSize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(c_tagSize), tag.data()) != 1 ||
        EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(token.data()) + length, &length) != 1) {
        OPENSSL_cleanse(token.data(), token.size());
        return std::nullopt;
    }
    return token;
}

} // namespace

// Replaces the keyring and forgets what the last one said, so the next use asks again. A null
// store brings back the desktop's Secret Service.
void LoginTokenProtector::SetKeyStore(std::shared_ptr<LoginKeyStore> store, double timeoutSeconds)
{
    StoreState& state = State();
    std::lock_guard lock(state.mutex);
    state.store = std::move(store);
    state.timeoutSeconds = timeoutSeconds;
    state.folder.clear();
    state.asked = false;
    state.key.reset();
    state.warned = false;
}

std::optional<std::string> LoginTokenProtector::Protect(std::string_view token)
{
    // A key file already in use stays the key (what it sealed keeps opening); a new one goes
    // to the keyring when one answers, else to the file.
    std::optional<Key> key = KeyFileExists() ? FileKey(false) : StoreKey(true);
    // Also reached when a key file exists but could not be read. FileKey does not replace it, so
    // Protect then gives up rather than seal under a different key.
    if (!key)
        key = FileKey(true);
    if (!key)
        return std::nullopt;
    // Layout: nonce, encrypted text, tag. GCM adds no padding, so a 100-byte token takes 12 + 100
    // + 16 = 128 bytes.
    std::vector<unsigned char> sealed(c_nonceSize + token.size() + c_tagSize);
    // A fresh nonce for each sealing, since GCM breaks down when one key meets the same nonce
    // twice. Sealing the same token again therefore gives different text.
    if (RAND_bytes(sealed.data(), static_cast<int>(c_nonceSize)) != 1)
        return std::nullopt;
    Cipher context(EVP_CIPHER_CTX_new());
    int length = 0;
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key->data(), sealed.data()) != 1 ||
        EVP_EncryptUpdate(context.get(), sealed.data() + c_nonceSize, &length,
                          reinterpret_cast<const unsigned char*>(token.data()), static_cast<int>(token.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), sealed.data() + c_nonceSize + length, &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(c_tagSize),
                            sealed.data() + c_nonceSize + token.size()) != 1) {
        Warn("the token could not be sealed");
        return std::nullopt;
    }
    return std::string(c_prefix) + Base64(sealed);
}

std::optional<std::string> LoginTokenProtector::Unprotect(std::string_view stored)
{
    // Text not recognised as sealed is handed back unchanged, without touching any key.
    if (!IsProtected(stored))
        return std::string(stored);
    const std::optional<std::vector<unsigned char>> sealed = FromBase64(stored.substr(c_prefix.size()));
    if (!sealed || sealed->size() < c_nonceSize + c_tagSize) {
        Warn("the stored token is damaged");
        return std::nullopt;
    }
    // Sealed under the key file or the keyring's key: each is tried that exists.
    const std::optional<Key> fileKey = FileKey(false);
    // Asked even when the file gave a key, because the token may have been sealed under either.
    // The first call in a run can wait for the keyring up to the time limit.
    const std::optional<Key> storeKey = StoreKey(false);
    if (!fileKey && !storeKey) {
        Warn("no key for the stored token");
        return std::nullopt;
    }
    for (const std::optional<Key>& key : {fileKey, storeKey}) {
        if (!key)
            continue;
        // The tag check tells a wrong key from the right one, so a failed attempt just moves on to
        // the next key.
        if (std::optional<std::string> token = Open(*key, *sealed))
            return token;
    }
    Warn("the stored token does not decrypt");
    return std::nullopt;
}

} // namespace Quendle::Online
