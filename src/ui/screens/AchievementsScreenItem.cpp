/*
 * Draws achievement rows from the state each one holds. Drawing goes through child paths, and a
 * missing node or component is passed over, so a template may lack parts at the cost of drawing
 * nothing there. The Refresh methods of the row kinds share the base helpers for texts, stars,
 * badge, bar and letter grid. A word row needs its state set before Populate and Populate before
 * Refresh, because Refresh indexes the words and lines that Populate made. The debug buttons work
 * the other way round: they change the lifetime statistics, let the manager check them and then
 * redraw the row.
 */
#include "ui/screens/AchievementsScreenItem.h"

#include "core/pools/StringUtils.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"
#include "game/achievements/AchievementsManager.h"
#include "game/stats/OverallStatsTracker.h"
#include "text/localisation/UI/LocaliseText.h"
#include "ui/flow/ScreenTemplates.h"
#include "ui/flow/UIController.h"

#include <algorithm>
#include <cmath>

namespace {

using Quendle::Core::FormatArg;
using Quendle::Localisation::ParameterList;
using Quendle::Localisation::UI::LocaliseText;
using Type = AchievementsModel::AchievementType;

// The text goes in as a key with parameters, and LocaliseText turns it into words. A null node or
// one without that component is left alone, so callers can pass the result of Find unchecked.
// Without parameters the key is passed with an empty optional.
void ShowKey(Engine::GameObject* node, const std::string& key, std::optional<ParameterList> parameters)
{
    if (node == nullptr)
        return;
    if (auto* localised = node->GetComponent<LocaliseText>())
        localised->SetText(key, std::move(parameters));
}

// For text that needs no translation, such as figures, letters and words. An empty string is
// written as well, which clears the label; Refresh of the value row relies on that once the row is
// complete.
void ShowText(Engine::GameObject* node, std::string text)
{
    if (node == nullptr)
        return;
    if (auto* label = node->GetComponent<Engine::Text>())
        label->SetText(std::move(text));
}

void SetActive(Engine::GameObject* node, bool active)
{
    if (node != nullptr)
        node->SetActive(active);
}

// NaN and the infinities become 0. Clamping alone would not stop a NaN, since its comparisons are
// all false and std::clamp would hand it back.
float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

// The code points of UTF-8 text, each as its own text.
std::vector<std::string> CodePoints(std::string_view text)
{
    std::vector<std::string> letters;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The lead byte tells how many bytes the code point takes. "Á" starts with 0xC3 and gives
        // one text of two bytes, while "A" gives one of a single byte.
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // A sequence cut short at the end yields the bytes that are left; the step by the full
        // length then passes the end and stops the loop.
        letters.emplace_back(text.substr(at, std::min(length, text.size() - at)));
        at += length;
    }
    return letters;
}

bool Contains(const std::vector<std::string>& items, const std::string& item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

} // namespace

// ---- Shared ----

