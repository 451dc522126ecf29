/*
 * Builds the twelve pads, routes their presses into the chords model and turns model and look
 * notifications into deferred pad work. Notifications only set bits in duePads and duePops, or the
 * popSelectedDue flag, and request a refresh; showDuePads later reads those marks, refreshes or
 * pops the marked pads and clears them. Colour changes skip the queue and reach every pad at once.
 */
#include "ui/workarea/KrPadsComponent.h"
#include "app/KrManager.h"
#include "ui/workarea/KrLookColours.h"
#include "ui/workarea/KrUndoStep.h"

KrPadsComponent::KrPadsComponent (KrManager& managerIn) : manager (managerIn), model (managerIn.getChordsModel())
{
    setOpaque (true);

    for (int i = 0; i < KrChordsModel::numPads; ++i)
    {
        auto& pad = pads[(size_t) i];
        pad = std::make_unique<KrPad> (manager, i);
        addAndMakeVisible (*pad);
        pad->onPadMouseDown = [this, i] (const juce::MouseEvent& e) { handlePadMouseDown (i, e); };
        pad->onPadMouseUp = [this, i] { model.setPadPlayPressed (i, false); };
    }

    coloursChanged();
    // Listening starts only after every pad exists and has its colours, and the destructor stops
    // in the reverse order.
    model.addListener (this);
    manager.getLookManager().addListener (this);
}

KrPadsComponent::~KrPadsComponent()
{
    manager.getLookManager().removeListener (this);
    model.removeListener (this);
}

void KrPadsComponent::handlePadMouseDown (int padIndex, const juce::MouseEvent& e)
{
    const auto pad = model.copyPad (padIndex).settings;

    // A pad in use plays while held; onPadMouseUp releases it. With Shift, the selection flips
    // from the value in the copy just read.
    if (pad.setted)
    {
        model.setPadPlayPressed (padIndex, true);

        if (e.mods.isShiftDown())
            model.setSelectedPads (padIndex, ! pad.selected, false);
        else
            model.setSelectedPads (padIndex, true, true);

        return;
    }

    // A free pad gets no play and no selection change on this press; it is only filled.
    runAsOneUndoStep (manager, [this, padIndex] { model.addPad (padIndex); });
}

// A pad index outside the grid stands for every pad.
void KrPadsComponent::refreshSoon (int padIndex)
{
    if (juce::isPositiveAndBelow (padIndex, KrChordsModel::numPads))
        duePads.set ((size_t) padIndex);
    else
        duePads.set();

    refresh.request();
}

void KrPadsComponent::allPadsChanged()
{
    duePops.set();
    refresh.request();
}

void KrPadsComponent::globalRandomised()
{
    popSelectedDue = true;
    refresh.request();
}

void KrPadsComponent::showDuePads()
{
    // std::exchange reads and clears the flag, so one randomise pops the selected pads once. The
    // selection is read here, at refresh time.
    if (std::exchange (popSelectedDue, false))
        for (auto& pad : pads)
            if (model.pads[(size_t) pad->index].selected) // a relaxed atomic
                duePops.set ((size_t) pad->index);

    for (auto& pad : pads)
    {
        const auto i = (size_t) pad->index;

        if (duePads[i])
            pad->refresh();

        if (duePops[i])
            pad->startPopAnimation();
    }

    // Cleared only after every pad has been handled, so the next notification starts from empty
    // marks.
    duePads.reset();
    duePops.reset();
}

void KrPadsComponent::coloursChanged()
{
    const auto look = KrLookColours::read (manager);
    backgroundColour = look.background;
    mainColour = look.main;

    for (auto& pad : pads)
        pad->setColours (backgroundColour, mainColour);

    repaint();
}

void KrPadsComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void KrPadsComponent::resized()
{
    // Single-precision fractions, as the rest of the work area lays out.
    const auto column = (int) ((float) getWidth() * 0.16666667f);
    // Example: 600 by 200 gives column 100 and row 100; pad 7 goes to (100, 0) in the top row and
    // pad 1 to (100, 100). Pixels left over by truncation stay in the filled background.
    const auto row = (int) ((float) getHeight() * 0.5f);

    for (int i = 0; i < KrChordsModel::numPads; ++i)
        pads[(size_t) i]->setBounds (column * (i % 6), row * (1 - i / 6), column, row);
}
