#pragma once
// One stored datum: a type code and a payload of that type.
//
// Every durable datum of the system is held in the save store as a Value. A Value is built from
// a plain number, flag, code unit, decimal, date-time or text and never changes afterwards; it
// is a small value type, copied freely and safe to share between threads once built. Reading it
// back as its own type returns the payload; reading it as another type runs the general
// conversion, which raises OverflowError, FormatError or InvalidCastError when the payload
// cannot become that type (asking for the wrong type is the caller's mistake).
//
// Text is UTF-8. A text value may hold no text at all ("none"), which reads back as "".

#include "storage/DateTime.h"
#include "storage/Decimal.h"

#include <array>
#include <cstdint>
#include <locale>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace Quendle::Core::Storage {

// The standard type-code numbering. Object, DBNull and code 17 never occur in a Value; Byte
// occurs only as a tag in the save file.
enum class TypeCode : std::uint8_t {
    Empty = 0,
    Object = 1,
    DBNull = 2,
    Boolean = 3,
    Char = 4,
    SByte = 5,
    Byte = 6,
    Int16 = 7,
    UInt16 = 8,
    Int32 = 9,
    UInt32 = 10,
    Int64 = 11,
    UInt64 = 12,
    Single = 13,
    Double = 14,
    Decimal = 15,
    DateTime = 16,
    String = 18,
};

class ValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// The payload does not fit in the target's range.
class OverflowError : public ValueError {
public:
    using ValueError::ValueError;
};
// A text payload does not parse as the target type.
class FormatError : public ValueError {
public:
    using ValueError::ValueError;
};
// No conversion exists between the payload's type and the target.
class InvalidCastError : public ValueError {
public:
    using ValueError::ValueError;
};
// A value type was asked for with ToType<T>() on a value of another type.
class NullValueError : public ValueError {
public:
    using ValueError::ValueError;
};

// The types a Value can be built from, one per type code.
template <class T>
concept ValuePayloadType =
    std::is_same_v<T, bool> || std::is_same_v<T, char16_t> || std::is_same_v<T, DateTime> ||
    std::is_same_v<T, Decimal> || std::is_same_v<T, double> || std::is_same_v<T, std::int16_t> ||
    std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::int8_t> ||
    std::is_same_v<T, float> || std::is_same_v<T, std::string> || std::is_same_v<T, std::uint16_t> ||
    std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::uint64_t>;

// The types a Value can be read as: its payload types and the unsigned 8-bit number.
template <class T>
concept ValueTargetType = ValuePayloadType<T> || std::is_same_v<T, std::uint8_t>;

template <ValueTargetType T>
constexpr TypeCode TypeCodeOf()
{
    if constexpr (std::is_same_v<T, bool>) return TypeCode::Boolean;
    else if constexpr (std::is_same_v<T, char16_t>) return TypeCode::Char;
    else if constexpr (std::is_same_v<T, std::int8_t>) return TypeCode::SByte;
    else if constexpr (std::is_same_v<T, std::uint8_t>) return TypeCode::Byte;
    else if constexpr (std::is_same_v<T, std::int16_t>) return TypeCode::Int16;
    else if constexpr (std::is_same_v<T, std::uint16_t>) return TypeCode::UInt16;
    else if constexpr (std::is_same_v<T, std::int32_t>) return TypeCode::Int32;
    else if constexpr (std::is_same_v<T, std::uint32_t>) return TypeCode::UInt32;
    else if constexpr (std::is_same_v<T, std::int64_t>) return TypeCode::Int64;
    else if constexpr (std::is_same_v<T, std::uint64_t>) return TypeCode::UInt64;
    else if constexpr (std::is_same_v<T, float>) return TypeCode::Single;
    else if constexpr (std::is_same_v<T, double>) return TypeCode::Double;
    else if constexpr (std::is_same_v<T, Decimal>) return TypeCode::Decimal;
    else if constexpr (std::is_same_v<T, DateTime>) return TypeCode::DateTime;
    else return TypeCode::String;
}

