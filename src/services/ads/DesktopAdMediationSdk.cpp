/*
 * Serves house adverts from an HTTP server behind the interface of a mediation SDK. A load asks
 * for an advert description, checks it, fetches its image and stores the result in the banner,
 * interstitial or video slot. Showing an interstitial or video empties its slot, reports an
 * impression and makes the advert the running one once the server has answered; closing it queues
 * the closing events. Request handlers and queued events run from DeliverCallbacks, which must be
 * called regularly or nothing completes.
 */
#include "services/ads/DesktopAdMediationSdk.h"

#include "backend/transport/ServerAddress.h"
#include "engine/core/Console.h"
#include "services/ads/HouseAdvertView.h"

#include <simdjson.h>

#include <algorithm>
#include <limits>

namespace Quendle::Advertising {

namespace {

constexpr std::size_t c_maxAnswerBytes = 64 * 1024;
constexpr std::size_t c_maxImageBytes = 1024 * 1024;
// Limit in pixels for each side. A full 2048 by 2048 image takes 16 MiB once decoded at four bytes
// a pixel, however small its file is.
constexpr std::uint32_t c_maxImageSide = 2048;
constexpr double c_timeoutSeconds = 10.0;
constexpr std::string_view c_imagePrefix = "/ads/v1/image/";

std::string FormatName(std::string_view unit) { return std::string(unit); }

// Request paths start with a slash and are appended directly to the base address, so a trailing
// one would be doubled.
std::string Trimmed(std::string url)
{
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

// Accepts one bare file name, because the path it belongs to is appended to the server address.
// "cat-1.png" passes; "a/b.png" fails on the slash and "a..png" on the double dot. Percent signs
// and question marks fail too, so the name cannot carry an escape or a query.
bool IsPlainImageName(std::string_view name)
{
    return !name.empty() && name.size() <= 96 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    }) && name.find("..") == std::string_view::npos;
}

// Drops characters instead of encoding them, so "main menu!" becomes "mainmenu", and "menu 1" and
// "menu1" end up the same. The query string, the impression body and the names Show adds to
// m_capped all use this form.
std::string Escaped(std::string_view placement)
{
    // Placements are the game's own names; anything outside [A-Za-z0-9_-] is dropped.
    std::string out;
    for (const char c : placement) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-')
            out.push_back(c);
    }
    return out;
}

std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out.push_back('\\');
        // Control characters are dropped, not escaped. The cast matters where char is signed: the
        // bytes of a non-ASCII UTF-8 character would be negative there and would be dropped as
        // well.
        if (static_cast<unsigned char>(c) >= 0x20)
            out.push_back(c);
    }
    return out + "\"";
}

} // namespace

DesktopAdMediationSdk::DesktopAdMediationSdk(std::string baseUrl)
{
    baseUrl = Trimmed(std::move(baseUrl));
    // A refused address leaves m_baseUrl as it was and is only logged. An empty one is skipped
    // without a warning, since running with no server is a normal setup.
    if (Corvane::ServerAddress::IsAcceptableOverride(baseUrl)) {
        m_baseUrl = std::move(baseUrl);
    } else if (!baseUrl.empty()) {
        Engine::Console::Warning("Ads: the advert server address is not https (or http to this machine); no adverts");
    }
}

DesktopAdMediationSdk::~DesktopAdMediationSdk() = default;

void DesktopAdMediationSdk::Init(std::string_view appKey, const std::vector<std::string>& adUnits)
{
    static_cast<void>(appKey);
    m_initialised = true;
    m_units = adUnits;
}

void DesktopAdMediationSdk::ValidateIntegration()
{
    Engine::Console::Info(std::string("Ads: house adverts ") + (HasServer() ? "from " + m_baseUrl : "without a server"));
}

void DesktopAdMediationSdk::SetMetaData(std::string_view key, std::string_view value)
{
    static_cast<void>(key);
    static_cast<void>(value);
}

