#pragma once

#include "engine/chords/KrWaitingBlocks.h"
#include "engine/tables/KrListenerList.h"
#include "sampler/KrSamplerSound.h"
#include "sampler/KrSamplerSynth.h"
#include "sampler/KrSamplerVoice.h"
#include <array>
#include <atomic>
#include <functional>

class KrSamplerOwner;
class KrExposedParameter;

// The built-in sampler of one instance: its settings (envelope, volume, pan, start and end
// points, loop points and switch, transpose, active, solo), the synthesiser with 32 voices and
// one sound, sound loading, block rendering and the "sampler" state element.
//
// Setters run on the message thread (and during a state load on the loading thread): they
// return at once when the value is unchanged, otherwise take the sampler lock, store, copy what
// the audio thread needs into the sound or the voices, notify, and release. The render never
// takes the sampler lock; it reads single atomic values. A new sound is decoded before any lock
// is taken and swapped in under the synthesiser's lock, so the audio thread never waits for a
// decode.
//
// While blocks run, only the audio thread changes the voices and takes the synthesiser's lock,
// but for a sound swap, which touches the sound list alone, and for the voices' end when the
// sampler is switched off. What the views show of the voices the voices publish
// (getShownVoice), and envelope changes are handed to them, so neither the sound page nor an
// envelope edit takes that lock; a block that finds it held still plays its voices.
class KrSampler
{
public:
    // Every callback runs on the message thread and gets the sampler first. Values are read
    // from the sampler when the callback runs, so quick changes may arrive with the last value.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void samplerActiveChanged (KrSampler*, bool /*active*/) {}
        virtual void sampleFileLoaded (KrSampler*, const juce::File&) {}
        virtual void envelopeChanged (KrSampler*) {}
        virtual void samplerReset (KrSampler*) {}
        virtual void volumeChanged (KrSampler*, float /*decibels*/) {}
        virtual void startPositionChanged (KrSampler*, float) {}
        virtual void endPositionChanged (KrSampler*, float) {}
        virtual void startLoopChanged (KrSampler*, float) {}
        virtual void endLoopChanged (KrSampler*, float) {}
        virtual void loopActiveChanged (KrSampler*, bool) {}
        virtual void transposeChanged (KrSampler*, int /*semitones*/) {}
        virtual void soloChanged (KrSampler*, bool) {}
        virtual void panChanged (KrSampler*, float) {}
        virtual void factorySoundLoaded (KrSampler*, int /*factory sound index*/) {}
    };

    static constexpr int numVoices = 32;
    static constexpr float minimumGap = 0.01f;
    static inline const juce::ADSR::Parameters factoryEnvelope { 0.01f, 0.5f, 0.35f, 0.3f };

    explicit KrSampler (KrSamplerOwner& owner);
    ~KrSampler();

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    // fromHost is accepted for symmetry with the other models; the sampler has no host
    // parameter, so its pushes reach an empty slot.
    void setAttack (float seconds, bool fromHost);
    void setDecay (float seconds, bool fromHost);
    void setSustain (float level, bool fromHost);
    void setRelease (float seconds, bool fromHost);
    void setVolume (float decibels, bool fromHost);
    void setPan (float pan, bool fromHost);
    // Points are fractions of the sample length, kept in order with at least minimumGap between
    // start and end and between loop start and loop end.
    void setStartPosition (float start, bool fromHost);
    void setEndPosition (float end, bool fromHost);
    void setStartLoop (float loopStart, bool fromHost);
    void setEndLoop (float loopEnd, bool fromHost);
    void setLoopActive (bool on, bool fromHost);
    void setTranspose (int semitones, bool fromHost);
    void setSolo (bool solo, bool fromHost);
    void setActive (bool active, bool fromHost);

    juce::ADSR::Parameters getEnvelope() const;
    float getVolume() const noexcept { return volume; }
    float getPan() const noexcept { return pan; }
    float getStartPosition() const noexcept { return startPosition; }
    float getEndPosition() const noexcept { return endPosition; }
    float getStartLoop() const noexcept { return startLoop; }
    float getEndLoop() const noexcept { return endLoop; }
    bool isLoopActive() const noexcept { return loopActive; }
    int getTranspose() const noexcept { return transpose; }
    bool isActive() const noexcept { return active; }
    bool isSolo() const noexcept { return solo; }
    int getLoadedFactorySampleIndex() const noexcept { return loadedFactorySampleIndex; }
    juce::File getSoundFile() const;
    juce::File getLastPath() const;
    // The sound new notes play (null only if no sound was ever loaded).
    KrSamplerSound::Ptr getCurrentSound() const;

    // Loads an audio file (WAV, AIFF, FLAC, Ogg Vorbis, MP3). False, with nothing changed, for
    // an empty path, a folder, a missing file, or a file no format can decode (or one without
    // audio, or longer than KrSamplerSound::maximumLength): the previous sound keeps playing.
    bool loadFile (const juce::File& file);
    // The same for a file the user chose (the open dialog, a drop on the sample view): one that
    // cannot be loaded is told once, through onSoundFileRefused.
    bool loadFileChosenByUser (const juce::File& file);
    // Loads the first factory sound with the factory envelope and the loop on. Its three
    // notifications are sent even when the embedded sample cannot be decoded (then false).
    bool loadFactorySound();
    // Opens the asynchronous open dialog in the folder of last use (message thread).
    void loadFileFromDialog();

    // The audio file types loadFile reads, told by extension in any letter case.
    static inline const juce::StringArray readableExtensions { ".wav", ".aif", ".aiff", ".flac", ".ogg", ".mp3" };
    static inline const juce::String readableFormatNames { "WAV, AIFF, FLAC, Ogg Vorbis, MP3" };
    static bool isReadableFileType (const juce::File& file);
    // The open dialog's patterns: every readable extension, in lower and upper case.
    static juce::String dialogFilePatterns();

    // Decodes the embedded factory sounds and the files the sampler reads (message thread).
    juce::AudioFormatManager& getFormatManager() noexcept { return formatManager; }
    // Called on the message thread with a file the user chose that could not be loaded, and
    // why; the owner of the alert boxes shows the failure from here.
    std::function<void (const juce::File&, const juce::String& reason)> onSoundFileRefused;

    // Audio thread: plays the block's MIDI and mixes the result, panned and at the set volume,
    // into the buffer. Nothing when inactive. Allocates nothing and never waits: a block that
    // finds the synthesiser's lock held (a sound being swapped in) renders the voices as they
    // sound, and its MIDI is played at the start of the next block.
    void renderNextBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi);
    void setSampleRate (double sampleRate);

    // Audio thread: ends every voice at once, or, when the synthesiser's lock is held, before
    // the next block that gets it plays anything.
    void endAllVoices();

    // What a view shows of a voice, read without any lock (any thread): whether it sounds, its
    // read position as a fraction of the sound's length, and its envelope level. Nothing sounds
    // for an index outside 0 to numVoices - 1.
    struct ShownVoice
    {
        bool sounding = false;
        float position = 0.0f, level = 0.0f;
    };
    ShownVoice getShownVoice (int index) const noexcept;

    // Appends the "sampler" element to root (nothing for a null root).
    void saveStateToXml (juce::XmlElement* root) const;
    // Applies root's first "sampler" child: nothing for a null root or when there is none.
    // Values are checked: non-numbers keep the current value, points and the envelope are
    // limited, paths must be absolute.
    void loadStateFromXml (const juce::XmlElement* root);
    // Optional, before taking a lock the audio thread needs: decodes the sound file a state
    // names, so that loadStateFromXml with that state finds it decoded and only swaps it in.
    void prepareStateFromXml (const juce::XmlElement* root);

    // The player. The processor sets its sample rate in its prepare step.
    KrSamplerSynth synth;

