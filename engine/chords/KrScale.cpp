/*
 * Implements the scale model. Table scales are looked up by index in scaleTable, with their
 * offsets taken relative to the root. The custom scale keeps absolute pitch classes in a fixed
 * list of at most twelve. getDegree and snapToScale read that state without taking a lock, while
 * every writer of the steps, and also getSteps and copyCustomScale, take the scale's lock. Reading
 * XML is split into readCustomSteps, which touches no scale, and storeCustomSteps, so a document
 * can be parsed before the lock is held.
 */
#include "engine/chords/KrScale.h"

using tables::ChordTypeEntry;
using tables::customScaleIndex;
using tables::scaleTable;

namespace
{
// The custom scale is the table's last entry; the constructor's assertion ties this to
// customScaleIndex.
const ChordTypeEntry& lastScaleEntry()
{
    return scaleTable.at ((int) scaleTable.size() - 1);
}

bool isPitchClass (int value) noexcept
{
    return juce::isPositiveAndBelow (value, 12);
}
} // namespace

KrScale::KrScale()
{
    // In debug builds, checks that the table has one entry per index and that the custom entry is
    // last, which lastScaleEntry and isCustomScale rely on.
    jassert ((int) scaleTable.size() == numScales && customScaleIndex == numScales - 1);

    const auto& custom = lastScaleEntry();
    name = custom.name;

    for (auto offset : custom.intervals)
        steps.add (offset);
}

const std::vector<int>& KrScale::getTableOffsets() const
{
    // The index is kept in range; the clamp guards a value written directly into the field.
    return scaleTable.at (juce::jlimit (0, numScales - 1, getScaleIndex())).intervals;
}

int KrScale::getDegree (int note) const noexcept
{
    // The double remainder keeps a negative difference in 0..11: note 2 on root 7 gives -5 % 12 =
    // -5, then (-5 + 12) % 12 = 7.
    return ((note - getEffectiveRoot()) % 12 + 12) % 12;
}

int KrScale::snapToScale (int note) const noexcept
{
    const auto degree = getDegree (note);

    // With custom steps {0, 4, 7}, note 61 has degree 1 and moves to 64, while note 68 has degree
    // 8, finds no step above it, and moves to 68 + (0 + 12 - 8) = 72. Stored order decides the
    // pick: with steps {7, 4}, degree 1 moves to 7, not 4.
    auto snap = [note, degree] (const auto& effectiveSteps) -> int {
        // An empty custom scale has no step to move to: the note stays where it is.
        if (effectiveSteps.begin() == effectiveSteps.end())
            return note;

        for (auto step : effectiveSteps)
            if (step == degree)
                return note;

        // The first step in stored order above the degree, else the first step an octave up.
        for (auto step : effectiveSteps)
            if (step > degree)
                return note + (step - degree);

        return note + (*effectiveSteps.begin() + 12 - degree);
    };

    // The result is clamped, so note 127 with degree 8 and steps {0, 4, 7} gives 131 and then 127.
    const auto snapped = isCustomScale() ? snap (steps) : snap (getTableOffsets());
    return juce::jlimit (0, 127, snapped);
}

KrScale::Steps KrScale::getSteps() const
{
    // Taken because the custom name and steps are copied, and the writers change them under this
    // lock.
    const juce::ScopedLock sl (lock);

    if (isCustomScale())
        return { name, steps.toArray() };

    const auto& entry = scaleTable.at (juce::jlimit (0, numScales - 1, getScaleIndex()));
    Steps result { entry.name, {} };

    for (auto offset : entry.intervals)
        result.steps.add (offset);

    return result;
}

bool KrScale::setScaleIndex (int index) noexcept
{
    // An index out of range leaves the current scale unchanged.
    if (! juce::isPositiveAndBelow (index, numScales))
        return false;

    scaleIndex = index;
    return true;
}

void KrScale::setRootNote (int note) noexcept
{
    // For example, 61 gives 1, while -13 has remainder -1 and gives 0, not 11.
    rootScaleNote = juce::jmax (0, note % 12);
}

