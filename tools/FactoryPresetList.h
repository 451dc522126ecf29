#pragma once

// The vocabulary the factory presets are written in (chord types, scales, keys, divisions,
// voicings) and the list of the presets themselves.

#include <JuceHeader.h>
#include <array>
#include <functional>
#include <map>
#include <vector>

// The preset tables are laid out by hand; the formatter keeps them as they are.
// clang-format off
namespace factory_presets
{
// Chord types, by their index in the chord-type table.
enum ChordType
{
    maj = 0, minor = 1, maj6 = 2, maj7 = 3, maj9 = 4, mMaj7 = 5, min6 = 6, min7 = 7, min9 = 8,
    mMaj9 = 11, aug = 12, aug9 = 13, augMaj7 = 14, aug7 = 15, dim = 17, dim7 = 18, m7b5 = 21,
    dom7b5 = 24, dom7 = 25, dom9 = 26, dom7b9 = 27, dom7s9 = 28, add9 = 30, sixAdd9 = 32,
    sevenAdd13 = 34, madd9 = 35, madd11 = 36, m7add11 = 38, sus2 = 45, sus4 = 46, sixSus4 = 47,
    sevenSus4 = 48, sevenSus4b9 = 49, nineSus4 = 50, maj7s11 = 52
};

// Scales, by their index in the scale table.
enum Scale
{
    chromatic = 0, major = 1, naturalMinor = 9, blues = 17, dorian = 18, mixolydian = 19,
    lydian = 21, harmonicMinor = 23, melodicMinor = 24, pentatonicMajor = 27, spanishGypsy = 32,
    doubleHarmonic = 34, japaneseB = 49, wholetone = 54
};

enum Key { C = 0, Db = 1, D = 2, Eb = 3, E = 4, F = 5, Gb = 6, G = 7, Ab = 8, A = 9, Bb = 10, B = 11 };

// Note divisions, by their index in the division table.
enum Division { d1_16T = 3, d1_16 = 4, d1_8T = 5, d1_8 = 6, d1_4T = 7, d1_8D = 8, d1_4 = 9, d1_2T = 10, d1_4D = 11, d1_2 = 12 };

constexpr int off = -1; // a voice left out of a per-voice list

using VoiceValues = std::array<int, 6>; // bass voice, then voices 1..5

// Octave choices per voice (0 down, 1 none, 2 up). Voice 1 carries the root, voice 2 the
// third, voice 3 the fifth, voices 4 and 5 the seventh or sixth and the ninth or eleventh.
enum Voicing { keep = -1, close, open, wide, airy, low, high };

inline const std::map<int, VoiceValues> voicings {
    { close, { 1, 1, 1, 1, 1, 1 } },
    { open, { 1, 1, 2, 1, 1, 1 } },   // the third an octave up
    { wide, { 0, 1, 2, 1, 1, 1 } },   // deep bass, the third an octave up
    { airy, { 1, 1, 2, 1, 2, 2 } },
    { low, { 0, 1, 1, 1, 1, 1 } },
    { high, { 1, 2, 2, 2, 2, 2 } },
};

// One pad: the chord's root as semitones above the key, its type, the bass voice's transpose
// (a slash chord) and, optionally, a voicing of its own.
struct Pad
{
    int offset;
    int type;
    int bass = 0;
    int voicing = keep;
};

// What every pad of a preset shares.
struct Sound
{
    int voicing = close;
    VoiceValues velocities { 100, 92, 88, 84, 80, 76 };
    double strum = 0.5; // 0.5 is no strum; above it strums upwards, below it downwards
    bool gospel = false;
};

class Builder;

struct Preset
{
    const char* name;
    const char* description;
    int scale;
    int key;
    bool singleChord; // false: pad mode, pads triggered by notes 60..71
    std::vector<Pad> pads;
    Sound sound;
    std::function<void (Builder&)> extra = {};
    bool ascending = false; // pad roots climb from the key instead of staying in one band
};

// The 58 presets, in the order of the factory table.
const std::vector<Preset>& presets();
} // namespace factory_presets
// clang-format on
