/*
 * Splits the whole text into rows of owned strings in the constructor, then serves those strings
 * by index, by header name or through a cursor. Indexed and cursor reads both end in CellAt, which
 * checks the bounds. The typed readers take their cell from GetString(), which also moves the
 * cursor, so the order of the calls decides which column each one gets. ParseInt and ParseFloat
 * answer none for text they cannot read, and the typed readers turn that into their fallback
 * value.
 */
#include "text/data/TSVFileReader.h"

#include <algorithm>
#include <limits>

#include <double-conversion/string-to-double.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "text/data/DataLog.h"

namespace Data {

namespace {

constexpr char c_lineFeed = '\n';
constexpr char c_carriageReturn = '\r';
constexpr char c_tab = '\t';

bool IsWhiteSpace(UChar32 codePoint)
{
    // The ICU decoding macros give a negative code point for malformed UTF-8, so broken bytes
    // count as text and stop the trimming.
    return codePoint >= 0 && u_isUWhiteSpace(codePoint);
}

// A line with n separators gives n + 1 cells: "a,,b" split at commas gives "a", "" and "b", and an
// empty line gives one empty cell. The result is never empty, which the constructor relies on when
// it calls back().
std::vector<std::string> SplitAt(std::string_view line, char separator)
{
    std::vector<std::string> cells;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = line.find(separator, start);
        if (end == std::string_view::npos) {
            cells.emplace_back(line.substr(start));
            return cells;
        }
        cells.emplace_back(line.substr(start, end - start));
        start = end + 1;
    }
}

std::string BlankCarriageReturns(std::string_view line)
{
    std::string replaced(line);
    std::replace(replaced.begin(), replaced.end(), c_carriageReturn, ' ');
    return replaced;
}

} // namespace

TSVFileReader::TSVFileReader(std::string_view text, bool hasTitleRow) : m_hasTitleRow(hasTitleRow)
{
    std::size_t lineStart = 0;
    // The first line is used up as the title even when it is blank; the headers then stay none and
    // the next line is data.
    bool titlePending = hasTitleRow;
    while (true) {
        // A text without a final line feed still has its last line stored before the loop ends,
        // while a final line feed leaves one empty line that is skipped as blank.
        const std::size_t lineEnd = text.find(c_lineFeed, lineStart);
        const std::string_view line =
            text.substr(lineStart, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - lineStart);
        const std::string replaced = BlankCarriageReturns(line);
        if (titlePending) {
            titlePending = false;
            if (!Trim(replaced).empty()) {
                m_columnHeaders = SplitAt(replaced, c_tab);
            }
        } else if (!Trim(replaced).empty()) {
            Row cells = SplitAt(replaced, c_tab);
            // Trim returns a view into the very cell being assigned, so a separate string is built
            // first.
            cells.back() = std::string(Trim(cells.back()));
            m_data.push_back(std::move(cells));
        }
        if (lineEnd == std::string_view::npos) {
            break;
        }
        lineStart = lineEnd + 1;
    }
}

int TSVFileReader::GetRowColumnCount(int row) const
{
    if (row < 0 || row >= NumRows()) {
        throw std::out_of_range("TSVFileReader: row " + std::to_string(row) + " is outside the table");
    }
    return static_cast<int>(m_data[static_cast<std::size_t>(row)].size());
}

