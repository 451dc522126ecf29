/*
 * Renders one note of a KrSamplerSound by linear interpolation, stepping a fractional source
 * position by a cached pitch ratio, looping back or stopping at the end frame, and shaping the
 * result with an ADSR. Envelope sets cross threads through a version counter: a writer makes it
 * odd, stores four atomics, then makes it even. The audio thread copies a set only when the
 * version is even, unchanged across the read and not yet taken, at note start and at each block.
 */
#include "sampler/KrSamplerVoice.h"
#include <thread>

KrSamplerVoice::KrSamplerVoice()
{
    // A provisional rate so the envelope works before any note; startNote replaces it with the
    // sound's rate.
    adsr.setSampleRate (44100.0);
    // envelopeTaken starts at ~0u, so the initial version 0 is taken here.
    takePendingEnvelope();
}

KrSamplerVoice::~KrSamplerVoice() = default;

bool KrSamplerVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<KrSamplerSound*> (sound) != nullptr;
}

void KrSamplerVoice::setEnvelopeParameters (const juce::ADSR::Parameters& parameters) noexcept
{
    // Each value is stored with release, so a reader that sees it sees the odd version before
    // it (a seqlock without fences, which the thread sanitiser cannot follow).
    const auto version = envelopeVersion.load (std::memory_order_relaxed);
    envelopeVersion.store (version + 1, std::memory_order_relaxed);
    attack.store (parameters.attack, std::memory_order_release);
    decay.store (parameters.decay, std::memory_order_release);
    sustain.store (parameters.sustain, std::memory_order_release);
    release.store (parameters.release, std::memory_order_release);
    envelopeVersion.store (version + 2, std::memory_order_release);
}

// False when a set was being written meanwhile.
bool KrSamplerVoice::readEnvelope (juce::uint32 version, juce::ADSR::Parameters& parameters) const noexcept
{
    if ((version & 1) != 0)
        return false;

    parameters = { attack.load (std::memory_order_acquire), decay.load (std::memory_order_acquire),
                   sustain.load (std::memory_order_acquire), release.load (std::memory_order_acquire) };
    // If the version moved while the four loads ran, the copy may mix two sets and is refused.
    return envelopeVersion.load (std::memory_order_relaxed) == version;
}

juce::ADSR::Parameters KrSamplerVoice::getEnvelopeParameters() const noexcept
{
    juce::ADSR::Parameters parameters;

    // Spins only while a writer sits between its two increments.
    while (! readEnvelope (envelopeVersion.load (std::memory_order_acquire), parameters))
        std::this_thread::yield();

    return parameters;
}

void KrSamplerVoice::takePendingEnvelope() noexcept
{
    const auto version = envelopeVersion.load (std::memory_order_acquire);
    juce::ADSR::Parameters parameters;

    // A set already applied is skipped; a half-written one is left for the next call to retry.
    if (version == envelopeTaken || ! readEnvelope (version, parameters))
        return;

    envelopeTaken = version;
    envelope = parameters;
    adsr.setParameters (envelope);
}

void KrSamplerVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* s, int)
{
    auto* sound = dynamic_cast<KrSamplerSound*> (s);

    if (sound == nullptr)
        return;

    sounding.store (true, std::memory_order_relaxed);
    currentNote = midiNoteNumber;
    leftGain = rightGain = velocity;
    // Truncated to a whole frame: length 1000 and start 0.2505 give frame 250.
    sourceSamplePosition = (double) (int) ((float) sound->getLength() * sound->startPosition.load());
    // A 14-bit wheel value is never -1, so the first computePitchRatio recomputes the ratio.
    ratioWheel = -1;

    // A sound without data renders nothing; its envelope stays idle so a note-off frees the voice.
    if (! sound->hasData())
    {
        adsr.reset();
        return;
    }

    // The envelope runs at the source's rate although it advances once per output sample, so
    // its times scale with the ratio of the two rates.
    adsr.setSampleRate (sound->getSourceSampleRate());
    takePendingEnvelope();
    adsr.setParameters (envelope);
    adsr.noteOn();
}

void KrSamplerVoice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff)
    {
        adsr.noteOff();

        // A zero release ends the envelope at once, and with it the note.
        if (! adsr.isActive())
            endNote();

        return;
    }

    endNote();
}

void KrSamplerVoice::endNote() noexcept
{
    // A hard stop also resets the envelope: the next note on this voice starts from silence.
    adsr.reset();
    clearCurrentNote();
    sounding.store (false, std::memory_order_relaxed);
}

