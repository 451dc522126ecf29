#include "engine/tables/IdentifierStrings.h"
#include "standalone/StandaloneRun.h"
#include "x11/EditorPoints.h"
#include "x11/XdoTool.h"
#include <csignal>

using namespace standalone_testing;

// The running standalone program used with real X input (xdotool), at its default size of
// 900 x 810, judged by its screen, the files it writes and the MIDI it sends.
namespace
{
namespace at = editor_points;
using P = juce::Point<int>;

// Notes arriving at a MIDI input of this test's own, which the program can choose as its output.
struct VirtualMidiInput : juce::MidiInputCallback
{
    static constexpr const char* name = "Velamor test input";

    VirtualMidiInput() : input (juce::MidiInput::createNewDevice (name, this))
    {
        if (input != nullptr)
            input->start();
    }

    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        if (message.isNoteOn())
            ++notesOn;
    }

    std::unique_ptr<juce::MidiInput> input;
    std::atomic<int> notesOn { 0 };
};

struct StandaloneInput : StandaloneRun
{
    void SetUp() override
    {
        if (! xdotool::available())
            GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh installs it)";
    }

    void startAtDefaultSize (juce::XmlElement settings = juce::XmlElement (KrIds::stateIdentifier))
    {
        settings.setAttribute ("e-width", 900);
        settings.setAttribute ("e-height", 810);
        start (settings);
    }

    // Real input; returns once the program has handled it (idle, its window still).
    void click (P point, int repeat = 1)
    {
        xdotool::moveTo (currentWindow(), point.x, point.y);
        xdotool::click (1, repeat);
        xdotool::parkPointer();
        waits.settled();
    }

    void key (const std::string& keys)
    {
        xdotool::key (keys);
        waits.settled();
    }

    bool clickChanges (P point, x11probe::Area area)
    {
        const auto before = waits.settled();
        click (point);
        return waits.changesFrom (before, area);
    }

    juce::File defaultLookFile() const { return settingsFile().getSiblingFile ("lookDefault.krLook"); }
};
} // namespace

TEST_F (StandaloneInput, ClickedPadsSendTheirChordsToTheChosenMidiOutput)
{
    if (! juce::File ("/dev/snd/seq").exists())
        GTEST_SKIP() << "this machine has no ALSA sequencer (/dev/snd/seq), so no virtual MIDI port can take the "
                        "program's output; the hosted plug-in's pads are checked through the host instead";

    VirtualMidiInput listener;
    ASSERT_NE (listener.input, nullptr) << "no virtual MIDI input could be made";
    juce::XmlElement settings (KrIds::stateIdentifier);
    auto* outputs = settings.createNewChildElement ("Settings")->createNewChildElement ("Midi")->createNewChildElement ("Outputs");
    outputs->setAttribute ("output-device", VirtualMidiInput::name);
    outputs->setAttribute ("output-channel", 1);
    startAtDefaultSize (settings);

    click (at::pad1);
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return listener.notesOn >= 3; }, 30000)) << whatWasSeen ("no chord arrived");
    quit();
}

// Every page opens and closes; Escape closes the colour picker; the program quits cleanly with
// a page open.
TEST_F (StandaloneInput, EveryPageOpensAndClosesAndTheProgramQuitsWithOneOpen)
{
    startAtDefaultSize();
    const auto start = waits.settled();
    const struct
    {
        const char* page;
        P open, close;
        x11probe::Area covered;
    } cases[] {
        { "settings", at::settingsButton, at::settingsClose, at::header },
        { "info", at::infoButton, at::infoClose, at::header },
        { "sound", at::soundButton, at::outsideTheSoundCard, at::header },
        { "colour bar", at::colourBarButton, at::colourBarButton, at::colourBar },
        { "save", at::saveButton, at::saveButton, at::workArea },
        { "browser", at::presetName, at::browserClose, at::workArea },
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (clickChanges (c.open, c.covered)) << whatWasSeen (c.page + std::string (" did not open"));
        click (c.close);
        EXPECT_TRUE (waits.returnsTo (start, c.covered)) << whatWasSeen (c.page + std::string (" did not close"));
    }

    click (at::colourBarButton);
    const auto withoutPicker = waits.settled();
    EXPECT_TRUE (clickChanges (at::backgroundColour, at::workArea)) << whatWasSeen ("the picker did not open");
    waits.settled(); // the picker takes the keyboard focus once it is up
    key ("Escape");
    EXPECT_TRUE (waits.returnsTo (withoutPicker, at::workArea)) << whatWasSeen ("Escape left the picker open");

    click (at::backgroundColour);
    click (at::settingsButton);
    EXPECT_NE (quit(), nullptr) << "no settings written on quit";
}

TEST_F (StandaloneInput, AColourSetAsTheDefaultSkinIsWrittenToTheLookFile)
{
    startAtDefaultSize();
    ASSERT_TRUE (clickChanges (at::colourBarButton, at::colourBar)) << whatWasSeen ("the colour bar did not open");
    click (at::diceColours);
    const auto beforeAlert = waits.settled();
    click (at::setAsDefault);
    ASSERT_TRUE (waits.changesFrom (beforeAlert, at::workArea)) << whatWasSeen ("no alert asked");
    waits.settled(); // the alert takes the keyboard focus once it is up
    key ("Return");  // the alert's first button: "YES"
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return defaultLookFile().existsAsFile(); }, 30000))
        << whatWasSeen ("no default look file written");
    const auto look = juce::parseXML (defaultLookFile());
    ASSERT_NE (look, nullptr);
    EXPECT_FALSE (look->toString().containsIgnoreCase ("ff060909")) << "the dice changed the background";
    EXPECT_NE (quit(), nullptr);
}

