/*
 * Runs the editor's first-open measurement when its argument is the only one, and Google
 * Benchmark's registered benchmarks otherwise. In both cases the program runs under a scratch
 * HOME, which is deleted before it returns.
 */
#include "BenchScratchHome.h"
#include "EditorFirstOpen.h"
#include <JuceHeader.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>

int main (int argc, char** argv)
{
    if (argc == 2 && std::strcmp (argv[1], editorFirstOpenArgument) == 0)
    {
        const auto home = makeScratchHome ("velamor-bench");
        const auto status = runEditorFirstOpen();
        home.deleteRecursively();
        return status;
    }

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    const auto home = makeScratchHome ("velamor-bench");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    home.deleteRecursively();
    return 0;
}
