/*
 * Draws one chord pad as a button and handles dragging and dropping pads. A press fires the
 * button, calls onPadMouseDown and starts an internal drag carrying the pad's index; dragging past
 * the window's edge hands out a MIDI file exported from the pad. Dropping another pad here copies
 * that pad onto this one as one undo step. Every paint reads a ShownState snapshot of the model
 * under its lock and formats texts from it; refresh() compares fresh snapshots with what was last
 * seen and drawn to decide on a repaint, and popAnimator drives a growing ring over pads in use.
 */
#include "ui/workarea/KrPad.h"
#include "app/KrManager.h"
#include "engine/chords/KrChordsModel.h"
#include "ui/widgets/KrFonts.h"
#include "ui/workarea/KrPadDragDescription.h"
#include "ui/workarea/KrUndoStep.h"

namespace
{
constexpr int chordNameLineLength = 10;

juce::String noteName (int note)
{
    // Sharps with the octave and middle C as octave 3, so note 60 reads "C3" and note 66 "F#3".
    return juce::MidiMessage::getMidiNoteName (note, true, true, 3);
}

juce::Rectangle<int> roundedEdges (juce::Rectangle<float> r)
{
    // Each edge is rounded on its own: x 0.4 to right 10.6 gives 0 to 11, where rounding the
    // position and width (10.2) would give 0 to 10.
    return juce::Rectangle<int>::leftTopRightBottom (juce::roundToInt (r.getX()), juce::roundToInt (r.getY()),
                                                     juce::roundToInt (r.getRight()), juce::roundToInt (r.getBottom()));
}
} // namespace

KrPad::KrPad (KrManager& managerIn, int padIndex)
    : juce::Button ({}),
      index (padIndex),
      manager (managerIn),
      model (managerIn.getChordsModel()),
      popAnimator ([this] (float value) {
                       // The eased value overshoots and rests at 1 for a while: no repaint then.
                       const auto clamped = juce::jlimit (0.0f, 1.0f, value);

                       if (clamped != animationValue)
                       {
                           animationValue = clamped;
                           repaint();
                       } },
                   [this] {
                       // When the animation ends the ring is cleared, so a later paint draws no
                       // leftover ring.
                       animationValue = 0.0f;
                       repaint();
                   })
{
    setOpaque (true);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The button fires on the press, so a pad reacts before any drag begins.
    setTriggeredOnMouseDown (true);
    replaceIcon.setColour (backgroundColour);
    // Seeding refreshed with the current state lets the first refresh() skip a repaint if nothing
    // changed since construction.
    refreshed = readShownState();
}

KrPad::~KrPad() = default;

void KrPad::setColours (juce::Colour background, juce::Colour main)
{
    backgroundColour = background;
    mainColour = main;
    replaceIcon.setColour (background);
    repaint();
}

//==============================================================================================
// Mouse.
void KrPad::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    // The base press runs first, so the button's click is handled before onPadMouseDown and the
    // drag start.
    juce::Button::mouseDown (e);

    if (onPadMouseDown != nullptr)
        onPadMouseDown (e);

    startInternalDrag();
}

void KrPad::startInternalDrag()
{
    // A drag starts only when a parent drag container exists and no drag is already running; it
    // carries only the pad index and an empty image.
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
        if (! container->isDragAndDropActive())
            container->startDragging (KrPadDragDescription::make (index), this, juce::ScaledImage ({}, 1.0), false);
}

void KrPad::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    juce::Button::mouseDrag (e);

    // Inside the window the internal pad drag is running; outside it the chord becomes a file.
    auto* top = getTopLevelComponent();

    // The pointer is converted to the top-level window's coordinates; while it stays inside, the
    // internal drag keeps handling the move.
    if (top->getLocalBounds().contains (top->getLocalPoint (this, e.getPosition())))
        return;

    externalDrag.dragOutside (*this, [this] {
        const auto file = KrChordsModel::makePadExportFile();
        // If the export fails the lambda returns an empty File rather than the path.
        return model.exportPadToMidiFile (index, file) ? file : juce::File();
    });
}

void KrPad::mouseUp (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    juce::Button::mouseUp (e);

    if (onPadMouseUp != nullptr)
        onPadMouseUp();
}

//==============================================================================================
// Drop target: another pad dropped here is copied onto this pad.
bool KrPad::isInterestedInDragSource (const SourceDetails& details)
{
    const auto source = KrPadDragDescription::parse (details.description);
    // A description that does not parse as a pad, or names this same pad, is refused, so a pad is
    // never copied onto itself.
    return source.has_value() && *source != index;
}

