// StringUtils::Format with one to four arguments, next to what a user would write instead
// without it: snprintf into a buffer, or std::to_chars pieces appended to a string. At
// exit the ratio of each Format case to both alternatives is printed.

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "core/pools/StringUtils.h"

namespace {

using Quendle::Core::FormatArg;
using Quendle::Core::StringUtils;

// Nanoseconds per iteration of the last run of each case, printed as ratios at exit.
struct Timings {
    // Keys are a method name plus the argument count, such as "Format3". A later run of the same
    // case overwrites the earlier figure.
    std::map<std::string, double> nanoseconds;

    // Runs when the static in AllTimings is destroyed at process exit, after the benchmarks have
    // finished, so every figure is in place by then.
    ~Timings()
    {
        std::printf("\nFormat / alternative (time ratio, lower is better for Format):\n");
        for (int args = 1; args <= 4; ++args) {
            const std::string n = std::to_string(args);
            // The [] lookup inserts 0 for a case that never ran, for example one left out by a
            // benchmark filter.
            const double format = nanoseconds["Format" + n];
            const double snprintf = nanoseconds["Snprintf" + n];
            const double toChars = nanoseconds["ToChars" + n];
            // Skips the line unless all three cases ran, which also keeps the divisions below away
            // from zero.
            if (format > 0 && snprintf > 0 && toChars > 0) {
                // With Format at 60 ns and snprintf at 40 ns this prints 1.50x. The space in place
                // of the plural "s" keeps the columns aligned.
                std::printf("  %d argument%s: %.2fx snprintf, %.2fx to_chars concatenation\n", args,
                            args == 1 ? " " : "s", format / snprintf, format / toChars);
            }
        }
    }
};

// Constructed on the first call and shared by all cases. Its destruction at exit is what prints
// the ratios.
Timings& AllTimings()
{
    static Timings timings;
    return timings;
}

// Times the whole loop with its own clock, because the ratios need the figure inside the program
// as well as in the library's report. The name must match one of the keys the Timings destructor
// looks up.
template <class Body>
void Measure(benchmark::State& state, const std::string& name, const Body& body)
{
    AllTimings();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(body());
    }
    // Taken before the map lookup below, so building and finding the key is not part of the
    // measured time.
    const auto elapsed = std::chrono::steady_clock::now() - start;
    AllTimings().nanoseconds[name]
        = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count())
        / static_cast<double>(state.iterations());
}

// A 64-bit value needs at most 20 characters, 19 digits and a sign, so 24 always hold it. No
// terminator is written; the end pointer gives the length.
void AppendInt(std::string& out, long value)
{
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    out.append(digits.data(), end);
}

// Rounds to two decimals, as %.2f does: 61.25 gives "61.25". The 64 characters have room for a
// sign, 60 integer digits, the point and the decimals.
void AppendFixed2(std::string& out, double value)
{
    std::array<char, 64> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed, 2).ptr;
    out.append(digits.data(), end);
}

std::string Snprintf(const char* format, auto... args)
{
    std::array<char, 128> buffer{};
    // The returned length excludes the terminator. The longest text made here, in the
    // four-argument case, is 41 characters.
    const int length = std::snprintf(buffer.data(), buffer.size(), format, args...);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

void BM_Format1(benchmark::State& state)
{
    // The three cases of a group must build the same text, here "Score: 12345", or their ratio
    // compares different work.
    Measure(state, "Format1", [] { return StringUtils::Format("Score: {0}", 12345); });
}
void BM_Snprintf1(benchmark::State& state)
{
    Measure(state, "Snprintf1", [] { return Snprintf("Score: %d", 12345); });
}
void BM_ToChars1(benchmark::State& state)
{
    Measure(state, "ToChars1", [] {
        std::string out = "Score: ";
        AppendInt(out, 12345);
        return out;
    });
}

void BM_Format2(benchmark::State& state)
{
    Measure(state, "Format2", [] { return StringUtils::Format("{0} scored {1}", "Alice", 12345); });
}
void BM_Snprintf2(benchmark::State& state)
{
    Measure(state, "Snprintf2", [] { return Snprintf("%s scored %d", "Alice", 12345); });
}
void BM_ToChars2(benchmark::State& state)
{
    Measure(state, "ToChars2", [] {
        std::string out = "Alice";
        out += " scored ";
        AppendInt(out, 12345);
        return out;
    });
}

void BM_Format3(benchmark::State& state)
{
    Measure(state, "Format3", [] { return StringUtils::Format("{0} scored {1} in {2:F2}s", "Alice", 12345, 61.25); });
}
void BM_Snprintf3(benchmark::State& state)
{
    Measure(state, "Snprintf3", [] { return Snprintf("%s scored %d in %.2fs", "Alice", 12345, 61.25); });
}
void BM_ToChars3(benchmark::State& state)
{
    Measure(state, "ToChars3", [] {
        std::string out = "Alice";
        out += " scored ";
        AppendInt(out, 12345);
        out += " in ";
        AppendFixed2(out, 61.25);
        out += 's';
        return out;
    });
}

void BM_Format4(benchmark::State& state)
{
    Measure(state, "Format4", [] {
        // The array is built inside the lambda, so converting the four arguments to FormatArg
        // counts towards the time.
        const std::array<FormatArg, 4> args{"Alice", 12345, 61.25, 42};
        return StringUtils::Format("{0} scored {1,8} in {2:F2}s, rank {3:D3}", args);
    });
}
void BM_Snprintf4(benchmark::State& state)
{
    // %8d pads 12345 to "   12345" and %03d turns 42 into "042", matching {1,8} and {3:D3} above.
    Measure(state, "Snprintf4", [] { return Snprintf("%s scored %8d in %.2fs, rank %03d", "Alice", 12345, 61.25, 42); });
}
void BM_ToChars4(benchmark::State& state)
{
    Measure(state, "ToChars4", [] {
        std::string out = "Alice";
        out += " scored ";
        // The number goes into its own string first, because its length must be known before the
        // padding is written.
        std::string score;
        AppendInt(score, 12345);
        // "12345" has 5 characters, so 3 spaces go in front. The test stops the unsigned
        // subtraction from wrapping to a huge count when the number is wider than 8.
        out.append(score.size() < 8 ? 8 - score.size() : 0, ' ');
        out += score;
        out += " in ";
        AppendFixed2(out, 61.25);
        out += "s, rank ";
        std::string rank;
        AppendInt(rank, 42);
        // "42" gets one zero, giving "042"; three digits or more get none.
        out.append(rank.size() < 3 ? 3 - rank.size() : 0, '0');
        out += rank;
        return out;
    });
}

BENCHMARK(BM_Format1);
BENCHMARK(BM_Snprintf1);
BENCHMARK(BM_ToChars1);
BENCHMARK(BM_Format2);
BENCHMARK(BM_Snprintf2);
BENCHMARK(BM_ToChars2);
BENCHMARK(BM_Format3);
BENCHMARK(BM_Snprintf3);
BENCHMARK(BM_ToChars3);
BENCHMARK(BM_Format4);
BENCHMARK(BM_Snprintf4);
BENCHMARK(BM_ToChars4);

} // namespace
