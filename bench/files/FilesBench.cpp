// Reading one entry of a 20,000-entry archive costs the same wherever the entry sits: names are found
// through the archive's cached name index. Prints the middle/first and last/first cost ratios.
#include "engine/content/ZipEntryReader.h"
#include "files/ZIP2.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

// Packs a generated folder into a temporary zip once, then times reads of single entries by name
// at the first, middle and last index. Archive() keeps the path in a function-local static, so the
// registered benchmark and the hand-timed loops share one file. main builds the archive and makes
// one read before the benchmarks run, which keeps compression and the index build out of their
// figures, and deletes the folder after the last read.
constexpr int ENTRY_COUNT = 20000;

std::string EntryName(int i)
{
    // Each folder holds 500 entries: entry 10000 becomes "folder20/entry10000.txt", and the last
    // one, 19999, lands in folder39.
    return "folder" + std::to_string(i / 500) + "/entry" + std::to_string(i) + ".txt";
}

const std::string& Archive()
{
    static const std::string path = []
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-files-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so it needs the writable buffer of a non-const
        // string.
        const std::string dir = ::mkdtemp(pattern.data());
        for (int i = 0; i < ENTRY_COUNT; ++i)
        {
            const std::string file = dir + "/src/" + EntryName(i);
            std::filesystem::create_directories(std::filesystem::path(file).parent_path());
            // Adding 100000 keeps the number six digits wide, so all entries have the same length.
            // The temporary stream closes at the end of the statement, before compress reads the
            // folder.
            std::ofstream(file) << "content of entry " << (100000 + i) << std::string(150, 'x');
        }
        Tessary::ZIP2::compress(dir + "/src", dir + "/big.zip", 6);
        std::filesystem::remove_all(dir + "/src");
        return dir + "/big.zip";
    }();
    return path;
}

void ReadEntry(benchmark::State& state)
{
    const std::string name = EntryName(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        auto bytes = engine::ZipEntryReader::ReadLogged(Archive(), name);
        if (!bytes)
            state.SkipWithError("entry missing");
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(ReadEntry)->Arg(0)->Arg(ENTRY_COUNT / 2)->Arg(ENTRY_COUNT - 1)->Unit(benchmark::kMillisecond);

double SecondsPerRead(int index)
{
    const std::string name = EntryName(index);
    constexpr int REPEAT = 5000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < REPEAT; ++i)
        benchmark::DoNotOptimize(engine::ZipEntryReader::ReadLogged(Archive(), name));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / REPEAT;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Building the zip here keeps its cost out of the index time measured next.
    Archive();
    // The first read builds the archive's name index; later reads find it in the cache.
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(engine::ZipEntryReader::ReadLogged(Archive(), EntryName(0)));
    const double indexing = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::RunSpecifiedBenchmarks();
    const double first = SecondsPerRead(0);
    const double middle = SecondsPerRead(ENTRY_COUNT / 2);
    const double last = SecondsPerRead(ENTRY_COUNT - 1);
    std::printf("ReadZipBytes of %d entries: first %.3f ms, middle %.3f ms, last %.3f ms\n", ENTRY_COUNT,
                first * 1e3, middle * 1e3, last * 1e3);
    std::printf("first read of the archive, building its index: %.3f ms\n", indexing * 1e3);
    std::printf("ratio middle/first %.2f, last/first %.2f (1.00 means independent of position)\n",
                middle / first, last / first);
    // The parent of big.zip is the folder mkdtemp made, so this removes both.
    std::filesystem::remove_all(std::filesystem::path(Archive()).parent_path());
    benchmark::Shutdown();
    return 0;
}
