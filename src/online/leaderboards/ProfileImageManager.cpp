/*
 * Fetches the profile pictures of the players on a friends leaderboard and turns each into a round
 * sprite. RequestLeaderboardImages starts a chain of callbacks: sign in if needed, load the
 * friends list, then walk the rows of the board's latest read, which must exist by then. Each
 * row's player id is matched to a picture address, and a coroutine downloads the file, has it
 * checked, decoded and cropped, and registers the result with RuntimeArt. The steps share
 * profile_images, a map by player id whose flags keep a picture from being fetched twice;
 * EventImageDownloaded tells listeners when one is ready.
 */
#include "online/leaderboards/ProfileImageManager.h"

#include "backend/transport/ServerAddress.h"
#include "engine/core/Console.h"
#include "engine/core/Task.h"
#include "engine/net/CacheFolder.h"
#include "engine/render/RuntimeArt.h"
#include "backend/login/UserService.h"
#include "backend/services/IOnlineServiceManager.h"
#include "backend/transport/CoreObjectManager.h"
#include "online/leaderboards/LeaderboardManager.h"
#include "online/profile/ProfileManager.h"
#include "online/social/FacebookManager.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view c_log = "ProfileImageManager: ";

// The caller must make sure that at + count lies inside bytes, and count may be at most 4 to fit
// the result. The bytes 00 00 01 2C give 300.
std::uint32_t BigEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = (value << 8) | bytes[at + i];
    return value;
}

// The pixel size a PNG or JPEG file announces, read before anything is decoded, so a
// picture that would take too much memory is refused unread; a PNG whose chunks do not
// fit the answer is marked damaged. None for any other format.
struct Announced {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Engine::ImageEncoding encoding = Engine::ImageEncoding::Png;
    // The file's own structure is broken (a chunk reaching past the end, no end).
    bool damaged = false;
};

std::optional<Announced> AnnouncedSize(std::span<const std::uint8_t> bytes)
{
    static constexpr std::uint8_t c_png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // A PNG opens with 8 signature bytes and the IHDR chunk: its length at 8, type at 12, width at
    // 16 and height at 20. Hence the minimum of 24 bytes.
    if (bytes.size() >= 24 && std::equal(std::begin(c_png), std::end(c_png), bytes.begin()) && bytes[12] == 'I' &&
        bytes[13] == 'H' && bytes[14] == 'D' && bytes[15] == 'R') {
        // Every chunk must lie inside the answer, up to the closing IEND: a chunk that claims
        // more than is there sends the decoder reading for a very long time.
        std::size_t at = 8;
        bool ended = false;
        while (!ended && at + 12 <= bytes.size()) {
            const std::uint64_t length = BigEndian(bytes, at, 4);
            // The 12 bytes are the chunk's length, type and checksum fields. The loop condition
            // has made sure they fit, so the subtraction cannot wrap below zero; adding length to
            // at instead could overflow where size_t has 32 bits.
            if (length > bytes.size() - at - 12)
                return Announced{0, 0, Engine::ImageEncoding::Png, true};
            ended = bytes[at + 4] == 'I' && bytes[at + 5] == 'E' && bytes[at + 6] == 'N' && bytes[at + 7] == 'D';
            // An IHDR chunk with its 13 data bytes moves at from 8 to 33.
            at += 12 + static_cast<std::size_t>(length);
        }
        if (!ended)
            return Announced{0, 0, Engine::ImageEncoding::Png, true};
        return Announced{BigEndian(bytes, 16, 4), BigEndian(bytes, 20, 4), Engine::ImageEncoding::Png};
    }
    if (bytes.size() < 4 || bytes[0] != 0xff || bytes[1] != 0xd8)
        return std::nullopt;
    // JPEG: walk the marker segments up to the first start of frame.
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xff)
            return std::nullopt;
        const std::uint8_t marker = bytes[at + 1];
        // A marker may be preceded by extra FF bytes as padding, so the walk moves on by one byte
        // only.
        if (marker == 0xff) {
            ++at;
            continue;
        }
        // These markers stand alone without a length field; reading one here would take unrelated
        // bytes for a length and lose the walk.
        if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
            at += 2;
            continue;
        }
        // The end of the image or the start of its scan data has come before any frame header, so
        // there is no size to find.
        if (marker == 0xd9 || marker == 0xda)
            return std::nullopt;
        const std::size_t length = BigEndian(bytes, at + 2, 2);
        // The length counts its own two bytes but not the marker's two, so less than 2 is
        // impossible. A segment of length 16 at offset 2 leads to offset 20.
        if (length < 2)
            return std::nullopt;
        // C4, C8 and CC lie among the frame markers but do not start a frame, so their contents
        // must not be read as a size.
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            if (length < 7 || at + 9 > bytes.size())
                return std::nullopt;
            // One byte of sample precision follows the length, then the height at 5 and the width
            // at 7, the reverse of the PNG order.
            return Announced{BigEndian(bytes, at + 7, 2), BigEndian(bytes, at + 5, 2), Engine::ImageEncoding::Jpeg};
        }
        at += 2 + length;
    }
    return std::nullopt;
}

