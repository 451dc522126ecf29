/*
 * Tests a KrEditor made straight from a KrProcessor and shown in a plain DocumentWindow, without
 * the editor stage. They check that the size stored in the manager opens the editor and that each
 * resize is written back, including when a stored size is clamped to the display. They also check
 * the bypass veil and that alerts show over the open editor and are dropped once it is gone.
 */
#include "app/KrProcessor.h"
#include "support/TestSupport.h"
#include "ui/shell/KrEditor.h"
#include <gtest/gtest.h>

namespace
{
// The window holds the editor without owning it, so TearDown clears the window's content before
// the editor is deleted.
struct EditorWindow : ::testing::Test
{
    KrProcessor processor;
    KrManager& manager = processor.getManager();
    std::unique_ptr<KrEditor> editor;
    juce::DocumentWindow window { "Velamor editor", juce::Colours::black, 0 };

    void open()
    {
        // createEditor gives an AudioProcessorEditor pointer, which is cast to KrEditor so the
        // tests can reach its size limits.
        editor.reset (static_cast<KrEditor*> (processor.createEditor()));
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        ASSERT_TRUE (testing_support::pumpUntil ([this] { return editor->isShowing(); }));
    }

    void TearDown() override
    {
        window.clearContentComponent();
        editor.reset();
    }
};
}

TEST_F (EditorWindow, OpensAtTheStoredSizeAndWritesEveryResizeBack)
{
    // The size is stored before any editor exists, so open() must read it. With an editor open,
    // the call with true resizes it at once.
    manager.setEditorSize (1000, 900, false);
    open();
    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (editor->getHeight(), 900);

    editor->setSize (800, 720);
    EXPECT_EQ (manager.editorWidth, 800);
    EXPECT_EQ (manager.editorHeight, 720);

    manager.setEditorSize (900, 810, true);
    EXPECT_EQ (editor->getWidth(), 900);
    EXPECT_EQ (editor->getHeight(), 810);
}

TEST_F (EditorWindow, AStoredSizeBeyondTheDisplayIsLimited)
{
    // 5000 x 4500 is cut to the display's maximum size at about 10:9. The clamped size, not the
    // request, is what the manager and the saved state hold.
    manager.setEditorSize (5000, 4500, false);
    open();
    const auto& limits = editor->getSizeLimits();
    EXPECT_EQ (editor->getHeight(), limits.maxHeight);
    EXPECT_EQ (editor->getWidth(), limits.maxWidth);
    EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 10.0 / 9.0, 0.01);

    // The size the user sees is the size stored, in the manager and in the host's state.
    EXPECT_EQ (manager.editorWidth, editor->getWidth());
    EXPECT_EQ (manager.editorHeight, editor->getHeight());
    juce::XmlElement state ("state");
    manager.saveState (&state, false);
    EXPECT_EQ (state.getIntAttribute ("editor-width"), limits.maxWidth);
    EXPECT_EQ (state.getIntAttribute ("editor-height"), limits.maxHeight);

    // Also when a new stored size leaves the open editor at the size it already has.
    manager.setEditorSize (5000, 4500, true);
    EXPECT_EQ (editor->getHeight(), limits.maxHeight);
    EXPECT_EQ (manager.editorHeight, limits.maxHeight);
    EXPECT_EQ (manager.editorWidth, limits.maxWidth);
}

TEST_F (EditorWindow, BypassDarkensTheWorkAreaButNotTheHeader)
{
    open();
    const auto before = testing_support::saveScreenshot (*editor, "editor-plain");
    manager.setBypassActive (true);
    const auto after = testing_support::saveScreenshot (*editor, "editor-bypass");

    // At 810 high this row is 810 / 50 = 16, inside the header.
    const auto header = editor->getHeight() / 50;
    EXPECT_EQ (after.getPixelAt (5, header), before.getPixelAt (5, header));
    EXPECT_NE (after.getPixelAt (editor->getWidth() / 2, editor->getHeight() / 2),
               before.getPixelAt (editor->getWidth() / 2, editor->getHeight() / 2))
        << "the \"BYPASS ACTIVE\" text crosses the centre";
}

TEST_F (EditorWindow, AlertsAppearOverTheEditorAndNeverOverAClosedOne)
{
    open();
    manager.getAlertPresenter().showAlert (1, "Warm Keys", nullptr);
    ASSERT_TRUE (testing_support::pumpUntil ([this] {
        for (auto* child : editor->getChildren())
            if (dynamic_cast<juce::AlertWindow*> (child) != nullptr)
                return true;
        return false;
    }));

    // After the editor is deleted, an alert must not be shown, so its callback never runs in the
    // 100 pumped messages.
    window.clearContentComponent();
    editor.reset();
    bool answered = false;
    manager.getAlertPresenter().showAlert (1, "Warm Keys", [&] (int) { answered = true; });
    testing_support::pumpMessages (100);
    EXPECT_FALSE (answered);
}
