/*
 * Writes preset libraries into the temporary folder for the benchmarks: renamed and re-authored
 * copies of the embedded factory presets, hostile files with huge or broken content, large
 * libraries of trimmed presets, and single oversized files. Each kind is built by the first call
 * to its accessor and kept for the process. Its destructor deletes its folder when the statics are
 * destroyed at exit. Asking for the hostile library builds the ordinary one too, because it links
 * to it.
 */
#include "BenchLibrary.h"
#include "engine/tables/EmbeddedResources.h"
#include "engine/tables/FactoryPresets.h"
#include <map>
#include <memory>

using tables::factoryPresetFiles;
using tables::factoryPresetName;
using tables::lookupEmbeddedResource;

namespace
{
// Preset i goes under authors[i % 5], so preset 7 goes under the third entry, and each author
// folder holds every fifth preset.
const char* const authors[] { "Quillon", "Orvane", "Mira Lund", "tess", "R. Okafor" };

// A library of each kind and count, built on first use and kept for the process.
template <typename Library>
Library& builtOnce (int count)
{
    // std::map keeps each entry in place as others are added, so a returned reference stays valid,
    // and the unique_ptr runs the library's destructor at exit.
    static std::map<int, std::unique_ptr<Library>> libraries;
    auto& library = libraries[count];

    if (library == nullptr)
        library = std::make_unique<Library> (count);

    return *library;
}
} // namespace

BenchLibrary::BenchLibrary (int count)
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile (count == numPresets ? juce::String ("velamor-bench-library") : "velamor-bench-library-" + juce::String (count)))
{
    // Clears what an earlier run left, so only this run's presets are listed.
    folder.deleteRecursively();

    for (int i = 0; i < count; ++i)
    {
        // Rows repeat once i passes the table's size, and appending i to the name keeps every name
        // unique.
        const auto& row = factoryPresetFiles[(size_t) i % factoryPresetFiles.size()];
        int size = 0;
        const auto* data = lookupEmbeddedResource (row.resourceName, size);
        const auto factoryName = factoryPresetName (row);
        const auto author = juce::String (authors[i % 5]);
        const auto name = factoryName + " " + juce::String (i);

        // Only the name attribute that reads exactly the factory name and the author attribute the
        // factory files carry are rewritten, and the rest of the document stays as it was.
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

BenchLibrary& benchLibrary (int count)
{
    return builtOnce<BenchLibrary> (count);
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
    // The ordinary library appears as a linked subfolder, built by this call if nothing has asked
    // for it yet, so the hostile files are listed beside its presets.
    benchLibrary().folder.createSymbolicLink (folder.getChildFile ("ordinary"), true);

    const auto hugeName = juce::String::repeatedString ("n", huge);
    writeHostilePreset (folder.getChildFile ("long name.krvl"), hugeName, "Orvane", "about it");
    writeHostilePreset (folder.getChildFile ("long author.krvl"), "Long author", hugeName, "about it");
    // The name is 1,048,576 ampersands, and the XML writer writes each one as a five-character
    // reference, so the name takes about 5 MB on disk.
    writeHostilePreset (folder.getChildFile ("references.krvl"), juce::String::repeatedString ("&", huge / 5), "Orvane", "about it");
    writeHostilePreset (folder.getChildFile ("unbroken.krvl"), unbrokenName, "Orvane", juce::String::repeatedString ("w", huge));
    writeHostilePreset (folder.getChildFile ("words.krvl"), wordsName, "Orvane", juce::String::repeatedString ("word ", huge / 5));

    int size = 0;
    const auto* data = lookupEmbeddedResource (factoryPresetFiles[0].resourceName, size);
    // Half of the first factory preset's bytes make a document that ends partway through.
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
// A factory preset with its chord set cut to the scale: a whole document the scan lists.
juce::String compactPresetText (int factoryRow)
{
    int size = 0;
    const auto* data = lookupEmbeddedResource (factoryPresetFiles[(size_t) factoryRow].resourceName, size);
    auto root = juce::parseXML (juce::String::fromUTF8 (data, size));

    // Keeps only the first child of the chord set: each removal shifts the rest down, so index 1
    // is always the next child to drop.
    if (auto* chords = root->getChildByName ("chordsModel"))
        while (chords->getNumChildElements() > 1)
            chords->removeChildElement (chords->getChildElement (1), true);

    return root->toString();
}

void writeWithRootAttributes (const juce::File& file, const juce::String& attributes)
{
    file.getParentDirectory().createDirectory();
    // FileOutputStream opens an existing file at its end, so moving to the start and truncating
    // makes the write replace any earlier content.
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
    // The fixed seed gives the same bytes on every run, so results can be compared between runs.
    juce::Random (31).fillBitsRandomly (bytes.getData(), bytes.getSize());
    file.replaceWithData (bytes.getData(), bytes.getSize());
}
} // namespace

BenchLargeLibrary::BenchLargeLibrary (int count, int folders)
    : numPresets (count),
      numFolders (folders),
      folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("velamor-bench-large-" + juce::String (count) + (folders == 100 ? juce::String() : "-in-" + juce::String (folders))))
{
    folder.deleteRecursively();
    juce::StringArray texts;

    // Each factory preset is parsed and trimmed once here, not once per copy.
    for (int row = 0; row < (int) factoryPresetFiles.size(); ++row)
        texts.add (compactPresetText (row));

    for (int i = 0; i < count; ++i)
    {
        const auto row = i % (int) factoryPresetFiles.size();
        const auto factoryName = factoryPresetName (factoryPresetFiles[(size_t) row]);
        const auto author = "Author " + juce::String (i % 100);
        const auto name = factoryName + " " + juce::String (i);
        const auto text = texts[row]
                              .replace ("name=\"" + factoryName + "\"", "name=\"" + name + "\"")
                              .replace ("author=\"Quillon\"", "author=\"" + author + "\"");
        // With more than 100 folders, set picks the author folder set % 100 and the subfolder set
        // / 100. With 200 folders, preset 150 has set 150 and lands in Author 50/Set 1, which
        // matches its author attribute because 150 % 100 is 50.
        const auto set = i % folders;
        const auto parent = folders > 100 ? folder.getChildFile ("Author " + juce::String (set % 100)).getChildFile ("Set " + juce::String (set / 100))
                                          : folder.getChildFile (author);
        const auto file = parent.getChildFile (name + ".krvl");

        // With 100 folders or a multiple of 100, parent index s is first reached at i equal to s,
        // so each folder is created once, not once per file.
        if (i < folders)
            parent.createDirectory();

        // The folder was emptied at construction, so each file is new and the stream writes it
        // from its start.
        juce::FileOutputStream out (file);
        out.writeText (text, false, false, nullptr);
    }
}

BenchLargeLibrary::~BenchLargeLibrary()
{
    folder.deleteRecursively();
}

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

BenchLargeLibrary& benchLargeLibrary (int count, int folders)
{
    // Uses the same once-per-key caching as builtOnce, keyed on both the count and the folder
    // count.
    static std::map<std::pair<int, int>, std::unique_ptr<BenchLargeLibrary>> libraries;
    auto& library = libraries[{ count, folders }];

    if (library == nullptr)
        library = std::make_unique<BenchLargeLibrary> (count, folders);

    return *library;
}

BenchLargeFiles& benchLargeFiles()
{
    static BenchLargeFiles instance;
    return instance;
}
