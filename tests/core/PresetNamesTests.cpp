/*
 * Checks KrPresetNames on names and authors that come from outside. clean makes a file-safe name,
 * or refuses the name with an empty result. fileFor joins the cleaned name to a folder and appends
 * the preset extension. cleanAuthor drops only control characters and outer blanks, cutToReadLimit
 * shortens what is read from a file, and isPresetFile matches the extension in any letter case.
 */
#include "library/KrPresetNames.h"
#include <gtest/gtest.h>

TEST (PresetNames, NamesFromOutsideAreCleanedOrRefusedAndStayInsideTheirFolder)
{
    // The folder is never created; the expectations only compare paths.
    const juce::File folder ("/presets/library");
    // U+FFFD, the replacement character that lone surrogates, the noncharacter U+FFFE and code
    // points past U+10FFFF are expected to become.
    const auto replaced = juce::String::charToString (0xfffd);

    struct Case
    {
        juce::String typed;
        juce::String cleaned; // empty: refused
    };

    // Separators become '-' and control characters go without replacement. A leading run of dots
    // and blanks goes too, so '../../escape' keeps its inner dots while '. .. .x' leaves only 'x'.
    // Inner blanks are not merged, as the double space left after a dropped character shows.
    const Case cases[] = {
        { "Warm Keys", "Warm Keys" },
        { "  Foo  ", "Foo" },
        { "Lo.Fi", "Lo.Fi" },
        { "../escape", "-escape" },
        { "../../escape", "-..-escape" },
        { "sub/dir", "sub-dir" },
        { "back\\slash", "back-slash" },
        { "/etc/passwd", "-etc-passwd" },
        { ".hidden", "hidden" },
        { ". .. .x", "x" },
        { "..", "" },
        { ".", "" },
        { "   ", "" },
        { "", "" },
        { "tab\there", "tabhere" },
        { "line\r\nbreak", "linebreak" },
        { juce::String::fromUTF8 ("bell\x07 and \xc2\x85 next line"), "bell and  next line" },
        { juce::String::fromUTF8 ("Caf\xc3\xa9 \xe2\x99\xab"), juce::String::fromUTF8 ("Caf\xc3\xa9 \xe2\x99\xab") },
        // What no document holds (a name made from a file name of broken UTF-8) is what the
        // writers write of it, so the preset's file is named as its document says.
        { "a" + juce::String::charToString (0xd800) + "b" + juce::String::charToString (0x110000), "a" + replaced + "b" + replaced },
        { juce::String::charToString (0xdfff) + juce::String::charToString (0xfffe), replaced + replaced },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed.toStdString());
        EXPECT_EQ (KrPresetNames::clean (c.typed), c.cleaned);

        // fileFor gets the typed name, not the cleaned one, so it must do the cleaning itself.
        const auto file = KrPresetNames::fileFor (folder, c.typed);

        if (c.cleaned.isEmpty())
        {
            EXPECT_EQ (file, juce::File());
        }
        else
        {
            EXPECT_EQ (file.getParentDirectory(), folder);
            // 'Lo.Fi' shows the difference: a substituted extension would give 'Lo.krvl'.
            EXPECT_EQ (file.getFileName(), c.cleaned + ".krvl") << "the extension is appended, never substituted";
        }
    }

    EXPECT_EQ (KrPresetNames::fileFor ({}, "Pad"), juce::File()) << "no folder, no file";
}

TEST (PresetNames, AuthorsLoseOnlyControlCharactersAndSurroundingBlanks)
{
    // Unlike names, authors keep '/' and dots; only the outer blank and the newline go, and a lone
    // surrogate still becomes U+FFFD.
    EXPECT_EQ (KrPresetNames::cleanAuthor (" AC/DC\n"), "AC/DC");
    EXPECT_EQ (KrPresetNames::cleanAuthor ("../x"), "../x");
    EXPECT_EQ (KrPresetNames::cleanAuthor ("a" + juce::String::charToString (0xd800)), "a" + juce::String::charToString (0xfffd));
}

// A name or author from a file may be megabytes long: cleaning takes one pass over it, and what is
// read from a file is then cut to 256 characters (and of the blank the cut may leave at its end).
TEST (PresetNames, HugeNamesAreCleanedInOnePassAndCutWhenRead)
{
    // 5 × 1024 × 1024 is 5,242,880, and each piece is two characters, so huge / 2 repetitions make
    // strings of about that length.
    constexpr int huge = 5 * 1024 * 1024;
    const auto repeated = [] (const char* piece, int times) { return juce::String::repeatedString (piece, times); };

    EXPECT_EQ (KrPresetNames::clean (repeated (". ", huge / 2) + "Dotted"), "Dotted");
    EXPECT_EQ (KrPresetNames::clean ("Ctl" + repeated ("\t\n", huge / 2) + "Name"), "CtlName");
    EXPECT_EQ (KrPresetNames::clean (repeated ("a/", huge / 2)), repeated ("a-", huge / 2));
    EXPECT_EQ (KrPresetNames::cleanAuthor (repeated (" \r", huge / 2) + "Orvane" + repeated ("\x7f ", huge / 2)), "Orvane");

    // The cut keeps 256 characters and then drops a blank it leaves at the end, so 255 'n', a
    // blank and 'x' become 255 'n'. A character written as three UTF-8 bytes counts as one.
    const struct
    {
        juce::String cleaned, read;
    } cuts[] {
        { repeated ("n", huge), repeated ("n", 256) },
        { repeated ("n", 256), repeated ("n", 256) },
        { repeated ("n", 255) + " x", repeated ("n", 255) },
        { "Warm Keys", "Warm Keys" },
        { juce::String::fromUTF8 ("\xe2\x99\xab") + repeated ("n", 300), juce::String::fromUTF8 ("\xe2\x99\xab") + repeated ("n", 255) },
    };

    for (const auto& c : cuts)
        EXPECT_EQ (KrPresetNames::cutToReadLimit (c.cleaned), c.read) << c.cleaned.length();
}

TEST (PresetNames, ThePresetExtensionCountsInAnyLetterCase)
{
    for (auto name : { "a.krvl", "b.KRVL", "c.Krvl", ".krvl" })
        EXPECT_TRUE (KrPresetNames::isPresetFile (juce::File ("/p").getChildFile (name))) << name;

    // Only the last extension counts, and a bare 'krvl' has none.
    for (auto name : { "a.krvl.bak", "krvl", "a.xml", "a" })
        EXPECT_FALSE (KrPresetNames::isPresetFile (juce::File ("/p").getChildFile (name))) << name;
}
