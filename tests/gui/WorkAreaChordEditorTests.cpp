/*
 * Tests the chord editor's inversion, velocity and strum columns beside the voice-active and lock
 * strips. It checks layout at given widths, the strum knob's pointer angle, which gestures make
 * undo steps, and range bars converting to model units. It also checks enabling by chord size, the
 * delay grid's display, and that pad selection or a look change updates only what is shown. The
 * fixture owns the components through unique_ptrs, so TearDown can destroy them after the base
 * teardown, in reverse order of creation. Helpers reach one voice's sliders and octave row, and
 * drag moves the pointer in three equal steps.
 */
#include "WorkAreaTestSupport.h"
#include "core/ChordsModelRecorder.h"
#include "support/ImageChecks.h"
#include "ui/workarea/KrActiveVoiceButtons.h"
#include "ui/workarea/KrChordEditorComponent.h"
#include "ui/workarea/KrLockVoiceButtons.h"

namespace
{
using testing_support::GuiWindow;
using testing_support::pumpMessages;
using Box = juce::Rectangle<int>;

// The chord editor at about the size the control panel gives it, beside the voice strip.
struct WorkAreaChordEditor : workarea_testing::WorkAreaTest
{
    std::unique_ptr<KrChordEditorComponent> editor;
    std::unique_ptr<KrActiveVoiceButtons> active;
    std::unique_ptr<KrLockVoiceButtons> locks;

    void SetUp() override
    {
        editor = std::make_unique<KrChordEditorComponent> (manager);
        active = std::make_unique<KrActiveVoiceButtons> (manager);
        locks = std::make_unique<KrLockVoiceButtons> (manager);
        host.place (*locks, { 0, 100, 30, 190 });
        host.place (*active, { 30, 100, 45, 190 });
        host.place (*editor, { 80, 20, 700, 270 });
        showHost (800, 300);
    }

    void TearDown() override
    {
        WorkAreaTest::TearDown();
        locks.reset();
        active.reset();
        editor.reset();
    }

    KrChordEditorFieldComponent& inversion() { return editor->getInversionField(); }
    KrChordEditorFieldComponent& velocity() { return editor->getVelocityField(); }
    KrChordEditorFieldComponent& strum() { return editor->getStrumField(); }
    // The voice index picks that voice's slider from the column's sliders component; the velocity
    // and strum columns each hold one slider per voice.
    KrSlider& velocitySlider (int voice) { return velocity().slidersComponent->getSlider (voice); }
    KrSlider& delaySlider (int voice) { return strum().slidersComponent->getSlider (voice); }
    KrOctButtonsComponent::KrOctButtonsVoice& octaveRow (int voice) { return inversion().octButtons->getVoice (voice); }
    // The pad the editor shows; every model check in these tests reads it.
    KrChord& current() { return model.getCurrentPad(); }

    // Integer steps at thirds of the way: from (10, 10) to (70, 10) the pointer passes x 30, 50,
    // then 70.
    void drag (juce::Component& target, juce::Point<int> from, juce::Point<int> to)
    {
        window->press (target, from);

        for (int step = 1; step <= 3; ++step)
            window->dragTo (target, from + (to - from) * step / 3);

        window->release();
        pumpMessages (20);
    }
};

// Opaque-enough pixels with green and blue above 0xC0 and red below 0x40; the knob test uses this
// to find the pointer, and the look test to show none of that colour remains.
bool isMainColour (juce::Colour c)
{
    return c.getAlpha() > 0xC0 && c.getGreen() > 0xC0 && c.getBlue() > 0xC0 && c.getRed() < 0x40;
}
} // namespace