// A colour sample between pixels (x, y in source pixels, centres at .5), alpha-weighted.
struct Sample {
    double r = 0, g = 0, b = 0, a = 0;
};

// Blends the four pixels around a point of the square that starts at left, top. With x = 1.25, fx
// is 0.75, so the columns 0 and 1 count for a quarter and three quarters. Clamping to the square
// repeats its edge pixels instead of reading outside it.
Sample Bilinear(const Engine::PixelImage& image, int left, int top, int side, double x, double y)
{
    const double fx = std::clamp(x - 0.5, 0.0, static_cast<double>(side - 1));
    const double fy = std::clamp(y - 0.5, 0.0, static_cast<double>(side - 1));
    const int x0 = static_cast<int>(fx);
    const int y0 = static_cast<int>(fy);
    const int x1 = std::min(x0 + 1, side - 1);
    const int y1 = std::min(y0 + 1, side - 1);
    const double tx = fx - x0;
    const double ty = fy - y0;
    Sample out;
    const auto add = [&](int px, int py, double weight) {
        const Engine::PixelImage::Rgba p = image.At(left + px, top + py);
        // Colours are weighted by alpha so that the hidden colour of transparent pixels does not
        // bleed into the rim; the caller must divide by the summed alpha to get the colour back.
        const double alpha = p.a / 255.0 * weight;
        out.r += p.r * alpha;
        out.g += p.g * alpha;
        out.b += p.b * alpha;
        out.a += alpha;
    };
    add(x0, y0, (1 - tx) * (1 - ty));
    add(x1, y0, tx * (1 - ty));
    add(x0, y1, (1 - tx) * ty);
    add(x1, y1, tx * ty);
    return out;
}

// Clamps after rounding, so a small overshoot such as 255.6 gives 255 and does not wrap to 0.
std::uint8_t Byte(double value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

} // namespace

ProfileImageManager::~ProfileImageManager()
{
    // Download added these sprites to RuntimeArt under names that the map holds, so they are
    // removed before the map goes. Entries whose picture never arrived have no name.
    for (auto& pair : profile_images) {
        if (!pair.second.sprite.empty())
            Engine::RuntimeArt::Remove(pair.second.sprite);
    }
}

void ProfileImageManager::Start() { profile_images.clear(); }

// Polls the client that runs the downloads which the Download coroutines wait for.
void ProfileImageManager::Update() { m_client.Poll(); }

// Ids travel as doubles, so fractions, infinities and NaN have to be ruled out. RequestImage
// checks this before an id becomes a map key, since NaN equals nothing, not even itself, and
// before Download casts it to an integer.
bool ProfileImageManager::IsValidUserId(double userId)
{
    return std::isfinite(userId) && userId >= 1.0 && userId <= c_largestId && std::floor(userId) == userId;
}

