#pragma once

#include <JuceHeader.h>

// Hands a file to the operating system's drag and drop while the mouse drags something out of
// the editor window: a pad's chord, or the captured MIDI.
//
// The file is written once, when the operating-system drag starts: X11 keeps delivering mouse
// events to the window during the drag, and rewriting the file on each of them would delete
// and rewrite it while the drop target reads it. Further drag events start nothing until the
// running drag has ended (its completion re-arms the drag), and a drag that could not start
// re-arms at once.
class KrExternalFileDrag
{
public:
    // Writes the file to hand over and returns it; an empty file when nothing could be written
    // (nothing is dragged then).
    using FileWriter = std::function<juce::File()>;

    // Starts the operating-system drag of the files with the source component; calls the
    // completion when the drag has ended; false when no drag started. The default is
    // juce::DragAndDropContainer::performExternalDragDropOfFiles (moving not allowed); tests
    // put a recorder here.
    using DragStarter = std::function<bool (const juce::StringArray& files, juce::Component& source,
                                            std::function<void()> onFinished)>;

    KrExternalFileDrag();

    // From the source's mouseDrag while the pointer is outside the window: when armed, writes
    // the file and starts the drag.
    void dragOutside (juce::Component& source, const FileWriter& writeFile);

    bool isArmed() const noexcept { return armed; }

    DragStarter startDrag;

private:
    bool armed = true;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true); // gone with this object

    JUCE_DECLARE_NON_COPYABLE (KrExternalFileDrag)
};
