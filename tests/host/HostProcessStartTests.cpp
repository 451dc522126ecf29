#include "host/FramedEditor.h"
#include "host/HostedEditor.h"
#include "host/HostedPlugin.h"
#include "host/ProcessStarts.h"
#include "x11/X11Probe.h"
#include <gtest/gtest.h>

// The plug-in starts no process inside its host. When the last instance goes, the module shuts
// its GUI down; the next editor starts it again, and the framework's look-ups of the desktop's
// theme and display scale used to run gsettings (and dconf, where installed) in the host for
// every such start, leaving a child behind whenever one took more than 200 ms.
TEST (HostedVst3Processes, EditorsOpenedEachTimeAfterTheModulesGuiWasShutDownStartNoProcessInTheHost)
{
    // Without the program those look-ups would start, starting none proves nothing.
    if (! juce::File ("/usr/bin/gsettings").existsAsFile())
        GTEST_SKIP() << "/usr/bin/gsettings is not installed (Debian's libglib2.0-bin, which scripts/setup.sh installs): "
                        "the module's GUI would start no process even where it may";

    // The framework looks the scale of each display up only where a work area is published.
    const x11probe::PublishedWorkArea workArea;
    ASSERT_TRUE (workArea.published);
    // The host's own GUI is up before the count starts.
    juce::Desktop::getInstance().getDisplays();
    HostRunLoop loop;
    constexpr int rounds = 4;
    const auto before = processesStartedByLoadedModules();

    for (int round = 0; round < rounds; ++round)
    {
        // Each round's instance is the only one: the module's GUI starts with it and shuts down
        // when it goes. Its editor is shown by JUCE's host and by a host of the test's own, in turn.
        HostedPlugin plugin;

        if (round % 2 == 0)
            const HostedEditorWindow shown (plugin.get(), HostedEditorWindow::Wait::untilShown);
        else
            const FramedEditor framed (plugin.get(), loop, {});
    }

    EXPECT_EQ (processesStartedByLoadedModules() - before, 0) << "processes the plug-in started in the host in " << rounds << " rounds";
}
