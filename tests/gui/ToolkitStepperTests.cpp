#include "support/GuiWindow.h"
#include "support/TestSupport.h"
#include "ui/widgets/KrNoteText.h"
#include "ui/widgets/KrTzComboBoxComponent.h"
#include "ui/widgets/KrTzSliderComponent.h"
#include <gtest/gtest.h>

namespace
{
using Box = juce::Rectangle<int>;

KrTzSliderComponent& withRange (KrTzSliderComponent& stepper, double low, double high, double value)
{
    stepper.rangeMinimum = low;
    stepper.rangeMaximum = high;
    stepper.slider->setRange (low, high, 1.0);
    stepper.slider->setValue (value, juce::dontSendNotification);
    return stepper;
}

// How late the message loop runs a timer of the same run: a busy machine delays every timer,
// the arrow's among them.
class TimerLateness : private juce::Timer
{
public:
    TimerLateness() { startTimer (intervalMs); }
    ~TimerLateness() override { stopTimer(); }

    double worstMilliseconds() const { return worst; }

private:
    static constexpr int intervalMs = 50;

    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (last > 0.0)
            worst = juce::jmax (worst, now - last - intervalMs);

        last = now;
    }

    double last = 0.0, worst = 0.0;
};
} // namespace

TEST (ToolkitSteppers, GeometryOfTheStepperAndTheChooser)
{
    KrTzSliderComponent stepper (false);
    stepper.sliderOffsetPercent = 50.0f;
    stepper.setSize (120, 30);
    EXPECT_EQ (stepper.diceButton->getBounds(), Box (0, 0, 30, 30));
    EXPECT_EQ (stepper.arrowUpButton->getBounds(), Box (90, 0, 30, 15));
    EXPECT_EQ (stepper.arrowDownButton->getBounds(), Box (90, 15, 30, 15));
    EXPECT_EQ (stepper.slider->getBounds(), Box (15, 0, 120, 30));
    EXPECT_EQ (stepper.getCentreArea(), Box (30, 0, 60, 30));
    EXPECT_FALSE (stepper.diceButton->isVisible()) << "the dice waits for its owner";

    const struct
    {
        int width, height;
        Box dice, trigger, up, down;
    } choosers[] = {
        { 200, 30, { 0, 0, 30, 30 }, { 30, 0, 30, 30 }, { 170, 0, 30, 15 }, { 170, 15, 30, 15 } },
        { 85, 30, { 0, 0, 30, 30 }, { 30, 0, 30, 30 }, { 60, 0, 25, 15 }, { 60, 15, 25, 15 } },
        { 50, 30, { 0, 0, 30, 30 }, { 30, 0, 20, 30 }, { 50, 0, 0, 15 }, { 50, 15, 0, 15 } },
        { 100, 31, { 0, 0, 31, 31 }, { 31, 0, 31, 31 }, { 69, 0, 31, 15 }, { 69, 15, 31, 16 } },
    };

    for (const auto& c : choosers)
    {
        KrTzComboBoxComponent chooser;
        chooser.setSize (c.width, c.height);
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        EXPECT_EQ (chooser.diceButton->getBounds(), c.dice);
        EXPECT_EQ (chooser.randomTriggerButton->getBounds(), c.trigger);
        EXPECT_EQ (chooser.arrowUpButton->getBounds(), c.up);
        EXPECT_EQ (chooser.arrowDownButton->getBounds(), c.down);
        EXPECT_EQ (chooser.comboBox->getBounds(), Box (0, 0, c.width, c.height));
    }
}

TEST (ToolkitSteppers, NoteNamesReadAndTyped)
{
    KrTzSliderComponent stepper (true);
    const struct
    {
        double value;
        const char* text;
    } shown[] = { { 60, "C3" }, { 61, "C#3" }, { 0, "C-2" }, { 127, "G8" }, { 59.6, "C3" }, { 128, "" }, { -1, "" } };

    for (const auto& s : shown)
        EXPECT_EQ (stepper.slider->getTextFromValue (s.value), juce::String (s.text)) << s.value;

    // Flats and sharps in any letter case; a plain number is a note number.
    const struct
    {
        const char* text;
        int note;
    } typed[] = {
        { "D#4", 75 },
        { "c#3", 61 },
        { "Db3", 61 },
        { "db3", 61 },
        { "Bb2", 58 },
        { "eb", 39 },
        { "C-2", 0 },
        { "G8", 127 },
        { "E", 40 },
        { "", 36 },
        { " F# 3", 66 },
        { "5", 5 },
        { "-3", -3 },
        { "H3", 59 },
    };

    for (const auto& t : typed)
        EXPECT_EQ (parseNoteText (t.text), t.note) << '"' << t.text << '"';
}

TEST (ToolkitSteppers, ATypedNoteNameSetsTheValueWithinTheRange)
{
    KrTzSliderComponent stepper (true);
    stepper.setSize (120, 30);
    withRange (stepper, 0, 127, 60);
    testing_support::GuiWindow shown (stepper);

    for (auto [text, value] : { std::pair ("Db3", 61.0), std::pair ("a#4", 82.0), std::pair ("-3", 0.0), std::pair ("G9", 127.0) })
    {
        stepper.slider->showTextBox();
        auto* box = dynamic_cast<juce::Label*> (stepper.slider->getChildComponent (0));
        ASSERT_NE (box, nullptr);
        auto* editor = box->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->selectAll();
        editor->insertTextAtCaret (text);
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        testing_support::pumpMessages (20);
        EXPECT_EQ (stepper.slider->getValue(), value) << text;
    }
}

