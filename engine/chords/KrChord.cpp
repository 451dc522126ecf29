/*
 * Implements one pad's chord: the intervals rebuilt from the chord-type table, voice notes derived
 * from root, octave, bass transpose and interval, and the edits, randomisers and resets that
 * change the pad's voices. Voice edits pass through the same gates: a pad-wide lock for the
 * parameter returns early, a locked voice is skipped, and a link flag widens a one-voice edit to
 * every unlocked voice. Randomisers draw from the pad's own generator, except pickRandomIncluded,
 * which seeds its own. reset depends on its order: voice values are cleared while locks still
 * hold, then locks are dropped before the repeater and strum are reset.
 */
#include "engine/chords/KrChord.h"

using tables::ChordTypeEntry;
using tables::chordTypeTable;
using tables::noteDivisionRandomDefaults;
using tables::noteDivisions;

namespace
{
// The repeater's default included divisions, by division index. Built once from the label
// table so that resets on the audio thread need no map lookup.
const std::array<bool, (size_t) KrTableSizes::numDivisions>& divisionRandomDefaults()
{
    // Built on the first call only, as a function-local static, and reused by every later reset.
    static const auto table = [] {
        std::array<bool, (size_t) KrTableSizes::numDivisions> flags {};

        for (int i = 0; i < KrTableSizes::numDivisions; ++i)
        {
            // A division whose label is missing from the defaults map counts as excluded.
            const auto found = noteDivisionRandomDefaults.find (noteDivisions[i]);
            flags[(size_t) i] = found != noteDivisionRandomDefaults.end() && found->second;
        }

        return flags;
    }();

    return table;
}

// Rewrites every division flag of the voice without looking at the voice's lock.
void resetIncludedDivisions (KrChordVoice& voice) noexcept
{
    const auto& defaults = divisionRandomDefaults();

    for (int i = 0; i < KrTableSizes::numDivisions; ++i)
        voice.availableRepeaterIndexForRetrigger.set (i, defaults[(size_t) i]);
}

// The share of the full strum amount each step gets, one entry per voice: the first voice strummed
// gets none, the last the whole amount.
constexpr std::array<double, KrTableSizes::numVoices> strumSteps { 0.0, 0.2, 0.4, 0.6, 0.8, 1.0 };
} // namespace

// Pad n starts with root and trigger note 60 + n (pad 11: 71); only pad 0 starts selected.
KrPadSettings::KrPadSettings (int padIndex)
    : padRoot (60 + padIndex),
      mappedNote (juce::jlimit (0, 127, 60 + padIndex)),
      selected (padIndex == 0)
{
    for (int v = 0; v < numVoices; ++v)
    {
        voices[(size_t) v].index = v;
        // Each voice learns its own position and gets the default division flags.
        resetIncludedDivisions (voices[(size_t) v]);
    }

    // Every chord type starts allowed in retrigger draws.
    availableChordIndexForRetrigger.fill (KrTableSizes::numChordTypes, true);
}

KrChord::KrChord (int padIndex)
    : KrPadSettings (padIndex), index (padIndex)
{
    jassert ((int) chordTypeTable.size() == KrTableSizes::numChordTypes);
    // Run so the intervals match the default chord type from the start.
    updateIntervals();
}

KrChord& KrChord::operator= (const KrChord& other)
{
    if (this == &other)
        return *this;

    // Only the fields the tables mark as copied move; the const index and the generator stay this
    // pad's own.
    copyFields<KrPadSettings> (other, *this, KrFieldUse::copied);

    for (size_t v = 0; v < voices.size(); ++v)
        copyFields (other.voices[v], voices[v], KrFieldUse::copied);

    // intervals is no table field, so it is copied by hand to stay in step with the copied chord
    // type.
    intervals = other.intervals;
    return *this;
}

//==============================================================================================
int KrChord::getVoiceNote (int voice, bool useChordRoot) const noexcept
{
    // Example: root 60, octave up, voice 2 with interval 7 gives 60 + 12 + 7 = 79; voice 0 with no
    // octave shift, bass transpose +5 and interval 0 gives 60 - 12 + 5 = 53. Each stage is clamped
    // to 0..127, so the result is always a MIDI note number.
    auto note = getRoot (useChordRoot) + getVoiceOctaveOffset (voice);

    // The bass voice sits an octave below the root before its interval is added.
    if (voice == 0)
        note = juce::jlimit (0, 127, note + tranposeBassNote - 12);

    return juce::jlimit (0, 127, note + intervals[voice]);
}

const ChordTypeEntry& KrChord::chordTypeAt (int chordType)
{
    // An index outside the table takes the nearest end entry, so at() is never handed an index
    // past the end.
    return chordTypeTable.at (juce::jlimit (0, KrTableSizes::numChordTypes - 1, chordType));
}

