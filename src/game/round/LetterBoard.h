#pragma once
// The round's playing surface: 4 letter buttons, 4 word slots and the moves between them
// (taps, slot taps, clear, swipe and drags), keeping the used slots leftmost and each used
// button and its slot pointing at each other. The fourth placement reports the finished
// word to the listener, which may lay out a new set at once (that invalidates a running
// drag, and the drag step stops there). Owned by the round; main thread only.

#include "game/round/CrossLetter.h"
#include "game/round/LetterColours.h"
#include "game/round/WordLetter.h"

#include <array>
#include <string>

class LetterBoard {
public:
    static constexpr int NumLetters = 4;

    class Listener {
    public:
        virtual void OnWordComplete() = 0;
        virtual void OnLetterClick() = 0;
        virtual void OnMenuClick() = 0;

    protected:
        ~Listener() = default;
    };

    struct Options {
        bool disable_drag = false;
        bool enable_swipe_clear = false;
        bool disable_tap_clear = false;
    };

    // Tells whether the pointer lies inside button i's drag zone.
    class HitTest {
    public:
        virtual bool InsideDragZone(int button) const = 0;

    protected:
        ~HitTest() = default;
    };

    LetterBoard() = default;
    LetterBoard(const LetterBoard&) = delete;
    LetterBoard& operator=(const LetterBoard&) = delete;

    void SetListener(Listener* listener) { m_listener = listener; }
    Options& options() { return m_options; }

    // The moves.
    void ToggleCrossLetter(int button);
    void AddLetter(int button);
    void RemoveLetterOfButton(int button);
    void RemoveLetterOfSlot(int slot);
    void CondenseWord();

    // Input entry points.
    void HandleCrossLetterPress(int button);
    void HandleCrossLetterDrag(int button);
    void HandleWordLetterPress(int slot);
    void HandleTapClear();
    void HandleSwipeStart();
    // One frame of a drag: ends it when the pointer is not held, otherwise toggles the
    // buttons the pointer is over whose state differs from the drag's intent.
    void DragStep(bool pointer_held, const HitTest& hits);
    // A new layout stops a running drag from acting.
    void InvalidateDrag() { drag_invalidated = true; }

    // The letters of slots 0 to 3, joined.
    std::string SpelledWord() const;
    int UsedSlots() const;
    // The used slots are the leftmost and every used button and its slot point at each other.
    bool LinksConsistent() const;

    void SetCurrentColour(const LetterColours::LetterColour& colour) { m_colour = colour; }
    const LetterColours::LetterColour& CurrentColour() const { return m_colour; }

    std::array<CrossLetter, NumLetters> cross_letters;
    std::array<WordLetter, NumLetters> word_letters;
    bool drag_active = false;
    int drag_start_letter = 0;
    bool drag_is_selecting = true;
    bool drag_invalidated = false;

private:
    static bool ValidIndex(int index) { return index >= 0 && index < NumLetters; }

    Listener* m_listener = nullptr;
    Options m_options;
    LetterColours::LetterColour m_colour{};
};
