/*
 * Lets only one operating-system file drag run at a time: armed stays cleared from a started drag
 * until its completion, and is set again at once if no drag started.
 */
#include "ui/workarea/KrExternalFileDrag.h"

KrExternalFileDrag::KrExternalFileDrag()
    : startDrag ([] (const juce::StringArray& files, juce::Component& source, std::function<void()> onFinished) {
          return juce::DragAndDropContainer::performExternalDragDropOfFiles (files, false, &source, std::move (onFinished));
      })
{
}

void KrExternalFileDrag::dragOutside (juce::Component& source, const FileWriter& writeFile)
{
    if (! armed)
        return;

    const auto file = writeFile();

    if (file == juce::File())
        return;

    armed = false;

    // The drag may end after its source is gone.
    auto rearm = [this, token = std::weak_ptr<bool> (alive)] {
        // The weak pointer expires with alive, so a completion arriving after destruction changes
        // nothing.
        if (token.lock() != nullptr)
            armed = true;
    };

    if (! startDrag ({ file.getFullPathName() }, source, rearm))
        armed = true;
}