TEST_F (WorkAreaChordEditor, ThreeQuarterColumnsFromTheLeftAndTheirParts)
{
    // Columns are quarters of the width by integer division: 400 gives 100 each; 403 gives 403 / 4
    // = 100, with 3 pixels unused; 2 gives zero-wide columns. Heights stay the full 260.
    const struct
    {
        int width;
        Box inversion, velocity, strum;
    } cases[] = {
        { 400, { 0, 0, 100, 260 }, { 100, 0, 100, 260 }, { 200, 0, 100, 260 } },
        { 403, { 0, 0, 100, 260 }, { 100, 0, 100, 260 }, { 200, 0, 100, 260 } },
        { 2, { 0, 0, 0, 260 }, { 0, 0, 0, 260 }, { 0, 0, 0, 260 } },
    };

    for (const auto& c : cases)
    {
        editor->setSize (c.width, 260);
        EXPECT_EQ (inversion().getBounds(), c.inversion) << c.width;
        EXPECT_EQ (velocity().getBounds(), c.velocity);
        EXPECT_EQ (strum().getBounds(), c.strum);
    }

    // Inside a column 100 x 260: the voice controls take the bottom 70 %, the row buttons sit
    // above them in five slots, the strum knob pokes above the top edge.
    editor->setSize (400, 260);
    // 70 % of 260 is 182, so the voice area starts at 260 - 182 = 78; 3-pixel margins leave 94 of
    // the 100.
    EXPECT_EQ (velocity().slidersComponent->getBounds(), Box (3, 78, 94, 182));
    // The range bar fills 61 to 78, directly above the voice area.
    EXPECT_EQ (velocity().rangeBar->getBounds(), Box (3, 61, 94, 17));
    EXPECT_EQ (velocity().randomButton->getBounds(), Box (3, 23, 18, 39));
    EXPECT_EQ (velocity().lockButton->getBounds(), Box (75, 23, 18, 39));
    EXPECT_EQ (inversion().octButtons->getBounds(), Box (3, 78, 94, 182));
    // The negative y puts the knob 7 pixels above the column's top edge.
    EXPECT_EQ (strum().strumKnob->getBounds(), Box (13, -7, 24, 22));

    // An octave row of width 100 splits into thirds ending at 33, 67 and 100.
    octaveRow (3).setSize (100, 20);
    // 100 / 3 = 33.3 rounds to 33 and 200 / 3 = 66.7 to 67, so the buttons get widths 33, 34 and
    // 33.
    EXPECT_EQ (octaveRow (3).octaveButtons[0]->getRight(), 33);
    EXPECT_EQ (octaveRow (3).octaveButtons[1]->getRight(), 67);
    EXPECT_EQ (octaveRow (3).octaveButtons[2]->getRight(), 100);
    octaveRow (0).setSize (100, 20);
    // In the bass row, voice 0, the transpose slider takes the last third, 67 to 100.
    EXPECT_EQ (octaveRow (0).transposeSlider->getBounds(), Box (67, 0, 33, 20));
}

TEST_F (WorkAreaChordEditor, TheStrumKnobPointsDownLeftUpAndDownRight)
{
    // The knob is declared after its look-and-feel, so it is destroyed first, and the look is
    // detached at the end.
    KrKnobLAF look;
    KrSlider knob;
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    knob.setRange (0.0, 1.0, 0.001);
    knob.setLookAndFeel (&look);
    knob.setSize (200, 200);

    // The pointer's axis 20 pixels from the knob's centre (100, 100), at 30, 180 and 330
    // degrees clockwise from straight down.
    const auto axisPoint = [] (float degrees) {
        // At 180 degrees, sin is 0 and cos is -1, giving (100, 80), straight up; at 30 degrees,
        // (100 - 10, 100 + 17.3) rounds to (90, 117), down-left; 330 mirrors it to (110, 117).
        const auto radians = juce::degreesToRadians (degrees);
        return juce::Point<int> (juce::roundToInt (100.0f - 20.0f * std::sin (radians)), juce::roundToInt (100.0f + 20.0f * std::cos (radians)));
    };
    const struct
    {
        double value;
        float degrees;
    } cases[] = { { 0.0, 30.0f }, { 0.5, 180.0f }, { 1.0, 330.0f } };

    // Each value is drawn once and all three angles are probed: the pointer colour must appear
    // only at the angle paired with that value.
    for (const auto& c : cases)
    {
        knob.setValue (c.value, juce::dontSendNotification);
        const auto image = knob.createComponentSnapshot (knob.getLocalBounds());

        for (const auto& other : cases)
        {
            const auto p = axisPoint (other.degrees);
            EXPECT_EQ (isMainColour (image.getPixelAt (p.x, p.y)), &other == &c)
                << "value " << c.value << ", looking at " << other.degrees << " degrees";
        }
    }

    knob.setLookAndFeel (nullptr);
}

