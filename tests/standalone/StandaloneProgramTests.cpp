#include "engine/tables/IdentifierStrings.h"
#include "standalone/StandaloneRun.h"

using namespace standalone_testing;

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
    auto* map = settings.createNewChildElement ("state")->createNewChildElement ("midiMappings")->createNewChildElement ("midiMappings")->createNewChildElement ("Map");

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
