#include "support/LibraryTestSupport.h"
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

// File names are whatever bytes the file system holds: names written in Latin-1 or Windows-1252,
// or cut inside a character, are no UTF-8. The program lists, opens and names such files without
// stepping past the bytes of their names.
namespace
{
using testing_support::LibraryFixture;

const std::vector<std::string> brokenNames {
    "Caf\xe9.krvl",                  // Latin-1
    "Price 100\x80.krvl",            // Windows-1252
    "\x80\x80\x80\x80 leading.krvl", // continuation bytes alone
    "cut at the end\xf1",            // a lead byte without its sequence
    "cut\xe2\x82",                   // a sequence cut short
    "\xc0\x80 overlong.krvl",        // an overlong form of NUL
    "\xed\xa0\x80 surrogate.krvl",   // a surrogate
    "\xf4\x90\x80\x80 beyond",       // beyond Unicode
    "\xf8\x88\x80\x80\x80 five",     // a five-byte form
    "plain.krvl",
};

void createFileNamed (const juce::File& folder, const std::string& name, const std::string& content)
{
    const auto path = folder.getFullPathName().toStdString() + "/" + name;
    const auto fd = ::open (path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE (fd, 0) << name;
    EXPECT_EQ (::write (fd, content.data(), content.size()), (ssize_t) content.size());
    ::close (fd);
}
} // namespace

// A string made of a name's bytes (as the framework's folder listing makes it) keeps them, and
// every step through it, forwards or back, lands inside them and agrees with the others.
TEST (BrokenFileNames, StringsStepThroughTheirBytesAndKeepThem)
{
    for (const auto& name : brokenNames)
    {
        SCOPED_TRACE (juce::String::toHexString (name.data(), (int) name.size()));
        const juce::String text { juce::CharPointer_UTF8 (name.c_str()) };
        const auto* start = text.toRawUTF8();
        const auto* end = start + name.size();

        EXPECT_EQ (std::string (start), name);
        EXPECT_EQ (text.getNumBytesAsUTF8(), name.size());

        std::vector<const char*> forwards;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            forwards.push_back (p.getAddress());
            ASSERT_LT (p.getAddress(), end);
        }

        EXPECT_EQ (forwards.size(), text.length());

        std::vector<const char*> backwards;

        for (auto p = juce::CharPointer_UTF8 (end); p.getAddress() > start;)
        {
            --p;
            backwards.insert (backwards.begin(), p.getAddress());
            ASSERT_GE (p.getAddress(), start);
        }

        EXPECT_EQ (backwards, forwards);

        auto decoded = text.getCharPointer();

        for (size_t i = 0; i < forwards.size(); ++i)
        {
            EXPECT_EQ (decoded.getAddress(), forwards[i]);
            EXPECT_NE (decoded.getAndAdvance(), 0) << i;
        }

        for (int i = 0; i <= text.length(); ++i)
        {
            const auto rest = text.substring (i);
            EXPECT_EQ (name.substr (name.size() - rest.getNumBytesAsUTF8()), std::string (rest.toRawUTF8())) << i;
        }

        const auto file = juce::File ("/somewhere").getChildFile (text);
        EXPECT_EQ (std::string (file.getFileName().toRawUTF8()), name);
        EXPECT_EQ (name.rfind (file.getFileNameWithoutExtension().toRawUTF8(), 0), 0u);
        EXPECT_FALSE (text.toLowerCase().isEmpty());
        EXPECT_FALSE (text.trimEnd().isEmpty());
    }
}

// A library folder holding files of such names: each preset is listed by the name it carries,
// and the one whose file is named as it is loads.
TEST_F (LibraryFixture, PresetFilesNamedInBrokenUtf8AreListedAndLoaded)
{
    ASSERT_TRUE (folder.createDirectory());

    for (size_t i = 0; i < brokenNames.size(); ++i)
    {
        const auto preset = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<KrPresetTag name=\"Preset " + std::to_string (i)
                            + "\" author=\"\" favorite=\"0\"><description/><chordsModel/></KrPresetTag>";
        createFileNamed (folder, brokenNames[i], preset);
    }

    testing_support::writePreset (folder / "Named.krvl", "Named");
    library.rescanPresets();

    juce::StringArray expected { "Named" };

    for (size_t i = 0; i < brokenNames.size(); ++i)
        if (juce::String::fromUTF8 (brokenNames[i].data(), (int) brokenNames[i].size()).endsWithIgnoreCase (".krvl"))
            expected.add ("Preset " + juce::String ((int) i));

    auto listed = testing_support::namesOf (library.getAllPresets());
    listed.sort (false);
    expected.sort (false);
    EXPECT_EQ (listed, expected);

    library.loadPresetWithName ("Named");
    ASSERT_TRUE (waitForLoads());
    EXPECT_EQ (library.getCurrentPresetName(), "Named");
}
