#pragma once

#include "engine/chords/KrMidiRecorder.h"
#include "library/KrUserDialogs.h"
#include "ui/widgets/KrButtonWithOneIconCustomColour.h"
#include "ui/workarea/KrMidiExportButton.h"

class KrManager;

// The MIDI capture controls: the record switch, which shows whether capture waits for the
// transport (blinking), records or is off; a save dialog for the captured take; and a handle
// that drags the take out of the window as a file. Saving and dragging need a take of at least
// one event. The take itself belongs to the recorder and is never changed by an export.
class KrMidiRecorderController : public juce::Component,
                                 private KrMidiRecorder::Listener
{
public:
    class KrRecordButton : public juce::Button,
                           private juce::Timer
    {
    public:
        static constexpr int blinkIntervalMs = 400;

        explicit KrRecordButton (KrMidiRecorder& recorder);

        juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
        juce::Colour mainColour = KrDrawing::factoryMainColour;

        // The waiting state blinks; the others hold steady (on while recording).
        void showState (int state);
        bool isBlinkOn() const noexcept { return blinkOn; }
        bool isBlinking() const noexcept { return isTimerRunning(); }

        // The text the button shows for a record state.
        static juce::String textFor (int state);

        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    private:
        void timerCallback() override;

        KrMidiRecorder& recorder;
        bool blinkOn = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrRecordButton)
    };

    explicit KrMidiRecorderController (KrManager& manager);
    ~KrMidiRecorderController() override;

    void setMainColour (const juce::Colour& colour);
    void setBackgroundColour (const juce::Colour& colour);

    // How the save dialog and its questions reach the user; tests answer in the user's place.
    void setUserDialogs (std::shared_ptr<KrUserDialogs> dialogs) { userDialogs = std::move (dialogs); }

    // The save dialog (the export icon's click); nothing without a take.
    void saveCapturedMidi();

    // The file a chosen name is saved as: ".mid" is added unless the name already ends so.
    static juce::File withMidiExtension (const juce::File& chosen);

    std::unique_ptr<KrRecordButton> recordButton;
    std::unique_ptr<KrMidiExportButton> dragButton;
    std::unique_ptr<KrButtonWithOneIconCustomColour> exportButton;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void recordStateChanged (int state) override;
    void saveAs (const juce::File& chosen);
    void write (const juce::File& file);

    KrManager& manager;
    KrMidiRecorder& recorder;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::shared_ptr<KrUserDialogs> userDialogs = std::make_shared<KrUserDialogs>();
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrMidiRecorderController)
};
