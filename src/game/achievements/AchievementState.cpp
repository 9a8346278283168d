/*
 * Keeps the progress and unlock state of one achievement and decides when it is completed. Init
 * looks up the dictionary words that the word types watch, so it has to run before their updates.
 * UpdateCompletion picks a rule by type, reads the trackers or the dictionary, refreshes the
 * completion fields and, once the target is met, goes through Completed to mark the state and send
 * an analytics event. Load and Save move only the unlock state; progress is computed again. For
 * the letter and Ñ rules, an update with after_match false rebuilds the list that later
 * after_match updates extend.
 */
#include "game/achievements/AchievementState.h"

#include "core/pools/StringUtils.h"
#include "engine/core/Console.h"
#include "game/achievements/AchievementsManager.h"
#include "game/achievements/GamesService.h"
#include "game/dictionary/DictionaryManager.h"
#include "game/settings/RemoteConfigSettings.h"
#include "game/stats/GameStatsTracker.h"
#include "game/stats/OverallStatsTracker.h"
#include "online/profile/ProfileManager.h"
#include "services/analytics/Analytics.h"
#include "storage/KeyValueStorage.h"
#include "storage/Value.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

namespace {

using Quendle::Core::StringUtils;
using Quendle::Core::Storage::KeyValueStorage;
using Quendle::Core::Storage::Value;
using Quendle::Core::Storage::ValueError;
using WordClassification = DictionaryModel::WordClassification;

// Compared byte for byte with one whole UTF-8 sequence, so only these upper-case, precomposed
// forms count; "á" does not match.
constexpr std::string_view c_accentedVowels[] = {"Á", "É", "Í", "Ó", "Ú"};
constexpr std::string_view c_enye = "Ñ";

// The characters (UTF-8 sequences) of `text`, in order; a malformed byte counts as one.
std::vector<std::string_view> Characters(std::string_view text)
{
    std::vector<std::string_view> characters;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t offset = 0;
    while (offset < length) {
        const std::int32_t start = offset;
        U8_FWD_1(bytes, offset, length);
        characters.push_back(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start)));
    }
    return characters;
}

// Gives a whole character rather than a byte: for "ÁRBOL" the result is the two bytes of "Á". The
// view points into `text`, and empty text gives an empty view.
std::string_view FirstCharacter(std::string_view text)
{
    const std::vector<std::string_view> characters = Characters(text);
    return characters.empty() ? std::string_view() : characters.front();
}

bool IsAccentedVowel(std::string_view character)
{
    return std::find(std::begin(c_accentedVowels), std::end(c_accentedVowels), character) != std::end(c_accentedVowels);
}

// The comma-separated pieces of `text`; none for an empty text.
std::vector<std::string> SplitPieces(std::string_view text)
{
    std::vector<std::string> pieces;
    if (text.empty()) {
        return pieces;
    }
    // Each round cuts off the part before the next comma, and the last part has no comma and ends
    // the loop. "A,É" gives "A", then "É"; "A," would give "A" and an empty piece.
    for (;;) {
        const std::size_t comma = text.find(',');
        pieces.emplace_back(text.substr(0, comma));
        if (comma == std::string_view::npos) {
            return pieces;
        }
        text.remove_prefix(comma + 1);
    }
}

// The inverse of SplitPieces as long as no piece holds a comma. An empty list gives an empty text,
// which SplitPieces turns back into an empty list.
std::string JoinPieces(const std::vector<std::string>& pieces)
{
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            joined += ',';
        }
        joined += pieces[i];
    }
    return joined;
}