TEST_F (WorkAreaChordEditor, OctaveButtonsAreOneUndoStepPerPress)
{
    // Bass "-12" on, then off (back to the middle octave, not up).
    window->click (*octaveRow (0).bassOctaveButton);
    EXPECT_EQ (current().voices[0].octSelected, KrOctaveOptions::down);
    // undoSteps counts from the fixture's start, so the expected totals run 1, 2, 3, 4 across the
    // presses.
    EXPECT_EQ (undoSteps(), 1);
    window->click (*octaveRow (0).bassOctaveButton);
    EXPECT_EQ (current().voices[0].octSelected, KrOctaveOptions::none);
    EXPECT_FALSE (octaveRow (0).bassOctaveButton->getToggleState());
    EXPECT_EQ (undoSteps(), 2);

    // "+ 12" on voice 3; pressing it again keeps it on and still records a step.
    window->click (*octaveRow (3).octaveButtons[2]);
    EXPECT_EQ (current().voices[3].octSelected, KrOctaveOptions::up);
    EXPECT_TRUE (octaveRow (3).octaveButtons[2]->getToggleState());
    EXPECT_FALSE (octaveRow (3).octaveButtons[1]->getToggleState());
    EXPECT_EQ (undoSteps(), 3);
    // A press on a button that is already on still records a step: one step per press, whatever
    // the result.
    window->click (*octaveRow (3).octaveButtons[2]);
    EXPECT_TRUE (octaveRow (3).octaveButtons[2]->getToggleState());
    EXPECT_EQ (undoSteps(), 4);

    // The model's change shows without writing back.
    model.setVoiceOctForPads (3, KrOctaveOptions::down);
    showModelChanges();
    EXPECT_TRUE (octaveRow (3).octaveButtons[0]->getToggleState());
    EXPECT_EQ (undoSteps(), 4);
}

