#pragma once

#include "sampler/KrSamplerSound.h"
#include <atomic>

// Plays one note of a KrSamplerSound: linear interpolation at a pitch ratio that follows the
// sound's root note, transpose and pitch wheel, an amplitude envelope, and looping between the
// loop points or stopping at the end point. Publishes its play position and envelope level for
// the sample view.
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

    // Any thread. The audio thread takes the new envelope at the next note or block, so a
    // sounding note follows it without the two threads sharing the envelope object.
    void setEnvelopeParameters (const juce::ADSR::Parameters& parameters) noexcept;
    juce::ADSR::Parameters getEnvelopeParameters() const noexcept;

    // Semitones of bend at full pitch-wheel deflection, each way.
    static constexpr double pitchBendRange = 8.0;

    // Published once per rendered sample, read by the user interface while the voice is active:
    // the read position as a fraction of the sound's length, and the envelope level.
    std::atomic<float> playPosition { 0.0f };
    std::atomic<float> envelopeLevel { 0.0f };

    // Source frames advanced per output sample, last value computed (audio thread).
    double getPitchRatio() const noexcept { return pitchRatio; }

private:
    void takePendingEnvelope() noexcept;
    void endNote() noexcept;
    double computePitchRatio (const KrSamplerSound& sound, double outputRate) noexcept;

    juce::ADSR adsr;
    std::atomic<float> attack { 0.0f }, decay { 0.0f }, sustain { 1.0f }, release { 0.1f };
    std::atomic<bool> envelopePending { true };

    double sourceSamplePosition = 0.0;
    double pitchRatio = 0.0;
    int currentNote = 0;
    float leftGain = 0.0f, rightGain = 0.0f;

    // The pitch ratio is recomputed only when one of its inputs changes.
    int ratioSemitones = 0, ratioWheel = -1;
    double ratioSourceRate = 0.0, ratioOutputRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrSamplerVoice)
};