int KrChord::getVoiceOctaveOffset (int voice) const noexcept
{
    // An invalid voice gets no octave shift rather than an out-of-range read.
    return isValidVoice (voice) ? octaveOffsetSemitones (voices[(size_t) voice].octSelected) : 0;
}

juce::Range<double> KrChord::getVoiceFreeSpeedRange (int voice) const noexcept
{
    if (! isValidVoice (voice))
        return {};

    const auto& v = voices[(size_t) voice];
    return { v.repeaterFreeSpeedHzRangeMin, v.repeaterFreeSpeedHzRangeMax };
}

bool KrChord::isVoiceSounding (int voice) const noexcept
{
    return isValidVoice (voice) && voices[(size_t) voice].sounding && voices[(size_t) voice].active;
}

bool KrChord::isDivisionIncluded (int voice, int division) const noexcept
{
    return isValidVoice (voice) && voices[(size_t) voice].availableRepeaterIndexForRetrigger[division];
}

//==============================================================================================
void KrChord::setVoiceOct (int voice, KrOctaveOptions octave)
{
    // The pad-wide lock blocks the edit for every voice; otherwise applyByLinkRule picks one voice
    // or all unlocked ones.
    if (! lockOctActive)
        applyByLinkRule (voice, linkOctActive, [octave] (KrChordVoice& v) { v.octSelected = octave; });
}

void KrChord::setVoiceVelocity (int voice, int newVelocity)
{
    if (! lockVelocityActive)
        applyByLinkRule (voice, linkVelocityActive, [newVelocity] (KrChordVoice& v) { v.velocity = newVelocity; });
}

void KrChord::setVoiceDelay (int voice, double delay)
{
    if (! lockDelayActive)
        applyByLinkRule (voice, linkDelayActive, [delay] (KrChordVoice& v) { v.delayNormalized = delay; });
}

// The repeater setters share linkRepeaterActive and make no pad-wide lock check of their own.
void KrChord::setVoiceRepeaterActive (int voice, bool on)
{
    applyByLinkRule (voice, linkRepeaterActive, [on] (KrChordVoice& v) { v.repeaterActive = on; });
}

void KrChord::setVoiceRepeaterGridActive (int voice, bool on)
{
    applyByLinkRule (voice, linkRepeaterActive, [on] (KrChordVoice& v) { v.repeaterGridActive = on; });
}

void KrChord::setVoiceFreeSpeedRange (int voice, double minimum, double maximum)
{
    applyByLinkRule (voice, linkRepeaterActive, [minimum, maximum] (KrChordVoice& v) {
        v.repeaterFreeSpeedHzRangeMin = minimum;
        v.repeaterFreeSpeedHzRangeMax = maximum;
    });
}

void KrChord::setVoiceLoopLength (int voice, KrLoopLength length)
{
    // A grid length outside the division table would index past the playhead's lengths.
    const auto clamped = (KrLoopLength) juce::jmin ((int) length, KrTableSizes::numDivisions - 1);

    // A voice takes the length only when it differs, the voice is unlocked, and its repeater is on
    // in grid mode; free-running voices keep theirs even when linked.
    auto takes = [clamped] (const KrChordVoice& v) {
        return v.repeaterLoopLength != clamped && ! v.lock && v.repeaterActive && v.repeaterGridActive;
    };

    if (linkRepeaterActive)
    {
        for (auto& v : voices)
            if (takes (v))
                v.repeaterLoopLength = clamped;
    }
    else if (isValidVoice (voice) && takes (voices[(size_t) voice]))
    {
        voices[(size_t) voice].repeaterLoopLength = clamped;
    }
}

void KrChord::setVoiceFreeSpeedHz (int voice, double hz)
{
    // Only unlocked voices whose repeater is on and out of grid mode take the new rate.
    auto takes = [hz] (const KrChordVoice& v) {
        return v.repeaterFreeSpeedHz != hz && ! v.lock && v.repeaterActive && ! v.repeaterGridActive;
    };

    if (linkRepeaterActive)
    {
        for (auto& v : voices)
            if (takes (v))
                v.repeaterFreeSpeedHz = hz;
    }
    else if (isValidVoice (voice) && takes (voices[(size_t) voice]))
    {
        voices[(size_t) voice].repeaterFreeSpeedHz = hz;
    }
}

void KrChord::setVoiceLock (int voice, bool locked)
{
    if (isValidVoice (voice))
        voices[(size_t) voice].lock = locked;
}

void KrChord::setVoiceActive (int voice, bool on)
{
    if (isValidVoice (voice))
        voices[(size_t) voice].active = on;
}

void KrChord::setDivisionIncluded (int voice, int division, bool included)
{
    if (isValidVoice (voice))
        voices[(size_t) voice].availableRepeaterIndexForRetrigger.set (division, included);
}

