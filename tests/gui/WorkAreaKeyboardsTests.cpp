/*
 * Tests the play keyboard, the chord-notes keyboard and the scale editor placed in a shown work
 * area. It covers which pad number a play key's badge carries and when badges repaint, and how a
 * look change recolours and scrolls the play keyboard. It also covers which scale-editor keys
 * light for a scale and root, a click making the scale custom as one undo step, and which notes
 * the chord-notes keyboard shows for the current pad. Most tests change the model directly and
 * pump messages so the components catch up before the checks.
 */
#include "WorkAreaTestSupport.h"
#include "ui/workarea/KrChordEditorKeyboard.h"
#include "ui/workarea/KrChordNotesSelectorComponent.h"
#include "ui/workarea/KrKeyboardPanel.h"

namespace
{
using testing_support::pumpMessages;

// The play keyboard, the chord-notes keyboard and the scale editor, as the editor and the
// control panel place them.
struct WorkAreaKeyboards : workarea_testing::WorkAreaTest
{
    KrKeyboardPanel playKeys { manager };
    KrChordNotesSelectorComponent chordNotes { manager };
    KrChordEditorKeyboard scaleKeys { manager };

    void SetUp() override
    {
        host.place (playKeys, { 0, 0, 900, 49 });
        host.place (chordNotes, { 108, 70, 684, 35 });
        host.place (scaleKeys, { 259, 130, 140, 43 });
        showHost (900, 200);
    }

    KrMidiKeyboardComponent& keyboard() { return playKeys.getKeyboard(); }

    // The lit keys of the scale editor, as semitones in ascending order.
    juce::Array<int> litKeys()
    {
        juce::Array<int> lit;
        for (int semitone = 0; semitone < 12; ++semitone)
            if (scaleKeys.getKey (semitone).getToggleState())
                lit.add (semitone);
        return lit;
    }
};
} // namespace

TEST_F (WorkAreaKeyboards, AKeyThatTriggersAPadCarriesTheLowestSuchPadsNumber)
{
    usePadMode();
    model.pads[5].setMappedNote (60); // pads 0 and 5 on key 60
    model.pads[7].setted = false;     // pad 7 (key 67) not in use

    // pad -1 means no badge. Key 60 is mapped by pads 0 and 5 and shows 0, the lower; 65 lost pad
    // 5 to key 60; pad 7 on 67 is not in use; 72 has no pad.
    const struct
    {
        int note, pad;
    } cases[] = { { 60, 0 }, { 61, 1 }, { 65, -1 }, { 67, -1 }, { 71, 11 }, { 72, -1 } };

    for (const auto& c : cases)
        EXPECT_EQ (keyboard().getBadgePad (c.note), c.pad) << c.note;

    model.setSingleChordModeActive (true, false);
    pumpMessages (20);

    // In single-chord mode no key carries a badge.
    for (const auto& c : cases)
        EXPECT_EQ (keyboard().getBadgePad (c.note), -1) << "single-chord mode, " << c.note;
}

TEST_F (WorkAreaKeyboards, BadgesRepaintWhenThePadsTheyShowChangeIncludingGeneratedPads)
{
    usePadMode();
    pumpMessages (50);
    // Counting starts after 50 ms of pumping, so paints from entering pad mode are not counted.
    KrRepaintCounter repaints (playKeys);

    const struct
    {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        { "trigger note", [this] { model.setMappedNoteForPads (70); } },
        { "single-chord mode", [this] { model.setSingleChordModeActive (true, false); } },
        { "generated pads", [this] { model.setAutoGeneratePads(); } },
        { "removed pad", [this] { model.removePad(); } },
    };

    for (const auto& c : cases)
    {
        // Reset before each change, so every row needs at least one keyboard repaint of its own.
        repaints.reset();
        c.change();
        pumpMessages (20);
        EXPECT_GT (repaints.of (keyboard()), 0) << c.what;
    }
}