// Returns nothing unless the text is JSON with an integer error.code, which lets ErrorOf fall back
// to the HTTP status. A missing message gets a stock text. The message view points into the
// parser's memory, so CleanText has to copy it before this function returns.
std::optional<AdSdkError> DesktopAdMediationSdk::ParseError(std::string_view json)
{
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    std::int64_t code = 0;
    std::string_view message;
    if (parser.parse(json.data(), json.size()).get(root) != simdjson::SUCCESS ||
        root["error"]["code"].get_int64().get(code) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    if (root["error"]["message"].get_string().get(message) != simdjson::SUCCESS)
        message = "Advert server error";
    // Codes are the server's small numbers; anything beyond an int is not one of them.
    const int kept = code >= std::numeric_limits<int>::min() && code <= std::numeric_limits<int>::max() ? static_cast<int>(code) : -2;
    return AdSdkError{kept, CleanText(message, 120)};
}

// An empty set and no value mean different things: the first is a valid answer that clears
// m_capped, the second makes RefreshCaps keep what it has. Entries that are not strings or exceed
// 64 bytes are skipped without rejecting the rest.
std::optional<std::set<std::string>> DesktopAdMediationSdk::ParseCaps(std::string_view json)
{
    simdjson::dom::parser parser;
    simdjson::dom::array capped;
    if (parser.parse(json.data(), json.size())["capped"].get_array().get(capped) != simdjson::SUCCESS)
        return std::nullopt;
    std::set<std::string> names;
    for (simdjson::dom::element name : capped) {
        std::string_view text;
        if (name.get_string().get(text) == simdjson::SUCCESS && text.size() <= 64)
            names.emplace(text);
    }
    return names;
}

// The result says whether the placement is now capped. No value means the answer could not be
// read, and Show then reports a failure.
std::optional<bool> DesktopAdMediationSdk::ParseImpression(std::string_view json)
{
    simdjson::dom::parser parser;
    bool capped = false;
    if (parser.parse(json.data(), json.size())["capped"].get_bool().get(capped) != simdjson::SUCCESS)
        return std::nullopt;
    return capped;
}

// Goes from the most to the least specific cause: no connection gives -1, a readable error body
// gives the server's own code, and anything else gives the HTTP status. A 503 with an HTML body
// therefore becomes code 503.
AdSdkError DesktopAdMediationSdk::ErrorOf(const Engine::Net::WebRequest& request)
{
    if (request.IsNetworkError())
        return {-1, "Network error"};
    if (std::optional<AdSdkError> error = ParseError(request.Text()))
        return *error;
    return {static_cast<int>(request.ResponseCode()), "Advert server error"};
}

// Only starts the request and parks the handler in m_pending; DeliverCallbacks runs it after
// completion, on failure too, so each handler must check Failed itself. The size limit follows
// from the path: 1 MiB under the image prefix, 64 KiB elsewhere.
void DesktopAdMediationSdk::Get(const std::string& path, std::function<void(const Engine::Net::WebRequest&)> done)
{
    Engine::Net::WebRequestOptions options;
    options.timeoutSeconds = c_timeoutSeconds;
    options.maxResponseBytes = path.starts_with(c_imagePrefix) ? c_maxImageBytes : c_maxAnswerBytes;
    m_pending.push_back({m_client.Get(m_baseUrl + path, options), std::move(done)});
}

void DesktopAdMediationSdk::RefreshCaps()
{
    if (!HasServer())
        return;
    Get("/ads/v1/caps", [this](const Engine::Net::WebRequest& request) {
        if (request.Failed())
            return;
        // Replaces the whole set, so names the server no longer lists become uncapped.
        if (std::optional<std::set<std::string>> capped = ParseCaps(request.Text()))
            m_capped = std::move(*capped);
    });
}

std::string DesktopAdMediationSdk::CleanText(std::string_view text, std::size_t maxCharacters)
{
    std::string out;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f)
            continue;
        // Count characters, not bytes, and never cut inside one.
        if ((c & 0xC0) != 0x80) {
            if (characters == maxCharacters)
                break;
            ++characters;
        }
        out.push_back(static_cast<char>(c));
    }
    return out;
}

