#include "EditorFirstOpen.h"
#include <JuceHeader.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>

namespace
{
// The processor resolves the user's folders and installs presets and a defaults file there:
// the benchmarks get a scratch home of their own, never the real one.
juce::File makeScratchHome()
{
    const auto* tmp = std::getenv ("TMPDIR");
    const juce::File base (tmp != nullptr && juce::File::isAbsolutePath (tmp) ? tmp : "/tmp");
    auto home = base.getChildFile ("velamor-bench-" + juce::String (juce::Time::getHighResolutionTicks()) + "-"
                                   + juce::String (juce::Random::getSystemRandom().nextInt (1000000)));
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    return home;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 2 && std::strcmp (argv[1], editorFirstOpenArgument) == 0)
    {
        const auto home = makeScratchHome();
        const auto status = runEditorFirstOpen();
        home.deleteRecursively();
        return status;
    }

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    const auto home = makeScratchHome();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    home.deleteRecursively();
    return 0;
}
