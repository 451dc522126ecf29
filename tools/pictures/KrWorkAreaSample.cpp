/*
 * Builds a standalone program instance, with its own processor, model and look, and places the
 * work-area parts on it using the control panel's layout formulas. It then crops the component to
 * the chosen part. The constructor runs in a fixed order: look colours go into the look manager,
 * the model gets its sample state, the parts are created and coloured, and they are placed by
 * panel width. Finally showOnly hides the parts outside the picture and shifts the rest so the
 * kept area starts at the origin. The parts hold the manager, so the destructor removes them
 * before the processor goes.
 */
#include "KrWorkAreaSample.h"
#include "KrSamplePads.h"
#include "engine/tables/TooltipTable.h"
#include "library/KrLookManager.h"

using tables::setIdAndTooltip;

namespace
{
constexpr int margin = 24;

// Rounds a proportion of a size to whole pixels, e.g. fraction (0.105f, 880) is 92.
int fraction (float f, int size) { return juce::roundToInt (f * (float) size); }
} // namespace

// processor is declared before manager, so it is constructed first, which is what makes
// processor.getManager() usable in this initialiser.
KrWorkAreaSample::KrWorkAreaSample (Part part, juce::Colour backgroundIn, juce::Colour mainIn, int panelWidth)
    : manager (processor.getManager()), background (backgroundIn), main (mainIn)
{
    // The colours go into the look manager before any part exists, so parts that read the look
    // find these colours.
    auto& look = manager.getLookManager();
    look.setColouForDestination (KrDestinationsColours::background, background);
    look.setColouForDestination (KrDestinationsColours::main, main);
    // The model is filled before the parts are created and placed.
    setUpModel();

    // In the control panel's order: the lights lie over the lock column's edge.
    chordEditor = std::make_unique<KrChordEditorComponent> (manager);
    activeVoices = std::make_unique<KrActiveVoiceButtons> (manager);
    lockVoices = std::make_unique<KrLockVoiceButtons> (manager);
    leds = std::make_unique<KrLedsComponent> (manager);
    pads = std::make_unique<KrPadsComponent> (manager);
    trash = std::make_unique<KrTrashComponent> (manager);
    octaves = std::make_unique<KrOctButtons> (manager);
    setIdAndTooltip (trash.get(), KrIds::remove_Pad);

    // Children added later lie on top, so this order puts the lights over the lock column's edge
    // as in the panel.
    for (auto* c : std::initializer_list<juce::Component*> { chordEditor.get(), activeVoices.get(), lockVoices.get(), leds.get(),
                                                             pads.get(), trash.get(), octaves.get() })
        addAndMakeVisible (c);

    // What the control panel pushes into the parts that do not follow the look themselves.
    activeVoices->setColours (background, main);
    lockVoices->setColours (background, main);
    leds->setColours (background, main);
    octaves->setColours (background, main);
    // Lights the octave button whose index is the model's global octave, without notifying
    // listeners, so the model is not written back.
    octaves->getButton ((int) manager.getChordsModel().globalOctave.load()).setToggleState (true, juce::dontSendNotification);

    // Placement must come before showOnly, which measures the placed bounds.
    placeAsThePanelDoes (panelWidth);
    showOnly (part);
}

// Resets the parts in the reverse of the order they were made.
KrWorkAreaSample::~KrWorkAreaSample()
{
    // The parts listen to the model and the look, which go with the processor.
    octaves.reset();
    trash.reset();
    pads.reset();
    leds.reset();
    lockVoices.reset();
    activeVoices.reset();
    chordEditor.reset();
}

// Sample pads, one pressed pad and a fully set current pad: the state the pictures and the
// benchmark show.
void KrWorkAreaSample::setUpModel()
{
    auto& model = manager.getChordsModel();
    fillSamplePads (model);
    model.padPressedFlags[5] = true;

    // The current pad (2, a major sixth: no fifth note) as the chord editor shows it.
    auto& current = model.getCurrentPad();
    current.setChordSelectedIndex (2);
    current.lockDelayActive = false;
    current.delayGridActive = true;
    current.linkVelocityActive = true;
    current.retriggerOctActive = true;
    current.setStrum (0.7);
    current.setTransposeBassNote (-7);
    current.velocityRandomRangeStart = 40;
    current.velocityRandomRangeEnd = 110;
    current.delayRandomRangeStart = 0.1;
    current.delayRandomRangeEnd = 0.6;

    // One velocity and one delay per voice, indexed by voice number.
    const int velocities[] = { 110, 90, 64, 127, 30, 100 };
    const double delays[] = { 0.0, 0.25, 0.5, 0.75, 0.1, 0.0 };

    for (int v = 0; v < KrChordsModel::numVoices; ++v)
    {
        auto& voice = current.voices[(size_t) v];
        voice.velocity = velocities[v];
        voice.delayNormalized = delays[v];
        // Octave choices cycle 0, 1, 2, 0, 1, 2 through the voices, and only the first three
        // voices sound.
        voice.octSelected = (KrOctaveOptions) (v % 3);
        voice.sounding = v < 3;
    }

    // Voice 2 is switched off and voice 1 locked, so both states appear in the strip.
    current.voices[2].active = false;
    current.voices[1].lock = true;
}