// Returns the reason for refusal, or nothing on success. The advert may be partly filled when it
// is refused, so the caller must discard it then.
std::optional<std::string> DesktopAdMediationSdk::ParseAdvert(std::string_view json, HouseAdvert& advert, std::string& imagePath)
{
    simdjson::dom::parser parser;
    simdjson::dom::object item;
    if (parser.parse(json.data(), json.size()).get(item) != simdjson::SUCCESS)
        return "not JSON";
    // Steps down in place: from here on item is the inner advert object, which the text helper
    // reads.
    if (item["advert"].get_object().get(item) != simdjson::SUCCESS)
        return "no advert";
    const auto text = [&item](const char* key, std::size_t limit, std::string& out) {
        std::string_view value;
        if (item[key].get_string().get(value) != simdjson::SUCCESS)
            return false;
        out = CleanText(value, limit);
        return true;
    };
    std::string image, link;
    // These six must be present as strings, though they may be empty. Format, placement and link
    // are read afterwards with the result ignored, so they stay empty when absent.
    if (!text("id", 64, advert.id) || !text("headline", 60, advert.headline) || !text("body", 160, advert.body) ||
        !text("action", 32, advert.action) || !text("image", 200, image) || !text("imageType", 32, advert.imageType)) {
        return "an advert field is missing";
    }
    text("format", 32, advert.format);
    text("placement", 64, advert.placement);
    text("link", 400, link);
    // Keeps the second request on the same server, since this path is appended to the base
    // address. The prefix has 14 characters and a name at most 96, so an acceptable path has at
    // most 110 and the cut at 200 cannot shorten one. The prefix test must come first, as substr
    // relies on that length.
    if (!image.starts_with(c_imagePrefix) || !IsPlainImageName(std::string_view(image).substr(c_imagePrefix.size())))
        return "the image is not one of the server's own";
    if (advert.imageType != "image/png" && advert.imageType != "image/svg+xml")
        return "the image is neither PNG nor SVG";
    // A link without https is blanked and the advert is still used, only without a link.
    advert.link = link.starts_with("https://") ? link : std::string();
    imagePath = image;
    return std::nullopt;
}

// Checks the bytes against the declared type before the advert is stored, and returns the reason
// for refusal or nothing.
std::optional<std::string> DesktopAdMediationSdk::CheckImage(const HouseAdvert& advert)
{
    const std::vector<std::uint8_t>& bytes = advert.image;
    if (bytes.empty() || bytes.size() > c_maxImageBytes)
        return "the image is empty or too large";
    if (advert.imageType == "image/png") {
        static constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        // The signature takes 8 bytes and the first chunk's length and type another 8, so width
        // lies at offset 16 and height at 20. Both need 24 bytes, and this size test is what keeps
        // the reads below in bounds.
        if (bytes.size() < 24 || !std::equal(std::begin(signature), std::end(signature), bytes.begin()))
            return "the image is not a PNG";
        // PNG stores numbers with the high byte first: 00 00 01 40 reads as 320. The bytes are
        // widened to unsigned before shifting because a plain byte would become a signed int, and
        // a shift by 24 could reach its sign bit.
        const auto word = [&bytes](std::size_t at) {
            return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
                   (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
        };
        const std::uint32_t width = word(16), height = word(20);
        if (width == 0 || height == 0 || width > c_maxImageSide || height > c_maxImageSide)
            return "the image is too large";
        return std::nullopt;
    }
    // The tag may follow an XML declaration or comments, so it is searched for within the first
    // 512 bytes and not expected at the very start.
    const std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 512));
    if (head.find("<svg") == std::string_view::npos)
        return "the image is not an SVG";
    return std::nullopt;
}

