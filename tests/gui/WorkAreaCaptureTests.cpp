/*
 * Drives the MIDI capture controls inside a shown work area. The fixture feeds blocks of MIDI
 * through the recorder while moving the processor's playhead by hand. A fake user answers every
 * file chooser and alert the controller opens. The tests cover the record button's states and
 * blink, and export and drag being enabled only once a take holds events. They also cover the save
 * dialog's extension, overwrite and failure handling, the request the dialog is opened with, and
 * the drag handle writing a file when a system drag starts.
 */
#include "WorkAreaTestSupport.h"
#include "engine/chords/KrPlayhead.h"
#include "support/FakeUserDialogs.h"
#include "ui/workarea/KrMidiRecorderController.h"

namespace
{
using testing_support::GuiWindow;
using testing_support::pumpMessages;

// True only when the file opens as a stream and juce::MidiFile parses it, so a missing file and
// the plain-text file used below both give false.
bool isMidiFile (const juce::File& file)
{
    auto stream = file.createInputStream();
    return stream != nullptr && juce::MidiFile().readFrom (*stream);
}

// The capture controls at their place in the work area, with a user standing in for the dialogs.
struct WorkAreaCapture : workarea_testing::WorkAreaTest
{
    // Bound to the fixture's manager; the recorder and playhead references come from the same
    // manager and processor, so blocks fed here reach the controller's recorder.
    KrMidiRecorderController capture { manager };
    KrMidiRecorder& recorder = manager.getMidiRecorder();
    KrPlayhead& playhead = processor.getPlayhead();
    // Handed to the controller in SetUp before it is placed; it keeps each chooser and alert
    // opened, and the tests answer them through choose and answer.
    std::shared_ptr<testing_support::FakeUserDialogs> user = std::make_shared<testing_support::FakeUserDialogs>();
    // Folder for the save cases; files are named as scratch / name.
    testing_support::ScratchFolder scratch;

    void SetUp() override
    {
        capture.setUserDialogs (user);
        host.place (capture, { 40, 20, 146, 62 });
        showHost (400, 160);
    }

    void TearDown() override
    {
        // Capture is switched off after the base teardown, so no test leaves the recorder active.
        WorkAreaTest::TearDown();
        recorder.setCaptureMidiRecordActive (false, false);
    }

    // One block of the processor's output passing the recorder.
    void block (std::initializer_list<juce::MidiMessage> messages = {})
    {
        // Every message goes at sample offset 0 of its block; the playhead then moves on by 512
        // samples, so consecutive blocks sit at different positions.
        juce::MidiBuffer midi;
        for (const auto& m : messages)
            midi.addEvent (m, 0);
        recorder.processBlock (midi);
        playhead.position += 512;
    }

    // Capture on, two notes played while the transport runs, the transport stopped.
    void captureATake()
    {
        // The recorder only goes from waiting to recording once a block sees the playhead playing,
        // and the final empty block lets it see the stop, as the record-button table shows.
        recorder.setCaptureMidiRecordActive (true, false);
        playhead.isPlaying = true;
        block ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });
        block ({ juce::MidiMessage::noteOff (1, 60) });
        playhead.isPlaying = false;
        block();
        // Lets the controls pick up the new take before a test reads them.
        pumpMessages (20);
    }

    // Clicks the export icon and answers its dialog with the file (none: cancelled).
    void saveAs (const juce::Array<juce::File>& chosen)
    {
        // ASSERT_EQ in a void helper returns from the helper only, so the calling test carries on
        // after a failure there.
        window->click (*capture.exportButton);
        pumpMessages (20);
        ASSERT_EQ (user->choosers.size(), 1u);
        user->choose (chosen);
        pumpMessages (20);
    }
};
} // namespace

