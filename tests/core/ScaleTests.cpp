/*
 * Checks KrScale's snapping, range checks, conversion to a custom scale and XML reading and
 * writing through its public setters and getters. Each test builds a fresh scale, configures
 * index, root and optionally custom steps, then compares snapped notes or the stored custom steps
 * with expected values. Scale index 57 is the custom scale in these tests, and a new scale starts
 * at index 0, root 0 and twelve chromatic custom steps.
 */
#include "engine/chords/KrScale.h"
#include <gtest/gtest.h>

namespace
{
void configure (KrScale& scale, int index, int root, std::initializer_list<int> customSteps = {})
{
    // Index, then root, then steps: an empty list leaves the default twelve custom steps in place
    // rather than clearing them.
    scale.setScaleIndex (index);
    scale.setRootNote (root);
    if (customSteps.size() > 0)
        scale.setCustomSteps (juce::Array<int> (customSteps));
}

juce::Array<int> stepsOf (const KrScale& scale)
{
    // Returns the steps in stored order, which several cases rely on.
    return scale.getCustomSteps().toArray();
}
} // namespace

TEST (Scale, StartsChromaticOnCWithAFullCustomScale)
{
    KrScale scale;
    EXPECT_EQ (scale.getScaleIndex(), 0);
    EXPECT_EQ (scale.getRootNote(), 0);
    EXPECT_EQ (scale.name, "Custom");
    EXPECT_EQ (scale.getCustomSteps().size(), 12);
    for (int note = 0; note < 128; ++note)
        ASSERT_EQ (scale.snapToScale (note), note);
}

TEST (Scale, SnapsUpToTheNextStep)
{
    struct Case
    {
        int index;
        int root;
        std::initializer_list<int> steps;
        int note;
        int expected;
    };
    // Worked case one: note 63 has pitch class 3, which is degree 1 above root D (2); the next
    // Major step is 2, so the result is 2 + 2 + 60 = 64. Note 60 is degree 10, and the next step
    // 11 gives 61.
    const Case cases[] = {
        { 1, 2, {}, 63, 64 },              // Major on D: degree 1 -> 2
        { 1, 2, {}, 61, 61 },              // degree 11 is a step
        { 1, 2, {}, 60, 61 },              // degree 10 -> 11
        { 2, 0, {}, 68, 72 },              // Major triad: above the last step, next root
        { 2, 1, {}, 126, 127 },            // would be 128: limited
        { 57, 5, { 0, 4, 7 }, 62, 64 },    // custom ignores the root
        { 57, 0, { 0, 4, 7, 2 }, 61, 64 }, // stored order counts: first step above 1 is 4
        { 57, 0, { 4, 7, 2 }, 71, 76 },    // wraps to the first stored step, an octave up
        { 1, 0, {}, -5, 0 },               // out-of-range notes come back limited
        { 0, 0, {}, 140, 127 },
    };

    for (const auto& c : cases)
    {
        KrScale scale;
        configure (scale, c.index, c.root, c.steps);
        EXPECT_EQ (scale.snapToScale (c.note), c.expected) << "scale " << c.index << " note " << c.note;
    }
}

TEST (Scale, EmptyCustomScaleLeavesNotesUnchanged)
{
    KrScale scale;
    scale.setScaleIndex (57);
    scale.setCustomSteps ({});
    ASSERT_TRUE (scale.getCustomSteps().isEmpty());
    EXPECT_EQ (scale.snapToScale (61), 61);
    EXPECT_EQ (scale.snapToScale (-3), 0);
    EXPECT_EQ (scale.snapToScale (200), 127);
}

