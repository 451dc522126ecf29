/*
 * Tests of the repeater panel inside the work area: each voice row's division list, grid switch,
 * free-rate slider and pie, and the panel's own buttons. The fixture unlocks the pads' repeater
 * after PanelTest's setup so edits can change the current pad's settings, and its helpers reach a
 * voice row and the current pad's voice by index. Each check acts through the window or the model,
 * pumps and compares widgets, model values and undo steps; noteDivisions supplies the list's
 * texts.
 */
#include "WorkAreaTestSupport.h"
#include "engine/tables/MusicTables.h"

using tables::noteDivisions;

namespace
{
using testing_support::pumpMessages;
using testing_support::pumpUntil;

// The repeater panel inside the work area, on a current pad whose repeater settings may change
// (pads start with their repeater locked).
struct WorkAreaRepeater : workarea_testing::PanelTest
{
    void SetUp() override
    {
        // The base setup runs first because the unlock needs its model; the pump lets the panel
        // show the change.
        PanelTest::SetUp();
        model.setRepeaterLockActiveForPads (false);
        pumpMessages (20);
    }

    KrMidiRepeaterComponent& repeater() { return *panel->repeaterPanel; }
    KrRepeaterVoiceController& row (int v) { return repeater().getVoiceRow (v); }
    // Reads the voice of whichever pad is current at the time of the call.
    const KrChordVoice& voice (int v) { return model.getCurrentPad().voices[(size_t) v]; }

    void click (juce::Component& c, juce::ModifierKeys buttons = testing_support::GuiWindow::left())
    {
        window->click (c, buttons);
        pumpMessages (20);
    }
};
} // namespace

TEST_F (WorkAreaRepeater, TheDivisionListShowsTheVoicesLengthAndTheGridSwitchSwapsItForTheRate)
{
    const struct
    {
        int voice, length;
    } cases[] = { { 0, 0 }, { 3, 9 }, { 5, 19 } };

    for (const auto& c : cases)
    {
        model.setRepeaterVoiceGridSpeedForPad (c.voice, (KrLoopLength) c.length);
        pumpMessages (20);
        // A loop length index shows as list id index plus one and as its noteDivisions text, so
        // length 9 is id 10.
        EXPECT_EQ (row (c.voice).comboBox->getSelectedId(), c.length + 1) << c.voice;
        EXPECT_EQ (row (c.voice).comboBox->getText(), noteDivisions[c.length]) << c.voice;
    }

    auto& r = row (2);
    ASSERT_TRUE (r.comboBox->isVisible() && ! r.freeSpeedSlider->isVisible());

    click (*r.gridButton);
    EXPECT_FALSE (voice (2).repeaterGridActive);
    EXPECT_FALSE (r.comboBox->isVisible());
    EXPECT_TRUE (r.freeSpeedSlider->isVisible());
    model.setVoiceRepeaterFreeSpeedHzForPads (2, 12.5);
    pumpMessages (20);
    // The slider shows the rate with two decimals.
    EXPECT_EQ (r.freeSpeedSlider->getTextFromValue (r.freeSpeedSlider->getValue()), "12.50");
    // Only the grid click counts; the direct model setters above added no step.
    EXPECT_EQ (undoSteps(), 1);

    click (*r.gridButton);
    EXPECT_TRUE (voice (2).repeaterGridActive);
    EXPECT_TRUE (r.comboBox->isVisible() && ! r.freeSpeedSlider->isVisible());
}

