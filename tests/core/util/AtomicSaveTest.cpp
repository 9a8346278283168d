/*
 * Saves small files through the atomic save classes in a temporary folder and reads them back from
 * disk. Content goes to a .tmp file, and Dispose turns that into the real file while the previous
 * content moves to .bak. Failures are returned as status values.
 */
#include "core/util/AtomicSave.h"

#include "engine/platform/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace Quendle::Core {
namespace {

class AtomicSaveTest : public ::testing::Test {
protected:
    // The process id keeps parallel test processes apart. Tests within one process share the
    // folder name, so remains of an aborted run are removed first.
    AtomicSaveTest()
        : m_root(std::filesystem::temp_directory_path() / ("zindle-atomic-" + std::to_string(::getpid())))
        , m_files(m_root)
    {
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
    }
    ~AtomicSaveTest() override { std::filesystem::remove_all(m_root); }

    std::string Read(const std::string& name) const
    {
        std::ifstream in(m_root / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool Has(const std::string& name) const { return std::filesystem::exists(m_root / name); }

    // Opens, writes and commits in one call. When opening fails, that status is returned and
    // nothing is written.
    Engine::FileStatus SaveText(const std::string& name, const std::string& text)
    {
        AtomicSaveText save(m_files, name);
        if (!save.IsOpen())
            return save.OpenStatus();
        EXPECT_TRUE(save.StreamWriter()->Write(text).IsOk());
        return save.Dispose();
    }

    // Declared before m_files, which is initialised from it.
    std::filesystem::path m_root;
    Engine::FileSystem m_files;
};

TEST_F(AtomicSaveTest, FirstSaveThenReplacementKeepsABackup)
{
    ASSERT_TRUE(SaveText("save.txt", "first").IsOk());
    EXPECT_EQ(Read("save.txt"), "first");
    EXPECT_FALSE(Has("save.txt.bak"));
    EXPECT_FALSE(Has("save.txt.tmp"));
    ASSERT_TRUE(SaveText("save.txt", "second").IsOk());
    EXPECT_EQ(Read("save.txt"), "second");
    EXPECT_EQ(Read("save.txt.bak"), "first");
    ASSERT_TRUE(SaveText("save.txt", "third").IsOk());
    // Only one older version is kept: after "third" the backup is "second", and "first" is gone.
    EXPECT_EQ(Read("save.txt.bak"), "second");

    AtomicSaveBinary binary(m_files, "data.bin");
    const std::uint8_t bytes[] = {0, 1, 2, 0xFF};
    ASSERT_TRUE(binary.BinaryStream()->Write(bytes).IsOk());
    ASSERT_TRUE(binary.Dispose().IsOk());
    // The explicit length 4 is needed because the data starts with a zero byte, which would end a
    // C string.
    EXPECT_EQ(Read("data.bin"), std::string("\0\1\2\xFF", 4));
    // A second Dispose finds nothing more to do.
    EXPECT_TRUE(binary.Dispose().IsOk());
}

TEST_F(AtomicSaveTest, AnUnfinishedSaveLeavesTheOldContent)
{
    ASSERT_TRUE(SaveText("save.txt", "old").IsOk());
    {
        // Leaves the scope without Dispose, as an interrupted save would, so the partial text must
        // stay in the .tmp file.
        AtomicSaveText save(m_files, "save.txt");
        ASSERT_TRUE(save.StreamWriter()->Write("half of the ne").IsOk());
    }
    EXPECT_EQ(Read("save.txt"), "old");
    EXPECT_EQ(Read("save.txt.tmp"), "half of the ne");
    // The next save starts the temporary file afresh.
    ASSERT_TRUE(SaveText("save.txt", "new").IsOk());
    EXPECT_EQ(Read("save.txt"), "new");
    EXPECT_FALSE(Has("save.txt.tmp"));
}

TEST_F(AtomicSaveTest, FailuresComeBackAsValues)
{
    EXPECT_EQ(SaveText("../outside.txt", "x").Error(), Engine::FileError::RefusedPath);
    EXPECT_EQ(SaveText("missing/folder/save.txt", "x").Error(), Engine::FileError::NotFound);
    // A failed save must not create the missing folders on its way.
    EXPECT_FALSE(Has("missing"));
}

} // namespace
} // namespace Quendle::Core
