/*
 * Checks the voice strip of the work area: the stacked voice on/off buttons, lock buttons and
 * lights, the trash, and the three global octave buttons. Each component is built on the test's
 * manager, placed beside the others in a 300 by 250 host and shown in the window. The tests act
 * through the window's clicks and presses, then read the model directly and count undo steps on
 * the manager's history. TearDown lets the base reset the window first and then destroys the
 * components in the reverse of their creation.
 */
#include "WorkAreaTestSupport.h"
#include "ui/workarea/KrActiveVoiceButtons.h"
#include "ui/workarea/KrLedsComponent.h"
#include "ui/workarea/KrLockVoiceButtons.h"
#include "ui/workarea/KrOctButtons.h"
#include "ui/workarea/KrPadsComponent.h"
#include "ui/workarea/KrTrashComponent.h"
#include <algorithm>

namespace
{
using testing_support::GuiWindow;
using testing_support::pumpMessages;
using Box = juce::Rectangle<int>;

// The voice strip beside a pad grid, with the trash and the global octave buttons.
struct WorkAreaVoiceStrip : workarea_testing::WorkAreaTest
{
    std::unique_ptr<KrActiveVoiceButtons> active;
    std::unique_ptr<KrLockVoiceButtons> locks;
    std::unique_ptr<KrLedsComponent> leds;
    std::unique_ptr<KrTrashComponent> trash;
    std::unique_ptr<KrOctButtons> octaves;

    void SetUp() override
    {
        active = std::make_unique<KrActiveVoiceButtons> (manager);
        locks = std::make_unique<KrLockVoiceButtons> (manager);
        leds = std::make_unique<KrLedsComponent> (manager);
        trash = std::make_unique<KrTrashComponent> (manager);
        octaves = std::make_unique<KrOctButtons> (manager);
        host.place (*leds, { 0, 0, 12, 240 });
        host.place (*locks, { 20, 0, 40, 240 });
        host.place (*active, { 60, 0, 60, 240 });
        host.place (*trash, { 140, 0, 80, 80 });
        host.place (*octaves, { 140, 200, 150, 30 });
        showHost (300, 250);
    }

    void TearDown() override
    {
        WorkAreaTest::TearDown();
        octaves.reset();
        trash.reset();
        leds.reset();
        locks.reset();
        active.reset();
    }
};
} // namespace

TEST_F (WorkAreaVoiceStrip, SixRowsStackedFromTheBottomWithTheBassLowest)
{
    active->setSize (50, 60);
    locks->setSize (30, 60);
    leds->setSize (10, 60);

    // At 60 pixels each of the six rows is 10 high, and voice v sits at y = 50 − 10v: voice 0 at
    // the bottom, voice 5 at the top. The three columns share these rows and differ only in width.
    const struct
    {
        int voice;
        Box row;
    } rows[] = { { 0, { 0, 50, 50, 10 } }, { 1, { 0, 40, 50, 10 } }, { 5, { 0, 0, 50, 10 } } };

    for (const auto& r : rows)
    {
        EXPECT_EQ (active->getButton (r.voice).getBounds(), r.row) << "voice " << r.voice;
        EXPECT_EQ (locks->getButton (r.voice).getBounds(), r.row.withWidth (30));
        EXPECT_EQ (leds->getLed (r.voice).getBounds(), r.row.withWidth (10));
    }

    // Heights that do not divide by six still fill the column without gaps.
    active->setSize (50, 65);
    EXPECT_EQ (active->getButton (0).getBottom(), 65);
    EXPECT_EQ (active->getButton (5).getY(), 0);

    // Each row's bottom is the next row's top, so the 65 pixels are covered without a gap or an
    // overlap.
    for (int v = 1; v < 6; ++v)
        EXPECT_EQ (active->getButton (v).getBottom(), active->getButton (v - 1).getY());
}

