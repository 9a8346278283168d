/*
 * Checks that analytics values survive being turned into text, cached, flushed to a backing store
 * and read back. Getters and setters work on one static cache shared by both storage classes.
 * Flush moves its values to the key-value store or the Preferences object, and a getter whose key
 * is not cached asks that store before using its default. Emptying CachedValues stands for a
 * process restart, so it has to come after Flush or the unwritten values are lost.
 */
#include "engine/platform/Preferences.h"
#include "services/analytics/KVSAnalyticsStorage.h"
#include "services/analytics/PreferencesAnalyticsStorage.h"
#include "services/analytics/RoundTripText.h"
#include "storage/KeyValueStorage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <unistd.h>

namespace Quendle::Analytics {
namespace {

using Core::Storage::KeyValueStorage;
using Core::Storage::Value;

TEST(RoundTripTextTest, DoublesComeBackBitForBit)
{
    // The list includes the extremes of the type: 5e-324 is the smallest positive double and
    // 1.7976931348623157e308 the largest finite one.
    for (const double value : {0.1, 1.5, -0.0, 3.141592653589793, 1e-300, 5e-324, 1.7976931348623157e308, 123456789.0}) {
        const std::string text = RoundTripText::FromDouble(value);
        const auto back = RoundTripText::ToDouble(text);
        ASSERT_TRUE(back) << text;
        // -0.0 == 0.0 holds in C++, so the equality check below would miss a lost minus sign.
        EXPECT_EQ(std::signbit(*back), std::signbit(value)) << text;
        EXPECT_EQ(*back, value) << text;
    }
    EXPECT_EQ(RoundTripText::FromDouble(1.5), "1.5");
    EXPECT_EQ(RoundTripText::FromDouble(0.1), "0.1");
    // The whole text has to be a number: "1.5x" is refused rather than read as 1.5, and a decimal
    // comma is no substitute for the point.
    for (const char* bad : {"", "abc", "1.5x", "1,5", "--1"})
        EXPECT_FALSE(RoundTripText::ToDouble(bad)) << bad;
}

class KVSAnalyticsStorageTest : public ::testing::Test {
protected:
    // The cache and the store are process-wide, so both are emptied before a test and, through
    // TearDown, after it. A key missing from c_keys would leak into later tests.
    void SetUp() override
    {
        AAnalyticsStorage::CachedValues().clear();
        for (const char* key : c_keys)
            KeyValueStorage::Remove(key);
    }
    void TearDown() override { SetUp(); }

