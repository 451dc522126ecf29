#include "SamplerTestSupport.h"
#include <atomic>
#include <thread>

using namespace sampler_tests;

namespace
{
struct SamplerRender : SamplerFixture
{
    juce::AudioBuffer<float> buffer;

    const juce::AudioBuffer<float>& render (const juce::MidiBuffer& midi, int numSamples, int channels = 2)
    {
        buffer.setSize (channels, numSamples);
        buffer.clear();
        sampler.renderNextBlock (buffer, midi);
        return buffer;
    }

    const juce::AudioBuffer<float>& render (int numSamples, int channels = 2) { return render (juce::MidiBuffer(), numSamples, channels); }

    static juce::MidiBuffer events (std::initializer_list<juce::MidiMessage> messages, int position = 0)
    {
        juce::MidiBuffer midi;

        for (const auto& m : messages)
            midi.addEvent (m, position);

        return midi;
    }

    static juce::MidiMessage on (int note = 60) { return juce::MidiMessage::noteOn (1, note, 1.0f); }
    static juce::MidiMessage off (int note = 60) { return juce::MidiMessage::noteOff (1, note); }

    int activeVoices() const
    {
        int count = 0;

        for (int i = 0; i < sampler.synth.getNumVoices(); ++i)
            count += sampler.synth.getVoice (i)->isVoiceActive() ? 1 : 0;

        return count;
    }

    KrSamplerVoice* firstActiveVoice() const
    {
        for (int i = 0; i < sampler.synth.getNumVoices(); ++i)
            if (sampler.synth.getVoice (i)->isVoiceActive())
                return dynamic_cast<KrSamplerVoice*> (sampler.synth.getVoice (i));

        return nullptr;
    }

    // A constant-level sample with a flat envelope: every output sample shows the gains.
    void loadLevel (float level, int frames)
    {
        ASSERT_TRUE (sampler.loadFile (writeLevelWav (folder / "level.wav", level, frames)));
        useFlatEnvelope();
    }

    static bool allSamplesAre (const juce::AudioBuffer<float>& b, int channel, float value, int from = 0, int to = -1)
    {
        for (int i = from; i < (to < 0 ? b.getNumSamples() : to); ++i)
            if (std::abs (b.getSample (channel, i) - value) > 1e-6f)
                return false;

        return true;
    }

    static int zeroCrossings (const juce::AudioBuffer<float>& b, int channel)
    {
        int count = 0;

        for (int i = 1; i < b.getNumSamples(); ++i)
            count += (b.getSample (channel, i - 1) < 0.0f) != (b.getSample (channel, i) < 0.0f) ? 1 : 0;

        return count;
    }
};
}

TEST_F (SamplerRender, TheFactorySoundPlaysANoteInBothChannels)
{
    const auto& out = render (events ({ on() }), 4096);

    EXPECT_GT (out.getRMSLevel (0, 0, 4096), 0.01f);
    EXPECT_GT (out.getRMSLevel (1, 0, 4096), 0.01f);
}

// A sound is swapped in under the synthesiser's lock on the message thread: a block that finds
// it held returns at once, silent, and its note sounds from the next block.
TEST_F (SamplerRender, ABlockThatFindsTheSynthesiserHeldReturnsAndItsNoteSoundsInTheNext)
{
    float heldLevel = -1.0f;

    {
        testing_support::LockHeldElsewhere swapping (sampler.synth.getLock());
        juce::WaitableEvent rendered;
        std::thread audio ([&] {
            heldLevel = render (events ({ on() }), 512).getRMSLevel (0, 0, 512);
            rendered.signal();
        });

        EXPECT_TRUE (rendered.wait (30000)) << "the block waited for the synthesiser";
        swapping.release();
        audio.join();
    }

    EXPECT_EQ (heldLevel, 0.0f);
    EXPECT_GT (render (512).getRMSLevel (0, 0, 512), 0.01f) << "the note never sounded";
}

