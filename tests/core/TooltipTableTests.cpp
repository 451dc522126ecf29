/*
 * Checks the tooltip table the controls read their help texts from: that its keys are exactly the
 * identifiers in KrIds::all and each text is one trimmed, non-empty line, that chosen texts match
 * word for word, that per-voice families follow one wording with only the voice changed, that
 * unknown or miscased lookups give an empty string, and that setIdAndTooltip sets a component's ID
 * and, where the component can show one, its tooltip.
 */
#include "engine/tables/TooltipTable.h"
#include "engine/tables/MusicTables.h"
#include <gtest/gtest.h>
#include <set>
#include <vector>

using tables::getTooltip;
using tables::getTooltipTable;
using tables::setIdAndTooltip;
using tables::tooltipTable;
using tables::voiceNames;

TEST (TooltipTable, HasExactlyOneSingleLineTextPerIdentifier)
{
    std::set<juce::String> keys;
    // Keys go into a set so they can be compared with KrIds::all as a whole, regardless of the
    // table's order.
    for (const auto& [key, text] : tooltipTable)
    {
        keys.insert (key);
        EXPECT_TRUE (text.isNotEmpty()) << key;
        // containsAnyOf fails on either a carriage return or a line feed, so a text with any line
        // break is caught.
        EXPECT_FALSE (text.containsAnyOf ("\r\n")) << key;
        // A text equal to its own trim has no leading or trailing whitespace.
        EXPECT_EQ (text, text.trim()) << key;
    }

    const std::set<juce::String> identifiers (KrIds::all.begin(), KrIds::all.end());
    // The fixed count pins the table's size, so an entry added or removed needs this number
    // changed along with KrIds::all.
    EXPECT_EQ (tooltipTable.size(), 162u);
    EXPECT_EQ (keys, identifiers);
    // getTooltipTable must hand back the table object itself, not another table.
    EXPECT_EQ (&tooltipTable, &getTooltipTable());
}

TEST (TooltipTable, TellingTextsAreVerbatim)
{
    // Each text is compared whole, so any change of wording, punctuation or spelling in the table
    // fails here until the expected text is changed too.
    const std::vector<std::pair<juce::String, const char*>> cases {
        { KrIds::info, "Opens the Info window." },
        { KrIds::undo, "Undo the last action." },
        { KrIds::Volume, "Adjusts the output volume of the sound." },
        { KrIds::bypass, "Bypass the plugin: all incoming MIDI signals pass through unaffected, as if the plugin is disabled." },
        { KrIds::Bass_Voice_active, "Activates the bass voice, lowering the bass note by one or two octaves." },
        { KrIds::retrigger_Bass_Note, "Randomize the bass note s transposition each time the pad is triggered." },
        { KrIds::grid_strum, "Quantize delays to match the projec's tempo, ensuring consistent note spacing." },
        { KrIds::show_Favorite_Presets, "When it's active, it shows the presets you've marked as favorites." },
        { KrIds::Load_File, "Click to load a sample file from your computer" },
        { KrIds::randomStrumActive,
          "Use this button to apply the random value from 'strum' to the strum control or to shuffle the delay sliders randomly." },
        { KrIds::global_Random,
          "Randomizes all allowed parameters. Right-click on a parameter to ADD TO GLOBAL RANDOMIZATION or REMOVE FROM "
          "GLOBAL RANDOMIZATION to include/exclude it from randomization." },
        { KrIds::strum,
          "Control the timing offset between notes in the chord. At the center position, all notes play simultaneously "
          "with no delay. Move the slider right to delay higher notes progressively, keeping the lowest note unchanged. "
          "Move it left to delay lower notes progressively, with the highest note remaining on time." },
        { KrIds::capture_Midi,
          "Enable MIDI capture. In DAW mode, it starts recording when 'Play' is pressed; in Standalone mode, recording "
          "starts immediately. The recorded MIDI can be exported or dragged into your DAW." },
    };

    for (const auto& [id, text] : cases)
        EXPECT_EQ (getTooltip (id), juce::String (text)) << id;

    // These two are only checked for their ending.
    for (const auto& id : { KrIds::set_As_Default_Skin, KrIds::import_Look })
        EXPECT_TRUE (getTooltip (id).endsWith ("Velamor.")) << id;
}

