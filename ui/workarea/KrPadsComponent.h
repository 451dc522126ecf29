#pragma once

#include "engine/chords/KrChordsModel.h"
#include "library/KrLookManager.h"
#include "ui/workarea/KrModelRefresh.h"
#include "ui/workarea/KrPad.h"
#include <array>
#include <bitset>

class KrManager;

// The twelve pads in two rows (pads 0..5 at the bottom, left to right), one per chord of the
// chords model. A press on a pad in use plays and selects it (Shift toggles it in or out of the
// selection); a press on a free pad copies the current pad into it as one undo step. Pads pop
// when the model regenerates all of them or randomises the selected ones.
class KrPadsComponent : public juce::Component,
                        private KrChordsModel::Listener,
                        private KrLookManager::Listener
{
public:
    explicit KrPadsComponent (KrManager& manager);
    ~KrPadsComponent() override;

    KrPad& getPad (int padIndex) { return *pads[(size_t) juce::jlimit (0, KrChordsModel::numPads - 1, padIndex)]; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void handlePadMouseDown (int padIndex, const juce::MouseEvent&);

    // Callbacks only mark what is due; the pads copy what they show under the model lock and
    // repaint after it is released, on the next turn of the loop (KrModelRefresh).
    void refreshSoon (int padIndex);
    void showDuePads();
    void selectedPadsChanged() override { refreshSoon (-1); }
    void chordTypeChanged() override { refreshSoon (-1); }
    void singleChordModeActiveChanged() override { refreshSoon (-1); }
    void padChanged (int padIndex) override { refreshSoon (padIndex); }
    void allPadsChanged() override;
    void globalRandomised() override;
    void coloursChanged() override;

    KrManager& manager;
    KrChordsModel& model;
    std::array<std::unique_ptr<KrPad>, KrChordsModel::numPads> pads;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;
    std::bitset<KrChordsModel::numPads> duePads, duePops;
    bool popSelectedDue = false;
    KrModelRefresh<KrPadsComponent> refresh { *this, model, &KrPadsComponent::showDuePads };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrPadsComponent)
};