TEST_F (WorkAreaCapture, TheRecordButtonShowsEachStateAndBlinksOnlyWhileWaiting)
{
    using Record = KrMidiRecorderController::KrRecordButton;
    auto& button = *capture.recordButton;
    // Each row acts on the state the previous row left, so the rows form one sequence: off,
    // waiting, recording, waiting, still waiting after a right-click, then off.
    const struct
    {
        const char* what;
        std::function<void()> action;
        int state;
        const char* text;
        bool on, blinking;
    } cases[] = {
        { "off", [] {}, KrMidiRecorder::off, "MIDI CAPTURE OFF", false, false },
        { "switched on by a click", [&] { window->click (button); }, KrMidiRecorder::waiting, "PLAY DAW TO CAPTURE MIDI", true, true },
        { "the transport plays", [&] { playhead.isPlaying = true; block(); }, KrMidiRecorder::recording, "CAPTURING MIDI", true, false },
        { "the transport stops", [&] { playhead.isPlaying = false; block(); }, KrMidiRecorder::waiting, "PLAY DAW TO CAPTURE MIDI", true, true },
        { "a right-click changes nothing", [&] { window->click (button, GuiWindow::right()); }, KrMidiRecorder::waiting,
          "PLAY DAW TO CAPTURE MIDI", true, true },
        { "a Ctrl-click switches it off", [&] { window->click (button, GuiWindow::left(), juce::ModifierKeys::ctrlModifier); },
          KrMidiRecorder::off, "MIDI CAPTURE OFF", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.action();
        // Each action's effects are given time to reach the button before its state, text, toggle
        // and blink are read.
        pumpMessages (20);
        EXPECT_EQ (recorder.getRecordState(), c.state);
        EXPECT_EQ (Record::textFor (recorder.getRecordState()), c.text);
        EXPECT_EQ (button.getToggleState(), c.on);
        EXPECT_EQ (button.isBlinking(), c.blinking);
    }

    // The waiting state alternates between one and two layers every 400 ms.
    window->click (button);
    const auto first = button.isBlinkOn();
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return button.isBlinkOn() != first; }));
}

TEST_F (WorkAreaCapture, SavingAndDraggingNeedATakeOfAtLeastOneEvent)
{
    // Before any take both controls are disabled and drawn at 0.7 alpha; after one they are
    // enabled and opaque.
    for (auto* control : { (juce::Component*) capture.exportButton.get(), (juce::Component*) capture.dragButton.get() })
    {
        EXPECT_FALSE (control->isEnabled());
        EXPECT_NEAR (control->getAlpha(), 0.7f, 0.01f);
    }

    captureATake();

    for (auto* control : { (juce::Component*) capture.exportButton.get(), (juce::Component*) capture.dragButton.get() })
    {
        EXPECT_TRUE (control->isEnabled());
        EXPECT_NEAR (control->getAlpha(), 1.0f, 0.01f);
    }

    // Switching capture on again empties the take.
    window->click (*capture.recordButton);
    window->click (*capture.recordButton);
    pumpMessages (20);
    EXPECT_FALSE (capture.exportButton->isEnabled());
    // Called directly, with the button disabled, the save still opens no chooser, so an empty take
    // is refused in the save path and not only by the disabled button.
    capture.saveCapturedMidi();
    EXPECT_TRUE (user->choosers.empty());
}

