#include "EditorTestSupport.h"
#include "KrRepaintCounter.h"
#include "core/SamplerTestSupport.h"
#include "ui/pages/KrAudioThumbnail.h"
#include <atomic>
#include <cstdlib>

using namespace editor_testing;

namespace
{
class PagesSound : public EditorFixture
{
protected:
    PagesSound()
    {
        open (Build::standalone);
        manager().setExtraPanel (KrExtraPanel::sounds);
        testing_support::pumpMessages (30);
    }

    KrSoundsPanel& page() { return *editor().getSoundsPanel(); }
    KrAudioThumbnail& view() { return page().getThumbnail(); }
    KrSampler& sampler() { return manager().getSampler(); }

    juce::Point<int> centreOf (juce::Rectangle<float> box) { return box.getCentre().roundToInt(); }

    // Drags a marker along the view's top edge to an x in the view.
    void dragMarker (juce::Rectangle<float> marker, int toX)
    {
        shown->press (view(), centreOf (marker));
        shown->dragTo (view(), { toX, 5 });
        shown->release();
        testing_support::pumpMessages (20);
    }

    testing_support::ScratchFolder scratch;
};
} // namespace

TEST_F (PagesSound, LayoutInAnEditorOf900By810)
{
    EXPECT_EQ (page().getCardBounds(), juce::Rectangle<int> (260, 121, 380, 445));
    const std::pair<juce::Component*, juce::Rectangle<int>> cases[] {
        { &page().getCloseButton(), { 595, 121, 45, 45 } },
        { &page().getPowerButton(), { 260, 121, 45, 45 } },
        { &page().getTitleLabel(), { 260, 128, 380, 36 } },
        { &view(), { 328, 184, 244, 95 } },
        { &page().getFactoryButton(), { 328, 276, 81, 38 } },
        { &page().getLoadButton(), { 409, 276, 81, 38 } },
        { &page().getLoopButton(), { 490, 276, 81, 38 } },
        { &page().getEnvelope(), { 328, 327, 244, 137 } },
        { &page().getVolumeLabel(), { 328, 483, 244, 25 } },
        { &page().getVolumeSlider(), { 328, 507, 244, 26 } },
    };

    for (const auto& [component, bounds] : cases)
    {
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();
        EXPECT_TRUE (page().getCardBounds().contains (bounds)) << component->getName();
    }
}

TEST_F (PagesSound, ThePluginHasNoSoundPage)
{
    open (Build::plugin);
    EXPECT_EQ (editor().getSoundsPanel(), nullptr);
    EXPECT_EQ (editor().getHeaderPanel().getSoundButton(), nullptr);
}

TEST_F (PagesSound, TheControlsSetTheSamplerAndFollowIt)
{
    shown->click (page().getPowerButton());
    EXPECT_FALSE (sampler().isActive());

    for (juce::Component* control : std::initializer_list<juce::Component*> { &view(), &page().getEnvelope(), &page().getLoopButton(),
                                                                              &page().getLoadButton(), &page().getVolumeSlider() })
        EXPECT_FALSE (control->isEnabled()) << control->getName();

    for (juce::Component* control : std::initializer_list<juce::Component*> { &page().getFactoryButton(), &page().getPowerButton(),
                                                                              &page().getCloseButton() })
        EXPECT_TRUE (control->isEnabled()) << control->getName();

    shown->click (page().getPowerButton());
    EXPECT_TRUE (sampler().isActive());
    EXPECT_TRUE (page().getLoopButton().isEnabled());

    const auto loop = sampler().isLoopActive();
    shown->click (page().getLoopButton());
    EXPECT_EQ (sampler().isLoopActive(), ! loop);
    sampler().setLoopActive (loop, false);
    EXPECT_EQ (page().getLoopButton().getToggleState(), loop) << "the page follows the sampler";

    sampler().setVolume (-12.0f, false);
    EXPECT_EQ (page().getVolumeSlider().getValue(), -12.0);
    shown->doubleClick (page().getVolumeSlider());
    EXPECT_EQ (sampler().getVolume(), 0.0f) << "a double click returns to 0 dB";

    sampler().setDecay (0.9f, false);
    auto& decay = page().getEnvelope().getSlider (1);
    EXPECT_NEAR (decay.getValue(), 0.9, 0.001);
    shown->doubleClick (decay);
    EXPECT_NEAR (sampler().getEnvelope().decay, 0.5f, 0.001f) << "a double click returns to the factory envelope";

    shown->press (decay, { decay.getWidth() / 2, decay.getHeight() - 2 });
    shown->dragTo (decay, { decay.getWidth() / 2, 2 });
    shown->release();
    EXPECT_GT (sampler().getEnvelope().decay, 0.9f) << "a drag sets the value as it goes";
}

