#pragma once
// Masked values: small immutable objects that keep one plain value in memory only as the
// value XOR a mask drawn when the object is made, so the plain bit pattern never sits in
// the object's value field. Reading gives the plain value back; conversions both ways let
// the objects stand in for plain values.
//
// This is obfuscation against casual memory inspection, not protection: masks come from a
// clock-seeded generator whose draws are below 2^31 - 1, so bit 31 of every 32-bit mask
// (and bits 31 and 63 of every 64-bit one) is clear, and the sign bit of an int, a long, a
// float or a double is never masked. Reading a float or a double leaves the plain value in
// a scratch buffer of the object. Equality and hashing follow the plain value and its type:
// an ObfuscatedInt holding 5 equals a boxed int 5 but not an ObfuscatedLong 5. The shared
// generator is not locked: make these on the main thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace Quendle::Core {

enum class ObfuscatedType { Bool, Byte, Char, Int, Long, Float, Double };

// A plain value of one of the member types, kept with its type.
using ObfuscatedBox = std::variant<bool, std::uint8_t, char16_t, std::int32_t, std::int64_t, float, double>;

class ObfuscatedValue {
public:
    virtual ~ObfuscatedValue() = default;

    virtual ObfuscatedType GetContainedType() const = 0;
    virtual ObfuscatedBox Get() const = 0;
    virtual std::string ToString() const = 0;

    bool Equals(const ObfuscatedValue& other) const { return BoxEquals(Get(), other.Get()); }
    bool Equals(const ObfuscatedBox& other) const { return BoxEquals(Get(), other); }
    std::size_t GetHashCode() const { return BoxHash(Get()); }

    // Typed equality of plain values; not-a-number equals itself, as the platform's own
    // Equals does.
    static bool BoxEquals(const ObfuscatedBox& a, const ObfuscatedBox& b);
    static std::size_t BoxHash(const ObfuscatedBox& value);

protected:
    ObfuscatedValue() = default;
    // One draw of the shared generator: a non-negative value below 2^31 - 1.
    static std::uint32_t Draw();
};

namespace detail {
template <typename P>
struct ObfuscatedTraits;
template <> struct ObfuscatedTraits<bool> { using Bits = std::uint8_t; static constexpr ObfuscatedType Type = ObfuscatedType::Bool; };
template <> struct ObfuscatedTraits<std::uint8_t> { using Bits = std::uint8_t; static constexpr ObfuscatedType Type = ObfuscatedType::Byte; };
template <> struct ObfuscatedTraits<char16_t> { using Bits = std::uint16_t; static constexpr ObfuscatedType Type = ObfuscatedType::Char; };
template <> struct ObfuscatedTraits<std::int32_t> { using Bits = std::uint32_t; static constexpr ObfuscatedType Type = ObfuscatedType::Int; };
template <> struct ObfuscatedTraits<std::int64_t> { using Bits = std::uint64_t; static constexpr ObfuscatedType Type = ObfuscatedType::Long; };
template <> struct ObfuscatedTraits<float> { using Bits = std::uint32_t; static constexpr ObfuscatedType Type = ObfuscatedType::Float; };
template <> struct ObfuscatedTraits<double> { using Bits = std::uint64_t; static constexpr ObfuscatedType Type = ObfuscatedType::Double; };
} // namespace detail

template <typename P>
class Obfuscated final : public ObfuscatedValue {
public:
    using Bits = typename detail::ObfuscatedTraits<P>::Bits;

    Obfuscated(P value); // NOLINT: stands in for the plain value
    operator P() const { return Read(); } // NOLINT

    ObfuscatedType GetContainedType() const override { return detail::ObfuscatedTraits<P>::Type; }
    ObfuscatedBox Get() const override { return Read(); }
    // The platform's text of the plain value: "True"/"False", the character itself, numbers
    // as composite formatting writes them.
    std::string ToString() const override;
    // The plain value through a format string ("X8", "N2"...). A byte is formatted
    // as a 32-bit integer; bool and char have no formats and give their plain text.
    std::string ToString(std::string_view format) const;

    // The stored fields, for inspection.
    Bits MaskedBits() const noexcept { return m_value; }
    Bits MaskBits() const noexcept { return m_mask; }
    // The last plain bit pattern read (floats only keep one; 0 for the others).
    Bits BufferBits() const noexcept { return m_buffer; }

private:
    P Read() const;

    Bits m_value;
    mutable Bits m_buffer = 0;
    Bits m_mask;
};

using ObfuscatedBool = Obfuscated<bool>;
using ObfuscatedByte = Obfuscated<std::uint8_t>;
using ObfuscatedChar = Obfuscated<char16_t>;
using ObfuscatedInt = Obfuscated<std::int32_t>;
using ObfuscatedLong = Obfuscated<std::int64_t>;
using ObfuscatedFloat = Obfuscated<float>;
using ObfuscatedDouble = Obfuscated<double>;

extern template class Obfuscated<bool>;
extern template class Obfuscated<std::uint8_t>;
extern template class Obfuscated<char16_t>;
extern template class Obfuscated<std::int32_t>;
extern template class Obfuscated<std::int64_t>;
extern template class Obfuscated<float>;
extern template class Obfuscated<double>;

} // namespace Quendle::Core
