/*
 * Keeps the letter buttons and the word slots in step as letters are tapped, dragged over or
 * cleared. A used button and its slot point at each other by index, and used slots stay packed to
 * the left without gaps. Input handlers lead to ToggleCrossLetter or RemoveLetterOfSlot, and a
 * removal closes its gap through CondenseWord. Flags and links change at once while animations are
 * merely started, so the state does not wait for a clip. The listener is optional.
 */
#include "game/round/LetterBoard.h"

void LetterBoard::ToggleCrossLetter(int button)
{
    if (!ValidIndex(button))
        return;
    CrossLetter& cross = cross_letters[static_cast<std::size_t>(button)];
    if (cross.used) {
        cross.used = false;
        cross.ClearTriggers();
        cross.CrossFade("cross_letter_selected");
        cross.SetTrigger("selected_to_idle");
        RemoveLetterOfButton(button);
    } else {
        // A full word takes no further letter; the button stays as it is.
        if (UsedSlots() == NumLetters)
            return;
        cross.used = true;
        cross.ClearTriggers();
        cross.CrossFade("cross_letter_idle");
        cross.SetTrigger("idle_to_selected");
        // This may call OnWordComplete before OnLetterClick is sent below, so later code here
        // should not assume that the board still holds the same letters.
        AddLetter(button);
    }
    if (m_listener != nullptr)
        m_listener->OnLetterClick();
}

void LetterBoard::AddLetter(int button)
{
    if (!ValidIndex(button))
        return;
    // As there are no gaps, the first free slot is also the end of the word.
    int slotIndex = -1;
    for (int i = 0; i < NumLetters; ++i) {
        if (!word_letters[static_cast<std::size_t>(i)].used) {
            slotIndex = i;
            break;
        }
    }
    if (slotIndex < 0)
        return;
    CrossLetter& cross = cross_letters[static_cast<std::size_t>(button)];
    WordLetter& slot = word_letters[static_cast<std::size_t>(slotIndex)];
    slot.cross_letter = button;
    slot.used = true;
    slot.SetColour(m_colour);
    cross.word_letter = slotIndex;
    slot.SetLetter(cross.letter);
    slot.ClearTriggers();
    slot.CrossFade("word_letter_empty");
    slot.SetTrigger("empty_to_filled");
    // Slots fill from the left, so filling the last one completes the word. Both links are set by
    // now, so the listener finds the board in order.
    if (slotIndex == NumLetters - 1 && m_listener != nullptr)
        m_listener->OnWordComplete();
}

void LetterBoard::RemoveLetterOfButton(int button)
{
    for (WordLetter& slot : word_letters) {
        if (slot.used && slot.cross_letter == button) {
            slot.ClearTriggers();
            slot.CrossFade("word_letter_filled");
            slot.SetTrigger("filled_to_empty");
            slot.used = false;
            slot.cross_letter = WordLetter::c_noButton;
            if (ValidIndex(button))
                cross_letters[static_cast<std::size_t>(button)].word_letter = CrossLetter::c_noSlot;
            CondenseWord();
            return;
        }
    }
}

// The caller must already have marked the slot unused; otherwise CondenseWord takes it as occupied
// and leaves the gap.
void LetterBoard::RemoveLetterOfSlot(int slot)
{
    for (CrossLetter& cross : cross_letters) {
        if (cross.used && cross.word_letter == slot) {
            cross.ClearTriggers();
            cross.CrossFade("cross_letter_selected");
            cross.SetTrigger("selected_to_idle");
            cross.used = false;
            cross.word_letter = CrossLetter::c_noSlot;
            if (ValidIndex(slot))
                word_letters[static_cast<std::size_t>(slot)].cross_letter = WordLetter::c_noButton;
            CondenseWord();
            return;
        }
    }
}

// One pass carries a single gap to the end: with C A R T and A removed, R moves to slot 1, then T
// to slot 2, and slot 3 is freed. Two adjacent gaps would not close fully, so it must run after
// each removal.
void LetterBoard::CondenseWord()
{
    for (int i = 0; i + 1 < NumLetters; ++i) {
        WordLetter& left = word_letters[static_cast<std::size_t>(i)];
        WordLetter& right = word_letters[static_cast<std::size_t>(i + 1)];
        if (!right.used || left.used)
            continue;
        left.used = true;
        left.cross_letter = right.cross_letter;
        if (ValidIndex(left.cross_letter))
            cross_letters[static_cast<std::size_t>(left.cross_letter)].word_letter = i;
        left.SetLetter(right.letter);
        // Drops the filled_to_empty trigger that the previous step of this loop gave this slot
        // when its letter moved left.
        left.ClearTriggers();
        left.CrossFade("word_letter_empty");
        left.SetTrigger("empty_to_filled");
        right.ClearTriggers();
        right.CrossFade("word_letter_filled");
        right.SetTrigger("filled_to_empty");
        right.used = false;
        right.cross_letter = WordLetter::c_noButton;
    }
}