// Accepts https for a host of any name and plain http for the loopback host only. The text is
// taken apart by hand, so whatever could make another parser see a different host is refused
// first.
bool ProfileImageManager::IsAllowedPictureUrl(std::string_view url)
{
    if (url.empty() || url.size() > 2048 || url.front() == '-')
        return false;
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        // Refuses spaces and control characters, and the backslash because some parsers treat it
        // as a slash, which would move the end of the host.
        if (byte <= 0x20 || byte == 0x7f || c == '\\')
            return false;
    }
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos)
        return false;
    std::string scheme(url.substr(0, schemeEnd));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string_view rest = url.substr(schemeEnd + 3);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // Text before an @ is login data, not the host, although it can look like one.
    if (authority.empty() || authority.find('@') != std::string_view::npos)
        return false;
    std::string_view host = authority;
    // An IPv6 host contains colons itself, so its brackets mark the end and stay part of the host;
    // any other host ends at the first colon, where the port begins.
    if (host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos)
            return false;
        host = host.substr(0, close + 1);
    } else if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
        host = host.substr(0, colon);
    }
    if (host.empty())
        return false;
    if (scheme == "https")
        return true;
    return scheme == "http" && Quendle::Corvane::ServerAddress::IsLoopbackHost(host);
}

// Goes from the cheapest check to the dearest: byte count, announced size, decoding, then scaling.
// On failure the result is empty and why holds the reason for the log; on success why is left
// untouched.
std::optional<Engine::PixelImage> ProfileImageManager::DecodePicture(std::span<const std::uint8_t> bytes, std::string& why)
{
    if (bytes.empty()) {
        why = "the answer is empty";
        return std::nullopt;
    }
    if (bytes.size() > c_maxPictureBytes) {
        why = "the answer is over " + std::to_string(c_maxPictureBytes) + " bytes";
        return std::nullopt;
    }
    const auto announced = AnnouncedSize(bytes);
    if (!announced) {
        why = "the answer is not a PNG or JPEG picture";
        return std::nullopt;
    }
    if (announced->damaged) {
        why = "the picture is damaged";
        return std::nullopt;
    }
    if (announced->width == 0 || announced->height == 0 || announced->width > static_cast<std::uint32_t>(c_maxPictureSide) ||
        announced->height > static_cast<std::uint32_t>(c_maxPictureSide)) {
        why = "the picture is " + std::to_string(announced->width) + "x" + std::to_string(announced->height) +
              " pixels, over the limit of " + std::to_string(c_maxPictureSide);
        return std::nullopt;
    }
    const std::optional<Engine::PixelImage> decoded = Engine::PixelImage::Decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), announced->encoding);
    // The decoded size is checked again because the announced one was only read from the header.
    // The sampling below needs four channels and a side of at least one pixel.
    if (!decoded || decoded->Empty() || decoded->channels != 4 || decoded->width > c_maxPictureSide ||
        decoded->height > c_maxPictureSide) {
        why = "the picture does not decode";
        return std::nullopt;
    }

    // A centred square, scaled to the picture size by averaging samples over each target
    // pixel, with the rim cut round (anti-aliased).
    const int side = std::min(decoded->width, decoded->height);
    // Cuts the longer dimension equally on both sides: 300x200 gives side 200, left 50 and top 0.
    const int left = (decoded->width - side) / 2;
    const int top = (decoded->height - side) / 2;
    const double scale = static_cast<double>(side) / c_pictureSide;
    // Takes at least one sample per source pixel along each axis, so shrinking skips no detail. A
    // scale of 2.5 gives 3, so 9 samples for each target pixel; a picture that is enlarged gets 1.
    const int samples = std::max(1, static_cast<int>(std::ceil(scale)));
    Engine::PixelImage picture;
    picture.width = c_pictureSide;
    picture.height = c_pictureSide;
    picture.channels = 4;
    picture.pixels.resize(static_cast<std::size_t>(c_pictureSide) * c_pictureSide * 4);
    const double centre = c_pictureSide * 0.5;
    for (int y = 0; y < c_pictureSide; ++y) {
        for (int x = 0; x < c_pictureSide; ++x) {
            Sample sum;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    // Places the samples at the centres of equal parts of the target pixel, then
                    // scales to source pixels. For x = 0, 2 samples and scale 2, px is 0.5 and
                    // 1.5, the centres of the first two source pixels.
                    const double px = (x + (sx + 0.5) / samples) * scale;
                    const double py = (y + (sy + 0.5) / samples) * scale;
                    const Sample s = Bilinear(*decoded, left, top, side, px, py);
                    sum.r += s.r;
                    sum.g += s.g;
                    sum.b += s.b;
                    sum.a += s.a;
                }
            }
            const double count = static_cast<double>(samples) * samples;
            const double dx = x + 0.5 - centre;
            const double dy = y + 0.5 - centre;
            // Fades the rim over one pixel around the circle that touches the edges: a pixel
            // centre half a pixel or more inside gives 1, one on the circle 0.5, and one half a
            // pixel outside 0.
            const double coverage = std::clamp(centre + 0.5 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
            std::uint8_t* out = picture.pixels.data() + (static_cast<std::size_t>(y) * c_pictureSide + x) * 4;
            // Undoes the alpha weighting of Bilinear. A fully transparent pixel keeps the zeros
            // from resize, which also avoids a division by zero.
            if (sum.a > 0.0) {
                out[0] = Byte(sum.r / sum.a);
                out[1] = Byte(sum.g / sum.a);
                out[2] = Byte(sum.b / sum.a);
            }
            // Averages alpha over all samples, unlike the colours, which are divided by the summed
            // alpha. With 4 samples, a sum of 2 and full coverage this is 127.5, stored as 128.
            out[3] = Byte(sum.a / count * coverage * 255.0);
        }
    }
    return picture;
}

