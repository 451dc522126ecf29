#pragma once

#include "KrEditorStage.h"
#include "PagesTestSupport.h"
#include "support/ImageChecks.h"

namespace editor_testing
{
using pages_testing::alertButton;
using pages_testing::openAlert;
using testing_support::GuiWindow;
using Build = KrEditorStage::Build;

// The whole editor of a fresh program instance in a real window: as the plug-in's editor, or
// the standalone program's with its device holder. Each test leaves no default look behind.
class EditorFixture : public ::testing::Test
{
protected:
    ~EditorFixture() override { close(); }

    void open (Build build = Build::plugin, int width = 900, int height = 810)
    {
        close();
        stage = std::make_unique<KrEditorStage> (build, width, height);
        defaultLookFile = manager().getLookManager().getDefaultLookFile();
        shown = std::make_unique<GuiWindow> (*stage);
        shown->window.toFront (true);
        testing_support::pumpMessages (30);
    }

    void close()
    {
        shown.reset();
        stage.reset();
        testing_support::pumpMessages (20);
        defaultLookFile.deleteFile();
    }

    KrEditor& editor() { return stage->getEditor(); }
    KrManager& manager() { return stage->getManager(); }
    KrLookManager& look() { return manager().getLookManager(); }

    void setLook (juce::Colour background, juce::Colour main) { stage->setLook (background, main); }

    // Answers the alert open over the editor with its button of that text.
    bool answerAlert (const juce::String& button)
    {
        auto* alert = openAlert (editor());
        auto* target = alert != nullptr ? alertButton (*alert, button) : nullptr;

        if (target == nullptr)
            return false;

        shown->click (*target);
        return testing_support::pumpUntil ([this] { return openAlert (editor()) == nullptr; });
    }

    juce::Image snapshot() { return editor().createComponentSnapshot (editor().getLocalBounds(), true, 1.0f); }

    std::unique_ptr<KrEditorStage> stage;
    std::unique_ptr<GuiWindow> shown;
    juce::File defaultLookFile;
};
} // namespace editor_testing
