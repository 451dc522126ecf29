#pragma once

#include <JuceHeader.h>
#include <functional>

// A host parameter that holds no value: every read and write goes to the model through four
// callbacks, so loading a preset or a host state changes what the host reads without copying.
class KrExposedParameter : public juce::AudioProcessorParameter
{
public:
    struct Settings
    {
        juce::String name;
        int numSteps = 2;
        bool discrete = true;
        float defaultValue = 0.0f;
        bool meta = true;
        std::function<void (float)> setter;
        std::function<float()> getter;
        std::function<float()> hostValue; // what the host reads back, when not the getter's value
        std::function<juce::String (float, int)> valueToText;
        std::function<float (const juce::String&)> textToValue;
    };

    explicit KrExposedParameter (const Settings& settings);

    float getValue() const override { return settings.hostValue != nullptr ? settings.hostValue() : settings.getter(); }
    // The value in place now, which a push to the host tells.
    float getValueInPlace() const { return settings.getter(); }
    void setValue (float newValue) override { settings.setter (newValue); }
    float getDefaultValue() const override { return settings.defaultValue; }
    juce::String getName (int) const override { return settings.name; }
    juce::String getLabel() const override { return {}; }
    int getNumSteps() const override { return settings.numSteps; }
    bool isDiscrete() const override { return settings.discrete; }
    juce::String getText (float value, int maximumLength) const override { return settings.valueToText (value, maximumLength); }
    float getValueForText (const juce::String& text) const override { return settings.textToValue (text); }
    bool isMetaParameter() const override { return settings.meta; }

    // One complete gesture carrying one value (message thread only).
    void setValueAndNotifyHost (float newValue);

    // The settings of an on/off switch: "ON" above 0.5, else "OFF", and back.
    static Settings makeSwitchSettings (const juce::String& identifier, bool defaultOn,
                                        std::function<bool()> read, std::function<void (bool)> write);

private:
    const Settings settings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrExposedParameter)
};
