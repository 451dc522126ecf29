#include "engine/tables/FactoryPresets.h"
#include "engine/tables/IdentifierStrings.h"
#include "standalone/StandaloneRun.h"
#include "support/HostileDocuments.h"
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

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
    if (! mountNamespacesWork())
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

namespace
{
// The processes a process has started and not yet reaped, running or ended, as "pid (name) state"
// each: what its threads list as their children.
juce::StringArray childrenOf (pid_t process)
{
    juce::StringArray children;

    for (const auto& task : juce::File ("/proc/" + juce::String (process) + "/task").findChildFiles (juce::File::findDirectories, false))
        children.addTokens (task.getChildFile ("children").loadFileAsString(), false);

    children.removeEmptyStrings();

    for (auto& child : children)
    {
        const auto stat = juce::File ("/proc/" + child + "/stat").loadFileAsString();
        child = stat.upToLastOccurrenceOf (")", true, false) + stat.fromLastOccurrenceOf (")", false, false).substring (0, 2);
    }

    return children;
}
} // namespace

// Where the X server does not say (no settings program runs here), the program asks the desktop's
// gsettings for its theme and its display's scale. A gsettings that never answers (put in place
// of the real one in a mount namespace of the program's own) is ended and waited for: once the
// window shows, the program has no child left, running or ended and unreaped.
TEST_F (StandaloneRun, ADesktopSettingsProgramThatNeverAnswersIsEndedAndLeavesNoChildBehind)
{
    if (! mountNamespacesWork() || ! juce::File ("/usr/bin/gsettings").existsAsFile())
        GTEST_SKIP() << "this machine lets no program mount a file of its own over /usr/bin/gsettings (it needs unshare -Urm, "
                        "and Debian's libglib2.0-bin, which scripts/setup.sh installs)";

    if (! juce::File ("/proc/thread-self/children").existsAsFile())
        GTEST_SKIP() << "this kernel does not list a process's children in /proc";

    const auto asked = home.get().getChildFile ("gsettings-asked.txt");
    const auto silent = home.get().getChildFile ("gsettings");
    ASSERT_TRUE (silent.replaceWithText ("#!/bin/sh\necho \"$*\" >>\"" + asked.getFullPathName() + "\"\nexec sleep 600\n", false, false, "\n"));
    ASSERT_TRUE (silent.setExecutePermission (true));
    // The script's $0 is the silent gsettings, $1 the program (start() adds its path last).
    launcher = { "/usr/bin/unshare", "-Urm", "/bin/sh", "-c", "mount --bind \"$0\" /usr/bin/gsettings || exit 1\nexec \"$1\"",
                 silent.getFullPathName() };
    // The program looks its display's scale up only where a work area is published.
    const x11probe::PublishedWorkArea workArea;
    ASSERT_TRUE (workArea.published);
    start (juce::XmlElement (KrIds::stateIdentifier));

    EXPECT_EQ (childrenOf (app.processId()).joinIntoString ("; ").toStdString(), "") << "children of the program left once its window showed";
    EXPECT_NE (quit(), nullptr);

    // A gsettings ended before it has written its question (on a machine busy enough to take
    // 200 ms to start one) leaves no sign that it ran: the test then shows nothing.
    if (asked.loadFileAsString().trim().isEmpty())
        GTEST_SKIP() << "no question of the program's reached the silent gsettings (the program asked none, or each one "
                        "was ended before it could write it)";
}

