/*
 * Builds the failing FileStatus values; each factory picks the error kind and leaves the wording
 * to Describe, so log lines share one shape.
 */
#include "engine/platform/FileStatus.h"

#include <cerrno>
#include <system_error>

namespace Engine {
namespace {

std::string Describe(std::string_view operation, std::string_view path, std::string_view reason)
{
    std::string text;
    // The extra 3 covers the space and the ": " added between the parts.
    text.reserve(operation.size() + path.size() + reason.size() + 3);
    text.append(operation).append(" ").append(path).append(": ").append(reason);
    return text;
}

} // namespace

FileStatus FileStatus::FromErrno(int errnoValue, std::string_view operation, std::string_view path)
{
    // Only ENOENT is told apart, so callers can treat a missing file differently. Any other
    // number, even 0, gives a failure of kind Io.
    const FileError error = errnoValue == ENOENT ? FileError::NotFound : FileError::Io;
    // std::error_code's message is thread-safe, unlike strerror.
    const std::string reason = std::error_code(errnoValue, std::generic_category()).message();
    return FileStatus(error, errnoValue, Describe(operation, path, reason));
}

FileStatus FileStatus::Refused(std::string_view operation, std::string_view path)
{
    return FileStatus(FileError::RefusedPath, 0,
                      Describe(operation, path, "path refused (outside the data folder)"));
}

FileStatus FileStatus::ClosedHandle(std::string_view operation, std::string_view path)
{
    return FileStatus(FileError::Closed, 0, Describe(operation, path, "file already closed"));
}

} // namespace Engine