// The sound page and an envelope edit on the message thread never take the synthesiser's lock;
// a sound swap does, and a block that finds it held plays its sounding voices on, with the
// envelope set meanwhile, and keeps its events (here a release) for the next block.
TEST_F (SamplerRender, ASoundingNoteSoundsOnThroughABlockThatFindsTheSynthesiserHeld)
{
    loadLevel (0.5f, 44100);
    sampler.setLoopActive (true, false);
    ASSERT_TRUE (allSamplesAre (render (events ({ on() }), 64), 0, 0.5f));

    std::atomic<bool> heldToTheLimit { false };
    float lowest = -1.0f, highest = -1.0f;

    {
        testing_support::HeldElsewhere swapping ([&] (juce::WaitableEvent& held, juce::WaitableEvent& release) {
            const juce::ScopedLock sl (sampler.synth.getLock());
            held.signal();
            heldToTheLimit = ! release.wait (30000);
        });

        // An envelope edit as the page makes it: it must not wait for the lock.
        sampler.setSustain (0.5f, false);
        EXPECT_FALSE (heldToTheLimit) << "the envelope edit waited for the synthesiser";

        std::thread audio ([&] {
            const auto& out = render (events ({ off() }), 64);
            const auto range = out.findMinMax (0, 0, 64);
            lowest = range.getStart();
            highest = range.getEnd();
        });
        audio.join();
    }

    EXPECT_NEAR (lowest, 0.25f, 1e-6f) << "the held block was not the sounding note at the new sustain";
    EXPECT_NEAR (highest, 0.25f, 1e-6f);
    ASSERT_EQ (activeVoices(), 1) << "the release came before its block";

    // The release took effect at the start of the next block (no release time).
    EXPECT_TRUE (allSamplesAre (render (64), 0, 0.0f));
    EXPECT_EQ (activeVoices(), 0);
}

TEST_F (SamplerRender, ANoteSoundsAtItsDistanceFromTheRootNote)
{
    // 441 Hz: a hundred source frames per cycle.
    juce::WavAudioFormat wav;
    const auto file = folder / "sine.wav";
    ASSERT_TRUE (writeSoundFile (file, wav, 1, 44100.0, 44100, [] (int, int i) { return 0.5f * std::sin (juce::MathConstants<float>::twoPi * (float) i / 100.0f); }));
    ASSERT_TRUE (sampler.loadFile (file));
    useFlatEnvelope();

    // 0.1 s at an octave above the root: 88.2 cycles, two zero crossings each, in both channels.
    const auto& out = render (events ({ on (72) }), 4410);
    EXPECT_NEAR (zeroCrossings (out, 0), 176, 2);
    EXPECT_NEAR (zeroCrossings (out, 1), 176, 2);
}

TEST_F (SamplerRender, PitchFollowsNoteTransposeWheelAndRates)
{
    struct Case
    {
        int note, transpose, wheel;
        double outputRate, ratio;
    };

    const Case cases[] = {
        { 60, 0, 8192, 44100.0, 1.0 },
        { 72, 0, 8192, 44100.0, 2.0 },
        { 48, 0, 8192, 44100.0, 0.5 },
        { 60, 12, 8192, 44100.0, 2.0 },
        { 60, 0, 16383, 44100.0, std::pow (2.0, 8.0 / 12.0) },
        { 60, 0, 0, 44100.0, std::pow (2.0, -8.0 / 12.0) },
        { 60, 0, 8192, 48000.0, 44100.0 / 48000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.note) + " " + juce::String (c.transpose) + " " + juce::String (c.wheel) + " " + juce::String (c.outputRate));
        SamplerTestOwner p;
        p.prepare (c.outputRate);
        auto& s = p.sampler;
        ASSERT_TRUE (s.loadFile (writeLevelWav (folder / "long.wav", 0.5f, 44100)));
        s.setTranspose (c.transpose, false);

        // Two wheel messages in one block: the last one counts, from the block's start.
        auto midi = events ({ juce::MidiMessage::pitchWheel (1, 3000), on (c.note) });
        midi.addEvent (juce::MidiMessage::pitchWheel (1, c.wheel), 100);

        juce::AudioBuffer<float> out (2, 1000);
        out.clear();
        s.renderNextBlock (out, midi);

        EXPECT_EQ (s.getCurrentSound()->pitchWheelValue, c.wheel);
        auto* voice = dynamic_cast<KrSamplerVoice*> (s.synth.getVoice (0));
        ASSERT_TRUE (voice->isVoiceActive());
        EXPECT_NEAR (voice->getPitchRatio(), c.ratio, 1e-9);
        EXPECT_NEAR (voice->playPosition * 44100.0, 1000.0 * c.ratio, 0.05);
    }
}

