#pragma once
// The desktop's share sheet: the picture and its text are written side by side into the
// share folder as "Zindle-YYYYMMDD-HHMMSS.png" and ".txt" (UTC; "-2", "-3"... when that
// name is taken), names of ours only, each written to a temporary file and renamed into
// place. The share folder is "Zindle" under the desktop's pictures folder (XDG_PICTURES_DIR
// from the environment or from user-dirs.dirs in the configuration folder) when that
// folder exists and the game runs on its usual data folder, else "share" under the data
// folder (made 0700), so a run on a data folder of its own (--data-dir, tests) keeps its
// shares with it. With a display the picture
// is then shown with the desktop's opener (UrlOpener::OpenFile, no shell); headless it is
// only written and logged. Main thread only.

#include "online/share/IShareSheet.h"

#include <filesystem>
#include <optional>
#include <string_view>

class ShareSheet_Desktop : public IShareSheet {
public:
    bool Share(const std::filesystem::path& picture, std::string_view mimeType, std::string_view text) override;

    // Where shares go now.
    static std::filesystem::path ShareFolder();
    // The desktop's pictures folder, when one is set and exists.
    static std::optional<std::filesystem::path> PicturesFolder();
    // The picture and text of the last share, for the caller's log and tests.
    const std::filesystem::path& LastPicture() const noexcept { return m_lastPicture; }
    const std::filesystem::path& LastText() const noexcept { return m_lastText; }

    // Writes `bytes` to `file` through a temporary file (mode 0600) renamed into place.
    static bool WriteAtomically(const std::filesystem::path& file, std::string_view bytes);

private:
    std::filesystem::path m_lastPicture;
    std::filesystem::path m_lastText;
};