TEST_F (WorkAreaVoiceStrip, VoiceAndLockClicksAreOneUndoStepAndContextClicksDoNothing)
{
    usePadMode();
    // Two pads are selected, so every click that acts must reach both of them.
    model.setSelectedPads (1, true, true);
    model.setSelectedPads (4, true, false);

    const struct
    {
        const char* what;
        juce::Button& button;
        // This is a pointer to a bool member of the voice, so one loop can read either the on/off
        // flag or the lock flag.
        bool KrChordVoice::*flag;
    } controls[] = {
        { "voice 2 on/off", active->getButton (2), &KrChordVoice::active },
        { "voice 2 lock", locks->getButton (2), &KrChordVoice::lock },
    };
    const struct
    {
        const char* gesture;
        juce::ModifierKeys buttons, keys;
        bool acts;
    } gestures[] = {
        { "left click", GuiWindow::left(), {}, true },
        { "right click", GuiWindow::right(), {}, false },
        { "Ctrl click", GuiWindow::left(), juce::ModifierKeys::ctrlModifier, false },
    };

    for (const auto& control : controls)
    {
        for (const auto& gesture : gestures)
        {
            SCOPED_TRACE (juce::String (control.what) + ", " + gesture.gesture);
            // before is read again for each gesture because all gestures run on one shared state.
            // The left click flips the flag, and the right and Ctrl clicks are then checked
            // against the flipped value.
            const auto before = model.pads[1].voices[2].*control.flag;
            const auto stepsBefore = undoSteps();

            window->click (control.button, gesture.buttons, gesture.keys);
            pumpMessages (20);

            const auto expected = gesture.acts ? ! before : before;
            EXPECT_EQ (model.pads[1].voices[2].*control.flag, expected);
            EXPECT_EQ (model.pads[4].voices[2].*control.flag, expected) << "every selected pad";
            EXPECT_EQ (control.button.getToggleState(), expected);
            // A click that acts adds a single undo step, however many pads it changes.
            EXPECT_EQ (undoSteps() - stepsBefore, gesture.acts ? 1 : 0);
        }
    }
}

TEST_F (WorkAreaVoiceStrip, AChordOfThreeNotesDisablesTheFourthAndFifthVoice)
{
    const struct
    {
        int chordType, enabledVoices;
    } cases[] = { { 0, 4 }, { 2, 5 }, { 4, 6 } }; // Major, Major6, Major9

    for (const auto& c : cases)
    {
        model.setChordTypeForSelectedPad (c.chordType);
        showModelChanges();

        // Voices below enabledVoices are enabled in both columns and the rest are disabled: type 0
        // leaves voices 4 and 5 disabled, type 2 only voice 5, and type 4 none.
        for (int v = 0; v < KrChordsModel::numVoices; ++v)
        {
            EXPECT_EQ (active->getButton (v).isEnabled(), v < c.enabledVoices) << "type " << c.chordType << ", voice " << v;
            EXPECT_EQ (locks->getButton (v).isEnabled(), v < c.enabledVoices);
        }
    }

    // A disabled button ignores clicks.
    model.setChordTypeForSelectedPad (0);
    window->click (active->getButton (5));
    EXPECT_TRUE (model.getCurrentPad().voices[5].active);
    EXPECT_EQ (undoSteps(), 0);
}

TEST_F (WorkAreaVoiceStrip, ALightShowsAVoiceThatIsActiveAndSoundingAndRepaintsOnlyWhenThatChanges)
{
    KrRepaintCounter repaints (*leds);
    auto& voices = model.getCurrentPad().voices;
    // The lights poll at each frame of the display, which a busy machine delays: a change is
    // waited for, then a few more frames may show a repaint too many.
    const auto settle = [] { pumpMessages (3 * KrLed::pollIntervalMs); };
    const auto showsLit = [this, &settle] (std::initializer_list<bool> lit) {
        EXPECT_TRUE (testing_support::pumpUntil ([&] {
            int v = 0;
            // v counts up across the predicate's calls, pairing each expected value with the light
            // of voice 0, 1 and 2 in turn; lights past the list are not checked.
            return std::all_of (lit.begin(), lit.end(), [&] (bool on) { return leds->getLed (v++).isLit() == on; });
        }));
        settle();
    };

    // With nothing changed, a few frames must pass without any light repainting.
    settle();
    EXPECT_EQ (repaints.total(), 0) << repaints.describe();

    // Only the sounding flags are set; the lights turn on because both voices are already active.
    voices[0].sounding = voices[2].sounding = true;
    showsLit ({ true, false, true });
    EXPECT_EQ (repaints.of (leds->getLed (0)), 1);
    EXPECT_EQ (repaints.of (leds->getLed (2)), 1);
    EXPECT_EQ (repaints.total(), 2) << repaints.describe();

    // Switching the voice off darkens its light although the note still sounds.
    model.setVoiceActiveForPads (2, false);
    showsLit ({ true, false, false });
    // Only light 2 repaints again, so the total grows by one.
    EXPECT_EQ (repaints.total(), 3) << repaints.describe();

    // The look was never set, so the factory colours are expected at the dot and at the corner.
    const auto image = leds->getLed (0).createComponentSnapshot (leds->getLed (0).getLocalBounds());
    EXPECT_EQ (image.getPixelAt (6, 20), KrDrawing::factoryMainColour) << "the lit dot";
    EXPECT_EQ (image.getPixelAt (0, 0), KrDrawing::factoryBackgroundColour);
}

