#include "online/profile/LoginTokenProtector.h"

#include "engine/core/Console.h"
#include "engine/platform/DataFolder.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <vector>

namespace Quendle::Online {

namespace {

constexpr std::size_t c_keySize = 32;
constexpr std::size_t c_nonceSize = 12;
constexpr std::size_t c_tagSize = 16;
using Key = std::array<unsigned char, c_keySize>;

void Warn(std::string_view text) { Engine::Console::Warning(std::string("Login token: ") + std::string(text)); }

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
    return ::fsync(descriptor) == 0;
}

// The key of the key file; with `create`, a new one is made when there is none.
std::optional<Key> LoadKey(bool create)
{
    const std::filesystem::path path = Engine::DataFolder::Path() / LoginTokenProtector::c_keyFileName;
    Key key{};
    const int existing = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (existing >= 0) {
        struct stat status {};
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
    const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (made < 0) {
        Warn("the key file could not be created");
        return std::nullopt;
    }
    const bool written = WriteAll(made, key.data(), key.size());
    ::close(made);
    if (!written) {
        ::unlink(path.c_str());
        Warn("the key file could not be written");
        return std::nullopt;
    }
    return key;
}

struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

std::string Base64(const std::vector<unsigned char>& bytes)
{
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
    std::size_t padding = 0;
    if (text.ends_with("=="))
        padding = 2;
    else if (text.ends_with('='))
        padding = 1;
    bytes.resize(static_cast<std::size_t>(length) - padding);
    return bytes;
}

} // namespace

std::optional<std::string> LoginTokenProtector::Protect(std::string_view token)
{
    const std::optional<Key> key = LoadKey(true);
    if (!key)
        return std::nullopt;
    std::vector<unsigned char> sealed(c_nonceSize + token.size() + c_tagSize);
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
    if (!IsProtected(stored))
        return std::string(stored);
    const std::optional<std::vector<unsigned char>> sealed = FromBase64(stored.substr(c_prefix.size()));
    if (!sealed || sealed->size() < c_nonceSize + c_tagSize) {
        Warn("the stored token is damaged");
        return std::nullopt;
    }
    const std::optional<Key> key = LoadKey(false);
    if (!key) {
        Warn("no key for the stored token");
        return std::nullopt;
    }
    const std::size_t textSize = sealed->size() - c_nonceSize - c_tagSize;
    std::string token(textSize, '\0');
    std::array<unsigned char, c_tagSize> tag{};
    std::copy(sealed->end() - c_tagSize, sealed->end(), tag.begin());
    Cipher context(EVP_CIPHER_CTX_new());
    int length = 0;
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key->data(), sealed->data()) != 1 ||
        EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(token.data()), &length,
                          sealed->data() + c_nonceSize, static_cast<int>(textSize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(c_tagSize), tag.data()) != 1 ||
        EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(token.data()) + length, &length) != 1) {
        Warn("the stored token does not decrypt");
        return std::nullopt;
    }
    return token;
}

} // namespace Quendle::Online