TEST (TooltipTable, PerVoiceFamiliesFollowTheirPattern)
{
    struct Family
    {
        const KrIds::VoiceIds* ids;
        const char* bassText;
        const char* voiceOneText; // "voice 1" (or the ordinal "1st") stands for each voice
    };

    const std::vector<Family> families {
        { &KrIds::voiceActive, "Activates the bass voice, lowering the bass note by one or two octaves.", "Activates the 1st voice." },
        { &KrIds::inversion, "Set the octave for the bass voice.", "Set the octave for voice 1." },
        { &KrIds::velocity, "Set the velocity for the bass voice.", "Set the velocity for voice 1." },
        { &KrIds::delay, "Set the delay time for the bass voice.", "Set the delay time for voice 1." },
        { &KrIds::lockVoice, "Lock all parameters for the bass voice.", "Lock all parameters for voice 1." },
        { &KrIds::repeaterVoiceActive, "Activate or deactivate repeater in voice.", "Activate or deactivate repeater in voice 1." },
        { &KrIds::repeaterVoiceRandom, "Randomize the bass voice in the repeater.", "Randomize the speed of repeats in voice 1." },
        { &KrIds::repeaterVoiceReset, "Reset the bass voice repeater to its default settings.", "Reset repeater for voice 1 to default settings." },
        { &KrIds::repeaterVoiceFreeSpeed, "Set the speed of the bass voice in free mode.", "Set the speed of voice 1 in free mode." },
        { &KrIds::repeaterVoiceGridSpeed, "Set the speed of the bass voice in grid mode.", "Set the speed of voice 1 in grid mode." },
        { &KrIds::repeaterVoiceGrid,
          "Enable grid mode for the bass voice in the repeater. When Grid is active, the repetition speed will adapt to your "
          "project's tempo and subdivisions to ensure the repetitions are in time. When deactivated, you can adjust the speed freely.",
          "Enable grid mode for voice 1 in the repeater. When Grid is active, the repetition speed will adapt to your "
          "project's tempo and subdivisions to ensure the repetitions are in time. When deactivated, you can adjust the speed freely." },
    };

    for (const auto& family : families)
    {
        // Index 0 is the bass voice, whose text does not follow the voice pattern, so it is stated
        // whole.
        EXPECT_EQ (getTooltip ((*family.ids)[0]), juce::String (family.bassText));

        // Voices 1 to 5 read indices 1 to 5, so each family needs at least six identifiers.
        for (int voice = 1; voice < 6; ++voice)
        {
            // For voice 3, "Set the octave for voice 1." becomes "Set the octave for voice 3." and
            // "Activates the 1st voice." gets voiceNames[3] in place of "1st"; for voice 1 the
            // first replace changes nothing.
            const auto expected = juce::String (family.voiceOneText)
                                      .replace ("voice 1", "voice " + juce::String (voice))
                                      .replace ("1st", voiceNames[voice]);
            EXPECT_EQ (getTooltip ((*family.ids)[(size_t) voice]), expected);
        }
    }
}

TEST (TooltipTable, UnknownOrWronglyCasedIdentifiersHaveNoText)
{
    // A lookup matches only the exact identifier: another case, surrounding spaces, an index past
    // the family, a trailing underscore or a near spelling finds nothing.
    for (const char* id : { "", "nonsense", "Info", "INFO", "scale", "info ", " info", "Lock_Voice_Bass", "Velocity_0",
                            "repeater_Voice_Active_6", "repeater_Voice_Free_Speed_", "tranposebass", "transposeBass" })
        EXPECT_TRUE (getTooltip (id).isEmpty()) << '"' << id << '"';
}

TEST (TooltipTable, SetIdAndTooltipGivesAControlItsIdentifierAndText)
{
    juce::TextButton button;
    setIdAndTooltip (&button, KrIds::Random_Inversion);
    EXPECT_EQ (button.getComponentID(), KrIds::Random_Inversion);
    EXPECT_EQ (button.getTooltip(), getTooltip (KrIds::Random_Inversion));

    // An identifier without text still becomes the ID and clears the old tooltip.
    setIdAndTooltip (&button, "not_An_Identifier");
    EXPECT_EQ (button.getComponentID(), "not_An_Identifier");
    EXPECT_TRUE (button.getTooltip().isEmpty());

    juce::Slider slider;
    setIdAndTooltip (&slider, KrIds::Attack);
    EXPECT_EQ (slider.getComponentID(), KrIds::Attack);
    EXPECT_EQ (slider.getTooltip(), getTooltip (KrIds::Attack));

    juce::Component plain; // cannot show a tooltip: gets the ID only
    setIdAndTooltip (&plain, KrIds::strum);
    EXPECT_EQ (plain.getComponentID(), KrIds::strum);
}

TEST (TooltipTable, SetIdAndTooltipIgnoresNull)
{
    juce::Button* noButton = nullptr;
    juce::Component* noComponent = nullptr;
    setIdAndTooltip (noButton, KrIds::info);
    setIdAndTooltip (noComponent, KrIds::info);
    // A bare nullptr has to resolve to an overload and be ignored as well.
    setIdAndTooltip (nullptr, KrIds::info);
    // The null calls leave the table unchanged.
    EXPECT_EQ (getTooltip (KrIds::info), "Opens the Info window.");
}
