#include "library/KrPresetNames.h"
#include <gtest/gtest.h>

TEST (PresetNames, NamesFromOutsideAreCleanedOrRefusedAndStayInsideTheirFolder)
{
    const juce::File folder ("/presets/library");

    struct Case
    {
        juce::String typed;
        juce::String cleaned; // empty: refused
    };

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
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed.toStdString());
        EXPECT_EQ (KrPresetNames::clean (c.typed), c.cleaned);

        const auto file = KrPresetNames::fileFor (folder, c.typed);

        if (c.cleaned.isEmpty())
        {
            EXPECT_EQ (file, juce::File());
        }
        else
        {
            EXPECT_EQ (file.getParentDirectory(), folder);
            EXPECT_EQ (file.getFileName(), c.cleaned + ".krvl") << "the extension is appended, never substituted";
        }
    }

    EXPECT_EQ (KrPresetNames::fileFor ({}, "Pad"), juce::File()) << "no folder, no file";
}

TEST (PresetNames, AuthorsLoseOnlyControlCharactersAndSurroundingBlanks)
{
    EXPECT_EQ (KrPresetNames::cleanAuthor (" AC/DC\n"), "AC/DC");
    EXPECT_EQ (KrPresetNames::cleanAuthor ("../x"), "../x");
}

TEST (PresetNames, ThePresetExtensionCountsInAnyLetterCase)
{
    for (auto name : { "a.krvl", "b.KRVL", "c.Krvl", ".krvl" })
        EXPECT_TRUE (KrPresetNames::isPresetFile (juce::File ("/p").getChildFile (name))) << name;

    for (auto name : { "a.krvl.bak", "krvl", "a.xml", "a" })
        EXPECT_FALSE (KrPresetNames::isPresetFile (juce::File ("/p").getChildFile (name))) << name;
}
