#pragma once

#include "ui/widgets/KrButtonWithOneIconCustomColour.h"
#include "ui/widgets/KrSearchFilter.h"

// The preset browser's search field: a magnifier, the text (any character a preset's name can
// hold) and a clear button. Every change of the text, typed or cleared, reaches onTextChanged.
class KrSearchBox : public juce::Component
{
public:
    KrSearchBox();
    ~KrSearchBox() override;

    std::function<void (juce::String)> onTextChanged;

    void setMainColour (juce::Colour colour);

    juce::TextEditor& getEditor() noexcept { return *editor; }
    KrButtonWithOneIconCustomColour& getClearButton() noexcept { return *clearButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void textChanged();

    KrSearchFilter filter;
    std::unique_ptr<juce::TextEditor> editor;
    std::unique_ptr<KrButtonWithOneIconCustomColour> clearButton;
    juce::Colour mainColour = KrDrawing::factoryMainColour;
    KrIconWithCustomColour magnifier { "magnify" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrSearchBox)
};
