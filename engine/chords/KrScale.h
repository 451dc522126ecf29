#pragma once

#include "engine/chords/KrChordTypes.h"
#include "engine/chords/KrFixedList.h"
#include "engine/chords/KrRelaxedAtomic.h"
#include "engine/tables/MusicTables.h"
#include <optional>

// The chords model's current scale: which scale of the table, on which root, and the user's own
// custom scale. A table scale's pitch classes follow the root; the custom scale (the table's
// last entry) uses its own step list of absolute pitch classes and ignores the root.
//
// The index only ever holds a table index, so lookups on the audio thread cannot throw.
class KrScale
{
public:
    static constexpr int numScales = KrTableSizes::numScales;
    static constexpr int maxSteps = 12;

    KrScale();

    bool isCustomScale() const noexcept { return getScaleIndex() == tables::customScaleIndex; }

    // The pitch class of the note relative to the effective root, 0..11.
    int getDegree (int note) const noexcept;

    // Moves the note up to the next note of the scale (never down) and limits it to 0..127.
    // Allocation-free and without a lock: its callers hold the chords model's lock, as every
    // writer of the steps does (with the scale's lock, which readers without the model's take),
    // so a block that holds the model never waits for the scale.
    int snapToScale (int note) const noexcept;

    struct Steps
    {
        juce::String name;
        juce::Array<int> steps;
    };

    // A copy of the effective scale: the custom name and steps, or the table entry's.
    Steps getSteps() const;

    // False, and nothing stored, for an index outside the table.
    bool setScaleIndex (int index) noexcept;

    // Stores the note's pitch class (a negative remainder gives 0).
    void setRootNote (int note) noexcept;

    // Adds the pitch class at the end of the custom steps or removes it. A pitch class outside
    // 0..11 is refused.
    void setCustomStep (int pitchClass, bool active);

    // Turns the current table scale into custom steps (absolute pitch classes in ascending
    // order) and selects the custom scale. Nothing when the custom scale is already selected.
    void convertToCustomScale();

    // The "customScale" child of the scale element. Reading replaces the steps in document
    // order; values outside 0..11 and repeats are skipped. No such child leaves them unchanged.
    void readCustomScale (const juce::XmlElement& scaleElement);
    void writeCustomScale (juce::XmlElement& scaleElement) const;

    // The custom scale as it is written: copied under the scale's lock (no allocation), written
    // from the copy without it.
    struct CustomScale
    {
        juce::String name;
        KrFixedList<int, maxSteps> steps;
    };

    CustomScale copyCustomScale() const noexcept;
    static void writeCustomScale (juce::XmlElement& scaleElement, const CustomScale& custom);

    // The steps readCustomScale would store, read without touching the scale; none without the
    // child. storeCustomSteps then stores them as they are.
    static std::optional<KrFixedList<int, maxSteps>> readCustomSteps (const juce::XmlElement& scaleElement);
    void storeCustomSteps (const KrFixedList<int, maxSteps>& newSteps);

    int getScaleIndex() const noexcept { return scaleIndex.load(); }
    int getRootNote() const noexcept { return rootScaleNote.load(); }
    const KrFixedList<int, maxSteps>& getCustomSteps() const noexcept { return steps; }

    // Replaces the custom steps (undo and state restore), with the rules of readCustomScale.
    void setCustomSteps (const juce::Array<int>& newSteps);

    juce::CriticalSection& getLock() noexcept { return lock; }

    juce::String name;
    KrFixedList<int, maxSteps> steps;
    // Chord building draws them anew on the audio thread; the editor reads them without a lock.
    KrRelaxedAtomic<int> rootScaleNote = 0;
    KrRelaxedAtomic<int> scaleIndex = 0;

private:
    int getEffectiveRoot() const noexcept { return isCustomScale() ? 0 : getRootNote(); }
    const std::vector<int>& getTableOffsets() const;

    mutable juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (KrScale)
};
