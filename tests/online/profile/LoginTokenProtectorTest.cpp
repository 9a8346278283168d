#include "engine/platform/DataFolder.h"
#include "online/profile/LoginTokenProtector.h"
#include "tests/engine/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace Quendle::Online {
namespace {

class LoginTokenProtectorTest : public testing::Test {
protected:
    void SetUp() override { Engine::DataFolder::SetOverride(m_data.Path()); }
    void TearDown() override { Engine::DataFolder::SetOverride({}); }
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
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(LoginTokenProtectorTest, AValueThatDoesNotOpenIsNoToken)
{
    std::string sealed = *LoginTokenProtector::Protect("token");
    std::string flipped = sealed;
    flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_EQ(LoginTokenProtector::Unprotect(flipped), std::nullopt);
    EXPECT_EQ(LoginTokenProtector::Unprotect("enc1:%%%%"), std::nullopt);
    EXPECT_EQ(LoginTokenProtector::Unprotect("enc1:"), std::nullopt);

    // Another key (a new install's) cannot open the old value; neither can a missing key.
    std::filesystem::remove(KeyFile());
    EXPECT_EQ(LoginTokenProtector::Unprotect(sealed), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(KeyFile())) << "opening never makes a key";
    ASSERT_TRUE(LoginTokenProtector::Protect("other"));
    EXPECT_EQ(LoginTokenProtector::Unprotect(sealed), std::nullopt);
}

TEST_F(LoginTokenProtectorTest, AnOlderPlainTokenIsTakenAsItIsAndALooseKeyFileIsTightened)
{
    EXPECT_EQ(LoginTokenProtector::Unprotect("plain-token"), "plain-token");
    const std::string sealed = *LoginTokenProtector::Protect("token");
    ::chmod(KeyFile().c_str(), 0644);
    EXPECT_EQ(LoginTokenProtector::Unprotect(sealed), "token");
    struct stat status {};
    ASSERT_EQ(::stat(KeyFile().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    std::ofstream(KeyFile(), std::ios::trunc) << "short";
    EXPECT_EQ(LoginTokenProtector::Unprotect(sealed), std::nullopt);
}

} // namespace
} // namespace Quendle::Online
