/*
 * Maps component ids to the interface's tooltip texts and applies those texts to components.
 * buildTooltipTable makes the map once: first a literal list of fixed ids, then per-voice ids
 * whose texts are put together in a loop, with the bass voice handled apart. getTooltipTable keeps
 * that map in a function-local static, and getTooltip looks one id up in it. The two
 * setIdAndTooltip overloads give a component its id and, where the component can show one, its
 * tooltip. No call order is needed, since the first lookup builds the map.
 */
#include "engine/tables/TooltipTable.h"

namespace tables
{
namespace
{
// Runs once per process, because its result initialises the static in getTooltipTable. Entries in
// the literal list are not checked against each other. Entries added after it go through add,
// which catches any id already present, including one from the literal list.
TooltipMap buildTooltipTable()
{
    TooltipMap table {
        { KrIds::info, "Opens the Info window." },
        { KrIds::settings, "Opens the Settings window." },
        { KrIds::reset_All, "Reset all parameters to their default values." },
        { KrIds::undo, "Undo the last action." },
        { KrIds::redo, "Redo the last undone action." },
        { KrIds::show_Save_Preset_Panel, "Opens the panel to save the current preset." },
        { KrIds::show_Presets_Panel, "Displays the list of saved presets." },
        { KrIds::show_Colors_Editor, "Opens the color editor." },
        { KrIds::bypass,
          "Bypass the plugin: all incoming MIDI signals pass through unaffected, as if the plugin is "
          "disabled." },
        { KrIds::show_Sound_Panel, "Show the Sound panel." },
        { KrIds::show_Current_Preset, "Show Current Preset, when click open the library panel." },
        { KrIds::increment_Preset, "Load the next preset." },
        { KrIds::decrement_Preset, "Load the previous preset." },
        { KrIds::random_Preset_Loaded, "Load a random preset." },
        { KrIds::show_Favorite_Presets, "When it's active, it shows the presets you've marked as favorites." },
        { KrIds::select_New_Presets_Location,
          "Click to open a window where you can select a new location for your presets. If you want "
          "the presets in the current folder to still appear, you'll need to move them manually to "
          "the new location." },
        { KrIds::reset_Presets_Location,
          "Resets the default folder, and the factory presets will be rewritten to the location." },
        { KrIds::background_Color_Selector, "Open a popup to select the background color." },
        { KrIds::main_Colour_Selector, "Open a popup to select the main color for text, shapes, sliders, etc." },
        { KrIds::background_Reset_Color, "Reset the background color to default." },
        { KrIds::main_ResetColor, "Reset the main color to default." },
        { KrIds::set_As_Default_Skin, "Set the current colors as default for new instances of Velamor." },
        { KrIds::reset_To_Factory_Colors, "Reset all colors to factory defaults." },
        { KrIds::import_Look, "Import a custom look from a file or drag and drop it into Velamor." },
        { KrIds::export_Look, "Export your custom look to a file." },
        { KrIds::random_Colors, "Randomize the interface colors." },
        { KrIds::play_Pad_When_Selected,
          "Play the chord when a pad is selected. Turn off to select chords without triggering them." },
        { KrIds::select_Pad_From_Midi, "Select a pad automatically when it is triggered by a MIDI note." },
        { KrIds::global_Random,
          "Randomizes all allowed parameters. Right-click on a parameter to ADD TO GLOBAL "
          "RANDOMIZATION or REMOVE FROM GLOBAL RANDOMIZATION to include/exclude it from "
          "randomization." },
        { KrIds::show_Keyboard_Chord, "Show the keyboard that displays the notes of the selected chord." },
        { KrIds::gospel,
          "Doubles the selected chord's voices to play an octave higher, creating a fuller, "
          "gospel-like sound." },
        { KrIds::Root,
          "Select the root note for chord transposition. This is active only when Single Chord Mode "
          "is off." },
        { KrIds::Map,
          "Map each pad to specific MIDI notes when Single Chord Mode is off. Each pad will trigger a"
          " unique chord when the assigned note is played." },
        { KrIds::chord_type, "Select the type of chord for the current pad." },
        { KrIds::random_chord_type, "Select a random chord type." },
        { KrIds::retrigger_chord_type,
          "When active, each time a pad is triggered, a new variation of the chord type will be "
          "selected." },
        { KrIds::load_next_chord_type, "Load the next chord type." },
        { KrIds::load_previous_chord_type, "Load the previous chord type." },
        { KrIds::remove_Pad, "Remove the selected pad." },
        { KrIds::single_Chord_Mode,
          "When enabled, the selected pad's chord can be played across the keyboard. When disabled, "
          "each pad corresponds to a specific note." },
        { KrIds::auto_Generate_Chords, "Automatically generates a unique chord for each pad." },
        { KrIds::show_Scale_Keyboard, "Show the scale keyboard." },
        { KrIds::Scale, "Select the global scale mode. This applies to all pads." },
        { KrIds::random_Scale, "Randomize the scale selection." },
        { KrIds::retrigger_Scale, "Retrigger the scale with each note." },
        { KrIds::load_Next_Scale, "Load the next scale." },
        { KrIds::load_Previous_Scale, "Load the previous scale." },
        { KrIds::Scale_Root, "Select the root note for the global scale. This applies to all pads." },
        { KrIds::random_Scale_Root, "Randomize the root note of the scale." },
        { KrIds::retrigger_Scale_Root, "Retrigger the scale root with each note." },
        { KrIds::load_Next_Scale_root, "Load the next root note." },
        { KrIds::load_Previous_Scale_Root, "Load the previous root note." },
        { KrIds::Bass_Voice_active, "Activates the bass voice, lowering the bass note by one or two octaves." },
        { KrIds::Global_Octave, "Transpose all chords to the selected octave." },
        { KrIds::Random_Inversion, "Randomly select chord inversions, choosing different octaves for each voice." },
        { KrIds::retrigger_Inversion,
          "When active, each time a pad is triggered, a new variation of octaves is selected for each"
          " voice." },
        { KrIds::reset_Inversion, "Reset all voices to their default octaves." },
        { KrIds::lock_Inversions,
          "Lock the current octaves, preventing changes by manual adjustment or randomization." },
        { KrIds::link_Inversion, "Link the octaves of all voices so that changing one affects all." },
        { KrIds::tranposeBass, "Transpose the bass note by semitones." },
        { KrIds::retrigger_Bass_Note, "Randomize the bass note s transposition each time the pad is triggered." },
        { KrIds::Random_velocity, "Randomize the velocities of all voices." },
        { KrIds::retrigger_velocity, "Randomize velocities for each voice every time the pad is triggered." },
        { KrIds::reset_velocity, "Reset velocities to their default values." },
        { KrIds::link_velocity, "Link the velocities of all voices, so changing one affects all." },
        { KrIds::lock_Velcotiy,
          "Lock current velocities, preventing changes through randomization or retrigger options." },
        { KrIds::velocity_Range, "Set the range for randomizing the velocities of the selected pads." },
        { KrIds::Random_strum, "Randomize the delay times for all voices." },
        { KrIds::retrigger_strum, "Randomize delays for each voice every time the pad is triggered." },
        { KrIds::reset_strum, "Reset delays to their default values." },
        { KrIds::link_strum, "Link the delays of all voices, so changing one affects all." },
        { KrIds::lock_strum, "Lock current delays, preventing changes through randomization or retrigger options." },
        { KrIds::grid_strum, "Quantize delays to match the projec's tempo, ensuring consistent note spacing." },
        { KrIds::delay_Range, "Set the range for randomizing the delay times of the selected pads." },
        { KrIds::strum,
          "Control the timing offset between notes in the chord. At the center position, all notes "
          "play simultaneously with no delay. Move the slider right to delay higher notes "
          "progressively, keeping the lowest note unchanged. Move it left to delay lower notes "
          "progressively, with the highest note remaining on time." },
        { KrIds::randomStrumActive,
          "Use this button to apply the random value from 'strum' to the strum control or to shuffle "
          "the delay sliders randomly." },
        { KrIds::repeater_Active, "Enable or disable the repeater module." },
        { KrIds::repeater_Random, "Randomize repeater speeds for all voices." },
        { KrIds::repeater_Retrigger, "Randomize repeater speeds each time the pad is triggered." },
        { KrIds::repeater_Link, "Link all repeater speeds so that changing one affects all voices." },
        { KrIds::repeater_Reset, "Reset all repeater speeds to default." },
        { KrIds::repeater_Lock, "Lock the current repeater settings to prevent any changes." },
        { KrIds::capture_Midi,
          "Enable MIDI capture. In DAW mode, it starts recording when 'Play' is pressed; in "
          "Standalone mode, recording starts immediately. The recorded MIDI can be exported or "
          "dragged into your DAW." },
        { KrIds::export_Captured_MidiFile, "Export the captured MIDI to a file." },
        { KrIds::dragAndDrop_Captured_MidiFile, "Drag and drop the captured MIDI to your DAW or another location." },
        { KrIds::Active_Sampler, "Toggle to activate or deactivate the sampler for playback." },
        { KrIds::Load_File, "Click to load a sample file from your computer" },
        { KrIds::Clear_File, "Clear the loaded sample file." },
        { KrIds::load_Factory_Sound, "Load the factory sound." },
        { KrIds::Loop_Active, "Toggle looping of the sample between its loop start and end." },
        { KrIds::Volume, "Adjusts the output volume of the sound." },
        { KrIds::Attack,
          "Sets the attack time, or how long it takes for the sound to reach its full volume after "
          "being triggered." },
        { KrIds::Decay,
          "Sets the decay time, or how long it takes for the sound to fall from its full volume to "
          "the sustain level." },
        { KrIds::Sustain, "Sets the sustain level, or the volume held while the note stays pressed." },
        { KrIds::Release,
          "Sets the release time, or how long it takes for the sound to fade out after the note is "
          "released." },
        { KrIds::Load_Sample, "Load a sample to play the chords with." },
        { KrIds::Include_option_when_Random, "Include this item when randomizing." },
    };

    // emplace leaves an existing entry untouched and reports false in second, so a repeated id
    // keeps its first text. jassert stops a debug build at that point, while a release build
    // carries on silently.
    const auto add = [&table] (const juce::String& id, const juce::String& text) {
        // [[maybe_unused]] is there because jassert expands to nothing in release builds, which
        // leaves isNew unread.
        [[maybe_unused]] const bool isNew = table.emplace (id, text).second;
        jassert (isNew);
    };

    // Starts with a space so that, appended after a sentence's full stop, it reads as the next
    // sentence. Both the bass voice's grid text and each other voice's grid text end with it.
    const juce::String gridModeDetail { " When Grid is active, the repetition speed will adapt to your project's tempo "
                                        "and subdivisions to ensure the repetitions are in time. When deactivated, "
                                        "you can adjust the speed freely." };

    // Per-voice families: voice 0 is the bass voice and words its text differently.
    add (KrIds::inversion[0], "Set the octave for the bass voice.");
    add (KrIds::velocity[0], "Set the velocity for the bass voice.");
    add (KrIds::delay[0], "Set the delay time for the bass voice.");
    add (KrIds::lockVoice[0], "Lock all parameters for the bass voice.");
    add (KrIds::repeaterVoiceActive[0], "Activate or deactivate repeater in voice.");
    add (KrIds::repeaterVoiceRandom[0], "Randomize the bass voice in the repeater.");
    add (KrIds::repeaterVoiceReset[0], "Reset the bass voice repeater to its default settings.");
    add (KrIds::repeaterVoiceGrid[0], "Enable grid mode for the bass voice in the repeater." + gridModeDetail);
    add (KrIds::repeaterVoiceFreeSpeed[0], "Set the speed of the bass voice in free mode.");
    add (KrIds::repeaterVoiceGridSpeed[0], "Set the speed of the bass voice in grid mode.");

    // The count comes from voiceActive, and every other family is indexed with the same voice, so
    // each family must hold at least as many ids as voiceActive. The loop starts at 1 because
    // voice 0's texts are added above. No text for voiceActive[0] is added anywhere in this
    // function.
    for (size_t voice = 1; voice < KrIds::voiceActive.size(); ++voice)
    {
        // The decimal text of the index: voice 3 gives "3", which the texts below use as the
        // voice's number.
        const juce::String n ((int) voice);
        // The voiceActive id up to its first underscore, with the underscore left out. An id of
        // the form word_rest gives word; an id with no underscore gives the whole id, which then
        // appears in full in the text below.
        const auto ordinal = KrIds::voiceActive[voice].upToFirstOccurrenceOf ("_", false, false);

        // This is the only text that uses the ordinal; the others number the voice, so voice 2
        // reads "voice 2" in them.
        add (KrIds::voiceActive[voice], "Activates the " + ordinal + " voice.");
        add (KrIds::inversion[voice], "Set the octave for voice " + n + ".");
        add (KrIds::velocity[voice], "Set the velocity for voice " + n + ".");
        add (KrIds::delay[voice], "Set the delay time for voice " + n + ".");
        add (KrIds::lockVoice[voice], "Lock all parameters for voice " + n + ".");
        add (KrIds::repeaterVoiceActive[voice], "Activate or deactivate repeater in voice " + n + ".");
        add (KrIds::repeaterVoiceRandom[voice], "Randomize the speed of repeats in voice " + n + ".");
        add (KrIds::repeaterVoiceReset[voice], "Reset repeater for voice " + n + " to default settings.");
        add (KrIds::repeaterVoiceGrid[voice], "Enable grid mode for voice " + n + " in the repeater." + gridModeDetail);
        add (KrIds::repeaterVoiceFreeSpeed[voice], "Set the speed of voice " + n + " in free mode.");
        add (KrIds::repeaterVoiceGridSpeed[voice], "Set the speed of voice " + n + " in grid mode.");
    }

    return table;
}
} // namespace

// The map is built on the first call from any thread, and C++ makes sure this happens only once.
// Later calls get the same map, and the reference stays valid until the program ends.
const TooltipMap& getTooltipTable()
{
    static const TooltipMap table = buildTooltipTable();
    return table;
}

// Looks the id up in the shared map and returns a copy of its text. An id without an entry gives
// an empty string, which the setters below pass on like any other text.
juce::String getTooltip (const juce::String& id)
{
    const auto& table = getTooltipTable();
    const auto found = table.find (id);
    return found == table.end() ? juce::String() : found->second;
}

// Takes a Button directly because Button derives from SettableTooltipClient, so no cast is needed.
// A pointer to a Button, or to a class derived from it, picks this overload over the Component
// one. A null pointer does nothing.
void setIdAndTooltip (juce::Button* button, const juce::String& id)
{
    if (button == nullptr)
        return;

    button->setComponentID (id);
    // For an id with no entry this sets an empty tooltip, replacing whatever tooltip the button
    // had before; the id is still set above.
    button->setTooltip (getTooltip (id));
}

// For any other component, the id is always set, but the tooltip only when the component also
// derives from SettableTooltipClient. A plain Component gets its id and nothing else.
void setIdAndTooltip (juce::Component* component, const juce::String& id)
{
    if (component == nullptr)
        return;

    component->setComponentID (id);

    // dynamic_cast finds the SettableTooltipClient base across the class hierarchy and gives null
    // when it is absent. In that case no tooltip is set and the call simply returns.
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (component))
        client->setTooltip (getTooltip (id));
}
} // namespace tables