TEST_F (WorkAreaVoiceStrip, TheTrashEmptiesTheSelectedPadsOnALeftClickOnly)
{
    usePadMode();
    const struct
    {
        const char* gesture;
        juce::ModifierKeys buttons, pressKeys;
        bool releaseOutside, empties;
    } cases[] = {
        { "left click", GuiWindow::left(), {}, false, true },
        { "left press, release outside", GuiWindow::left(), {}, true, true },
        { "right click", GuiWindow::right(), {}, false, false },
        { "Ctrl click", GuiWindow::left(), juce::ModifierKeys::ctrlModifier, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.gesture);
        // Both pads are set again each round, since an earlier round that emptied them left them
        // cleared.
        model.pads[3].setted = model.pads[6].setted = true;
        model.setSelectedPads (3, true, true);
        model.setSelectedPads (6, true, false);
        const auto stepsBefore = undoSteps();

        window->press (*trash, c.buttons, c.pressKeys);
        // The trash shows pressed only for a press that will empty it, so right and Ctrl presses
        // never show it pressed.
        EXPECT_EQ (trash->isPressed(), c.empties);

        // The point (5, 245) lies outside the trash's 140..220 by 0..80 bounds, yet a release
        // there still empties the pads.
        if (c.releaseOutside)
            window->dragTo (host, { 5, 245 });

        window->release();
        pumpMessages (20);

        EXPECT_EQ (model.pads[3].setted, ! c.empties);
        EXPECT_EQ (model.pads[6].setted, ! c.empties);
        EXPECT_TRUE (model.pads[0].setted) << "unselected pads stay";
        EXPECT_EQ (undoSteps() - stepsBefore, c.empties ? 1 : 0);
        EXPECT_FALSE (trash->isPressed());
    }
}

TEST_F (WorkAreaVoiceStrip, ACtrlPressOnTheTrashNeverEmptiesEvenWhenCtrlIsLetGoFirst)
{
    model.pads[0].setted = true;
    window->press (*trash, GuiWindow::left(), juce::ModifierKeys::ctrlModifier);
    // Ctrl is taken out of the current modifiers before the release, so the release carries no
    // Ctrl; the pads must stay because the press was made with Ctrl.
    juce::ModifierKeys::currentModifiers = GuiWindow::left();
    window->release();
    pumpMessages (20);
    EXPECT_TRUE (model.pads[0].setted);
    EXPECT_EQ (undoSteps(), 0);
}

TEST_F (WorkAreaVoiceStrip, GlobalOctaveButtonsSplitTheirWidthInThirdsAndKeepOneOn)
{
    octaves->setSize (100, 30);
    // The edges are thirds of the 100-pixel width rounded to the nearest pixel: 33.3 gives 33 and
    // 66.7 gives 67.
    const int rightEdges[] = { 33, 67, 100 };

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (octaves->getButton (i).getRight(), rightEdges[i]);
        EXPECT_EQ (octaves->getButton (i).getButtonText(), juce::StringArray ({ "- 12", "0", "+ 12" })[i]);
        EXPECT_EQ (octaves->getButton (i).getComponentID(), "Global_Octave");
    }

    octaves->setSize (150, 30);
    // Button 1 starts on without notifying anyone. Clicking button 2 must then leave only button 2
    // on, and its onClick must see that on state exactly once.
    octaves->getButton (1).setToggleState (true, juce::dontSendNotification);
    int turnedOn = 0;
    octaves->getButton (2).onClick = [&] { turnedOn += octaves->getButton (2).getToggleState() ? 1 : 0; };
    window->click (octaves->getButton (2));
    EXPECT_FALSE (octaves->getButton (0).getToggleState());
    EXPECT_FALSE (octaves->getButton (1).getToggleState());
    EXPECT_TRUE (octaves->getButton (2).getToggleState());
    EXPECT_EQ (turnedOn, 1);
}
