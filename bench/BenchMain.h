// The main of a benchmark program that keeps a running program in a static: the program has to
// stop before main returns, since at exit the platform's own statics (the message queue among
// them) may be destroyed before it, and its last frames still use them.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>

namespace bxbench {

// Runs the benchmarks the command line names, then `stop`; the program's exit status.
inline int RunBenchmarks(int argc, char** argv, const std::function<void()>& stop)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stop();
    return 0;
}

}  // namespace bxbench