private:
    // Without the synthesiser (its lock held elsewhere), the voices play on with no new events.
    enum class Render
    {
        synthesiser,
        voicesOnly
    };
    void renderEvents (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, Render how);
    template <typename Callback>
    void notify (Callback&& callback);
    void pushToHost (float value, bool fromHost);

    // Null when the file cannot be loaded; then whyNot (when given) gets the reason.
    KrSamplerSound::Ptr decodeFile (const juce::File& file, juce::String* whyNot = nullptr);
    KrSamplerSound::Ptr decodeFactorySound();
    KrSamplerSound::Ptr takePreparedSound (const juce::File& file);
    void installSound (KrSamplerSound::Ptr sound);
    bool installFile (const juce::File& file, KrSamplerSound::Ptr sound);
    bool installFactorySound (KrSamplerSound::Ptr sound);
    void updateVoicesEnvelope();
    void endVoicesHere();
    void setEnvelopeValue (float juce::ADSR::Parameters::*field, float value, bool fromHost);

    template <typename Function>
    void forEachSound (Function&& function);

    void renderChunk (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& events, Render how, int offset, int numSamples,
                      int blockLength, float startGain, float endGain, float leftPan, float rightPan);

    // The synthesiser's voices, fixed for the sampler's life: reached without its lock.
    std::array<KrSamplerVoice*, numVoices> voices {};

    juce::File lastPath;
    juce::AudioFormatManager formatManager;
    KrSamplerOwner& owner;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::File soundFile;
    juce::ADSR::Parameters envelope = factoryEnvelope;

    std::atomic<float> volume { 0.0f };
    float previousGain = -1.0f; // audio thread only
    std::atomic<float> startPosition { 0.0f };
    std::atomic<float> endPosition { 1.0f };
    std::atomic<bool> loopActive { false };
    std::atomic<float> startLoop { 0.0f };
    std::atomic<float> endLoop { 1.0f };
    std::atomic<int> transpose { 0 };
    std::atomic<bool> active { true };
    std::atomic<bool> solo { false };
    std::atomic<float> pan { 0.0f };
    std::atomic<int> loadedFactorySampleIndex { 0 };

    // The sampler has no host parameter: this slot stays empty.
    KrExposedParameter* const hostParameter = nullptr;

    // Sounds replaced while a voice may still hold them: kept here so that the last reference
    // is never dropped (and the sample freed) on the audio thread.
    juce::ReferenceCountedArray<juce::SynthesiserSound> retiredSounds;
    KrSamplerSound::Ptr preparedSound;
    juce::File preparedFile;

    // Render scratch space, made once: blocks longer than the scratch render in pieces.
    static constexpr int scratchLength = 2048;
    juce::AudioBuffer<float> scratch { 2, scratchLength };
    juce::MidiBuffer pieceEvents;

    // The notes of blocks that found the synthesiser's lock held (a sound being swapped), played
    // at the start of the next block that gets it; reserved buffers.
    KrWaitingBlocks unrendered;
    juce::MidiBuffer lateEvents, lateScratch;
    bool voicesToEnd = false; // audio thread

    // A block rendering the voices without the synthesiser's lock, and the message thread
    // changing them under it (endVoicesHere): neither touches them while the other does.
    std::atomic<bool> voicesInBlock { false }, voicesTakenElsewhere { false };

    KrListenerList<Listener> listeners;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (KrSampler)
};
