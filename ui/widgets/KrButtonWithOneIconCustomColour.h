#pragma once

#include "ui/widgets/KrDrawing.h"
#include "ui/widgets/KrIconWithCustomColour.h"

// A button that draws one icon of the icon cache, named by its button text, recoloured to the
// look (taken from the cache when first drawn). Owners write the public members and then
// repaint (geometry, alphas) or call updateIcon (colours, colourFollowsState); setOnColour /
// setOffColour store and update the icon at once.
// While ignoreContextClicks is set, right-button and Ctrl clicks neither press nor toggle it:
// they belong to the parameter context menu of its parents.
class KrButtonWithOneIconCustomColour : public juce::Button,
                                        public juce::Button::Listener
{
public:
    explicit KrButtonWithOneIconCustomColour (const juce::String& iconName);
    ~KrButtonWithOneIconCustomColour() override;

    bool ignoreContextClicks = true;
    float iconReductionPercent = 0.0f; // the icon area shrinks by this share of the height on every side
    float iconOffsetXPercent = 0.0f;   // then moves right by this share of the width
    float iconOffsetYPercent = 0.0f;   // and down by this share of the height (negative: up)
    bool colourFollowsState = false;   // offColour while neither pressed nor toggled on
    bool drawLeftLine = false;
    bool drawRightLine = false;
    float lineInsetPercent = 0.0f; // top and bottom inset of the edge lines
    float alphaOn = 1.0f;          // icon opacity when toggled on or pressed
    float alphaOff = 0.5f;         // icon opacity otherwise
    juce::Colour offColour = KrDrawing::factoryMainColour;
    juce::Colour onColour = KrDrawing::factoryMainColour;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour; // for subclasses that paint one
    KrIconWithCustomColour icon;

    // Sets the icon to the colour the state asks for, then repaints.
    virtual void updateIcon();

    void setOnColour (juce::Colour colour);
    void setOffColour (juce::Colour colour);

    // The up or down arrow of the steppers: steps on the press, again after 1000 ms, then every
    // 100 ms while held; answers context clicks like left clicks.
    static std::unique_ptr<KrButtonWithOneIconCustomColour> createStepArrow (bool up);

    // The steppers' and choosers' randomise button: "dice_param", not toggling.
    static std::unique_ptr<KrButtonWithOneIconCustomColour> createDiceButton();

    // The two step arrows stacked at the right end (width w) of a control h high: up in the
    // top half, down below it.
    static void layOutStepArrows (juce::Button& up, juce::Button& down, int w, int h, int arrowWidth);

    void buttonClicked (juce::Button*) override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

protected:
    // The area the icon is fitted into: reduced and offset as the members say.
    juce::Rectangle<float> getIconArea() const;

private:
    void buildIcon();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrButtonWithOneIconCustomColour)
};
