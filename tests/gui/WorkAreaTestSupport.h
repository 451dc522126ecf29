#pragma once

#include "app/KrProcessor.h"
#include "engine/chords/KrChordsModel.h"
#include "library/KrLookManager.h"
#include "support/GuiWindow.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <map>

namespace workarea_testing
{
// Holds work-area components at given places in a window, as the editor does: the internal pad
// drags run in it.
struct DragHost : juce::Component,
                  juce::DragAndDropContainer
{
    void place (juce::Component& child, juce::Rectangle<int> bounds)
    {
        addAndMakeVisible (child);
        child.setBounds (bounds);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

// A program instance (processor, manager, chords model, undo history) and a host window.
struct WorkAreaTest : ::testing::Test
{
    KrProcessor processor;
    KrManager& manager = processor.getManager();
    KrChordsModel& model = manager.getChordsModel();
    DragHost host;
    std::unique_ptr<testing_support::GuiWindow> window;

    void showHost (int width, int height)
    {
        host.setSize (width, height);
        window = std::make_unique<testing_support::GuiWindow> (host);
    }

    void TearDown() override { window.reset(); }

    // Steps committed to the undo history since the instance started (fewer than 40 in a test).
    int undoSteps() const { return manager.getActionManager().getPosition(); }

    // Pad mode: every pad plays its own trigger note and a selection may hold several pads.
    void usePadMode() { model.setSingleChordModeActive (false, false); }

    void setLook (juce::Colour background, juce::Colour main)
    {
        manager.getLookManager().setColouForDestination (KrDestinationsColours::background, background);
        manager.getLookManager().setColouForDestination (KrDestinationsColours::main, main);
    }

    juce::Array<int> selectedPads() const
    {
        juce::Array<int> selected;

        for (const auto& pad : model.pads)
            if (pad.selected)
                selected.add (pad.index);

        return selected;
    }
};

// Counts the repaint requests of every component in a tree: each one's own repaint calls, not
// those of its children (which JUCE passes up through their parents), without changing how
// anything paints. Counting starts once the counter is attached.
class RepaintCounter
{
public:
    explicit RepaintCounter (juce::Component& root)
    {
        attach (root);
        reset(); // attaching repaints each component once
    }

    ~RepaintCounter()
    {
        for (auto& entry : entries)
            if (entry.component != nullptr)
                entry.component->setCachedComponentImage (nullptr);
    }

    int total() const
    {
        int sum = 0;

        for (size_t i = 0; i < entries.size(); ++i)
            sum += own (i);

        return sum;
    }

    int of (juce::Component& component) const
    {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].component == &component)
                return own (i);

        return 0;
    }

    void reset()
    {
        for (auto& entry : entries)
            *entry.count = 0;
    }

    // The components that asked for a repaint, by their class and ID, with their counts.
    juce::String describe() const
    {
        juce::StringArray lines;

        for (size_t i = 0; i < entries.size(); ++i)
            if (own (i) > 0 && entries[i].component != nullptr)
                lines.add (juce::String (typeid (*entries[i].component).name()) + " '" + entries[i].component->getComponentID()
                           + "': " + juce::String (own (i)));

        return lines.joinIntoString ("\n");
    }

private:
    struct Probe : juce::CachedComponentImage
    {
        Probe (juce::Component& c, int& n) : owner (c), count (n) {}

        void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, false); }
        bool invalidateAll() override { ++count; return true; }
        bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
        void releaseResources() override {}

        juce::Component& owner;
        int& count;
    };

    struct Entry
    {
        juce::Component::SafePointer<juce::Component> component;
        std::unique_ptr<int> count;
        std::vector<size_t> children;
    };

    int own (size_t index) const
    {
        auto n = *entries[index].count;

        for (auto child : entries[index].children)
            n -= *entries[child].count;

        return juce::jmax (0, n);
    }

    size_t attach (juce::Component& component)
    {
        const auto index = entries.size();
        entries.push_back ({ &component, std::make_unique<int> (0), {} });
        component.setCachedComponentImage (new Probe (component, *entries.back().count));

        for (auto* child : component.getChildren())
        {
            const auto childIndex = attach (*child);
            entries[index].children.push_back (childIndex);
        }

        return index;
    }

    std::vector<Entry> entries;
};
} // namespace workarea_testing
