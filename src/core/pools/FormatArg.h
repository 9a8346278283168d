#pragma once
// One argument of a composite format: a small value that remembers what it was made from,
// so the formatter can render it in its default text form or with a format specifier.
//
// Made implicitly from bool, every integer type, float, double, char, text
// (const char*, std::string, std::string_view), nullptr (an absent value, rendered as
// empty text), and from any enum or other type that has a `ToString(value)` found by
// argument-dependent lookup (its text is taken when the argument is made; an enum keeps
// its number too, for the "D" and "X" specifications).
//
// Text made from an lvalue is referred to, not copied: such an argument must not outlive
// what it was made from (the logging and formatting calls only use arguments for the
// length of the call). Text from a temporary std::string, and any ToString result
// returned as std::string, is owned by the argument.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Quendle::Core {

namespace FormatArgDetail {

template <class T>
concept HasToString = requires(const T& value) {
    { ToString(value) } -> std::convertible_to<std::string_view>;
};

template <class T>
concept IntegerValue = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>
    && !std::same_as<T, wchar_t> && !std::same_as<T, char8_t> && !std::same_as<T, char16_t>
    && !std::same_as<T, char32_t>;

} // namespace FormatArgDetail

class FormatArg {
public:
    enum class Kind : std::uint8_t { Null, Bool, Signed, Unsigned, Single, Double, Char, Text, Enum };

    FormatArg() noexcept = default;
    FormatArg(std::nullptr_t) noexcept {}

    template <class T>
        requires std::same_as<T, bool>
    FormatArg(T value) noexcept : m_kind(Kind::Bool)
    {
        m_value.boolean = value;
    }

    template <FormatArgDetail::IntegerValue T>
    FormatArg(T value) noexcept : m_bits(static_cast<std::uint8_t>(sizeof(T) * 8))
    {
        if constexpr (std::is_signed_v<T>) {
            m_kind = Kind::Signed;
            m_value.signedValue = value;
        } else {
            m_kind = Kind::Unsigned;
            m_value.unsignedValue = value;
        }
    }

    template <class T>
        requires std::same_as<T, float>
    FormatArg(T value) noexcept : m_kind(Kind::Single)
    {
        m_value.single = value;
    }

    template <class T>
        requires std::same_as<T, double>
    FormatArg(T value) noexcept : m_kind(Kind::Double)
    {
        m_value.real = value;
    }

    template <class T>
        requires std::same_as<T, char>
    FormatArg(T value) noexcept : m_kind(Kind::Char)
    {
        m_value.character = value;
    }

    FormatArg(const char* text) noexcept
        : m_kind(text != nullptr ? Kind::Text : Kind::Null)
        , m_text(text != nullptr ? text : "")
    {
    }
    FormatArg(std::string_view text) noexcept : m_kind(Kind::Text), m_text(text) {}
    FormatArg(const std::string& text) noexcept : m_kind(Kind::Text), m_text(text) {}
    FormatArg(std::string&& text) noexcept : m_kind(Kind::Text), m_owned(std::move(text)), m_ownsText(true) {}

    template <class E>
        requires std::is_enum_v<E> && FormatArgDetail::HasToString<E>
    FormatArg(E value)
        : m_kind(Kind::Enum)
        , m_bits(static_cast<std::uint8_t>(sizeof(E) * 8))
    {
        m_value.signedValue = static_cast<std::int64_t>(static_cast<std::underlying_type_t<E>>(value));
        SetText(ToString(value));
    }

    template <class T>
        requires std::is_class_v<std::remove_cvref_t<T>> && FormatArgDetail::HasToString<std::remove_cvref_t<T>>
        && (!std::same_as<std::remove_cvref_t<T>, FormatArg>) && (!std::same_as<std::remove_cvref_t<T>, std::string>)
        && (!std::same_as<std::remove_cvref_t<T>, std::string_view>)
    FormatArg(T&& value) : m_kind(Kind::Text)
    {
        if constexpr (std::is_lvalue_reference_v<T>) {
            SetText(ToString(std::as_const(value)));
        } else {
            // A temporary's text may point into the temporary itself.
            m_owned = std::string(std::string_view(ToString(std::as_const(value))));
            m_ownsText = true;
        }
    }

    Kind GetKind() const noexcept { return m_kind; }
    bool IsNull() const noexcept { return m_kind == Kind::Null; }
    bool BoolValue() const noexcept { return m_value.boolean; }
    // Signed integers and enums; the integer types' width in bits is kept alongside.
    std::int64_t SignedValue() const noexcept { return m_value.signedValue; }
    std::uint64_t UnsignedValue() const noexcept { return m_value.unsignedValue; }
    int Bits() const noexcept { return m_bits; }
    float SingleValue() const noexcept { return m_value.single; }
    double DoubleValue() const noexcept { return m_value.real; }
    char CharValue() const noexcept { return m_value.character; }
    // Text arguments, and the name of an enum.
    std::string_view Text() const noexcept { return m_ownsText ? std::string_view(m_owned) : m_text; }

private:
    template <class S>
    void SetText(S&& text)
    {
        if constexpr (std::same_as<std::remove_cvref_t<S>, std::string> && !std::is_lvalue_reference_v<S>) {
            m_owned = std::move(text);
            m_ownsText = true;
        } else {
            m_text = std::string_view(text);
        }
    }

    union Value {
        bool boolean;
        std::int64_t signedValue;
        std::uint64_t unsignedValue;
        float single;
        double real;
        char character;
    };

    Kind m_kind = Kind::Null;
    std::uint8_t m_bits = 0;
    Value m_value{};
    std::string_view m_text;
    std::string m_owned;
    bool m_ownsText = false;
};

// Types the logging and formatting calls accept as arguments.
template <class T>
concept FormatArgument = std::constructible_from<FormatArg, const T&>;

} // namespace Quendle::Core