TEST_F (SamplerRender, PanVolumeAndChannelCountShapeTheMix)
{
    struct Case
    {
        float pan, volume;
        int channels;
        float left, right;
    };

    const Case cases[] = {
        { 0.0f, 0.0f, 2, 0.5f, 0.5f }, // no centre attenuation
        { -1.0f, 0.0f, 2, 0.5f, 0.0f },
        { 1.0f, 0.0f, 2, 0.0f, 0.5f },
        { 0.5f, 0.0f, 2, 0.25f, 0.5f },
        { 0.0f, -6.0206f, 2, 0.25f, 0.25f },
        { 0.0f, -100.0f, 2, 0.0f, 0.0f },
        { 0.5f, 0.0f, 1, 0.25f, 0.0f }, // mono: the voices' mix and only the left pan gain
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pan) + " " + juce::String (c.volume) + " " + juce::String (c.channels));
        SamplerTestOwner p;
        p.prepare (44100.0);
        auto& s = p.sampler;
        ASSERT_TRUE (s.loadFile (writeLevelWav (folder / "level.wav", 0.5f, 44100, 2)));
        s.setAttack (0.0f, false);
        s.setDecay (0.0f, false);
        s.setSustain (1.0f, false);
        s.setPan (c.pan, false);
        s.setVolume (c.volume, false);

        juce::AudioBuffer<float> out (c.channels, 512);
        out.clear();
        s.renderNextBlock (out, events ({ on() }));

        // The very first block is already at the set gain.
        EXPECT_NEAR (out.getSample (0, 0), c.left, 1e-4);
        EXPECT_NEAR (out.getSample (0, 511), c.left, 1e-4);

        if (c.channels > 1)
        {
            EXPECT_NEAR (out.getSample (1, 0), c.right, 1e-4);
            EXPECT_NEAR (out.getSample (1, 511), c.right, 1e-4);
        }
    }
}

TEST_F (SamplerRender, AVolumeChangeRampsOverTheNextBlock)
{
    loadLevel (0.5f, 44100);
    EXPECT_TRUE (allSamplesAre (render (events ({ on() }), 512), 0, 0.5f));

    sampler.setVolume (-100.0f, false);
    const auto& ramp = render (512);
    EXPECT_NEAR (ramp.getSample (0, 0), 0.5f, 1e-6);

    for (int i = 1; i < 512; ++i)
        ASSERT_LT (ramp.getSample (0, i), ramp.getSample (0, i - 1));

    EXPECT_TRUE (allSamplesAre (render (512), 0, 0.0f));
}

TEST_F (SamplerRender, AnInactiveSamplerLeavesTheBufferAlone)
{
    loadLevel (0.5f, 44100);
    render (events ({ on() }), 256);
    listen();
    sampler.setActive (false, false);
    EXPECT_EQ (lines (log.log), "active 0");
    EXPECT_EQ (activeVoices(), 0);

    buffer.setSize (2, 256);
    buffer.clear();
    buffer.setSample (0, 7, 0.125f);
    sampler.renderNextBlock (buffer, events ({ on (64) }));
    EXPECT_EQ (buffer.getSample (0, 7), 0.125f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 256), 0.0f);

    // Back on, no note held from before sounds again.
    sampler.setActive (true, false);
    EXPECT_EQ (render (256).getMagnitude (0, 256), 0.0f);
}