void KrScale::setCustomStep (int pitchClass, bool active)
{
    // Refused before the lock is taken, so a bad pitch class never blocks.
    if (! isPitchClass (pitchClass))
        return;

    const juce::ScopedLock sl (lock);

    // Duplicates are never added, and a new step goes to the end, so the list keeps insertion
    // order, which snapToScale's first-step-above search follows.
    if (active)
        steps.addIfNotAlreadyThere (pitchClass);
    else
        steps.removeFirstMatchingValue (pitchClass);
}

void KrScale::convertToCustomScale()
{
    const juce::ScopedLock sl (lock);

    if (isCustomScale())
        return;

    const auto& offsets = getTableOffsets();
    KrFixedList<int, maxSteps> absolute;

    for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
    {
        // The table offsets are relative to the root, and the stored steps are absolute. With root
        // 9, pitch class 9 has degree 0 and pitch class 0 has degree 3, so a scale with offsets 0
        // and 3 stores 0 and 9, in that order.
        const auto degree = ((pitchClass - rootScaleNote) % 12 + 12) % 12;

        if (std::find (offsets.begin(), offsets.end(), degree) != offsets.end())
            absolute.add (pitchClass);
    }

    steps = absolute;
    scaleIndex = customScaleIndex;
}

void KrScale::setCustomSteps (const juce::Array<int>& newSteps)
{
    const juce::ScopedLock sl (lock);
    // Cleared first, so an empty or all-invalid array leaves an empty custom scale, which
    // snapToScale treats as leaving every note where it is.
    steps.clear();

    for (auto value : newSteps)
        if (isPitchClass (value))
            steps.addIfNotAlreadyThere (value);
}

void KrScale::readCustomScale (const juce::XmlElement& scaleElement)
{
    // Without a "customScale" child nothing is stored. A child with no valid interval stores an
    // empty list and so clears the steps.
    if (const auto read = readCustomSteps (scaleElement))
        storeCustomSteps (*read);
}

std::optional<KrFixedList<int, KrScale::maxSteps>> KrScale::readCustomSteps (const juce::XmlElement& scaleElement)
{
    const auto* custom = scaleElement.getChildByName ("customScale");

    if (custom == nullptr)
        return {};

    KrFixedList<int, maxSteps> read;
    // Counts the interval children and names the attribute each one is read from: the third child
    // reads "i2" and defaults to 2 when that attribute is absent.
    int k = 0;

    for (const auto* interval : custom->getChildWithTagNameIterator ("interval"))
    {
        // Twelve distinct pitch classes fill the scale: further children add nothing.
        if (read.isFull())
            break;

        const auto value = interval->getIntAttribute ("i" + juce::String (k), k);

        if (isPitchClass (value))
            read.addIfNotAlreadyThere (value);

        // Advances for every child, skipped ones included, matching the numbering writeCustomScale
        // gives.
        ++k;
    }

    return read;
}

void KrScale::storeCustomSteps (const KrFixedList<int, maxSteps>& newSteps)
{
    const juce::ScopedLock sl (lock);
    steps = newSteps;
}

void KrScale::writeCustomScale (juce::XmlElement& scaleElement) const
{
    // The copy is taken under the lock; the XML elements are then built from it after the lock is
    // released.
    writeCustomScale (scaleElement, copyCustomScale());
}

KrScale::CustomScale KrScale::copyCustomScale() const noexcept
{
    const juce::ScopedLock sl (lock);
    return { name, steps };
}

void KrScale::writeCustomScale (juce::XmlElement& scaleElement, const CustomScale& custom)
{
    auto* element = scaleElement.createNewChildElement ("customScale");
    element->setAttribute ("name", custom.name);

    // Each step gets its own "interval" child with attribute "i0", "i1" and so on, which is the
    // numbering readCustomSteps expects.
    for (int k = 0; k < custom.steps.size(); ++k)
        element->createNewChildElement ("interval")->setAttribute ("i" + juce::String (k), custom.steps[k]);
}