void KrPad::itemDragEnter (const SourceDetails&)
{
    setDragHover (true);
}

void KrPad::itemDragExit (const SourceDetails&)
{
    setDragHover (false);
}

void KrPad::itemDropped (const SourceDetails& details)
{
    // The drop checks the source again before copying.
    if (const auto source = KrPadDragDescription::parse (details.description); source.has_value() && *source != index)
    {
        runAsOneUndoStep (manager, [this, from = *source] { model.copyPadFromPadToPad (from, index); });
    }

    // The hover look is cleared after every drop, whether or not anything was copied.
    setDragHover (false);
}

void KrPad::setDragHover (bool hover)
{
    dragHover = hover;
    repaint();
}

//==============================================================================================
// Painting.
// What the pad shows is copied under the model lock: the blocks change pads under it too (chord
// building, MIDI-learned commands).
KrPad::ShownState KrPad::readShownState() const
{
    // KrRaisedHold keeps the model lock for the whole copy, so all seven fields come from one
    // consistent moment.
    const KrRaisedHold sl (model.getLock());
    const auto& pad = model.pads[(size_t) index];
    return { pad.setted, pad.selected, model.isPadPressed (index), model.singleChordModeActive.load(),
             pad.chordSelectedIndex, pad.padRoot, pad.mappedNote };
}

// A paint between two refreshes draws the model as it is then (a short note: pressed), which the
// next refresh may find changed back to what the last refresh found: compared with that alone,
// the pad would stay drawn pressed. So it is compared with what was drawn too, unless a paint
// that reads the model anew is still to come.
void KrPad::refresh()
{
    const auto now = readShownState();

    // Trace: the last refresh found the pad unpressed, a paint during a short note drew it
    // pressed, and the note has ended; now equals refreshed but not shown, and no paint is due, so
    // this repaints.
    if (now == refreshed && (now == shown || paintDue))
        return;

    refreshed = now;
    // Setting paintDue means further refreshes before that paint, finding nothing new, skip their
    // repaint.
    paintDue = true;
    repaint();
}

KrPad::Texts KrPad::getTexts() const
{
    return textsFor (readShownState());
}

// Formats from a copy, outside the model lock.
KrPad::Texts KrPad::textsFor (const ShownState& state) const
{
    Texts texts;
    // Pad numbers are shown from 1 while indices start at 0.
    texts.number = juce::String (index + 1);

    // An unused pad shows only its number.
    if (! state.inUse)
        return texts;

    if (! state.singleChordMode)
    {
        texts.mappedNote = noteName (state.mappedNote);
        texts.root = noteName (state.root);
    }

    const auto& name = KrChord::chordTypeAt (state.chordType).name;
    // Names longer than ten characters wrap onto a second line: a 14-character name becomes its
    // first 10 and last 4 characters.
    texts.chordName.add (name.substring (0, chordNameLineLength));

    if (name.length() > chordNameLineLength)
        texts.chordName.add (name.substring (chordNameLineLength));

    return texts;
}

juce::Colour KrPad::getOutlineColour() const
{
    if (! shown.singleChordMode)
        return mainColour;

    // In single-chord mode only the selected pad keeps a full-strength outline; the others show it
    // at half opacity.
    return mainColour.withAlpha ((juce::uint8) (shown.selected ? 255 : 128));
}

void KrPad::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto m = juce::jmin (w, h);
    // Clearing paintDue here tells refresh() that the next paint has read the model.
    shown = readShownState(); // what this paint shows
    paintDue = false;
    const auto inner = getLocalBounds().toFloat().reduced (0.01f * m);
    const auto corner = 0.15f * inner.getHeight();
    // A selected pad is drawn with a 7-pixel outline, others with 2.
    const auto thickness = shown.selected ? 7.0f : 2.0f;
    const auto outline = getOutlineColour();

    g.fillAll (backgroundColour);
    KrDrawing::reduceToRoundedClip (g, inner, corner);
    g.setColour (outline);
    g.drawRoundedRectangle (inner, corner, thickness);

    if (animationValue > 0.0f && shown.inUse)
        paintAnimation (g, corner, thickness);

    if (dragHover)
    {
        // While another pad hovers over this one, the half-opaque fill and replace icon are all
        // that is drawn; the early return skips the texts and plus.
        g.fillAll (KrDrawing::withAlphaByte (mainColour, 0x80));

        replaceIcon.drawWithin (g, inner.reduced (0.28f * m), juce::RectanglePlacement::centred, 1.0f);

        return;
    }

    // The pressed tint shows for a mouse press, the toggle, or a press the model reports, but
    // never on a disabled pad.
    if ((isButtonDown || getToggleState() || shown.pressed) && isEnabled())
        g.fillAll (KrDrawing::withAlphaByte (outline, 0x40));

    paintTexts (g, inner, outline, isMouseOver);

    if (! shown.inUse)
        paintPlus (g, inner, isMouseOver);
}