TEST_F (WorkAreaCapture, TheSaveDialogAddsTheExtensionAsksBeforeOverwritingAndReportsAFailedWrite)
{
    captureATake();
    const auto takeEvents = recorder.getNumEvents();
    // An existing kept.mid gives the overwrite cases a real file, and its text lets a refused
    // overwrite be checked for unchanged content.
    ASSERT_TRUE ((scratch / "kept.mid").replaceWithText ("not a MIDI file"));
    // A plain file named notAFolder makes any path below it unwritable, which gives the
    // failed-write case.
    ASSERT_TRUE ((scratch / "notAFolder").replaceWithText ("a file, where a folder would be"));

    // chosen is the typed path and written the file expected: .mid is added unless the name
    // already ends in it in any case (take.v2 gives take.v2.mid, TAKE.MID stays). alert -1 means
    // none is expected; answer 0 refuses the overwrite and 1 accepts it.
    const struct
    {
        const char* chosen;
        const char* written;
        int alert;
        int answer;
        bool writes;
    } cases[] = {
        { "take", "take.mid", -1, 0, true },
        { "take.v2", "take.v2.mid", -1, 0, true },
        { "TAKE.MID", "TAKE.MID", -1, 0, true },
        { "kept", "kept.mid", KrAlertPresenter::confirmOverwriteMidiFile, 0, false },
        { "kept", "kept.mid", KrAlertPresenter::confirmOverwriteMidiFile, 1, true },
        { "notAFolder/take", "notAFolder/take.mid", KrAlertPresenter::saveMidiFileFailed, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        // Drops the previous row's choosers and alerts so saveAs's size check and the alert checks
        // see only this row's dialogs.
        user->clear();
        const auto written = scratch / c.written;
        // Empty when the file does not exist yet, which skips the unchanged-content check below.
        const auto before = written.loadFileAsString();
        saveAs ({ scratch / c.chosen });

        if (c.alert >= 0)
        {
            ASSERT_EQ (user->alerts.size(), 1u);
            EXPECT_EQ (user->alerts.front().kind, c.alert);
            // The alert names the final path with the extension added, not the typed one.
            EXPECT_EQ (user->alerts.front().subject, written.getFullPathName());
            user->answer (c.answer);
        }
        else
        {
            EXPECT_TRUE (user->alerts.empty());
        }

        EXPECT_EQ (isMidiFile (written), c.writes);

        if (! c.writes && before.isNotEmpty())
        {
            EXPECT_EQ (written.loadFileAsString(), before) << "the file kept";
        }

        // Even a refused overwrite or a failed write records the chosen file's folder; for
        // notAFolder/take that is the notAFolder path.
        EXPECT_EQ (manager.lastPresetsFolder, written.getParentDirectory().getFullPathName());
    }

    // Exporting leaves the take as it was: a second save writes the same file.
    EXPECT_EQ (recorder.getNumEvents(), takeEvents);
    saveAs ({ scratch / "again" });
    // take.mid was written by the first row, before the later saves.
    EXPECT_TRUE ((scratch / "again.mid").hasIdenticalContentTo (scratch / "take.mid"));

    // A cancelled dialog changes nothing.
    manager.lastPresetsFolder = "";
    user->clear();
    // An empty array answers the chooser as cancelled: no alert follows and the cleared folder
    // stays empty.
    saveAs ({});
    EXPECT_TRUE (user->alerts.empty());
    EXPECT_EQ (manager.lastPresetsFolder, "");
}

TEST_F (WorkAreaCapture, TheDialogStartsInTheLastFolderAndOffersMidiFiles)
{
    captureATake();
    // Set before the click, so the dialog's initial location must come from this value when the
    // dialog opens.
    manager.lastPresetsFolder = scratch.get().getFullPathName();
    window->click (*capture.exportButton);
    pumpMessages (20);
    ASSERT_EQ (user->choosers.size(), 1u);
    const auto& request = user->lastRequest();
    EXPECT_EQ (request.title, "Please select the MIDI file to save...");
    EXPECT_EQ (request.initialLocation, scratch.get());
    EXPECT_EQ (request.filePatterns, "*.mid");
    // Both flags are tested as single bits of the request's flag word.
    EXPECT_NE (request.flags & juce::FileBrowserComponent::saveMode, 0);
    EXPECT_NE (request.flags & juce::FileBrowserComponent::warnAboutOverwriting, 0);
}

TEST_F (WorkAreaCapture, ADragOutOfTheHandleWritesTheTakeOnceWhenTheSystemDragStarts)
{
    juce::StringArray dragged;
    std::function<void()> finishDrag;
    // Stands in for the system drag: it records the files, keeps the finish callback so the test
    // decides when the drag ends, and returns true to report the drag started.
    capture.dragButton->externalDrag.startDrag = [&] (const juce::StringArray& files, juce::Component&, std::function<void()> onFinished) {
        dragged.addArray (files);
        finishDrag = std::move (onFinished);
        return true;
    };

    auto& handle = *capture.dragButton;
    // Press, one move that stays on the handle, three moves right in 40-pixel steps, then release;
    // the count taken first lets the in-handle check compare against drags already recorded.
    auto dragOut = [&] {
        const auto drags = dragged.size();
        window->press (handle);
        window->dragTo (handle, { handle.getWidth() / 2, handle.getHeight() - 2 }); // still inside
        pumpMessages (10);
        EXPECT_EQ (dragged.size(), drags) << "nothing leaves while the pointer is on the handle";

        for (int x = 1; x <= 3; ++x)
            window->dragTo (handle, { handle.getWidth() + 40 * x, handle.getHeight() / 2 });

        window->release();
        pumpMessages (10);
    };

    dragOut();
    // Without a take the stub is never called.
    EXPECT_TRUE (dragged.isEmpty()) << "no take, no file";

    captureATake();
    dragOut();
    ASSERT_EQ (dragged.size(), 1);
    const juce::File file (dragged[0]);
    // The written file has a fixed name prefix and a .mid extension.
    EXPECT_TRUE (file.getFileName().startsWith ("Velamor_"));
    EXPECT_TRUE (file.hasFileExtension ("mid"));
    EXPECT_TRUE (file.existsAsFile());

    // While the system drag runs, further drags neither start another nor rewrite the file.
    ASSERT_TRUE (file.deleteFile());
    dragOut();
    EXPECT_EQ (dragged.size(), 1);
    EXPECT_FALSE (file.exists());

    // Running the stored callback ends the system drag; the next drag-out starts a second one and
    // writes the file again.
    finishDrag();
    dragOut();
    EXPECT_EQ (dragged.size(), 2);
    EXPECT_TRUE (juce::File (dragged[1]).existsAsFile());
}