std::vector<std::string> AchievementsScreenItem::FoundItems() const
{
    std::vector<std::string> found;
    if (achievement_state == nullptr)
        return found;
    const std::string& text = achievement_state->completion_string;
    std::size_t start = 0;
    // The comparison includes the end itself, so a trailing comma still gives a last, empty item.
    // Pieces are neither trimmed nor dropped: "A,,B" gives "A", an empty text and "B", and an
    // empty string gives one empty item.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string::npos ? text.size() : comma;
        found.push_back(text.substr(start, end - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return found;
}

void AchievementsScreenItem::SetAchievementTextCommon(const std::string& value_0, const std::string& value_1)
{
    if (achievement_state == nullptr || achievement_state->achievement_data == nullptr)
        return;
    const AchievementsModel::AchievementData& data = *achievement_state->achievement_data;
    // Tiers 0 and 1 give an empty text, so the title carries no number for them. The parameter is
    // passed even then, so a placeholder in the title is filled with nothing.
    const std::string tier = data.tier >= 2 ? std::to_string(data.tier) : std::string();
    ShowKey(gameObject().Find("Title"), data.name_string_id, ParameterList{FormatArg(tier)});
    const std::string& body = IsComplete() ? data.complete_string_id : data.incomplete_string_id;
    // value_1 counts only together with value_0. With value_0 empty the body is shown without
    // parameters, whatever value_1 holds.
    std::optional<ParameterList> parameters;
    if (!value_0.empty() && !value_1.empty())
        parameters = ParameterList{FormatArg(value_0), FormatArg(value_1)};
    else if (!value_0.empty())
        parameters = ParameterList{FormatArg(value_0)};
    ShowKey(gameObject().Find("Body"), body, std::move(parameters));
}

void AchievementsScreenItem::SetTierCommon()
{
    if (achievement_state == nullptr || achievement_state->achievement_data == nullptr)
        return;
    const AchievementsModel::AchievementData& data = *achievement_state->achievement_data;
    const bool complete = IsComplete();
    for (int k = 1; k <= max_display_stars; ++k) {
        Engine::GameObject* star = gameObject().Find("stars/star" + std::to_string(k));
        if (star == nullptr)
            continue;
        bool shown = false;
        bool lit = false;
        // Tier 0 stands for an achievement without tiers: only the first star is shown, and it
        // lights on completion.
        if (data.tier == 0) {
            shown = k == 1;
            lit = complete;
        } else {
            // One star for each tier, up to the four nodes there are. Stars below this tier are
            // lit, and its own star lights once it is complete. For tier 2 of 3, three stars show:
            // the first lit, the second lit on completion, the third unlit.
            shown = k <= data.max_tier;
            lit = k < data.tier || (k == data.tier && complete);
        }
        star->SetActive(shown);
        SetActive(star->Find("on"), lit);
        SetActive(star->Find("off"), !lit);
    }
}

// fill_amount is the progress toward the target and may lie outside the bar's range: 1.4 draws as
// a full bar, and a value that is not finite as an empty one.
void AchievementsScreenItem::SetBarCommon(float fill_amount)
{
    if (Engine::GameObject* fill = gameObject().Find("Bar/fill")) {
        if (auto* image = fill->GetComponent<Engine::Image>())
            image->SetFillAmount(std::clamp(Finite(fill_amount), 0.0f, 1.0f));
    }
    SetActive(gameObject().Find("CompleteHolder"), IsComplete());
    if (IsComplete()) {
        if (Engine::GameObject* background = gameObject().Find("Bar/bkg")) {
            if (auto* image = background->GetComponent<Engine::Image>())
                image->SetColour(colour_bg_complete);
        }
    }
}

// The badge also stays up for NewlyCompleteNotified. Any other state hides it, and a row without a
// state counts as Locked.
void AchievementsScreenItem::SetNewBadgeCommon()
{
    using State = AchievementState::UnlockState;
    const State state = achievement_state != nullptr ? achievement_state->unlock_state : State::Locked;
    SetActive(gameObject().Find("NewBadge"),
              state == State::NewlyUnlocked || state == State::NewlyComplete || state == State::NewlyCompleteNotified);
}

void AchievementsScreenItem::SetCellColour(Engine::GameObject* cell, Engine::Colour colour)
{
    if (cell == nullptr)
        return;
    if (auto* label = cell->GetComponent<Engine::Text>())
        label->SetColour(colour);
}

// Works in one direction only: a complete row gets its background colour and overlay, an
// incomplete one is left as the template built it, with the overlay inactive.
void AchievementsScreenItem::ShowComplete(std::string_view linesPath)
{
    if (!IsComplete())
        return;
    Engine::GameObject* lines = gameObject().Find(linesPath);
    if (lines == nullptr)
        return;
    if (auto* image = lines->GetComponent<Engine::Image>())
        image->SetColour(colour_bg_complete);
    SetActive(lines->Find("Complete"), true);
}

void AchievementsScreenItem::RefreshLetters(std::string_view alphabet)
{
    // Split by code point, since the accented vowels take two bytes each and a count of bytes
    // would give ten letters instead of five.
    const std::vector<std::string> letters = CodePoints(alphabet);
    // The texts name how many letters there are to find.
    SetAchievementTextCommon(std::to_string(letters.size()), std::string());
    SetTierCommon();
    SetNewBadgeCommon();
    const bool complete = IsComplete();
    // A complete row colours its cells alike, so the found letters are not needed there.
    const std::vector<std::string> found = complete ? std::vector<std::string>() : FoundItems();
    for (int line = 0; line < 3; ++line) {
        for (int cell = 0; cell < 9; ++cell) {
            Engine::GameObject* node =
                gameObject().Find("Lines/ValueLine" + std::to_string(line) + "/Value" + std::to_string(cell));
            if (node == nullptr)
                continue;
            const std::size_t index = static_cast<std::size_t>(line * 9 + cell);
            node->SetActive(index < letters.size());
            if (index >= letters.size())
                continue;
            ShowText(node, letters[index]);
            // Letters are compared as exact text, so completion_string has to use the same case
            // and encoding as the alphabet, with no spaces around the commas.
            SetCellColour(node, complete                          ? colour_complete
                                : Contains(found, letters[index]) ? colour_collected
                                                                  : colour_uncollected);
        }
    }
    ShowComplete("Lines");
}

// ---- Value rows ----

void AchievementsScreenItem_Simple::BindMembers(Engine::TypeBinder<AchievementsScreenItem_Simple>& binder)
{
    // The debug buttons of the row template are bound by these names, so a name changed here has
    // to change there too.
    binder.Method("OnDebugButtonPress_Increment", &AchievementsScreenItem_Simple::OnDebugButtonPress_Increment);
    binder.Method("OnDebugButtonPress_Decrement", &AchievementsScreenItem_Simple::OnDebugButtonPress_Decrement);
}

void AchievementsScreenItem_Simple::Refresh()
{
    if (achievement_state == nullptr || achievement_state->achievement_data == nullptr)
        return;
    SetTierCommon();
    SetNewBadgeCommon();
    const AchievementsModel::AchievementData& data = *achievement_state->achievement_data;
    const bool complete = IsComplete();
    // Both stay empty on a complete row, which clears the labels where "CompleteHolder" is shown.
    std::string value1;
    std::string value2;
    if (is_dictionary_completion) {
        // integer_data is a whole percentage here: 25 becomes 0.25, on the same scale as
        // completion_fraction.
        const float target = static_cast<float>(data.integer_data) / 100.0f;
        const std::string tier = data.tier >= 2 ? std::to_string(data.tier) : std::string();
        // The texts are set here rather than through SetAchievementTextCommon, because that takes
        // strings and the target has to reach the text as a number.
        ShowKey(gameObject().Find("Title"), data.name_string_id, ParameterList{FormatArg(tier)});
        // The Spanish texts give the target as a whole percentage, the English ones format
        // the fraction themselves.
        const FormatArg shownTarget =
            data.type == Type::DictionaryCompletionSp ? FormatArg(data.integer_data) : FormatArg(target);
        ShowKey(gameObject().Find("Body"), complete ? data.complete_string_id : data.incomplete_string_id,
                ParameterList{shownTarget});
        // The bar measures progress toward the target, not toward the whole dictionary: a fraction
        // of 0.1 with a target of 0.25 fills 0.4 of it. A target of 0 leaves the bar empty and
        // avoids the division.
        SetBarCommon(target > 0.0f ? Finite(achievement_state->completion_fraction) / target : 0.0f);
        if (!complete) {
            value1 = Quendle::Core::StringUtils::Format("{0:P2}", FormatArg(Finite(achievement_state->completion_fraction)));
            value2 = Quendle::Core::StringUtils::Format("/{0:P2}", FormatArg(target));
        }
    } else {
        const std::string value_0 = std::to_string(data.integer_data);
        const std::string value_1 =
            data.type == Type::AverageScore ? std::to_string(AchievementsManager::c_averageScoreGames) : std::string();
        // Only AverageScore has a second value for its body; for the other types value_1 is empty
        // and is left out.
        SetAchievementTextCommon(value_0, value_1);
        // Both sides are cast before dividing, as whole-number division would keep the bar at 0
        // until the target is reached. 30 of 50 fills 0.6, and a target of 0 leaves it empty.
        SetBarCommon(data.integer_data != 0
                         ? static_cast<float>(achievement_state->completion_int) / static_cast<float>(data.integer_data)
                         : 0.0f);
        if (!complete) {
            value1 = std::to_string(achievement_state->completion_int);
            value2 = "/" + std::to_string(data.integer_data);
        }
    }
    ShowText(gameObject().Find("ValueHolder/Value1"), value1);
    ShowText(gameObject().Find("ValueHolder/Value2"), value2);

    const UIController* controller = UIController::Instance();
    // These are the types Debug has a case for; a type added in one place needs the other as well,
    // or its buttons would do nothing.
    const bool debugType = data.type == Type::SpellSpeed || data.type == Type::TotalWords ||
                           data.type == Type::AverageScore || data.type == Type::ConsecutiveDays;
    SetActive(gameObject().Find("Debug"), controller != nullptr && controller->IsAchievementDebugModeEnabled() &&
                                              !complete && debugType);
}

void AchievementsScreenItem_Simple::OnDebugButtonPress_Increment(int amount) { Debug(amount, true); }

void AchievementsScreenItem_Simple::OnDebugButtonPress_Decrement(int amount) { Debug(amount, false); }

void AchievementsScreenItem_Simple::Debug(int amount, bool increment)
{
    OverallStatsTracker* stats = OverallStatsTracker::Instance();
    if (stats == nullptr || achievement_state == nullptr || achievement_state->achievement_data == nullptr)
        return;
    // A decrement never takes a figure below zero.
    const auto step = [&](std::int32_t current) -> std::optional<std::int32_t> {
        if (increment)
            return current + amount;
        // A step that would go below zero is refused, not cut short: 7 less 10 leaves the figure
        // at 7, while 10 less 10 gives 0.
        if (current >= amount)
            return current - amount;
        return std::nullopt;
    };
    switch (achievement_state->achievement_data->type) {
    case Type::SpellSpeed:
        if (const auto next = step(stats->stat_total_words_spelled_under_one_sec_count))
            stats->stat_total_words_spelled_under_one_sec_count = *next;
        break;
    case Type::TotalWords:
        if (const auto next = step(stats->stat_total_words_made_count))
            stats->stat_total_words_made_count = *next;
        break;
    case Type::AverageScore:
        // The average is turned into a whole number first, so a fractional part is dropped before
        // the step.
        if (const auto next = step(static_cast<std::int32_t>(stats->GetRollingAverageScore())))
            stats->DebugOverrideRollingAverageScore(*next);
        break;
    case Type::ConsecutiveDays:
        if (const auto next = step(stats->stat_days_in_a_row_best))
            stats->DebugOverrideDaysInARow(*next);
        break;
    default: break;
    }
    // The check runs after the figure has changed and before the redraw; the other way round, the
    // row would show the state from before the check.
    if (AchievementsManager* manager = AchievementsManager::Instance())
        manager->BootCheck();
    Refresh();
}

// ---- Letter rows ----

void AchievementsScreenItem_InitialLetter::Refresh() { RefreshLetters(c_alphabet); }

// Five letters, so only the first five cells of the top line stay active.
void AchievementsScreenItem_Accents::Refresh() { RefreshLetters(c_alphabet); }

// ---- Word rows ----

void AchievementsScreenItem_WordCompletion::Populate()
{
    target_words.clear();
    if (achievement_state == nullptr || achievement_state->achievement_data == nullptr)
        return;
    // A SecretCollection lists the words held by the state itself; other types take those of its
    // dictionary entry. Null words are skipped and leave no gap in the grid.
    if (achievement_state->achievement_data->type == Type::SecretCollection) {
        for (const auto& word : achievement_state->dictionary_words) {
            if (word != nullptr)
                target_words.push_back(word->letters);
        }
    } else if (achievement_state->dictionary_entry != nullptr) {
        for (const auto& word : achievement_state->dictionary_entry->words) {
            if (word != nullptr)
                target_words.push_back(word->letters);
        }
    }
    // Rounds up: 5 words give (5 + 3) / 4 = 2 lines, 8 words also 2, and none gives 0.
    const std::size_t lines = (target_words.size() + NumValuesPerLine - 1) / NumValuesPerLine;
    Engine::GameObject* holder = gameObject().Find("Lines");
    if (holder == nullptr)
        return;
    // Starts at 1 because the row template already holds "ValueLine0". Each run adds copies
    // without removing earlier ones, so Populate fits one call per row.
    for (std::size_t line = 1; line < lines; ++line) {
        Engine::GameObject* copy = ScreenTemplates::Instantiate(m_lineTemplate, *holder);
        if (copy == nullptr)
            break;
        // Refresh picks out the lines by the start of this name and numbers the words by their
        // order among the children.
        copy->SetName("ValueLine" + std::to_string(line));
    }
    // Puts the overlay after the lines just added: with three lines it goes to index 3, behind
    // "ValueLine0" to "ValueLine2".
    if (Engine::GameObject* complete = holder->Find("Complete"))
        complete->SetSiblingIndex(lines);
    // 35 is the height of one word line in its template, and 165 leaves room for title, body and
    // margins. Eight words make two lines and a height of 235.
    const float height = 35.0f * static_cast<float>(lines) + 165.0f;
    if (auto* element = gameObject().GetComponent<Engine::LayoutElement>()) {
        element->SetMinHeight(height);
        element->SetPreferredHeight(height);
    }
}

void AchievementsScreenItem_WordCompletion::Refresh()
{
    if (achievement_state == nullptr || achievement_state->achievement_data == nullptr)
        return;
    const AchievementsModel::AchievementData& data = *achievement_state->achievement_data;
    SetAchievementTextCommon(std::to_string(data.integer_data), data.string_data);
    ShowComplete("Lines");
    SetTierCommon();
    SetNewBadgeCommon();
    const bool complete = IsComplete();
    const bool masked = data.id == AchievementsManager::EdgyAchievementID;
    const std::vector<std::string> found = complete ? std::vector<std::string>() : FoundItems();
    Engine::GameObject* holder = gameObject().Find("Lines");
    if (holder == nullptr)
        return;
    // Counts only the word lines, so the overlay among the children does not shift the words.
    std::size_t line = 0;
    for (std::size_t child = 0; child < holder->ChildCount(); ++child) {
        Engine::GameObject& lineNode = holder->Child(child);
        if (!lineNode.name().starts_with("ValueLine"))
            continue;
        for (int cell = 0; cell < NumValuesPerLine; ++cell) {
            Engine::GameObject* node = lineNode.Find("Value" + std::to_string(cell));
            if (node == nullptr)
                continue;
            const std::size_t index = line * NumValuesPerLine + static_cast<std::size_t>(cell);
            node->SetActive(index < target_words.size());
            if (index >= target_words.size())
                continue;
            // Masking changes only what is displayed; the search in the found items below still
            // uses the real word.
            const std::string shown = masked ? std::string(c_maskedWord) : target_words[index];
            if (complete) {
                ShowText(node, shown);
                SetCellColour(node, colour_complete);
            } else if (Contains(found, target_words[index])) {
                ShowText(node, shown);
                SetCellColour(node, colour_collected);
            } else {
                // The placeholder is the same for each word, so it does not give away the length.
                ShowText(node, std::string(c_hiddenWord));
                SetCellColour(node, colour_uncollected);
            }
        }
        ++line;
    }
}
