/*
 * Hides a plain value behind a random XOR mask at construction and undoes the mask at each read.
 * The constructor turns the value into an unsigned integer of its own width and XORs it with draws
 * from one shared generator; Read reverses this, and conversion, text, equality and hashing of an
 * object all go through it. Comparison therefore sees plain values, and two objects with different
 * masks can be equal.
 */
#include "core/util/ObfuscatedValue.h"

#include "core/pools/StringUtils.h"

#include <bit>
#include <chrono>
#include <cmath>
#include <functional>
#include <random>
#include <type_traits>

namespace Quendle::Core {

namespace {

// minstd_rand draws lie in [1, 2^31 - 2]: non-negative and below 2^31 - 1.
std::minstd_rand& Generator()
{
    // Seeded from the clock at the first draw, then shared by every masked type.
    static std::minstd_rand s_random(
        static_cast<std::minstd_rand::result_type>(std::chrono::system_clock::now().time_since_epoch().count()));
    return s_random;
}

// Encodes one UTF-16 unit as one to three UTF-8 bytes: 0x20AC becomes E2 82 AC. Half of a
// surrogate pair has no UTF-8 form of its own, so it becomes U+FFFD.
std::string CharText(char16_t unit)
{
    char32_t code = unit;
    if (unit >= 0xD800 && unit <= 0xDFFF)
        code = 0xFFFD;
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

template <typename F>
bool FloatEquals(F a, F b)
{
    // Plain == is false for two not-a-numbers, hence the second test.
    return a == b || (std::isnan(a) && std::isnan(b));
}

template <typename F>
std::size_t FloatHash(F value)
{
    // +0 and -0 are equal, and so are all not-a-numbers: they hash alike.
    if (value == F(0))
        return 0;
    if (std::isnan(value))
        return std::hash<F>{}(std::numeric_limits<F>::quiet_NaN());
    return std::hash<F>{}(value);
}

} // namespace

std::uint32_t ObfuscatedValue::Draw()
{
    return static_cast<std::uint32_t>(Generator()());
}

bool ObfuscatedValue::BoxEquals(const ObfuscatedBox& a, const ObfuscatedBox& b)
{
    // Once the types are known to match, the std::get calls below cannot throw.
    if (a.index() != b.index())
        return false;
    if (const float* x = std::get_if<float>(&a))
        return FloatEquals(*x, std::get<float>(b));
    if (const double* x = std::get_if<double>(&a))
        return FloatEquals(*x, std::get<double>(b));
    return a == b;
}

std::size_t ObfuscatedValue::BoxHash(const ObfuscatedBox& value)
{
    return std::visit(
        [](auto plain) -> std::size_t {
            using P = decltype(plain);
            if constexpr (std::is_floating_point_v<P>)
                return FloatHash(plain);
            else
                return std::hash<P>{}(plain);
        },
        value);
}

template <typename P>
Obfuscated<P>::Obfuscated(P value)
{
    // One draw fills at most 31 bits, so a 64-bit mask takes two, one for each half.
    if constexpr (sizeof(Bits) == 8)
        m_mask = (static_cast<std::uint64_t>(Draw()) << 32) | Draw();
    else
        m_mask = static_cast<Bits>(Draw());
    Bits plain = 0;
    if constexpr (std::is_same_v<P, bool>)
        plain = value ? 1 : 0;
    else if constexpr (std::is_floating_point_v<P>)
        plain = std::bit_cast<Bits>(value);
    else
        plain = static_cast<Bits>(value);
    // A plain 5 under mask 3 is stored as 6, and 6 XOR 3 gives 5 again. The cast narrows the
    // result, because small types are widened to int by the XOR.
    m_value = static_cast<Bits>(plain ^ m_mask);
}

template <typename P>
P Obfuscated<P>::Read() const
{
    const Bits plain = static_cast<Bits>(m_value ^ m_mask);
    if constexpr (std::is_same_v<P, bool>) {
        // The whole byte is masked, but the constructor put in only 0 or 1, so that is what comes
        // back.
        return plain == 1;
    } else if constexpr (std::is_floating_point_v<P>) {
        // The buffer is mutable, so this const read still writes to the object.
        m_buffer = plain;
        return std::bit_cast<P>(m_buffer);
    } else {
        return static_cast<P>(plain);
    }
}

template <typename P>
std::string Obfuscated<P>::ToString() const
{
    const P plain = Read();
    if constexpr (std::is_same_v<P, bool>)
        return plain ? "True" : "False";
    else if constexpr (std::is_same_v<P, char16_t>)
        return CharText(plain);
    else if constexpr (std::is_same_v<P, std::uint8_t>)
        return StringUtils::Format("{0}", static_cast<std::int32_t>(plain));
    else
        return StringUtils::Format("{0}", plain);
}

template <typename P>
std::string Obfuscated<P>::ToString(std::string_view format) const
{
    // The format "X8" becomes the composite "{0:X8}".
    const std::string composite = "{0:" + std::string(format) + "}";
    if constexpr (std::is_same_v<P, bool> || std::is_same_v<P, char16_t>)
        return ToString();
    else if constexpr (std::is_same_v<P, std::uint8_t>)
        return StringUtils::Format(composite, static_cast<std::int32_t>(Read()));
    else
        return StringUtils::Format(composite, Read());
}

// The template bodies exist only in this source file, so a new value type needs a line here as
// well as its traits.
template class Obfuscated<bool>;
template class Obfuscated<std::uint8_t>;
template class Obfuscated<char16_t>;
template class Obfuscated<std::int32_t>;
template class Obfuscated<std::int64_t>;
template class Obfuscated<float>;
template class Obfuscated<double>;

} // namespace Quendle::Core
