#pragma once

#include "engine/chords/KrPadSettings.h"
#include "engine/tables/MusicTables.h"

// One pad: its settings (KrPadSettings), its index and the chord type's intervals, with the
// operations that edit and randomise them. It has no lock and sends no notifications: the chords model calls it under its
// own lock and notifies. Nothing here allocates, so chord building can call it on the audio
// thread.
class KrChord : public KrPadSettings
{
public:
    explicit KrChord (int padIndex);

    // Copies the fields the tables mark as copied: everything but the generator, the index, the
    // trigger note and the selection; of each voice everything but its sounding flag, lock,
    // free-speed range, included divisions and last velocity.
    KrChord& operator= (const KrChord& other);
    KrChord (const KrChord&) = delete;

    //==========================================================================================
    // Reading.
    int getVoiceNote (int voice, bool useChordRoot) const noexcept;
    int getRoot (bool useChordRoot) const noexcept { return useChordRoot ? chordRoot : padRoot; }
    int getNumNotes() const noexcept { return intervals.size(); }
    const tables::ChordTypeEntry& getChordType() const { return chordTypeAt (chordSelectedIndex.load()); }
    // The table's entry for a chord-type index, limited to the table.
    static const tables::ChordTypeEntry& chordTypeAt (int chordType);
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

    // Rebuilds the intervals from the chord type, after chordSelectedIndex was set directly.
    void updateIntervals() noexcept;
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
    const int index;

    // One semitone offset per voice that can sound: 0 for the bass voice, then the chord type's
    // offsets. Its length bounds the sounding voices.
    KrFixedList<int, numVoices> intervals;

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

    double drawBetween (double minimum, double maximum);
    int drawInRange (int start, int end);
};
