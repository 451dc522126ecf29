#pragma once

#include <JuceHeader.h>
#include <atomic>

// One decoded sample and the playback settings every voice reads while it plays. The sampler
// writes the public settings from the message thread; voices read them on the audio thread on
// every sample, so each is a single atomic value and a change applies at the next sample.
// A sound never changes its audio: loading another sample makes a new sound.
class KrSamplerSound : public juce::SynthesiserSound
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KrSamplerSound>;

    // Reads the whole source. A source with no frames, no channels or no usable sample rate
    // gives a sound without data, whose notes render silence.
    explicit KrSamplerSound (juce::AudioFormatReader& source);
    ~KrSamplerSound() override;

    bool appliesToNote (int midiNoteNumber) override;
    bool appliesToChannel (int) override { return true; }

    // Longest source accepted, in frames (about 12 minutes at 44.1 kHz); longer files are not
    // loaded, so a huge or lying header cannot exhaust memory.
    static constexpr juce::int64 maximumLength = 1 << 25;

    bool hasData() const noexcept { return sampleData != nullptr; }
    // min(2, source channels) channels of length + 4 frames (silence after the end), or null.
    const juce::AudioBuffer<float>* getData() const noexcept { return sampleData.get(); }
    int getNumChannels() const noexcept { return sampleData != nullptr ? sampleData->getNumChannels() : 0; }
    int getLength() const noexcept { return length; }
    double getSourceSampleRate() const noexcept { return sourceSampleRate; }
    int getRootNote() const noexcept { return rootNote; }

    // Fractions of the length.
    std::atomic<float> startPosition { 0.0f };
    std::atomic<float> endPosition { 1.0f };
    std::atomic<float> startLoop { 0.0f };
    std::atomic<float> endLoop { 1.0f };
    std::atomic<int> transpose { 0 };
    std::atomic<bool> loopActive { false };
    // Last 14-bit pitch-wheel value; 8192 is the centre.
    std::atomic<int> pitchWheelValue { 8192 };

private:
    std::unique_ptr<juce::AudioBuffer<float>> sampleData;
    double sourceSampleRate = 0.0;
    juce::BigInteger midiNotes;
    int length = 0;
    int rootNote = 60;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrSamplerSound)
};