class Value {
public:
    // No payload: the empty value, or a text value holding no text.
    using Payload = std::variant<std::monostate, bool, char16_t, std::int8_t, std::int16_t, std::uint16_t,
                                 std::int32_t, std::uint32_t, std::int64_t, std::uint64_t, float, double, Decimal,
                                 DateTime, std::string>;
    // The culture of the protocol conversions; none means the current (global) locale, which is
    // what every caller uses.
    using FormatProvider = const std::locale*;

    // Payload width in bytes by type code 0..17 (text has no fixed width and no entry).
    static const std::array<std::int32_t, 18>& Sizes();

    Value() = default;
    Value(bool value) : m_typeCode(TypeCode::Boolean), m_value(value) {}
    Value(char16_t value) : m_typeCode(TypeCode::Char), m_value(value) {}
    Value(DateTime value) : m_typeCode(TypeCode::DateTime), m_value(value) {}
    Value(Decimal value) : m_typeCode(TypeCode::Decimal), m_value(value) {}
    Value(double value) : m_typeCode(TypeCode::Double), m_value(value) {}
    Value(std::int16_t value) : m_typeCode(TypeCode::Int16), m_value(value) {}
    Value(std::int32_t value) : m_typeCode(TypeCode::Int32), m_value(value) {}
    Value(std::int64_t value) : m_typeCode(TypeCode::Int64), m_value(value) {}
    Value(long long value) : Value(static_cast<std::int64_t>(value)) {}
    Value(std::int8_t value) : m_typeCode(TypeCode::SByte), m_value(value) {}
    Value(float value) : m_typeCode(TypeCode::Single), m_value(value) {}
    Value(std::string value) : m_typeCode(TypeCode::String), m_value(std::move(value)) {}
    Value(std::string_view value) : Value(std::string(value)) {}
    // A null pointer makes a text value holding no text.
    Value(const char* value);
    Value(std::optional<std::string> value);
    Value(std::uint16_t value) : m_typeCode(TypeCode::UInt16), m_value(value) {}
    Value(std::uint32_t value) : m_typeCode(TypeCode::UInt32), m_value(value) {}
    Value(std::uint64_t value) : m_typeCode(TypeCode::UInt64), m_value(value) {}
    Value(unsigned long long value) : Value(static_cast<std::uint64_t>(value)) {}
    // There is no unsigned 8-bit value, and a plain char is neither a number nor a code unit:
    // both would otherwise be promoted silently to a 32-bit value.
    Value(std::uint8_t) = delete;
    Value(char) = delete;

    // The value built by the constructor whose parameter is exactly T; a type without one
    // (an unsigned 8-bit number, an enumeration, any object) does not compile.
    template <ValuePayloadType T>
    static Value Create(T value)
    {
        return Value(std::move(value));
    }

    TypeCode GetTypeCode() const { return m_typeCode; }
    const Payload& Data() const { return m_value; }
    // The text payload, to move from; none when the payload is not text.
    std::string* TextPayload() { return std::get_if<std::string>(&m_value); }

    // Reading: the payload when its type matches, otherwise the general conversion.
    operator bool() const { return Read<bool>(); }
    operator std::uint8_t() const { return Read<std::uint8_t>(); }
    operator char16_t() const { return Read<char16_t>(); }
    operator DateTime() const { return Read<DateTime>(); }
    operator Decimal() const { return Read<Decimal>(); }
    operator double() const { return Read<double>(); }
    operator std::int16_t() const { return Read<std::int16_t>(); }
    operator std::int32_t() const { return Read<std::int32_t>(); }
    operator std::int64_t() const { return Read<std::int64_t>(); }
    operator std::int8_t() const { return Read<std::int8_t>(); }
    operator float() const { return Read<float>(); }
    operator std::string() const { return Read<std::string>(); }
    operator std::uint16_t() const { return Read<std::uint16_t>(); }
    operator std::uint32_t() const { return Read<std::uint32_t>(); }
    operator std::uint64_t() const { return Read<std::uint64_t>(); }

