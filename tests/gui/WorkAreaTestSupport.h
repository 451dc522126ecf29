#pragma once

#include "KrRepaintCounter.h"
#include "app/KrProcessor.h"
#include "engine/chords/KrChordsModel.h"
#include "library/KrLookManager.h"
#include "support/GuiWindow.h"
#include "support/TestSupport.h"
#include "ui/workarea/KrControlPanel.h"
#include <gtest/gtest.h>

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

    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (juce::Colours::black);

        if (onPaint != nullptr)
            onPaint();
    }

    int paints = 0; // the window's first paint shows everything
    // Runs in each paint of the window, before its children paint.
    std::function<void()> onPaint;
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

    // Steps the undo history can undo now (fewer than 40 in a test).
    int undoSteps() const
    {
        auto& history = manager.getActionManager();
        return history.getPosition() - history.getUndoneCount();
    }

    // The views show a model change on the next turn of the message loop, after the edit has
    // released the model lock.
    void showModelChanges() { ASSERT_TRUE (testing_support::deliverQueuedMessages()) << "the message loop did not turn"; }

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

// The whole work area at the editor's default size, with its context-menu requests recorded.
struct PanelTest : WorkAreaTest
{
    static constexpr int width = 900, height = 704;

    std::unique_ptr<KrControlPanel> panel;

    struct MenuRequest
    {
        juce::String id;
        juce::Component* component;
    };

    std::vector<MenuRequest> menuRequests;

    void SetUp() override
    {
        panel = std::make_unique<KrControlPanel> (manager);
        panel->onShowParameterPopup = [this] (const juce::String& id, juce::Component* c) { menuRequests.push_back ({ id, c }); };
        host.place (*panel, { 0, 0, width, height });
        showHost (width, height);
    }

    void TearDown() override
    {
        WorkAreaTest::TearDown();
        panel.reset();
    }

    // Opens a combo box's list and waits until the row is on screen.
    void openList (juce::ComboBox& box, juce::Component& row)
    {
        window->click (box);
        ASSERT_TRUE (testing_support::pumpUntil ([&row] { return row.isShowing(); })) << "the list did not open";
        testing_support::pumpMessages (20);
    }
};
} // namespace workarea_testing