void DesktopAdMediationSdk::Load(Slot slot, std::string_view format, std::optional<std::string_view> placement)
{
    if (!HasServer()) {
        const Slot failed = slot;
        // The failure is queued so that the caller's handler runs after this call returns, as it
        // would with a server, and not in the middle of it.
        Queue([this, failed] { LoadFailed(failed, {-1, "No advert server"}); });
        return;
    }
    // The server's capping state is asked for with the first advert, not at start, so a
    // game that never asks for an advert never reaches the server.
    if (!m_capsAsked) {
        m_capsAsked = true;
        RefreshCaps();
    }
    std::string path = "/ads/v1/fill?format=" + FormatName(format);
    if (placement && !placement->empty())
        path += "&placement=" + Escaped(*placement);
    // Remembers which banner request this is. If LoadBanner made the generation 1 and
    // DestroyBanner then made it 2, the answer still carrying 1 is dropped without an event. The
    // other slots have no such cancellation and pass an unused 0.
    const std::uint64_t generation = slot == Slot::Banner ? m_bannerGeneration : 0;
    Get(path, [this, slot, generation](const Engine::Net::WebRequest& answer) {
        if (slot == Slot::Banner && generation != m_bannerGeneration)
            return; // destroyed meanwhile
        // Shared because the image handler below needs the advert after this handler has returned.
        auto advert = std::make_shared<HouseAdvert>();
        std::string imagePath;
        if (answer.Failed()) {
            LoadFailed(slot, ErrorOf(answer));
            return;
        }
        if (auto refused = ParseAdvert(answer.Text(), *advert, imagePath)) {
            // A server may send an error body with a successful status. Its own code is then
            // passed on, in place of the -2 used for an advert that breaks the format.
            if (answer.Text().find("\"error\"") != std::string_view::npos) {
                LoadFailed(slot, ErrorOf(answer));
            } else {
                Engine::Console::Warning("Ads: refused an advert answer: " + *refused);
                LoadFailed(slot, {-2, "Malformed advert"});
            }
            return;
        }
        Get(imagePath, [this, slot, generation, advert](const Engine::Net::WebRequest& image) {
            // Checked again because the banner can be replaced or destroyed while its image is on
            // the way.
            if (slot == Slot::Banner && generation != m_bannerGeneration)
                return;
            if (image.Failed()) {
                LoadFailed(slot, ErrorOf(image));
                return;
            }
            advert->image.assign(image.Body().begin(), image.Body().end());
            if (auto refused = CheckImage(*advert)) {
                Engine::Console::Warning("Ads: refused an advert image: " + *refused);
                LoadFailed(slot, {-2, "Malformed advert image"});
                return;
            }
            Loaded(slot, advert);
        });
    });
}

void DesktopAdMediationSdk::Loaded(Slot slot, std::shared_ptr<HouseAdvert> advert)
{
    switch (slot) {
    case Slot::Banner:
        m_banner = std::move(advert);
        m_bannerShown = true;
        BannerLoaded.Raise();
        return;
    case Slot::Interstitial:
        m_interstitial = std::move(advert);
        // Cleared before the event, so a handler may call LoadInterstitial at once without being
        // turned away as already loading.
        m_interstitialLoading = false;
        InterstitialReady.Raise();
        return;
    case Slot::Video:
        m_video = std::move(advert);
        m_videoLoading = false;
        RewardedVideoAvailabilityChanged.Raise(true);
        return;
    }
}

