/*
 * Streams a clip through libvorbis and libogg into a file. Write opens a temporary file and runs
 * one Encoder on it; Encode sets the libraries up, writes the header pages, then feeds samples in
 * blocks, calling Drain after each to move finished packets into pages and pages to the file. A
 * failed setup call or page write stops the encoding, and Write then removes the temporary file
 * and leaves the target as it was.
 */
#include "tools/sound_builder/VorbisWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <system_error>

namespace Quendle::Tools {

namespace {

constexpr float c_quality = 0.4f;
constexpr std::size_t c_block = 4096;

// Owns the encoder's state for one stream.
class Encoder {
public:
    Encoder()
    {
        vorbis_info_init(&m_info);
        vorbis_comment_init(&m_comment);
    }
    // Encode can stop partway, so the flags tell which parts were set up. They are cleared in
    // reverse order because the block refers to the analysis state, which in turn refers to
    // m_info.
    ~Encoder()
    {
        if (m_streamOpen)
            ogg_stream_clear(&m_stream);
        if (m_blockOpen)
            vorbis_block_clear(&m_block);
        if (m_dspOpen)
            vorbis_dsp_clear(&m_dsp);
        vorbis_comment_clear(&m_comment);
        vorbis_info_clear(&m_info);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    bool Encode(const RenderedClip& clip, std::FILE* out)
    {
        if (vorbis_encode_init_vbr(&m_info, 2, ClipRenderer::c_sampleRate, c_quality) != 0)
            return false;
        vorbis_comment_add_tag(&m_comment, "TITLE", clip.name.c_str());
        if (vorbis_analysis_init(&m_dsp, &m_info) != 0)
            return false;
        m_dspOpen = true;
        if (vorbis_block_init(&m_dsp, &m_block) != 0)
            return false;
        m_blockOpen = true;
        // FNV-1a of the name: the same on every machine and library.
        std::uint32_t hash = 2166136261u;
        for (const char c : clip.name)
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        // Clears the top bit so that the value fits a non-negative int.
        const auto serial = static_cast<int>(hash & 0x7fffffffu);
        if (ogg_stream_init(&m_stream, serial) != 0)
            return false;
        m_streamOpen = true;

        ogg_packet header;
        ogg_packet comment;
        ogg_packet code;
        vorbis_analysis_headerout(&m_dsp, &m_comment, &header, &comment, &code);
        ogg_stream_packetin(&m_stream, &header);
        ogg_stream_packetin(&m_stream, &comment);
        ogg_stream_packetin(&m_stream, &code);
        ogg_page page;
        // Flushing forces out partly filled pages; Vorbis in Ogg requires the audio to begin on a
        // new page after the three headers.
        while (ogg_stream_flush(&m_stream, &page) != 0) {
            if (!WritePage(page, out))
                return false;
        }

        const std::size_t frames = clip.Frames();
        for (std::size_t at = 0; at < frames; at += c_block) {
            // The last block may be short: 10000 frames go as 4096, 4096 and 1808. The count is at
            // least 1 here, as 0 would end the stream early.
            const std::size_t count = std::min(c_block, frames - at);
            // The encoder wants one array for each channel, so the interleaved samples are split
            // into left and right.
            float** buffer = vorbis_analysis_buffer(&m_dsp, static_cast<int>(count));
            for (std::size_t i = 0; i < count; ++i) {
                buffer[0][i] = clip.samples[2 * (at + i)];
                buffer[1][i] = clip.samples[2 * (at + i) + 1];
            }
            vorbis_analysis_wrote(&m_dsp, static_cast<int>(count));
            if (!Drain(out))
                return false;
        }
        // A zero count marks the end of the stream; the last page goes out with it.
        vorbis_analysis_wrote(&m_dsp, 0);
        if (!Drain(out))
            return false;
        while (ogg_stream_flush(&m_stream, &page) != 0) {
            if (!WritePage(page, out))
                return false;
        }
        return true;
    }

private:
    static bool WritePage(const ogg_page& page, std::FILE* out)
    {
        // The page points into memory owned by the stream, so it has to be written before the next
        // call on that stream.
        return std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), out) ==
                   static_cast<std::size_t>(page.header_len) &&
               std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), out) ==
                   static_cast<std::size_t>(page.body_len);
    }

    // Hands over what is ready: blocks become packets, and packets gather into pages. Samples too
    // few for a block wait for the next call.
    bool Drain(std::FILE* out)
    {
        while (vorbis_analysis_blockout(&m_dsp, &m_block) == 1) {
            vorbis_analysis(&m_block, nullptr);
            vorbis_bitrate_addblock(&m_block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&m_dsp, &packet) == 1) {
                ogg_stream_packetin(&m_stream, &packet);
                ogg_page page;
                while (ogg_stream_pageout(&m_stream, &page) != 0) {
                    if (!WritePage(page, out))
                        return false;
                }
            }
        }
        return true;
    }

    vorbis_info m_info;
    vorbis_comment m_comment;
    vorbis_dsp_state m_dsp;
    vorbis_block m_block;
    ogg_stream_state m_stream;
    bool m_dspOpen = false;
    bool m_blockOpen = false;
    bool m_streamOpen = false;
};

} // namespace

bool VorbisWriter::Write(const RenderedClip& clip, const std::filesystem::path& file, std::string& error)
{
    std::filesystem::path temporary = file;
    temporary += ".part";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) {
        error = temporary.string() + ": cannot be written";
        return false;
    }
    bool written = false;
    {
        Encoder encoder;
        written = encoder.Encode(clip, out);
    }
    // fclose comes first so that the file is closed even after a failed encode, and its result
    // counts because buffered data may fail to be written only now.
    written = std::fclose(out) == 0 && written;
    std::error_code ec;
    if (written)
        std::filesystem::rename(temporary, file, ec);
    if (!written || ec) {
        std::filesystem::remove(temporary, ec);
        error = file.string() + ": the clip could not be encoded and written";
        return false;
    }
    return true;
}

} // namespace Quendle::Tools