bool Contains(const std::vector<std::string>& list, std::string_view item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The characters the letter set rules take from one found word.
std::vector<std::string_view> TakenCharacters(std::string_view word, bool accented_vowels)
{
    // The initial letter rule takes at most one character per word, and an empty word adds
    // nothing.
    if (!accented_vowels) {
        const std::string_view first = FirstCharacter(word);
        return first.empty() ? std::vector<std::string_view>() : std::vector<std::string_view>{first};
    }
    // A vowel that occurs twice in the word is listed twice; UpdateLetterSet drops the repeats.
    std::vector<std::string_view> taken;
    for (std::string_view character : Characters(word)) {
        if (IsAccentedVowel(character)) {
            taken.push_back(character);
        }
    }
    return taken;
}

} // namespace

// `data` must not be null, since the methods below dereference it without a test.
AchievementState::AchievementState(std::shared_ptr<const AchievementData> data) : achievement_data(std::move(data)) {}

// Load and Save both build their key here, so they always agree on it. The key is made from the
// id, so a definition given a new id no longer finds the state saved under the old one.
std::string AchievementState::ProfileKey() const
{
    return StringUtils::Format(ProfileKey_AchievementUnlockState, achievement_data->id);
}

// Prepares the words to watch; progress is not computed here. When no dictionary exists or a
// lookup fails, dictionary_entry stays empty, and UpdateCompletionWordCompletion then counts an
// empty list and cannot complete.
void AchievementState::Init()
{
    dictionary_entry.reset();
    DictionaryManager* dictionary = DictionaryManager::Instance();
    if (dictionary == nullptr) {
        return;
    }
    const AchievementData& data = *achievement_data;
    switch (data.type) {
    case AchievementType::WordCompletion:
        dictionary_entry = dictionary->GetSpecificDictionaryEntry(data.string_data, true);
        if (!dictionary_entry) {
            Engine::Console::Error("Achievements: '" + data.id + "' watches the word '" + data.string_data +
                                   "', which no dictionary holds; it cannot be completed");
        }
        break;
    case AchievementType::WordCompletionBilingual:
        Engine::Console::Info("Achievement error: addid words completition bilingual");
        // Id 0 selects the English dictionary and 1 the Spanish one. Both lookups must succeed,
        // because an entry built from one language alone could be completed without the other.
        English_Entry = dictionary->GetDictionaryEntryWithBaseWord(data.string_data, 0);
        Spanish_Entry = dictionary->GetDictionaryEntryWithBaseWord(data.string_data, 1);
        if (!English_Entry || !Spanish_Entry) {
            Engine::Console::Error("Achievements: '" + data.id + "' watches the letters '" + data.string_data +
                                   "', which are not in both the English and the Spanish dictionary; it cannot be "
                                   "completed");
            break;
        }
        // A new entry is built so that neither dictionary's own entry is changed. The word lists
        // are joined by copying shared pointers, so later changes of spell_count show up here as
        // well. With 3 English and 4 Spanish words, 7 words are watched.
        dictionary_entry = std::make_shared<DictionaryEntry>();
        dictionary_entry->letters = data.string_data;
        dictionary_entry->difficulty = English_Entry->difficulty;
        dictionary_entry->words = English_Entry->words;
        dictionary_entry->words.insert(dictionary_entry->words.end(), Spanish_Entry->words.begin(),
                                       Spanish_Entry->words.end());
        break;
    case AchievementType::SecretCollection:
        Engine::Console::Info("Achievement error: initializing achievement state with string data " +
                              data.string_data);
        Engine::Console::Info("Achievement error: addid words completition secret");
        // The list is fetched once here; UpdateCompletionSecretCollection counts over this stored
        // list and does not ask for the category again.
        dictionary_words = dictionary->GetAllWordsInCategory(data.string_data, true);
        break;
    // The other types need no preparation, as they read the trackers or the dictionary anew on
    // each update.
    default:
        break;
    }
}

