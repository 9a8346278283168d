/*
 * Turns note-file text into clip specifications, one statement at a time. ReadFile loads the text,
 * Read splits each line into words, and a Reader applies them to the last clip and its last track,
 * so the order of statements carries meaning. Open repeats wait on a stack and are written out as
 * plain notes at their 'end'. A fault sets the error text and returns false up through the
 * callers. Check needs the clips of every file at once, because names must be unique across them.
 */
#include "tools/sound_builder/NoteData.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace Quendle::Tools {

namespace {

// Accepts a token only when the number uses all of it, so "1.5x" fails. from_chars ignores the
// locale but does read "inf" and "nan", which isfinite turns away before they reach a range test.
bool ParseDouble(const std::string& token, double& value)
{
    const char* end = token.data() + token.size();
    auto [ptr, ec] = std::from_chars(token.data(), end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

bool ParseInt(const std::string& token, int& value)
{
    const char* end = token.data() + token.size();
    auto [ptr, ec] = std::from_chars(token.data(), end, value);
    return ec == std::errc() && ptr == end;
}

std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> tokens;
    std::istringstream stream(line.substr(0, line.find('#')));
    // Stream extraction skips all whitespace, including the carriage return that a file with
    // Windows line ends leaves on a line.
    for (std::string token; stream >> token;)
        tokens.push_back(token);
    return tokens;
}

struct Repeat {
    int count;
    double every;
    std::size_t firstNote; // index into the open track's notes
    std::size_t track;     // the track the repeat was opened in
};

// Holds the state for one text. It keeps references to the caller's file name, list and error, so
// it must not outlive them.
class Reader {
public:
    Reader(const std::string& fileName, std::vector<ClipSpec>& clips, std::string& error)
        : m_fileName(fileName), m_clips(clips), m_error(error)
    {
    }

    // Needs at least one word in `t`. Settings such as tempo may follow the notes they affect,
    // since notes are stored in beats and not converted here.
    bool Line(const std::vector<std::string>& t, int lineNumber)
    {
        m_line = lineNumber;
        const std::string& word = t[0];
        if (word == "clip")
            return Clip(t);
        // The list may already hold clips from earlier files, so testing it for empty would not
        // do: a statement ahead of this text's first clip would change the previous file's last
        // clip.
        if (m_clips.size() == m_firstClip)
            return Fail("'" + word + "' before the first clip");
        ClipSpec& clip = m_clips.back();
        if (word == "tempo")
            return Number(t, 1.0, 400.0, clip.tempo);
        if (word == "loop") {
            double beats = 0.0;
            if (!Number(t, 0.25, 1024.0, beats))
                return false;
            clip.loopBeats = beats;
            return true;
        }
        if (word == "tail")
            return Number(t, 0.0, 30.0, clip.tailSeconds);
        if (word == "peak") {
            if (!Number(t, 0.01, 0.99, clip.peak))
                return false;
            return true;
        }
        if (word == "group") {
            if (t.size() != 2)
                return Fail("'group' takes one name");
            // A word holds no whitespace, so no group name can match the key Main.cpp builds for
            // an ungrouped clip, which starts with a line feed.
            clip.group = t[1];
            return true;
        }
        if (word == "track")
            return TrackLine(clip, t);
        if (word == "note" || word == "seq" || word == "repeat" || word == "end") {
            if (clip.tracks.empty())
                return Fail("'" + word + "' before the clip's first track");
            if (word == "note")
                return NoteLine(clip.tracks.back(), t);
            if (word == "seq")
                return SeqLine(clip.tracks.back(), t);
            if (word == "repeat")
                return RepeatLine(clip, t);
            return EndLine(clip, t);
        }
        return Fail("unknown statement '" + word + "'");
    }

    // A repeat left open is reported at the last statement read, as m_line still stands there.
    // Clips are checked for notes only here, once no more can follow; those of earlier files are
    // skipped.
    bool Finish()
    {
        if (!m_repeats.empty())
            return Fail("'repeat' without 'end'");
        for (std::size_t i = m_firstClip; i < m_clips.size(); ++i) {
            if (!ClipComplete(m_clips[i]))
                return false;
        }
        return true;
    }

private:
    bool Fail(const std::string& what)
    {
        m_error = m_fileName + ":" + std::to_string(m_line) + ": " + what;
        return false;
    }

    // Both limits are allowed, and `out` keeps its old value on failure. The lower limit of 1 for
    // tempo keeps SecondsPerBeat from dividing by zero.
    bool Number(const std::vector<std::string>& t, double low, double high, double& out)
    {
        double value = 0.0;
        if (t.size() != 2 || !ParseDouble(t[1], value) || value < low || value > high) {
            std::ostringstream what;
            what << "'" << t[0] << "' takes one number from " << low << " to " << high;
            return Fail(what.str());
        }
        out = value;
        return true;
    }

    bool ClipComplete(const ClipSpec& clip)
    {
        bool anyNote = false;
        for (const Track& track : clip.tracks)
            anyNote = anyNote || !track.notes.empty();
        if (!anyNote) {
            // Built without Fail, whose line number would point at the last statement instead of
            // this clip.
            m_error = clip.place + ": clip '" + clip.name + "' has no notes";
            return false;
        }
        return true;
    }

    bool Clip(const std::vector<std::string>& t)
    {
        if (t.size() != 2)
            return Fail("'clip' takes one name");
        if (!m_repeats.empty())
            return Fail("'repeat' without 'end' before the next clip");
        ClipSpec clip;
        clip.name = t[1];
        clip.place = m_fileName + ":" + std::to_string(m_line);
        m_clips.push_back(std::move(clip));
        return true;
    }

    bool TrackLine(ClipSpec& clip, const std::vector<std::string>& t)
    {
        if (!m_repeats.empty())
            return Fail("'track' inside a repeat");
        Track track;
        if (t.size() < 2 || !ParseInt(t[1], track.program) || track.program < 0 || track.program > 127)
            return Fail("'track' needs a program from 0 to 127");
        for (std::size_t i = 2; i < t.size(); ++i) {
            if (t[i] == "drums") {
                track.drums = true;
                continue;
            }
            // Picks the field that receives the value. In "track 33 volume 90 pan 20", i is 2 at
            // "volume", 90 is read from index 3, and the extra ++i below brings the loop to "pan"
            // at 4.
            int* target = t[i] == "volume" ? &track.volume : t[i] == "pan" ? &track.pan : t[i] == "reverb" ? &track.reverb : nullptr;
            if (target == nullptr)
                return Fail("unknown track setting '" + t[i] + "'");
            if (i + 1 >= t.size() || !ParseInt(t[i + 1], *target) || *target < 0 || *target > 127)
                return Fail("'" + t[i] + "' takes a value from 0 to 127");
            ++i;
        }
        clip.tracks.push_back(std::move(track));
        return true;
    }

    // Zero is refused because MIDI treats a note-on with velocity 0 as a note-off.
    bool Velocity(const std::string& token, int& velocity)
    {
        if (!ParseInt(token, velocity) || velocity < 1 || velocity > 127)
            return Fail("velocity '" + token + "' is not from 1 to 127");
        return true;
    }

    bool NoteLine(Track& track, const std::vector<std::string>& t)
    {
        double start = 0.0;
        double length = 0.0;
        int velocity = 0;
        if (t.size() < 5)
            return Fail("'note' takes START LENGTH VELOCITY PITCH...");
        if (!ParseDouble(t[1], start) || start < 0.0)
            return Fail("start '" + t[1] + "' is not a beat, 0 or later");
        if (!ParseDouble(t[2], length) || length <= 0.0)
            return Fail("length '" + t[2] + "' is not a positive number of beats");
        if (!Velocity(t[3], velocity))
            return false;
        for (std::size_t i = 4; i < t.size(); ++i) {
            const std::optional<int> pitch = NoteData::Pitch(t[i]);
            if (!pitch)
                return Fail("'" + t[i] + "' is not a pitch");
            track.notes.push_back(Note{start, length, *pitch, velocity});
        }
        return true;
    }

    // Every token takes one step, rests and holds included. With "seq 4 0.5 0.8 90 60 _ - 62",
    // pitch 60 starts at beat 4 and spans two steps, giving a length of 2 * 0.5 * 0.8 = 0.8; the
    // rest fills the third step; 62 starts at 4 + 0.5 * 3 = 5.5 and lasts 0.4.
    bool SeqLine(Track& track, const std::vector<std::string>& t)
    {
        double start = 0.0;
        double step = 0.0;
        double gate = 0.0;
        int velocity = 0;
        if (t.size() < 6)
            return Fail("'seq' takes START STEP GATE VELOCITY TOKEN...");
        if (!ParseDouble(t[1], start) || start < 0.0)
            return Fail("start '" + t[1] + "' is not a beat, 0 or later");
        if (!ParseDouble(t[2], step) || step <= 0.0)
            return Fail("step '" + t[2] + "' is not a positive number of beats");
        if (!ParseDouble(t[3], gate) || gate <= 0.0 || gate > 1.0)
            return Fail("gate '" + t[3] + "' is not above 0 and at most 1");
        if (!Velocity(t[4], velocity))
            return false;
        // Spans are collected first, so a held note gets its full length before the gate.
        struct Span {
            double start;
            double steps;
            int pitch;
        };
        std::vector<Span> spans;
        bool holding = false;
        for (std::size_t i = 5; i < t.size(); ++i) {
            const double at = start + step * static_cast<double>(i - 5);
            if (t[i] == "-") {
                holding = false;
            } else if (t[i] == "_") {
                // `holding` also guards spans.back(): it is true only after a pitch, with nothing
                // but holds since.
                if (!holding)
                    return Fail("'_' holds nothing (it follows a rest or starts the line)");
                spans.back().steps += 1.0;
            } else if (const std::optional<int> pitch = NoteData::Pitch(t[i])) {
                spans.push_back(Span{at, 1.0, *pitch});
                holding = true;
            } else {
                return Fail("'" + t[i] + "' is not a pitch, '-' or '_'");
            }
        }
        for (const Span& span : spans)
            track.notes.push_back(Note{span.start, span.steps * step * gate, span.pitch, velocity});
        return true;
    }

    bool RepeatLine(ClipSpec& clip, const std::vector<std::string>& t)
    {
        int count = 0;
        double every = 0.0;
        if (t.size() != 3 || !ParseInt(t[1], count) || count < 1 || count > 256 || !ParseDouble(t[2], every) ||
            every <= 0.0)
            return Fail("'repeat' takes COUNT (1 to 256) and EVERY (positive beats)");
        m_repeats.push_back(Repeat{count, every, clip.tracks.back().notes.size(), clip.tracks.size() - 1});
        return true;
    }

    // Adds count - 1 copies of the body, whose notes are already in the track as the first pass.
    // Inner repeats end first, so an outer body holds their copies too: a note at 0 inside "repeat
    // 4 1" inside "repeat 2 8" plays at 0, 1, 2, 3 and then at 8, 9, 10, 11.
    bool EndLine(ClipSpec& clip, const std::vector<std::string>& t)
    {
        if (t.size() != 1)
            return Fail("'end' takes nothing");
        if (m_repeats.empty())
            return Fail("'end' without 'repeat'");
        const Repeat repeat = m_repeats.back();
        m_repeats.pop_back();
        if (repeat.track != clip.tracks.size() - 1)
            return Fail("a repeat must end in the track it started in");
        std::vector<Note>& notes = clip.tracks.back().notes;
        // A copy is needed because push_back below grows the same vector and can move its storage.
        const std::vector<Note> body(notes.begin() + static_cast<std::ptrdiff_t>(repeat.firstNote), notes.end());
        for (int k = 1; k < repeat.count; ++k) {
            for (Note note : body) {
                note.start += repeat.every * k;
                notes.push_back(note);
            }
        }
        return true;
    }

    const std::string& m_fileName;
    std::vector<ClipSpec>& m_clips;
    std::string& m_error;
    // Declared after m_clips, since members are initialised in that order and this one reads its
    // size.
    std::size_t m_firstClip = m_clips.size();
    std::vector<Repeat> m_repeats;
    int m_line = 0;
};

} // namespace

// A whole number is settled first, so 128 gives none and is not tried as a name. For "Bb2" the
// letter gives 11, the flat lowers it to 10, and (2 + 1) * 12 + 10 = 46. A name without an octave
// gives none.
std::optional<int> NoteData::Pitch(const std::string& token)
{
    int number = 0;
    if (ParseInt(token, number))
        return number >= 0 && number <= 127 ? std::optional<int>(number) : std::nullopt;
    // Semitones above C, as octave numbers change at C and not at A.
    static constexpr int c_steps[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (token.size() < 2 || token[0] < 'A' || token[0] > 'G')
        return std::nullopt;
    int semitone = c_steps[token[0] - 'A'];
    std::size_t at = 1;
    if (token[at] == '#') {
        ++semitone;
        ++at;
    } else if (token[at] == 'b') {
        --semitone;
        ++at;
    }
    int octave = 0;
    if (at >= token.size() || !ParseInt(token.substr(at), octave) || octave < -1 || octave > 9)
        return std::nullopt;
    const int midi = (octave + 1) * 12 + semitone;
    // The octave limits alone are not enough: A9 would be 129 and Cb-1 would be -1.
    return midi >= 0 && midi <= 127 ? std::optional<int>(midi) : std::nullopt;
}

bool NoteData::Read(const std::string& text, const std::string& fileName, std::vector<ClipSpec>& clips,
                    std::string& error)
{
    Reader reader(fileName, clips, error);
    std::istringstream lines(text);
    int lineNumber = 0;
    for (std::string line; std::getline(lines, line);) {
        ++lineNumber;
        const std::vector<std::string> tokens = Split(line);
        // Blank lines still count towards the line number but are kept from Line, which reads
        // t[0].
        if (!tokens.empty() && !reader.Line(tokens, lineNumber))
            return false;
    }
    return reader.Finish();
}

bool NoteData::ReadFile(const std::string& path, std::vector<ClipSpec>& clips, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return Read(text.str(), path, clips, error);
}

bool NoteData::Check(const std::vector<ClipSpec>& clips, std::string& error)
{
    std::set<std::string> names;
    for (const ClipSpec& clip : clips) {
        for (const char c : clip.name) {
            // Names become file names, so this set keeps out path separators, and having no
            // capitals avoids clashes on file systems that ignore case.
            const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
            if (!allowed) {
                error = clip.place + ": clip name '" + clip.name + "' may hold only a-z, 0-9 and '_'";
                return false;
            }
        }
        if (!names.insert(clip.name).second) {
            error = clip.place + ": a second clip named '" + clip.name + "'";
            return false;
        }
    }
    return true;
}

} // namespace Quendle::Tools