TEST (Scale, RootIndexAndStepsRefuseValuesOutsideTheirRanges)
{
    KrScale scale;
    struct RootCase
    {
        int note;
        int stored;
    };
    // Cases run on one scale in sequence, so each expectation follows whatever the previous call
    // stored.
    for (auto c : { RootCase { 14, 2 }, RootCase { -3, 0 }, RootCase { 12, 0 }, RootCase { 11, 11 } })
    {
        scale.setRootNote (c.note);
        EXPECT_EQ (scale.getRootNote(), c.stored) << c.note;
    }

    // Set to 9 first so that a refused index shows as 9 staying put, not as the default 0.
    scale.setScaleIndex (9);
    for (auto bad : { -1, 58, 1000 })
    {
        EXPECT_FALSE (scale.setScaleIndex (bad));
        EXPECT_EQ (scale.getScaleIndex(), 9);
    }

    scale.setCustomSteps ({ 0 });
    // The repeated 4 must be stored once, and 12 and -1 fall outside 0 to 11 and are ignored.
    scale.setCustomStep (4, true);
    scale.setCustomStep (4, true);
    scale.setCustomStep (12, true);
    scale.setCustomStep (-1, true);
    EXPECT_EQ (stepsOf (scale), juce::Array<int> ({ 0, 4 }));
    scale.setCustomStep (0, false);
    EXPECT_EQ (stepsOf (scale), juce::Array<int> ({ 4 }));
}

TEST (Scale, ConvertingATableScaleGivesAbsolutePitchClasses)
{
    KrScale scale;
    configure (scale, 1, 2); // Major on D
    const auto major = scale.getSteps();
    scale.convertToCustomScale();
    EXPECT_TRUE (scale.isCustomScale());
    EXPECT_EQ (scale.getScaleIndex(), 57);
    // Major steps 0, 2, 4, 5, 7, 9, 11 shifted by the root D (2) modulo 12 give 2, 4, 6, 7, 9, 11,
    // 1, stored here sorted.
    EXPECT_EQ (stepsOf (scale), juce::Array<int> ({ 1, 2, 4, 6, 7, 9, 11 }));
    EXPECT_EQ (scale.getSteps().name, "Custom");
    // The copy taken before conversion keeps the table scale's name and relative steps.
    EXPECT_EQ (major.name, "Major");
    EXPECT_EQ (major.steps, juce::Array<int> ({ 0, 2, 4, 5, 7, 9, 11 }));
}

TEST (Scale, CustomScaleElementRoundTripsAndSkipsBadValues)
{
    struct Case
    {
        const char* xml;
        juce::Array<int> steps;
    };
    // Duplicates and steps outside 0 to 11 are dropped, and a scale element without customScale
    // leaves the default chromatic steps.
    const Case cases[] = {
        { "<scale><customScale name='Custom'><interval i0='0'/><interval i1='4'/><interval i2='7'/></customScale></scale>", { 0, 4, 7 } },
        { "<scale><customScale><interval i0='5'/><interval/><interval i2='9'/></customScale></scale>", { 5, 1, 9 } },
        { "<scale><customScale><interval i0='3'/><interval i1='3'/><interval i2='40'/><interval i3='-2'/></customScale></scale>", { 3 } },
        { "<scale><customScale/></scale>", {} },
        { "<scale/>", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } }, // no element: unchanged
    };

    for (const auto& c : cases)
    {
        KrScale scale;
        const auto element = juce::parseXML (c.xml);
        scale.readCustomScale (*element);
        EXPECT_EQ (stepsOf (scale), c.steps) << c.xml;
    }

    KrScale written;
    written.setCustomSteps ({ 7, 0, 4 });
    juce::XmlElement scaleElement ("scale");
    written.writeCustomScale (scaleElement);
    const auto* custom = scaleElement.getChildByName ("customScale");
    ASSERT_NE (custom, nullptr);
    EXPECT_EQ (custom->getStringAttribute ("name"), "Custom");
    // The attribute name carries the element's position, so the third child holds i2 with value 4
    // from the unsorted steps 7, 0, 4.
    EXPECT_EQ (custom->getChildElement (2)->getIntAttribute ("i2"), 4);

    KrScale read;
    read.readCustomScale (scaleElement);
    EXPECT_EQ (stepsOf (read), juce::Array<int> ({ 7, 0, 4 }));
}
