#include "WorkAreaTestSupport.h"
#include "ui/workarea/KrActiveVoiceButtons.h"
#include "ui/workarea/KrChordEditorComponent.h"
#include "ui/workarea/KrLedsComponent.h"
#include "ui/workarea/KrLockVoiceButtons.h"
#include "ui/workarea/KrOctButtons.h"
#include "ui/workarea/KrPadsComponent.h"
#include "ui/workarea/KrTrashComponent.h"

namespace
{
using testing_support::pumpMessages;

// Every component of this part of the work area, laid out roughly as the control panel does.
struct WorkAreaIdle : workarea_testing::WorkAreaTest
{
    KrChordEditorComponent editor { manager };
    KrActiveVoiceButtons active { manager };
    KrLockVoiceButtons locks { manager };
    KrLedsComponent leds { manager };
    KrPadsComponent grid { manager };
    KrTrashComponent trash { manager };
    KrOctButtons octaves { manager };
    juce::AudioBuffer<float> audio { 2, 512 };

    void SetUp() override
    {
        host.place (leds, { 8, 120, 10, 190 });
        host.place (locks, { 20, 120, 32, 190 });
        host.place (active, { 52, 120, 48, 190 });
        host.place (editor, { 100, 40, 700, 270 });
        host.place (grid, { 180, 360, 540, 140 });
        host.place (trash, { 720, 360, 90, 70 });
        host.place (octaves, { 30, 540, 170, 36 });
        showHost (900, 600);
        processor.prepareToPlay (44100.0, audio.getNumSamples());

        // The pointer rests away from the window: hovering is a change of its own. The window has
        // painted once before anything is counted: a loaded machine can delay that first paint
        // past the first note, which it then shows without the pad asking for a repaint.
        juce::Desktop::setMousePosition ({ 1900, 1060 });
        ASSERT_TRUE (testing_support::pumpUntil ([this] { return host.paints > 0; }, 30000)) << "the window never painted";
        pumpMessages (300);
    }

    // One audio block with the given MIDI, run here as the host's audio thread would.
    void playBlock (juce::MidiBuffer midi = {})
    {
        const juce::ScopedLock sl (processor.getCallbackLock());
        audio.clear();
        processor.processBlock (audio, midi);
    }

    // Plays blocks until the expected change has shown (the lights poll at each frame of the
    // display, which a busy machine delays), then for a while longer, in which nothing more may
    // repaint.
    void playUntil (const std::function<bool()>& shown, juce::MidiBuffer first)
    {
        playBlock (first);

        // At least 12 ms a round: 2500 rounds only end a wait that would never end.
        for (int round = 0; round < 2500 && ! shown(); ++round)
        {
            playBlock();
            pumpMessages (12);
        }

        ASSERT_TRUE (shown()) << "the change never showed";

        for (int round = 0; round < 25; ++round)
        {
            playBlock();
            pumpMessages (12);
        }
    }

    static juce::MidiBuffer note (bool on)
    {
        juce::MidiBuffer midi;
        midi.addEvent (on ? juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) : juce::MidiMessage::noteOff (1, 60), 0);
        return midi;
    }
};
} // namespace

TEST_F (WorkAreaIdle, IdleItRepaintsNothing)
{
    KrRepaintCounter repaints (host);
    pumpMessages (1500);
    EXPECT_EQ (repaints.total(), 0) << repaints.describe();
}

TEST_F (WorkAreaIdle, WhileAChordPlaysOnlyItsLightsAndItsPadRepaintAndOnlyWhenTheyChange)
{
    KrRepaintCounter repaints (host);
    const auto voices = model.getCurrentPad().getNumNotes();
    ASSERT_EQ (voices, 6);

    const auto allRepainted = [&] { return repaints.total() >= voices + 1; };
    playUntil (allRepainted, note (true));
    EXPECT_EQ (repaints.of (grid.getPad (0)), 1) << "pressed";

    for (int v = 0; v < voices; ++v)
        EXPECT_EQ (repaints.of (leds.getLed (v)), 1) << "light " << v << " came on once";

    EXPECT_EQ (repaints.total(), voices + 1) << repaints.describe();

    repaints.reset();
    playUntil (allRepainted, note (false));
    EXPECT_EQ (repaints.total(), voices + 1) << repaints.describe();
}
