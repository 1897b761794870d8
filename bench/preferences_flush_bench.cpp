// A flush of a store the size of a well-played game: 1,000 keys and one 50 KB text (the profile).
// The store folder is CITYDRIVE_BENCH_DIR or the current folder: /tmp may be memory, where a disk
// sync costs nothing.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include <fmt/format.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/io/preferences_store.h"

namespace {

namespace fs = std::filesystem;

using cd::bench::BenchDir;
using cd::bench::NoSyncFileOps;

// The key carries i, so the 1,000 names are all different: 334 integers (0, 3, ... 999), 333
// floats and 333 texts, a mix of the value types.
void Fill(cd::PreferencesStore& store) {
    for (int i = 0; i < 1000; ++i) {
        switch (i % 3) {
            case 0:
                store.SetInt(fmt::format("track_{}_complete", i), i);
                break;
            case 1:
                store.SetFloat(fmt::format("track_{}_best_time", i), i * 1.25f);
                break;
            default:
                store.SetString(fmt::format("setting_{}", i), fmt::format("value number {}", i));
                break;
        }
    }
    // Whole pieces of 48 characters are added until the text reaches 51,200, which takes 1,067
    // pieces and ends at 51,216.
    std::string profile;
    while (profile.size() < 50 * 1024) profile += R"({"id":12,"isAvailable":true,"rewardsWatched":3},)";
    store.SetString("Profile", profile);
}

void BM_PreferencesFlush(benchmark::State& state) {
    BenchDir dir{"prefs-bench"};
    cd::PreferencesStore store(dir.path() / "prefs.json");
    Fill(store);
    int n = 0;
    for (auto _ : state) {
        store.SetInt("counter", ++n);  // a flush of an unchanged store does nothing
        if (!store.Flush()) state.SkipWithError("flush failed");
    }
    // The size is taken once after the loop, outside the timing; the counter's extra digits change
    // it by a few bytes at most.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(store.Serialize().size()));
}
// Wall clock, because a flush mostly waits for the disk and processor time would leave that wait
// out.
BENCHMARK(BM_PreferencesFlush)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PreferencesFlushWithoutDiskSync(benchmark::State& state) {
    BenchDir dir{"prefs-bench"};
    // Declared before the store, so it is destroyed after it; the store is given only its address.
    NoSyncFileOps ops;
    cd::PreferencesStore store(dir.path() / "prefs.json", &ops);
    Fill(store);
    int n = 0;
    for (auto _ : state) {
        store.SetInt("counter", ++n);
        if (!store.Flush()) state.SkipWithError("flush failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(store.Serialize().size()));
}
BENCHMARK(BM_PreferencesFlushWithoutDiskSync)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PreferencesSerialize(benchmark::State& state) {
    // No path and no folder here: only the building of the text is measured.
    cd::PreferencesStore store;
    Fill(store);
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = store.Serialize();
        // Kept for the byte count because the text itself ends with the pass. The store does not
        // change, so the passes agree on the size.
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_PreferencesSerialize)->Unit(benchmark::kMicrosecond);

void BM_PreferencesLoad(benchmark::State& state) {
    BenchDir dir{"prefs-bench"};
    {
        // This store exists only to write the file and is gone before the loop, where each pass
        // constructs a new store on that file. Constructing and destroying that store is the timed
        // work.
        cd::PreferencesStore store(dir.path() / "prefs.json");
        Fill(store);
        store.Flush();
    }
    for (auto _ : state) {
        cd::PreferencesStore store(dir.path() / "prefs.json");
        benchmark::DoNotOptimize(store.Size());
    }
}
BENCHMARK(BM_PreferencesLoad)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