// The control panel's formulas for a panel of this width (and 650 / 880 of it high).
void KrWorkAreaSample::placeAsThePanelDoes (int w)
{
    // Integer height: 880 gives 650, and 1000 gives 738 (650000 / 880 truncated).
    const auto h = w * 650 / 880;

    // The editor is centred horizontally, with equal side gaps of 0.105 of the width.
    const juce::Rectangle<int> editor (fraction (0.105f, w), fraction (0.06f, h), w - 2 * fraction (0.105f, w), fraction (0.37f, h));
    chordEditor->setBounds (editor);

    const auto vh = fraction (0.7f, editor.getHeight());
    const auto vw = fraction (0.0892535f, w);
    const auto vx = editor.getX() - vw - fraction (0.0025233598f, w);
    const auto vy = editor.getBottom() - vh;
    // The voice column sits left of the editor, bottom-aligned with it, at 0.7 of its height. For
    // w = 880: vw = 79, the gap is 2 and vx = 92 - 79 - 2 = 11. aw = min (79, int (0.596729 * 79))
    // = 47, so the lock buttons take the left 32 pixels and the voice buttons the right 47.
    const auto aw = juce::jmin (vw, (int) (0.596729f * (float) vw));
    activeVoices->setBounds (vx + vw - aw, vy, aw, vh);
    lockVoices->setBounds (vx, vy, vw - aw, vh);
    // The lights sit near the panel's left edge, at the same height as the voice column.
    leds->setBounds (fraction (0.00907358f, w), vy, fraction (0.0109346f, w), vh);

    // The grid is centred horizontally below the editor.
    const juce::Rectangle<int> grid (fraction (0.202523f, w), editor.getBottom() + fraction (0.05f, h), w - 2 * fraction (0.202523f, w),
                                     fraction (0.16794398f, h));
    pads->setBounds (grid);
    const auto bw = fraction (0.098785f, w), bh = grid.getHeight() / 2;
    // The trash sits against the grid's right edge and is half the grid's height.
    trash->setBounds (grid.getRight(), grid.getY(), bw, bh);

    octaves->setBounds (fraction (0.0371028f, w), grid.getBottom() + fraction (0.0817757f, h), fraction (0.189438f, w), fraction (0.045f, h));
}

// Keeps the part's components, moved so that they fill the picture with a margin around them.
void KrWorkAreaSample::showOnly (Part part)
{
    // voiceStrip and chordEditor keep the same components; they differ only in the cropping below.
    std::vector<juce::Component*> shown;

    switch (part)
    {
        case Part::padGrid:
            shown = { pads.get(), trash.get(), octaves.get() };
            break;
        case Part::voiceStrip:
            shown = { leds.get(), lockVoices.get(), activeVoices.get(), chordEditor.get() };
            break;
        case Part::chordEditor:
            shown = { leds.get(), lockVoices.get(), activeVoices.get(), chordEditor.get() };
            break;
        case Part::everything:
        default:
            shown = { chordEditor.get(), activeVoices.get(), lockVoices.get(), leds.get(), pads.get(), trash.get(), octaves.get() };
            break;
    }

    juce::Rectangle<int> area;

    // area becomes the smallest rectangle that holds every shown part.
    for (auto* c : shown)
        area = area.isEmpty() ? c->getBounds() : area.getUnion (c->getBounds());

    // The voice strip's picture shows the inversion column beside it, not the whole editor.
    if (part == Part::voiceStrip)
        area = area.withRight (chordEditor->getX() + chordEditor->getWidth() / 4);

    // Hidden parts stay children and are still shifted below; they are only not drawn.
    for (auto* child : getChildren())
        child->setVisible (std::find (shown.begin(), shown.end(), child) != shown.end());

    // The voice strip gets the margin on its left, top and bottom only, so its right edge stays at
    // the cut through the editor. Every other part gets the margin on all four sides.
    area = part == Part::voiceStrip ? area.withTrimmedLeft (-margin).withTrimmedTop (-margin).withTrimmedBottom (-margin)
                                    : area.expanded (margin);

    // Every child moves by the area's top-left, so that corner becomes (0, 0) of this component.
    for (auto* child : getChildren())
        child->setTopLeftPosition (child->getPosition() - area.getPosition());

    setSize (area.getWidth(), area.getHeight());
}

void KrWorkAreaSample::hoverDraggedPadOver (int padIndex)
{
    // Sends the pad a drag-enter whose description is "PAD2" and whose source is pad 2, at a zero
    // position, as if pad 2 were being dragged over it.
    pads->getPad (padIndex).itemDragEnter ({ "PAD2", &pads->getPad (2), {} });
}

void KrWorkAreaSample::paint (juce::Graphics& g)
{
    // Fills only the background; the parts draw themselves.
    g.fillAll (background);
}
