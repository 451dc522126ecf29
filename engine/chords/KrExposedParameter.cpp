/*
 * Makes the model-backed host parameter, sends one value to the host as a complete gesture, and
 * builds two-step on/off switch settings that turn floats into bools at 0.5.
 */
#include "engine/chords/KrExposedParameter.h"

KrExposedParameter::KrExposedParameter (const Settings& s)
    : juce::AudioProcessorParameter (1), settings (s)
{
}

void KrExposedParameter::setValueAndNotifyHost (float newValue)
{
    // setValue only writes the model, so the listener message after it is what tells the host; the
    // gesture marks both as one change.
    beginChangeGesture();
    setValue (newValue);
    sendValueChangedMessageToListeners (newValue);
    endChangeGesture();
}

KrExposedParameter::Settings KrExposedParameter::makeSwitchSettings (const juce::String& identifier, bool defaultOn,
                                                                     std::function<bool()> read,
                                                                     std::function<void (bool)> write)
{
    Settings s;
    // An identifier such as "pad_lock" becomes the name "PAD LOCK".
    s.name = identifier.replace ("_", " ").toUpperCase();
    s.numSteps = 2;
    s.discrete = true;
    s.defaultValue = defaultOn ? 1.0f : 0.0f;
    s.meta = true;
    s.getter = [read] { return read() ? 1.0f : 0.0f; };
    // A value above 0.5 switches on: 0.6 writes true, exactly 0.5 writes false.
    s.setter = [write] (float value) { write (value > 0.5f); };
    s.valueToText = [] (float value, int) { return juce::String (value > 0.5f ? "ON" : "OFF"); };
    // A host that sets a switch by its text must be able to switch it on.
    s.textToValue = [] (const juce::String& text) { return text.trim().equalsIgnoreCase ("ON") ? 1.0f : 0.0f; };
    return s;
}
