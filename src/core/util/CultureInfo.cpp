/*
 * Turns ICU locale data into plain CultureInfo values and publishes one of them process-wide.
 * FromName() normalises the name, checks that ICU knows the language, then copies symbols, percent
 * affixes and group sizes out of ICU objects that it discards. SetCurrent() stores a lasting copy
 * under a mutex and publishes its address atomically, so Current() reads without locking.
 */
#include "core/util/CultureInfo.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

namespace Quendle::Core {
namespace {

std::string ToUtf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Accepts the device's POSIX form too: "es_ES.UTF-8@euro" means "es-ES".
std::string ToLanguageTag(std::string_view name)
{
    // With neither mark present, cut is npos and substr keeps the whole name.
    const std::size_t cut = name.find_first_of(".@");
    std::string tag(name.substr(0, cut));
    for (char& c : tag) {
        if (c == '_') {
            c = '-';
        }
    }
    return tag;
}

// Compares the language alone, so a listed language passes with any region. The check is needed
// because ICU falls back to default data for an unknown language instead of failing.
bool HasLocaleData(const icu::Locale& locale)
{
    int32_t count = 0;
    const icu::Locale* available = icu::Locale::getAvailableLocales(count);
    for (int32_t i = 0; i < count; ++i) {
        if (std::string_view(available[i].getLanguage()) == locale.getLanguage()) {
            return true;
        }
    }
    return false;
}

struct CurrentCulture {
    std::mutex mutex;
    // Every culture ever made current stays here, so references handed out never dangle.
    std::deque<CultureInfo> kept;
    std::atomic<const CultureInfo*> current{&CultureInfo::Invariant()};
};

CurrentCulture& Cultures()
{
    static CurrentCulture cultures;
    return cultures;
}

} // namespace

const CultureInfo& CultureInfo::Invariant()
{
    static const CultureInfo invariant;
    return invariant;
}

const CultureInfo& CultureInfo::Current()
{
    // Pairs with the release stores in SetCurrent(), so a reader that sees the pointer also sees
    // the finished culture behind it.
    return *Cultures().current.load(std::memory_order_acquire);
}

void CultureInfo::SetCurrent(const CultureInfo& culture)
{
    CurrentCulture& cultures = Cultures();
    std::lock_guard lock(cultures.mutex);
    // An empty name marks the invariant culture, which is static already and needs no copy.
    if (culture.m_name.empty()) {
        cultures.current.store(&Invariant(), std::memory_order_release);
        return;
    }
    // Reuses the copy kept under the same name, so switching back and forth between two cultures
    // stores only two entries.
    for (const CultureInfo& kept : cultures.kept) {
        if (kept.m_name == culture.m_name) {
            cultures.current.store(&kept, std::memory_order_release);
            return;
        }
    }
    cultures.kept.push_back(culture);
    cultures.current.store(&cultures.kept.back(), std::memory_order_release);
}

std::optional<CultureInfo> CultureInfo::FromName(std::string_view name)
{
    const std::string tag = ToLanguageTag(name);
    if (tag.empty()) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    if (U_FAILURE(status) || locale.isBogus() || std::string_view(locale.getLanguage()).empty()
        || !HasLocaleData(locale)) {
        return std::nullopt;
    }

    // ICU calls do nothing once status holds a failure, so one check after all three is enough.
    const icu::DecimalFormatSymbols symbols(locale, status);
    std::unique_ptr<icu::NumberFormat> number(icu::NumberFormat::createInstance(locale, status));
    std::unique_ptr<icu::NumberFormat> percent(icu::NumberFormat::createPercentInstance(locale, status));
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    // The factories return the base NumberFormat; affixes and group sizes exist only on
    // DecimalFormat.
    const auto* numberFormat = dynamic_cast<const icu::DecimalFormat*>(number.get());
    const auto* percentFormat = dynamic_cast<const icu::DecimalFormat*>(percent.get());
    if (numberFormat == nullptr || percentFormat == nullptr) {
        return std::nullopt;
    }

    CultureInfo culture;
    // A separate status, because a failure here is not fatal: the name falls back to the tag that
    // was parsed.
    UErrorCode tagStatus = U_ZERO_ERROR;
    culture.m_name = locale.toLanguageTag<std::string>(tagStatus);
    if (U_FAILURE(tagStatus) || culture.m_name.empty()) {
        culture.m_name = tag;
    }
    culture.m_groupSeparator = ToUtf8(symbols.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
    culture.m_decimalSeparator = ToUtf8(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
    culture.m_negativeSign = ToUtf8(symbols.getSymbol(icu::DecimalFormatSymbols::kMinusSignSymbol));
    culture.m_percentSymbol = ToUtf8(symbols.getSymbol(icu::DecimalFormatSymbols::kPercentSymbol));
    culture.m_nanSymbol = ToUtf8(symbols.getSymbol(icu::DecimalFormatSymbols::kNaNSymbol));
    culture.m_positiveInfinity = ToUtf8(symbols.getSymbol(icu::DecimalFormatSymbols::kInfinitySymbol));
    // Needs the negative sign and the infinity symbol assigned above.
    culture.m_negativeInfinity = culture.m_negativeSign + culture.m_positiveInfinity;

    // Scratch buffer that each getter overwrites and returns, so the text is copied out before the
    // next call.
    icu::UnicodeString affix;
    culture.m_percentPrefix = ToUtf8(percentFormat->getPositivePrefix(affix));
    culture.m_percentSuffix = ToUtf8(percentFormat->getPositiveSuffix(affix));

    const int32_t primary = numberFormat->getGroupingSize();
    const int32_t secondary = numberFormat->getSecondaryGroupingSize();
    // A size that is not positive falls back: the primary to 3, the secondary to the primary.
    // Sizes 3 and 2 group 1234567 as 12,34,567; sizes 3 and 0 give 1,234,567.
    culture.m_primaryGroupSize = primary > 0 ? primary : 3;
    culture.m_secondaryGroupSize = secondary > 0 ? secondary : culture.m_primaryGroupSize;
    return culture;
}

} // namespace Quendle::Core