void DesktopAdMediationSdk::LoadFailed(Slot slot, AdSdkError error)
{
    switch (slot) {
    case Slot::Banner:
        m_banner.reset();
        m_bannerShown = false;
        BannerLoadFailed.Raise(error);
        return;
    // An interstitial loaded earlier stays in its slot; only the banner case empties its own.
    case Slot::Interstitial:
        m_interstitialLoading = false;
        InterstitialLoadFailed.Raise(error);
        return;
    case Slot::Video:
        m_videoLoading = false;
        RewardedVideoAvailabilityChanged.Raise(false);
        return;
    }
}

void DesktopAdMediationSdk::LoadBanner(AdSdkBannerSize size, AdSdkBannerPosition position, std::optional<std::string_view> placement)
{
    static_cast<void>(size);
    m_bannerPosition = position;
    m_banner.reset();
    m_bannerShown = false;
    // Must precede Load, which copies the new value; answers to any earlier banner request then no
    // longer match.
    ++m_bannerGeneration;
    Load(Slot::Banner, AdSdkUnits::Banner, placement);
}

void DesktopAdMediationSdk::DestroyBanner()
{
    ++m_bannerGeneration;
    m_banner.reset();
    m_bannerShown = false;
}

void DesktopAdMediationSdk::LoadInterstitial()
{
    if (m_interstitialLoading)
        return;
    m_interstitialLoading = true;
    Load(Slot::Interstitial, AdSdkUnits::Interstitial, std::nullopt);
}

void DesktopAdMediationSdk::ShowInterstitial(std::string_view placement) { Show(Slot::Interstitial, placement); }

void DesktopAdMediationSdk::ShowRewardedVideo(std::string_view placement) { Show(Slot::Video, placement); }

// Shared by interstitials and videos. The advert becomes the running one only after the impression
// has been answered, so nothing is displayed or announced as opened before that.
void DesktopAdMediationSdk::Show(Slot slot, std::string_view placement)
{
    std::shared_ptr<HouseAdvert>& loaded = slot == Slot::Video ? m_video : m_interstitial;
    const auto fail = [this, slot](AdSdkError error) {
        if (slot == Slot::Video)
            RewardedVideoShowFailed.Raise(error);
        else
            InterstitialShowFailed.Raise(error);
    };
    if (!loaded || m_running || !HasServer()) {
        Queue([fail] { fail({509, "No advert to show"}); });
        return;
    }
    // Empties the slot at once, so each load can be shown only once. If the impression fails the
    // advert is not put back, and a new load is needed.
    std::shared_ptr<HouseAdvert> advert = std::move(loaded);
    loaded.reset();
    const std::string name = Escaped(placement.empty() ? (slot == Slot::Video ? "DefaultRewardedVideo" : "DefaultInterstitial") : placement);
    // Overwrites the placement the server sent; this name is the one the reward event reports
    // later.
    advert->placement = name;
    const std::string body = "{\"advert\":" + JsonString(advert->id) + ",\"format\":" +
                             JsonString(slot == Slot::Video ? AdSdkUnits::RewardedVideo : AdSdkUnits::Interstitial) +
                             ",\"placement\":" + JsonString(name) + "}";
    Engine::Net::WebRequestOptions options;
    options.timeoutSeconds = c_timeoutSeconds;
    options.maxResponseBytes = c_maxAnswerBytes;
    options.headers = {{"Content-Type", "application/json"}};
    m_pending.push_back({m_client.Post(m_baseUrl + "/ads/v1/impression", std::vector<std::uint8_t>(body.begin(), body.end()), options),
                         [this, slot, advert, name, fail](const Engine::Net::WebRequest& answer) {
                             const std::optional<bool> capped = answer.Failed() ? std::nullopt : ParseImpression(answer.Text());
                             if (!capped) {
                                 fail(ErrorOf(answer));
                                 return;
                             }
                             // The cap is noted for later use; the advert just paid for by this
                             // impression still runs.
                             if (*capped)
                                 m_capped.insert(name);
                             // Set before the events, so an opened handler that calls
                             // CloseInterstitial finds an advert to close. A video raises no
                             // opened event here.
                             m_running = advert;
                             m_runningSlot = slot;
                             if (slot == Slot::Interstitial) {
                                 InterstitialOpened.Raise();
                                 InterstitialShowSucceeded.Raise();
                             }
                         }});
}

