/*
 * Builds the table that pairs a language key such as "english" with its title, Accept-Language
 * header, culture code and patterns for dates, clock times and time spans. BuildTable calls
 * Details once per language; ValidLanguageDetails runs BuildTable on its first call and hands out
 * the same constant table from then on. Entries keep the order in which they are added. In date
 * patterns {0} is the day, {1} the month and {2} the year; in clock patterns {0} is the hour, {1}
 * the minute and {2} the am/pm marker; in time spans {0} is the amount.
 */
#include "text/localisation/LocalisationManager.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Quendle::Localisation {
namespace {

using Months = std::array<std::string, 12>;

// The time span delimiter of every entry except the two Chinese ones, which pass an empty string.
constexpr const char* c_blank = " ";

// The clock part of an entry, grouped so that the many 24-hour languages can share one constant. A
// pattern with {2} needs both markers filled; one without it never shows them.
struct Clock {
    const char* timeFormat;
    bool is24Hour;
    const char* am;
    const char* pm;
};

// D2 pads the minute to two digits and the hour is left as it is, so 9 hours and 5 minutes read
// 9:05. There is no {2} in the pattern, hence the empty markers.
constexpr Clock c_24Hour{"{0}:{1:D2}", true, "", ""};

// Copies the arguments into one LanguageDetails. The order matters at the call: the long time span
// patterns, month list and so on come before the short ones, and since both have the same type,
// swapped arguments would still compile.
LanguageDetails Details(const char* title, const char* acceptHeader, const char* cultureCode, const char* delimiter,
                        TimeSpanFormat longFormat, TimeSpanFormat shortFormat, const char* dateFormat, Clock clock,
                        std::optional<Months> longMonths, std::optional<Months> shortMonths)
{
    LanguageDetails details;
    details.Title = title;
    details.AcceptHeader = acceptHeader;
    details.CultureCode = cultureCode;
    details.TimeSpanDelimeter = delimiter;
    // The span patterns and month lists are taken by value and moved on, so a caller may pass a
    // temporary or a shared constant, which is copied and stays intact for the next entry.
    details.TimeSpanFormatLong = std::move(longFormat);
    details.TimeSpanFormatShort = std::move(shortFormat);
    details.DateFormat.DateFormat = dateFormat;
    details.DateFormat.TimeFormat = clock.timeFormat;
    details.DateFormat.Is24Hour = clock.is24Hour;
    details.DateFormat.AM = clock.am;
    details.DateFormat.PM = clock.pm;
    // Only the long list decides whether month names are used. An entry therefore gives both lists
    // or neither; a short list alone would be stored with the flag still false.
    details.DateFormat.UseMonthNames = longMonths.has_value();
    details.DateFormat.LongMonths = std::move(longMonths);
    details.DateFormat.ShortMonths = std::move(shortMonths);
    return details;
}

// Fills the table from scratch at each call. Keys are not checked for duplicates: emplace_back
// would add a second entry under the same key without any complaint.
std::vector<std::pair<std::string, LanguageDetails>> BuildTable()
{
    // The Spanish texts are shared by two entries, so a change here reaches both. A month list
    // runs from January at index 0 to December at index 11. Leaving a name out still compiles and
    // moves the later months up by one, with an empty text for December.
    const Months spanishLong{"enero", "febrero", "marzo", "abril", "mayo", "junio",
                             "julio", "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
    const Months spanishShort{"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sep", "oct", "nov", "dic"};
    // Span patterns go in the order days, hours, minutes, seconds, in the long and the short form
    // alike.
    const TimeSpanFormat spanishSpanLong{"{0} días", "{0} horas", "{0} minutos", "{0} segundos"};
    const TimeSpanFormat spanishSpanShort{"{0}d", "{0}h", "{0}m", "{0}s"};
    // Used for both the long and the short list of the Arabic entry.
    const Months arabicMonths{"يناير", "فبراير", "مارس", "أبريل", "مايو", "يونيو",
                              "يوليو", "أغسطس", "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"};

    std::vector<std::pair<std::string, LanguageDetails>> table;
    // One place for each of the 26 entries below, so the vector does not reallocate and move them
    // while it is filled. A further entry works without raising this number, at the cost of a
    // reallocation.
    table.reserve(26);
    // The header names English and then anything else at weight 0.5; the other entries put English
    // at 0.7 in between. The date pattern puts the day first, as in "5 March, 2024", and the clock
    // puts the marker last, as in "9:05 am".
    table.emplace_back("english",
        Details("English", "en,*;q=0.5", "en-US", c_blank,
                {"{0} days", "{0} hours", "{0} minutes", "{0} seconds"}, {"{0}d", "{0}h", "{0}m", "{0}s"},
                "{0} {1}, {2}", {"{0}:{1:D2} {2}", false, "am", "pm"},
                Months{"January", "February", "March", "April", "May", "June", "July", "August", "September",
                       "October", "November", "December"},
                Months{"Jan", "Feb", "Mar", "Apr", "May", "June", "July", "Aug", "Sep", "Oct", "Nov", "Dec"}));
    // A unit has a single text whatever the amount, so "heure(s)" covers both one and several. In
    // the short months a full stop marks a shortened word; "mars", "mai", "juin" and "août" are
    // whole and go without.
    table.emplace_back("french",
        Details("Français", "fr,en;q=0.7,*;q=0.5", "fr-FR", c_blank,
                {"{0} jours", "{0} heure(s)", "{0} minute(s)", "{0} seconde(s)"}, {"{0} j", "{0} h", "{0} m", "{0} s"},
                "{0} {1} {2}", c_24Hour,
                Months{"janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre",
                       "octobre", "novembre", "décembre"},
                Months{"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.",
                       "déc."}));
    // The date format has no separators of its own: the month names carry them.
    table.emplace_back("italian",
        Details("Italiano", "it,en;q=0.7,*;q=0.5", "it-IT", c_blank,
                {"{0} giorni", "{0} ore", "{0} minuti", "{0} secondi"}, {"{0}g", "{0}h", "{0}m", "{0}s"},
                "{0}{1}{2}", c_24Hour,
                Months{" gennaio ", " febbraio ", " marzo ", " aprile ", " maggio ", " giugno ", " luglio ",
                       " agosto ", " settembre ", " ottobre ", " novembre ", " dicembre "},
                Months{"-gen-", "-feb-", "-mar-", "-apr-", "-mag-", "-giu-", "-lug-", "-ago-", "-set-", "-ott-",
                       "-nov-", "-dic-"}));
    // The full stop after {0} makes the day an ordinal, as in "5. März 2024". Short names that are
    // whole words, such as "Mai" and "Juni", carry no full stop.
    table.emplace_back("german",
        Details("Deutsche", "de,en;q=0.7,*;q=0.5", "de-AT", c_blank,
                {"{0} Tage", "{0} Stunden", "{0} Minuten", "{0} Sekunden"}, {"{0} T", "{0} Std.", "{0} M.", "{0} S."},
                "{0}. {1} {2}", c_24Hour,
                Months{"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober",
                       "November", "Dezember"},
                Months{"Jan.", "Feb.", "März", "Apr.", "Mai", "Juni", "Juli", "Aug.", "Sept.", "Okt.", "Nov.",
                       "Dez."}));
    // Passes the shared Spanish constants, and the date reads "5 marzo 2024".
    table.emplace_back("spanish",
        Details("Español", "es,en;q=0.7,*;q=0.5", "es-ES", c_blank, spanishSpanLong, spanishSpanShort,
                "{0} {1} {2}", c_24Hour, spanishLong, spanishShort));
    // Differs from the entry above in title, header, culture code and date pattern: "5 de marzo
    // 2024". Months and time spans are the same constants.
    table.emplace_back("spanish_mexican",
        Details("Español (LA)", "es-MX,en;q=0.7,*;q=0.5", "es-MX", c_blank, spanishSpanLong, spanishSpanShort,
                "{0} de {1} {2}", c_24Hour, spanishLong, spanishShort));
    // The words between the parts belong to the pattern, not to the month names: "5 de março de
    // 2024".
    table.emplace_back("portuguese",
        Details("Português", "pt,en;q=0.7,*;q=0.5", "es-ES", c_blank,
                {"{0} dias", "{0} horas", "{0} minutos", "{0} segundos"}, {"{0}d", "{0}h", "{0}m", "{0}s"},
                "{0} de {1} de {2}", c_24Hour,
                Months{"janeiro", "fevereiro", "março", "abril", "maio", "junho", "julho", "agosto", "setembro",
                       "outubro", "novembro", "dezembro"},
                Months{"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"}));
    // Month names are in the genitive because they follow the day, and the pattern ends with the
    // abbreviation for "year": "5 марта 2024 г.". They would read wrongly as standalone month
    // titles.
    table.emplace_back("russian",
        Details("Русский", "ru,en;q=0.7,*;q=0.5", "ru-RU", c_blank,
                {"{0} дн.", "{0} ч.", "{0} мин.", "{0} сек."}, {"{0}д", "{0}ч", "{0}м", "{0}с"},
                "{0} {1} {2} г.", c_24Hour,
                Months{"января", "февраля", "марта", "апреля", "мая", "июня", "июля", "августа", "сентября",
                       "октября", "ноября", "декабря"},
                Months{"янв.", "февр.", "мар.", "апр.", "мая", "июн.", "июл.", "авг.", "сент.", "окт.", "нояб.",
                       "дек."}));
    // The pattern carries its own year, month and day signs, so no month names are given and
    // UseMonthNames becomes false. The delimiter is empty because Chinese puts no blanks between
    // the parts of a time span.
    table.emplace_back("chinese_simplified",
        Details("简体中文", "zh-CN,en;q=0.7,*;q=0.5", "zh", "", {"{0}天", "{0}小时", "{0}分", "{0}秒"},
                {"{0}天", "{0}小时", "{0}分", "{0}秒"}, "{2}年{1}月{0}日", c_24Hour, std::nullopt, std::nullopt));
    // The marker stands before the hour with no blank, as in "上午9:05", which is why each clock
    // carries its own pattern and not just its markers.
    table.emplace_back("chinese_traditional",
        Details("繁體中文", "zh-TW,en;q=0.7,*;q=0.5", "zh", "", {"{0}天", "{0}小時", "{0}分", "{0}秒"},
                {"{0}天", "{0}小時", "{0}分", "{0}秒"}, "{2}年{1}月{0}日", {"{2}{0}:{1:D2}", false, "上午", "下午"},
                std::nullopt, std::nullopt));
    // Year, month and day signs sit in the pattern as in Chinese, but the time span delimiter is a
    // blank.
    table.emplace_back("japanese",
        Details("日本語", "ja,en;q=0.7,*;q=0.5", "ja-JP", c_blank, {"{0}日", "{0}時間", "{0}分", "{0}秒"},
                {"{0}日", "{0}時間", "{0}分", "{0}秒"}, "{2}年{1}月{0}日", c_24Hour, std::nullopt, std::nullopt));
    // The marker leads here too, but followed by a blank: "오전 9:05". The date parts are also set
    // apart by blanks.
    table.emplace_back("korean",
        Details("한국어", "ko,en;q=0.7,*;q=0.5", "ko-KR", c_blank, {"{0}일", "{0}시간", "{0}분", "{0}초"},
                {"{0}일", "{0}시간", "{0}분", "{0}초"}, "{2}년 {1}월 {0}일", {"{2} {0}:{1:D2}", false, "오전", "오후"},
                std::nullopt, std::nullopt));
    // The short hour is "t" for "timer", so the short span letters cannot be taken over from
    // English.
    table.emplace_back("danish",
        Details("Dansk", "da,en;q=0.7,*;q=0.5", "da-DK", c_blank,
                {"{0} dage", "{0} timer", "{0} minutter", "{0} sekunder"}, {"{0}d", "{0}t", "{0}m", "{0}s"},
                "{0} {1} {2}", c_24Hour,
                Months{"januar", "februar", "marts", "april", "maj", "juni", "juli", "august", "september",
                       "oktober", "november", "december"},
                Months{"jan.", "feb.", "mar.", "apr.", "maj", "jun.", "jul.", "aug.", "sep.", "okt.", "nov.",
                       "dec."}));
    // "u" stands for "uur", the hour.
    table.emplace_back("dutch",
        Details("Nederlands", "nl,en;q=0.7,*;q=0.5", "nl-NL", c_blank,
                {"{0} dagen", "{0} uur", "{0} minuten", "{0} seconden"}, {"{0}d", "{0}u", "{0}m", "{0}s"},
                "{0}. {1} {2}", c_24Hour,
                Months{"januari", "februari", "maart", "april", "mei", "juni", "juli", "augustus", "september",
                       "oktober", "november", "december"},
                Months{"jan.", "feb.", "mrt.", "apr.", "mei", "jun.", "jul.", "aug.", "sep.", "okt.", "nov.",
                       "dec."}));
    // Finnish puts the day before the month: the month takes the partitive.
    table.emplace_back("finnish",
        Details("Suomi", "fi,en;q=0.7,*;q=0.5", "fi-FI", c_blank,
                {"{0} päivää", "{0} tuntia", "{0} minuuttia", "{0} sekuntia"}, {"{0} pv", "{0} t", "{0} min", "{0} s"},
                "{0}. {1} {2}", c_24Hour,
                Months{"tammikuuta", "helmikuuta", "maaliskuuta", "huhtikuuta", "toukokuuta", "kesäkuuta",
                       "heinäkuuta", "elokuuta", "syyskuuta", "lokakuuta", "marraskuuta", "joulukuuta"},
                Months{"tammik.", "helmik.", "maalisk.", "huhtik.", "toukok.", "kesäk.", "heinäk.", "elok.",
                       "syysk.", "lokak.", "marrask.", "jouluk."}));
    // The short letters mean other units than in English: "h" is "hari", the day, "j" is "jam",
    // the hour, and "d" is "detik", the second. Two days and three hours give "2h" and "3j".
    table.emplace_back("indonesian",
        Details("Bahasa Indonesia", "id,en;q=0.7,*;q=0.5", "id-ID", c_blank,
                {"{0} hari", "{0} jam", "{0} menit", "{0} detik"}, {"{0}h", "{0}j", "{0}m", "{0}d"},
                "{0} {1}, {2}", c_24Hour,
                Months{"Januari", "Februari", "Maret", "April", "Mei", "Juni", "Juli", "Agustus", "September",
                       "Oktober", "November", "Desember"},
                Months{"Jan", "Feb", "Mar", "Apr", "Mei", "Jun", "Jul", "Agu", "Sep", "Okt", "Nov", "Des"}));
    // Shares "h" for days and "j" for hours with Indonesian, but the second is "saat". The clock
    // is a 12-hour one with the marker after the time.
    table.emplace_back("malay",
        Details("Bahasa Malaysia", "ms,en;q=0.7,*;q=0.5", "ms-MY", c_blank,
                {"{0} hari", "{0} jam", "{0} minit", "{0} saat"}, {"{0}h", "{0}j", "{0}m", "{0}s"}, "{0} {1}, {2}",
                {"{0}:{1:D2} {2}", false, "PG", "PTG"},
                Months{"Januari", "Februari", "Mac", "April", "Mei", "Jun", "Julai", "Ogos", "September", "Oktober",
                       "November", "Disember"},
                Months{"Jan", "Feb", "Mac", "Apr", "Mei", "Jun", "Jul", "Ogo", "Sep", "Okt", "Nov", "Dis"}));
    // The header uses the general code "no", while the culture code names Bokmål, "nb-NO".
    table.emplace_back("norwegian",
        Details("Norsk", "no,en;q=0.7,*;q=0.5", "nb-NO", c_blank,
                {"{0} dager", "{0} timer", "{0} minutter", "{0} sekunder"}, {"{0}d", "{0}t", "{0}m", "{0}s"},
                "{0}. {1} {2}", c_24Hour,
                Months{"januar", "februar", "mars", "april", "mai", "juni", "juli", "august", "september",
                       "oktober", "november", "desember"},
                Months{"jan.", "feb.", "mar.", "apr.", "mai", "jun.", "jul.", "aug.", "sep.", "okt.", "nov.",
                       "des."}));
    // Hour and second both begin with "s", so the short forms take two letters: "sa" for "saat"
    // and "sn" for "saniye".
    table.emplace_back("turkish",
        Details("Türkçe", "tr,en;q=0.7,*;q=0.5", "tr-TR", c_blank, {"{0} gün", "{0} saat", "{0} dakika", "{0} saniye"},
                {"{0}g", "{0}sa", "{0}dk", "{0}sn"}, "{0} {1} {2}", c_24Hour,
                Months{"Ocak", "Şubat", "Mart", "Nisan", "Mayıs", "Haziran", "Temmuz", "Ağustos", "Eylül", "Ekim",
                       "Kasım", "Aralık"},
                Months{"Oca", "Şub", "Mar", "Nis", "May", "Haz", "Tem", "Ağu", "Eyl", "Eki", "Kas", "Ara"}));
    // Dates are purely numeric with slashes, so no month names are given. "giờ" and "giây" begin
    // alike, hence "g" for the hour and "gi" for the second.
    table.emplace_back("vietnamese",
        Details("Tiếng Việt", "vi,en;q=0.7,*;q=0.5", "vi-VN", c_blank,
                {"{0} ngày", "{0} giờ", "{0} phút", "{0} giây"}, {"{0}ng", "{0}g", "{0}ph", "{0}gi"}, "{0}/{1}/{2}",
                {"{0}:{1:D2} {2}", false, "SA", "CH"}, std::nullopt, std::nullopt));
    // Short names that are whole words, "mars", "maj", "juni" and "juli", have no full stop.
    table.emplace_back("swedish",
        Details("Svenska", "sv,en;q=0.7,*;q=0.5", "sv-SE", c_blank,
                {"{0} dagar", "{0} timmar", "{0} minuter", "{0} sekunder"}, {"{0}d", "{0}h", "{0}m", "{0}s"},
                "{0} {1} {2}", c_24Hour,
                Months{"januari", "februari", "mars", "april", "maj", "juni", "juli", "augusti", "september",
                       "oktober", "november", "december"},
                Months{"jan.", "feb.", "mars", "apr.", "maj", "juni", "juli", "aug.", "sep.", "okt.", "nov.",
                       "dec."}));
    // Both month arguments get the same list, so long and short dates show the same names.
    table.emplace_back("arabic",
        Details("العربية", "ar,en;q=0.7,*;q=0.5", "ar-EG", c_blank, {"{0} أيام", "{0} ساعات", "{0} دقائق", "{0} ثوان"},
                {"{0} ي", "{0} س", "{0} د", "{0} ث"}, "{0} {2} {1}", {"{0}:{1:D2} {2}", false, "ص", "م"},
                arabicMonths, arabicMonths));
    table.emplace_back("thai",
        Details("ภาษาไทย", "th,en;q=0.7,*;q=0.5", "th-TH", c_blank, {"{0} วัน", "{0} ชั่วโมง", "{0} นาที", "{0} วินาที"},
                {"{0} วัน", "{0} ชม.", "{0} น.", "{0} วิ."}, "{0} {1} {2}", c_24Hour,
                Months{"มกราคม", "กุมภาพันธ์", "มีนาคม", "เมษายน", "พฤษภาคม", "มิถุนายน", "กรกฎาคม", "สิงหาคม",
                       "กันยายน", "ตุลาคม", "พฤศจิกายน", "ธันวาคม"},
                Months{"ม.ค.", "ก.พ.", "มี.ค.", "เม.ย.", "พ.ค.", "มิ.ย.", "ก.ค.", "ส.ค.", "ก.ย.", "ต.ค.", "พ.ย.",
                       "ธ.ค."}));
    // The long month names are in the genitive, as they follow the day; the short ones are cut to
    // a stem without a full stop.
    table.emplace_back("greek",
        Details("Ελληνικα", "el,en;q=0.7,*;q=0.5", "el-GR", c_blank,
                {"{0} ημέρες", "{0} ώρες", "{0} λεπτά", "{0} δευτερόλεπτα"}, {"{0}ημ", "{0}ώ", "{0}λ", "{0}δ"},
                "{0} {1} {2}", {"{0}:{1:D2} {2}", false, "πμ", "μμ"},
                Months{"Ιανουαρίου", "Φεβρουαρίου", "Μαρτίου", "Απριλίου", "Μαΐου", "Ιουνίου", "Ιουλίου",
                       "Αυγούστου", "Σεπτεμβρίου", "Οκτωβρίου", "Νοεμβρίου", "Δεκεμβρίου"},
                Months{"Ιαν", "Φεβ", "Μαρ", "Απρ", "Μαΐ", "Ιουν", "Ιουλ", "Αυγ", "Σεπ", "Οκτ", "Νοε", "Δεκ"}));
    // Genitive month names and a closing abbreviation for "year", as in "5 marca 2024 r.". In the
    // short spans "g" is the hour, "godzin", whereas in Italian it is the day.
    table.emplace_back("polish",
        Details("Polski", "pl,en;q=0.7,*;q=0.5", "pl-PL", c_blank,
                {"{0} dni", "{0} godzin", "{0} minut", "{0} sekund"}, {"{0}d", "{0}g", "{0}m", "{0}s"},
                "{0} {1} {2} r.", c_24Hour,
                Months{"stycznia", "lutego", "marca", "kwietnia", "maja", "czerwca", "lipca", "sierpnia", "września",
                       "października", "listopada", "grudnia"},
                Months{"sty", "lut", "mar", "kwi", "maj", "cze", "lip", "sie", "wrz", "paź", "lis", "gru"}));
    // Follows the Russian layout with its own closing abbreviation: "5 березня 2024 р.". The month
    // names are in the genitive.
    table.emplace_back("ukrainian",
        Details("Український", "uk,en;q=0.7,*;q=0.5", "uk-UA", c_blank, {"{0} дн.", "{0} год.", "{0} хв.", "{0} с."},
                {"{0}д", "{0}г", "{0}х", "{0}с"}, "{0} {1} {2} р.", c_24Hour,
                Months{"січня", "лютого", "березня", "квітня", "травня", "червня", "липня", "серпня", "вересня",
                       "жовтня", "листопада", "грудня"},
                Months{"січ.", "лют.", "бер.", "квіт.", "трав.", "черв.", "лип.", "серп.", "вер.", "жовт.", "лист.",
                       "груд."}));
    return table;
}

} // namespace

// The table is constant and lives until the program ends, so callers may keep the reference or
// pointers into it.
const std::vector<std::pair<std::string, LanguageDetails>>& LocalisationManager::ValidLanguageDetails()
{
    // A local static is initialised once, at the first call, even if several threads arrive
    // together. It also avoids depending on the order in which globals of different files are set
    // up.
    static const std::vector<std::pair<std::string, LanguageDetails>> s_table = BuildTable();
    return s_table;
}

} // namespace Quendle::Localisation
