/*
 * Tests a switch-style exposed parameter whose value is read from and written to a model flag
 * through two lambdas. It covers the reported metadata, the 0.5 threshold, ON/OFF text conversion,
 * and that a push to the host arrives as a single begin-value-end gesture.
 */
#include "engine/chords/KrExposedParameter.h"
#include <gtest/gtest.h>

namespace
{
// Records listener callbacks in order as strings, so a whole gesture can be compared in one
// assertion.
struct GestureLog : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float value) override { events.push_back ("value " + juce::String (value)); }
    void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }
    std::vector<juce::String> events;
};

struct SwitchParameter : ::testing::Test
{
    bool modelFlag = false;
    int writes = 0;
    // Reads return modelFlag. Writes set it and count the calls in writes. The default true is
    // reported as 1.0.
    KrExposedParameter parameter { KrExposedParameter::makeSwitchSettings (
        "retrigger_Scale_Root", true, [this] { return modelFlag; },
        [this] (bool on) { modelFlag = on; ++writes; }) };
};
}

TEST_F (SwitchParameter, ReportsItsNameStepsAndDefaultAndReadsTheModel)
{
    EXPECT_EQ (parameter.getName (3), "RETRIGGER SCALE ROOT");
    EXPECT_EQ (parameter.getNumSteps(), 2);
    EXPECT_TRUE (parameter.isDiscrete());
    EXPECT_TRUE (parameter.isMetaParameter());
    EXPECT_EQ (parameter.getDefaultValue(), 1.0f);
    EXPECT_EQ (parameter.getLabel(), "");
    EXPECT_EQ (parameter.getValue(), 0.0f);
    modelFlag = true;
    EXPECT_EQ (parameter.getValue(), 1.0f);
}

TEST_F (SwitchParameter, ThresholdAndTextConversions)
{
    struct Case
    {
        float value;
        bool on;
    };
    // Values above 0.5 switch the flag on, while 0.5 itself stays off. An out-of-range 7.0 still
    // reads as on.
    for (auto c : { Case { 0.0f, false }, Case { 0.5f, false }, Case { 0.5001f, true }, Case { 1.0f, true }, Case { 7.0f, true } })
    {
        parameter.setValue (c.value);
        EXPECT_EQ (modelFlag, c.on) << c.value;
    }

    EXPECT_EQ (parameter.getText (0.75f, 2), "ON");
    EXPECT_EQ (parameter.getText (0.5f, 10), "OFF");
    EXPECT_EQ (parameter.getValueForText ("ON"), 1.0f);
    EXPECT_EQ (parameter.getValueForText ("on "), 1.0f);
    EXPECT_EQ (parameter.getValueForText ("OFF"), 0.0f);
    EXPECT_EQ (parameter.getValueForText ("banana"), 0.0f);
}

TEST_F (SwitchParameter, APushToTheHostIsOneGestureWithOneValue)
{
    GestureLog log;
    parameter.addListener (&log);
    parameter.setValueAndNotifyHost (1.0f);
    EXPECT_EQ (log.events, (std::vector<juce::String> { "begin", "value 1", "end" }));
    EXPECT_TRUE (modelFlag);
    EXPECT_EQ (writes, 1);
    parameter.removeListener (&log);
}
