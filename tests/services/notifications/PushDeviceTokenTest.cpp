/*
 * Checks how a device's push token is made, kept and replaced on disk. LoadOrCreate is run against
 * temporary folders that are empty, hold a damaged token file or cannot exist at all, and the
 * results are compared with the file and the captured console output. A usable folder ends with a
 * well-formed token stored in it, while an unusable one gives no token.
 */
#include "engine/core/Console.h"
#include "engine/platform/FileSystem.h"
#include "services/notifications/PushDeviceToken.h"
#include "tests/engine/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace Quendle::Notifications {
namespace {

std::string Read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(PushDeviceTokenTest, IsMadeOnceAndKeptPrivately)
{
    Engine::Testing::TempFolder folder;
    const Engine::FileSystem files(folder.Path());
    const std::optional<std::string> token = PushDeviceToken::LoadOrCreate(files);
    ASSERT_TRUE(token);
    EXPECT_TRUE(PushDeviceToken::IsWellFormed(*token)) << *token;
    // The second call finds the file written by the first and must return the same token, or the
    // device would change identity between runs.
    EXPECT_EQ(PushDeviceToken::LoadOrCreate(files), token);
    const std::filesystem::path file = folder.Path() / PushDeviceToken::c_fileName;
    EXPECT_EQ(Read(file), *token);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask leaves only the permission bits: the owner may read and write, nobody else has
    // access.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    Engine::Testing::TempFolder other;
    EXPECT_NE(PushDeviceToken::LoadOrCreate(Engine::FileSystem(other.Path())), token);
}

TEST(PushDeviceTokenTest, ADamagedFileIsLoggedWithoutItsContentAndReplaced)
{
    // Right prefix and length, but the last of the 32 characters is not a hex digit.
    const std::string secretLooking = "desktop-0123456789abcdef0123456789abcdeX";
    // The other cases are an empty file, a bare prefix, uppercase digits and a valid token
    // followed by a line break, so the file must match exactly.
    for (const std::string& damaged : {std::string(), std::string("desktop-"), secretLooking,
                                       std::string("desktop-0123456789ABCDEF0123456789ABCDEF"),
                                       std::string("desktop-0123456789abcdef0123456789abcdef\n")}) {
        Engine::Testing::TempFolder folder;
        const std::filesystem::path file = folder.Path() / PushDeviceToken::c_fileName;
        std::ofstream(file, std::ios::binary) << damaged;
        Engine::ConsoleCapture capture;
        const std::optional<std::string> token = PushDeviceToken::LoadOrCreate(Engine::FileSystem(folder.Path()));
        ASSERT_TRUE(token) << damaged;
        EXPECT_TRUE(PushDeviceToken::IsWellFormed(*token));
        EXPECT_EQ(Read(file), *token);
        ASSERT_FALSE(capture.Lines().empty()) << damaged;
        EXPECT_EQ(capture.Lines().back().severity, Engine::ConsoleSeverity::Warning);
        EXPECT_NE(capture.Lines().back().text.find("push token file is damaged"), std::string::npos);
        // Three of the five damaged values contain this run of digits, so a log line quoting the
        // file would be caught.
        for (const Engine::ConsoleCapture::Line& line : capture.Lines())
            EXPECT_EQ(line.text.find("0123456789"), std::string::npos) << line.text;
    }
}

// The folder's parent is a plain file, so nothing can be written.
TEST(PushDeviceTokenTest, NoTokenWhenItCannotBeKept)
{
    Engine::Testing::TempFolder folder;
    std::ofstream(folder.Path() / "plain-file") << "x";
    Engine::ConsoleCapture capture;
    EXPECT_FALSE(PushDeviceToken::LoadOrCreate(Engine::FileSystem(folder.Path() / "plain-file" / "inside")));
    ASSERT_FALSE(capture.Lines().empty());
    EXPECT_NE(capture.Lines().back().text.find("push messages are off"), std::string::npos);
}

} // namespace
} // namespace Quendle::Notifications
