#pragma once
// A reader over one open file: sequential reads from a position, or reads of a window at
// any offset that leave the position alone.
//
// Owns its descriptor and closes it when destroyed. One thread at a time; not copyable.
// Created by FileSystem::OpenReader.

#include "engine/platform/FileStatus.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace Engine {

class FileReader {
public:
    FileReader(int descriptor, std::string path);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Fills `out` from the current position and advances it; `got` is less than the span's
    // size only at the end of the file.
    FileStatus Read(std::span<std::uint8_t> out, std::size_t& got);
    // Reads at `offset` without moving the position.
    FileStatus ReadAt(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t& got);
    void Seek(std::uint64_t position) { m_position = position; }
    FileStatus Length(std::uint64_t& length) const;
    std::uint64_t Position() const { return m_position; }
    const std::string& Path() const { return m_path; }

private:
    int m_descriptor;
    std::string m_path;
    std::uint64_t m_position = 0;
};

} // namespace Engine