// Restores only unlock_state; the completion fields are left alone until an update computes them.
// A value that cannot be converted leaves `stored` at 0, which is the locked state.
void AchievementState::Load()
{
    const std::string key = ProfileKey();
    std::int32_t stored = 0;
    try {
        stored = static_cast<std::int32_t>(KeyValueStorage::GetValue(key, Value(std::int32_t{0})));
    } catch (const ValueError& error) {
        Engine::Console::Warning("Achievements: the stored state '" + key + "' cannot be read (" + error.what() +
                                 "); it reads as locked");
    }
    // Checked before the cast so that unlock_state never holds a number outside the enumeration's
    // range. This relies on Locked being the lowest enumerator and Complete the highest.
    if (stored < static_cast<std::int32_t>(UnlockState::Locked) ||
        stored > static_cast<std::int32_t>(UnlockState::Complete)) {
        Engine::Console::Warning("Achievements: the stored state '" + key + "' holds " + std::to_string(stored) +
                                 ", which is no unlock state; it reads as locked");
        stored = 0;
    }
    unlock_state = static_cast<UnlockState>(stored);
}

// The state is stored as the enumerator's number, so renumbering UnlockState would change the
// meaning of states already saved.
void AchievementState::Save() const
{
    KeyValueStorage::SetValue(ProfileKey(), Value(static_cast<std::int32_t>(unlock_state)));
}

// Does nothing when the player is not signed in or the definition has no gpg_id.
void AchievementState::PushToSocial() const
{
    GamesService& service = GamesService::Current();
    if (!service.IsSignedIn() || achievement_data->gpg_id.empty()) {
        return;
    }
    // Progress is a percentage, so a fraction of 0.4 is sent as 40. A complete achievement is sent
    // as 100 whatever its fraction, which can be above 1: a count of 25 against a target of 10
    // leaves 2, and that would become 200.
    const double progress = IsComplete() ? 100.0 : static_cast<double>(completion_fraction) * 100.0;
    service.ReportProgress(achievement_data->gpg_id, progress);
}

// Returns true only for the call that performs the unlock. Without a prerequisite the first call
// on a locked achievement unlocks it; otherwise the prerequisite must be complete at the time of
// the call, so a locked achievement has to be asked again later.
bool AchievementState::UpdateUnlockState()
{
    if (unlock_state != UnlockState::Locked) {
        return false;
    }
    const std::string& prerequisite = achievement_data->prerequisite;
    if (!prerequisite.empty()) {
        // A prerequisite that names no achievement (logged when the definitions load) is
        // never complete.
        const AchievementsManager* manager = AchievementsManager::Exists() ? AchievementsManager::Instance() : nullptr;
        const std::shared_ptr<AchievementState> required =
            manager != nullptr ? manager->GetAchievementState(prerequisite) : nullptr;
        if (!required || !required->IsComplete()) {
            return false;
        }
    }
    Unlock();
    return true;
}

// Changes the state in memory and sends the analytics event, but does not store anything; that
// takes a separate call to Save.
void AchievementState::SetNewlyComplete()
{
    unlock_state = UnlockState::NewlyComplete;

    // Stay at zero when there is no stats tracker, so the event is still sent.
    std::int32_t gameCount = 0;
    float playTime = 0.0f;
    if (const OverallStatsTracker* stats = OverallStatsTracker::Instance()) {
        gameCount = stats->StatGameCount();
        playTime = stats->StatPlayTime();
    }
    const RemoteConfigSettings* settings = RemoteConfigSettings::Instance();
    // Held in a local variable until after Send, so the pointer from c_str() stays valid while the
    // event is built and sent.
    const std::optional<std::string> version =
        settings != nullptr ? settings->CurrentRemoteConfigResourceVersion() : std::nullopt;

    Quendle::Analytics::AnalyticEvent event = Quendle::Analytics::Analytics::Event("Achievement", false);
    event.AddString("ac:id", achievement_data->id)
        .AddString("ov:game_count", std::to_string(gameCount))
        .AddString("ov:play_time", StringUtils::Format("{0}", playTime))
        .AddString("ov:remote_config_version", version ? version->c_str() : nullptr);
    event.Send();
}

// Returns true so that the update rules can end in "condition && Completed()": the call runs only
// when the target is met, and its result then reports the completion.
bool AchievementState::Completed()
{
    SetNewlyComplete();
    return true;
}

