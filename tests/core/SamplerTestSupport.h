#pragma once

#include "SamplerTestOwner.h"
#include "sampler/KrSampler.h"
#include "support/TestSupport.h"
#include <functional>
#include <gtest/gtest.h>

namespace sampler_tests
{
// A log as one readable line, for comparisons.
inline std::string lines (const juce::StringArray& log) { return log.joinIntoString (" | ").toStdString(); }

// Writes frames of value(channel, frame) as an audio file of the given format.
inline bool writeSoundFile (const juce::File& file, juce::AudioFormat& format, int channels, double rate, int frames,
                            const std::function<float (int, int)>& value)
{
    juce::AudioBuffer<float> audio (channels, juce::jmax (1, frames));

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, value (c, i));

    file.deleteFile();
    auto stream = file.createOutputStream();
    const auto depths = format.getPossibleBitDepths();
    const auto bits = depths.contains (32) ? 32 : depths.getLast();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), rate, (unsigned int) channels, bits, {}, format.getQualityOptions().size() / 2));

    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, frames);
}

// A float WAV of a constant level: every rendered sample shows the gains applied to it.
inline juce::File writeLevelWav (const juce::File& file, float level, int frames, int channels = 1)
{
    juce::WavAudioFormat wav;
    EXPECT_TRUE (writeSoundFile (file, wav, channels, 44100.0, frames, [level] (int, int) { return level; }));
    return file;
}

// Records every sampler notification as text, with the sampler it came from.
struct SamplerLog : KrSampler::Listener
{
    juce::StringArray log;
    juce::Array<KrSampler*> senders;

    void add (KrSampler* s, const juce::String& text)
    {
        senders.add (s);
        log.add (text);
    }
    static juce::String f (float v) { return juce::String (v, 3); }

    void samplerActiveChanged (KrSampler* s, bool b) override { add (s, "active " + juce::String ((int) b)); }
    void sampleFileLoaded (KrSampler* s, const juce::File& file) override { add (s, "file " + file.getFileName()); }
    void envelopeChanged (KrSampler* s) override { add (s, "envelope"); }
    void volumeChanged (KrSampler* s, float v) override { add (s, "volume " + f (v)); }
    void startPositionChanged (KrSampler* s, float v) override { add (s, "start " + f (v)); }
    void endPositionChanged (KrSampler* s, float v) override { add (s, "end " + f (v)); }
    void startLoopChanged (KrSampler* s, float v) override { add (s, "loopStart " + f (v)); }
    void endLoopChanged (KrSampler* s, float v) override { add (s, "loopEnd " + f (v)); }
    void loopActiveChanged (KrSampler* s, bool b) override { add (s, "loop " + juce::String ((int) b)); }
    void transposeChanged (KrSampler* s, int v) override { add (s, "transpose " + juce::String (v)); }
    void soloChanged (KrSampler* s, bool b) override { add (s, "solo " + juce::String ((int) b)); }
    void panChanged (KrSampler* s, float v) override { add (s, "pan " + f (v)); }
    void factorySoundLoaded (KrSampler* s, int index) override { add (s, "factory " + juce::String (index)); }
};

// A sampler with its test owner, prepared at 44.1 kHz, and a scratch folder.
struct SamplerFixture : ::testing::Test
{
    testing_support::ScratchFolder folder;
    SamplerTestOwner owner;
    KrSampler& sampler = owner.sampler;
    SamplerLog log;

    SamplerFixture() { owner.prepare (44100.0); }
    ~SamplerFixture() override { sampler.removeListener (&log); }

    void listen() { sampler.addListener (&log); }

    // An envelope that is at full level from the first sample and ends with the note-off.
    void useFlatEnvelope()
    {
        sampler.setAttack (0.0f, false);
        sampler.setDecay (0.0f, false);
        sampler.setSustain (1.0f, false);
        sampler.setRelease (0.0f, false);
    }
};
}
