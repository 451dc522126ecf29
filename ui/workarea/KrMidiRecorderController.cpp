/*
 * Builds the capture panel from a record button, an export icon and a drag handle, all driven by
 * the manager's MIDI recorder. The recorder's callback, recordStateChanged, sets the record
 * button's look. The same callback enables the other two controls only while the take holds
 * events. The export icon opens a save dialog through the replaceable userDialogs object. The
 * chosen name then passes through saveAs, which adds the extension and asks about overwriting
 * where the dialog could not, and then through write, which reports a failed write.
 */
#include "ui/workarea/KrMidiRecorderController.h"
#include "app/KrManager.h"
#include "engine/tables/TooltipTable.h"
#include "ui/widgets/KrFonts.h"

using tables::setIdAndTooltip;

namespace
{
// The export and drag controls are fully opaque with a take. Without one they are dimmed to 0.7 as
// well as disabled.
constexpr float alphaWithTake = 1.0f;
constexpr float alphaWithoutTake = 0.7f;
} // namespace

KrMidiRecorderController::KrRecordButton::KrRecordButton (KrMidiRecorder& recorderIn) : juce::Button ({}), recorder (recorderIn)
{
    // A click flips the toggle state, and onClick then passes that new state to the recorder as
    // the wanted capture state.
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (false);
}

juce::String KrMidiRecorderController::KrRecordButton::textFor (int state)
{
    // Any state other than waiting and recording, off included, reads as capture off.
    switch (state)
    {
        case KrMidiRecorder::waiting:
            return "PLAY DAW TO CAPTURE MIDI";
        case KrMidiRecorder::recording:
            return "CAPTURING MIDI";
        default:
            return "MIDI CAPTURE OFF";
    }
}

void KrMidiRecorderController::KrRecordButton::showState (int state)
{
    // Set without notification, so showing a state never fires onClick back into the recorder.
    setToggleState (state != KrMidiRecorder::off, juce::dontSendNotification);

    if (state == KrMidiRecorder::waiting)
    {
        // Waiting starts lit and flips every blinkIntervalMs. The other states stop the timer and
        // stay lit only while recording.
        blinkOn = true;
        startTimer (blinkIntervalMs);
    }
    else
    {
        stopTimer();
        blinkOn = state == KrMidiRecorder::recording;
    }

    repaint();
}

void KrMidiRecorderController::KrRecordButton::timerCallback()
{
    // Each tick flips one fill layer, so while waiting the fill alternates between one layer and
    // two.
    blinkOn = ! blinkOn;
    repaint();
}

// A right-button click belongs to the context menu; a Ctrl-click still switches capture.
void KrMidiRecorderController::KrRecordButton::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        juce::Button::mouseDown (e);
}

void KrMidiRecorderController::KrRecordButton::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        juce::Button::mouseUp (e);
}

void KrMidiRecorderController::KrRecordButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto corner = 0.25f * bounds.getHeight();
    // Filled before the clip, so the corners outside the rounded shape also get the background.
    g.fillAll (backgroundColour);
    // From here on, every fill stays inside the rounded rectangle.
    KrDrawing::reduceToRoundedClip (g, bounds, corner);
    g.setColour (mainColour);
    g.drawRoundedRectangle (bounds, corner, 1.0f);

    const auto state = recorder.getRecordState();
    // Each layer lays this alpha over the whole button. Two layers at 0.5 while recording cover 1
    // - 0.5 × 0.5 = 0.75; two layers at 0.125 while waiting cover about 0.23.
    const auto fillAlpha = state == KrMidiRecorder::waiting ? 0.125f : (state == KrMidiRecorder::recording ? 0.5f : 0.0f);
    g.setColour (mainColour.withAlpha (fillAlpha));

    // Two layers while the blink is on: the waiting state pulses between one and two.
    for (auto layer : { getToggleState(), blinkOn })
        if (layer)
            g.fillAll();

    // The text is 0xCC main when off and full main while waiting. While recording it switches to
    // the background colour, to stand against the heavier fill.
    const auto textColour = state == KrMidiRecorder::off ? KrDrawing::withAlphaByte (mainColour, 0xCC)
                                                         : (state == KrMidiRecorder::waiting ? mainColour : backgroundColour);
    g.setColour (textColour);
    g.setFont (KrFonts::getBoldFont (0.35f * bounds.getHeight(), 0.1f));
    // The text is inset 10 px on each side, with its width never below zero. It may wrap to two
    // lines and is never squeezed sideways.
    g.drawFittedText (textFor (state), 10, 0, juce::jmax (0, getWidth() - 20), getHeight(), juce::Justification::centred, 2, 1.0f);
}

//==============================================================================================
KrMidiRecorderController::KrMidiRecorderController (KrManager& managerIn)
    : manager (managerIn), recorder (managerIn.getMidiRecorder())
{
    setOpaque (true);

    recordButton = std::make_unique<KrRecordButton> (recorder);
    setIdAndTooltip (recordButton.get(), KrIds::capture_Midi);
    recordButton->onClick = [this] { recorder.setCaptureMidiRecordActive (recordButton->getToggleState(), false); };
    addAndMakeVisible (*recordButton);

    exportButton = std::make_unique<KrButtonWithOneIconCustomColour> ("export_midi");
    exportButton->iconReductionPercent = 23.0f;
    // Export is a one-shot action, so its click leaves no toggle state behind.
    exportButton->setClickingTogglesState (false);
    setIdAndTooltip (exportButton.get(), KrIds::export_Captured_MidiFile);
    exportButton->onClick = [this] { saveCapturedMidi(); };
    addAndMakeVisible (*exportButton);

    dragButton = std::make_unique<KrMidiExportButton> ("drag", manager);
    dragButton->iconReductionPercent = 18.0f;
    setIdAndTooltip (dragButton.get(), KrIds::dragAndDrop_Captured_MidiFile);
    addAndMakeVisible (*dragButton);

    // Shows the recorder's current state before listening begins, so the panel is right from the
    // start instead of waiting for the first change.
    recordStateChanged (recorder.getRecordState());
    recorder.addListener (this);
}