TEST_F (WorkAreaKeyboards, ALookChangeRecoloursThePlayKeyboardAndScrollsItBackToKey48)
{
    // Scrolled to 72 first, so the return to 48 is visible.
    keyboard().setLowestVisibleKey (72);
    setLook (juce::Colour (0xffeeeeee), juce::Colour (0xff203040));
    pumpMessages (20);
    EXPECT_EQ (keyboard().getLowestVisibleKey(), 48);
    // The white-note colour is the main colour's RGB at alpha 0x4c, and the arrows take the
    // background.
    EXPECT_EQ (keyboard().findColour (juce::MidiKeyboardComponent::whiteNoteColourId), juce::Colour (0x4c203040));
    EXPECT_EQ (keyboard().findColour (juce::KeyboardComponentBase::upDownButtonArrowColourId), juce::Colour (0xffeeeeee));
}

TEST_F (WorkAreaKeyboards, TheScaleEditorLightsTheScaleFromItsRootWithKeysOfOneOctave)
{
    // Seven white keys 20 wide fill 140; black keys are 12 wide and 26 high, the first starting 14
    // in.
    EXPECT_EQ (scaleKeys.getKey (0).getBounds(), juce::Rectangle<int> (0, 0, 20, 43));
    EXPECT_EQ (scaleKeys.getKey (11).getBounds(), juce::Rectangle<int> (120, 0, 20, 43));
    EXPECT_EQ (scaleKeys.getKey (1).getBounds(), juce::Rectangle<int> (14, 0, 12, 26)) << "black key 0";
    EXPECT_EQ (scaleKeys.getKey (10).getBounds(), juce::Rectangle<int> (114, 0, 12, 26));

    const int major = 1;
    // The root rotates the lit set: major on root 2 lights 2, 4, 6, 7, 9, 11 and 13, which wraps
    // to 1; scale 2 on 9 lights 9, 13 and 16, which wrap to 9, 1 and 4.
    const struct
    {
        int scale, root;
        juce::Array<int> lit;
    } cases[] = {
        { major, 0, { 0, 2, 4, 5, 7, 9, 11 } },
        { major, 2, { 1, 2, 4, 6, 7, 9, 11 } },
        { 2, 9, { 1, 4, 9 } }, // a major triad on A
    };

    for (const auto& c : cases)
    {
        model.setScaleIndex (c.scale);
        model.setScaleRootNote (c.root);
        pumpMessages (20);
        EXPECT_EQ (litKeys(), c.lit) << c.scale << " on " << c.root;
    }
}

TEST_F (WorkAreaKeyboards, AClickOnAScaleKeyMakesTheScaleCustomWithThatStepToggledAsOneUndoStep)
{
    model.setScaleIndex (1);
    model.setScaleRootNote (2); // D major
    pumpMessages (20);

    window->click (scaleKeys.getKey (6)); // F#: in the scale
    window->click (scaleKeys.getKey (5)); // F: not in it
    pumpMessages (20);

    EXPECT_TRUE (model.getScale().isCustomScale());
    EXPECT_EQ (litKeys(), juce::Array<int> ({ 1, 2, 4, 5, 7, 9, 11 }));
    EXPECT_EQ (undoSteps(), 2);

    // Two undos restore scale index 1 and D major's keys, so each click was its own step.
    manager.getActionManager().undo();
    manager.getActionManager().undo();
    pumpMessages (20);
    EXPECT_EQ (model.getScale().getScaleIndex(), 1);
    EXPECT_EQ (litKeys(), juce::Array<int> ({ 1, 2, 4, 6, 7, 9, 11 }));
}

TEST_F (WorkAreaKeyboards, TheChordNotesKeyboardShowsTheCurrentPadsNotesOnKeysAFortiethOfItsWidth)
{
    EXPECT_EQ (chordNotes.getSelector().getKeyWidth(), 17.0f); // int (0.025 x 684)

    usePadMode();
    model.setChordTypeForSelectedPad (0); // "Major" on the pad root 60: bass 48, then 60, 64, 67
    pumpMessages (20);
    auto& state = *model.getKeyboardState();

    // Notes are checked on channel 1 of the model's keyboard state; 62, not in the chord, must be
    // off.
    for (int note : { 48, 60, 64, 67 })
        EXPECT_TRUE (state.isNoteOn (1, note)) << note;

    EXPECT_FALSE (state.isNoteOn (1, 62));
}
