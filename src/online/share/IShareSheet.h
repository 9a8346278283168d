#pragma once
// The platform's share sheet: hands a picture of ours and a text to whatever the player
// shares with. The picture file belongs to the caller and stays where it is; the sheet
// copies what it needs. The outcome of the share itself is not reported back. Main thread
// only.

#include <filesystem>
#include <string_view>

class IShareSheet {
public:
    virtual ~IShareSheet() = default;
    // False when nothing could be handed over (logged by the sheet).
    virtual bool Share(const std::filesystem::path& picture, std::string_view mimeType, std::string_view text) = 0;
};