// The header names the preset loaded from the browser.
TEST_F (StandaloneInput, APresetDoubleClickedInTheBrowserIsLoaded)
{
    startAtDefaultSize();
    const auto start = waits.settled();
    const x11probe::Area presetName { 361, 0, 156, 57 }, browserCloseButton { 858, 57, 42, 42 };
    ASSERT_TRUE (clickChanges (at::presetName, at::workArea)) << whatWasSeen ("the browser did not open");
    click (at::firstPreset, 2);
    click (at::browserClose);
    EXPECT_TRUE (waits.returnsTo (start, browserCloseButton)) << whatWasSeen ("the browser did not close");
    EXPECT_TRUE (waits.changesFrom (start, presetName)) << whatWasSeen ("the header still names no preset");
    EXPECT_NE (quit(), nullptr);
}

// Another program writes a preset after this one has listed its library: a save of that name
// asks first, and the file stays as it was while the question is open and after it is dismissed.
TEST_F (StandaloneInput, ASaveOverAPresetWrittenAfterTheListingAsksFirst)
{
    const auto library = home / "Library";
    const auto writePreset = [&library] (const juce::String& name, const juce::String& author) {
        juce::XmlElement preset (KrIds::presetTag);
        preset.setAttribute ("name", name);
        preset.setAttribute ("author", author);
        preset.createNewChildElement ("chordsModel");
        return preset.writeTo (library.getChildFile (name + ".krvl"));
    };

    ASSERT_TRUE (library.createDirectory());
    ASSERT_TRUE (writePreset ("Pad", "Me"));
    juce::XmlElement defaults (KrIds::stateIdentifier);
    defaults.createNewChildElement ("pluginDefaultStateXML")->setAttribute ("presetPath", library.getFullPathName());
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (defaults.writeTo (settingsFile().getSiblingFile ("pluginDefault.krx")));
    startAtDefaultSize();

    ASSERT_TRUE (writePreset ("Later", "Someone"));
    const auto written = library.getChildFile ("Later.krvl").loadFileAsString();
    ASSERT_TRUE (clickChanges (at::saveButton, at::workArea)) << whatWasSeen ("the save page did not open");
    key ("L a t e r");
    ASSERT_TRUE (clickChanges (at::savePageSave, at::workArea)) << whatWasSeen ("the save button did nothing");
    EXPECT_EQ (library.getChildFile ("Later.krvl").loadFileAsString(), written) << whatWasSeen ("replaced unasked");

    key ("Escape");
    EXPECT_EQ (library.getChildFile ("Later.krvl").loadFileAsString(), written);
    EXPECT_NE (quit(), nullptr);
}

// A stored size beyond the display opens within its limits; a new window size lays the editor
// out again and is kept.
TEST_F (StandaloneInput, TheWindowKeepsItsSizeLimitsAndFollowsANewSize)
{
    juce::XmlElement settings (KrIds::stateIdentifier);
    settings.setAttribute ("e-width", 5000);
    settings.setAttribute ("e-height", 4500);
    start (settings);
    const auto screenHeight = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getHeight();
    const auto maxHeight = (int) ((float) screenHeight * 0.9f);
    EXPECT_EQ (shot.height, maxHeight);
    EXPECT_EQ (shot.width, (int) (maxHeight * (10.0 / 9.0)));

    ASSERT_TRUE (xdotool::resizeWindow (currentWindow(), 1000, 900));
    ASSERT_TRUE (testing_support::pumpUntil ([this] {
        shot = screen();
        return shot.width == 1000 && showsTheWorkArea (shot) && at::fillsTheWindow (shot);
    },
                                             30000))
        << whatWasSeen ("the editor did not take the new size");

    const auto written = quit();
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getIntAttribute ("e-width"), 1000);
    EXPECT_EQ (written->getIntAttribute ("e-height"), 900);
}

// SIGTERM (a logout, a service stop, kill) and SIGINT (Ctrl+C) quit as the close button does: the
// settings changed meanwhile (here the window's size) are written, and the program ends with 0.
TEST_F (StandaloneInput, TerminationSignalsQuitAsTheCloseButtonDoesAndWriteTheSettings)
{
    for (const auto signalNumber : { SIGTERM, SIGINT })
    {
        startAtDefaultSize();
        ASSERT_TRUE (xdotool::resizeWindow (currentWindow(), 1000, 900));
        ASSERT_TRUE (waits.shows ([] (const x11probe::Capture& now) { return now.width == 1000 && showsTheWorkArea (now) && at::fillsTheWindow (now); }))
            << whatWasSeen ("the editor did not take the new size");

        settingsFile().deleteFile();
        ASSERT_TRUE (app.signal (signalNumber));
        ASSERT_TRUE (endsCleanly()) << "signal " << signalNumber;
        const auto written = juce::parseXML (settingsFile());
        ASSERT_NE (written, nullptr) << "no settings written on signal " << signalNumber;
        EXPECT_EQ (written->getIntAttribute ("e-width"), 1000) << "signal " << signalNumber;
    }
}
