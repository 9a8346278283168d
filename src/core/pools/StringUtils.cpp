/*
 * Builds text from composite format strings such as "{0,5:X}" and recycles the string buffers used
 * for it. The Format overloads borrow a builder through SharedStringBuilderScope, AppendFormat
 * passes the work to AppendComposite, and the finished text is copied out. Idle builders wait in
 * one process-wide queue guarded by a mutex, while formatting itself runs outside the lock.
 * Malformed formats throw FormatError. HexToByteArray stands apart and uses none of these buffers.
 */
#include "core/pools/StringUtils.h"

#include <array>
#include <mutex>
#include <stdexcept>

#include "core/pools/ValueFormatter.h"
#include "core/util/CultureInfo.h"

namespace Quendle::Core {
namespace {

// A first-in first-out ring of idle builders. A ring rather than a deque: a deque frees
// and allocates a node every few dozen cycles even when only one builder circulates.
struct BuilderQueue {
    // The queue's methods do not lock; Pop and Push hold this mutex around each call.
    std::mutex mutex;
    std::vector<std::unique_ptr<std::string>> slots;
    // The idle builders occupy slots (head + i) % slots.size() for i below count, oldest first;
    // the other slots hold null.
    std::size_t head = 0;
    std::size_t count = 0;

    BuilderQueue() : slots(4) { Enqueue(std::make_unique<std::string>()); }

    void Enqueue(std::unique_ptr<std::string> builder)
    {
        // A full ring doubles and is unrolled so the oldest builder lands in slot 0. With 4 slots
        // and head 3, slots 3, 0, 1, 2 move to 0 to 3, and the new builder goes into slot 4 of 8.
        if (count == slots.size()) {
            std::vector<std::unique_ptr<std::string>> grown(slots.size() * 2);
            for (std::size_t i = 0; i < count; ++i) {
                grown[i] = std::move(slots[(head + i) % slots.size()]);
            }
            slots = std::move(grown);
            head = 0;
        }
        slots[(head + count) % slots.size()] = std::move(builder);
        ++count;
    }

