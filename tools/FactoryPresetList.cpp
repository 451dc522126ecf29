// The factory presets: each one's scale, key, pads and sound, and the extras some of them add.

#include "FactoryPresetBuilder.h"

// The preset tables are laid out by hand; the formatter keeps them as they are.
// clang-format off
namespace factory_presets
{
//==============================================================================================
// Arpeggios: the voices start one step apart on the grid and each repeats once per cycle.
void sixteenthArpeggio (Builder& b)
{
    // Voices 0, 1 and 5 get a stored delay of 0, because gridDelays maps off to 0.0. Voices 2 to 4
    // land in the middle of their grid steps: a step index d is stored as (d + 0.5) / 19, so index
    // 4 would give 4.5 / 19 ≈ 0.237. The call also switches the Lok delay off and the delay grid
    // on for the selected pads.
    b.gridDelays ({ off, off, d1_16, d1_8, d1_8D, off });
    // The list form of repeatOnGrid starts with repeaterOn, which clears every voice's repeat
    // flag. So only voices 1 to 4 end up repeating, and voices 0 and 5 stay out of the repeater.
    // The delays set just above are separate setters, and this call does not touch them.
    b.repeatOnGrid ({ off, d1_4, d1_4, d1_4, d1_4, off });
}

// This has the same shape as sixteenthArpeggio, with each division swapped for a longer one. The
// delays change from d1_16, d1_8 and d1_8D to d1_8, d1_4 and d1_4D, and the repeat changes from
// d1_4 to d1_2.
void eighthArpeggio (Builder& b)
{
    // Voices 0, 1 and 5 sound with no delay. Voices 2, 3 and 4 come in one after another, each on
    // a later grid position than the voice below it.
    b.gridDelays ({ off, off, d1_8, d1_4, d1_4D, off });
    // Voices 1 to 4 repeat on d1_2, and voices 0 and 5 are left out of the repeater because
    // repeaterOn cleared them first.
    b.repeatOnGrid ({ off, d1_2, d1_2, d1_2, d1_2, off });
}

// This is the triplet variant. It uses the delays d1_8T, d1_4T and d1_4 and repeats on d1_2T, with
// the same voice layout as the other two arpeggio functions.
void tripletArpeggio (Builder& b)
{
    // Voice 4 takes d1_4 here rather than a triplet division. Off voices are still stored as a
    // delay of 0.
    b.gridDelays ({ off, off, d1_8T, d1_4T, d1_4, off });
    // Only voices 1 to 4 repeat; voices 0 and 5 stay out of the repeater.
    b.repeatOnGrid ({ off, d1_2T, d1_2T, d1_2T, d1_2T, off });
}

// The list is a function-local static, so it is built once on the first call. C++ makes that first
// initialisation thread-safe, and the returned reference stays valid for the rest of the program.
// Every call returns the same list, in the order written below.
const std::vector<Preset>& presets()
{
    // Each entry gives a name, a description, a scale, a key, a flag, the pad list and the sound,
    // and then optionally an extras function taking a Builder. The flag is true exactly in the
    // entries whose description starts with "Play any note", and in those entries every pad's
    // first value is 0. The length of the pad list is what Builder::numUsedPads reports, so
    // selectUsedPads and forEachUsedPad cover just these pads.
    static const std::vector<Preset> list {
        { "Arp Jazz in C Minor",
          "Minor sevenths and ninths in C Dorian, rolled into a sixteenth-note arpeggio by grid delays and quarter-note repeats.",
          dorian, C, false,
          { { 0, min9 }, { 5, dom9 }, { 10, maj9 }, { 3, maj7 }, { 2, min7 }, { 7, min9 },
            { 0, min7 }, { 5, dom7 }, { 9, m7b5 }, { 10, sixAdd9 }, { 0, min6 }, { 7, min7 } },
          { close, { 96, 100, 88, 92, 84, 70 } }, sixteenthArpeggio },

        { "Bassline Harmony",
          "A driving eighth-note bass under soft A minor chords, with slash chords that walk the bass line.",
          naturalMinor, A, false,
          { { 0, min7 }, { 0, min7, -2 }, { 8, maj7 }, { 7, min7 }, { 5, min9 }, { 3, maj9 },
            { 10, add9 }, { 0, madd9 }, { 5, min7, -5 }, { 8, add9 }, { 10, maj6 }, { 7, min7, 3 } },
          { close, { 124, 72, 68, 66, 64, 60 } },
          [] (Builder& b)
          {
              // repeaterOn has to come first. The single-voice repeatOnGrid below only sets that
              // voice's flags, so without repeaterOn the repeater switch would stay as it was, and
              // the other voices would keep any repeat flags already on the selected pads.
              b.repeaterOn();
              // Only voice 0 repeats, on the d1_8 grid. Voices 1 to 5 keep the repeat flag off
              // that repeaterOn gave them.
              b.repeatOnGrid (0, d1_8);
          } },

        { "Beyond the Stars",
          "Floating D Lydian colours with the raised fourth, spread high and gently strummed.",
          lydian, D, false,
          { { 0, maj7s11 }, { 2, add9 }, { 11, min7 }, { 7, maj9 }, { 4, min7 }, { 9, min9 },
            { 0, maj9 }, { 2, maj6 }, { 7, add9 }, { 0, sixAdd9 }, { 9, madd9 }, { 6, m7b5 } },
          { airy, { 84, 80, 74, 70, 66, 62 }, 0.53 } },

        { "Blues Roots",
          "Play any note: minor-blues chords built on it and snapped into the E blues scale. Each pad is a different colour.",
          blues, E, true,
          { { 0, min7 }, { 0, m7add11 }, { 0, sevenSus4 }, { 0, madd11 }, { 0, minor }, { 0, sus4 },
            { 0, m7b5 }, { 0, min7, -5 }, { 0, m7add11, 3 }, { 0, sevenSus4, -2 }, { 0, minor, 7 }, { 0, sus4, 5 } },
          { close, { 110, 96, 90, 88, 84, 80 }, 0.515 },
          [] (Builder& b) { b.showScaleKeyboard(); } },

        { "Bright Dance",
          "Pop-dance chords in G major pumping in eighth notes over a quarter-note bass.",
          major, G, false,
          { { 0, add9 }, { 7, add9 }, { 9, madd9 }, { 5, add9 }, { 0, maj }, { 7, sus4 },
            { 9, min7 }, { 5, maj7 }, { 2, min7 }, { 4, min7 }, { 5, sixAdd9 }, { 7, dom9 } },
          { open, { 112, 108, 100, 100, 96, 92 } },
          [] (Builder& b) { b.repeatOnGrid ({ d1_4, d1_8, d1_8, d1_8, d1_8, d1_8 }); } },

        { "Chasing Light",
          "Uplifting A Mixolydian rock-pop chords with the flat seventh, strummed like a guitar.",
          mixolydian, A, false,
          { { 0, maj }, { 10, maj }, { 5, maj }, { 0, add9 }, { 10, add9 }, { 5, add9 },
            { 7, min7 }, { 2, min7 }, { 0, dom7 }, { 0, nineSus4 }, { 9, min7 }, { 4, m7b5 } },
          { open, { 104, 98, 92, 90, 86, 82 }, 0.52 } },

        { "Cinematic Horizon",
          "Wide D minor film chords: deep bass, an octave-doubled top and a slow upward strum.",
          naturalMinor, D, false,
          { { 0, madd9 }, { 8, maj7 }, { 3, maj9 }, { 10, add9 }, { 5, min7 }, { 0, min9 },
            { 8, maj7s11 }, { 3, add9 }, { 10, sus2 }, { 7, min7 }, { 5, min9 }, { 0, sus2 } },
          { wide, { 108, 96, 88, 84, 80, 76 }, 0.56, true } },

        { "Cinematic Peaks",
          "Bright E major anthems, spread wide with gospel doubling and a downward strum.",
          major, E, false,
          { { 0, add9 }, { 7, sus4 }, { 9, madd9 }, { 5, maj9 }, { 0, maj7 }, { 4, min7 },
            { 5, add9 }, { 7, add9 }, { 9, min9 }, { 2, min7 }, { 5, sixAdd9 }, { 7, nineSus4 } },
          { wide, { 110, 100, 92, 88, 84, 80 }, 0.44, true } },

        { "Cinematic Tension",
          "C harmonic minor suspense: minor-major sevenths, augmented and diminished chords over a pulsing bass.",
          harmonicMinor, C, false,
          { { 0, mMaj7 }, { 0, minor }, { 3, aug }, { 7, dom7b9 }, { 2, m7b5 }, { 11, dim7 },
            { 5, minor }, { 5, min6 }, { 8, maj7 }, { 0, mMaj9 }, { 7, sevenSus4b9 }, { 3, augMaj7 } },
          { low, { 112, 88, 84, 80, 76, 72 }, 0.445 },
          [] (Builder& b)
          {
              // This clears all six repeat flags and the repeater lock on the selected pads before
              // a single voice is switched back on.
              b.repeaterOn();
              // The bass voice alone pulses on d1_8, which matches the pulsing bass the
              // description names.
              b.repeatOnGrid (0, d1_8);
          } },

        { "Classical Elegance",
          "D major triads and a dominant seventh with classical inversions, in open piano spacing.",
          major, D, false,
          { { 0, maj }, { 0, maj, 4 }, { 5, maj }, { 7, maj }, { 7, dom7 }, { 9, minor },
            { 2, minor, 3 }, { 0, maj, 7 }, { 4, minor }, { 11, dim }, { 5, maj6 }, { 7, sus4 } },
          { open, { 92, 86, 80, 80, 76, 72 }, 0.51 } },

        { "Coastal Breeze",
          "Open sixths, sus and add-nine chords from the G major pentatonic: nothing clashes.",
          pentatonicMajor, G, false,
          { { 0, sixAdd9 }, { 9, m7add11 }, { 2, sus2 }, { 7, sus2 }, { 0, add9 }, { 9, min7 },
            { 2, sevenSus4 }, { 7, sixSus4 }, { 0, maj6 }, { 9, madd11 }, { 7, sus4 }, { 0, sus2 } },
          { airy, { 80, 76, 72, 70, 66, 62 }, 0.525 } },

        { "Desert Spice",
          "D double harmonic: the flat second and the major third give these chords their Eastern colour.",
          doubleHarmonic, D, false,
          { { 0, maj }, { 1, maj }, { 1, maj7 }, { 0, dom7 }, { 0, dom7b9 }, { 5, minor },
            { 5, mMaj7 }, { 10, minor }, { 8, aug }, { 8, augMaj7 }, { 10, min6 }, { 1, maj7s11 } },
          { close, { 104, 100, 92, 88, 84, 80 }, 0.515 },
          [] (Builder& b) { b.showScaleKeyboard(); } },

        { "Dorian Tales",
          "D Dorian stories: minor chords with the bright sixth and the major fourth chord, lightly strummed.",
          dorian, D, false,
          { { 0, min7 }, { 3, maj7 }, { 5, dom7 }, { 0, min9 }, { 2, min7 }, { 5, dom9 },
            { 10, maj7 }, { 7, min7 }, { 0, min6 }, { 3, sixAdd9 }, { 10, add9 }, { 7, min9 } },
          { open, { 96, 90, 84, 82, 78, 74 }, 0.52 } },

        { "Dreamy Pop",
          "Lush A-flat major sevenths and ninths with gospel doubling, for dream-pop verses.",
          major, Ab, false,
          { { 0, maj7 }, { 4, min7 }, { 9, min9 }, { 5, maj9 }, { 0, add9 }, { 7, sus4 },
            { 9, madd9 }, { 5, add9 }, { 2, min9 }, { 7, dom9 }, { 0, sixAdd9 }, { 5, maj7s11 } },
          { airy, { 90, 84, 78, 76, 72, 68 }, 0.52, true } },

        { "Dreamy Reflections",
          "Slowly strummed F Lydian chords whose top voices echo in dotted quarters.",
          lydian, F, false,
          { { 0, maj7s11 }, { 2, dom9 }, { 7, maj9 }, { 9, min9 }, { 4, min7 }, { 0, maj9 },
            { 2, add9 }, { 11, min7 }, { 7, add9 }, { 9, madd9 }, { 0, sixAdd9 }, { 6, m7b5 } },
          { airy, { 80, 74, 70, 68, 64, 60 }, 0.57 },
          [] (Builder& b)
          {
              // The repeater switch goes on and every voice starts out of it, so only the two
              // calls below decide which voices repeat.
              b.repeaterOn();
              // Voice 4 repeats on d1_4D. Each call sets the voice flag, the grid flag and the
              // grid speed, in that order.
              b.repeatOnGrid (4, d1_4D);
              // Voice 5 uses the same division, so the two top voices repeat together, while
              // voices 0 to 3 stay out of the repeater.
              b.repeatOnGrid (5, d1_4D);
          } },

        { "Electronic Pulse",
          "F minor club chords chopped into sixteenths over an eighth-note bass.",
          naturalMinor, F, false,
          { { 0, minor }, { 8, maj }, { 3, maj }, { 10, maj }, { 0, madd9 }, { 8, add9 },
            { 3, add9 }, { 10, sus2 }, { 5, min7 }, { 7, min7 }, { 0, sus2 }, { 8, maj7 } },
          { low, { 120, 110, 104, 100, 96, 92 } },
          [] (Builder& b) { b.repeatOnGrid ({ d1_8, d1_16, d1_16, d1_16, d1_16, d1_16 }); } },

        { "Epic Dawn",
          "C major sunrise: suspended and add-nine chords, spread wide, strummed upwards, doubled an octave higher.",
          major, C, false,
          { { 0, sus2 }, { 0, add9 }, { 7, add9 }, { 9, madd9 }, { 5, maj9 }, { 2, min9 },
            { 4, min7 }, { 5, add9 }, { 7, sus4 }, { 9, min7 }, { 0, maj7 }, { 7, nineSus4 } },
          { wide, { 104, 96, 90, 86, 82, 78 }, 0.55, true } },

        { "Epic Horizon",
          "B minor power: a wide voicing with an eighth-note ostinato in the bass and root.",
          naturalMinor, B, false,
          { { 0, minor }, { 8, maj }, { 3, maj }, { 10, maj }, { 0, madd9 }, { 8, maj7 },
            { 3, add9 }, { 10, sus2 }, { 5, min7 }, { 7, min7 }, { 8, maj7s11 }, { 0, min9 } },
          { wide, { 116, 104, 96, 92, 88, 84 }, 0.5, true },
          [] (Builder& b)
          {
              // This sets the repeater state fresh on the selected pads, so whatever voice flags
              // an earlier preset left behind are cleared.
              b.repeaterOn();
              // Voice 0 repeats on d1_8.
              b.repeatOnGrid (0, d1_8);
              // Voice 1 repeats on the same grid, which gives the ostinato in the bass and root.
              // Voices 2 to 5 are not in the repeater.
              b.repeatOnGrid (1, d1_8);
          } },

        { "Epic Journey",
          "G harmonic minor saga with its major dominant, augmented and diminished turns.",
          harmonicMinor, G, false,
          { { 0, minor }, { 8, maj }, { 5, minor }, { 7, maj }, { 7, dom7 }, { 0, madd9 },
            { 8, maj7 }, { 5, min6 }, { 3, aug }, { 2, m7b5 }, { 11, dim7 }, { 0, mMaj7 } },
          { wide, { 108, 98, 92, 88, 84, 80 }, 0.54, true } },

        { "Evolving Journey",
          "Play any note: every hit picks a new colour from the pad's family (minor or suspended) in E Dorian.",
          dorian, E, true,
          { { 0, min7 }, { 0, min9 }, { 0, m7add11 }, { 0, madd9 }, { 0, min6 }, { 0, minor },
            { 0, sus2 }, { 0, sus4 }, { 0, sevenSus4 }, { 0, nineSus4 }, { 0, sus4, 7 }, { 0, sevenSus4, -2 } },
          { open, { 96, 90, 86, 84, 80, 76 }, 0.53 },
          [] (Builder& b)
          {
              // The per-pad setter below writes only to the selected pad, so forEachUsedPad
              // selects one pad at a time before calling the lambda. Afterwards it selects all
              // used pads again, so the call after the loop reaches every pad.
              b.forEachUsedPad ([&] (int pad)
              {
                  // These are function-local statics, built on the first pad and reused for the
                  // rest. The chord type constants also serve as indices into the model's chord
                  // type range, which is why they are compared directly with the loop counter
                  // below.
                  static const std::vector<int> minorFamily { min7, min9, m7add11, madd9, min6, minor };
                  // Pads 6 onward use this family, and their table entries are drawn from these
                  // suspended types.
                  static const std::vector<int> susFamily { sus2, sus4, sevenSus4, nineSus4 };

                  // Every chord type is written, not only the family's. Types that were included
                  // on the pad before are switched off, and each pad ends with only its family
                  // included.
                  for (int t = 0; t < KrTableSizes::numChordTypes; ++t)
                  {
                      // Pads 0 to 5 draw from the minor family and pads 6 to 11 from the suspended
                      // one, matching the pad table. For example, pad 3 (madd9) fails nothing and
                      // gets minorFamily, while pad 8 (sevenSus4) fails pad < 6 and gets
                      // susFamily.
                      const auto& family = pad < 6 ? minorFamily : susFamily;
                      // std::find does a linear search of at most six entries for each type. The
                      // flag is true only when t appears in the family.
                      b.model.setChordIncludedInRetriggerForSelectedPad (t, std::find (family.begin(), family.end(), t) != family.end());
                  }
              });
              // The selection has been restored to every used pad by now, so this switches
              // chord-type retriggering on for all of them at once. evolveAmong does the same
              // steps, but with one list shared by every pad.
              b.model.setRetriggerChorTypeActiveForPads (true);
          } },

        { "Fading Memories",
          "A minor ninths and major sevenths, strummed down slowly, each voice softer than the one below.",
          naturalMinor, A, false,
          { { 0, min9 }, { 5, min9 }, { 3, maj7 }, { 8, maj7s11 }, { 10, add9 }, { 0, madd9 },
            { 7, min7 }, { 5, min7 }, { 3, maj9 }, { 8, maj9 }, { 10, sixAdd9 }, { 0, min7 } },
          { open, { 90, 80, 70, 60, 50, 40 }, 0.43 } },

        { "Floating with Nebula",
          "Play any note: whole-tone augmented chords with each upper voice shimmering at its own slow rate.",
          wholetone, C, true,
          { { 0, aug }, { 0, aug7 }, { 0, aug9 }, { 0, dom7b5 }, { 0, aug, 2 }, { 0, aug7, -2 },
            { 0, aug9, 4 }, { 0, dom7b5, 6 }, { 0, aug, -4 }, { 0, aug9, -2 }, { 0, aug7, 8 }, { 0, dom7b5, 2 } },
          { airy, { 72, 70, 66, 64, 60, 56 }, 0.58 },
          [] (Builder& b)
          {
              // repeaterOn clears all voices, and voices 0 and 1 join none of the calls below, so
              // they stay out of the repeater.
              b.repeaterOn();
              // repeatFree turns the voice's grid flag off, so the rate is in hertz and does not
              // follow the tempo. At 1.3 Hz the voice repeats about every 1 / 1.3 ≈ 0.77 s.
              b.repeatFree (2, 1.3);
              // At 1.7 Hz, about every 0.59 s. Started together, voices 2 and 3 meet again only
              // after 10 s: 13 repeats of voice 2 and 17 of voice 3.
              b.repeatFree (3, 1.7);
              // At 2.1 Hz, about every 0.48 s. The rates rise by 0.4 Hz per voice up to here.
              b.repeatFree (4, 2.1);
              // At 2.6 Hz, about every 0.38 s, the top voice is the fastest. The last step is 0.5
              // Hz rather than 0.4 Hz.
              b.repeatFree (5, 2.6);
              // This turns the scale keyboard display on through the model, as the extras of
              // several other scale-based presets here also do.
              b.showScaleKeyboard();
          } },

        { "Funk Bounce",
          "E Dorian funk: tight minor sevenths and dominant ninths stabbing in eighths over a dotted bass.",
          dorian, E, false,
          { { 0, min7 }, { 0, min9 }, { 5, dom9 }, { 5, dom7 }, { 10, maj6 }, { 7, min7 },
            { 0, m7add11 }, { 3, maj7 }, { 2, min7 }, { 5, nineSus4 }, { 10, add9 }, { 0, min6 } },
          { close, { 118, 108, 100, 98, 96, 94 } },
          [] (Builder& b) { b.repeatOnGrid ({ d1_8D, d1_8, d1_8, d1_8, d1_8, d1_8 }); } },

        { "Funky Vibes",
          "G Mixolydian dominant grooves that bounce in eighth-note triplets.",
          mixolydian, G, false,
          { { 0, dom9 }, { 0, dom7 }, { 5, maj6 }, { 5, add9 }, { 10, maj }, { 10, add9 },
            { 7, min7 }, { 2, min7 }, { 0, nineSus4 }, { 9, min7 }, { 4, m7b5 }, { 2, min9 } },
          { close, { 112, 104, 98, 96, 92, 90 } },
          [] (Builder& b) { b.repeatOnGrid ({ off, d1_8T, d1_8T, d1_8T, d1_8T, d1_8T }); } },

        { "Golden Hour",
          "Warm D major sevenths and six-nines, lightly strummed, for late-afternoon light.",
          major, D, false,
          { { 0, maj7 }, { 7, dom9 }, { 9, min7 }, { 5, maj9 }, { 4, min7 }, { 2, min9 },
            { 0, sixAdd9 }, { 5, maj7s11 }, { 7, sus4 }, { 9, madd9 }, { 0, add9 }, { 2, min7 } },
          { open, { 96, 88, 82, 80, 76, 72 }, 0.525 } },

        { "Grey Loop",
          "Three takes on an E minor loop, pulsing in quarters with a little velocity drift on every hit.",
          naturalMinor, E, false,
          { { 0, min9 }, { 8, maj7 }, { 3, maj7 }, { 10, add9 }, { 0, madd9 }, { 8, maj7s11 },
            { 3, sixAdd9 }, { 10, sus2 }, { 5, min7 }, { 7, min7 }, { 0, min7 }, { 3, maj9 } },
          { close, { 86, 78, 74, 72, 70, 66 } },
          [] (Builder& b)
          {
              // All six voices repeat on the d1_4 grid. The list form runs repeaterOn first, so no
              // voice flags from before survive.
              b.repeatOnGrid ({ d1_4, d1_4, d1_4, d1_4, d1_4, d1_4 });
              // This sets a velocity draw range of 64 to 92 and turns velocity retriggering on.
              // The sound's fixed velocities, 86 down to 66, all fall inside that range.
              b.humaniseVelocity (64, 92);
          } },

        { "Groovy Nights",
          "A Dorian late-night grooves with a quarter-note bass and a light strum.",
          dorian, A, false,
          { { 0, min9 }, { 5, dom9 }, { 0, min7 }, { 5, dom7 }, { 3, maj7 }, { 10, maj9 },
            { 7, min7 }, { 2, min7 }, { 0, m7add11 }, { 5, nineSus4 }, { 10, sixAdd9 }, { 3, maj7s11 } },
          { open, { 100, 92, 86, 84, 80, 76 }, 0.515 },
          [] (Builder& b)
          {
              // This starts the repeater with every voice cleared, so the one call below is the
              // only repeating voice.
              b.repeaterOn();
              // Voice 0 repeats on d1_4, giving the quarter-note bass, while the upper voices stay
              // out of the repeater.
              b.repeatOnGrid (0, d1_4);
          } },

        { "Indigo Motion",
          "D melodic minor colours moving as an eighth-note arpeggio.",
          melodicMinor, D, false,
          { { 0, mMaj7 }, { 0, mMaj9 }, { 3, augMaj7 }, { 5, dom9 }, { 7, dom7 }, { 9, m7b5 },
            { 11, m7b5 }, { 2, min7 }, { 0, min6 }, { 5, dom7 }, { 7, dom9 }, { 7, sevenSus4 } },
          { open, { 100, 96, 88, 90, 84, 72 } }, eighthArpeggio },

        { "Infinite Major",
          "Play any note: twelve major colours, from the plain triad to six-nine and slash chords, in C major.",
          major, C, true,
          { { 0, maj }, { 0, maj7 }, { 0, maj9 }, { 0, add9 }, { 0, sixAdd9 }, { 0, maj6 },
            { 0, sus2 }, { 0, sus4 }, { 0, maj7, 0, wide }, { 0, maj9, 0, airy }, { 0, add9, 4 }, { 0, maj, 7 } },
          { open, { 100, 90, 86, 84, 80, 76 }, 0.515 } },

        { "Infinite Minor",
          "Play any note: twelve minor colours, from the plain triad to eleventh and slash chords, in A minor.",
          naturalMinor, A, true,
          { { 0, minor }, { 0, min7 }, { 0, min9 }, { 0, madd9 }, { 0, m7add11 }, { 0, madd11 },
            { 0, sus2 }, { 0, sus4 }, { 0, sevenSus4 }, { 0, min7, 3 }, { 0, minor, -4 }, { 0, min9, 7 } },
          { open, { 100, 90, 86, 84, 80, 76 }, 0.515 } },

        { "Komorebi Flow",
          "Sunlight through leaves: suspended and minor chords from the A Japanese scale, with slow echoes inside.",
          japaneseB, A, false,
          { { 0, sus2 }, { 0, sus4 }, { 5, minor }, { 5, madd9 }, { 7, sus4 }, { 7, sevenSus4 },
            { 0, sus4, -4 }, { 5, minor, -5 }, { 7, sus4, -2 }, { 0, sus2, 5 }, { 5, madd9, 7 }, { 7, sevenSus4, -5 } },
          { airy, { 76, 72, 68, 66, 62, 58 }, 0.535 },
          [] (Builder& b)
          {
              // Only voices 2 and 3 join the repeater below, on different grids. The other four
              // stay out of it.
              b.repeaterOn();
              // Voice 2 repeats on d1_2.
              b.repeatOnGrid (2, d1_2);
              // Voice 3 uses d1_4D, a different length from voice 2, so the two voices fall in and
              // out of step rather than hitting together on every cycle.
              b.repeatOnGrid (3, d1_4D);
              // The scale keyboard is shown as well, as for the other presets built on less common
              // scales.
              b.showScaleKeyboard();
          } },

        { "Latin Romance",
          "E Spanish-Gypsy (Phrygian dominant) chords, strummed like a nylon-string guitar.",
          spanishGypsy, E, false,
          { { 0, maj }, { 1, maj }, { 1, maj7 }, { 0, dom7 }, { 0, dom7b9 }, { 5, minor },
            { 5, mMaj7 }, { 8, aug }, { 10, minor }, { 10, min6 }, { 5, madd9 }, { 1, maj7s11 } },
          { close, { 100, 96, 90, 88, 84, 80 }, 0.515 },
          [] (Builder& b) { b.showScaleKeyboard(); } },

        { "Liquid Sky",
          "Play any note: E-flat Lydian chords whose upper voices ripple at three free rates.",
          lydian, Eb, true,
          { { 0, maj7s11 }, { 0, maj9 }, { 0, add9 }, { 0, sixAdd9 }, { 0, maj7 }, { 0, maj6 },
            { 0, sus2 }, { 0, maj, 4 }, { 0, maj9, 7 }, { 0, add9, 2 }, { 0, maj7s11, 6 }, { 0, sixAdd9, 9 } },
          { airy, { 84, 78, 74, 72, 68, 64 }, 0.54 },
          [] (Builder& b)
          {
              // Voices 0 to 2 stay out of the repeater, and only the three upper voices repeat.
              b.repeaterOn();
              // The rates 3.0, 4.5 and 6.0 Hz stand in the ratio 2 : 3 : 4. Started together, the
              // voices meet again every 2/3 s: 2 repeats of this voice, 3 of voice 4 and 4 of
              // voice 5.
              b.repeatFree (3, 3.0);
              // At 4.5 Hz, about every 0.22 s.
              b.repeatFree (4, 4.5);
              // At 6.0 Hz, about every 0.17 s, twice the rate of voice 3.
              b.repeatFree (5, 6.0);
          } },

        { "Lofi Chill",
          "F major ii-V-I ninths, mellow and a little loose: every hit varies its velocities and strum.",
          major, F, false,
          { { 2, min9 }, { 7, dom9 }, { 0, maj9 }, { 9, min9 }, { 5, maj7 }, { 4, min7 },
            { 2, min7 }, { 7, sevenSus4 }, { 0, maj7 }, { 9, min7 }, { 5, sixAdd9 }, { 11, m7b5 } },
          { close, { 84, 76, 72, 70, 68, 64 }, 0.525 },
          [] (Builder& b)
          {
              // Every hit draws velocities between 58 and 90. The sound's fixed velocities run
              // from 84 down to 64, all within that range.
              b.humaniseVelocity (58, 90);
              // humaniseStrum switches the Lok delay off and random strum on, draws each hit's
              // delay from 0 to 0.05, and turns delay retriggering on.
              b.humaniseStrum (0.05);
          } },

        { "Lydias Dream",
          "G Lydian: the raised fourth over major sevenths and the bright second-degree dominant.",
          lydian, G, false,
          { { 0, maj7s11 }, { 2, dom9 }, { 0, maj9 }, { 7, maj7 }, { 4, min7 }, { 9, min9 },
            { 2, dom7 }, { 11, min7 }, { 0, sixAdd9 }, { 7, add9 }, { 9, madd9 }, { 6, m7b5 } },
          { airy, { 88, 82, 78, 76, 72, 68 }, 0.54, true } },

        { "Melancholy Folk",
          "D minor folk triads and suspensions, strummed like an acoustic guitar.",
          naturalMinor, D, false,
          { { 0, minor }, { 10, maj }, { 8, maj }, { 3, maj }, { 7, minor }, { 5, minor },
            { 0, madd9 }, { 10, sus2 }, { 8, add9 }, { 3, sixAdd9 }, { 7, sevenSus4 }, { 0, sus4 } },
          { close, { 96, 92, 88, 86, 84, 80 }, 0.518 } },

        { "Midnight Garden",
          "C-sharp minor night colours, with a soft bell ringing in the upper voices every half bar.",
          naturalMinor, Db, false,
          { { 0, min9 }, { 8, maj7s11 }, { 3, maj9 }, { 10, sixAdd9 }, { 5, min9 }, { 7, min7 },
            { 2, m7b5 }, { 0, m7add11 }, { 8, maj9 }, { 3, sixAdd9 }, { 10, add9 }, { 0, madd9 } },
          { open, { 84, 78, 74, 72, 70, 66 }, 0.53 },
          [] (Builder& b)
          {
              // This resets the repeater so only the voice named below repeats.
              b.repeaterOn();
              // Voice 4 repeats on d1_2, the bell in the upper voices that the description
              // mentions. Voice 5 and the lower voices are left out.
              b.repeatOnGrid (4, d1_2);
          } },

        { "Nostalgic Blues",
          "A twelve-bar blues in A, one bar per pad from left to right, with a seven-sharp-nine turnaround.",
          chromatic, A, false,
          { { 0, dom7 }, { 5, dom7 }, { 0, dom7 }, { 0, dom7 }, { 5, dom9 }, { 5, dom7 },
            { 0, dom7 }, { 0, sevenAdd13 }, { 7, dom9 }, { 5, dom9 }, { 0, dom7 }, { 7, dom7s9 } },
          { close, { 104, 94, 90, 88, 86, 84 }, 0.512 } },

        { "Pop Emotions",
          "The four chords of a thousand pop songs in C major, plus their seventh and add-nine versions.",
          major, C, false,
          { { 0, maj }, { 7, maj }, { 9, minor }, { 5, maj }, { 0, add9 }, { 7, sus4 },
            { 9, min7 }, { 5, maj7 }, { 2, min7 }, { 4, min7 }, { 5, add9 }, { 7, dom7 } },
          { open, { 108, 100, 94, 92, 88, 84 }, 0.515 } },

        { "Return to Light",
          "B-flat major resolutions: suspensions that open into major ninths, with gospel doubling.",
          major, Bb, false,
          { { 7, sus4 }, { 7, maj }, { 9, madd9 }, { 5, maj9 }, { 0, maj7 }, { 2, min7 },
            { 4, min7 }, { 5, add9 }, { 9, min9 }, { 7, nineSus4 }, { 0, sixAdd9 }, { 0, maj9 } },
          { low, { 100, 92, 86, 84, 80, 76 }, 0.535, true } },

        { "Rising Hope",
          "D major chords whose roots climb from pad to pad, ending on the major ninth.",
          major, D, false,
          { { 0, maj }, { 2, min7 }, { 4, min7 }, { 5, maj7 }, { 7, sus4 }, { 7, maj },
            { 9, min7 }, { 11, m7b5 }, { 12, add9 }, { 17, add9 }, { 19, add9 }, { 12, maj9 } },
          { open, { 100, 94, 88, 86, 82, 78 }, 0.53, true }, {}, true },

        { "Rock Energy",
          "E Mixolydian rock chords driven in eighth notes at full velocity.",
          mixolydian, E, false,
          { { 0, maj }, { 10, maj }, { 5, maj }, { 7, minor }, { 2, minor }, { 0, sus4 },
            { 0, sus2 }, { 5, sus2 }, { 10, sus2 }, { 9, minor }, { 0, dom7 }, { 10, add9 } },
          { low, { 124, 120, 116, 112, 110, 108 }, 0.508 },
          [] (Builder& b) { b.repeatOnGrid ({ d1_8, d1_8, d1_8, d1_8, d1_8, d1_8 }); } },

        { "Shifting Colors",
          "Play any note: every hit picks another bright major colour, snapped into E major.",
          major, E, true,
          { { 0, maj7 }, { 0, maj9 }, { 0, add9 }, { 0, sixAdd9 }, { 0, maj6 }, { 0, sus2 },
            { 0, maj7, 4 }, { 0, maj9, 7 }, { 0, add9, -3 }, { 0, sixAdd9, 5 }, { 0, maj6, 2 }, { 0, sus2, 9 } },
          { open, { 98, 90, 86, 84, 80, 76 }, 0.52 },
          [] (Builder& b) { b.evolveAmong ({ maj7, maj9, add9, sixAdd9, maj6, sus2 }); } },

        { "Silent Love",
          "A hushed D-flat major ballad: very soft, airy voicings and a slow strum.",
          major, Db, false,
          { { 0, maj9 }, { 5, maj7 }, { 9, min7 }, { 7, sus4 }, { 2, min9 }, { 4, min7 },
            { 5, sixAdd9 }, { 7, dom9 }, { 0, add9 }, { 9, madd9 }, { 5, add9 }, { 0, maj7 } },
          { airy, { 64, 60, 56, 54, 52, 50 }, 0.54 } },

        { "Smooth Blend",
          "E-flat major neo-soul blend of ninths, elevenths and a sharp-eleven major seventh.",
          major, Eb, false,
          { { 0, maj9 }, { 9, min9 }, { 2, min9 }, { 7, dom9 }, { 5, maj7s11 }, { 4, min7 },
            { 0, sixAdd9 }, { 9, min7 }, { 2, min7 }, { 7, nineSus4 }, { 5, maj9 }, { 11, m7b5 } },
          { open, { 92, 86, 82, 80, 76, 74 }, 0.52 } },

        { "Smooth Jazz",
          "F major ii-V-I ninths and their relatives in open jazz voicings.",
          major, F, false,
          { { 2, min9 }, { 7, dom9 }, { 0, maj9 }, { 9, min9 }, { 4, min7 }, { 5, maj7s11 },
            { 11, m7b5 }, { 9, min7 }, { 2, min7 }, { 7, nineSus4 }, { 0, sixAdd9 }, { 5, maj9 } },
          { open, { 88, 84, 80, 80, 76, 74 }, 0.51 } },

        { "Snowfall Serenade",
          "A major chords up high, falling as a slow eighth-note arpeggio like a music box.",
          major, A, false,
          { { 0, maj9 }, { 7, add9 }, { 9, min9 }, { 5, maj7 }, { 2, min7 }, { 4, min7 },
            { 5, sixAdd9 }, { 7, sevenSus4 }, { 0, add9 }, { 9, madd9 }, { 5, maj7s11 }, { 0, maj7 } },
          { high, { 80, 84, 78, 80, 76, 64 } }, eighthArpeggio },

        { "Song Writer (Cinematic Suite)",
          "Twelve pads on notes 60 to 71 telling a D minor film cue from left to right: wide, strummed, doubled.",
          naturalMinor, D, false,
          { { 0, madd9 }, { 8, maj7 }, { 3, add9 }, { 10, sus2 }, { 5, min9 }, { 8, maj7s11 },
            { 0, minor }, { 10, add9 }, { 8, add9 }, { 10, maj }, { 0, sus2 }, { 0, min9 } },
          { wide, { 108, 96, 90, 86, 82, 78 }, 0.55, true } },

        { "Song Writer (Essentials)",
          "Every diatonic chord of C major on notes 60 to 71: the seven triads, then five sevenths.",
          major, C, false,
          { { 0, maj }, { 2, minor }, { 4, minor }, { 5, maj }, { 7, maj }, { 9, minor },
            { 11, dim }, { 0, maj7 }, { 2, min7 }, { 5, maj7 }, { 7, dom7 }, { 9, min7 } },
          { close, { 100, 92, 88, 84, 80, 76 } } },

        { "Song Writer (Jazz Colors)",
          "B-flat major jazz colours on notes 60 to 71: ii-V-I ninths, a sharp eleven and a half-diminished.",
          major, Bb, false,
          { { 0, maj9 }, { 2, min9 }, { 4, min7 }, { 5, maj7s11 }, { 7, dom9 }, { 9, min9 },
            { 11, m7b5 }, { 0, sixAdd9 }, { 2, min7 }, { 7, nineSus4 }, { 5, maj9 }, { 9, min7 } },
          { open, { 92, 86, 82, 80, 78, 74 }, 0.51 } },

        { "Song Writer (Neo Soul)",
          "F Dorian neo-soul chords on notes 60 to 71, with a little velocity drift on every hit.",
          dorian, F, false,
          { { 0, min9 }, { 5, dom9 }, { 3, maj9 }, { 10, maj7 }, { 7, min9 }, { 2, min7 },
            { 0, m7add11 }, { 5, nineSus4 }, { 3, maj7s11 }, { 10, sixAdd9 }, { 7, min7 }, { 9, m7b5 } },
          { open, { 92, 84, 80, 78, 76, 72 }, 0.52 },
          [] (Builder& b) { b.humaniseVelocity (70, 100); } },

        { "Song Writer (Rhythm Lab)",
          "D Mixolydian chords on notes 60 to 71 in three rhythms: eighths, eighth triplets and sixteenths.",
          mixolydian, D, false,
          { { 0, maj }, { 10, maj }, { 5, maj }, { 0, sus4 }, { 0, dom7 }, { 10, add9 },
            { 5, add9 }, { 7, min7 }, { 2, min7 }, { 9, minor }, { 0, nineSus4 }, { 5, maj6 } },
          { close, { 112, 104, 98, 96, 92, 90 } },
          [] (Builder& b)
          {
              // Each pad needs its own division, so forEachUsedPad applies the repeat settings
              // with one pad selected at a time and selects all used pads again at the end.
              b.forEachUsedPad ([&] (int pad)
              {
                  // Pads 0 to 3 get d1_8, pads 4 to 7 get d1_8T, and pads 8 onward get d1_16. For
                  // example, pad 5 fails pad < 4 and passes pad < 8, so it gets d1_8T.
                  const auto division = pad < 4 ? d1_8 : (pad < 8 ? d1_8T : d1_16);
                  // Voice 0 repeats on d1_4 on every pad, while voices 1 to 5 take the pad's
                  // division. repeatOnGrid calls repeaterOn each time, but only the one selected
                  // pad is affected, so earlier pads keep their settings.
                  b.repeatOnGrid ({ d1_4, division, division, division, division, division });
              });
          } },

        { "Soul Groove",
          "G Dorian soul: minor sevenths against the major fourth chord, doubled an octave up.",
          dorian, G, false,
          { { 0, min7 }, { 5, dom9 }, { 0, min9 }, { 5, dom7 }, { 10, maj7 }, { 3, maj7 },
            { 7, min7 }, { 2, min7 }, { 0, m7add11 }, { 5, nineSus4 }, { 10, sixAdd9 }, { 9, m7b5 } },
          { open, { 104, 96, 90, 88, 86, 82 }, 0.5, true } },

        { "Soulful RB",
          "A-flat major R&B ninths and suspended dominants, lightly strummed with gospel doubling.",
          major, Ab, false,
          { { 0, maj9 }, { 9, min9 }, { 5, maj7s11 }, { 7, nineSus4 }, { 2, min9 }, { 4, min7 },
            { 0, sixAdd9 }, { 7, dom9 }, { 9, min7 }, { 5, maj9 }, { 2, min7 }, { 11, m7b5 } },
          { open, { 96, 88, 84, 82, 78, 74 }, 0.515, true } },

        { "The Decision",
          "A harmonic minor drama: the major dominant with its flat nine, augmented and diminished chords over a quarter-note pulse.",
          harmonicMinor, A, false,
          { { 0, minor }, { 8, maj }, { 7, maj }, { 7, dom7 }, { 7, dom7b9 }, { 3, aug },
            { 5, minor }, { 5, min7 }, { 11, dim7 }, { 0, mMaj7 }, { 8, maj7 }, { 0, mMaj9 } },
          { wide, { 112, 100, 92, 88, 84, 80 }, 0.45 },
          [] (Builder& b)
          {
              // All repeat flags are cleared first, so only the bass voice below pulses.
              b.repeaterOn();
              // Voice 0 repeats on d1_4, the quarter-note pulse, and voices 1 to 5 stay out of the
              // repeater.
              b.repeatOnGrid (0, d1_4);
          } },

        { "Triple Flow",
          "G minor sevenths flowing as an arpeggio in eighth-note triplets.",
          naturalMinor, G, false,
          { { 0, min7 }, { 8, maj7 }, { 3, maj7 }, { 10, dom7 }, { 5, min7 }, { 7, min7 },
            { 0, min9 }, { 8, maj9 }, { 3, sixAdd9 }, { 10, sevenSus4 }, { 5, min9 }, { 2, m7b5 } },
          { close, { 100, 98, 90, 92, 86, 72 } }, tripletArpeggio },

        { "Vibrant Prism",
          "A Lydian chords up high with gospel doubling and a sparkling sixteenth-note fifth.",
          lydian, A, false,
          { { 0, maj7s11 }, { 2, dom9 }, { 0, maj9 }, { 7, maj7 }, { 4, min7 }, { 9, min9 },
            { 11, min7 }, { 2, add9 }, { 7, add9 }, { 0, sixAdd9 }, { 9, madd9 }, { 6, m7b5 } },
          { high, { 96, 90, 86, 84, 80, 76 }, 0.52, true },
          [] (Builder& b)
          {
              // The repeater switch goes on with every voice cleared, ready for the single voice
              // below.
              b.repeaterOn();
              // Voice 3 alone repeats, on d1_16.
              b.repeatOnGrid (3, d1_16);
          } },

        { "Warm Ballad",
          "A C major piano ballad with passing slash chords, warm and lightly strummed.",
          major, C, false,
          { { 0, add9 }, { 7, maj, 4 }, { 9, min7 }, { 5, maj7 }, { 0, maj, 7 }, { 5, add9 },
            { 2, min7 }, { 7, sus4 }, { 7, maj }, { 4, min7 }, { 5, sixAdd9 }, { 0, maj9 } },
          { open, { 96, 86, 80, 78, 76, 72 }, 0.515 } },
    };

    // This returns a reference to the static list, so the caller decides whether to copy it.
    return list;
}
} // namespace factory_presets
// clang-format on