const std::string& TSVFileReader::CellAt(int row, int column) const
{
    // The row is checked first, since a column can only be judged against its own row: rows may
    // differ in length.
    const int columns = GetRowColumnCount(row);
    if (column < 0 || column >= columns) {
        throw std::out_of_range("TSVFileReader: column " + std::to_string(column) + " is outside row "
                                + std::to_string(row));
    }
    return m_data[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

const std::string& TSVFileReader::GetString(int row, int column) const
{
    return CellAt(row, column);
}

std::string TSVFileReader::GetString(int row, std::string_view columnName) const
{
    if (m_hasTitleRow && m_columnHeaders) {
        const std::vector<std::string>& headers = *m_columnHeaders;
        // Searching from the end makes the last duplicate win: with headers A, B, A the name "A"
        // reads column 2. A header that lies beyond the end of a short row raises
        // std::out_of_range from CellAt instead of giving the empty text.
        for (std::size_t i = headers.size(); i > 0; --i) {
            if (headers[i - 1] == columnName) {
                return CellAt(row, static_cast<int>(i - 1));
            }
        }
    }
    DataLog::Warning("Invalid column name specified: {0}", columnName);
    return std::string();
}

std::string TSVFileReader::GetString()
{
    // The cell is copied before the cursor moves, and a read outside the table throws here with
    // the cursor unchanged.
    std::string cell = CellAt(m_currentRow, m_currentColumn);
    ++m_currentColumn;
    // In a row of three cells, reading column 2 makes the column 3, so the cursor goes to column 0
    // of the next row. After the last row it rests at NumRows(), which the next read rejects.
    if (m_currentColumn >= GetRowColumnCount(m_currentRow)) {
        ++m_currentRow;
        m_currentColumn = 0;
    }
    return cell;
}

bool TSVFileReader::IsEmpty() const
{
    // Past the last row this throws as well, so it cannot serve as a test for the end of the
    // table.
    return CellAt(m_currentRow, m_currentColumn).empty();
}

void TSVFileReader::Reset()
{
    m_currentRow = 0;
    m_currentColumn = 0;
}

std::int32_t TSVFileReader::GetInt()
{
    // The cursor has moved on even when the cell does not parse, so one bad number does not shift
    // the reads that follow.
    return ParseInt(GetString()).value_or(0);
}

float TSVFileReader::GetFloat()
{
    return ParseFloat(GetString()).value_or(0.0f);
}

bool TSVFileReader::GetBool()
{
    const std::string cell = GetString();
    if (cell == "1") {
        return true;
    }
    static constexpr std::string_view c_true = "true";
    // The sizes are compared first because std::equal takes its length from the cell alone. Only
    // ASCII letters are folded, and the cell is not trimmed here: "TRUE" is true, "yes" is false.
    return cell.size() == c_true.size()
        && std::equal(cell.begin(), cell.end(), c_true.begin(), [](char a, char b) {
               const char lower = (a >= 'A' && a <= 'Z') ? static_cast<char>(a - 'A' + 'a') : a;
               return lower == b;
           });
}

void TSVFileReader::ReadComponents(std::span<float> components)
{
    const std::vector<std::string> pieces = SplitAt(GetString(), ',');
    // Components without a piece keep what the caller put in them, while a piece that does not
    // parse becomes 0. With presets of 1, "0.5,x" gives 0.5, 0, 1, 1. Surplus pieces are ignored.
    const std::size_t count = std::min(pieces.size(), components.size());
    for (std::size_t i = 0; i < count; ++i) {
        components[i] = ParseFloat(pieces[i]).value_or(0.0f);
    }
}

Engine::Vector3 TSVFileReader::GetVector3()
{
    std::array<float, 3> values{0.0f, 0.0f, 0.0f};
    ReadComponents(values);
    return Engine::Vector3{values[0], values[1], values[2]};
}

Quaternion TSVFileReader::GetQuaternion()
{
    // The presets are the identity rotation, and an empty cell still reads as that: its single
    // empty piece only sets x to 0.
    std::array<float, 4> values{0.0f, 0.0f, 0.0f, 1.0f};
    ReadComponents(values);
    return Quaternion{values[0], values[1], values[2], values[3]};
}

Colour TSVFileReader::GetColour()
{
    std::array<float, 4> values{1.0f, 1.0f, 1.0f, 1.0f};
    ReadComponents(values);
    return Colour{values[0], values[1], values[2], values[3]};
}

std::optional<std::int32_t> TSVFileReader::ParseInt(std::string_view text)
{
    std::string_view digits = Trim(text);
    // std::from_chars takes a minus but no plus, so the plus is removed by hand; "+-5" must then
    // be refused, or it would read as -5.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && digits.front() == '-') {
            return std::nullopt;
        }
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The number must fill the whole text and fit 32 bits: "12a", "1.5" and "2147483648" all give
    // none.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<float> TSVFileReader::ParseFloat(std::string_view text)
{
    const std::string_view trimmed = Trim(text);
    // Without this exit an empty text would pass the length check below, 0 characters of 0, and
    // come back as NaN.
    if (trimmed.empty()) {
        return std::nullopt;
    }
    static const double_conversion::StringToDoubleConverter s_converter(
        double_conversion::StringToDoubleConverter::NO_FLAGS, std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::quiet_NaN(), "Infinity", "NaN");
    int processed = 0;
    const double value = s_converter.StringToDouble(trimmed.data(), static_cast<int>(trimmed.size()), &processed);
    // The count tells failure apart from a cell that really says "NaN", since both give the same
    // value.
    if (processed != static_cast<int>(trimmed.size())) {
        return std::nullopt;
    }
    return static_cast<float>(value);
}

std::string_view TSVFileReader::Trim(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t start = 0;
    while (start < length) {
        std::int32_t next = start;
        UChar32 codePoint = 0;
        // U8_NEXT moves past a whole code point, so a multi-byte blank is dropped entirely or not
        // at all.
        U8_NEXT(bytes, next, length, codePoint);
        if (!IsWhiteSpace(codePoint)) {
            break;
        }
        start = next;
    }
    std::int32_t end = length;
    while (end > start) {
        std::int32_t previous = end;
        UChar32 codePoint = 0;
        // The backward scan stops at start, so a text of blanks gives an empty view. The result
        // points into the caller's bytes and must not outlive them.
        U8_PREV(bytes, start, previous, codePoint);
        if (!IsWhiteSpace(codePoint)) {
            break;
        }
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

} // namespace Data
