#pragma once

#include <JuceHeader.h>
#include <vector>

// A still picture of a menu in every row state, drawn through a look's menu methods exactly as
// an open pop-up would call them (header, rows, separator). Used where a real pop-up can show
// only one highlighted row at a time.
class KrMenuSample : public juce::Component
{
public:
    struct Row
    {
        juce::PopupMenu::Item item;
        bool highlighted = false;
    };

    // With a target component the rows are drawn through the "WithOptions" methods, as a combo
    // box's list is; without one through the plain methods, as a context menu is.
    KrMenuSample (juce::LookAndFeel& look, std::vector<Row> rows, juce::Component* target = nullptr);

    // The height the rows ask for, plus the one-pixel frame.
    int getIdealHeight (int width) const;

    void paint (juce::Graphics&) override;

private:
    int rowHeight (const Row& row, int width) const;

    juce::LookAndFeel& look;
    std::vector<Row> rows;
    juce::PopupMenu::Options options;
};
