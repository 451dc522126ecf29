#pragma once

#include "ui/widgets/KrLabelLAF.h"

// One row of the author list: the author's name, drawn in full colour and veiled while it is
// the library's selected author.
class KrFolderItem : public juce::Component
{
public:
    KrFolderItem();
    ~KrFolderItem() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    KrLabelLAF labelLAF;
    std::unique_ptr<juce::Label> label;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;
    bool selected = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrFolderItem)
};