// Files in the library that never end (a link to /dev/zero), that block whoever opens them (a
// pipe) or that nest 30,000 levels deep: each is an unreadable preset, and the start completes.
// So it does with a preset whose description holds a processing instruction (on which the
// framework's parser looped for ever, at every start) and with files whose names are not UTF-8
// (Latin-1, Windows-1252, a lead byte at the end).
TEST_F (StandaloneRun, StartsWithEndlessBlockingDeeplyNestedAndOddFilesInItsLibrary)
{
    const auto presets = home.get().getChildFile ("Music/Quillon/Velamor/Presets");
    ASSERT_TRUE (presets.createDirectory());
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (presets.getChildFile ("Zero.krvl"), true));
    ASSERT_EQ (::mkfifo (presets.getChildFile ("Pipe.krvl").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_TRUE (presets.getChildFile ("Nested.krvl")
                     .replaceWithText ("<KrPresetTag name=\"Nested\">" + juce::String::repeatedString ("<n>", 30000)
                                       + juce::String::repeatedString ("</n>", 30000) + "</KrPresetTag>"));

    const std::string instruction = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<KrPresetTag name=\"Instruction\" author=\"\" "
                                    "favorite=\"0\">\r\n  <description>a<?p?>b</description>\r\n  <chordsModel/>\r\n</KrPresetTag>\r\n";

    for (const std::string name : { "Instruction.krvl", "Caf\xe9.krvl", "Price 100\x80.krvl", "Broken\xf1" })
    {
        const auto path = presets.getFullPathName().toStdString() + "/" + name;
        const auto fd = ::open (path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE (fd, 0) << name;
        EXPECT_EQ (::write (fd, instruction.data(), instruction.size()), (ssize_t) instruction.size());
        ::close (fd);
    }

    start (juce::XmlElement (KrIds::stateIdentifier));
    EXPECT_NE (quit(), nullptr) << "no settings file written on quit";
}

// A settings file with processing instructions in it is read as XML reads it.
TEST_F (StandaloneRun, ReadsASettingsFileWithAnInstructionInIt)
{
    start ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + KrIds::stateIdentifier + " e-width=\"1000\" e-height=\"900\"><a><?p?>y</a><?q?></"
           + KrIds::stateIdentifier + ">");
    EXPECT_EQ (shot.width, 1000);
    EXPECT_EQ (shot.height, 900);
    EXPECT_NE (quit(), nullptr);
}

// A settings file nested 100,000 levels deep is left unread: the program starts at its defaults.
TEST_F (StandaloneRun, StartsAtItsDefaultsWithADeeplyNestedSettingsFile)
{
    start ("<" + KrIds::stateIdentifier + " e-width=\"1000\" e-height=\"900\">" + juce::String::repeatedString ("<n>", 100000)
           + juce::String::repeatedString ("</n>", 100000) + "</" + KrIds::stateIdentifier + ">");
    EXPECT_EQ (shot.width, 900);
    EXPECT_EQ (shot.height, 810);
    EXPECT_NE (quit(), nullptr);
}

// A default look file of text and elements side by side, within the size of a document but not
// its nodes, is refused at once: the program starts in the factory look (its window showed after
// minutes, at every start, while the tree was built, and then in the file's colours).
TEST_F (StandaloneRun, StartsPromptlyInTheFactoryLookWithADefaultLookOfTooManyNodes)
{
    const auto lookFile = home.get().getChildFile (".config/Quillon/Velamor/lookDefault.krLook");
    ASSERT_TRUE (lookFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (lookFile.replaceWithText ("<" + KrIds::stateIdentifier + "><lookDefault backgroundColour=\"ff102030\" mainColour=\"ff405060\"/>"
                                           + juce::String (testing_support::textAndElementsSideBySide (99990)) + "</"
                                           + KrIds::stateIdentifier + ">"));

    // Ready once the work area shows in the factory colours.
    start (juce::XmlElement (KrIds::stateIdentifier));
    EXPECT_NE (quit(), nullptr);
}

namespace
{
// An X display that takes connections and never answers them, as a frozen X server or a lost
// forwarded display does: a program connecting to it waits in its start for ever.
class SilentDisplay
{
public:
    SilentDisplay()
    {
        server = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

        // A display number of the abstract namespace the X library tries first, away from the
        // numbers the test servers take.
        for (int candidate = 4000; server >= 0 && candidate < 5000 && number < 0; ++candidate)
        {
            const auto path = "/tmp/.X11-unix/X" + std::to_string (candidate);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            std::memcpy (address.sun_path + 1, path.data(), path.size());
            const auto length = (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + path.size());

            if (::bind (server, reinterpret_cast<const sockaddr*> (&address), length) == 0 && ::listen (server, 4) == 0)
                number = candidate;
        }
    }

    ~SilentDisplay()
    {
        for (auto fd : { connection, server })
            if (fd >= 0)
                ::close (fd);
    }

    juce::String name() const { return ":" + juce::String (number); }
    bool isOpen() const { return number >= 0; }

    // Waits for a program to connect, up to the limit.
    bool waitForConnection (int timeoutMilliseconds)
    {
        pollfd waiting { server, POLLIN, 0 };

        if (::poll (&waiting, 1, timeoutMilliseconds) != 1)
            return false;

        connection = ::accept4 (server, nullptr, nullptr, SOCK_CLOEXEC);
        return connection >= 0;
    }

private:
    int server = -1, connection = -1, number = -1;
};
} // namespace

// A quit signal that comes while the start is stalled (here on a display that never answers)
// ends the program: no message loop runs yet to read the handler's notice.
TEST_F (StandaloneRun, AQuitSignalEndsAStartStalledOnADisplayThatNeverAnswers)
{
    for (const auto signalNumber : { SIGTERM, SIGINT })
    {
        SCOPED_TRACE (signalNumber);
        SilentDisplay display;
        ASSERT_TRUE (display.isOpen());
        ProgramProcess program;
        ASSERT_TRUE (program.start ({ VELAMOR_STANDALONE_PATH }, { "HOME=" + home.get().getFullPathName(), "DISPLAY=" + display.name() },
                                    home / "stalled-stderr.txt"));
        ASSERT_TRUE (display.waitForConnection (startLimit)) << program.describe();

        ASSERT_TRUE (program.signal (signalNumber));
        ASSERT_TRUE (program.waitForExit (quitLimit)) << "the stalled start did not end: " << program.describe();
        EXPECT_EQ (program.endingSignal(), signalNumber);
    }
}

namespace
{
// Whether a process catches or ignores a signal, as the kernel lists it in /proc/<pid>/status
// ("SigCgt", "SigIgn": masks in hexadecimal, bit n - 1 for signal n).
bool signalIsIn (pid_t process, const char* mask, int signalNumber)
{
    const auto lines = juce::StringArray::fromLines (juce::File ("/proc/" + juce::String (process) + "/status").loadFileAsString());

    for (const auto& line : lines)
        if (line.startsWith (juce::String (mask) + ":"))
            return ((line.fromFirstOccurrenceOf (":", false, false).trim().getHexValue64() >> (signalNumber - 1)) & 1) != 0;

    return false;
}
} // namespace

// A program started with SIGINT ignored (in the background of a script, say) keeps ignoring it
// while its start is stalled; SIGTERM still ends it.
TEST_F (StandaloneRun, AStalledStartThatBeganWithInterruptIgnoredIgnoresItAndStillEndsOnTerminate)
{
    SilentDisplay display;
    ASSERT_TRUE (display.isOpen());
    ProgramProcess program;
    ASSERT_TRUE (program.start ({ "/bin/sh", "-c", "trap '' INT\nexec \"$0\"", VELAMOR_STANDALONE_PATH },
                                { "HOME=" + home.get().getFullPathName(), "DISPLAY=" + display.name() }, home / "stalled-stderr.txt"));
    ASSERT_TRUE (display.waitForConnection (startLimit)) << program.describe();
    ASSERT_TRUE (signalIsIn (program.processId(), "SigCgt", SIGINT)) << "the program does not catch SIGINT while it starts";

    // Handled once the program no longer catches it.
    ASSERT_TRUE (program.signal (SIGINT));
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return ! signalIsIn (program.processId(), "SigCgt", SIGINT) || ! program.isRunning(); },
                                             quitLimit));
    ASSERT_TRUE (program.isRunning()) << "SIGINT ended the stalled start: " << program.describe();
    EXPECT_TRUE (signalIsIn (program.processId(), "SigIgn", SIGINT));

    ASSERT_TRUE (program.signal (SIGTERM));
    ASSERT_TRUE (program.waitForExit (quitLimit)) << "the stalled start did not end: " << program.describe();
    EXPECT_EQ (program.endingSignal(), SIGTERM);
}