// Ends whichever advert is running, video included. The running advert is cleared now while its
// events wait in the queue, so a second call does nothing and raises no second reward. The slot is
// copied because m_runningSlot may belong to another advert by the time the queue runs.
void DesktopAdMediationSdk::CloseInterstitial()
{
    if (!m_running)
        return;
    const std::shared_ptr<HouseAdvert> closed = std::move(m_running);
    m_running.reset();
    const Slot slot = m_runningSlot;
    Queue([this, closed, slot] {
        if (slot == Slot::Video) {
            // The reward comes before the close, so a close handler can already count on it.
            RewardedVideoRewarded.Raise({closed->placement, "reward", 1});
            RewardedVideoClosed.Raise();
        } else {
            InterstitialClosed.Raise();
        }
    });
}

void DesktopAdMediationSdk::ClickInterstitial()
{
    if (m_running && m_runningSlot == Slot::Interstitial)
        Queue([this] { InterstitialClicked.Raise(); });
}

void DesktopAdMediationSdk::ClickBanner()
{
    if (m_bannerShown)
        Queue([this] { BannerClicked.Raise(); });
}

void DesktopAdMediationSdk::ShowOfferwall(std::optional<std::string_view> placement)
{
    static_cast<void>(placement);
    Queue([this] { OfferwallShowFailed.Raise({-1, "No offer wall"}); });
}

// There is no offer wall, so the answer is zero credits, still delivered through the queue.
void DesktopAdMediationSdk::GetOfferwallCredits()
{
    Queue([this] { OfferwallAdCredited.Raise(AdSdkCreditMap{{"credits", std::string("0")}, {"totalCredits", std::string("0")}}); });
}

void DesktopAdMediationSdk::OnApplicationPause(bool paused)
{
    m_paused = paused;
    // Uses the ordinary close path, so the events it queues are raised by the next
    // DeliverCallbacks.
    if (paused)
        CloseInterstitial();
}

HouseAdvertView* DesktopAdMediationSdk::View() const { return m_view.Get(); }

// Creates the view only when a banner or running advert needs one, and again if the earlier view
// is gone. This object must be owned by a shared_ptr, otherwise weak_from_this hands the view an
// empty pointer.
void DesktopAdMediationSdk::EnsureView()
{
    if (m_view || (!m_bannerShown && !m_running))
        return;
    if (HouseAdvertView* view = HouseAdvertView::Create(weak_from_this())) {
        m_view = *view;
        view->Sync();
    }
}

void DesktopAdMediationSdk::DeliverCallbacks()
{
    // What was queued before this frame runs now; what these callbacks queue runs next frame.
    std::deque<std::function<void()>> due;
    // Swapping out the queue lets callbacks add to m_callbacks without disturbing the loop over
    // due.
    due.swap(m_callbacks);
    for (auto& callback : due)
        callback();

    m_client.Poll();
    // Finished requests are first moved out of m_pending and their handlers run later, because a
    // handler can start another request and change the vector during this loop.
    std::vector<Pending> finished;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->request.IsDone()) {
            finished.push_back(std::move(*it));
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    for (Pending& done : finished) {
        // std::function needs a copyable callable, and the shared_ptr provides that whether or not
        // Pending can be copied. The handler runs in the next call: an advert answer finished in
        // frame 1 is handled in frame 2, which starts the image request, so the image is handled
        // in frame 3 at the earliest.
        auto held = std::make_shared<Pending>(std::move(done));
        Queue([held] { held->done(held->request); });
    }
    // Comes last, so a banner loaded or an advert started by this frame's callbacks gets its view
    // in the same frame.
    EnsureView();
}

} // namespace Quendle::Advertising
