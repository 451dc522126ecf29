/*
 * Sets a fresh program instance up as one of three still scenes and shows its control panel with
 * the play keyboard beneath it. The constructor sets the look colours first, then, for the
 * pad-mode and repeater scenes, configures the chords model and the MIDI recorder; the
 * single-chord scene skips all of that. The panels are created only after this setup, and the
 * repeater progress is written last. The destructor drops the panels before the processor member
 * is destroyed.
 */
#include "KrControlPanelSample.h"
#include "KrSamplePads.h"
#include "engine/chords/KrMidiRecorder.h"
#include "engine/chords/KrPlayhead.h"
#include "library/KrLookManager.h"

// The manager is taken from the processor, which the header declares before it and which is
// therefore built first; putting it after the manager would bind to an unbuilt processor.
KrControlPanelSample::KrControlPanelSample (Scene scene, juce::Colour backgroundIn, juce::Colour main)
    : manager (processor.getManager()), background (backgroundIn)
{
    auto& look = manager.getLookManager();
    look.setColouForDestination (KrDestinationsColours::background, background);
    look.setColouForDestination (KrDestinationsColours::main, main);

    if (scene == Scene::padMode)
    {
        setUpPads();
        startCapture (false);
    }
    else if (scene == Scene::repeater)
    {
        setUpPads();
        setUpRepeater();
        startCapture (true);
    }

    panel = std::make_unique<KrControlPanel> (manager);
    keyboard = std::make_unique<KrKeyboardPanel> (manager);
    addAndMakeVisible (*panel);
    addAndMakeVisible (*keyboard);
    // The panel fills the top 900 x 704 and the keyboard the 49 pixels below, so the component is
    // 900 x 753.
    panel->setBounds (0, 0, panelWidth, panelHeight);
    keyboard->setBounds (0, panelHeight, panelWidth, keyboardHeight);
    setSize (panelWidth, panelHeight + keyboardHeight);

    if (scene == Scene::repeater)
    {
        // The repeats part way through, as the audio thread leaves them (the pies read them).
        const float progress[] = { 0.2f, 0.45f, 0.7f, 0.9f, 0.0f, 0.0f };
        // progress holds six values, one per voice, so the model must not have more than six
        // voices; a value of 0 shows no repeat in progress.
        for (int v = 0; v < KrChordsModel::numVoices; ++v)
            manager.getChordsModel().getCurrentPad().voices[(size_t) v].repeaterProgress = progress[v];
    }
}

KrControlPanelSample::~KrControlPanelSample()
{
    // They listen to the models, which go with the processor.
    keyboard.reset();
    panel.reset();
}

void KrControlPanelSample::setUpPads()
{
    auto& model = manager.getChordsModel();
    fillSamplePads (model);
    // Scale index 1 and root 2 are the major scale on D in the factory preset list's numbering.
    model.setScaleIndex (1);
    model.setScaleRootNote (2);
    model.setShowScaleKeyaboard (true, false);
    model.setShowKeyboardChordNotes (true);
    model.setGlobalOctave (KrOctaveOptions::up);
    model.setRetriggerChorTypeActiveForPads (true);
    model.setGospelActiveForPads (true);
    model.setLokDelayActiveForPads (false);
    model.setVoiceDelayNormalizedForPads (3, 0.6);
    model.setVoiceActiveForPads (4, false);
}

void KrControlPanelSample::setUpRepeater()
{
    auto& model = manager.getChordsModel();
    // Voice 0 runs on a grid speed, voices 2 and 5 leave the grid for free rates of 12.5 and 3.25
    // Hz, and voice 3 does not repeat.
    model.setRepeaterLockActiveForPads (false);
    model.setRepeaterActiveForPad (true);
    model.setRepeaterVoiceGridSpeedForPad (0, 4);
    model.setRepeaterVoiceGridActiveForPads (2, false);
    model.setVoiceRepeaterFreeSpeedHzForPads (2, 12.5);
    model.setRepeaterVoiceGridActiveForPads (5, false);
    model.setVoiceRepeaterFreeSpeedHzForPads (5, 3.25);
    model.setRepeaterVoiceActiveForPads (3, false);
    model.setRepeaterLinkActiveForPads (true);
}

// Capture on; with the transport running for a block, the take is being recorded.
void KrControlPanelSample::startCapture (bool recording)
{
    auto& recorder = manager.getMidiRecorder();
    recorder.setCaptureMidiRecordActive (true, false);

    if (! recording)
        return;

    // The playhead is marked playing before the block so the recorder sees a running transport,
    // and a note-on at sample 0 on channel 1 gives it an event to take.
    processor.getPlayhead().isPlaying = true;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    recorder.processBlock (midi);
}

void KrControlPanelSample::paint (juce::Graphics& g)
{
    g.fillAll (background);
}