    std::unique_ptr<std::string> Dequeue()
    {
        if (count == 0) {
            return nullptr;
        }
        std::unique_ptr<std::string> builder = std::move(slots[head]);
        head = (head + 1) % slots.size();
        --count;
        return builder;
    }
};

BuilderQueue& SharedStringBuilders()
{
    // Created on first use; the language makes this initialization happen once even when several
    // threads arrive together.
    static BuilderQueue queue;
    return queue;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

void SkipBlanks(std::string_view format, std::size_t& i)
{
    while (i < format.size() && format[i] == ' ') {
        ++i;
    }
}

// Reads the digits at i, refusing values above `limit`.
int ReadBounded(std::string_view format, std::size_t& i, int limit, const char* what)
{
    if (i >= format.size() || !IsDigit(format[i])) {
        throw FormatError(std::string("Input string was not in a correct format: expected ") + what);
    }
    int value = 0;
    while (i < format.size() && IsDigit(format[i])) {
        value = value * 10 + (format[i] - '0');
        // Checking after each digit stops the loop before value can overflow, however long the run
        // of digits is. With a limit of 99, "1234" is refused at 123.
        if (value > limit) {
            throw FormatError(std::string("Input string was not in a correct format: ") + what + " too large");
        }
        ++i;
    }
    return value;
}

std::size_t CodePointCount(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte character
        // such as C3 A9 counts once.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

// Copies literal text up to the next brace, then handles a doubled brace or one item made of
// index, optional alignment and optional format. For "{0,-6:X}" the index is 0, the alignment -6
// and the spec "X"; a value that formats as "FF" is followed by four spaces. On a throw, what was
// appended so far stays in out.
template <class ArgAt>
void AppendComposite(std::string& out, std::string_view format, std::size_t argCount, const ArgAt& argAt)
{
    const CultureInfo& culture = CultureInfo::Current();
    std::size_t i = 0;
    const std::size_t n = format.size();
    while (i < n) {
        std::size_t brace = i;
        while (brace < n && format[brace] != '{' && format[brace] != '}') {
            ++brace;
        }
        if (brace == n) {
            out.append(format.substr(i));
            return;
        }
        out.append(format.substr(i, brace - i));
        i = brace;
        if (format[i] == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            throw FormatError("Input string was not in a correct format: unmatched '}'");
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        ++i;
        const int index = ReadBounded(format, i, StringUtils::c_maxArgumentIndex, "an argument index");
        SkipBlanks(format, i);
        int alignment = 0;
        if (i < n && format[i] == ',') {
            ++i;
            SkipBlanks(format, i);
            const bool left = i < n && format[i] == '-';
            if (left) {
                ++i;
            }
            alignment = ReadBounded(format, i, StringUtils::c_maxAlignment, "an alignment");
            if (left) {
                alignment = -alignment;
            }
            SkipBlanks(format, i);
        }
        std::string_view spec;
        if (i < n && format[i] == ':') {
            const std::size_t specStart = i + 1;
            std::size_t end = specStart;
            // A format spec runs to the first closing brace and cannot contain braces, so an
            // opening brace inside it is an error.
            while (end < n && format[end] != '{' && format[end] != '}') {
                ++end;
            }
            if (end == n || format[end] == '{') {
                throw FormatError("Input string was not in a correct format: unterminated format item");
            }
            spec = format.substr(specStart, end - specStart);
            i = end;
        }
        if (i >= n || format[i] != '}') {
            throw FormatError("Input string was not in a correct format: unterminated format item");
        }
        ++i;
        // The index is checked after the whole item has been read, so a malformed item is reported
        // as such even if its index is also out of range.
        if (static_cast<std::size_t>(index) >= argCount) {
            throw FormatError("Index (zero based) must be greater than or equal to zero and less than the size of "
                              "the argument list");
        }
        // Remembering where the value begins lets the padding measure this value alone and insert
        // spaces in front of it.
        const std::size_t start = out.size();
        ValueFormatter::Append(out, argAt(static_cast<std::size_t>(index)), spec, culture);
        if (alignment != 0) {
            const std::size_t width = static_cast<std::size_t>(alignment < 0 ? -alignment : alignment);
            // Width is counted in code points, not bytes, so text beyond ASCII lines up too. A
            // value already as wide as asked is never cut.
            const std::size_t length = CodePointCount(std::string_view(out).substr(start));
            if (length < width) {
                if (alignment > 0) {
                    out.insert(start, width - length, ' ');
                } else {
                    out.append(width - length, ' ');
                }
            }
        }
    }
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // -1 marks a character that is not a hex digit; HexToByteArray tests for it.
    return -1;
}

} // namespace

std::unique_ptr<std::string> StringUtils::Pop()
{
    BuilderQueue& queue = SharedStringBuilders();
    std::unique_ptr<std::string> builder;
    {
        // The lock covers only the dequeue; when the queue was empty, the new string is allocated
        // after it is released.
        std::lock_guard lock(queue.mutex);
        builder = queue.Dequeue();
    }
    return builder ? std::move(builder) : std::make_unique<std::string>();
}

void StringUtils::Push(std::unique_ptr<std::string> builder)
{
    if (!builder) {
        return;
    }
    // Builders are emptied before they are queued, so Pop hands out empty ones and the clearing
    // stays outside the lock.
    builder->clear();
    BuilderQueue& queue = SharedStringBuilders();
    std::lock_guard lock(queue.mutex);
    queue.Enqueue(std::move(builder));
}

void StringUtils::AppendFormat(std::string& builder, std::string_view format, std::span<const FormatArg> parameters)
{
    AppendComposite(builder, format, parameters.size(),
                    [parameters](std::size_t index) -> const FormatArg& { return parameters[index]; });
}

void StringUtils::AppendFormat(std::string& builder, std::string_view format,
                               std::span<const FormatArg* const> parameters)
{
    AppendComposite(builder, format, parameters.size(),
                    [parameters](std::size_t index) -> const FormatArg& { return *parameters[index]; });
}

std::string StringUtils::Format(std::string_view format, std::span<const FormatArg> parameters)
{
    SharedStringBuilderScope scope;
    AppendFormat(scope.Builder(), format, parameters);
    return scope.ToString();
}

std::string StringUtils::Format(std::string_view format, const FormatArg& arg0)
{
    // Pointers to the arguments are gathered instead of copies; they need to last only until this
    // call returns.
    const std::array<const FormatArg*, 1> args{&arg0};
    SharedStringBuilderScope scope;
    AppendFormat(scope.Builder(), format, args);
    return scope.ToString();
}

std::string StringUtils::Format(std::string_view format, const FormatArg& arg0, const FormatArg& arg1)
{
    const std::array<const FormatArg*, 2> args{&arg0, &arg1};
    SharedStringBuilderScope scope;
    AppendFormat(scope.Builder(), format, args);
    return scope.ToString();
}

std::string StringUtils::Format(std::string_view format, const FormatArg& arg0, const FormatArg& arg1,
                                const FormatArg& arg2)
{
    const std::array<const FormatArg*, 3> args{&arg0, &arg1, &arg2};
    SharedStringBuilderScope scope;
    AppendFormat(scope.Builder(), format, args);
    return scope.ToString();
}

std::string StringUtils::FormatThousandSeperator(std::int64_t value)
{
    return Format("{0:#,0}", value);
}

std::string StringUtils::FormatThousandSeperator(float value)
{
    return Format("{0:#,0}", value);
}

std::vector<std::uint8_t> StringUtils::HexToByteArray(std::string_view hex)
{
    if (hex.size() % 2 != 0) {
        throw std::invalid_argument("The hexadecimal text has an odd number of characters");
    }
    std::vector<std::uint8_t> bytes(hex.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Each byte takes two characters, high digit first, in either case: "0aFF" gives 10 and
        // 255. Empty text gives an empty vector.
        const int high = HexValue(hex[2 * i]);
        const int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) {
            throw FormatError("Could not find any recognizable digits in \"" + std::string(hex.substr(2 * i, 2)) + "\"");
        }
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return bytes;
}

std::string& SharedStringBuilderScope::Builder()
{
    // The builder is fetched on first use, so a scope that never touches it takes nothing from the
    // queue.
    if (!m_builder) {
        m_builder = StringUtils::Pop();
    }
    return *m_builder;
}

std::string SharedStringBuilderScope::ToString()
{
    // Returns a copy, so the builder keeps its text and its storage can go back to the queue.
    return Builder();
}

void SharedStringBuilderScope::Dispose()
{
    if (m_builder) {
        // Moving the builder out leaves the member null, so a second Dispose does nothing and a
        // later Builder call fetches another.
        StringUtils::Push(std::move(m_builder));
    }
}

} // namespace Quendle::Core
