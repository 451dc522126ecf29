#pragma once

#include "ui/widgets/KrDrawing.h"
#include <array>

class KrManager;

// The play keyboard: JUCE's keyboard on the manager's on-screen keyboard state (the processor
// merges its notes into every block), drawn in the look. Outside single-chord mode each key that
// triggers a pad carries a badge with the pad's number, filled while the pad is pressed.
class KrMidiKeyboardComponent : public juce::MidiKeyboardComponent
{
public:
    explicit KrMidiKeyboardComponent (KrManager& manager);

    void setColours (juce::Colour background, juce::Colour main);

    // The pad whose badge the key carries: the lowest pad in use triggered by the note; -1 for
    // none, and always in single-chord mode.
    int getBadgePad (int note) const;

    void paint (juce::Graphics&) override;
    void drawWhiteNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;

private:
    using Badges = std::array<int, 128>; // by note: the pad whose badge the key carries, or -1

    // Copied under the model lock; the paint draws from the copy.
    Badges copyBadges() const;
    void drawBadge (juce::Graphics&, int pad, juce::Rectangle<float> badge, bool keyDown, juce::uint8 pressedAlpha,
                    float textHeight) const;

    KrManager& manager;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;
    Badges shownBadges {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrMidiKeyboardComponent)
};
