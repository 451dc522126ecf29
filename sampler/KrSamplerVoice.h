#pragma once

#include "sampler/KrSamplerSound.h"
#include <atomic>

// Plays one note of a KrSamplerSound: linear interpolation at a pitch ratio that follows the
// sound's root note, transpose and pitch wheel, an amplitude envelope, and looping between the
// loop points or stopping at the end point. Publishes whether it sounds, its play position and its
// envelope level for the sample view, which reads them without the synthesiser's lock.
class KrSamplerVoice : public juce::SynthesiserVoice
{
public:
    KrSamplerVoice();
    ~KrSamplerVoice() override;

    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    using juce::SynthesiserVoice::renderNextBlock;
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;

    // One writer at a time (the sampler calls it under its own lock), from any thread. The audio
    // thread takes the new envelope at the next note or block, whole: a set it finds half
    // written waits for the block after, so a note never plays a mix of two envelopes.
    void setEnvelopeParameters (const juce::ADSR::Parameters& parameters) noexcept;
    // The last set written (not the audio thread's).
    juce::ADSR::Parameters getEnvelopeParameters() const noexcept;

    // Semitones of bend at full pitch-wheel deflection, each way.
    static constexpr double pitchBendRange = 8.0;

    // Published by the audio thread, read by the user interface: whether a note holds the voice
    // (as isVoiceActive() tells the audio thread), and, once per rendered sample, the read
    // position as a fraction of the sound's length and the envelope level.
    std::atomic<bool> sounding { false };
    std::atomic<float> playPosition { 0.0f };
    std::atomic<float> envelopeLevel { 0.0f };

    // Source frames advanced per output sample, last value computed (audio thread).
    double getPitchRatio() const noexcept { return pitchRatio; }

private:
    void takePendingEnvelope() noexcept;
    bool readEnvelope (juce::uint32 version, juce::ADSR::Parameters& parameters) const noexcept;
    void endNote() noexcept;
    double computePitchRatio (const KrSamplerSound& sound, double outputRate) noexcept;

    juce::ADSR adsr;
    // The envelope handed over: an odd version while a set is being written.
    std::atomic<float> attack { 0.0f }, decay { 0.0f }, sustain { 1.0f }, release { 0.1f };
    std::atomic<juce::uint32> envelopeVersion { 0 };
    // The set the audio thread plays, and its version.
    juce::ADSR::Parameters envelope { 0.0f, 0.0f, 1.0f, 0.1f };
    juce::uint32 envelopeTaken = ~0u;

    double sourceSamplePosition = 0.0;
    double pitchRatio = 0.0;
    int currentNote = 0;
    float leftGain = 0.0f, rightGain = 0.0f;

    // The pitch ratio is recomputed only when one of its inputs changes.
    int ratioSemitones = 0, ratioWheel = -1;
    double ratioSourceRate = 0.0, ratioOutputRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrSamplerVoice)
};