// Returns true only for the update that completes the achievement. The early return for a complete
// one keeps its state from being set back to NewlyComplete and the event from being sent again.
// Prerequisites are not looked at here; UpdateUnlockState handles them.
bool AchievementState::UpdateCompletion(bool after_match)
{
    if (IsComplete()) {
        return false;
    }
    // Each of these may be null. A case tests the one it needs and, when that is missing, returns
    // false with the earlier progress unchanged.
    const GameStatsTracker* game = GameStatsTracker::Instance();
    const OverallStatsTracker* overall = OverallStatsTracker::Instance();
    const DictionaryManager* dictionary = DictionaryManager::Instance();
    switch (achievement_data->type) {
    case AchievementType::MakeWordsInGame:
        return game != nullptr && UpdateCompletionSimple(game->GetWordsSolvedCount());
    case AchievementType::MakeWordsInGameSp:
        return game != nullptr && UpdateCompletionSimple(game->GetWordsSolvedCountSP());
    case AchievementType::LastSeconds:
        // Rounding down means that only whole units count: a game_timer of 5.9 becomes 5, which
        // does not reach a target of 6.
        return game != nullptr && UpdateCompletionSimple(static_cast<std::int32_t>(std::floor(game->game_timer)));
    case AchievementType::LastSecondsEnSp: {
        const ProfileManager* profile = ProfileManager::Instance();
        // Counts only while the puzzle language is Both; with another setting the progress fields
        // are not touched.
        if (game == nullptr || profile == nullptr ||
            profile->GetPuzzleLanguage() != ProfileManager::PuzzleLanguages::Both) {
            return false;
        }
        return UpdateCompletionSimple(static_cast<std::int32_t>(std::floor(game->game_timer)));
    }
    case AchievementType::DictionaryCompletion:
        return dictionary != nullptr && UpdateCompletionFraction(dictionary->GetCompletionEn());
    case AchievementType::DictionaryCompletionSp:
        return dictionary != nullptr && UpdateCompletionFraction(dictionary->GetCompletionSp());
    case AchievementType::MaxSpeedBonus:
        return overall != nullptr && UpdateCompletionSimple(overall->StatBestSpeedBonusCombo());
    case AchievementType::SpellSpeed:
        return overall != nullptr && UpdateCompletionSimple(overall->StatTotalWordsSpelledUnderOneSecCount());
    case AchievementType::TotalWords:
        return overall != nullptr && UpdateCompletionSimple(overall->StatTotalWordsMadeCount());
    case AchievementType::AverageScore:
        return overall != nullptr &&
               UpdateCompletionSimple(static_cast<std::int32_t>(std::floor(overall->GetRollingAverageScore())));
    case AchievementType::ConsecutiveDays:
        return overall != nullptr && UpdateCompletionSimple(overall->StatDaysInARowCurrent());
    case AchievementType::InitialLetter:
        return UpdateCompletionInitialLetter(after_match);
    case AchievementType::AccentsVocals:
        return UpdateContaintsAccentedVocals(after_match);
    case AchievementType::NExpert:
        return UpdateNExpert(after_match);
    case AchievementType::WordCompletion:
    // Both types share one rule because Init has already merged the bilingual word lists into a
    // single dictionary_entry.
    case AchievementType::WordCompletionBilingual:
        return UpdateCompletionWordCompletion();
    case AchievementType::SecretCollection:
        return UpdateCompletionSecretCollection(after_match);
    case AchievementType::CuriousEnSp:
    // These two advance through UpdateCompletionTranslationCheck, which needs to be told the
    // direction of the translation.
    case AchievementType::CuriousSpEn:
        return false;
    }
    return false;
}