void KrPad::paintAnimation (juce::Graphics& g, float corner, float thickness) const
{
    const auto v = animationValue;
    // Alpha follows the ring's size: at v 0.5 a 100x80 pad gets a 50x40 ring centred on it at
    // alpha 128.
    const auto alpha = v >= 1.0f ? 255 : juce::roundToInt (v * 255.0f);
    const auto ring = juce::Rectangle<float> (v * (float) getWidth(), v * (float) getHeight())
                          .withCentre (getLocalBounds().toFloat().getCentre());
    g.setColour (mainColour.withAlpha ((juce::uint8) alpha));
    g.drawRoundedRectangle (ring, corner, thickness);
}

void KrPad::paintTexts (juce::Graphics& g, juce::Rectangle<float> inner, juce::Colour colour, bool isMouseOver) const
{
    const auto w = getWidth(), h = getHeight();
    const auto texts = textsFor (shown);
    const auto fontHeight = 0.2f * inner.getHeight();

    auto textArea = roundedEdges (inner);
    // The text band is at most half the pad's height, inset by 9.5% of the width and nudged
    // upward.
    textArea = textArea.withHeight (juce::jmin (textArea.getHeight(), juce::roundToInt (0.5f * (float) h)))
                   .reduced (juce::roundToInt (0.095f * (float) w))
                   .translated (0, juce::roundToInt (-0.050467297f * (float) h));

    g.setColour (colour);
    g.setFont (isMouseOver ? KrFonts::getSemiBoldFont (fontHeight, 0.1f) : KrFonts::getRegularFont (fontHeight, 0.1f));
    // The pad number gets at most the left fifth of the text band.
    g.drawText (texts.number, textArea.withWidth (juce::jmin (textArea.getWidth(), (int) (0.2f * (float) textArea.getWidth()))),
                juce::Justification::centredLeft, true);

    if (shown.inUse && ! shown.singleChordMode)
    {
        // The note boxes are narrow for a sharp with its octave ("F#3"): squeezed, not cut.
        auto row = textArea;
        // The boxes are taken from the right edge: the mapped note in a fifth of the width, then 6
        // pixels, a 1-pixel divider, 6 more pixels and the root in half the width; one line each,
        // shrunk to at most 70%.
        g.drawFittedText (texts.mappedNote, row.removeFromRight (juce::roundToInt (0.2f * (float) w)), juce::Justification::centredLeft,
                          1, 0.7f);
        row.removeFromRight (6);
        g.fillRect (row.removeFromRight (1));
        row.removeFromRight (6);
        g.drawFittedText (texts.root, row.removeFromRight (juce::roundToInt (0.5f * (float) w)), juce::Justification::centredRight, 1,
                          0.7f);
    }

    auto nameArea = roundedEdges (inner);
    const auto q = juce::jmin (nameArea.getHeight(), juce::roundToInt (0.5f * (float) h));
    // The chord name takes the lower part of the pad, at most half its height.
    nameArea = nameArea.removeFromBottom (q);

    if (texts.chordName.size() == 1)
    {
        g.drawText (texts.chordName[0], nameArea, juce::Justification::centred, true);
    }
    else if (texts.chordName.size() == 2)
    {
        // Two lines are shifted up by 9% of the pad's height and the first takes the top half of
        // that area.
        nameArea.translate (0, juce::roundToInt (-0.09f * (float) h));
        g.drawText (texts.chordName[0], nameArea.removeFromTop (q / 2), juce::Justification::centred, true);
        g.drawText (texts.chordName[1], nameArea, juce::Justification::centred, true);
    }
}

void KrPad::paintPlus (juce::Graphics& g, juce::Rectangle<float> inner, bool isMouseOver) const
{
    // The plus is drawn at full strength only when the pad is both hovered and selected, otherwise
    // at 40%.
    const auto strong = isMouseOver && shown.selected;
    // Each bar is 15% of the pad's longer side and 2 pixels thick, crossing at the centre of the
    // inner area.
    const auto length = 0.15f * (float) juce::jmax (getWidth(), getHeight());
    const auto centre = inner.getCentre();

    g.setColour (mainColour.withAlpha (strong ? 1.0f : 0.4f));
    g.fillRect (juce::Rectangle<float> (length, 2.0f).withCentre (centre));
    g.fillRect (juce::Rectangle<float> (2.0f, length).withCentre (centre));
}
