#pragma once
// The note data the game's sound clips are rendered from, and its reader.
//
// A note file is plain text, one statement a line; '#' starts a comment. Beats are
// quarter notes; pitches are note names with an octave (C4 = MIDI 60, "F#3", "Bb2") or
// MIDI numbers (for the drum kit: 36 kick, 38 snare, 42 closed hi-hat, ...).
//
//   clip NAME               starts a clip; the statements below belong to it
//   tempo BPM               beats a minute (default 120)
//   loop BEATS              the clip is exactly BEATS long and loops: whatever sounds past
//                           its end (releases, reverb) is laid over its start
//   tail SECONDS            a one-shot: rendered this long past its last note, then the
//                           silence at its end is trimmed (default 1)
//   peak LEVEL              the loudest sample after normalising, above 0 and below 1
//                           (default 0.5)
//   group NAME              clips of one group are normalised together: their sum, as
//                           when they all play at once, peaks at the group's first peak
//   track PROGRAM [drums] [volume V] [pan P] [reverb R]
//                           a new track: General MIDI program 0..127, on the drum kit
//                           when "drums"; channel volume, pan and reverb send 0..127
//   note START LENGTH VELOCITY PITCH...
//                           a note or chord at START beats lasting LENGTH beats
//   seq START STEP GATE VELOCITY TOKEN...
//                           a line of notes STEP beats apart: a pitch starts a note, "-"
//                           rests, "_" holds the previous note one step longer; each note
//                           sounds for GATE of its span
//   repeat COUNT EVERY ... end
//                           the notes inside play COUNT times, EVERY beats apart (nests)
//
// Reading stops at the first fault with "file:line: what is wrong". Plain data; copyable.

#include <optional>
#include <string>
#include <vector>

namespace Quendle::Tools {

struct Note {
    double start = 0.0;  // beats
    double length = 0.0; // beats
    int pitch = 60;
    int velocity = 100;
};

struct Track {
    int program = 0;
    bool drums = false;
    int volume = 100;
    int pan = 64;
    int reverb = 40;
    std::vector<Note> notes;
};

struct ClipSpec {
    std::string name;
    std::string group;
    std::string place; // "file:line" of the clip statement
    double tempo = 120.0;
    std::optional<double> loopBeats;
    double tailSeconds = 1.0;
    double peak = 0.5;
    std::vector<Track> tracks;

    double SecondsPerBeat() const { return 60.0 / tempo; }
};

class NoteData {
public:
    // Appends the clips of `text` (named `fileName` in messages) to `clips`; false with
    // `error` set at the first fault, `clips` then holds what was read before it.
    static bool Read(const std::string& text, const std::string& fileName, std::vector<ClipSpec>& clips,
                     std::string& error);
    // Reads a file the same way; a file that cannot be read is a fault too.
    static bool ReadFile(const std::string& path, std::vector<ClipSpec>& clips, std::string& error);
    // Checks what holds across files: unique clip names, names usable as file names.
    static bool Check(const std::vector<ClipSpec>& clips, std::string& error);

    // MIDI number of a note name ("C4" = 60) or a number 0..127; none when neither.
    static std::optional<int> Pitch(const std::string& token);
};

} // namespace Quendle::Tools
