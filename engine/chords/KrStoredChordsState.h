#pragma once

#include "engine/chords/KrPadSettings.h"
#include <bitset>
#include <optional>
#include <vector>

// The chords model's stored values as a document gives them, and nothing else: read without any
// lock and without looking at the model (KrChordsModel::readStoredState), then put in place by the
// model at once (applyStoredState). What the document leaves to the model (a voice attribute it
// lacks, a list item it does not name, a count it does not give) and the rules that depend on the
// model (the bass transpose kept under a locked bass voice, the scale and root a preset switch
// keeps) are resolved against the live model when the state is put in place, so a change that
// lands between the reading and the putting in place is never undone by it: the result is the
// one the two in that order give. Reading the pads of a preset takes most of a millisecond;
// putting them in place takes microseconds, so an audio block never waits for a document to be
// read.
struct KrStoredChordsState
{
    static constexpr int numPads = KrTableSizes::numPads;
    static constexpr int numVoices = KrTableSizes::numVoices;

    // Items of a list of flags ("index", "active"), stored onto the live list in document order
    // with the list rules (an index at or past the end appends). Against a full list, which every
    // list of the model is, that is the last item of each index, kept apart so that putting it in
    // place takes a pass over the list; against a shorter one the items run as they come.
    template <int Capacity>
    struct FlagItems
    {
        std::vector<std::pair<juce::uint8, bool>> items; // in document order, indices checked
        std::bitset<(size_t) Capacity> given, values;    // the last item of each index

        void add (int index, bool active)
        {
            if (! juce::isPositiveAndBelow (index, Capacity))
                return;

            items.emplace_back ((juce::uint8) index, active);
            given.set ((size_t) index);
            values.set ((size_t) index, active);
        }

        void applyTo (KrFixedList<bool, Capacity>& list) const noexcept
        {
            if (list.isFull())
            {
                for (int i = 0; i < Capacity; ++i)
                    if (given[(size_t) i])
                        list.set (i, values[(size_t) i]);

                return;
            }

            for (const auto& [index, active] : items)
                list.set (index, active);
        }
    };

    // Identifiers named "componentID0", "componentID1", ... in index order, the first of each
    // kept. Only those below the count are taken: the document's "listSize", or the live list's
    // size when it has none.
    struct IdList
    {
        juce::StringArray ids;
        std::vector<int> indices; // the attribute number of each of ids
        std::optional<int> count;
        juce::StringArray room; // storage for the list put in place, made with the reading

        int numTaken (int liveCount) const noexcept
        {
            const auto limit = count.value_or (liveCount);
            int n = 0;

            while (n < ids.size() && indices[(size_t) n] < limit)
                ++n;

            return n;
        }
    };

    struct Voice
    {
        bool present = false;            // the document holds the voice's element
        KrChordVoice values;             // what the element gives, with its own rules for the index and range
        std::bitset<16> attributesGiven; // per row of the voice's field table
        std::optional<FlagItems<KrTableSizes::numDivisions>> divisions;
    };

    struct Pad
    {
        bool present = false; // the document holds the pad's element
        KrPadSettings values; // every attribute, the pad's default where the element lacks one
        std::array<Voice, numVoices> voices;
        std::optional<FlagItems<KrTableSizes::numChordTypes>> chordTypes;
    };

    // Whether the document held a chords model; nothing below is read without one.
    bool present = false;
    bool presetSwitch = false;

    std::optional<IdList> keepOnPresetSwitchList;

    std::array<Pad, numPads> pads;

    int lastSelectedPadIndex = 0;
    bool singleChordModeActive = true;
    bool showKeyboardChordNotes = false;
    bool retriggerPadActive = false;
    KrOctaveOptions globalOctave = KrOctaveOptions::none;
    bool selectPadFromMidi = true;
    bool playPadWhenSelected = true;

    // The scale element's values; a preset switch leaves what the keep list keeps when put in place.
    bool scalePresent = false;
    int scaleIndex = 0;
    bool showScaleKeyboard = false;
    std::optional<KrFixedList<int, 12>> customScaleSteps;
    int scaleRootNote = 0;
    bool retriggerScaleActive = false;
    bool retriggerRootScaleActive = false;
    std::optional<FlagItems<KrTableSizes::numScales>> scaleRetriggerOptions;
    std::optional<FlagItems<KrTableSizes::numRoots>> rootRetriggerOptions;

    // Added to the live list: a load never removes an entry from it.
    std::optional<IdList> globalRandomList;
};
