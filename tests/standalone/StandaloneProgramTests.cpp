#include "engine/tables/FactoryPresets.h"
#include "engine/tables/IdentifierStrings.h"
#include "standalone/StandaloneRun.h"
#include <cstdlib>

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

// A disk that fills up while the first start installs the factory presets: a file system of
// 2 MB (a tmpfs over the presets folder, mounted in a mount namespace of the program's own) holds
// about 13 of the 58. The program names the folder and the reason, and runs on; the next start, with
// room again, writes the missing presets and leaves the one the user changed meanwhile.
TEST_F (StandaloneRun, ADiskThatFillsDuringTheFirstStartIsReportedAndTheNextStartCompletesTheFactoryPresets)
{
    if (std::system ("unshare -Urm mount -t tmpfs tmpfs /mnt >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "this machine lets no program mount a small file system of its own (unshare -Urm)";

    const auto presets = home.get().getChildFile ("Music/Quillon/Velamor/Presets");
    ASSERT_TRUE (presets.createDirectory());
    // The script's $0 is the presets folder, $1 the program (start() adds its path last).
    launcher = { "/usr/bin/unshare", "-Urm", "/bin/sh", "-c",
                 "mount -t tmpfs -o size=2m tmpfs \"$0\" || exit 1\n"
                 "\"$1\"\n"
                 "mount -o remount,size=32m \"$0\" || exit 1\n"
                 "exec \"$1\"",
                 presets.getFullPathName() };
    start (juce::XmlElement (KrIds::stateIdentifier));

    // The presets as the program sees them, in its own mount namespace.
    const auto factory = juce::File ("/proc/" + juce::String (app.processId()) + "/root" + presets.getFullPathName()).getChildFile ("Factory");
    const auto presetFiles = [&] { return factory.findChildFiles (juce::File::findFiles, false, "*.krvl"); };
    const auto firstErrors = app.standardErrorTail();
    EXPECT_TRUE (firstErrors.contains ("could not install the factory presets into " + presets.getChildFile ("Factory").getFullPathName()
                                       + ": No space left on device"))
        << firstErrors;
    const auto installed = presetFiles();
    EXPECT_GT (installed.size(), 0);
    EXPECT_LT (installed.size(), tables::numFactoryPresets);

    ASSERT_FALSE (installed.isEmpty());
    const auto changed = installed.getFirst().getFileName();
    ASSERT_TRUE (factory.getChildFile (changed).replaceWithText ("changed by the user"));

    // The user closes the program and starts it again: the script's process becomes the second
    // program. Its window may get the first one's identifier again, so the sign that it runs is
    // its having finished what the first start left (the install's mark is gone).
    ASSERT_TRUE (x11probe::requestClose (currentWindow()));
    const auto processName = juce::File ("/proc/" + juce::String (app.processId()) + "/comm");
    const auto unfinishedMark = factory.getChildFile (".install-unfinished");
    ASSERT_TRUE (unfinishedMark.existsAsFile());
    ASSERT_TRUE (testing_support::pumpUntil ([&] {
                     return (processName.loadFileAsString().trim() == "Velamor" && ! unfinishedMark.exists() && showsTheWorkArea (screen()))
                            || ! app.isRunning();
                 },
                                             startLimit)
                 && app.isRunning())
        << whatWasSeen ("the program did not start again");

    EXPECT_EQ (presetFiles().size(), tables::numFactoryPresets);
    EXPECT_EQ (factory.getChildFile (changed).loadFileAsString(), "changed by the user");
    EXPECT_FALSE (app.standardErrorTail().fromFirstOccurrenceOf (firstErrors, false, false).contains ("could not install"))
        << app.standardErrorTail();

    EXPECT_TRUE (x11probe::requestClose (currentWindow()));
    endsCleanly();
}