TEST_F (PagesSound, TheMarkersMoveStartAndEndAndTheLoopWithThem)
{
    ASSERT_TRUE (sampler().isActive());
    dragMarker (view().getStartMarker(), view().getWidth() - 2);
    EXPECT_NEAR (sampler().getStartPosition(), sampler().getEndPosition() - KrSampler::minimumGap, 0.0001f);
    EXPECT_EQ (sampler().getStartLoop(), sampler().getStartPosition());

    dragMarker (view().getStartMarker(), -40);
    EXPECT_EQ (sampler().getStartPosition(), 0.0f);

    dragMarker (view().getEndMarker(), view().getWidth() / 2);
    EXPECT_NEAR (sampler().getEndPosition(), 0.5f, 0.01f);
    EXPECT_EQ (sampler().getEndLoop(), sampler().getEndPosition());

    shown->doubleClick (view(), centreOf (view().getEndMarker()));
    EXPECT_EQ (sampler().getEndPosition(), 1.0f) << "a double click resets the end";
    EXPECT_EQ (sampler().getEndLoop(), 1.0f);

    sampler().setActive (false, false);
    dragMarker (view().getEndMarker(), view().getWidth() / 2);
    EXPECT_EQ (sampler().getEndPosition(), 1.0f) << "the markers stay while the sampler is off";
}

// Idle, the waveform repaints nothing; a voice that starts or ends and a marker moved from
// elsewhere (the host, a preset) show at the next frames.
TEST_F (PagesSound, TheViewRepaintsOnlyWhenWhatItShowsChanges)
{
    ASSERT_TRUE (sampler().isActive());
    testing_support::pumpMessages (100);
    KrRepaintCounter repaints (view());
    testing_support::pumpMessages (300);
    EXPECT_EQ (repaints.total(), 0) << repaints.describe();

    sampler().setStartPosition (0.25f, true);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return repaints.total() > 0; }));

    repaints.reset();
    sampler().synth.noteOn (1, 60, 1.0f);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return repaints.total() > 0; })) << "a voice started";

    sampler().synth.allNotesOff (0, false);
    testing_support::pumpMessages (100);
    repaints.reset();
    testing_support::pumpMessages (300);
    EXPECT_EQ (repaints.total(), 0) << "silent again: " << repaints.describe();
}

// A sounding voice shows as a line at its read position, painted from what the voices publish:
// the paint never takes the synthesiser's lock, whose try a block must find free (a block that
// found it held played nothing, every frame the page repainted while a note sounded).
TEST_F (PagesSound, TheViewShowsASoundingVoiceWithoutTheSynthesisersLock)
{
    // This test's thread is the only one that renders.
    stage->getHolder()->getDeviceManager().closeAudioDevice();
    juce::AudioBuffer<float> block (2, 2048);
    const auto render = [&] {
        block.clear();
        sampler().renderNextBlock (block, {});
    };

    sampler().synth.noteOn (1, 60, 1.0f);
    render();
    const auto shot = [this] { return view().createComponentSnapshot (view().getLocalBounds(), true, 1.0f); };
    juce::Image sounding;
    std::atomic<bool> heldToTheLimit { false };

    {
        testing_support::HeldElsewhere swapping ([&] (juce::WaitableEvent& held, juce::WaitableEvent& release) {
            const juce::ScopedLock sl (sampler().synth.getLock());
            held.signal();
            heldToTheLimit = ! release.wait (30000);
        });

        sounding = shot();
        EXPECT_FALSE (heldToTheLimit) << "the paint waited for the synthesiser";
    }

    const auto* voice = dynamic_cast<KrSamplerVoice*> (sampler().synth.getVoice (0));
    ASSERT_TRUE (voice != nullptr && voice->isVoiceActive());
    const auto area = view().getWaveArea();
    const auto x = juce::roundToInt (area.getX() + voice->playPosition.load() * area.getWidth());

    sampler().synth.allNotesOff (0, false);
    render();
    const auto silent = shot();

    // The line runs the wave area's height at the voice's position, and only while it sounds.
    int changed = 0;

    for (int y = (int) area.getY(); y < (int) area.getBottom(); ++y)
    {
        bool differs = false;

        for (int column = x - 1; column <= x + 1; ++column)
            differs = differs || sounding.getPixelAt (column, y) != silent.getPixelAt (column, y);

        changed += differs ? 1 : 0;
    }

    EXPECT_GE (changed, (int) area.getHeight() / 2) << "no voice line at x " << x;
}

