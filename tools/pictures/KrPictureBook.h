#pragma once

#include "KrPictureLook.h"
#include <functional>
#include <vector>

// The pictures the picture tool renders. Each one builds a component tree in a look, is put on
// the screen as a top-level window (so pop-ups it opens become its children and show in the
// picture), is brought into its state, and is then snapshot to "<name>-<look>.png".
//
// To add a page or the whole editor, append a KrPicture to the list in KrPictureBook.cpp. A
// picture of something that needs a program instance returns a component that owns one.
struct KrPicture
{
    juce::String name;

    // Builds the tree at its picture size, already in the look's colours.
    std::function<std::unique_ptr<juce::Component> (const KrPictureLook&)> create;

    // Runs once the tree is on screen: open a list, start an edit, point at a row. The tool
    // lets the message loop run before and after, so asynchronous pop-ups have appeared.
    std::function<void (juce::Component&)> stage;
};

const std::vector<KrPicture>& pictureBook();