TEST_F (WorkAreaChordEditor, ASliderOrKnobDragIsOneUndoStepARangeEditIsNone)
{
    model.setLokDelayActiveForPads (false);
    // gesture performs the pointer action, changed checks the model took it, and steps is the
    // expected rise in the undo count; the range-bar edit changes the model yet adds none.
    const struct
    {
        const char* what;
        std::function<void()> gesture;
        std::function<bool()> changed;
        int steps;
    } cases[] = {
        { "velocity slider drag",
          [this] { drag (velocitySlider (1), { 10, 10 }, { 70, 10 }); },
          [this] { return current().voices[1].velocity == (int) velocitySlider (1).getValue() && current().voices[1].velocity != 100; }, 1 },
        { "delay slider drag",
          [this] { drag (delaySlider (2), { 5, 10 }, { 50, 10 }); },
          [this] { return current().voices[2].delayNormalized > 0.1 && current().voices[2].delayNormalized == delaySlider (2).getValue(); }, 1 },
        { "strum knob drag",
          [this] { drag (*strum().strumKnob, strum().strumKnob->getLocalBounds().getCentre(), { 12, -40 }); },
          [this] { return current().strum > 0.5; }, 1 },
        { "bass transposition drag",
          [this] { auto& s = *octaveRow (0).transposeSlider->slider; drag (s, s.getLocalBounds().getCentre(), s.getLocalBounds().getCentre() + juce::Point<int> (0, -30)); },
          [this] { return current().tranposeBassNote > 0; }, 1 },
        { "velocity range bar edit",
          [this] { auto& bar = *velocity().rangeBar; drag (bar, { 2, 8 }, { bar.getWidth() / 2, 8 }); },
          [this] { return current().velocityRandomRangeStart > 40 && current().velocityRandomRangeEnd == 127; }, 0 },
        { "velocity retrigger click",
          [this] { window->click (*velocity().retriggerButton); },
          [this] { return current().retriggerVelocityActive; }, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto before = undoSteps();
        c.gesture();
        EXPECT_TRUE (c.changed());
        // Measured as a difference, so steps from earlier rows do not count.
        EXPECT_EQ (undoSteps() - before, c.steps);
    }
}

TEST_F (WorkAreaChordEditor, ContextGesturesOnTheKnobAndTheSlidersMoveNothing)
{
    model.setLokDelayActiveForPads (false);
    const auto strumBefore = current().strum;
    const auto velocityBefore = current().voices[1].velocity;

    // A right-button press, then a left press with Ctrl: neither drag may move the knob or the
    // slider, nor add an undo step.
    for (auto buttons : { GuiWindow::right(), GuiWindow::left() })
    {
        // Ctrl goes only with the left button; the right press carries no modifiers.
        const auto keys = buttons == GuiWindow::left() ? juce::ModifierKeys::ctrlModifier : juce::ModifierKeys();
        window->press (*strum().strumKnob, strum().strumKnob->getLocalBounds().getCentre(), buttons, keys);
        window->dragTo (*strum().strumKnob, { 12, -40 });
        window->release();
        window->press (velocitySlider (1), { 10, 10 }, buttons, keys);
        window->dragTo (velocitySlider (1), { 70, 10 });
        window->release();
    }

    EXPECT_EQ (current().strum, strumBefore);
    EXPECT_EQ (current().voices[1].velocity, velocityBefore);
    EXPECT_EQ (undoSteps(), 0);
}

TEST_F (WorkAreaChordEditor, RangeBarsConvertToTheModelsUnits)
{
    auto& velocityBar = *velocity().rangeBar;
    auto& delayBar = *strum().rangeBar;
    const auto velocityRange = [this] { return juce::Range<int> (current().velocityRandomRangeStart, current().velocityRandomRangeEnd); };

    velocityBar.setMin (0.5f, true);
    // Bar fractions scale by 127 and truncate: 0.5 gives 63.5, stored as 63, with the end left at
    // 127; 0.9 then gives 114.3, stored as 114.
    EXPECT_EQ (velocityRange(), juce::Range<int> (63, 127)) << "truncated";
    velocityBar.setMax (0.9f, true);
    EXPECT_EQ (velocityRange(), juce::Range<int> (63, 114));
    // Given backwards, the ends are stored in order: 0.25 gives 31.75, stored as 31, and 0.75
    // gives 95.25, stored as 95.
    velocityBar.setRange (0.75f, 0.25f, true);
    EXPECT_EQ (velocityRange(), juce::Range<int> (31, 95)) << "ordered";
    showModelChanges();
    // The bar now shows 31 / 127 rather than 0.25, so the display follows the truncated model
    // value.
    EXPECT_NEAR (velocityBar.getMin(), 31.0f / 127.0f, 1.0e-5) << "the bar shows the stored range";

    // The delay bar stores its fractions unscaled.
    delayBar.setRange (0.2f, 0.7f, true);
    EXPECT_NEAR (current().delayRandomRangeStart, 0.2, 1.0e-6);
    EXPECT_NEAR (current().delayRandomRangeEnd, 0.7, 1.0e-6);

    // Another pad's ranges show when it becomes current.
    model.pads[5].velocityRandomRangeStart = 10;
    model.pads[5].velocityRandomRangeEnd = 20;
    model.setSelectedPads (5, true, true);
    showModelChanges();
    EXPECT_NEAR (velocityBar.getMin(), 10.0f / 127.0f, 1.0e-5);
    EXPECT_NEAR (velocityBar.getMax(), 20.0f / 127.0f, 1.0e-5);
    EXPECT_EQ (undoSteps(), 0);
}

TEST_F (WorkAreaChordEditor, AThreeNoteChordDisablesTheFourthAndFifthVoiceInEveryColumn)
{
    model.setChordTypeForSelectedPad (0); // Major: bass and three notes
    showModelChanges();

    // Voices 0 to 3 must be enabled and marked active in every column and both strips; voices from
    // 4 up must be disabled and inactive.
    for (int v = 0; v < KrChordsModel::numVoices; ++v)
    {
        SCOPED_TRACE ("voice " + juce::String (v));
        const auto inChord = v < 4;
        EXPECT_EQ (velocitySlider (v).isEnabled(), inChord);
        EXPECT_EQ (delaySlider (v).isEnabled(), inChord);
        EXPECT_EQ ((bool) velocitySlider (v).getProperties()["active"], inChord);
        EXPECT_EQ ((bool) delaySlider (v).getProperties()["active"], inChord);
        EXPECT_EQ (octaveRow (v).voiceActive, inChord);
        EXPECT_EQ (active->getButton (v).isEnabled(), inChord);
        EXPECT_EQ (locks->getButton (v).isEnabled(), inChord);

        for (auto& button : octaveRow (v).octaveButtons)
        {
            // Rows may hold null entries in octaveButtons, which are skipped.
            if (button == nullptr)
                continue;

            EXPECT_EQ (button->isEnabled(), inChord);
        }
    }

    // The bass row component itself stays enabled.
    EXPECT_TRUE (octaveRow (0).isEnabled());

    // A voice switched off is drawn inactive but stays enabled.
    model.setVoiceActiveForPads (2, false);
    showModelChanges();
    EXPECT_FALSE ((bool) velocitySlider (2).getProperties()["active"]);
    EXPECT_FALSE (octaveRow (2).voiceActive);
    EXPECT_TRUE (velocitySlider (2).isEnabled());
}

TEST_F (WorkAreaChordEditor, APadWithoutGridNeverShowsADelaySnappedToTheGridOfThePadBefore)
{
    // Both pads store delay 0.123 with lock delay off and differ only in whether the delay grid is
    // on.
    usePadMode();
    model.pads[0].lockDelayActive = model.pads[1].lockDelayActive = false;
    model.pads[0].delayGridActive = true;
    model.pads[1].delayGridActive = false;
    model.pads[0].voices[1].delayNormalized = model.pads[1].voices[1].delayNormalized = 0.123;

    model.setSelectedPads (0, true, true);
    showModelChanges();
    // With the grid on, the interval is 0.05 and 0.123 shows as 0.1; pad 1, without a grid, must
    // then show interval 0.001 and the stored 0.123, not pad 0's snapped value.
    EXPECT_DOUBLE_EQ (delaySlider (1).getInterval(), 0.05);
    EXPECT_NEAR (delaySlider (1).getValue(), 0.1, 1.0e-9) << "shown on the grid";

    model.setSelectedPads (1, true, true);
    showModelChanges();
    EXPECT_DOUBLE_EQ (delaySlider (1).getInterval(), 0.001);
    EXPECT_NEAR (delaySlider (1).getValue(), 0.123, 1.0e-9);

    // Turning the grid on snaps what is shown, not what is stored.
    window->click (*strum().gridButton);
    showModelChanges();
    EXPECT_TRUE (model.pads[1].delayGridActive);
    EXPECT_NEAR (delaySlider (1).getValue(), 0.1, 1.0e-9);
    // The stored delays of both pads are still 0.123.
    EXPECT_DOUBLE_EQ (model.pads[1].voices[1].delayNormalized, 0.123);
    EXPECT_DOUBLE_EQ (model.pads[0].voices[1].delayNormalized, 0.123);
}

TEST_F (WorkAreaChordEditor, SwitchingPadsShowsTheirValuesWithoutWritingBack)
{
    usePadMode();
    // Pad 6 differs from the defaults in several controls, and every one must show its value once
    // it is selected.
    auto& other = model.pads[6];
    other.voices[1].velocity = 33;
    other.strum = 0.8;
    other.linkVelocityActive = true;
    other.lockDelayActive = false;
    other.tranposeBassNote = -5;
    other.voices[4].octSelected = KrOctaveOptions::up;
    // Logs the model's listener callbacks; selecting the pad must produce only these two, so
    // showing the values writes nothing back to the model.
    ChordsModelRecorder recorder;
    model.addListener (&recorder);

    model.setSelectedPads (6, true, true);
    showModelChanges();

    EXPECT_EQ (recorder.take(), ChordsModelRecorder::Log ({ "keyboardNotesChanged", "selectedPadsChanged" }));
    EXPECT_EQ (velocitySlider (1).getValue(), 33.0);
    EXPECT_EQ (strum().strumKnob->getValue(), 0.8);
    EXPECT_TRUE (strum().strumKnob->isEnabled());
    EXPECT_TRUE (velocity().linkButton->getToggleState());
    EXPECT_FALSE (strum().lockButton->getToggleState());
    EXPECT_EQ (octaveRow (0).transposeSlider->slider->getValue(), -5.0);
    EXPECT_TRUE (octaveRow (4).octaveButtons[2]->getToggleState());
    EXPECT_EQ (undoSteps(), 0);
    model.removeListener (&recorder);
}

TEST_F (WorkAreaChordEditor, ColumnsFollowTheLook)
{
    const juce::Colour background (0xFFF1EEE6), main (0xFF1C3557);
    // After the new look, a pixel near the top of the velocity column must equal the background
    // exactly.
    setLook (background, main);
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    const auto velocityColumn = velocity().getBounds();

    EXPECT_EQ (image.getPixelAt (velocityColumn.getX() + 20, velocityColumn.getY() + 2), background);
    // The pixel at the column's right edge, mid height, is the hair line and must be at least 0.2
    // darker than the background.
    EXPECT_LT (image.getPixelAt (velocityColumn.getRight() - 1, velocityColumn.getCentreY()).getBrightness(),
               background.getBrightness() - 0.2f)
        << "the column's hair line leans to the main colour";
    EXPECT_EQ (testing_support::countPixels (image, [] (juce::Colour c) { return isMainColour (c); }), 0)
        << "nothing left in the factory colour";
}
