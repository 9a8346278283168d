#pragma once
// Shared text builders and composite formatting.
//
// StringUtils keeps a process-wide first-in first-out queue of text builders (std::string
// used as a growable buffer). Pop hands one out, Push gives it back cleared with its
// capacity kept. The queue may be used from any thread; a builder belongs to exactly one
// borrower between Pop and Push. SharedStringBuilderScope borrows on first use of Builder()
// and gives back when it is disposed or destroyed.
//
// Format fills a composite format text: "{index[,alignment][:formatSpec]}" is replaced by
// that argument rendered with the current culture (an absent argument renders as empty
// text; a positive alignment pads on the left, a negative one on the right), "{{" and "}}"
// stand for single braces. A text that does not parse, or an index beyond the arguments
// given, raises FormatError; the borrowed builder is back in the queue by then. Indexes
// and alignments are bounded (c_maxArgumentIndex, c_maxAlignment) so data can never make
// formatting allocate without limit.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/pools/FormatArg.h"
#include "core/pools/FormatError.h"

namespace Quendle::Core {

class StringUtils {
public:
    static constexpr int c_maxArgumentIndex = 9999;
    static constexpr int c_maxAlignment = 1024;

    // The oldest queued builder, or a new empty one when the queue is empty.
    static std::unique_ptr<std::string> Pop();
    // Clears the builder (capacity stays) and queues it; an empty pointer is ignored.
    static void Push(std::unique_ptr<std::string> builder);

    static std::string Format(std::string_view format, const FormatArg& arg0);
    static std::string Format(std::string_view format, const FormatArg& arg0, const FormatArg& arg1);
    static std::string Format(std::string_view format, const FormatArg& arg0, const FormatArg& arg1,
                              const FormatArg& arg2);
    static std::string Format(std::string_view format, std::span<const FormatArg> parameters);

    // Appends the filled format to a builder the caller holds; on FormatError the builder
    // keeps whatever was appended before the fault.
    static void AppendFormat(std::string& builder, std::string_view format, std::span<const FormatArg> parameters);
    static void AppendFormat(std::string& builder, std::string_view format,
                             std::span<const FormatArg* const> parameters);

    // The value with digits grouped by the current culture and no decimals ("{0:#,0}"); a
    // float is rounded to a whole number.
    static std::string FormatThousandSeperator(std::int64_t value);
    static std::string FormatThousandSeperator(float value);

    // Byte i is the hexadecimal pair at 2i (either case). An odd length raises
    // std::invalid_argument, a pair that is not hexadecimal FormatError.
    static std::vector<std::uint8_t> HexToByteArray(std::string_view hex);
};

class SharedStringBuilderScope {
public:
    SharedStringBuilderScope() = default;
    ~SharedStringBuilderScope() { Dispose(); }
    SharedStringBuilderScope(const SharedStringBuilderScope&) = delete;
    SharedStringBuilderScope& operator=(const SharedStringBuilderScope&) = delete;

    // The scope's builder, borrowed from the shared queue on first access.
    std::string& Builder();
    // The builder's current text (borrowing a builder first if the scope has none).
    std::string ToString();
    // Gives the builder back (nothing when none was borrowed) and forgets it.
    void Dispose();

private:
    std::unique_ptr<std::string> m_builder;
};

} // namespace Quendle::Core
