// Arbitrary bytes become a composite format text and a few arguments of every kind, in
// the invariant or a named culture: StringUtils::Format must return or raise FormatError,
// nothing else, and never crash or allocate without bound.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "core/pools/FormatArg.h"
#include "core/pools/FormatError.h"
#include "core/pools/StringUtils.h"
#include "core/util/CultureInfo.h"

namespace FuzzTypes {

enum class Suit : std::uint8_t { Hearts, Spades };

const char* ToString(Suit suit)
{
    return suit == Suit::Hearts ? "Hearts" : "Spades";
}

} // namespace FuzzTypes

namespace {

using Quendle::Core::CultureInfo;
using Quendle::Core::FormatArg;

// The modulus gives every byte a culture: 4 % 3 is 1, so Spanish, and 6 % 3 is 0, so the invariant
// one. The statics are built once and outlive each input. A name that yields no culture falls back
// to the invariant one instead of stopping the run.
const CultureInfo& PickCulture(std::uint8_t choice)
{
    static const CultureInfo spanish = CultureInfo::FromName("es-ES").value_or(CultureInfo::Invariant());
    static const CultureInfo hindi = CultureInfo::FromName("hi-IN").value_or(CultureInfo::Invariant());
    switch (choice % 3) {
    case 1:
        return spanish;
    case 2:
        return hindi;
    default:
        return CultureInfo::Invariant();
    }
}

// Draws one number for the kind, then the bytes that kind needs. Text is stored in the caller's
// list first, so it outlives this call.
FormatArg MakeArg(FuzzedDataProvider& data, std::vector<std::string>& texts)
{
    switch (data.ConsumeIntegralInRange<int>(0, 11)) {
    case 0:
        return FormatArg(data.ConsumeIntegral<std::int64_t>());
    case 1:
        return FormatArg(data.ConsumeIntegral<std::uint64_t>());
    case 2:
        return FormatArg(data.ConsumeIntegral<std::int8_t>());
    case 3:
        return FormatArg(data.ConsumeIntegral<std::uint16_t>());
    case 4:
        return FormatArg(data.ConsumeFloatingPoint<double>());
    case 5:
        return FormatArg(data.ConsumeFloatingPoint<float>());
    case 6:
        return FormatArg(data.ConsumeBool());
    case 7:
        return FormatArg(static_cast<char>(data.ConsumeIntegral<std::uint8_t>()));
    case 8:
        return FormatArg(nullptr);
    case 9:
        return FormatArg(data.ConsumeBool() ? FuzzTypes::Suit::Hearts : FuzzTypes::Suit::Spades);
    case 10:
        return FormatArg(static_cast<std::int32_t>(data.ConsumeIntegral<std::int32_t>()));
    default:
        texts.push_back(data.ConsumeRandomLengthString(64));
        return FormatArg(texts.back());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    FuzzedDataProvider data(bytes, size);
    // Set anew for every input, so a result never depends on the culture an earlier input left
    // behind.
    CultureInfo::SetCurrent(PickCulture(data.ConsumeIntegral<std::uint8_t>()));
    const std::string format = data.ConsumeRandomLengthString(512);
    const int count = data.ConsumeIntegralInRange<int>(0, 4);
    std::vector<std::string> texts;
    // Room for the highest count drawn above. Without it, growing the vector could move earlier
    // strings away from arguments that refer to them; raise both numbers together.
    texts.reserve(4);
    std::vector<FormatArg> args;
    for (int i = 0; i < count; ++i) {
        args.push_back(MakeArg(data, texts));
    }
    try {
        const std::string text = Quendle::Core::StringUtils::Format(format, args);
        // The bound grows with the format's length alone, not with the number of arguments. An
        // empty format may give at most one character, and one of 3 characters at most 3 *
        // (c_maxAlignment + 400) + 1.
        if (text.size() > format.size() * (Quendle::Core::StringUtils::c_maxAlignment + 400) + 1) {
            std::abort();
        }
    } catch (const Quendle::Core::FormatError&) {
    }
    return 0;
}
