/*
 * Draws JUCE's keyboard, on the manager's keyboard state, with every key painted in the look's two
 * colours. Each paint first copies the note-to-pad table from the chords model, so all the per-key
 * draw calls read one snapshot. A key that triggers a pad shows a rounded badge with the pad's
 * one-based number instead of its note name. setColours only stores the colours and repaints.
 */
#include "ui/workarea/KrMidiKeyboardComponent.h"
#include "app/KrManager.h"
#include "engine/chords/KrChordsModel.h"
#include "ui/widgets/KrFonts.h"
#include "ui/workarea/KrKeyDrawing.h"

KrMidiKeyboardComponent::KrMidiKeyboardComponent (KrManager& managerIn)
    : juce::MidiKeyboardComponent (managerIn.getMidiManager().getKeyboardState(), horizontalKeyboard),
      manager (managerIn)
{
}

void KrMidiKeyboardComponent::setColours (juce::Colour background, juce::Colour main)
{
    backgroundColour = background;
    mainColour = main;
    repaint();
}

int KrMidiKeyboardComponent::getBadgePad (int note) const
{
    // Notes outside 0 to 127 have no key and give -1. A valid note builds the whole table just to
    // answer for that one note.
    return juce::isPositiveAndBelow (note, 128) ? copyBadges()[(size_t) note] : -1;
}

KrMidiKeyboardComponent::Badges KrMidiKeyboardComponent::copyBadges() const
{
    Badges badges;
    // -1 marks a key with no pad. In single-chord mode the table goes back still all -1.
    badges.fill (-1);
    const auto& model = manager.getChordsModel();

    if (model.singleChordModeActive)
        return badges;

    const KrRaisedHold sl (model.getLock()); // a copy only: the blocks take this lock

    // From the highest pad down, so the lowest pad in use keeps the key.
    for (auto pad = model.pads.rbegin(); pad != model.pads.rend(); ++pad)
        if (pad->setted && juce::isPositiveAndBelow (pad->mappedNote, 128))
            badges[(size_t) pad->mappedNote] = pad->index;

    // Returned by value, so the caller holds its own table and no longer needs the lock.
    return badges;
}

void KrMidiKeyboardComponent::paint (juce::Graphics& g)
{
    // Taken once per paint, before the base class calls drawWhiteNote and drawBlackNote for each
    // key, so every key of a frame reads the same table.
    shownBadges = copyBadges();
    juce::MidiKeyboardComponent::paint (g);
}

void KrMidiKeyboardComponent::drawBadge (juce::Graphics& g, int pad, juce::Rectangle<float> badge, bool keyDown,
                                         juce::uint8 pressedAlpha, float textHeight) const
{
    const auto pressed = manager.getChordsModel().isPadPressed (pad);
    // A pressed pad fills with the main colour at the caller's alpha (0x40 on white keys, 0x80 on
    // black keys). An idle pad takes the background colour at half alpha.
    g.setColour (pressed ? KrDrawing::withAlphaByte (mainColour, pressedAlpha) : KrDrawing::withAlphaByte (backgroundColour, 0x80));
    g.fillRoundedRectangle (badge, 2.0f);

    // While its key is held, the badge outline switches from half-alpha main to the background
    // colour.
    g.setColour (keyDown ? backgroundColour : KrDrawing::withAlphaByte (mainColour, 0x80));
    g.drawRoundedRectangle (badge, 2.0f, 1.0f);
    g.setFont (KrFonts::getBoldFont (textHeight, 0.1f));
    // Pads are counted from zero in the model and shown from one, so pad 0 reads "1".
    g.drawText (juce::String (pad + 1), badge, juce::Justification::centred, false);
}

void KrMidiKeyboardComponent::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                             juce::Colour, juce::Colour)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    g.setGradientFill (KrKeyDrawing::keyGradient (area, mainColour, backgroundColour, isDown ? 0.0f : (isOver ? 0.4f : 0.6f)));
    g.fillRect (area);
    KrKeyDrawing::drawKeySeparator (g, area, KrDrawing::withAlphaByte (backgroundColour, 0x80));

    if (const auto pad = juce::isPositiveAndBelow (note, 128) ? shownBadges[(size_t) note] : -1; pad >= 0)
    {
        // t is the key width less one pixel, never below zero. Example: w 20 gives t 19, so the
        // badge is 18.24 wide and starts 0.38 in from the key's left edge.
        const auto t = w - juce::jmin (w, 1.0f);
        // Example with h 100 and t 19: the top is 65 + 0.38 - 1.625 = 63.755 and the height is 35
        // - 0.76 = 34.24. jmax keeps both sizes from going negative on tiny keys.
        const juce::Rectangle<float> badge (x + 0.02f * t, y + 0.65f * h + 0.02f * t - 0.025f * 0.65f * h,
                                            juce::jmax (0.0f, 0.96f * t), juce::jmax (0.0f, 0.35f * h - 0.04f * t));
        drawBadge (g, pad, badge, isDown, 0x40, 0.3f * badge.getWidth());
        return;
    }

    // A key without a badge falls back to the base class's note-name text.
    KrKeyDrawing::drawWhiteKeyText (g, getWhiteNoteText (note), area, getKeyWidth(), backgroundColour);
}

void KrMidiKeyboardComponent::drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                             juce::Colour)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    g.setColour (backgroundColour);
    g.fillRect (area);

    // A black key stays plain background until it is hovered or held. Only then is the gradient
    // laid over it.
    if (isDown || isOver)
    {
        g.setGradientFill (KrKeyDrawing::keyGradient (area, mainColour, backgroundColour, isDown ? 0.0f : 0.7f));
        g.fillRect (area);
    }

    if (const auto pad = juce::isPositiveAndBelow (note, 128) ? shownBadges[(size_t) note] : -1; pad >= 0)
    {
        // The badge takes the lower 40 percent of the key, with a margin of 1 percent of its
        // width. Example: w 12 and h 60 give an 11.76 by 23.76 badge that starts 36.12 down.
        const juce::Rectangle<float> badge (x + 0.01f * w, y + 0.6f * h + 0.01f * w, juce::jmax (0.0f, 0.98f * w),
                                            juce::jmax (0.0f, 0.4f * h - 0.02f * w));
        // The text height follows the badge width: half of it here, against 0.3 of it on white
        // keys.
        drawBadge (g, pad, badge, isDown, 0x80, 0.5f * badge.getWidth());
    }
}
