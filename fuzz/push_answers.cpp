// Answers to the desktop's push query as a server (or whoever stands in its place) could
// send them: every input reads without crashing, hanging or throwing, and what would be
// shown is bounded plain text: at most the per-answer bound of pushes, message ids rising
// above the last one shown, no control characters, whole UTF-8 characters within the
// length bounds. The same holds for the input taken as one text.

#include "core/json/JSON.h"
#include "engine/core/Console.h"
#include "services/notifications/PushNotificationsPlatform_Desktop.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using Quendle::Notifications::PushNotificationsPlatform_Desktop;

namespace {

std::size_t CheckedPlain(const std::string& text, std::size_t maxCharacters)
{
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
        if (length == 0 || at + length > text.size() || lead > 0xf4)
            std::abort();
        for (std::size_t i = 1; i < length; ++i) {
            if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80)
                std::abort();
        }
        if (length == 1 && (lead < 0x20 || lead == 0x7f))
            std::abort();
        if (length == 2 && lead == 0xc2 && static_cast<unsigned char>(text[at + 1]) < 0xa0)
            std::abort();
        at += length;
        ++characters;
    }
    if (characters > maxCharacters)
        std::abort();
    return characters;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        Engine::Console::SetSink([](Engine::ConsoleSeverity, std::string_view) { });
        return true;
    }();
    static_cast<void>(quiet);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CheckedPlain(PushNotificationsPlatform_Desktop::PlainText(input, 16), 16);

    const Quendle::Core::JSONValue document = Quendle::Core::JSON::Deserialise(input);
    const std::int64_t lastShown = size > 0 ? data[0] % 4 : 0;
    const auto read = PushNotificationsPlatform_Desktop::ReadPushes(document.AsObject(), lastShown);
    if (read.notifications.size() > PushNotificationsPlatform_Desktop::c_maxPushesPerAnswer)
        std::abort();
    if (!read.readable && (!read.notifications.empty() || read.dropped != 0))
        std::abort();
    std::int64_t previous = lastShown;
    for (const auto& notification : read.notifications) {
        if (notification.Identifier < 0 || !notification.Title || !notification.Message || notification.DeepLink)
            std::abort();
        CheckedPlain(*notification.Title, PushNotificationsPlatform_Desktop::c_maxTitle);
        CheckedPlain(*notification.Message, PushNotificationsPlatform_Desktop::c_maxMessage);
        ++previous;
    }
    if (read.lastShown < lastShown || (read.notifications.empty() && read.lastShown != lastShown)
        || (!read.notifications.empty() && read.lastShown < previous))
        std::abort();
    return 0;
}