TEST (ToolkitSteppers, AHeldArrowStepsAtOnceAfterOneSecondThenEveryTenthUntilTheEnd)
{
    KrTzSliderComponent stepper (false);
    stepper.setSize (120, 30);
    withRange (stepper, 0, 125, 120);
    testing_support::GuiWindow shown (stepper);

    std::vector<std::pair<double, double>> steps; // time since the press, value
    auto last = stepper.slider->getValue();
    const TimerLateness lateness;
    const auto pressedAt = juce::Time::getMillisecondCounterHiRes();

    // Each step is seen as the arrow takes it, timed as it starts: on a loaded machine one turn
    // of the message loop may run more than one of the arrow's repeats.
    stepper.arrowUpButton->onClick = [&, step = stepper.arrowUpButton->onClick] {
        const auto time = juce::Time::getMillisecondCounterHiRes() - pressedAt;
        step();

        if (stepper.slider->getValue() != last)
        {
            last = stepper.slider->getValue();
            steps.emplace_back (time, last);
        }
    };

    shown.press (*stepper.arrowUpButton);
    EXPECT_EQ (steps.size(), 1u) << "the first step comes with the press";
    testing_support::pumpUntil ([&] { return last >= 125.0; });

    // A little longer: a step past the maximum would show here.
    testing_support::pumpMessages (300);

    shown.release();
    testing_support::pumpMessages (150);

    ASSERT_EQ (steps.size(), 5u) << "121 at once, then 122 .. 125, then nothing past the maximum";
    EXPECT_EQ (stepper.slider->getValue(), 125.0) << "no step on release";
    // On a loaded machine a late turn of the loop delays one step and brings the next one
    // closer, so single gaps are not told apart, only the delay before the repeats and their
    // pace. The repeats' timer starts with the press's own step, after the press began (which
    // may reach the arrow late); a timer the loop ran late in this run stretches what may come
    // late by as much.
    const auto late = lateness.worstMilliseconds();
    EXPECT_GT (steps[1].first, 950.0) << "the repeats start a second after the press";
    EXPECT_LT (steps[1].first - steps[0].first, 2500.0 + late) << "a timer came " << late << " ms late";
    EXPECT_GT ((steps.back().first - steps[1].first) / (double) (steps.size() - 2), 60.0) << "a tenth of a second apart";

    for (size_t i = 2; i < steps.size(); ++i)
        EXPECT_LT (steps[i].first - steps[i - 1].first, 900.0 + late) << i << ": repeats come much faster than the first delay";

    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ (steps[i].second, 121.0 + (double) i);

    // A context click on an arrow steps like a left click; down stops at the minimum.
    withRange (stepper, 0, 125, 2);
    shown.click (*stepper.arrowDownButton, testing_support::GuiWindow::right());
    EXPECT_EQ (stepper.slider->getValue(), 1.0);

    for (int i = 0; i < 2; ++i)
        shown.click (*stepper.arrowDownButton);

    testing_support::pumpMessages (50);
    EXPECT_EQ (stepper.slider->getValue(), 0.0);
}

TEST (ToolkitSteppers, ContextGesturesOnTheValueNeitherMoveItNorOpenTheEditor)
{
    KrTzSliderComponent stepper (false);
    stepper.setSize (160, 40);
    withRange (stepper, 0, 64, 32);
    testing_support::GuiWindow shown (stepper);
    auto& slider = *stepper.slider;
    const auto centre = stepper.getCentreArea().getCentre();
    const auto textBoxOpen = [&slider] {
        auto* box = dynamic_cast<juce::Label*> (slider.getChildComponent (0));
        return box != nullptr && box->isBeingEdited();
    };

    // A left drag moves the value; it leaves the slider's drag armed.
    shown.press (slider, centre);
    shown.dragTo (slider, centre.translated (0, -25));
    shown.release();
    testing_support::pumpMessages (20);
    const auto afterDrag = slider.getValue();
    ASSERT_GT (afterDrag, 32.0);

    const struct
    {
        const char* what;
        juce::ModifierKeys buttons, keys;
    } gestures[] = {
        { "right drag", testing_support::GuiWindow::right(), {} },
        { "Ctrl drag", testing_support::GuiWindow::left(), juce::ModifierKeys::ctrlModifier },
    };

    for (const auto& g : gestures)
    {
        shown.press (slider, centre, g.buttons, g.keys);
        shown.dragTo (slider, centre.translated (0, 25));
        shown.release();
        testing_support::pumpMessages (20);
        EXPECT_EQ (slider.getValue(), afterDrag) << g.what;
        EXPECT_FALSE (textBoxOpen()) << g.what;

        shown.click (slider, g.buttons, g.keys);
        testing_support::pumpMessages (20);
        EXPECT_FALSE (textBoxOpen()) << g.what << " click";
    }

    shown.click (slider);
    testing_support::pumpMessages (20);
    EXPECT_TRUE (textBoxOpen()) << "a plain click types a value";
    slider.hideTextBox (true);
}

TEST (ToolkitSteppers, AFineSliderDragsInWholeStepsButKeepsValuesSetInCode)
{
    KrFineSlider slider;
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (0.0, 10.0);
    slider.setSize (300, 30);
    testing_support::GuiWindow shown (slider);

    slider.setValue (2.5);
    EXPECT_EQ (slider.getValue(), 2.5);

    shown.press (slider, { 150, 15 });
    for (int x : { 163, 177, 191 })
    {
        shown.dragTo (slider, { x, 15 });
        EXPECT_EQ (slider.getValue(), std::round (slider.getValue())) << x;
    }
    shown.release();
}