// Gives the sprite name only once downloaded is set, so an entry still waiting for its file looks
// the same as an unknown player.
std::optional<std::string> ProfileImageManager::GetFacebookProfileImage(double userId) const
{
    auto found = profile_images.find(userId);
    if (found == profile_images.end() || !found->second.downloaded)
        return std::nullopt;
    return found->second.sprite;
}

bool ProfileImageManager::IsFacebookProfileImageAvailable(double userId) const
{
    auto found = profile_images.find(userId);
    return found != profile_images.end() && found->second.downloaded;
}

void ProfileImageManager::LogAccessToken(std::string_view prefix)
{
    Quendle::Social::FacebookManager* facebook = Quendle::Social::FacebookManager::Instance();
    if (facebook == nullptr || !facebook->Sdk().IsLoggedIn())
        return;
    const std::optional<Quendle::Social::FacebookAccessToken> token = facebook->Sdk().CurrentAccessToken();
    if (!token)
        return;
    // What the token allows and until when; the token itself is never written.
    std::string permissions;
    // Joins with commas and puts none before the first, so two permissions a and b give "a,b".
    for (const std::string& permission : token->Permissions)
        permissions += (permissions.empty() ? "" : ",") + permission;
    Engine::Console::Info(std::string(prefix) + "exptime " + std::to_string(token->ExpirationTime));
    Engine::Console::Info(std::string(prefix) + "graphdomain " + token->GraphDomain);
    Engine::Console::Info(std::string(prefix) + "permisions " + permissions);
}

void ProfileImageManager::RequestLeaderboardImages(GameDefines::ELeaderboard board)
{
    // RequestBoardRows reads this only at the end of the chain, so if a second request for another
    // board comes meanwhile, both chains use the later board.
    current_request_leaderboard = board;
    Quendle::Social::FacebookManager* facebook = Quendle::Social::FacebookManager::Instance();
    if (facebook == nullptr)
        return;
    if (facebook->IsLoggedIn()) {
        FriendsStep();
        return;
    }
    Engine::Handle<ProfileImageManager> self(this);
    // The outcome of the sign-in is not looked at: the chain goes on after a failure too. The
    // handle is checked because the answer may come after this component is gone.
    facebook->Login([self](Quendle::Social::FacebookRequest*) {
        if (ProfileImageManager* manager = self.Get())
            manager->FriendsStep();
    });
}

