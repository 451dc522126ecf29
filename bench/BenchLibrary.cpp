#include "BenchLibrary.h"
#include "engine/tables/EmbeddedResources.h"
#include "engine/tables/FactoryPresets.h"

using tables::factoryPresetFiles;
using tables::factoryPresetName;
using tables::lookupEmbeddedResource;

namespace
{
const char* const authors[] { "Quillon", "Orvane", "Mira Lund", "tess", "R. Okafor" };
}

BenchLibrary::BenchLibrary()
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

BenchLibrary::~BenchLibrary()
{
    folder.deleteRecursively();
}

BenchLibrary& benchLibrary()
{
    static BenchLibrary instance;
    return instance;
}