// Every file type the sampler reads is taken, in any letter case.
TEST_F (PagesSound, TheViewTakesTheAudioFilesTheSamplerReads)
{
    const struct
    {
        const char* name;
        bool taken;
    } cases[] {
        { "a.wav", true },
        { "a.WAV", true },
        { "a.aif", true },
        { "a.Aiff", true },
        { "a.flac", true },
        { "a.ogg", true },
        { "a.MP3", true },
        { "a.txt", false },
        { "a.krvl", false },
        { "wav", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (view().isInterestedInFileDrag ({ (scratch / c.name).getFullPathName() }), c.taken) << c.name;

    view().fileDragEnter ({}, 0, 0);
    EXPECT_TRUE (view().isDraggingOver());
    view().fileDragExit ({});
    EXPECT_FALSE (view().isDraggingOver());

    const auto sound = sampler_tests::writeLevelWav (scratch / "tone.wav", 0.5f, 4410, 2);
    view().filesDropped ({ sound.getFullPathName() }, 10, 10);
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return view().getThumbnail().getNumChannels() == 2; }));
    EXPECT_EQ (sampler().getSoundFile(), sound);
    EXPECT_FALSE (view().isDraggingOver());

    const auto broken = scratch / "broken.wav";
    broken.replaceWithText ("not audio");
    view().filesDropped ({ broken.getFullPathName() }, 10, 10);
    testing_support::pumpMessages (50);
    EXPECT_EQ (sampler().getSoundFile(), sound) << "an undecodable file leaves the old sound";
    EXPECT_EQ (view().getThumbnail().getNumChannels(), 2);
}

// A dropped file the sampler cannot load is refused with one alert over the editor.
TEST_F (PagesSound, ADroppedFileThatIsNoAudioIsRefusedWithOneAlert)
{
    const auto broken = scratch / "broken.wav";
    broken.replaceWithText ("not audio");
    view().filesDropped ({ broken.getFullPathName() }, 10, 10);

    ASSERT_TRUE (testing_support::pumpUntil ([this] { return openAlert (editor()) != nullptr; }));
    testing_support::pumpMessages (50);
    EXPECT_EQ (openAlert (editor())->getName(), "ERROR");
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1) << "told once";
    testing_support::saveScreenshot (editor(), "sound-file-refused");

    ASSERT_TRUE (answerAlert ("OK"));
    EXPECT_TRUE (page().isVisible()) << "the page stays open";
}

TEST_F (PagesSound, APressOutsideTheCardClosesThePage)
{
    shown->click (page(), { 300, 500 }); // empty card space
    EXPECT_EQ (manager().extraPanel, KrExtraPanel::sounds);
    shown->click (page(), { 100, 500 });
    EXPECT_EQ (manager().extraPanel, KrExtraPanel::none);
    EXPECT_FALSE (page().isVisible());

    manager().setExtraPanel (KrExtraPanel::sounds);
    shown->click (page().getCloseButton());
    EXPECT_EQ (manager().extraPanel, KrExtraPanel::none);
}

namespace
{
// A reading that the test holds where it runs, as a slow disk or a debugger holds it, and which
// then runs to its end.
struct ReadingHold : juce::TimeSliceClient
{
    int useTimeSlice() override
    {
        thread.holdHere();
        return -1;
    }

    testing_support::HeldThread thread;
};

// Destroys a sample view (as the sound page goes with the editor) while its reading thread is
// held for the given time, longer than the 2 s after which a stop with a time limit kills the
// thread.
int endSampleViewWhileItsReadingIsHeld (double holdMilliseconds)
{
    KrProcessor processor;
    auto view = std::make_unique<KrAudioThumbnail> (processor.getManager());
    ReadingHold reading;
    view->getReadingThread().addTimeSliceClient (&reading);
    return reading.thread.endWhileHeld ([&] { view.reset(); }, holdMilliseconds);
}
} // namespace

// The framework kills a thread stopped with a time limit once the limit has passed, and the kill
// aborts the process: the case runs in a process of its own, which must end normally.
TEST (PagesSoundDeathTest, ASampleViewGoingWhileItsReadingIsHeldWaitsForItNotKillsIt)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (std::_Exit (endSampleViewWhileItsReadingIsHeld (3000.0)), ::testing::ExitedWithCode (0), "");
}
