#pragma once

#include "engine/chords/KrChordVoice.h"
#include "engine/tables/MusicTables.h"

// One pad: the chord type, the roots, the trigger note, six voices, the strum, the ranges used
// when its values are randomised, and the link, lock and retrigger flags that steer editing and
// randomisation. It has no lock and sends no notifications: the chords model calls it under its
// own lock and notifies. Nothing here allocates, so chord building can call it on the audio
// thread.
class KrChord
{
public:
    static constexpr int numVoices = KrTableSizes::numVoices;
    static constexpr int defaultChordType = 4; // "Major9"

    explicit KrChord (int padIndex);

    // Copies everything but the generator, the index, the trigger note and the selection; of
    // each voice everything but its sounding flag, lock, free-speed range, included divisions
    // and last velocity.
    KrChord& operator= (const KrChord& other);
    KrChord (const KrChord&) = delete;

    //==========================================================================================
    // Reading.
    int getVoiceNote (int voice, bool useChordRoot) const noexcept;
    int getRoot (bool useChordRoot) const noexcept { return useChordRoot ? chordRoot : padRoot; }
    int getNumNotes() const noexcept { return intervals.size(); }
    const ChordTypeEntry& getChordType() const;
    int getVoiceOctaveOffset (int voice) const noexcept;
    juce::Range<double> getVoiceFreeSpeedRange (int voice) const noexcept;
    bool isVoiceSounding (int voice) const noexcept;
    bool isDivisionIncluded (int voice, int division) const noexcept;
    bool isChordTypeIncluded (int type) const noexcept { return availableChordIndexForRetrigger[type]; }

    static bool isValidVoice (int voice) noexcept { return juce::isPositiveAndBelow (voice, numVoices); }

    //==========================================================================================
    // Per-voice changes, following the pad's lock and link flags (voice indices outside 0..5 are
    // ignored).
    void setVoiceOct (int voice, KrOctaveOptions octave);
    void setVoiceVelocity (int voice, int newVelocity);
    void setVoiceDelay (int voice, double delay);
    void setVoiceRepeaterActive (int voice, bool on);
    void setVoiceRepeaterGridActive (int voice, bool on);
    void setVoiceFreeSpeedRange (int voice, double minimum, double maximum);
    void setVoiceLoopLength (int voice, KrLoopLength length);
    void setVoiceFreeSpeedHz (int voice, double hz);
    void setVoiceLock (int voice, bool locked);
    void setVoiceActive (int voice, bool on);
    void setDivisionIncluded (int voice, int division, bool included);

    // Pad-wide changes.
    void setTransposeBassNote (int semitones);
    void setMappedNote (int note);
    void setPadRoot (int note) noexcept { padRoot = note; }
    void setChordRoot (int note) noexcept { chordRoot = note; }
    void setChordSelectedIndex (int chordType);
    void setStrum (double newStrum);
    void setChordTypeIncluded (int type, bool included) { availableChordIndexForRetrigger.set (type, included); }

    void markVoiceSounding (int voice) noexcept;
    void clearSounding() noexcept;

    //==========================================================================================
    // Randomising and resetting; none of them notifies.
    void randomChordType();
    void randomBassTranspose();
    void randomOct();
    void randomVelocity();
    void randomDelay();
    void randomRepeater();
    void resetOcts();
    void resetRepeater (bool switchOff);
    void reset();

    // A uniformly drawn index among the true entries, 0 when there is none. Uses a freshly
    // seeded generator; allocation-free.
    template <int Capacity>
    static int pickRandomIncluded (const KrFixedList<bool, Capacity>& flags)
    {
        std::array<int, (size_t) Capacity> included {};
        int count = 0;

        for (int i = 0; i < flags.size(); ++i)
            if (flags.getUnchecked (i))
                included[(size_t) count++] = i;

        if (count == 0)
            return 0;

        juce::Random generator;
        return included[(size_t) generator.nextInt (count)];
    }

    //==========================================================================================
    juce::Random random;
    bool setted = true;
    const int index;
    int chordRoot = 60;
    int padRoot;
    int mappedNote;
    int playVelocity = 100;
    int tranposeBassNote = 0;
    bool retriggerTransposeBassNoteActive = false;
    int chordSelectedIndex = defaultChordType;
    std::array<KrChordVoice, numVoices> voices;

    // One semitone offset per voice that can sound: 0 for the bass voice, then the chord type's
    // offsets. Its length bounds the sounding voices.
    KrFixedList<int, numVoices> intervals;

    // Random ranges: integers drawn in [start, end), the delay in [start, end].
    int octRandomRangeStart = 0, octRandomRangeEnd = 3;
    int velocityRandomRangeStart = 0, velocityRandomRangeEnd = 127;
    double delayRandomRangeStart = 0.0, delayRandomRangeEnd = 1.0;

    // Chord types randomChordType may pick while retriggerChordTypeActive is on.
    KrFixedList<bool, KrTableSizes::numChordTypes> availableChordIndexForRetrigger;

    double strum = 0.5; // 0.5 is no strum
    bool lockOctActive = false;
    bool lockDelayActive = true;
    bool lockVelocityActive = false;
    bool link = false;
    bool lock = false; // automatic pad generation leaves a locked pad alone
    bool selected;
    bool retriggerOctActive = false;
    bool retriggerVelocityActive = false;
    bool retriggerDelayActive = false;
    bool retriggerChordTypeActive = false;
    bool retriggerRepeaterActive = false;
    bool linkRepeaterActive = false;
    bool lockRepeaterActive = true;
    bool repeaterActive = false;
    bool linkOctActive = false;
    bool linkDelayActive = false;
    bool linkVelocityActive = false;
    bool delayGridActive = false;
    bool gospelActive = false;
    bool randomStrumActive = true;

private:
    // Applies a value to one voice or, when linked, to every unlocked voice.
    template <typename Apply>
    void applyByLinkRule (int voice, bool linked, Apply&& apply)
    {
        if (linked)
        {
            for (auto& v : voices)
                if (! v.lock)
                    apply (v);
        }
        else if (isValidVoice (voice) && ! voices[(size_t) voice].lock)
        {
            apply (voices[(size_t) voice]);
        }
    }

    void resetIncludedDivisions (KrChordVoice& voice) noexcept;
    double drawBetween (double minimum, double maximum);
    int drawInRange (int start, int end);
};