TEST_F (SamplerRender, TheReleaseEndsTheVoice)
{
    loadLevel (0.5f, 88200);
    sampler.setLoopActive (true, false);
    sampler.setRelease (0.01f, false);

    render (events ({ on() }), 512);
    ASSERT_EQ (activeVoices(), 1);

    // 441 samples of release from full level to nothing, then the voice is free.
    const auto& tail = render (events ({ off() }), 1024);
    EXPECT_NEAR (tail.getSample (0, 0), 0.5f, 0.01f);
    EXPECT_GT (tail.getSample (0, 200), 0.0f);
    EXPECT_LT (tail.getSample (0, 200), tail.getSample (0, 100));
    EXPECT_TRUE (allSamplesAre (tail, 0, 0.0f, 450));
    EXPECT_EQ (activeVoices(), 0);

    // No release time: the note-off frees the voice at once.
    sampler.setRelease (0.0f, false);
    render (events ({ on() }), 64);
    EXPECT_TRUE (allSamplesAre (render (events ({ off() }), 64), 0, 0.0f));
    EXPECT_EQ (activeVoices(), 0);
}

TEST_F (SamplerRender, TheLoopKeepsAHeldNoteSoundingAndTheEndPointStopsIt)
{
    loadLevel (0.5f, 4410);

    // Loop on, between a quarter and a half of the sample: one second of a 0.1 s sample.
    sampler.setLoopActive (true, false);
    sampler.setEndLoop (0.5f, false);
    sampler.setStartLoop (0.25f, false);
    render (events ({ on() }), 512);

    for (int block = 0; block < 85; ++block)
        render (512);

    EXPECT_TRUE (allSamplesAre (buffer, 0, 0.5f));
    ASSERT_EQ (activeVoices(), 1);
    EXPECT_GE (firstActiveVoice()->playPosition, 0.25f);
    EXPECT_LE (firstActiveVoice()->playPosition, 0.5f);
    render (events ({ off() }), 64);

    // Loop off, end point at half: the note sounds exactly up to frame 2205, then stops.
    sampler.setLoopActive (false, false);
    sampler.setEndPosition (0.5f, false);
    const auto& out = render (events ({ on() }), 4096);
    EXPECT_TRUE (allSamplesAre (out, 0, 0.5f, 0, 2206));
    EXPECT_TRUE (allSamplesAre (out, 0, 0.0f, 2206));
    EXPECT_EQ (activeVoices(), 0);
}

TEST_F (SamplerRender, ALongBlockRendersInPiecesWithEveryEventInPlace)
{
    loadLevel (0.5f, 44100);
    auto midi = events ({ on (60) }, 3000);
    midi.addEvent (on (64), 7000);

    const auto& out = render (midi, 9000);

    EXPECT_TRUE (allSamplesAre (out, 0, 0.0f, 0, 3000));
    EXPECT_TRUE (allSamplesAre (out, 1, 0.5f, 3000, 7000));
    // The second note is pitched higher and plays alongside.
    EXPECT_TRUE (allSamplesAre (out, 1, 1.0f, 7000, 9000));
    EXPECT_EQ (activeVoices(), 2);
}

TEST_F (SamplerRender, ANoteBeyondTheVoicesStealsTheOldestUnprotectedOne)
{
    loadLevel (0.5f, 44100);
    juce::MidiBuffer midi;

    for (int note = 40; note <= 72; ++note)
        midi.addEvent (on (note), note - 40);

    render (midi, 256);

    juce::Array<int> notes;

    for (int i = 0; i < sampler.synth.getNumVoices(); ++i)
        notes.add (sampler.synth.getVoice (i)->getCurrentlyPlayingNote());

    // The lowest held note is protected, so the second oldest gave its voice.
    EXPECT_EQ (activeVoices(), 32);
    EXPECT_TRUE (notes.contains (40));
    EXPECT_FALSE (notes.contains (41));
    EXPECT_TRUE (notes.contains (72));
}
