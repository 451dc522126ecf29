/*
 * Draws the chord display keyboard in the look's colours. coloursChanged reads the look's main and
 * background colours, stores them and sets JUCE's key colour ids, and both draw overrides paint
 * from the stored colours, ignoring the colours JUCE passes in. Note changes in the chord model
 * reach repaint through the refresh helper. The constructor registers with the chords model and
 * the look manager, and the destructor removes the listeners in the opposite order.
 */
#include "ui/workarea/KrKeyboardChordsNotesSelector.h"
#include "app/KrManager.h"
#include "ui/workarea/KrKeyDrawing.h"
#include "ui/workarea/KrLookColours.h"

KrKeyboardChordsNotesSelector::KrKeyboardChordsNotesSelector (juce::MidiKeyboardState& notesState, KrManager& managerIn)
    : juce::MidiKeyboardComponent (notesState, horizontalKeyboard), manager (managerIn), refresh (*this, managerIn.getChordsModel(), &KrKeyboardChordsNotesSelector::repaintKeys)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setBlackNoteLengthProportion (0.6f);
    // Called here so the first paint already uses the look's colours rather than the factory
    // defaults.
    coloursChanged();
    manager.getChordsModel().addListener (this);
    manager.getLookManager().addListener (this);
}

KrKeyboardChordsNotesSelector::~KrKeyboardChordsNotesSelector()
{
    manager.getLookManager().removeListener (this);
    manager.getChordsModel().removeListener (this);
}

void KrKeyboardChordsNotesSelector::coloursChanged()
{
    const auto look = KrLookColours::read (manager);
    backgroundColour = look.background;
    mainColour = look.main;

    for (auto id : { whiteNoteColourId, textLabelColourId, keySeparatorLineColourId })
        setColour (id, mainColour);

    setColour (juce::KeyboardComponentBase::upDownButtonBackgroundColourId, KrDrawing::withAlphaByte (mainColour, 0x80));
    repaint();
}

void KrKeyboardChordsNotesSelector::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                                   bool isOver, juce::Colour, juce::Colour)
{
    // The bottom share follows the key's state: 0 (full main colour) when pressed, 0.4 under the
    // pointer, 0.6 otherwise.
    g.setGradientFill (KrKeyDrawing::keyGradient (area, mainColour, backgroundColour, isDown ? 0.0f : (isOver ? 0.4f : 0.6f)));
    g.fillRect (area);
    KrKeyDrawing::drawWhiteKeyText (g, getWhiteNoteText (note), area, getKeyWidth(), backgroundColour);
    // The separator uses the background at half alpha, so it shows against the main-colour key.
    KrKeyDrawing::drawKeySeparator (g, area, KrDrawing::withAlphaByte (backgroundColour, 0x80));
}

void KrKeyboardChordsNotesSelector::drawBlackNote (int, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                                   juce::Colour)
{
    g.setColour (backgroundColour);
    g.fillRect (area);

    // Black keys stay flat background unless pressed or hovered; a hovered key fades only to 70 %
    // towards the background at its bottom.
    if (isDown || isOver)
    {
        g.setGradientFill (KrKeyDrawing::keyGradient (area, mainColour, backgroundColour, isDown ? 0.0f : 0.7f));
        g.fillRect (area);
    }
}
