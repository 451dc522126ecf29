#include "x11/X11Probe.h"
#include "engine/tables/IdentifierStrings.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

namespace
{
juce::File settingsFileIn (const juce::File& home)
{
    return home.getChildFile (".config/Quillon/Velamor/state.krx");
}

juce::Image toImage (const x11probe::Capture& capture)
{
    juce::Image image (juce::Image::RGB, capture.width, capture.height, false);
    for (int y = 0; y < capture.height; ++y)
        for (int x = 0; x < capture.width; ++x)
            image.setPixelAt (x, y, juce::Colour (0xff000000 | capture.pixels[(size_t) (y * capture.width + x)]));
    return image;
}

void saveScreenshot (const juce::Image& image, const juce::String& name)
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
bool showsTheWorkArea (const x11probe::Capture& capture)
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
                                                    VELAMOR_STANDALONE_PATH }, 0));

        // The window is found again each time: the program replaces its first one when it
        // switches title bars. It is ready once the editor has painted its work area.
        ASSERT_TRUE (testing_support::pumpUntil ([&]
        {
            window = x11probe::findWindow ("Velamor");
            shot = x11probe::capture (window);
            return showsTheWorkArea (shot);
        }, 30000)) << "the standalone window never showed its editor";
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
}

TEST_F (StandaloneRun, StartsWithoutASoundCardShowsItsWindowAndWritesItsSettingsOnQuit)
{
    juce::XmlElement settings (KrIds::stateIdentifier);
    settings.setAttribute ("e-width", 1000);
    settings.setAttribute ("e-height", 900);
    start (settings);
    saveScreenshot (toImage (shot), "standalone-window");

    EXPECT_EQ (shot.width, 1000);
    EXPECT_EQ (shot.height, 900);
    const auto blackPixels = std::count (shot.pixels.begin(), shot.pixels.end(), 0u);
    EXPECT_LT (blackPixels, (long) shot.pixels.size() / 10) << "the window is blank";

    const auto written = quit();
    ASSERT_NE (written, nullptr) << "no settings file written on quit";
    EXPECT_TRUE (written->hasTagName (KrIds::stateIdentifier));
    EXPECT_EQ (written->getIntAttribute ("e-width"), 1000);
    EXPECT_EQ (written->getIntAttribute ("e-height"), 900);
    ASSERT_NE (written->getChildByName ("Settings"), nullptr);
    EXPECT_NE (written->getChildByName ("Settings")->getChildByName ("Midi"), nullptr);
    EXPECT_NE (written->getChildByName ("state"), nullptr);
}

// The settings file keeps the MIDI mappings one level deeper than the host state: "state" >
// "midiMappings" > "midiMappings" > "Map" > "M". What the program reads there is outside input.
TEST_F (StandaloneRun, KeepsItsMidiMappingsInTheSettingsFile)
{
    juce::XmlElement settings (KrIds::stateIdentifier);
    auto* map = settings.createNewChildElement ("state")->createNewChildElement ("midiMappings")
                    ->createNewChildElement ("midiMappings")->createNewChildElement ("Map");

    for (auto [name, cc] : std::initializer_list<std::pair<const char*, const char*>> {
             { "undo", "21" }, { "gospel", "5" }, { "Root", "200" }, { "NoSuchControl", "7" }, { "redo", "x" } })
    {
        auto* entry = map->createNewChildElement ("M");
        entry->setAttribute ("name", name);
        entry->setAttribute ("cc", cc);
    }

    start (settings);
    const auto written = quit();
    ASSERT_NE (written, nullptr) << "no settings file written on quit";
    const auto* state = written->getChildByName ("state");
    ASSERT_NE (state, nullptr);
    const auto* outer = state->getChildByName ("midiMappings");
    ASSERT_NE (outer, nullptr);
    const auto* inner = outer->getChildByName ("midiMappings");
    ASSERT_NE (inner, nullptr);
    ASSERT_EQ (inner->getNumChildElements(), 1);
    const auto* writtenMap = inner->getChildByName ("Map");
    ASSERT_NE (writtenMap, nullptr);

    juce::StringArray entries;
    for (auto* m : writtenMap->getChildIterator())
        entries.add (m->getTagName() + ":" + m->getStringAttribute ("name") + "=" + m->getStringAttribute ("cc"));

    EXPECT_EQ (entries, (juce::StringArray { "M:gospel=5", "M:undo=21" }));
}
