#pragma once

#include "app/standalone/KrStandaloneHolder.h"
#include "ui/shell/KrEditor.h"

// The whole editor of a fresh program instance, as the standalone program shows it (a device
// holder owns the processor and the editor) or as a host shows the plug-in's, at a given size
// and look. The picture tool renders it; tests and benchmarks drive it.
class KrEditorStage : public juce::Component
{
public:
    enum class Build
    {
        standalone,
        plugin
    };

    // The editor asks for this size; the display's limits apply.
    KrEditorStage (Build build, int width, int height);
    ~KrEditorStage() override;

    KrEditor& getEditor() noexcept { return *editor; }
    KrManager& getManager() noexcept { return manager; }
    // Null in the plug-in.
    KrStandaloneHolder* getHolder() noexcept { return holder.get(); }
    // The instance's processor, as the host or the standalone program's player runs it.
    juce::AudioProcessor& getProcessor() noexcept;

    // Both look colours at once, as a look file or the colour bar sets them.
    void setLook (juce::Colour background, juce::Colour main);
    // Marks a preset as loaded without loading it.
    void markPresetLoaded (const juce::String& name);

    // Plug-in: closes the editor as a host does, keeping the processor, and opens a new one.
    void closeEditor();
    void reopenEditor();
    bool hasEditor() const noexcept { return editor != nullptr; }

    void resized() override;

private:
    std::unique_ptr<KrStandaloneHolder> holder;
    std::unique_ptr<KrProcessor> processor;
    static KrManager& makeInstance (Build, std::unique_ptr<KrStandaloneHolder>&, std::unique_ptr<KrProcessor>&);
    std::unique_ptr<KrEditor> ownEditor;
    KrEditor* editor = nullptr;
    KrManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrEditorStage)
};
