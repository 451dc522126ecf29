#include "BenchMessageThread.h"
#include "app/KrManager.h"
#include "app/KrProcessor.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/tables/EmbeddedResources.h"
#include "engine/tables/FactoryPresets.h"
#include "library/KrLibraryManager.h"
#include <benchmark/benchmark.h>

namespace
{
constexpr int numPresets = 1000;
const char* const authors[] { "Quillon", "Orvane", "Mira Lund", "tess", "R. Okafor" };

// 1000 presets: copies of the factory presets, each with a name of its own, under five authors,
// one subfolder per author. Built once per process in the temporary folder.
class BenchLibrary
{
public:
    BenchLibrary()
    {
        folder.deleteRecursively();

        for (int i = 0; i < numPresets; ++i)
        {
            const auto& row = factoryPresetFiles[(size_t) i % factoryPresetFiles.size()];
            int size = 0;
            const auto* data = lookupEmbeddedResource (row.resourceName, size);
            const auto factoryName = factoryPresetName (row);
            const auto author = juce::String (authors[i % 5]);
            const auto name = factoryName + " " + juce::String (i);

            const auto text = juce::String::fromUTF8 (data, size)
                                  .replace ("name=\"" + factoryName + "\"", "name=\"" + name + "\"")
                                  .replace ("author=\"Quillon\"", "author=\"" + author + "\"");
            const auto file = folder.getChildFile (author).getChildFile (name + ".krvl");
            file.getParentDirectory().createDirectory();
            file.replaceWithText (text, false, false, nullptr);
            names.add (name);
        }
    }

    ~BenchLibrary() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velamor-bench-library");
    juce::StringArray names;
};

BenchLibrary& benchLibrary()
{
    static BenchLibrary instance;
    return instance;
}

// A program instance whose library is the benchmark's 1000 presets.
struct BenchInstance
{
    BenchInstance() { library.setLibraryPath (presets.folder); }

    const BenchMessageThread messages; // before the instance and gone after it
    BenchLibrary& presets = benchLibrary();
    KrProcessor processor;
    KrLibraryManager& library = processor.getManager().getLibraryManager();
};

// A full rescan of the 1000 presets, as each search text or file operation does.
void scanLibrary (benchmark::State& state)
{
    BenchInstance instance;
    auto& library = instance.library;

    for (auto _ : state)
        library.rescanPresets();

    if (library.getAllPresets().size() != (size_t) numPresets)
        state.SkipWithError ("not every preset was listed");

    state.SetItemsProcessed (state.iterations() * numPresets);
}

// Read under the callback lock, which the load job holds while it applies a preset.
bool modelHoldsScale (KrProcessor& processor, int scale)
{
    const juce::ScopedLock sl (processor.getCallbackLock());
    return processor.getManager().getChordsModel().getScale().getScaleIndex() == scale;
}

int factoryRowOf (const juce::String& name)
{
    for (size_t i = 0; i < factoryPresetFiles.size(); ++i)
        if (factoryPresetName (factoryPresetFiles[i]) == name)
            return (int) i;

    return -1;
}

// From the request, made on the message thread as a click in the preset list makes it, to the
// chords model holding the preset: the file lookup among the 1000, the job on the pool, the
// parse and the apply under the callback lock. Alternates between two presets whose scales
// differ (the blues scale and Japanese B), which tells when the model holds each.
void loadPreset (benchmark::State& state)
{
    BenchInstance instance;
    auto& presets = instance.presets;
    auto& processor = instance.processor;
    auto& library = instance.library;
    library.rescanPresets();

    const std::pair<int, int> rowsAndScales[] { { factoryRowOf ("Blues Roots"), 17 }, { factoryRowOf ("Komorebi Flow"), 49 } };
    int next = 0;

    for (auto _ : state)
    {
        const auto [row, scale] = rowsAndScales[next++ % 2];
        const auto name = presets.names[row];
        juce::MessageManager::callAsync ([&library, name] { library.loadPresetWithName (name); });

        while (! modelHoldsScale (processor, scale))
            std::this_thread::yield();
    }

    // Let the last completion arrive before the instance goes.
    while (library.getCurrentPresetName() != presets.names[rowsAndScales[(next - 1) % 2].first])
        std::this_thread::yield();
}
} // namespace

BENCHMARK (scanLibrary)->Unit (benchmark::kMillisecond);
BENCHMARK (loadPreset)->Unit (benchmark::kMillisecond);
