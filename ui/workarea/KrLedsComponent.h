#pragma once

#include "engine/chords/KrChordsModel.h"
#include "ui/workarea/KrLed.h"
#include <array>

class KrManager;

// The six activity lights, bass at the bottom, in line with the voice buttons.
class KrLedsComponent : public juce::Component
{
public:
    explicit KrLedsComponent (KrManager& manager);

    // The look's colours, pushed by the control panel: the lights' dots take the main colour.
    void setColours (juce::Colour background, juce::Colour main);

    KrLed& getLed (int voice) { return *leds[(size_t) juce::jlimit (0, KrChordsModel::numVoices - 1, voice)]; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    std::array<std::unique_ptr<KrLed>, KrChordsModel::numVoices> leds;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrLedsComponent)
};
