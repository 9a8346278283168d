// What the profile pictures accept from outside: picture addresses, user ids, and the bytes
// of an answer, which become a round 50 x 50 picture or are refused with a reason.

#include "engine/render/PixelImage.h"
#include "online/leaderboards/ProfileImageManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A picture of `width` x `height` whose left half is red and right half blue, encoded.
std::vector<std::uint8_t> Encoded(int width, int height, Engine::ImageEncoding encoding)
{
    Engine::PixelImage image;
    image.width = width;
    image.height = height;
    image.channels = 3;
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
            p[0] = x < width / 2 ? 220 : 20;
            p[2] = x < width / 2 ? 20 : 220;
        }
    return *image.Encode(encoding);
}

TEST(ProfilePicture, AddressesMustBeHttpsOrLoopbackHttp)
{
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://pictures.example/p/1.png?size=50", true},
        {"HTTPS://pictures.example:8443/p", true},
        {"http://127.0.0.1:8080/social/pictures/1.png", true},
        {"http://localhost/p.png", true},
        {"http://[::1]:9000/p.png", true},
        {"http://pictures.example/p.png", false},
        {"http://127.0.0.1.evil.example/p.png", false},
        {"https://user:secret@pictures.example/p.png", false},
        {"file:///etc/passwd", false},
        {"ftp://127.0.0.1/p.png", false},
        {"https:///p.png", false},
        {"https://pictures.example/a b.png", false},
        {"https://pictures.example/p.png\r\nX: 1", false},
        {"", false},
        {"-https://pictures.example/p.png", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProfileImageManager::IsAllowedPictureUrl(c.url), c.allowed) << c.url;
}

TEST(ProfilePicture, UserIdsAreWholeNumbersInRange)
{
    const struct {
        double id;
        bool valid;
    } cases[] = {{1.0, true},           {123456789.0, true}, {9007199254740992.0, true}, {0.0, false},
                 {-5.0, false},         {1.5, false},        {9007199254740994.0, false}, {std::nan(""), false},
                 {INFINITY, false}};
    for (const auto& c : cases)
        EXPECT_EQ(ProfileImageManager::IsValidUserId(c.id), c.valid) << c.id;
}

TEST(ProfilePicture, AGoodPictureBecomesARoundSquareOfTheRowSize)
{
    for (const auto encoding : {Engine::ImageEncoding::Png, Engine::ImageEncoding::Jpeg}) {
        std::string why;
        // Wider than high: the centred square keeps both halves.
        const auto picture = ProfileImageManager::DecodePicture(Encoded(300, 200, encoding), why);
        ASSERT_TRUE(picture.has_value()) << why;
        EXPECT_EQ(picture->width, ProfileImageManager::c_pictureSide);
        EXPECT_EQ(picture->height, ProfileImageManager::c_pictureSide);
        EXPECT_EQ(picture->channels, 4);
        const auto left = picture->At(12, 25);
        const auto right = picture->At(37, 25);
        EXPECT_GT(left.r, 180);
        EXPECT_LT(left.b, 60);
        EXPECT_GT(right.b, 180);
        EXPECT_EQ(left.a, 255);
        // Outside the circle the picture is clear.
        EXPECT_EQ(picture->At(0, 0).a, 0);
        EXPECT_EQ(picture->At(49, 49).a, 0);
    }
}

TEST(ProfilePicture, DamagedOrOversizedAnswersAreRefusedWithAReason)
{
    std::vector<std::uint8_t> torn = Encoded(64, 64, Engine::ImageEncoding::Png);
    torn.resize(torn.size() / 2);
    std::vector<std::uint8_t> scrambled = Encoded(64, 64, Engine::ImageEncoding::Png);
    // The first chunk after the header holds the pixels; its bytes are scrambled, its
    // length kept.
    for (std::size_t i = 45; i < 55; ++i)
        scrambled[i] = static_cast<std::uint8_t>(scrambled[i] ^ 0x5a);
    std::vector<std::uint8_t> huge = Encoded(64, 64, Engine::ImageEncoding::Png);
    huge.resize(ProfileImageManager::c_maxPictureBytes + 1, 0);
    const std::string gif = "GIF89a\x01\x00\x01\x00\x80\x00\x00";
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "empty"},
        {"torn PNG", torn, "damaged"},
        {"scrambled PNG", scrambled, "does not decode"},
        {"over the byte cap", huge, "over 1048576 bytes"},
        {"too wide", Encoded(ProfileImageManager::c_maxPictureSide + 1, 2, Engine::ImageEncoding::Png), "over the limit"},
        {"too high", Encoded(2, ProfileImageManager::c_maxPictureSide + 1, Engine::ImageEncoding::Jpeg), "over the limit"},
        {"another format", std::vector<std::uint8_t>(gif.begin(), gif.end()), "not a PNG or JPEG"},
        {"a web page", std::vector<std::uint8_t>{'<', 'h', 't', 'm', 'l', '>'}, "not a PNG or JPEG"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(ProfileImageManager::DecodePicture(c.bytes, why).has_value()) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
}

} // namespace