    // The convertible protocol: always the general conversion.
    bool ToBoolean(FormatProvider provider) const { return Convert<bool>(provider); }
    std::uint8_t ToByte(FormatProvider provider) const { return Convert<std::uint8_t>(provider); }
    char16_t ToChar(FormatProvider provider) const { return Convert<char16_t>(provider); }
    DateTime ToDateTime(FormatProvider provider) const { return Convert<DateTime>(provider); }
    Decimal ToDecimal(FormatProvider provider) const { return Convert<Decimal>(provider); }
    double ToDouble(FormatProvider provider) const { return Convert<double>(provider); }
    std::int16_t ToInt16(FormatProvider provider) const { return Convert<std::int16_t>(provider); }
    std::int32_t ToInt32(FormatProvider provider) const { return Convert<std::int32_t>(provider); }
    std::int64_t ToInt64(FormatProvider provider) const { return Convert<std::int64_t>(provider); }
    std::int8_t ToSByte(FormatProvider provider) const { return Convert<std::int8_t>(provider); }
    float ToSingle(FormatProvider provider) const { return Convert<float>(provider); }
    std::string ToString(FormatProvider provider) const { return Convert<std::string>(provider); }
    std::uint16_t ToUInt16(FormatProvider provider) const { return Convert<std::uint16_t>(provider); }
    std::uint32_t ToUInt32(FormatProvider provider) const { return Convert<std::uint32_t>(provider); }
    std::uint64_t ToUInt64(FormatProvider provider) const { return Convert<std::uint64_t>(provider); }
    // The payload when `type` is the stored code, otherwise none; nothing is converted.
    std::optional<Payload> ToType(TypeCode type, FormatProvider provider) const;

    // The payload as T when T's code is the stored code. Otherwise a value type fails with
    // NullValueError and text gives none.
    template <ValuePayloadType T>
    auto ToType() const
    {
        if constexpr (std::is_same_v<T, std::string>) {
            if (m_typeCode != TypeCode::String || !std::holds_alternative<std::string>(m_value)) {
                return std::optional<std::string>();
            }
            return std::optional<std::string>(std::get<std::string>(m_value));
        } else {
            if (m_typeCode != TypeCodeOf<T>()) {
                throw NullValueError("stored value is not of the requested type");
            }
            return std::get<T>(m_value);
        }
    }

    // The text of a text value; none for every other type (this one does not convert).
    std::optional<std::string> ToString() const;

    // True when both payloads have the same type and are equal by that type's own equality, or
    // when neither has a payload. A 32-bit 5 and a 64-bit 5 differ.
    bool Equals(const Value& other) const;
    friend bool operator==(const Value& a, const Value& b) { return a.Equals(b); }

    // The general conversion of the payload to T.
    template <ValueTargetType T>
    T Convert(FormatProvider provider) const;

private:
    template <ValueTargetType T>
    T Read() const
    {
        if constexpr (std::is_same_v<T, std::uint8_t>) {
            return Convert<T>(nullptr);
        } else {
            if (m_typeCode == TypeCodeOf<T>() && std::holds_alternative<T>(m_value)) {
                return std::get<T>(m_value);
            }
            return Convert<T>(nullptr);
        }
    }

    TypeCode m_typeCode = TypeCode::Empty;
    Payload m_value;
};

extern template bool Value::Convert<bool>(FormatProvider) const;
extern template std::uint8_t Value::Convert<std::uint8_t>(FormatProvider) const;
extern template char16_t Value::Convert<char16_t>(FormatProvider) const;
extern template DateTime Value::Convert<DateTime>(FormatProvider) const;
extern template Decimal Value::Convert<Decimal>(FormatProvider) const;
extern template double Value::Convert<double>(FormatProvider) const;
extern template std::int16_t Value::Convert<std::int16_t>(FormatProvider) const;
extern template std::int32_t Value::Convert<std::int32_t>(FormatProvider) const;
extern template std::int64_t Value::Convert<std::int64_t>(FormatProvider) const;
extern template std::int8_t Value::Convert<std::int8_t>(FormatProvider) const;
extern template float Value::Convert<float>(FormatProvider) const;
extern template std::string Value::Convert<std::string>(FormatProvider) const;
extern template std::uint16_t Value::Convert<std::uint16_t>(FormatProvider) const;
extern template std::uint32_t Value::Convert<std::uint32_t>(FormatProvider) const;
extern template std::uint64_t Value::Convert<std::uint64_t>(FormatProvider) const;

} // namespace Quendle::Core::Storage