void KrChord::setTransposeBassNote (int semitones)
{
    // The bass transpose belongs to voice 0, so that voice's lock guards it.
    if (! voices[0].lock)
        tranposeBassNote = semitones;
}

void KrChord::setMappedNote (int note)
{
    mappedNote = juce::jlimit (0, 127, note);
}

void KrChord::setChordSelectedIndex (int chordType)
{
    // Compared before clamping: an out-of-range index passes this check and is clamped, so 60
    // selects the last type, 52.
    if (chordType == chordSelectedIndex)
        return;

    chordSelectedIndex = juce::jlimit (0, KrTableSizes::numChordTypes - 1, chordType);
    updateIntervals();
}

void KrChord::updateIntervals() noexcept
{
    // Built aside and copied in, so a reader never sees a half-built list for long.
    KrFixedList<int, numVoices> rebuilt;
    // Entry 0 is the bass voice's own offset; the chord type's offsets follow, so the list length
    // is the number of notes the pad plays.
    rebuilt.add (0);

    for (auto offset : getChordType().intervals)
        rebuilt.add (offset);

    intervals = rebuilt;
}

void KrChord::setStrum (double newStrum)
{
    if (newStrum == strum)
        return;

    strum = newStrum;
    // Strum 0.5 is no strum; twice the distance from 0.5 is the spread. Strum 0.8: amount 0.6,
    // upward, so voices 0..5 get delays 0, 0.12, 0.24, 0.36, 0.48, 0.6. Strum 0.2 gives the same
    // delays from voice 5 down to voice 0.
    const auto amount = std::abs (newStrum - 0.5) * 2.0;
    const auto upward = newStrum >= 0.5;

    for (int step = 0; step < numVoices; ++step)
    {
        // Upward strums start with the bass, downward ones with the top voice.
        auto& voice = voices[(size_t) (upward ? step : numVoices - 1 - step)];

        // A locked voice keeps its delay but still uses up its step, so the other voices' delays
        // do not shift.
        if (! voice.lock)
            voice.delayNormalized = amount * strumSteps[(size_t) step];
    }
}

void KrChord::markVoiceSounding (int voice) noexcept
{
    if (isValidVoice (voice))
        voices[(size_t) voice].sounding = true;
}

void KrChord::clearSounding() noexcept
{
    for (auto& v : voices)
        v.sounding = false;
}

//==============================================================================================
int KrChord::drawInRange (int start, int end)
{
    // The end is excluded: a range 60..100 gives 60..99. An empty or reversed range returns start
    // without touching the generator.
    return end > start ? start + random.nextInt (end - start) : start;
}

double KrChord::drawBetween (double minimum, double maximum)
{
    // Draws in [minimum, maximum); reversed bounds give a value between them, counted down from
    // minimum.
    return minimum + random.nextDouble() * (maximum - minimum);
}

void KrChord::randomChordType()
{
    // With chord-type retrigger on, only included types are drawn (type 0 when none is); otherwise
    // any type.
    const auto type = retriggerChordTypeActive ? pickRandomIncluded (availableChordIndexForRetrigger)
                                               : random.nextInt (KrTableSizes::numChordTypes);
    setChordSelectedIndex (type);
}

void KrChord::randomBassTranspose()
{
    // nextInt (49) gives 0..48, so the transpose spans -24..+24 semitones, both ends included.
    const auto semitones = -24 + random.nextInt (49);

    if (semitones != tranposeBassNote && ! voices[0].lock)
        tranposeBassNote = semitones;
}

void KrChord::randomOct()
{
    if (lockOctActive)
        return;

    // A loaded range may reach past the three choices; the stored choice stays one of them.
    auto draw = [this] { return octaveOptionFromIndex (drawInRange (octRandomRangeStart, octRandomRangeEnd)); };

    if (linkOctActive)
    {
        // Linked: one draw shared by every unlocked voice.
        const auto octave = draw();
        applyByLinkRule (0, true, [octave] (KrChordVoice& v) { v.octSelected = octave; });
        return;
    }

    for (auto& v : voices)
    {
        // Drawn before the lock check, so every voice takes one draw from the generator, locked or
        // not.
        const auto octave = draw();

        if (! v.lock)
            v.octSelected = octave;
    }
}

void KrChord::randomVelocity()
{
    if (lockVelocityActive)
        return;

    if (linkVelocityActive)
    {
        const auto velocity = drawInRange (velocityRandomRangeStart, velocityRandomRangeEnd);
        applyByLinkRule (0, true, [velocity] (KrChordVoice& v) { v.velocity = velocity; });
        return;
    }

    for (auto& v : voices)
    {
        const auto velocity = drawInRange (velocityRandomRangeStart, velocityRandomRangeEnd);

        if (! v.lock)
            v.velocity = velocity;
    }
}