double KrSamplerVoice::computePitchRatio (const KrSamplerSound& sound, double outputRate) noexcept
{
    // Note 64 on root 60 with transpose -2 gives 2 semitones.
    const auto semitones = currentNote - sound.getRootNote() + sound.transpose.load (std::memory_order_relaxed);
    const auto wheel = sound.pitchWheelValue.load (std::memory_order_relaxed);
    const auto sourceRate = sound.getSourceSampleRate();

    if (semitones == ratioSemitones && wheel == ratioWheel && sourceRate == ratioSourceRate && outputRate == ratioOutputRate)
        return pitchRatio;

    // Wheel 0 to 16383 maps to -8 to +8 semitones, rounded to thousandths; the centre, 8192, gives
    // 0.000488 before rounding and 0 after.
    auto bend = std::round (((wheel * 2.0 / 16383.0) - 1.0) * pitchBendRange * 1000.0) / 1000.0;

    if (std::abs (bend) < 0.001)
        bend = 0.0;

    ratioSemitones = semitones;
    ratioWheel = wheel;
    ratioSourceRate = sourceRate;
    ratioOutputRate = outputRate;
    // The result is not stored here; the caller puts it in pitchRatio, which the early return
    // relies on. Example: 2 semitones, 48000 Hz source, 44100 Hz output: 1.1225 × 1.0884 ≈ 1.2217
    // source frames per output sample.
    return std::pow (2.0, (semitones + bend) / 12.0) * sourceRate / outputRate;
}

void KrSamplerVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    takePendingEnvelope();

    auto* sound = dynamic_cast<KrSamplerSound*> (getCurrentlyPlayingSound().get());

    if (sound == nullptr || ! sound->hasData() || numSamples <= 0)
        return;

    const auto outputRate = getSampleRate();

    // Without an output rate the pitch ratio would divide by zero, so the note ends instead.
    if (! (outputRate > 0.0))
    {
        endNote();
        return;
    }

    const auto& data = *sound->getData();
    const auto* inL = data.getReadPointer (0);
    const auto* inR = data.getNumChannels() > 1 ? data.getReadPointer (1) : nullptr;
    auto* outL = outputBuffer.getWritePointer (0, startSample);
    auto* outR = outputBuffer.getNumChannels() > 1 ? outputBuffer.getWritePointer (1, startSample) : nullptr;

    const auto length = sound->getLength();
    // Points become whole frames, read once per block, so a moved point takes effect at the next
    // block.
    const auto endFrame = (double) (int) ((float) length * sound->endPosition.load());
    const auto loopStartFrame = (double) (int) ((float) length * sound->startLoop.load());
    const auto loopEndFrame = (double) (int) ((float) length * sound->endLoop.load());
    const auto loop = sound->loopActive.load();

    for (int i = 0; i < numSamples; ++i)
    {
        // Clamped to length, so index + 1 reaches at most the first guard frame.
        const auto index = juce::jlimit (0, length, (int) sourceSamplePosition);
        const auto alpha = (float) (sourceSamplePosition - index);

        auto l = (1.0f - alpha) * inL[index] + alpha * inL[index + 1];
        auto r = inR != nullptr ? (1.0f - alpha) * inR[index] + alpha * inR[index + 1] : l;

        const auto env = adsr.getNextSample();
        l *= env * leftGain;
        r *= env * rightGain;

        if (outR != nullptr)
        {
            outL[i] += l;
            outR[i] += r;
        }
        else
        {
            outL[i] += (l + r) * 0.5f;
        }

        pitchRatio = computePitchRatio (*sound, outputRate);
        auto newPosition = sourceSamplePosition + pitchRatio;
        sourceSamplePosition = newPosition;

        // Example: endFrame 1000, ratio 1.5, position 999.5 gives 1001, which stops the note
        // without the loop. With the loop on, reaching loopEndFrame jumps to loopStartFrame and
        // drops the fraction past it.
        if (newPosition > endFrame || (loop && newPosition >= loopEndFrame))
        {
            if (! loop)
            {
                // The sample has run out, so no release tail is played.
                stopNote (0.0f, false);
                break;
            }

            newPosition = loopStartFrame;
            sourceSamplePosition = newPosition;
        }

        playPosition.store ((float) newPosition / (float) length, std::memory_order_relaxed);
        envelopeLevel.store (env, std::memory_order_relaxed);

        // A released note whose envelope has died frees the voice, looping or not.
        if (! adsr.isActive())
        {
            endNote();
            break;
        }
    }
}
