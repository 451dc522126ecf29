#pragma once

#include "standalone/ProgramProcess.h"
#include "support/TestSupport.h"
#include "x11/EditorPoints.h"
#include "x11/ScreenWaits.h"
#include "x11/X11Probe.h"
#include "x11/XdoTool.h"
#include <cstdlib>
#include <gtest/gtest.h>

namespace standalone_testing
{
using editor_points::showsTheWorkArea;

inline juce::File settingsFileIn (const juce::File& home)
{
    return home.getChildFile (".config/Quillon/Velamor/state.krx");
}

inline juce::Image toImage (const x11probe::Capture& capture)
{
    juce::Image image (juce::Image::RGB, capture.width, capture.height, false);
    for (int y = 0; y < capture.height; ++y)
        for (int x = 0; x < capture.width; ++x)
            image.setPixelAt (x, y, juce::Colour (0xff000000 | capture.pixels[(size_t) (y * capture.width + x)]));
    return image;
}

inline void saveScreenshot (const juce::Image& image, const juce::String& name)
{
    auto file = testing_support::screenshotFolder().getChildFile (name + ".png");
    file.deleteFile();
    if (auto stream = file.createOutputStream())
        juce::PNGImageFormat().writeImageToStream (image, *stream);
}

// Whether a program may mount file systems in a mount namespace of its own on this machine.
inline bool mountNamespacesWork()
{
    return std::system ("unshare -Urm mount -t tmpfs tmpfs /mnt >/dev/null 2>&1") == 0;
}

// How long the tests wait for the program at the most: generous, so that the waits hold on a
// loaded machine and in the sanitizer builds, whose programs run many times slower. A passing test
// never waits them out: each wait ends as soon as its condition holds.
constexpr int startLimit = 120000, quitLimit = 60000;

// The standalone program run with a home folder of its own and a given settings file. What it
// writes to its standard error is kept, and printed with the display's windows when a wait fails.
struct StandaloneRun : ::testing::Test
{
    testing_support::ScratchFolder home;
    ProgramProcess app;
    unsigned long window = 0;
    x11probe::Capture shot;

    juce::File settingsFile() const { return settingsFileIn (home.get()); }

    // What starts the program, when not the test itself (its path is appended to these arguments).
    juce::StringArray launcher;

    void start (const juce::XmlElement& settings, const juce::StringArray& environment = {})
    {
        start (settings.toString(), environment);
    }

    // With the settings file's text as given.
    void start (const juce::String& settingsText, const juce::StringArray& environment = {})
    {
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (settingsFile().replaceWithText (settingsText));

        x11probe::prepareCloseProtocol();
        xdotool::parkPointer();
        auto variables = environment;
        variables.add ("HOME=" + home.get().getFullPathName());
        auto arguments = launcher;
        arguments.add (VELAMOR_STANDALONE_PATH);
        ASSERT_TRUE (app.start (arguments, variables, home / "stderr.txt"));

        // It is ready once the editor has painted its work area.
        ASSERT_TRUE (testing_support::pumpUntil ([&] {
                         shot = screen();
                         return showsTheWorkArea (shot) || ! app.isRunning();
                     },
                                                 startLimit)
                     && app.isRunning())
            << whatWasSeen ("the standalone window never showed its editor");
    }

    // The program's window as it is now. The program replaces its first window when it switches
    // title bars, so the window is found again each time a test uses it.
    unsigned long currentWindow()
    {
        if (const auto found = x11probe::findWindow ("Velamor"))
            window = found;

        return window;
    }

    x11probe::Capture screen() { return x11probe::capture (currentWindow()); }

    // What a failed wait prints: the program's state, the windows on the display, what the
    // program wrote to its standard error and where a picture of its window was saved.
    std::string whatWasSeen (const std::string& failure)
    {
        const auto picture = "failed-" + juce::String (juce::Time::currentTimeMillis());

        if (const auto now = screen(); now.width > 0)
            saveScreenshot (toImage (now), picture);

        return failure + "\n" + app.describe().toStdString() + "\nwhat the window showed: "
               + testing_support::screenshotFolder().getChildFile (picture + ".png").getFullPathName().toStdString()
               + "\nwindows:\n" + x11probe::describeWindows() + "the program's standard error:\n"
               + app.standardErrorTail().toStdString();
    }

    // Waits for the program to end; true when it ended with status 0.
    bool endsCleanly()
    {
        if (! app.waitForExit (quitLimit))
        {
            ADD_FAILURE() << whatWasSeen ("the program did not quit");
            return false;
        }

        EXPECT_EQ (app.exitCode(), 0) << whatWasSeen ("the program did not end cleanly");
        return app.exitCode() == 0;
    }

    // Closes the window as a window manager would and reads the settings written on quit.
    std::unique_ptr<juce::XmlElement> quit()
    {
        settingsFile().deleteFile();
        EXPECT_TRUE (x11probe::requestClose (currentWindow()));
        endsCleanly();
        return juce::parseXML (settingsFile());
    }

    // Waits on the screen, with the program's message thread asleep as its sign of being idle.
    const x11probe::ScreenWaits waits { [this] { return screen(); }, [] (int milliseconds) { juce::Thread::sleep (milliseconds); },
                                        [this] { return app.mainThreadSleeps(); } };
};
} // namespace standalone_testing
