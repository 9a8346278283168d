#pragma once
// One parsed tab-separated table with an optional title row.
//
// The whole text is split at construction: lines at every line feed only, carriage returns
// turned into blanks, lines that are blank after trimming skipped, cells at every tab. Only
// the last cell of a data row is trimmed (the other cells keep their blanks), and title
// cells are never trimmed. The reader owns copies of its cells and keeps no reference to the
// text. A read cursor walks the cells row by row; the typed readers take the next cell
// through it and convert it culture-independently ("1.5" is one and a half everywhere).
//
// Reads outside the rows (a row or column that does not exist, a cursor read after the last
// row) raise std::out_of_range: callers keep within NumRows and GetRowColumnCount. GetEnum
// raises std::invalid_argument for a cell that names no value; every other typed read falls
// back to zero, false or its default instead of failing. Not thread-safe; short-lived.

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"

namespace Data {

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
    friend bool operator==(const Quaternion&, const Quaternion&) = default;
};

struct Colour {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    friend bool operator==(const Colour&, const Colour&) = default;
};

// The names an enumeration can be read by: specialise with a static
// `std::span<const std::pair<std::string_view, T>> Names()`.
template <class T>
struct EnumNames;

class TSVFileReader {
public:
    using Row = std::vector<std::string>;

    TSVFileReader(std::string_view text, bool hasTitleRow);

    int NumRows() const { return static_cast<int>(m_data.size()); }
    // The cell count of the first data row; 0 when there are none.
    int NumColumns() const { return m_data.empty() ? 0 : static_cast<int>(m_data.front().size()); }
    int GetRowColumnCount(int row) const;

    const std::string& GetString(int row, int column) const;
    // The cell under the header titled exactly `columnName` (the last such header); the empty
    // text, with a warning, when there is no title row or no such header.
    std::string GetString(int row, std::string_view columnName) const;
    // The cell under the cursor; the cursor then moves to the next cell, or to the start of
    // the next row after a row's last cell.
    std::string GetString();

    std::int32_t GetInt();
    float GetFloat();
    bool GetBool();
    Engine::Vector3 GetVector3();
    Quaternion GetQuaternion();
    Colour GetColour();
    template <class T>
        requires std::is_enum_v<T>
    T GetEnum();

    // Whether the cell under the cursor has no characters; the cursor stays.
    bool IsEmpty() const;
    void Reset();

    const std::vector<Row>& Data() const { return m_data; }
    void SetData(std::vector<Row> data) { m_data = std::move(data); }
    const std::optional<std::vector<std::string>>& ColumnHeaders() const { return m_columnHeaders; }
    void SetColumnHeaders(std::optional<std::vector<std::string>> headers) { m_columnHeaders = std::move(headers); }
    bool HasTitleRow() const { return m_hasTitleRow; }
    void SetHasTitleRow(bool hasTitleRow) { m_hasTitleRow = hasTitleRow; }
    int CurrentRow() const { return m_currentRow; }
    void SetCurrentRow(int row) { m_currentRow = row; }
    int CurrentColumn() const { return m_currentColumn; }
    void SetCurrentColumn(int column) { m_currentColumn = column; }

    // The conversions the typed readers use, open to callers that hold a cell already.
    static std::optional<std::int32_t> ParseInt(std::string_view text);
    static std::optional<float> ParseFloat(std::string_view text);
    // Trims Unicode white space at both ends of UTF-8 text.
    static std::string_view Trim(std::string_view text);

private:
    const std::string& CellAt(int row, int column) const;
    // Fills up to components.size() values from the comma-separated pieces of the next cell.
    void ReadComponents(std::span<float> components);

    std::vector<Row> m_data;
    std::optional<std::vector<std::string>> m_columnHeaders;
    bool m_hasTitleRow = false;
    int m_currentRow = 0;
    int m_currentColumn = 0;
};

template <class T>
    requires std::is_enum_v<T>
T TSVFileReader::GetEnum()
{
    const std::string cell = GetString();
    for (const auto& [name, value] : EnumNames<T>::Names()) {
        if (name == cell) {
            return value;
        }
    }
    using Underlying = std::underlying_type_t<T>;
    const std::string_view trimmed = Trim(cell);
    std::string_view digits = trimmed;
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    Underlying number{};
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (!digits.empty() && error == std::errc() && end == digits.data() + digits.size()) {
        return static_cast<T>(number);
    }
    throw std::invalid_argument("Requested value '" + cell + "' was not found.");
}

} // namespace Data
