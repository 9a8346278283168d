/*
 * Exercises the sealing and opening of login tokens under a key held either by a file in the data
 * folder or by a keyring. Each test works in its own temporary data folder, and those that need a
 * keyring install a scripted one and then seal, open and swap stores to see which key was used.
 * The key store and the folder override are shared by the whole process, so the fixture undoes
 * both after each test. Installing another store stands for starting a new run, because what one
 * store answered is remembered until it is replaced.
 */
#include "engine/platform/DataFolder.h"
#include "online/profile/LoginKeyStore.h"
#include "online/profile/LoginTokenProtector.h"
#include "tests/engine/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Quendle::Online {
namespace {

class LoginTokenProtectorTest : public testing::Test {
protected:
    void SetUp() override { Engine::DataFolder::SetOverride(m_data.Path()); }
    void TearDown() override
    {
        // Without this, the next test would inherit this test's keyring and the key remembered
        // from it.
        LoginTokenProtector::SetKeyStore(nullptr);
        Engine::DataFolder::SetOverride({});
    }
    std::filesystem::path KeyFile() const { return m_data.Path() / LoginTokenProtector::c_keyFileName; }

    Engine::Testing::TempFolder m_data;
};

TEST_F(LoginTokenProtectorTest, ASealedTokenHidesItsTextAndOpensWithTheKeyFile)
{
    const std::optional<std::string> sealed = LoginTokenProtector::Protect("secret-guid-token");
    ASSERT_TRUE(sealed);
    EXPECT_TRUE(sealed->starts_with("enc1:"));
    EXPECT_EQ(sealed->find("secret"), std::string::npos);
    EXPECT_NE(LoginTokenProtector::Protect("secret-guid-token"), sealed) << "each seal has its own nonce";
    EXPECT_EQ(LoginTokenProtector::Unprotect(*sealed), "secret-guid-token");
    struct stat status {};
    ASSERT_EQ(::stat(KeyFile().c_str(), &status), 0);
    // The mask drops the file type bits from st_mode, leaving the permissions: read and write for
    // the owner and nothing for anyone else.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(LoginTokenProtectorTest, AValueThatDoesNotOpenIsNoToken)
{
    std::string sealed = *LoginTokenProtector::Protect("token");
    std::string flipped = sealed;
    // An 'A' becomes 'B' and any other character becomes 'A', so the text is sure to change while
    // its length stays the same.
    flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_EQ(LoginTokenProtector::Unprotect(flipped), std::nullopt);
    EXPECT_EQ(LoginTokenProtector::Unprotect("enc1:%%%%"), std::nullopt);
    EXPECT_EQ(LoginTokenProtector::Unprotect("enc1:"), std::nullopt);

    // Another key (a new install's) cannot open the old value; neither can a missing key.
    std::filesystem::remove(KeyFile());
    // The file vanishes between two calls of one run, so a null result also shows that the file's
    // key is read again rather than remembered.
    EXPECT_EQ(LoginTokenProtector::Unprotect(sealed), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(KeyFile())) << "opening never makes a key";
    // Sealing does make a fresh key, so the next check fails to open because the key is wrong, not
    // because it is missing.
    ASSERT_TRUE(LoginTokenProtector::Protect("other"));
    EXPECT_EQ(LoginTokenProtector::Unprotect(sealed), std::nullopt);
}

TEST_F(LoginTokenProtectorTest, AnOlderPlainTokenIsTakenAsItIsAndALooseKeyFileIsTightened)
{
    // Without the enc1: prefix a value counts as plain text and comes back unchanged.
    EXPECT_EQ(LoginTokenProtector::Unprotect("plain-token"), "plain-token");
    const std::string sealed = *LoginTokenProtector::Protect("token");
    ::chmod(KeyFile().c_str(), 0644);
    // Opening works despite the loose mode and resets it to 0600 on the way, which is why the mode
    // is read only after this call.
    EXPECT_EQ(LoginTokenProtector::Unprotect(sealed), "token");
    struct stat status {};
    ASSERT_EQ(::stat(KeyFile().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // Five characters are no usable key, so opening gives nothing.
    std::ofstream(KeyFile(), std::ios::trunc) << "short";
    EXPECT_EQ(LoginTokenProtector::Unprotect(sealed), std::nullopt);
}

// A keyring the test controls; its calls come from the protector's own threads.
class Keyring final : public LoginKeyStore {
public:
    std::optional<std::string> Lookup(bool& reachable) override
    {
        ++lookups;
        // The wait comes before the lock, so a slow lookup does not hold up Held or Store.
        std::this_thread::sleep_for(delay);
        std::lock_guard lock(mutex);
        // The flag separates a keyring that answers but holds no key from one that does not
        // answer, since both return nullopt.
        reachable = this->reachable;
        return reachable ? held : std::nullopt;
    }
    bool Store(const std::string& keyText) override
    {
        std::lock_guard lock(mutex);
        if (reachable)
            held = keyText;
        return reachable;
    }
    std::optional<std::string> Held()
    {
        std::lock_guard lock(mutex);
        return held;
    }

    std::mutex mutex;
    bool reachable = true;
    std::optional<std::string> held;
    std::atomic<int> lookups = 0;
    // Read without the lock, so set it before the keyring is installed.
    std::chrono::milliseconds delay{0};
};

TEST_F(LoginTokenProtectorTest, AKeyringThatAnswersHoldsTheKeyAndIsAskedOnceARun)
{
    auto keyring = std::make_shared<Keyring>();
    LoginTokenProtector::SetKeyStore(keyring);
    const std::string sealed = *LoginTokenProtector::Protect("token");
    ASSERT_TRUE(keyring->Held());
    EXPECT_EQ(keyring->Held()->size(), 64u);
    EXPECT_FALSE(std::filesystem::exists(KeyFile())) << "the key is not in the data folder";
    EXPECT_EQ(LoginTokenProtector::Unprotect(sealed), "token");
    EXPECT_EQ(LoginTokenProtector::Unprotect(*LoginTokenProtector::Protect("again")), "again");
    // One lookup served two seals and two opens.
    EXPECT_EQ(keyring->lookups, 1);

    // A later run without the keyring cannot open it (and says so by opening nothing).
    auto gone = std::make_shared<Keyring>();
    gone->reachable = false;
    LoginTokenProtector::SetKeyStore(gone);
    EXPECT_EQ(LoginTokenProtector::Unprotect(sealed), std::nullopt);
}

TEST_F(LoginTokenProtectorTest, AKeyFileInUseStaysTheKeyAndWhatEitherKeySealedOpens)
{
    auto keyring = std::make_shared<Keyring>();
    LoginTokenProtector::SetKeyStore(keyring);
    const std::string byKeyring = *LoginTokenProtector::Protect("from the keyring");

    // A run without the keyring makes a key file; from then on the file seals.
    auto gone = std::make_shared<Keyring>();
    gone->reachable = false;
    LoginTokenProtector::SetKeyStore(gone);
    const std::string byFile = *LoginTokenProtector::Protect("from the file");
    EXPECT_TRUE(std::filesystem::exists(KeyFile()));

    LoginTokenProtector::SetKeyStore(keyring);
    EXPECT_EQ(LoginTokenProtector::Unprotect(byKeyring), "from the keyring");
    EXPECT_EQ(LoginTokenProtector::Unprotect(byFile), "from the file");
    // Both keys exist here, and removing the file below shows which one sealed this value: the
    // keyring still holds its own key, yet cannot open it.
    const std::string later = *LoginTokenProtector::Protect("later");
    ::unlink(KeyFile().c_str());
    EXPECT_EQ(LoginTokenProtector::Unprotect(later), std::nullopt) << "sealed under the file's key";
}

TEST_F(LoginTokenProtectorTest, AKeyringThatDoesNotAnswerInTimeLeavesTheKeyToTheFile)
{
    auto slow = std::make_shared<Keyring>();
    slow->delay = std::chrono::milliseconds(1000);
    // The limit of 0.05 is far below the 1000 ms the lookup sleeps, so the first seal gives up
    // waiting and makes a key file.
    LoginTokenProtector::SetKeyStore(slow, 0.05);
    const std::string sealed = *LoginTokenProtector::Protect("token");
    EXPECT_TRUE(std::filesystem::exists(KeyFile()));
    EXPECT_EQ(LoginTokenProtector::Unprotect(sealed), "token");
    EXPECT_EQ(slow->lookups, 1) << "not asked again this run";
}

} // namespace
} // namespace Quendle::Online
