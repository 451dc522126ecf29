#include "host/HostedEditor.h"
#include "host/HostedPlugin.h"
#include <gtest/gtest.h>

TEST (HostedEditorInput, OpensAtItsDefaultSizeInTheHostsWindow)
{
    HostedPlugin plugin;
    HostedEditorWindow shown (plugin.get());
    EXPECT_EQ (shown.editor().getWidth(), 900);
    EXPECT_EQ (shown.editor().getHeight(), 810);
    // The plug-in's own window is embedded and painted: the middle of the editor is not the
    // host window's black.
    EXPECT_NE (shown.pixelAt ({ 450, 400 }), juce::Colours::black);
}