// Takes the current total, not an increase, so completion_int is replaced and can also go down.
bool AchievementState::UpdateCompletionSimple(std::int32_t new_value)
{
    const std::int32_t target = achievement_data->integer_data;
    completion_int = new_value;
    // The quotient is a whole number, so the fraction stays 0 until the target is reached
    // (the games service sees no partial progress for these). Widened so that the one
    // overflowing division cannot happen.
    const std::int64_t quotient =
        target == 0 ? 0 : static_cast<std::int64_t>(new_value) / static_cast<std::int64_t>(target);
    completion_fraction = static_cast<float>(quotient);
    // The counts decide, not the fraction. With a target of 10, a value of 7 leaves the fraction
    // at 0 and returns false, while 10 gives 1 and completes. A target of 0 is met by any value
    // that is not negative.
    return new_value >= target && Completed();
}

// `completion` is a fraction while integer_data holds a percentage, so a target of 25 is met from
// 0.25 upwards.
bool AchievementState::UpdateCompletionFraction(float completion)
{
    completion_fraction = completion;
    // Not-a-number compares false, so an empty dictionary never completes.
    return completion >= static_cast<float>(achievement_data->integer_data) / 100.0f && Completed();
}

bool AchievementState::UpdateCompletionInitialLetter(bool after_match)
{
    return UpdateLetterSet(after_match, false);
}

bool AchievementState::UpdateContaintsAccentedVocals(bool after_match)
{
    return UpdateLetterSet(after_match, true);
}

// Collects the distinct characters found so far and completes when there are enough. With
// after_match it starts from completion_string and looks only at the new words of the game;
// otherwise it scans the dictionary and rebuilds the string. Save does not store the string, so a
// scan has to come first after a start, or the after_match count begins from nothing.
bool AchievementState::UpdateLetterSet(bool after_match, bool accented_vowels)
{
    std::vector<std::string> found;
    if (after_match) {
        for (const std::string& piece : SplitPieces(completion_string)) {
            found.emplace_back(FirstCharacter(piece));
        }
        if (const GameStatsTracker* game = GameStatsTracker::Instance()) {
            for (const std::string& word : game->GetNewWordsSolved()) {
                for (std::string_view character : TakenCharacters(word, accented_vowels)) {
                    if (!Contains(found, character)) {
                        // `found` and completion_string grow together so that the count and the
                        // stored list agree. With "A,B" stored and the new words BAR and CAT, B is
                        // already there and C is added, which gives "A,B,C" and a count of 3.
                        found.emplace_back(character);
                        if (!completion_string.empty()) {
                            completion_string += ',';
                        }
                        completion_string += character;
                    }
                }
            }
        }
    } else {
        // Without a dictionary nothing is found, and the string below is cleared.
        if (const DictionaryManager* dictionary = DictionaryManager::Instance()) {
            const DictionaryManager::EntryList& list =
                accented_vowels ? dictionary->DictionaryWithId(1) : dictionary->Dictionary();
            for (const auto& entry : list) {
                for (const auto& word : entry->words) {
                    // Words that have not been spelled yet give no characters.
                    if (word->spell_count < 1) {
                        continue;
                    }
                    for (std::string_view character : TakenCharacters(word->letters, accented_vowels)) {
                        if (!Contains(found, character)) {
                            found.emplace_back(character);
                        }
                    }
                }
            }
        }
        completion_string = JoinPieces(found);
    }
    const int target = accented_vowels ? c_accentedVowelTarget : c_initialLetterTarget;
    completion_int = static_cast<std::int32_t>(found.size());
    // A floating-point division, so partial progress shows here, unlike in UpdateCompletionSimple:
    // 3 found of a target of 5 is 0.6.
    completion_fraction = static_cast<float>(found.size()) / static_cast<float>(target);
    return completion_int >= target && Completed();
}