KrMidiRecorderController::~KrMidiRecorderController()
{
    // Stops listening first, so the recorder cannot call back into a panel that is being
    // destroyed.
    recorder.removeListener (this);
    fileChooser.reset();
}

void KrMidiRecorderController::recordStateChanged (int state)
{
    recordButton->showState (state);

    // The take is re-read on every state change, so any change also refreshes whether export and
    // drag can be used.
    const auto hasTake = recorder.getNumEvents() > 0;

    // Both buttons are cast to Component so that one loop covers the two button types.
    for (juce::Component* control : { (juce::Component*) dragButton.get(), (juce::Component*) exportButton.get() })
    {
        control->setAlpha (hasTake ? alphaWithTake : alphaWithoutTake);
        control->setEnabled (hasTake);
    }

    repaint();
}

void KrMidiRecorderController::setMainColour (const juce::Colour& colour)
{
    // The off colour is the main colour at alpha 0x99, which is 60 percent.
    const auto off = KrDrawing::withAlphaByte (colour, 0x99);
    mainColour = colour;
    // The record button's colours are plain fields with no setter, so it has to be repainted here
    // by hand.
    recordButton->mainColour = colour;
    recordButton->repaint();
    exportButton->setOnColour (colour);
    exportButton->setOffColour (off);
    dragButton->setColours (colour, off);
}

void KrMidiRecorderController::setBackgroundColour (const juce::Colour& colour)
{
    backgroundColour = colour;
    // No repaint is asked for here. The new background shows at the next paint.
    recordButton->backgroundColour = colour;
}

//==============================================================================================
// Saving.
juce::File KrMidiRecorderController::withMidiExtension (const juce::File& chosen)
{
    // Only added, never put in place of what follows a dot: "take.v2" is "take.v2.mid".
    return chosen.hasFileExtension ("mid") ? chosen : chosen.getSiblingFile (chosen.getFileName() + ".mid");
}

void KrMidiRecorderController::saveCapturedMidi()
{
    // Repeats the export icon's disabled state, so a call made from code also does nothing without
    // a take.
    if (recorder.getNumEvents() == 0)
        return;

    // The dialog opens in the last folder used, filters to .mid files, and itself warns about
    // overwriting the name that was typed.
    const KrUserDialogs::ChooserRequest request { "Please select the MIDI file to save...",
                                                  KrUserDialogs::startLocation (manager.lastPresetsFolder, {}), "*.mid",
                                                  juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                                      | juce::FileBrowserComponent::warnAboutOverwriting };

    // The callback may come after the panel has gone, so it holds a SafePointer and checks it. An
    // empty list or an empty File is ignored.
    userDialogs->launchChooser (fileChooser, request, [safeThis = juce::Component::SafePointer (this)] (const juce::Array<juce::File>& files) {
        if (safeThis != nullptr && ! files.isEmpty() && files.getFirst() != juce::File())
            safeThis->saveAs (files.getFirst());
    });
}

void KrMidiRecorderController::saveAs (const juce::File& chosen)
{
    // The folder is remembered even if the write later fails or is declined.
    manager.lastPresetsFolder = chosen.getParentDirectory().getFullPathName();
    const auto file = withMidiExtension (chosen);

    // The dialog asked about the name it was given; a file the added extension hits is asked about here.
    if (file == chosen || ! file.exists())
    {
        // Example: "take.mid" is written at once, and so is "take" when take.mid is absent. "take"
        // with take.mid already present goes on to the question below.
        write (file);
        return;
    }

    // The file is captured by value and written only when the answer is 1. The SafePointer covers
    // the panel closing while the alert is still open.
    userDialogs->showAlert (manager.getAlertPresenter(), KrAlertPresenter::confirmOverwriteMidiFile, file.getFullPathName(),
                            [safeThis = juce::Component::SafePointer (this), file] (int result) {
                                if (safeThis != nullptr && result == 1)
                                    safeThis->write (file);
                            });
}

void KrMidiRecorderController::write (const juce::File& file)
{
    // A failure raises an alert naming the path. A success shows nothing.
    if (! recorder.writeMidiFile (file))
        userDialogs->showAlert (manager.getAlertPresenter(), KrAlertPresenter::saveMidiFileFailed, file.getFullPathName(), nullptr);
}

//==============================================================================================
void KrMidiRecorderController::paint (juce::Graphics& g)
{
    // The panel is declared opaque, so this fill must cover every pixel.
    g.fillAll (backgroundColour);
}

void KrMidiRecorderController::resized()
{
    auto area = getLocalBounds();
    // The record button takes the top half. In the bottom half, drag takes the right half of the
    // width and export takes what is left. Example: at 200 by 80 each of the three is 200x40 or
    // 100x40.
    recordButton->setBounds (area.removeFromTop (juce::roundToInt (0.5f * (float) getHeight())));
    dragButton->setBounds (area.removeFromRight (juce::roundToInt (0.5f * (float) getWidth())));
    exportButton->setBounds (area);
}
