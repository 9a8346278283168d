// Extracting every entry of a 10 MB archive (8 MB of text-like data deflated to about 3 MB,
// and 7 MB of stored noise):
// our zip reader against Python's zipfile reading the same archive in one process (its own
// timing, interpreter start excluded). Both from memory.

#include "core/util/ZipFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The fixed seed makes the words and the noise repeatable from run to run. The script takes the
// output path as its only argument.
constexpr const char* c_make = R"PY(
import random, sys, zipfile
random.seed(3)
words = [bytes(random.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(random.randint(2, 9))) for _ in range(5000)]
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for i in range(16):
        text = b" ".join(random.choice(words) for _ in range(60000))[:512 * 1024]
        z.writestr("text/%02d.txt" % i, text, compress_type=zipfile.ZIP_DEFLATED)
    for i in range(14):
        z.writestr("noise/%02d.bin" % i, random.randbytes(512 * 1024), compress_type=zipfile.ZIP_STORED)
)PY";

// The file is read before the clock starts. The archive is reopened in every round, so reading its
// directory is part of the time, as it is in the C++ benchmark. The printed figure is the average
// in seconds for one round.
constexpr const char* c_time = R"PY(
import io, sys, time, zipfile
data = open(sys.argv[1], "rb").read()
rounds = int(sys.argv[2])
start = time.perf_counter()
for _ in range(rounds):
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        for info in z.infolist():
            z.read(info)
print((time.perf_counter() - start) / rounds)
)PY";

const std::filesystem::path& Folder()
{
    // The scripts and the archive are made once, on first use, and both benchmarks share them. The
    // process id in the folder name keeps two runs at the same time apart.
    static const std::filesystem::path s_folder = [] {
        const auto folder = std::filesystem::temp_directory_path() / ("zindle-bench-zip-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // Each stream is a temporary that closes at the end of its statement, so the script is
        // fully on disk before Python is started.
        std::ofstream(folder / "make.py") << c_make;
        std::ofstream(folder / "time.py") << c_time;
        const std::string command =
            "python3 '" + (folder / "make.py").string() + "' '" + (folder / "archive.zip").string() + "'";
        // A failure is only printed; ArchiveBytes then returns an empty vector if no archive was
        // written.
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "python3 could not write the archive\n");
        // A static object, so the folder is removed at normal process exit and not when the lambda
        // returns. It holds its own copy of the path because s_folder, finished later, is
        // destroyed earlier.
        static const struct Cleanup {
            std::filesystem::path folder;
            ~Cleanup() { std::filesystem::remove_all(folder); }
        } s_cleanup{folder};
        return folder;
    }();
    return s_folder;
}

std::vector<std::uint8_t> ArchiveBytes()
{
    std::ifstream in(Folder() / "archive.zip", std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void BM_ZipFileExtractAll(benchmark::State& state)
{
    const std::vector<std::uint8_t> bytes = ArchiveBytes();
    std::uint64_t total = 0;
    for (auto _ : state) {
        // Opened anew in each iteration, so parsing the directory is timed along with the
        // extraction.
        const Quendle::Core::ZipFile zip(bytes);
        // Reset each time, so after the loop it holds the unpacked size of one pass, which is then
        // multiplied by the number of iterations.
        total = 0;
        for (const auto& entry : zip.Entries()) {
            const bool ok = zip.Extract(entry, [&total](std::span<const std::uint8_t> chunk) {
                total += chunk.size();
                return true;
            });
            benchmark::DoNotOptimize(ok);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
    state.counters["archive_MB"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ZipFileExtractAll)->Unit(benchmark::kMillisecond);

void BM_PythonZipfileExtractAll(benchmark::State& state)
{
    // Asking for the folder here creates the archive before the loop, even when this benchmark
    // runs alone. The last argument makes the script average over 5 rounds.
    const std::string command =
        "python3 '" + (Folder() / "time.py").string() + "' '" + (Folder() / "archive.zip").string() + "' 5";
    for (auto _ : state) {
        double seconds = 0.0;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            if (std::fscanf(pipe, "%lf", &seconds) != 1)
                seconds = 0.0;
            ::pclose(pipe);
        }
        // The script's own figure is reported as the iteration's time, so starting Python and
        // reading the pipe are not counted. If no number could be read, the time is 0.
        state.SetIterationTime(seconds);
    }
}
// The count is fixed at 3 because each iteration starts an interpreter; that makes 15 extractions
// in all.
BENCHMARK(BM_PythonZipfileExtractAll)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
