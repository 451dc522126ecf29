#pragma once

#include "engine/chords/KrChordsModel.h"
#include "ui/widgets/KrSlider.h"
#include "ui/widgets/KrSliderLAF.h"
#include "ui/workarea/KrChordEditorFieldsTypes.h"
#include <array>

class KrManager;

// The six voice sliders of the velocity or the strum column, bass at the bottom: velocity
// 0..127 or delay 0..1 of each voice on the selected pads. A drag (or a click) is one undo step.
class KrSlidersComponent : public juce::Component
{
public:
    KrSlidersComponent (KrManager& manager, KrChordEditorFieldsTypes type);
    ~KrSlidersComponent() override;

    void setColours (juce::Colour background, juce::Colour main);

    KrSlider& getSlider (int voice) { return *sliders[(size_t) juce::jlimit (0, KrChordsModel::numVoices - 1, voice)]; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    KrSliderLAF sliderLookAndFeel;
    std::array<std::unique_ptr<KrSlider>, KrChordsModel::numVoices> sliders;
    KrManager& manager;
    KrChordsModel& chordsModel;
    const KrChordEditorFieldsTypes type;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrSlidersComponent)
};
