/*
 * Declares every identifier text as an inline juce::String. From those constants it builds the
 * per-voice arrays, the membership groups the editor checks with their alias references, and the
 * root tags and file extensions. Each array and group copies strings defined earlier in this
 * header, and inline variables of one header are initialised in definition order, so a new
 * identifier must be declared above any group that names it. forVoice rebuilds a family member
 * from its voice-0 text and matches the arrays only where that text ends in "0".
 */
#pragma once

#include <JuceHeader.h>
#include <array>

// Every control, parameter and action is known by one identifier text. The same text is the
// control's component ID, its tooltip key, its MIDI-learn key and its entry in the stored
// global-randomisation and keep-on-preset-switch lists, so the exact spelling (typos included)
// is part of the stored formats. Inline variables: any later static initialiser that includes
// this header sees them built.
namespace KrIds
{
// In noPopupIds but not in noMidiLearnIds; settings below is in the same position.
inline const juce::String info { "info" };
inline const juce::String settings { "settings" };
// Belongs to no group below; it appears only in all.
inline const juce::String reset_All { "reset_All" };
inline const juce::String undo { "undo" };
inline const juce::String redo { "redo" };
inline const juce::String show_Save_Preset_Panel { "show_Save_Preset_Panel" };
inline const juce::String show_Presets_Panel { "show_Presets_Panel" };
inline const juce::String show_Colors_Editor { "show_Colors_Editor" };
inline const juce::String bypass { "bypass" };
inline const juce::String show_Sound_Panel { "show_Sound_Panel" };
// In both noPopupIds and noMidiLearnIds, as are delay_Range, export_Captured_MidiFile and
// reset_Presets_Location; no other identifier is in both.
inline const juce::String show_Current_Preset { "show_Current_Preset" };
inline const juce::String increment_Preset { "increment_Preset" };
inline const juce::String decrement_Preset { "decrement_Preset" };
inline const juce::String random_Preset_Loaded { "random_Preset_Loaded" };
// In noPopupIds only.
inline const juce::String show_Favorite_Presets { "show_Favorite_Presets" };
// In noMidiLearnIds but not in noPopupIds. reset_Presets_Location on the next line is in both.
inline const juce::String select_New_Presets_Location { "select_New_Presets_Location" };
inline const juce::String reset_Presets_Location { "reset_Presets_Location" };
// In noMidiLearnIds and copyPasteIds. Spelled "Color", while main_Colour_Selector below is spelled
// "Colour"; group lookups compare the exact text.
inline const juce::String background_Color_Selector { "background_Color_Selector" };
// In the same two groups as background_Color_Selector: noMidiLearnIds and copyPasteIds.
inline const juce::String main_Colour_Selector { "main_Colour_Selector" };
inline const juce::String background_Reset_Color { "background_Reset_Color" };
inline const juce::String main_ResetColor { "main_ResetColor" };
inline const juce::String set_As_Default_Skin { "set_As_Default_Skin" };
inline const juce::String reset_To_Factory_Colors { "reset_To_Factory_Colors" };
inline const juce::String import_Look { "import_Look" };
inline const juce::String export_Look { "export_Look" };
inline const juce::String random_Colors { "random_Colors" };
// Belongs to no group below.
inline const juce::String play_Pad_When_Selected { "play_Pad_When_Selected" };
inline const juce::String select_Pad_From_Midi { "select_Pad_From_Midi" };
inline const juce::String global_Random { "global_Random" };
inline const juce::String show_Keyboard_Chord { "show_Keyboard_Chord" };
inline const juce::String gospel { "gospel" };
inline const juce::String Root { "Root" };
inline const juce::String Map { "Map" };
inline const juce::String chord_type { "chord_type" };
inline const juce::String random_chord_type { "random_chord_type" };
inline const juce::String retrigger_chord_type { "retrigger_chord_type" };
inline const juce::String load_next_chord_type { "load_next_chord_type" };
inline const juce::String load_previous_chord_type { "load_previous_chord_type" };
inline const juce::String remove_Pad { "remove_Pad" };
inline const juce::String single_Chord_Mode { "single_Chord_Mode" };
inline const juce::String auto_Generate_Chords { "auto_Generate_Chords" };
inline const juce::String show_Scale_Keyboard { "show_Scale_Keyboard" };
// Together with Scale_Root, the only member of globalRandomIds, resetIds and
// keepOnPresetSwitchIds.
inline const juce::String Scale { "Scale" };
inline const juce::String random_Scale { "random_Scale" };
inline const juce::String retrigger_Scale { "retrigger_Scale" };
inline const juce::String load_Next_Scale { "load_Next_Scale" };
inline const juce::String load_Previous_Scale { "load_Previous_Scale" };
// In every group that holds Scale.
inline const juce::String Scale_Root { "Scale_Root" };
inline const juce::String random_Scale_Root { "random_Scale_Root" };
inline const juce::String retrigger_Scale_Root { "retrigger_Scale_Root" };
// Ends in lowercase "root", while load_Previous_Scale_Root below ends in "Root", so one text
// cannot be built from the other by swapping "Next" and "Previous".
inline const juce::String load_Next_Scale_root { "load_Next_Scale_root" };
inline const juce::String load_Previous_Scale_Root { "load_Previous_Scale_Root" };
// Index 0 of voiceActive. The text ends in a letter, so forVoice on it gives "Bass_Voice_activ1"
// for voice 1; the other members of this family are reached only through voiceActive.
inline const juce::String Bass_Voice_active { "Bass_Voice_active" };
// Index 1 of voiceActive. The text begins with "1st", not with the variable's name.
inline const juce::String first_Voice_active { "1st_Voice_active" };
inline const juce::String second_Voice_active { "2nd_Voice_active" };
inline const juce::String third_Voice_active { "3rd_Voice_active" };
inline const juce::String fourth_Voice_active { "4th_Voice_active" };
inline const juce::String fifth_Voice_active { "5th_Voice_active" };
// Index 0 of lockVoice. forVoice (Lock_Voice_0, 3) drops the "0" and gives "Lock_Voice_3", the
// same as lockVoice[3].
inline const juce::String Lock_Voice_0 { "Lock_Voice_0" };
inline const juce::String Lock_Voice_1 { "Lock_Voice_1" };
inline const juce::String Lock_Voice_2 { "Lock_Voice_2" };
inline const juce::String Lock_Voice_3 { "Lock_Voice_3" };
inline const juce::String Lock_Voice_4 { "Lock_Voice_4" };
inline const juce::String Lock_Voice_5 { "Lock_Voice_5" };
inline const juce::String Global_Octave { "Global_Octave" };
inline const juce::String Random_Inversion { "Random_Inversion" };
inline const juce::String retrigger_Inversion { "retrigger_Inversion" };
inline const juce::String reset_Inversion { "reset_Inversion" };
inline const juce::String lock_Inversions { "lock_Inversions" };
inline const juce::String link_Inversion { "link_Inversion" };
// Index 0 of inversion. Like Velocity_Bass and Delay_Bass, it ends in "Bass", so forVoice on it
// gives "Inversion_Bas1" for voice 1; the inversion array is the way to the other members.
inline const juce::String Inversion_Bass { "Inversion_Bass" };
inline const juce::String Inversion_1 { "Inversion_1" };
inline const juce::String Inversion_2 { "Inversion_2" };
inline const juce::String Inversion_3 { "Inversion_3" };
inline const juce::String Inversion_4 { "Inversion_4" };
inline const juce::String Inversion_5 { "Inversion_5" };
// Belongs to no group and to no voice family; it appears only in all.
inline const juce::String tranposeBass { "tranposeBass" };
inline const juce::String retrigger_Bass_Note { "retrigger_Bass_Note" };
inline const juce::String Random_velocity { "Random_velocity" };
inline const juce::String retrigger_velocity { "retrigger_velocity" };
inline const juce::String reset_velocity { "reset_velocity" };
inline const juce::String link_velocity { "link_velocity" };
inline const juce::String lock_Velcotiy { "lock_Velcotiy" };
// In noPopupIds but not in noMidiLearnIds, while delay_Range is in both.
inline const juce::String velocity_Range { "velocity_Range" };
// Index 0 of velocity, reached through the array rather than forVoice.
inline const juce::String Velocity_Bass { "Velocity_Bass" };
inline const juce::String Velocity_1 { "Velocity_1" };
inline const juce::String Velocity_2 { "Velocity_2" };
inline const juce::String Velocity_3 { "Velocity_3" };
inline const juce::String Velocity_4 { "Velocity_4" };
inline const juce::String Velocity_5 { "Velocity_5" };
inline const juce::String Random_strum { "Random_strum" };
inline const juce::String retrigger_strum { "retrigger_strum" };
inline const juce::String reset_strum { "reset_strum" };
inline const juce::String link_strum { "link_strum" };
inline const juce::String lock_strum { "lock_strum" };
inline const juce::String grid_strum { "grid_strum" };
// In both noPopupIds and noMidiLearnIds.
inline const juce::String delay_Range { "delay_Range" };
inline const juce::String strum { "strum" };
inline const juce::String randomStrumActive { "randomStrumActive" };
// Index 0 of delay, reached through the array rather than forVoice.
inline const juce::String Delay_Bass { "Delay_Bass" };
inline const juce::String Delay_1 { "Delay_1" };
inline const juce::String Delay_2 { "Delay_2" };
inline const juce::String Delay_3 { "Delay_3" };
inline const juce::String Delay_4 { "Delay_4" };
inline const juce::String Delay_5 { "Delay_5" };
inline const juce::String repeater_Active { "repeater_Active" };
inline const juce::String repeater_Random { "repeater_Random" };
inline const juce::String repeater_Retrigger { "repeater_Retrigger" };
inline const juce::String repeater_Link { "repeater_Link" };
inline const juce::String repeater_Reset { "repeater_Reset" };
inline const juce::String repeater_Lock { "repeater_Lock" };
// Index 0 of repeaterVoiceActive. This family and the five repeater families below end their
// voice-0 member in "0", so forVoice gives the same texts as their arrays.
inline const juce::String repeater_Voice_Active_0 { "repeater_Voice_Active_0" };
inline const juce::String repeater_Voice_Active_1 { "repeater_Voice_Active_1" };
inline const juce::String repeater_Voice_Active_2 { "repeater_Voice_Active_2" };
inline const juce::String repeater_Voice_Active_3 { "repeater_Voice_Active_3" };
inline const juce::String repeater_Voice_Active_4 { "repeater_Voice_Active_4" };
inline const juce::String repeater_Voice_Active_5 { "repeater_Voice_Active_5" };
// Index 0 of repeaterVoiceRandom.
inline const juce::String repeater_Voice_Random_0 { "repeater_Voice_Random_0" };
inline const juce::String repeater_Voice_Random_1 { "repeater_Voice_Random_1" };
inline const juce::String repeater_Voice_Random_2 { "repeater_Voice_Random_2" };
inline const juce::String repeater_Voice_Random_3 { "repeater_Voice_Random_3" };
inline const juce::String repeater_Voice_Random_4 { "repeater_Voice_Random_4" };
inline const juce::String repeater_Voice_Random_5 { "repeater_Voice_Random_5" };
// Index 0 of repeaterVoiceReset.
inline const juce::String repeater_Voice_Reset_0 { "repeater_Voice_Reset_0" };
inline const juce::String repeater_Voice_Reset_1 { "repeater_Voice_Reset_1" };
inline const juce::String repeater_Voice_Reset_2 { "repeater_Voice_Reset_2" };
inline const juce::String repeater_Voice_Reset_3 { "repeater_Voice_Reset_3" };
inline const juce::String repeater_Voice_Reset_4 { "repeater_Voice_Reset_4" };
inline const juce::String repeater_Voice_Reset_5 { "repeater_Voice_Reset_5" };
// Index 0 of repeaterVoiceGrid. forVoice (repeater_Voice_Grid_0, 2) gives "repeater_Voice_Grid_2".
inline const juce::String repeater_Voice_Grid_0 { "repeater_Voice_Grid_0" };
inline const juce::String repeater_Voice_Grid_1 { "repeater_Voice_Grid_1" };
inline const juce::String repeater_Voice_Grid_2 { "repeater_Voice_Grid_2" };
inline const juce::String repeater_Voice_Grid_3 { "repeater_Voice_Grid_3" };
inline const juce::String repeater_Voice_Grid_4 { "repeater_Voice_Grid_4" };
inline const juce::String repeater_Voice_Grid_5 { "repeater_Voice_Grid_5" };
// Index 0 of repeaterVoiceFreeSpeed.
inline const juce::String repeater_Voice_Free_Speed_0 { "repeater_Voice_Free_Speed_0" };
inline const juce::String repeater_Voice_Free_Speed_1 { "repeater_Voice_Free_Speed_1" };
inline const juce::String repeater_Voice_Free_Speed_2 { "repeater_Voice_Free_Speed_2" };
inline const juce::String repeater_Voice_Free_Speed_3 { "repeater_Voice_Free_Speed_3" };
inline const juce::String repeater_Voice_Free_Speed_4 { "repeater_Voice_Free_Speed_4" };
inline const juce::String repeater_Voice_Free_Speed_5 { "repeater_Voice_Free_Speed_5" };
// forVoice (repeater_Voice_Grid_Speed_0, 5) gives "repeater_Voice_Grid_Speed_5", the last entry of
// repeaterVoiceGridSpeed.
inline const juce::String repeater_Voice_Grid_Speed_0 { "repeater_Voice_Grid_Speed_0" };
inline const juce::String repeater_Voice_Grid_Speed_1 { "repeater_Voice_Grid_Speed_1" };
inline const juce::String repeater_Voice_Grid_Speed_2 { "repeater_Voice_Grid_Speed_2" };
inline const juce::String repeater_Voice_Grid_Speed_3 { "repeater_Voice_Grid_Speed_3" };
inline const juce::String repeater_Voice_Grid_Speed_4 { "repeater_Voice_Grid_Speed_4" };
inline const juce::String repeater_Voice_Grid_Speed_5 { "repeater_Voice_Grid_Speed_5" };
// Belongs to no group below; export_Captured_MidiFile and dragAndDrop_Captured_MidiFile, next to
// it, are in groups.
inline const juce::String capture_Midi { "capture_Midi" };
// In both noPopupIds and noMidiLearnIds.
inline const juce::String export_Captured_MidiFile { "export_Captured_MidiFile" };
// In noPopupIds only, listed first there.
inline const juce::String dragAndDrop_Captured_MidiFile { "dragAndDrop_Captured_MidiFile" };
inline const juce::String Active_Sampler { "Active_Sampler" };
inline const juce::String Load_File { "Load_File" };
inline const juce::String Clear_File { "Clear_File" };
inline const juce::String load_Factory_Sound { "load_Factory_Sound" };
inline const juce::String Loop_Active { "Loop_Active" };
inline const juce::String Volume { "Volume" };
inline const juce::String Attack { "Attack" };
inline const juce::String Decay { "Decay" };
inline const juce::String Sustain { "Sustain" };
inline const juce::String Release { "Release" };
inline const juce::String Load_Sample { "Load_Sample" };
// The last entry of all.
inline const juce::String Include_option_when_Random { "Include_option_when_Random" };

// All identifiers, in the order of the editor's areas.
inline const juce::StringArray all {
    info,
    settings,
    reset_All,
    undo,
    redo,
    show_Save_Preset_Panel,
    show_Presets_Panel,
    show_Colors_Editor,
    bypass,
    show_Sound_Panel,
    show_Current_Preset,
    increment_Preset,
    decrement_Preset,
    random_Preset_Loaded,
    show_Favorite_Presets,
    select_New_Presets_Location,
    reset_Presets_Location,
    background_Color_Selector,
    main_Colour_Selector,
    background_Reset_Color,
    main_ResetColor,
    set_As_Default_Skin,
    reset_To_Factory_Colors,
    import_Look,
    export_Look,
    random_Colors,
    play_Pad_When_Selected,
    select_Pad_From_Midi,
    global_Random,
    show_Keyboard_Chord,
    gospel,
    Root,
    Map,
    chord_type,
    random_chord_type,
    retrigger_chord_type,
    load_next_chord_type,
    load_previous_chord_type,
    remove_Pad,
    single_Chord_Mode,
    auto_Generate_Chords,
    show_Scale_Keyboard,
    Scale,
    random_Scale,
    retrigger_Scale,
    load_Next_Scale,
    load_Previous_Scale,
    Scale_Root,
    random_Scale_Root,
    retrigger_Scale_Root,
    load_Next_Scale_root,
    load_Previous_Scale_Root,
    Bass_Voice_active,
    first_Voice_active,
    second_Voice_active,
    third_Voice_active,
    fourth_Voice_active,
    fifth_Voice_active,
    Lock_Voice_0,
    Lock_Voice_1,
    Lock_Voice_2,
    Lock_Voice_3,
    Lock_Voice_4,
    Lock_Voice_5,
    Global_Octave,
    Random_Inversion,
    retrigger_Inversion,
    reset_Inversion,
    lock_Inversions,
    link_Inversion,
    Inversion_Bass,
    Inversion_1,
    Inversion_2,
    Inversion_3,
    Inversion_4,
    Inversion_5,
    tranposeBass,
    retrigger_Bass_Note,
    Random_velocity,
    retrigger_velocity,
    reset_velocity,
    link_velocity,
    lock_Velcotiy,
    velocity_Range,
    Velocity_Bass,
    Velocity_1,
    Velocity_2,
    Velocity_3,
    Velocity_4,
    Velocity_5,
    Random_strum,
    retrigger_strum,
    reset_strum,
    link_strum,
    lock_strum,
    grid_strum,
    delay_Range,
    strum,
    randomStrumActive,
    Delay_Bass,
    Delay_1,
    Delay_2,
    Delay_3,
    Delay_4,
    Delay_5,
    repeater_Active,
    repeater_Random,
    repeater_Retrigger,
    repeater_Link,
    repeater_Reset,
    repeater_Lock,
    repeater_Voice_Active_0,
    repeater_Voice_Active_1,
    repeater_Voice_Active_2,
    repeater_Voice_Active_3,
    repeater_Voice_Active_4,
    repeater_Voice_Active_5,
    repeater_Voice_Random_0,
    repeater_Voice_Random_1,
    repeater_Voice_Random_2,
    repeater_Voice_Random_3,
    repeater_Voice_Random_4,
    repeater_Voice_Random_5,
    repeater_Voice_Reset_0,
    repeater_Voice_Reset_1,
    repeater_Voice_Reset_2,
    repeater_Voice_Reset_3,
    repeater_Voice_Reset_4,
    repeater_Voice_Reset_5,
    repeater_Voice_Grid_0,
    repeater_Voice_Grid_1,
    repeater_Voice_Grid_2,
    repeater_Voice_Grid_3,
    repeater_Voice_Grid_4,
    repeater_Voice_Grid_5,
    repeater_Voice_Free_Speed_0,
    repeater_Voice_Free_Speed_1,
    repeater_Voice_Free_Speed_2,
    repeater_Voice_Free_Speed_3,
    repeater_Voice_Free_Speed_4,
    repeater_Voice_Free_Speed_5,
    repeater_Voice_Grid_Speed_0,
    repeater_Voice_Grid_Speed_1,
    repeater_Voice_Grid_Speed_2,
    repeater_Voice_Grid_Speed_3,
    repeater_Voice_Grid_Speed_4,
    repeater_Voice_Grid_Speed_5,
    capture_Midi,
    export_Captured_MidiFile,
    dragAndDrop_Captured_MidiFile,
    Active_Sampler,
    Load_File,
    Clear_File,
    load_Factory_Sound,
    Loop_Active,
    Volume,
    Attack,
    Decay,
    Sustain,
    Release,
    Load_Sample,
    Include_option_when_Random
};

// Per-voice families, indexed by voice (0 is the bass voice).
using VoiceIds = std::array<juce::String, 6>;
// Index 0 is the bass voice's text, and indices 1 to 5 are the texts beginning "1st" to "5th";
// this array is the only mapping from a voice index to these names.
inline const VoiceIds voiceActive { Bass_Voice_active, first_Voice_active, second_Voice_active,
                                    third_Voice_active, fourth_Voice_active, fifth_Voice_active };
// lockVoice[v] and forVoice (Lock_Voice_0, v) give the same text for each v from 0 to 5.
inline const VoiceIds lockVoice { Lock_Voice_0, Lock_Voice_1, Lock_Voice_2, Lock_Voice_3, Lock_Voice_4, Lock_Voice_5 };
// This and the next two arrays are the families whose first member ends in "Bass", so the arrays
// are the only index lookup for them.
inline const VoiceIds inversion { Inversion_Bass, Inversion_1, Inversion_2, Inversion_3, Inversion_4, Inversion_5 };
inline const VoiceIds velocity { Velocity_Bass, Velocity_1, Velocity_2, Velocity_3, Velocity_4, Velocity_5 };
inline const VoiceIds delay { Delay_Bass, Delay_1, Delay_2, Delay_3, Delay_4, Delay_5 };
// Each repeater array lists its family's members 0 to 5 in order, matching forVoice on the
// family's index-0 member.
inline const VoiceIds repeaterVoiceActive { repeater_Voice_Active_0, repeater_Voice_Active_1, repeater_Voice_Active_2, repeater_Voice_Active_3, repeater_Voice_Active_4, repeater_Voice_Active_5 };
inline const VoiceIds repeaterVoiceRandom { repeater_Voice_Random_0, repeater_Voice_Random_1, repeater_Voice_Random_2, repeater_Voice_Random_3, repeater_Voice_Random_4, repeater_Voice_Random_5 };
inline const VoiceIds repeaterVoiceReset { repeater_Voice_Reset_0, repeater_Voice_Reset_1, repeater_Voice_Reset_2, repeater_Voice_Reset_3, repeater_Voice_Reset_4, repeater_Voice_Reset_5 };
inline const VoiceIds repeaterVoiceGrid { repeater_Voice_Grid_0, repeater_Voice_Grid_1, repeater_Voice_Grid_2, repeater_Voice_Grid_3, repeater_Voice_Grid_4, repeater_Voice_Grid_5 };
inline const VoiceIds repeaterVoiceFreeSpeed { repeater_Voice_Free_Speed_0, repeater_Voice_Free_Speed_1, repeater_Voice_Free_Speed_2, repeater_Voice_Free_Speed_3, repeater_Voice_Free_Speed_4, repeater_Voice_Free_Speed_5 };
inline const VoiceIds repeaterVoiceGridSpeed { repeater_Voice_Grid_Speed_0, repeater_Voice_Grid_Speed_1, repeater_Voice_Grid_Speed_2, repeater_Voice_Grid_Speed_3, repeater_Voice_Grid_Speed_4, repeater_Voice_Grid_Speed_5 };

// Identifier groups that decide what the parameter context menu offers.
inline const juce::StringArray noPopupIds { dragAndDrop_Captured_MidiFile, info, settings, delay_Range,
                                            velocity_Range, export_Captured_MidiFile, show_Current_Preset,
                                            show_Favorite_Presets, reset_Presets_Location };
// delay_Range is in this group and in noPopupIds; velocity_Range is only in noPopupIds.
inline const juce::StringArray noMidiLearnIds { background_Color_Selector, main_Colour_Selector, delay_Range,
                                                export_Captured_MidiFile, show_Current_Preset,
                                                select_New_Presets_Location, reset_Presets_Location };
// This group, resetIds and keepOnPresetSwitchIds are separate arrays that list the same two
// members.
inline const juce::StringArray globalRandomIds { Scale, Scale_Root };
inline const juce::StringArray resetIds { Scale, Scale_Root };
// The two colour selectors, which are also both in noMidiLearnIds.
inline const juce::StringArray copyPasteIds { background_Color_Selector, main_Colour_Selector };
inline const juce::StringArray keepOnPresetSwitchIds { Scale, Scale_Root };

// The same groups under the names the editor's code uses for them.
inline const juce::StringArray& contextMenuExcludedIds = noPopupIds;
// Like contextMenuExcludedIds above, these bind to the group arrays instead of copying them, so
// each name and its group are one object.
inline const juce::StringArray& midiLearnExcludedIds = noMidiLearnIds;
inline const juce::StringArray& globalRandomisationIds = globalRandomIds;
inline const juce::StringArray& resettableIds = resetIds;

// Root tag of the host state, the defaults file, the settings file and the default-look file.
inline const juce::String bundleIdentifier { "quillonhaus.velamor" };
// The bundle identifier followed by "_State", formed at initialisation after bundleIdentifier,
// which is defined above it.
inline const juce::String stateIdentifier { bundleIdentifier + "_State" };

// XML root tags.
inline const juce::String presetTag { "KrPresetTag" };
inline const juce::String lookTag { "KrLookTag" };
inline const juce::String tzLookTag { "KrTzLookTag" };

// File extensions, without the dot.
inline const juce::String presetExtension { "krvl" };
inline const juce::String settingsExtension { "krx" };
inline const juce::String lookExtension { "krLook" };
inline const juce::String tzLookExtension { "tzLook" };

// The identifier of one voice in a family whose voice-0 member ends in a digit ("Lock_Voice_0",
// "repeater_Voice_Grid_0"): the last character is replaced by the voice index.
inline juce::String forVoice (const juce::String& voiceZeroMember, int voice)
{
    // Drops exactly one character, so the member must end in a single digit. The voice is written
    // in decimal: voice 12 on "Lock_Voice_0" gives "Lock_Voice_12" and -1 gives "Lock_Voice_-1",
    // neither of which is declared above. No range check is made.
    return voiceZeroMember.dropLastCharacters (1) + juce::String (voice);
}
}