TEST_F (WorkAreaRepeater, EachButtonIsOneUndoStepThatUndoesItsEdit)
{
    using Check = std::function<int (WorkAreaRepeater&)>;
    // The panel buttons turn their flags on and voice 1's power turns its repeat off; the up arrow
    // takes voice 0's length index one below defaultLoopLength and the down arrow one above.
    const struct
    {
        const char* what;
        std::function<juce::Component&(WorkAreaRepeater&)> control;
        Check read;
        int expect;
    } cases[] = {
        { "power", [] (WorkAreaRepeater& t) -> juce::Component& { return *t.repeater().powerButton; },
          [] (WorkAreaRepeater& t) { return (int) t.model.getCurrentPad().repeaterActive; }, 1 },
        { "retrigger", [] (WorkAreaRepeater& t) -> juce::Component& { return *t.repeater().retriggerButton; },
          [] (WorkAreaRepeater& t) { return (int) t.model.getCurrentPad().retriggerRepeaterActive; }, 1 },
        { "link", [] (WorkAreaRepeater& t) -> juce::Component& { return *t.repeater().linkButton; },
          [] (WorkAreaRepeater& t) { return (int) t.model.getCurrentPad().linkRepeaterActive; }, 1 },
        { "lock", [] (WorkAreaRepeater& t) -> juce::Component& { return *t.repeater().lockButton; },
          [] (WorkAreaRepeater& t) { return (int) t.model.getCurrentPad().lockRepeaterActive; }, 1 },
        { "voice 1 power", [] (WorkAreaRepeater& t) -> juce::Component& { return *t.row (1).powerButton; },
          [] (WorkAreaRepeater& t) { return (int) t.voice (1).repeaterActive; }, 0 },
        { "voice 0 faster", [] (WorkAreaRepeater& t) -> juce::Component& { return *t.row (0).arrowUpButton; },
          [] (WorkAreaRepeater& t) { return (int) t.voice (0).repeaterLoopLength; }, defaultLoopLength - 1 },
        { "voice 0 slower", [] (WorkAreaRepeater& t) -> juce::Component& { return *t.row (0).arrowDownButton; },
          [] (WorkAreaRepeater& t) { return (int) t.voice (0).repeaterLoopLength; }, defaultLoopLength + 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto before = c.read (*this);
        const auto steps = undoSteps();
        click (c.control (*this));
        EXPECT_EQ (c.read (*this), c.expect);
        EXPECT_EQ (undoSteps(), steps + 1);

        // Each case undoes its edit before the next, so both arrows start from defaultLoopLength.
        manager.getActionManager().undo();
        pumpMessages (20);
        EXPECT_EQ (c.read (*this), before);
    }

    // The panel's dice and reset, and a voice's dice: one step each.
    for (auto* button : { (juce::Component*) repeater().randomButton.get(), (juce::Component*) repeater().resetButton.get(),
                          (juce::Component*) row (4).diceButton.get() })
    {
        const auto steps = undoSteps();
        click (*button);
        EXPECT_EQ (undoSteps(), steps + 1) << button->getComponentID();
    }
}

TEST_F (WorkAreaRepeater, RowsDimWhileTheirVoiceCannotRepeatAndVoicesOutsideTheChordAreDisabled)
{
    auto enabledPies = [this] {
        juce::String pies;
        // One character per voice: "1" if its pie is enabled, "0" if not.
        for (int v = 0; v < KrChordsModel::numVoices; ++v)
            pies << (row (v).cycleIndicator->isEnabled() ? "1" : "0");
        return pies;
    };

    // A major chord uses voices 0 to 3, the bass and three notes.
    model.setChordTypeForSelectedPad (0); // "Major": bass and three notes
    pumpMessages (20);
    EXPECT_EQ (enabledPies(), "000000") << "the pad's repeater is off";
    EXPECT_FALSE (row (0).voiceRunning);

    click (*repeater().powerButton);
    // With the pad's repeater on, the pies of the voices in the chord come on and rows 4 and 5 are
    // disabled.
    EXPECT_EQ (enabledPies(), "111100") << "voices 4 and 5 are not in the chord";
    EXPECT_FALSE (row (4).isEnabled());
    EXPECT_FALSE (row (5).isEnabled());
    EXPECT_TRUE (row (3).isEnabled());

    click (*row (1).powerButton);
    model.setVoiceActiveForPads (2, false);
    pumpMessages (20);
    // Voice 1's repeat off and voice 2 inactive leave only pies 0 and 3 on.
    EXPECT_EQ (enabledPies(), "100100") << "voice 1's repeater is off, voice 2 is off";
}

TEST_F (WorkAreaRepeater, TheDivisionListMarksTheCurrentOneAndItsSwitchesPickWhatTheRandomiserMayUse)
{
    // Voice 0 gets length 6, and divisions 3 and 4 are set excluded and included, so the list has
    // both states to show.
    model.setRepeaterVoiceGridSpeedForPad (0, 6);
    model.setRepeaterGridSpeedIncludedForPads (0, 3, false);
    model.setRepeaterGridSpeedIncludedForPads (0, 4, true);
    pumpMessages (20);

    auto& list = row (0);
    openList (*list.comboBox, *list.customItems[6]);

    for (auto& item : list.customItems)
    {
        // Item ids are division index plus one.
        const auto d = item->itemId - 1;
        // Only the current division's label is at full alpha; the others show at 0.25.
        EXPECT_NEAR (item->label->getAlpha(), d == 6 ? 1.0f : 0.25f, 0.01f) << d;
        EXPECT_EQ (item->button->getToggleState(), model.getCurrentPad().isDivisionIncluded (0, d)) << d;
    }

    // The row's switch includes division 3 as one undo step; picking entry 11 is the second.
    click (*list.customItems[3]->button);
    EXPECT_TRUE (model.getCurrentPad().isDivisionIncluded (0, 3));
    EXPECT_EQ (undoSteps(), 1);

    click (*list.customItems[11]);
    ASSERT_TRUE (pumpUntil ([this] { return voice (0).repeaterLoopLength == 11; }));
    EXPECT_EQ (undoSteps(), 2);
}

TEST_F (WorkAreaRepeater, ARateDragIsOneUndoStepAndARightClickOnTheRateOpensItsMenu)
{
    model.setRepeaterVoiceGridActiveForPads (3, false);
    pumpMessages (20);
    auto& slider = *row (3).freeSpeedSlider;
    const auto before = voice (3).repeaterFreeSpeedHz;

    window->press (slider);
    // Ten upward moves of 4 pixels, 40 in all, raise the rate, and the whole drag is one undo
    // step.
    for (int dy = 4; dy <= 40; dy += 4)
        window->dragTo (slider, slider.getLocalBounds().getCentre().translated (0, -dy));
    window->release();
    pumpMessages (20);

    EXPECT_GT (voice (3).repeaterFreeSpeedHz, before);
    EXPECT_EQ (voice (3).repeaterFreeSpeedHz, slider.getValue());
    EXPECT_EQ (undoSteps(), 1);

    // A right-click reports the rate's parameter id with the slider and moves nothing.
    click (slider, testing_support::GuiWindow::right());
    ASSERT_EQ (menuRequests.size(), 1u);
    EXPECT_EQ (menuRequests[0].id, "repeater_Voice_Free_Speed_3");
    EXPECT_EQ (menuRequests[0].component, &slider);
    EXPECT_EQ (undoSteps(), 1) << "the right-click moved nothing";

    // In grid mode the rate is hidden: a right-click on its place opens nothing of it.
    model.setRepeaterVoiceGridActiveForPads (3, true);
    pumpMessages (20);
    click (*row (3).comboBox, testing_support::GuiWindow::right());
    EXPECT_EQ (menuRequests.size(), 1u);
}

TEST_F (WorkAreaRepeater, ThePiesFollowTheVoicesRepeatAndRepaintOnlyWhenItMoves)
{
    // The progress is written straight into the current pad's voice; the test polls until the pie
    // shows it.
    model.getCurrentPad().voices[2].repeaterProgress = 0.5f;
    ASSERT_TRUE (pumpUntil ([this] { return row (2).cycleIndicator->getProgress() == 0.5; }));
    EXPECT_EQ (row (1).cycleIndicator->getProgress(), 0.0);

    // The pointer rests away from the window: hovering is a change of its own.
    window->pointerTo ({ 1900, 1060 });
    pumpMessages (100);
    // Counting starts once the pointer has settled; a pie at rest must cause no repaint.
    KrRepaintCounter repaints (repeater());
    pumpMessages (200);
    EXPECT_EQ (repaints.total(), 0) << repaints.describe();

    model.getCurrentPad().voices[2].repeaterProgress = 0.75f;
    ASSERT_TRUE (pumpUntil ([this] { return row (2).cycleIndicator->getProgress() == 0.75; }));
    // A new progress value repaints voice 2's pie once and nothing else.
    EXPECT_EQ (repaints.of (*row (2).cycleIndicator), 1);
    EXPECT_EQ (repaints.total(), 1) << repaints.describe();
}