void LetterBoard::HandleCrossLetterPress(int button)
{
    // The drag has already toggled its first tile, so a press arriving during the same gesture
    // must not toggle it back.
    if (drag_active)
        return;
    ToggleCrossLetter(button);
}

void LetterBoard::HandleCrossLetterDrag(int button)
{
    if (m_options.disable_drag || drag_active || !ValidIndex(button))
        return;
    drag_active = true;
    // Reset before the toggle, so that a value set while the toggle runs is kept.
    drag_invalidated = false;
    drag_start_letter = button;
    // Must be read before the toggle flips the flag: starting on an unused tile makes a selecting
    // drag, starting on a used one a deselecting drag.
    drag_is_selecting = !cross_letters[static_cast<std::size_t>(button)].used;
    ToggleCrossLetter(button);
}

void LetterBoard::HandleWordLetterPress(int slot)
{
    if (!ValidIndex(slot))
        return;
    WordLetter& word = word_letters[static_cast<std::size_t>(slot)];
    if (!word.used)
        return;
    // The button keeps its link until RemoveLetterOfSlot finds it through it.
    word.used = false;
    word.ClearTriggers();
    word.CrossFade("word_letter_filled");
    word.SetTrigger("filled_to_empty");
    RemoveLetterOfSlot(slot);
    if (m_listener != nullptr)
        m_listener->OnLetterClick();
}

void LetterBoard::HandleTapClear()
{
    if (m_options.disable_tap_clear)
        return;
    if (m_listener != nullptr)
        m_listener->OnMenuClick();
    // Goes by button, because slots are repacked after each removal and their indices shift.
    for (int i = 0; i < NumLetters; ++i) {
        if (cross_letters[static_cast<std::size_t>(i)].used)
            ToggleCrossLetter(i);
    }
}

void LetterBoard::HandleSwipeStart()
{
    if (!m_options.enable_swipe_clear)
        return;
    for (int i = 0; i < NumLetters; ++i) {
        if (cross_letters[static_cast<std::size_t>(i)].used)
            ToggleCrossLetter(i);
    }
}

void LetterBoard::DragStep(bool pointer_held, const HitTest& hits)
{
    if (!drag_active)
        return;
    if (!pointer_held) {
        drag_active = false;
        return;
    }
    for (int i = 0; i < NumLetters; ++i) {
        // A word completed by this drag laid out a new set: the drag stops acting at once.
        if (drag_invalidated)
            return;
        if (i == drag_start_letter)
            continue;
        // In a selecting drag only unused tiles qualify. Once toggled, a tile matches
        // drag_is_selecting, so resting the pointer on it does not toggle it again.
        if (cross_letters[static_cast<std::size_t>(i)].used != drag_is_selecting && hits.InsideDragZone(i))
            ToggleCrossLetter(i);
    }
}

// Joins the letters of all slots without looking at their used flags, so call it when the word is
// full.
std::string LetterBoard::SpelledWord() const
{
    std::string word;
    for (const WordLetter& slot : word_letters)
        word += slot.letter;
    return word;
}

int LetterBoard::UsedSlots() const
{
    int count = 0;
    for (const WordLetter& slot : word_letters)
        count += slot.used ? 1 : 0;
    return count;
}

bool LetterBoard::LinksConsistent() const
{
    const int used = UsedSlots();
    int usedButtons = 0;
    for (int i = 0; i < NumLetters; ++i) {
        const WordLetter& slot = word_letters[static_cast<std::size_t>(i)];
        // Checks the packing: with two used slots, exactly slots 0 and 1 must be in use.
        if (slot.used != (i < used))
            return false;
        if (slot.used) {
            if (!ValidIndex(slot.cross_letter))
                return false;
            const CrossLetter& cross = cross_letters[static_cast<std::size_t>(slot.cross_letter)];
            if (!cross.used || cross.word_letter != i || cross.letter != slot.letter)
                return false;
        }
    }
    for (const CrossLetter& cross : cross_letters) {
        if (!cross.used)
            continue;
        ++usedButtons;
        if (!ValidIndex(cross.word_letter))
            return false;
        const WordLetter& slot = word_letters[static_cast<std::size_t>(cross.word_letter)];
        // The button's index comes from its address within the array. This fails if two buttons
        // claim one slot, since the slot points back to just one of them.
        if (!slot.used || slot.cross_letter != static_cast<int>(&cross - cross_letters.data()))
            return false;
    }
    return usedButtons == used;
}