    static constexpr const char* c_keys[] = {"an.double", "an.text", "an.int", "an.float", "an.bad", "an.read"};
    KVSAnalyticsStorage m_storage;
};

TEST_F(KVSAnalyticsStorageTest, ValuesRoundTripThroughTheSaveStoreAndReadKeysAreWrittenAgain)
{
    // The key exists nowhere yet, so the default 1.5 is returned and also cached, which is why
    // Flush later writes it.
    EXPECT_EQ(m_storage.GetDouble("an.double", 1.5), 1.5);
    EXPECT_FALSE(KeyValueStorage::Contains("an.double")) << "reads touch the cache only";
    m_storage.SetString("an.text", "hello");
    m_storage.SetInt("an.int", 41);
    m_storage.IncrementInt("an.int", 1);
    m_storage.SetFloat("an.float", 0.25f);
    EXPECT_EQ(m_storage.GetInt("an.read", 9), 9);
    m_storage.Flush();

    // Doubles are stored as text, unlike the ints and floats below, which are read back by a
    // numeric cast.
    EXPECT_EQ(KeyValueStorage::GetValue("an.double", Value()).ToString(), "1.5");
    EXPECT_EQ(KeyValueStorage::GetValue("an.text", Value()).ToString(), "hello");
    EXPECT_EQ(static_cast<std::int32_t>(KeyValueStorage::GetValue("an.int", Value())), 42);
    EXPECT_EQ(static_cast<float>(KeyValueStorage::GetValue("an.float", Value())), 0.25f);
    EXPECT_EQ(static_cast<std::int32_t>(KeyValueStorage::GetValue("an.read", Value())), 9) << "only read, still written";

    // A new process: the cache is empty and every value comes from the store.
    AAnalyticsStorage::CachedValues().clear();
    // The default 7.0 differs from the stored 1.5, so a value that was not found would show.
    EXPECT_EQ(m_storage.GetDouble("an.double", 7.0), 1.5);
    EXPECT_EQ(m_storage.GetString("an.text", std::nullopt), "hello");
    EXPECT_EQ(m_storage.GetInt("an.int", 0), 42);
    EXPECT_EQ(m_storage.GetString("an.int", std::nullopt), std::nullopt) << "a stored number is not text";
    EXPECT_EQ(m_storage.GetFloat("an.float", 0.0f), 0.25f);
    // The mismatched GetString above must not have damaged the entry: 42 still has to come back
    // after another flush.
    m_storage.Flush();
    AAnalyticsStorage::CachedValues().clear();
    EXPECT_EQ(m_storage.GetInt("an.int", 0), 42) << "values read back are rewritten with their own type";
}

TEST_F(KVSAnalyticsStorageTest, TextThatIsNotANumber)
{
    // Written straight to the store, past the cache, so the getter has to load and convert it. The
    // key exists, so the default 2.0 is not used.
    KeyValueStorage::SetValue("an.bad", Value(std::string("twelve")));
    EXPECT_EQ(m_storage.GetDouble("an.bad", 2.0), 0.0) << "a double stored as bad text reads as 0";

    m_storage.SetString("an.text", "twelve");
    // Here the text sits in the cache, and the numeric getters throw instead of giving 0 as they
    // do for bad text loaded from the store.
    EXPECT_THROW(m_storage.GetInt("an.text", 0), std::invalid_argument);
    EXPECT_THROW(m_storage.GetDouble("an.text", 0.0), std::invalid_argument);
    m_storage.SetString("an.text", "12");
    EXPECT_EQ(m_storage.GetInt("an.text", 0), 12);
}

TEST(PreferencesAnalyticsStorageTest, ValuesRoundTripThroughThePreferences)
{
    // The process id keeps test processes running at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("analytics-prefs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    AAnalyticsStorage::CachedValues().clear();
    {
        // The inner block ends the preferences objects before their folder is removed.
        Engine::Preferences preferences(Engine::FileSystem(folder), "preferences.json");
        preferences.SetString("an.bad", "not a number");
        PreferencesAnalyticsStorage storage;
        storage.SetPreferences(&preferences);
        EXPECT_EQ(storage.GetDouble("an.double", 1.5), 1.5);
        EXPECT_EQ(storage.GetDouble("an.bad", 3.0), 0.0);
        storage.SetDouble("an.pi", 3.141592653589793);
        storage.SetInt("an.int", 5);
        storage.SetString("an.text", "x");
        EXPECT_EQ(storage.GetString("an.missing", std::nullopt), std::nullopt);
        storage.Flush();
        EXPECT_EQ(preferences.GetString("an.double"), "1.5");
        EXPECT_EQ(preferences.GetString("an.pi"), "3.141592653589793");
        EXPECT_EQ(preferences.GetInt("an.int"), 5);
        EXPECT_FALSE(preferences.HasKey("an.missing"));
        ASSERT_TRUE(preferences.Save().IsOk());

        Engine::Preferences reread(Engine::FileSystem(folder), "preferences.json");
        // Without this the getters would answer from memory and the saved file would go untested.
        AAnalyticsStorage::CachedValues().clear();
        storage.SetPreferences(&reread);
        EXPECT_EQ(storage.GetDouble("an.pi", 0.0), 3.141592653589793);
        EXPECT_EQ(storage.GetString("an.text", std::nullopt), "x");
        EXPECT_EQ(storage.GetInt("an.int", 0), 5);
    }
    AAnalyticsStorage::CachedValues().clear();
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace Quendle::Analytics
