/*
 * Decodes a whole reader into a sound that answers every MIDI note. An unusable source leaves the
 * sound without data; otherwise it copies at most two channels, plus guard frames of silence after
 * the end.
 */
#include "sampler/KrSamplerSound.h"

namespace
{
// Frames read past the end, so interpolation at the last frame never leaves the buffer.
constexpr int guardFrames = 4;
}

KrSamplerSound::KrSamplerSound (juce::AudioFormatReader& source)
{
    midiNotes.setRange (0, 128, true);

    const auto rate = source.sampleRate;
    const auto frames = source.lengthInSamples;

    // Checking frames against maximumLength before the int cast keeps length + guardFrames within
    // int range.
    if (! (rate > 0.0) || ! std::isfinite (rate) || frames <= 0 || frames > maximumLength || source.numChannels <= 0)
        return;

    sourceSampleRate = rate;
    length = (int) frames;
    sampleData = std::make_unique<juce::AudioBuffer<float>> ((int) juce::jmin (2u, source.numChannels), length + guardFrames);
    sampleData->clear();
    source.read (sampleData.get(), 0, length + guardFrames, 0, true, true);
}

KrSamplerSound::~KrSamplerSound() = default;

bool KrSamplerSound::appliesToNote (int midiNoteNumber)
{
    return midiNoteNumber >= 0 && midiNotes[midiNoteNumber];
}
