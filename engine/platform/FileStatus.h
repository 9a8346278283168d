#pragma once
// The outcome of one file operation, as a value.
//
// File operations never throw: they answer with a FileStatus that is either success or
// names what went wrong, with the operating system's error number and a readable text
// (operation, path and errno message) meant for log lines. Small value type, copyable.

#include <string>
#include <string_view>

namespace Engine {

enum class FileError {
    None,
    // The path names nothing (ENOENT).
    NotFound,
    // The path is empty, holds "..", or lies outside the folder the file system serves.
    RefusedPath,
    // The handle was already closed.
    Closed,
    // Any other failure reported by the operating system (or injected by a test).
    Io,
};

class FileStatus {
public:
    FileStatus() = default;

    static FileStatus Success() { return {}; }
    // Classifies errnoValue (ENOENT becomes NotFound, everything else Io).
    static FileStatus FromErrno(int errnoValue, std::string_view operation, std::string_view path);
    static FileStatus Refused(std::string_view operation, std::string_view path);
    static FileStatus ClosedHandle(std::string_view operation, std::string_view path);

    bool IsOk() const { return m_error == FileError::None; }
    explicit operator bool() const { return IsOk(); }
    FileError Error() const { return m_error; }
    // The operating system's error number, 0 when none applies.
    int Errno() const { return m_errno; }
    // "rename /a -> /b: No such file or directory"; empty on success.
    const std::string& Text() const { return m_text; }

private:
    FileStatus(FileError error, int errnoValue, std::string text)
        : m_error(error), m_errno(errnoValue), m_text(std::move(text)) {}

    FileError m_error = FileError::None;
    int m_errno = 0;
    std::string m_text;
};

} // namespace Engine
