/*
 * Runs each text filter through a real multi-line TextEditor, via typeInto, against tables of
 * typed or pasted text and the text that must remain. It covers the file-name and search filters
 * character by character, the description filter by characters and lines, and the search filter
 * against every character KrPresetNames::clean keeps.
 */
#include "library/KrPresetNames.h"
#include "ui/widgets/CustomTextFilter.h"
#include "ui/widgets/KrFileNameFilter.h"
#include "ui/widgets/KrSearchFilter.h"
#include <gtest/gtest.h>

namespace
{
// Types or pastes into an editor that already holds a text, with an optional selection that the
// input replaces; returns the editor's text afterwards.
juce::String typeInto (juce::TextEditor::InputFilter& filter, const juce::String& present, const juce::String& input,
                       juce::Range<int> selection = {})
{
    // Multi-line so that line breaks reach the filter; the filter is attached without ownership,
    // and the present text is set directly, which is how a 250-character text survives a
    // 200-character limit below.
    juce::TextEditor editor;
    editor.setMultiLine (true);
    editor.setInputFilter (&filter, false);
    editor.setText (present, false);

    // With no selection the input is appended at the end; with one, it replaces the selected
    // range.
    if (selection.isEmpty())
        editor.setCaretPosition (present.length());
    else
        editor.setHighlightedRegion (selection);

    editor.insertTextAtCaret (input);
    // Detached before the editor goes, so it holds no pointer to the caller's filter.
    editor.setInputFilter (nullptr, false);
    return editor.getText();
}

juce::String lines (int count)
{
    juce::StringArray all;

    for (int i = 0; i < count; ++i)
        all.add ("line " + juce::String (i + 1));

    return all.joinIntoString ("\n");
}
} // namespace

TEST (ToolkitFilters, NameAndSearchFiltersKeepLettersDigitsAndTheirOwnCharacters)
{
    KrFileNameFilter names;
    KrSearchFilter search;

    const struct
    {
        juce::TextEditor::InputFilter& filter;
        const char* typed;
        juce::String kept;
    } cases[] = {
        { names, "My/Preset:1?", "MyPreset1" },
        { names, "Warm Keys (v2)_a-b", "Warm Keys (v2)_a-b" },
        { names, "..\\evil/../name", "evilname" },
        { names, "Caf\xc3\xa9 \xe5\x92\x8c", juce::String::fromUTF8 ("Caf\xc3\xa9 \xe5\x92\x8c") },
        { search, "a/b=c!d<e>f+g", "a/b=c!d<e>f+g" },
        { search, "x:y?z*\"|", "x:y?z*\"|" }, // a listed name may hold each
        { search, "C# Minor, Rock & Roll. It's +7", "C# Minor, Rock & Roll. It's +7" },
        { search, "tab\there\r\nnext\x7f", "tabherenext" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (typeInto (c.filter, {}, juce::String::fromUTF8 (c.typed)), c.kept) << c.typed;
}

// The search takes every character the library keeps in a name it lists: any listed name can be
// typed whole.
TEST (ToolkitFilters, TheSearchKeepsEveryCharacterAListedNameHolds)
{
    // A character counts as held when clean leaves "a", the character and "b" as they are: three
    // characters with it in the middle.
    const auto heldInANameListed = [] (juce::juce_wchar c) {
        const auto name = KrPresetNames::clean (juce::String ("a") + juce::String::charToString (c) + "b");
        return name.length() == 3 && name[1] == c;
    };

    int held = 0;
    juce::String dropped;

    // Every code point up to 0x3000, then every 97th up to 0x30000, which keeps the sweep short.
    for (juce::juce_wchar c = 1; c < 0x30000; c = c < 0x3000 ? c + 1 : c + 97)
    {
        const auto one = juce::String::charToString (c);

        if (! heldInANameListed (c))
            continue;

        ++held;

        if (KrSearchFilter::keepSearchable (one) != one)
            dropped << one;
    }

    // Guards against a sweep that tests almost nothing.
    EXPECT_GT (held, 10000);
    EXPECT_EQ (dropped, "") << dropped.length() << " characters dropped";
}

TEST (ToolkitFilters, TheDescriptionFilterLimitsCharactersAndLines)
{
    // Limits of 200 characters and 20 lines, as the case names show; a 195-character text takes
    // only 5 characters of a 10-character paste.
    CustomTextFilter filter (200, 20);
    const auto chars = [] (int n) { return juce::String::repeatedString ("a", n); };

    const struct
    {
        const char* what;
        juce::String present, input;
        juce::Range<int> selection;
        juce::String result;
    } cases[] = {
        { "a paste cut to what fits", chars (195), "0123456789", {}, chars (195) + "01234" },
        { "a paste that fits", chars (100), "0123456789", {}, chars (100) + "0123456789" },
        { "at the limit nothing more", chars (200), "x", {}, chars (200) },
        { "a selection is replaced, not counted", chars (200), "abc", { 0, 200 }, "abc" },
        { "a partly selected text", chars (200), "0123456789", { 190, 200 }, chars (190) + "0123456789" },
        { "a longer text set in code", chars (250), "x", {}, chars (250) },
        { "a line break at the line limit", lines (20), "new\nline", {}, lines (20) },
        { "a lone line break at the limit", lines (20), "\n", {}, lines (20) },
        { "text on the last line", lines (20), " more", {}, lines (20) + " more" },
        { "a line break below the limit", lines (19), "\nlast", {}, lines (19) + "\nlast" },
        { "selected lines make room", lines (20), "a\nb", { 0, 7 }, "a\nb" + lines (20).substring (7) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (typeInto (filter, c.present, c.input, c.selection), c.result) << c.what;
}
