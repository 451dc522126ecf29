#pragma once

#include <JuceHeader.h>
#include <vector>

// Counts the repaint requests of every component in a tree: each one's own repaint calls, not
// those of its children (which JUCE passes up through their parents), without changing how
// anything paints. Counting starts once the counter is attached. Used by the GUI tests and the
// work-area benchmark.
class KrRepaintCounter
{
public:
    explicit KrRepaintCounter (juce::Component& root);
    ~KrRepaintCounter();

    int total() const;
    int of (juce::Component& component) const;
    void reset();

    // The components that asked for a repaint, by their class and ID, with their counts.
    juce::String describe() const;

private:
    struct Entry
    {
        juce::Component::SafePointer<juce::Component> component;
        std::unique_ptr<int> count;
        std::vector<size_t> children;
    };

    int own (size_t index) const;
    size_t attach (juce::Component& component);

    std::vector<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE (KrRepaintCounter)
};
