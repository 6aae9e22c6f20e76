#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

// What a benchmark started that must end while the application still stands (an application's delegate and its
// windows): they run after the benchmarks, last added first.
inline std::vector<std::function<void()>>& benchTearDowns()
{
    static std::vector<std::function<void()>> tearDowns;
    return tearDowns;
}

inline void runBenchTearDowns()
{
    auto& tearDowns = benchTearDowns();
    while (!tearDowns.empty()) {
        const std::function<void()> tearDown = std::move(tearDowns.back());
        tearDowns.pop_back();
        tearDown();
    }
}

// Runs the benchmarks the command line selects, then their tear-downs; 1 for an argument it does not know.
inline int runBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    runBenchTearDowns();
    return 0;
}
