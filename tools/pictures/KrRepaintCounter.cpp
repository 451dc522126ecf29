/*
 * Counts repaint requests by placing a Probe in each component's cached-image slot, which JUCE
 * calls on every repaint of that component and again for each parent as the request travels up.
 * The constructor walks the tree once, keeping one entry per component with a heap count the probe
 * writes to. A component's own figure is its count minus its children's counts.
 */
#include "KrRepaintCounter.h"

namespace
{
// Stands in the component's cached-image slot: counts the requests, paints as usual.
struct Probe : juce::CachedComponentImage
{
    Probe (juce::Component& c, int& n) : owner (c), count (n) {}

    // Painting goes straight to the component without buffering, and returning true from both
    // invalidate calls lets each request carry on up to the parent as usual.
    void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, false); }
    bool invalidateAll() override
    {
        ++count;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++count;
        return true;
    }
    void releaseResources() override {}

    juce::Component& owner;
    int& count;
};
} // namespace

KrRepaintCounter::KrRepaintCounter (juce::Component& root)
{
    attach (root);
    reset(); // attaching repaints each component once
}

KrRepaintCounter::~KrRepaintCounter()
{
    // Components already deleted have a null SafePointer; live ones get their slot cleared, which
    // deletes the probe before its count is freed.
    for (auto& entry : entries)
        if (entry.component != nullptr)
            entry.component->setCachedComponentImage (nullptr);
}

size_t KrRepaintCounter::attach (juce::Component& component)
{
    const auto index = entries.size();
    // The count lives on the heap because the probe keeps a reference to it, while the vector may
    // reallocate as entries are added.
    entries.push_back ({ &component, std::make_unique<int> (0), {} });
    component.setCachedComponentImage (new Probe (component, *entries.back().count));

    for (auto* child : component.getChildren())
    {
        const auto childIndex = attach (*child);
        entries[index].children.push_back (childIndex);
    }

    return index;
}

int KrRepaintCounter::own (size_t index) const
{
    // For example, if a parent counted 5 and its children 2 and 1, its own count is 2; the clamp
    // keeps the result at zero or above.
    auto n = *entries[index].count;

    for (auto child : entries[index].children)
        n -= *entries[child].count;

    return juce::jmax (0, n);
}

int KrRepaintCounter::total() const
{
    int sum = 0;

    for (size_t i = 0; i < entries.size(); ++i)
        sum += own (i);

    return sum;
}

int KrRepaintCounter::of (juce::Component& component) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].component == &component)
            return own (i);

    // A component that was not in the tree at construction reports 0.
    return 0;
}

void KrRepaintCounter::reset()
{
    for (auto& entry : entries)
        *entry.count = 0;
}

juce::String KrRepaintCounter::describe() const
{
    juce::StringArray lines;

    for (size_t i = 0; i < entries.size(); ++i)
        if (own (i) > 0 && entries[i].component != nullptr)
            lines.add (juce::String (typeid (*entries[i].component).name()) + " '" + entries[i].component->getComponentID()
                       + "': " + juce::String (own (i)));

    return lines.joinIntoString ("\n");
}
