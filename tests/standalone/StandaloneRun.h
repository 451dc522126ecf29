#pragma once

#include "support/TestSupport.h"
#include "x11/X11Probe.h"
#include <gtest/gtest.h>

namespace standalone_testing
{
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

constexpr auto editorBackground = 0x060909u;
constexpr auto editorMain = 0x00F0FFu;

// The editor has painted its work area in the factory look: mostly background, with lines and
// icons in the main colour.
inline bool showsTheWorkArea (const x11probe::Capture& capture)
{
    const auto& p = capture.pixels;
    return ! p.empty() && std::count (p.begin(), p.end(), editorMain) > 100
           && std::count (p.begin(), p.end(), editorBackground) > (long) p.size() / 4;
}

// The standalone program run with a home folder of its own and a given settings file.
struct StandaloneRun : ::testing::Test
{
    testing_support::ScratchFolder home;
    juce::ChildProcess app;
    unsigned long window = 0;
    x11probe::Capture shot;

    juce::File settingsFile() const { return settingsFileIn (home.get()); }

    void start (const juce::XmlElement& settings)
    {
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (settings.writeTo (settingsFile()));

        x11probe::prepareCloseProtocol();
        ASSERT_TRUE (app.start (juce::StringArray { "/usr/bin/env", "HOME=" + home.get().getFullPathName(),
                                                    VELAMOR_STANDALONE_PATH },
                                0));

        // The window is found again each time: the program replaces its first one when it
        // switches title bars. It is ready once the editor has painted its work area.
        ASSERT_TRUE (testing_support::pumpUntil ([&] {
            window = x11probe::findWindow ("Velamor");
            shot = x11probe::capture (window);
            return showsTheWorkArea (shot);
        },
                                                 30000))
            << "the standalone window never showed its editor";
    }

    // Closes the window as a window manager would and reads the settings written on quit.
    std::unique_ptr<juce::XmlElement> quit()
    {
        settingsFile().deleteFile();
        EXPECT_TRUE (x11probe::requestClose (window));
        EXPECT_TRUE (app.waitForProcessToFinish (20000)) << "the program did not quit";
        EXPECT_EQ (app.getExitCode(), 0u);
        return juce::parseXML (settingsFile());
    }
};
} // namespace standalone_testing