void ProfileImageManager::FriendsStep()
{
    Quendle::Social::FacebookManager* facebook = Quendle::Social::FacebookManager::Instance();
    if (facebook == nullptr)
        return;
    // The flag limits this log to once per manager; no token is renewed here.
    if (!refreshedToken) {
        LogAccessToken("invite Friends error: ");
        refreshedToken = true;
    }
    Engine::Handle<ProfileImageManager> self(this);
    facebook->RequestFriends([self](Quendle::Social::FacebookRequest*) {
        if (ProfileImageManager* manager = self.Get())
            manager->RequestBoardRows();
    });
}

// Uses the read that LeaderboardManager holds and does not ask for one. Without a read no picture
// is requested, and nothing waits for a later one.
void ProfileImageManager::RequestBoardRows()
{
    const LeaderboardManager* leaderboards = LeaderboardManager::Instance();
    if (leaderboards == nullptr)
        return;
    const auto& read = leaderboards->GetLeaderboardResult(current_request_leaderboard);
    if (!read)
        return;
    for (const auto& row : read->Scores())
        RequestImage(static_cast<double>(row.UserID));
}

// May be called again for the same player, as happens with each board request: an entry is created
// once, and one that is being fetched or is ready returns early.
void ProfileImageManager::RequestImage(double userId)
{
    if (!IsValidUserId(userId)) {
        Engine::Console::Warning(std::string(c_log) + "refused a user id out of range");
        return;
    }
    auto found = profile_images.find(userId);
    if (found == profile_images.end()) {
        found = profile_images.emplace(userId, ProfileImage{}).first;
        found->second.user_id = userId;
    }
    ProfileImage& entry = found->second;
    if (entry.downloading || entry.downloaded)
        return;
    // An address not known yet (the friends lists were not complete) is looked for again.
    if (entry.image_url.empty())
        LookUpAddress(entry);
    if (!entry.image_url.empty())
        StartDownload(userId);
}

// Fills image_url when the address can be found and leaves it empty otherwise, which makes
// RequestImage try again next time. The player's own address comes straight from FacebookManager;
// a friend's is found in two steps, from the backend id to the social network id and from that to
// the friends list.
void ProfileImageManager::LookUpAddress(ProfileImage& entry) const
{
    const Quendle::Social::FacebookManager* facebook = Quendle::Social::FacebookManager::Instance();
    const ProfileManager* profile = ProfileManager::Instance();
    if (facebook == nullptr || profile == nullptr)
        return;
    if (static_cast<double>(profile->GetUserID()) == entry.user_id) {
        entry.facebook_id = facebook->UserFBID();
        entry.image_url = facebook->UserPicture();
        return;
    }
    const Quendle::Corvane::IOnlineServiceManager* services = Quendle::Corvane::CoreObjectManager::ServiceManager();
    const auto users = services != nullptr ? services->GetService<Quendle::Corvane::UserService>() : nullptr;
    if (users == nullptr)
        return;
    const std::vector<Quendle::Corvane::UserService::UserPtr> friends = users->CurrentUserFriends();
    for (const auto& user : friends) {
        if (user == nullptr || static_cast<double>(user->CorvaneID) != entry.user_id)
            continue;
        // The sign-in record links the two ids; without its id the friend cannot be matched.
        const Quendle::Corvane::UserAuthService* login = user->PrimaryAuthService();
        if (login == nullptr || !login->ID)
            return;
        entry.facebook_id = *login->ID;
        break;
    }
    // An id found by an earlier lookup is still in the entry and is enough for the search below.
    if (entry.facebook_id.empty())
        return;
    for (const Quendle::Social::FacebookFriend& social : facebook->Friends()) {
        if (social.ID == entry.facebook_id) {
            entry.image_url = social.PictureURL.value_or(std::string());
            return;
        }
    }
}

