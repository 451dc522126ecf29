/*
 * Creates a fresh instance in either build and shows its whole editor as the stage's only child.
 * makeInstance chooses between a standalone holder that owns the processor and its editor, and a
 * bare processor whose editor the stage creates and owns. BuildScope swaps the application factory
 * pointer for as long as the instance is made and sized, and while an editor is opened, so the
 * instance sees the chosen build. In the standalone build editor points into the holder and
 * ownEditor stays empty; in the plug-in build both hold the same editor, and only then do
 * closeEditor and reopenEditor act.
 */
#include "KrEditorStage.h"
#include "app/KrProcessor.h"
#include "library/KrLibraryManager.h"

namespace
{
// Only its address matters: a non-null createInstance marks the build as standalone, and calling
// it yields no object.
juce::JUCEApplicationBase* noApplication() { return nullptr; }

// The program counts as standalone while an application object could be made: a host's
// plug-in is built with none.
struct BuildScope
{
    explicit BuildScope (KrEditorStage::Build build)
    {
        // The X connection is made as the program that this process is (its error handlers
        // depend on it), before the build is chosen.
        juce::Desktop::getInstance().getDisplays();
        juce::JUCEApplicationBase::createInstance = build == KrEditorStage::Build::standalone ? &noApplication : nullptr;
    }

    ~BuildScope() { juce::JUCEApplicationBase::createInstance = previous; }

    // This default initialiser runs before the constructor body, so previous holds the pointer
    // from before the swap; each scope restores what it found, which lets scopes nest.
    juce::JUCEApplicationBase::CreateInstanceFunction previous = juce::JUCEApplicationBase::createInstance;
};
} // namespace

KrManager& KrEditorStage::makeInstance (Build build, std::unique_ptr<KrStandaloneHolder>& holder,
                                        std::unique_ptr<KrProcessor>& processor)
{
    const BuildScope scope (build);

    if (build == Build::standalone)
    {
        holder = std::make_unique<KrStandaloneHolder>();
        return holder->getManager();
    }

    processor = std::make_unique<KrProcessor>();
    return processor->getManager();
}

// holder and processor are declared before manager, so both exist, still empty, when makeInstance
// fills one of them.
KrEditorStage::KrEditorStage (Build build, int width, int height)
    : manager (makeInstance (build, holder, processor))
{
    const BuildScope scope (build);
    manager.setEditorSize (width, height, build == Build::standalone);

    // A new instance lists its library on the pool; the stage shows the listing from the start.
    if (auto& library = manager.getLibraryManager(); library.isWaitingForFirstListing())
        library.rescanPresets();

    // The holder has already made its editor; the stage only adopts and shows it, and ownEditor
    // stays empty.
    if (holder != nullptr)
    {
        editor = holder->getEditor();
        addAndMakeVisible (*editor);
        setSize (editor->getWidth(), editor->getHeight());
    }
    else
    {
        reopenEditor();
    }
}

void KrEditorStage::reopenEditor()
{
    if (processor == nullptr)
        return;

    closeEditor();
    const BuildScope scope (Build::plugin);
    // The cast relies on createEditor returning a KrEditor.
    ownEditor.reset (static_cast<KrEditor*> (processor->createEditor()));
    editor = ownEditor.get();
    addAndMakeVisible (*editor);
    setSize (editor->getWidth(), editor->getHeight());
}

KrEditorStage::~KrEditorStage()
{
    closeEditor();

    // After closeEditor only the holder's editor can remain; it leaves the stage before the
    // holder, and the processor before that, are destroyed.
    if (editor != nullptr)
        removeChildComponent (editor);

    processor.reset();
    holder.reset();
}

juce::AudioProcessor& KrEditorStage::getProcessor() noexcept
{
    if (holder != nullptr)
        return holder->getProcessor();

    return *processor;
}

void KrEditorStage::closeEditor()
{
    if (ownEditor == nullptr)
        return;

    removeChildComponent (ownEditor.get());
    // The processor is told about the editor before it is deleted, in the order a host uses.
    processor->editorBeingDeleted (ownEditor.get());
    ownEditor.reset();
    editor = nullptr;
}

void KrEditorStage::setLook (juce::Colour background, juce::Colour main)
{
    auto& look = getManager().getLookManager();
    look.setColouForDestination (KrDestinationsColours::background, background);
    look.setColouForDestination (KrDestinationsColours::main, main);
}

void KrEditorStage::markPresetLoaded (const juce::String& name)
{
    juce::XmlElement state ("state");
    // A state with only the library manager's loadedPreset attribute sets the preset name and
    // nothing else.
    state.createNewChildElement ("libraryManager")->setAttribute ("loadedPreset", name);
    getManager().getLibraryManager().loadStateFromXml (&state, false);
}

void KrEditorStage::resized()
{
    if (editor != nullptr)
        editor->setBounds (getLocalBounds());
}
