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

namespace
{
void writeHostilePreset (const juce::File& file, const juce::String& name, const juce::String& author,
                         const juce::String& description)
{
    juce::XmlElement root ("KrPresetTag");
    root.setAttribute ("plugin-version", "1.0.0");
    root.setAttribute ("name", name);
    root.setAttribute ("author", author);
    root.setAttribute ("favorite", 0);
    root.createNewChildElement ("description")->addTextElement (description);
    root.createNewChildElement ("chordsModel");
    root.writeTo (file);
}
} // namespace

BenchHostileLibrary::BenchHostileLibrary()
{
    constexpr int huge = 5 * 1024 * 1024;
    folder.deleteRecursively();
    folder.createDirectory();
    benchLibrary().folder.createSymbolicLink (folder.getChildFile ("ordinary"), true);

    const auto hugeName = juce::String::repeatedString ("n", huge);
    writeHostilePreset (folder.getChildFile ("long name.krvl"), hugeName, "Orvane", "about it");
    writeHostilePreset (folder.getChildFile ("long author.krvl"), "Long author", hugeName, "about it");
    writeHostilePreset (folder.getChildFile ("references.krvl"), juce::String::repeatedString ("&", huge / 5), "Orvane", "about it");
    writeHostilePreset (folder.getChildFile ("unbroken.krvl"), unbrokenName, "Orvane", juce::String::repeatedString ("w", huge));
    writeHostilePreset (folder.getChildFile ("words.krvl"), wordsName, "Orvane", juce::String::repeatedString ("word ", huge / 5));

    int size = 0;
    const auto* data = lookupEmbeddedResource (factoryPresetFiles[0].resourceName, size);
    folder.getChildFile ("cut.krvl").replaceWithData (data, (size_t) size / 2);
}

BenchHostileLibrary::~BenchHostileLibrary()
{
    folder.deleteRecursively();
}

BenchHostileLibrary& benchHostileLibrary()
{
    static BenchHostileLibrary instance;
    return instance;
}

namespace
{
void writeWithRootAttributes (const juce::File& file, const juce::String& attributes)
{
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream out (file);
    out.setPosition (0);
    out.truncate();
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<KrPresetTag " << attributes
        << " favorite=\"0\">\r\n  <description>d</description>\r\n  <chordsModel/>\r\n</KrPresetTag>\r\n";
}

void writeRandomBytes (const juce::File& file, int size)
{
    file.getParentDirectory().createDirectory();
    juce::MemoryBlock bytes ((size_t) size);
    juce::Random (31).fillBitsRandomly (bytes.getData(), bytes.getSize());
    file.replaceWithData (bytes.getData(), bytes.getSize());
}
} // namespace

BenchLargeFiles::BenchLargeFiles()
{
    constexpr int megabyte = 1024 * 1024;
    folder.deleteRecursively();
    writeWithRootAttributes (file (0), "name=\"" + juce::String::repeatedString ("n", 50 * megabyte) + "\"");
    writeRandomBytes (file (1), 50 * megabyte);
    writeWithRootAttributes (file (2), "name=\"" + juce::String::repeatedString ("n", 15 * megabyte) + "\"");
    writeRandomBytes (file (3), 15 * megabyte);
    writeWithRootAttributes (references(), "name=\"Hostile\" author=\"" + juce::String::repeatedString ("&amp;", 1000 * 1000) + "\"");
}

BenchLargeFiles::~BenchLargeFiles()
{
    folder.deleteRecursively();
}

BenchLargeFiles& benchLargeFiles()
{
    static BenchLargeFiles instance;
    return instance;
}
