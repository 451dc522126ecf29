#pragma once

#include "ui/widgets/KrDrawing.h"

// The info page's "BETA TESTERS" list: a title over the names, one per line.
class KrTestersCredits : public juce::Component
{
public:
    KrTestersCredits();

    static inline const juce::String testers { "Quillon studio\nEarly users\nOur community" };

    // The look's colours, for the existing text too.
    void setColours (juce::Colour background, juce::Colour main);

    juce::Label& getTitleLabel() noexcept { return *titleLabel; }
    juce::TextEditor& getNamesEditor() noexcept { return *namesEditor; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::TextEditor> namesEditor;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrTestersCredits)
};