// Works like UpdateLetterSet but collects whole words that hold an Ñ at any place, each once.
// completion_string is the memory between after_match updates, and it is written again from the
// list in both modes.
bool AchievementState::UpdateNExpert(bool after_match)
{
    std::vector<std::string> found;
    if (after_match) {
        found = SplitPieces(completion_string);
        if (const GameStatsTracker* game = GameStatsTracker::Instance()) {
            for (const std::string& word : game->GetNewWordsSolved()) {
                if (word.find(c_enye) != std::string::npos && !Contains(found, word)) {
                    found.push_back(word);
                }
            }
        }
    } else if (const DictionaryManager* dictionary = DictionaryManager::Instance()) {
        // The full scan covers only the Spanish dictionary and takes words spelled at least once.
        for (const auto& entry : dictionary->DictionaryWithId(1)) {
            for (const auto& word : entry->words) {
                if (word->spell_count > 0 && word->letters.find(c_enye) != std::string::npos &&
                    !Contains(found, word->letters)) {
                    found.push_back(word->letters);
                }
            }
        }
    }
    completion_string = JoinPieces(found);
    completion_int = static_cast<std::int32_t>(found.size());
    completion_fraction = static_cast<float>(found.size()) / static_cast<float>(c_nExpertTarget);
    return completion_int >= c_nExpertTarget && Completed();
}

bool AchievementState::UpdateCompletionWordCompletion()
{
    // A lasting empty list lets the conditional below yield a reference in both cases, so the
    // entry's word list is not copied.
    static const std::vector<std::shared_ptr<SingleWord>> s_none;
    return UpdateCollection(dictionary_entry ? dictionary_entry->words : s_none, false);
}

bool AchievementState::UpdateCompletionSecretCollection(bool after_match)
{
    // The words are counted afresh each time, so it makes no difference whether a match has just
    // ended.
    static_cast<void>(after_match);
    // Hidden words count for the achievement with this one id only; the other secret collections
    // leave them out.
    return UpdateCollection(dictionary_words, achievement_data->id == AchievementsManager::EdgyAchievementID);
}

// Words that do not count are left out of both sums, so they neither help nor block completion.
// With 3 normal words spelled, 1 normal word missing and 1 hidden word unspelled, the fraction is
// 3/4, or 3/5 with count_hidden. Entries are not compared with each other, so the same letters
// listed twice count twice.
bool AchievementState::UpdateCollection(const std::vector<std::shared_ptr<SingleWord>>& words, bool count_hidden)
{
    int found = 0;
    int missing = 0;
    std::vector<std::string> foundWords;
    for (const auto& word : words) {
        const bool counts = word->classification == WordClassification::Normal ||
                            (count_hidden && word->classification == WordClassification::Hidden);
        if (!counts) {
            continue;
        }
        if (word->spell_count > 0) {
            ++found;
            foundWords.push_back(word->letters);
        } else {
            ++missing;
        }
    }
    completion_int = found;
    // Only a result for this rule: it is rewritten on each call and not read back, unlike in the
    // letter and Ñ rules.
    completion_string = JoinPieces(foundWords);
    if (found + missing == 0) {
        // Nothing to count: no progress, and never complete.
        completion_fraction = 0.0f;
        return false;
    }
    completion_fraction = static_cast<float>(found) / static_cast<float>(missing + found);
    // Tests the whole number of missing words, so completion does not depend on float rounding.
    return missing == 0 && Completed();
}

// The update for the two Curious types, which UpdateCompletion leaves alone. `type` selects the
// counter, and an unknown text changes nothing. It is not compared with the achievement's own
// type, so the caller must pass the direction that belongs to this achievement.
bool AchievementState::UpdateCompletionTranslationCheck(std::string_view type)
{
    if (IsComplete()) {
        return false;
    }
    const OverallStatsTracker* overall = OverallStatsTracker::Instance();
    if (overall == nullptr) {
        return false;
    }
    if (type == c_translationEnSp) {
        return UpdateCompletionSimple(overall->CuriousEnSpAchievementCurrent());
    }
    if (type == c_translationSpEn) {
        return UpdateCompletionSimple(overall->CuriousSpEnAchievementCurrent());
    }
    return false;
}