void KrChord::randomDelay()
{
    if (lockDelayActive)
        return;

    if (randomStrumActive)
    {
        const auto spread = delayRandomRangeEnd;
        // The strum is drawn from a window of width delayRandomRangeEnd centred on 0.5: an end of
        // 0.4 gives a strum in [0.3, 0.7). delayRandomRangeStart plays no part here, and setStrum
        // skips locked voices.
        setStrum ((0.5 - spread / 2.0) + random.nextDouble() * spread);
        return;
    }

    auto draw = [this] { return drawBetween (delayRandomRangeStart, delayRandomRangeEnd); };

    if (linkDelayActive)
    {
        const auto delay = draw();
        applyByLinkRule (0, true, [delay] (KrChordVoice& v) { v.delayNormalized = delay; });
        return;
    }

    for (auto& v : voices)
    {
        const auto delay = draw();

        if (! v.lock)
            v.delayNormalized = delay;
    }
}

void KrChord::randomRepeater()
{
    // Nothing changes while the pad's repeater is locked or switched off.
    if (lockRepeaterActive || ! repeaterActive)
        return;

    const auto& bass = voices[0];
    // The bass voice's flags and range serve every voice when linked; both are drawn even when
    // unlinked, so the pad's generator advances by one draw either way.
    const auto linkedDivision = pickRandomIncluded (bass.availableRepeaterIndexForRetrigger);
    const auto linkedHz = drawBetween (bass.repeaterFreeSpeedHzRangeMin, bass.repeaterFreeSpeedHzRangeMax);

    for (auto& v : voices)
    {
        if (! v.repeaterActive || v.lock)
            continue;

        // Grid voices get a new division, free-running ones a new rate; voices whose repeater is
        // off or that are locked were skipped above.
        if (v.repeaterGridActive)
            v.repeaterLoopLength = (KrLoopLength) (linkRepeaterActive ? linkedDivision
                                                                      : pickRandomIncluded (v.availableRepeaterIndexForRetrigger));
        else
            v.repeaterFreeSpeedHz = linkRepeaterActive ? linkedHz
                                                       : drawBetween (v.repeaterFreeSpeedHzRangeMin, v.repeaterFreeSpeedHzRangeMax);
    }
}

//==============================================================================================
void KrChord::resetOcts()
{
    if (lockOctActive)
        return;

    // Unlocked voices return to no octave shift.
    for (auto& v : voices)
        if (! v.lock)
            v.octSelected = KrOctaveOptions::none;
}

void KrChord::resetRepeater (bool switchOff)
{
    // Retriggering of the repeater is switched off, and linking with it inside the loop.
    retriggerRepeaterActive = false;

    for (auto& v : voices)
    {
        linkRepeaterActive = false;

        // Speed and length are looked at before the repeater is switched on below, so a voice
        // whose repeater was off keeps them.
        if (! v.lock && v.repeaterActive && ! v.repeaterGridActive && v.repeaterFreeSpeedHz != 10.0)
            v.repeaterFreeSpeedHz = 10.0;

        // Grid voices go back to the default length only while their repeater is on and in grid
        // mode, checked before it is switched on below.
        if (! v.lock && v.repeaterActive && v.repeaterGridActive && v.repeaterLoopLength != defaultLoopLength)
            v.repeaterLoopLength = defaultLoopLength;

        // Unlocked voices come out with the repeater on, in grid mode, and a free-speed range of
        // 0.1..10 Hz.
        if (! v.lock)
        {
            v.repeaterActive = true;
            v.repeaterGridActive = true;
            v.repeaterFreeSpeedHzRangeMin = 0.1;
            v.repeaterFreeSpeedHzRangeMax = 10.0;
        }

        // Division flags return to their defaults for every voice, locked ones included.
        resetIncludedDivisions (v);
    }

    // Only a call with switchOff turns the pad's own repeater off; otherwise it stays as it was.
    if (switchOff && repeaterActive)
        repeaterActive = false;
}

void KrChord::reset()
{
    // Reset-marked fields come from a freshly built pad with the same index, so the root and
    // trigger note return to 60 + index; the intervals are rebuilt since the chord type may have
    // changed.
    copyFields<KrPadSettings> (KrPadSettings (index), *this, KrFieldUse::reset);
    updateIntervals();

    // Delay and velocity are cleared while locks still hold, so locked voices keep theirs.
    for (auto& v : voices)
    {
        if (! v.lock)
        {
            v.delayNormalized = 0.0;
            v.velocity = 100;
        }
    }

    resetOcts();

    // From here on no voice is locked, so the repeater reset below touches every voice.
    for (auto& v : voices)
    {
        v.lock = false;
        v.active = true;
    }

    resetRepeater (true);
    // Strum 0.5 means amount 0, which zeroes every delay; when the strum already reads 0.5,
    // setStrum returns early and the delays cleared above stand.
    setStrum (0.5);
}
