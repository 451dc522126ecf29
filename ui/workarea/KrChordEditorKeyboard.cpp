/*
 * Shows the scale on a keyboard of toggle buttons and edits the custom scale from it. The
 * constructor makes seven white and five black keys per octave, adds the black keys after the
 * white ones, sets the keys' lit state and colours, and only then registers with the chords model
 * and look manager. The destructor unregisters in reverse order. Scale changes reach
 * updateKeysFromScale through refresh. A click writes the key's pitch class and its new toggle
 * state as one undo step. resized spreads the white keys evenly and places narrower, shorter black
 * keys over the white-key boundaries.
 */
#include "ui/workarea/KrChordEditorKeyboard.h"
#include "app/KrManager.h"
#include "ui/workarea/KrKeyDrawing.h"
#include "ui/workarea/KrLookColours.h"
#include "ui/workarea/KrUndoStep.h"

namespace
{
// Semitone offsets of the white and black keys within one octave.
constexpr int whiteSemitones[] = { 0, 2, 4, 5, 7, 9, 11 };
constexpr int blackSemitones[] = { 1, 3, 6, 8, 10 };

// Where each black key's centre lies, in white-key widths from the octave's left edge.
constexpr float blackKeyCentres[] = { 0.5f, 1.5f, 3.5f, 4.5f, 5.5f };
} // namespace

KrChordEditorKeyboard::KrKeyBotton::KrKeyBotton (bool black, int note) : juce::Button ({}), isBlack (black), noteNumber (note)
{
    setOpaque (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // A click flips the key's toggle state before buttonClicked reads it.
    setClickingTogglesState (true);
    setWantsKeyboardFocus (false);
}

void KrChordEditorKeyboard::KrKeyBotton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto bounds = getLocalBounds().toFloat();
    g.fillAll (backgroundColour);

    // A lit key uses 0.3 and an unlit key uses 0.7; hovering adds 0.1.
    const auto share = (getToggleState() ? 0.3f : 0.7f) + (highlighted ? 0.1f : 0.0f);
    const auto corner = 0.11f * bounds.getWidth();
    const auto semitone = noteNumber % 12;

    juce::Path key;
    // The top corners are always rounded; a bottom corner is rounded only on C (the left) and on B
    // (the right), so only the outer ends of the octave are rounded at the bottom.
    key.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), corner, corner, true, true,
                             semitone == 0, semitone == 11);

    g.setGradientFill (KrKeyDrawing::keyGradient (bounds, mainColour, backgroundColour, share));
    g.fillPath (key);
    g.setColour (backgroundColour);
    // The outline in the background colour separates neighbouring keys.
    g.strokePath (key, juce::PathStrokeType (1.2f));
}

//==============================================================================================
KrChordEditorKeyboard::KrChordEditorKeyboard (KrManager& managerIn) : manager (managerIn), refresh (*this, managerIn.getChordsModel(), &KrChordEditorKeyboard::updateKeysFromScale)
{
    setOpaque (true);

    for (int octave = 0; octave < numOctaves; ++octave)
    {
        for (auto semitone : whiteSemitones)
            whiteKeys.push_back (std::make_unique<KrKeyBotton> (false, 12 * octave + semitone));

        for (auto semitone : blackSemitones)
            blackKeys.push_back (std::make_unique<KrKeyBotton> (true, 12 * octave + semitone));
    }

    // The black keys lie on top.
    for (auto* keys : { &whiteKeys, &blackKeys })
    {
        for (auto& key : *keys)
        {
            key->addListener (this);
            addAndMakeVisible (*key);
        }
    }

    // The keys get their state and colours directly before the listeners are added, instead of
    // waiting for a refresh.
    updateKeysFromScale();
    coloursChanged();
    manager.getChordsModel().addListener (this);
    manager.getLookManager().addListener (this);
}

KrChordEditorKeyboard::~KrChordEditorKeyboard()
{
    manager.getLookManager().removeListener (this);
    manager.getChordsModel().removeListener (this);
}

// A linear search over both key lists; a number that no key has, such as 12, returns the first
// white key.
KrChordEditorKeyboard::KrKeyBotton& KrChordEditorKeyboard::getKey (int semitone)
{
    for (auto* keys : { &whiteKeys, &blackKeys })
        for (auto& key : *keys)
            if (key->noteNumber == semitone)
                return *key;

    return *whiteKeys.front();
}

void KrChordEditorKeyboard::updateKeysFromScale()
{
    auto& scale = manager.getChordsModel().getScale();
    // A custom scale counts from 0; any other scale offsets its steps by the root. For example,
    // root 2 and step 4 give (2 + 4) % 12 = 6, which lights note 6.
    const auto root = scale.isCustomScale() ? 0 : scale.getRootNote();
    const auto steps = scale.getSteps().steps;

    for (auto* keys : { &whiteKeys, &blackKeys })
    {
        for (auto& key : *keys)
        {
            const auto lit = std::any_of (steps.begin(), steps.end(),
                                          [&] (int step) { return (root + step) % 12 == key->noteNumber % 12; });
            // Set without notification, so a refresh never triggers buttonClicked or writes back
            // to the model.
            key->setToggleState (lit, juce::dontSendNotification);
        }
    }
}

void KrChordEditorKeyboard::buttonClicked (juce::Button* button)
{
    // Only keys register this listener, so every button that arrives here is a KrKeyBotton.
    auto& key = static_cast<KrKeyBotton&> (*button);
    // The new toggle state is read at click time and passed by value to the undo step.
    runAsOneUndoStep (manager, [this, &key, on = key.getToggleState()] { manager.getChordsModel().setCustomScaleIntervals (key.noteNumber % 12, on); });
}

void KrChordEditorKeyboard::coloursChanged()
{
    const auto look = KrLookColours::read (manager);
    backgroundColour = look.background;
    mainColour = look.main;

    for (auto* keys : { &whiteKeys, &blackKeys })
    {
        for (auto& key : *keys)
        {
            key->backgroundColour = backgroundColour;
            key->mainColour = mainColour;
            key->repaint();
        }
    }

    repaint();
}

void KrChordEditorKeyboard::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void KrChordEditorKeyboard::resized()
{
    const auto whiteWidth = (float) getWidth() / (float) (7 * numOctaves);
    const auto height = juce::roundToInt ((float) getHeight());

    for (size_t i = 0; i < whiteKeys.size(); ++i)
    {
        const auto left = juce::roundToInt ((float) i * whiteWidth);
        // Each width is taken from the rounded edges, so neighbouring keys share an edge with no
        // gap; with whiteWidth 14.29, key 1 spans 14 to 29.
        whiteKeys[i]->setBounds (left, 0, juce::roundToInt ((float) i * whiteWidth + whiteWidth) - left, height);
    }

    for (size_t j = 0; j < blackKeys.size(); ++j)
    {
        const auto octave = (int) j / 5;
        // The -0.3 and +0.5 terms put the key's centre at (centre + 0.5) white widths. For j = 0
        // with whiteWidth 14.29, x is 10.0, the key spans 10 to 19, and it is centred on the C-D
        // boundary near 14.3. The octave offset uses the white width truncated to whole pixels.
        const auto x = whiteWidth * blackKeyCentres[j % 5] - 0.3f * whiteWidth + 0.5f * whiteWidth
                       + (float) (7 * octave) * (float) (int) whiteWidth;
        const auto left = juce::roundToInt (x);
        // Black keys are 60% of the keyboard's height.
        blackKeys[j]->setBounds (left, 0, juce::roundToInt (x + 0.6f * whiteWidth) - left,
                                 juce::roundToInt (0.6f * (float) getHeight()));
    }
}