// The entry must already exist, as at() throws for an unknown id; RequestImage has just made sure
// of it.
void ProfileImageManager::StartDownload(double userId)
{
    ProfileImage& entry = profile_images.at(userId);
    // Set before the coroutine starts, so that another request for this player returns early in
    // RequestImage.
    entry.downloading = true;
    if (!IsAllowedPictureUrl(entry.image_url)) {
        Engine::Console::Warning(std::string(c_log) + "refused a picture address that is neither https nor loopback http");
        return;
    }
    StartCoroutine(Download(userId, entry.image_url));
}

// Takes its arguments by value because the coroutine outlives the call that started it; references
// to the caller's data could dangle after the first wait.
Engine::Task ProfileImageManager::Download(double userId, std::string url)
{
    // Each player has a file name of their own, so parallel downloads do not overwrite each other.
    // The cast drops the decimals: id 42 gives "profile-42.picture".
    const std::string fileName = "profile-" + std::to_string(static_cast<std::int64_t>(userId)) + ".picture";
    Engine::Net::WebRequestOptions options;
    options.maxResponseBytes = c_maxPictureBytes;
    options.timeoutSeconds = c_downloadTimeoutSeconds;
    options.followRedirects = true;
    Engine::Net::WebRequest request = m_client.Download(url, fileName, options);
    // The lambda may refer to request because the coroutine keeps it alive across the wait.
    co_await Engine::WaitUntil([&request] { return request.IsDone(); });

    const std::filesystem::path file = Engine::Net::CacheFolder::Path() / fileName;
    std::string why;
    std::optional<Engine::PixelImage> picture;
    if (request.Failed()) {
        why = "the download failed (" + request.Error() + ")";
    } else {
        std::vector<std::uint8_t> bytes;
        std::ifstream in(file, std::ios::binary);
        if (in) {
            in.seekg(0, std::ios::end);
            const std::streamoff size = in.tellg();
            in.seekg(0, std::ios::beg);
            // The size is checked again before memory is reserved for it. A file that is too large
            // or does not open leaves bytes empty, which DecodePicture reports as an empty answer.
            if (size >= 0 && static_cast<std::uint64_t>(size) <= c_maxPictureBytes) {
                bytes.resize(static_cast<std::size_t>(size));
                in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
            }
        }
        picture = DecodePicture(bytes, why);
    }
    std::error_code ignored;
    // The file is only a stopover and goes after success and failure alike; it may not exist after
    // a failed download, so the error is ignored.
    std::filesystem::remove(file, ignored);

    // Searched again instead of keeping a reference from before the wait, as Start can have
    // cleared the map meanwhile.
    auto found = profile_images.find(userId);
    if (found == profile_images.end())
        co_return;
    ProfileImage& entry = found->second;
    if (!picture) {
        Engine::Console::Warning(std::string(c_log) + "no picture for a player: " + why);
        co_return;
    }
    // The renderer draws run-time pictures from their file bytes, like packaged art.
    std::optional<std::vector<std::uint8_t>> png = picture->Encode(Engine::ImageEncoding::Png);
    if (!png) {
        Engine::Console::Warning(std::string(c_log) + "no picture for a player: it could not be kept");
        co_return;
    }
    // The picture is moved only now because the encoding above still needed its pixels.
    entry.texture_image = std::move(*picture);
    entry.sprite = Engine::RuntimeArt::Add(Engine::RuntimeArt::Format::Png, std::move(*png));
    entry.downloaded = true;
    // Raised last, when the sprite and the flag are set, so a listener that calls
    // GetFacebookProfileImage at once gets the picture.
    EventImageDownloaded.Raise(entry);
}
