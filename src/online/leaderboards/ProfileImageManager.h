#pragma once
// The social-network profile pictures of the players on a friends' leaderboard: for each
// backend user id it finds the picture's address (a friend's from the backend friends and
// the social network's friends list, the player's own from the social sign-in), downloads
// it once per run, keeps it in memory and announces each picture that arrives.
//
// Pictures are outside input. An address is used only when it is https, or http to a
// loopback host (the development server on this machine); the answer is capped at
// c_maxPictureBytes, must decode as an image of at most c_maxPictureSide pixels a side,
// and is then cut to a centred square, scaled to c_pictureSide x c_pictureSide and given
// round edges (the rows frame it in a ring). A picture that fails any of this is logged
// once, stays without a sprite, and its row keeps the placeholder; it is not fetched again
// in this run. An entry whose address was not found (the friends lists were not complete
// yet) is looked up again on the next request. Entries are never dropped, so every row of
// one player shows the same sprite. Ids that are not whole numbers from 1 to 2^53 (beyond that a double cannot
// hold every id) are refused.
//
// Downloads go through the manager's own web client, polled every frame, into the private
// cache folder (the file is read and removed once the transfer is done). A single-instance
// scene component; main thread only.

#include "core/singletons/Singleton.h"
#include "engine/core/Event.h"
#include "engine/net/WebClient.h"
#include "engine/render/PixelImage.h"
#include "game/round/GameDefines.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class ProfileImageManager : public Quendle::Core::Singleton<ProfileImageManager> {
    ENGINE_COMPONENT(ProfileImageManager, "ProfileImageManager")

public:
    static constexpr int c_pictureSide = 50;
    static constexpr std::size_t c_maxPictureBytes = 1024u * 1024u;
    static constexpr int c_maxPictureSide = 1024;
    static constexpr double c_downloadTimeoutSeconds = 30.0;
    static constexpr double c_largestId = 9007199254740992.0; // 2^53

    struct ProfileImage {
        double user_id = 0.0;
        std::string facebook_id;
        std::string image_url;
        // A download was started (it stays set).
        bool downloading = false;
        // The picture is ready: texture_image holds it and sprite names it (a run-time
        // picture, engine/render/RuntimeArt.h).
        bool downloaded = false;
        Engine::PixelImage texture_image;
        std::string sprite;
    };

    static void BindMembers(Engine::TypeBinder<ProfileImageManager>&) {}

    ~ProfileImageManager() override;

    // Pictures for every row of the board's latest read, once the social network's friends
    // are at hand (signing in to it first when needed).
    void RequestLeaderboardImages(GameDefines::ELeaderboard board);
    // The picture of one backend user: looked up and downloaded unless already known.
    void RequestImage(double userId);

    // The sprite name of a downloaded picture, or none.
    std::optional<std::string> GetFacebookProfileImage(double userId) const;
    bool IsFacebookProfileImageAvailable(double userId) const;
    const std::map<double, ProfileImage>& Images() const noexcept { return profile_images; }

    // Raised once per picture that arrived and decoded.
    Engine::Event<const ProfileImage&> EventImageDownloaded;

    // https anywhere, or http to a loopback host; no user part, blanks or control characters.
    static bool IsAllowedPictureUrl(std::string_view url);
    static bool IsValidUserId(double userId);
    // The bytes of an answer as a round c_pictureSide square picture (RGBA), or none with
    // `why` saying what was wrong.
    static std::optional<Engine::PixelImage> DecodePicture(std::span<const std::uint8_t> bytes, std::string& why);

    // Writes what the social login's access token allows and until when (never the token),
    // each line opened by `prefix`.
    static void LogAccessToken(std::string_view prefix);

    GameDefines::ELeaderboard current_request_leaderboard = GameDefines::ELeaderboard::Normal;
    bool refreshedToken = false;

protected:
    void Start() override;
    void Update() override;

private:
    void FriendsStep();
    void RequestBoardRows();
    void LookUpAddress(ProfileImage& entry) const;
    void StartDownload(double userId);
    Engine::Task Download(double userId, std::string url);

    std::map<double, ProfileImage> profile_images;
    Engine::Net::WebClient m_client;
};
