#include "app/standalone/KrStandaloneWindow.h"
#include "engine/tables/IdentifierStrings.h"
#include "standalone/StandaloneRun.h"
#include "x11/ImposingWindowManager.h"
#include "x11/XdoTool.h"
#include <csignal>
#include <cstdlib>
#include <optional>

using namespace standalone_testing;

// The standalone program's window under a real window manager (openbox): the user resizes it by
// its border, and other programs ask for sizes; each size it ends at keeps 10 : 9 within the
// limits taken from the display, with the editor laid out to fill it.
namespace
{
struct StandaloneWindowManager : StandaloneRun
{
    ProgramProcess windowManager;

    void SetUp() override
    {
        if (! xdotool::available() || ! juce::File ("/usr/bin/openbox").existsAsFile())
            GTEST_SKIP() << "xdotool or openbox is not installed (scripts/setup.sh installs both)";

        ASSERT_TRUE (windowManager.start ({ "/usr/bin/openbox", "--sm-disable" }, { "HOME=" + home.get().getFullPathName() },
                                          home / "openbox-stderr.txt"));
        ASSERT_TRUE (testing_support::pumpUntil ([this] { return x11probe::windowManagerRuns() || ! windowManager.isRunning(); }, startLimit)
                     && windowManager.isRunning())
            << "openbox did not start: " << windowManager.describe() << "\n"
            << windowManager.standardErrorTail();
    }

    void TearDown() override
    {
        windowManager.signal (SIGTERM);
        windowManager.waitForExit (quitLimit);
    }

    // Drags the bottom right corner of the window's frame by this much, as a user does.
    void dragFrameCorner (juce::Point<int> by)
    {
        const auto frame = x11probe::frameOf (currentWindow());
        const juce::Point<int> grip { frame.x + frame.width - 2, frame.y + frame.height - 2 };
        xdotool::moveTo (grip.x, grip.y);
        xdotool::press();

        for (int step = 1; step <= 4; ++step)
            xdotool::moveTo (grip.x + by.x * step / 4, grip.y + by.y * step / 4);

        xdotool::release();
    }
};

// The editor fills the window: the play keyboard's white keys run along its bottom edge.
bool showsThePlayKeyboardAtTheBottom (const x11probe::Capture& shot)
{
    const auto strip = juce::roundToInt ((float) shot.height * 0.06f);
    const auto y = shot.height - juce::jmax (1, strip / 5);
    int keyPixels = 0;

    for (int x = 0; x < shot.width; ++x)
        keyPixels += shot.pixels[(size_t) (y * shot.width + x)] != editor_points::editorBackground ? 1 : 0;

    return shot.height > 0 && keyPixels > shot.width / 2;
}
} // namespace

TEST_F (StandaloneWindowManager, EverySizeEndsWithinTheLimitsAtTenToNineWithTheEditorFillingIt)
{
    juce::XmlElement settings (KrIds::stateIdentifier);
    settings.setAttribute ("e-width", 900);
    settings.setAttribute ("e-height", 810);
    start (settings);

    const auto usableHeight = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getHeight();
    const auto minHeight = (int) ((float) usableHeight * 0.29999998f), maxHeight = (int) ((float) usableHeight * 0.9f);
    const auto minWidth = (int) (minHeight * (10.0 / 9.0)), maxWidth = (int) (maxHeight * (10.0 / 9.0));
    const auto allowed = [&] (const x11probe::Capture& now) {
        return now.width >= minWidth && now.width <= maxWidth && now.height >= minHeight && now.height <= maxHeight
               && std::abs (now.width - juce::roundToInt (now.height * (10.0 / 9.0))) <= 1;
    };

    const struct
    {
        const char* resize;
        const char* picture;
        std::function<void()> ask;
        std::function<bool (int width, int height, int before)> expected;
    } cases[] {
        { "xdotool windowsize 100 x 40", "standalone-openbox-smallest", [&] { xdotool::resizeWindow (currentWindow(), 100, 40); },
          [&] (int, int height, int) { return height <= minHeight + 1; } },
        { "xdotool windowsize 3000 x 3000", "standalone-openbox-largest", [&] { xdotool::resizeWindow (currentWindow(), 3000, 3000); },
          [&] (int, int height, int) { return height >= maxHeight - 1; } },
        { "a drag of the frame's corner up and left", "standalone-openbox-dragged-smaller", [&] { dragFrameCorner ({ -300, -120 }); },
          [&] (int width, int, int before) { return width < before - 100; } },
        { "a drag of the frame's corner down and right", "standalone-openbox-dragged-larger", [&] { dragFrameCorner ({ 120, 40 }); },
          [&] (int width, int, int before) { return width > before + 30; } },
    };

    for (const auto& c : cases)
    {
        const auto before = waits.settled().width;
        c.ask();
        EXPECT_TRUE (waits.shows ([&] (const x11probe::Capture& now) {
            return c.expected (now.width, now.height, before) && allowed (now) && showsThePlayKeyboardAtTheBottom (now)
                   && editor_points::fillsTheWindow (now);
        })) << whatWasSeen (c.resize + std::string (" ended at ") + std::to_string (screen().width) + " x "
                            + std::to_string (screen().height) + ", from a width of " + std::to_string (before));
        saveScreenshot (toImage (waits.settled()), c.picture);
    }

    shot = waits.settled();
    const auto written = quit();
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getIntAttribute ("e-width"), shot.width) << "the editor was not laid out to the window's size";
    EXPECT_EQ (written->getIntAttribute ("e-height"), shot.height);
}

// A drag of the border that grows the window past the bottom of the screen (a window whose top
// is at y 127 grown to its largest height): the window moves up, so that its bottom, with the
// keyboard and the corner the user drags, stays on the screen.
TEST_F (StandaloneWindowManager, AWindowThatGrowsStaysInsideTheScreen)
{
    juce::XmlElement settings (KrIds::stateIdentifier);
    settings.setAttribute ("e-width", 900);
    settings.setAttribute ("e-height", 810);
    start (settings);

    const auto screenArea = x11probe::screenArea();
    xdotool::moveWindow (currentWindow(), 300, 127);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return std::abs (x11probe::frameOf (currentWindow()).y - 127) < 30; }, startLimit))
        << whatWasSeen ("the window did not move");
    const auto before = waits.settled();

    dragFrameCorner ({ 400, 300 });

    EXPECT_TRUE (waits.shows ([&] (const x11probe::Capture& now) {
        const auto frame = x11probe::frameOf (currentWindow());
        return now.height > before.height + 100 && frame.y >= 0 && frame.y + frame.height <= screenArea.height
               && showsThePlayKeyboardAtTheBottom (now) && editor_points::fillsTheWindow (now);
    })) << whatWasSeen ("the window grew to " + std::to_string (screen().height) + " pixels and its frame ends at y "
                        + std::to_string (x11probe::frameOf (currentWindow()).y + x11probe::frameOf (currentWindow()).height)
                        + " on a screen " + std::to_string (screenArea.height) + " high");
    saveScreenshot (toImage (waits.settled()), "standalone-openbox-grown-near-the-bottom");
}

//==============================================================================================
// A window manager that imposes its own size and answers every request with it again (tiling
// window managers, and those that ignore size hints): the window asks once more, then takes the
// size and lays the editor out at the largest 10 : 9 rectangle inside it, centred. No loop of
// requests and layouts: one request for a new size, then a window that stays as it is and
// requests nothing more.
namespace
{
struct StandaloneImposingWindowManager : StandaloneRun
{
    // Half of a 1920-pixel screen, less a panel: wider than 10 : 9.
    const x11probe::Area imposed { 0, 40, 960, 700 };
    x11probe::ImposingWindowManager windowManager;

    void SetUp() override { ASSERT_TRUE (windowManager.start (imposed)); }
};

// The columns in which a row of the capture is not the background, first and last.
std::pair<int, int> drawnColumns (const x11probe::Capture& shot, int y)
{
    int first = -1, last = -1;

    for (int x = 0; x < shot.width; ++x)
        if (shot.pixels[(size_t) (y * shot.width + x)] != editor_points::editorBackground)
        {
            first = first < 0 ? x : first;
            last = x;
        }

    return { first, last };
}
} // namespace

TEST_F (StandaloneImposingWindowManager, AsksOnceMoreThenLaysTheEditorOutInsideTheSizeItIsGiven)
{
    juce::XmlElement settings (KrIds::stateIdentifier);
    settings.setAttribute ("e-width", 900);
    settings.setAttribute ("e-height", 810);
    start (settings);

    // It asks for a size of its own once the imposed one has stayed a moment. What it shows is
    // looked at once the window manager has answered every request and the program has done
    // with the answers.
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return windowManager.newSizeRequests() > 0; }, startLimit))
        << whatWasSeen ("the window never asked for a size of its own");

    for (int round = 0; round < 10; ++round)
    {
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return windowManager.answeredRequests() == windowManager.sizeRequests(); }, startLimit))
            << whatWasSeen ("the window manager did not answer");
        shot = waits.settled();

        if (windowManager.answeredRequests() == windowManager.sizeRequests())
            break;
    }

    const auto requests = windowManager.sizeRequests();
    EXPECT_EQ (windowManager.newSizeRequests(), 1) << whatWasSeen ("the window kept asking for another size");

    const auto editorHeight = imposed.height, editorWidth = juce::roundToInt (imposed.height * (10.0 / 9.0));
    const auto editorLeft = (imposed.width - editorWidth) / 2;
    EXPECT_EQ (shot.width, imposed.width);
    EXPECT_EQ (shot.height, imposed.height);

    // The play keyboard runs along the editor's bottom edge; beside the editor there is only the
    // window's background.
    const auto keys = drawnColumns (shot, shot.height - 3);
    EXPECT_NEAR (keys.first, editorLeft, 4) << whatWasSeen ("the editor is not centred");
    EXPECT_NEAR (keys.second, editorLeft + editorWidth - 1, 4) << whatWasSeen ("the editor is not 10 : 9");

    for (int y = 0; y < shot.height; ++y)
    {
        const auto drawn = drawnColumns (shot, y);

        if (drawn.first >= 0 && (drawn.first < editorLeft || drawn.second >= editorLeft + editorWidth))
        {
            ADD_FAILURE() << "row " << y << " is drawn from x " << drawn.first << " to " << drawn.second;
            break;
        }
    }

    saveScreenshot (toImage (shot), "standalone-imposed-size");

    // Steady: nothing more is asked, up to the end of the program.
    const auto written = quit();
    EXPECT_EQ (windowManager.sizeRequests(), requests) << "the window asked again after it had settled";
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getIntAttribute ("e-width"), editorWidth) << "the editor was not laid out at that size";
    EXPECT_EQ (written->getIntAttribute ("e-height"), editorHeight);
}

//==============================================================================================
// The window in the test's own process (no window manager: each size is taken as it is set).
namespace
{
// The home folder for the object's lifetime.
class HomeForThisScope
{
public:
    explicit HomeForThisScope (const juce::File& home)
    {
        if (const auto* value = std::getenv ("HOME"))
            previous = juce::String (value);

        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~HomeForThisScope()
    {
        if (previous.has_value())
            setenv ("HOME", previous->toRawUTF8(), 1);
        else
            unsetenv ("HOME");
    }

private:
    std::optional<juce::String> previous;
};

struct ResizeCounter : juce::ComponentListener
{
    int resizes = 0;
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override { resizes += wasResized ? 1 : 0; }
};
} // namespace

// At a size other than 10 : 9 (a drag of the border passes through many) the editor is laid out
// once, centred, at the largest 10 : 9 rectangle inside; an editor that then takes a size of its
// own (a stored size, another screen) is followed by the window, with no margins left.
TEST_F (StandaloneRun, TheWindowLaysItsEditorOutOnceInsideAnyOtherSizeAndFollowsAnEditorThatResizesItself)
{
    const testing_support::StandaloneForThisScope standalone;
    const HomeForThisScope ownHome (home.get());
    KrStandaloneWindow inProcess ("Velamor");
    inProcess.setVisible (true);
    auto* editor = inProcess.getContentComponent();
    ASSERT_NE (editor, nullptr);
    ResizeCounter counter;
    editor->addComponentListener (&counter);

    const struct
    {
        int width, height;
        juce::Rectangle<int> editorBounds;
    } cases[] {
        { 960, 700, { 91, 0, 778, 700 } },  // wider than 10 : 9
        { 700, 960, { 0, 165, 700, 630 } }, // taller
        { 980, 690, { 106, 0, 767, 690 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        counter.resizes = 0;
        inProcess.setSize (c.width, c.height);
        EXPECT_EQ (inProcess.getWidth(), c.width);
        EXPECT_EQ (inProcess.getHeight(), c.height);
        EXPECT_EQ (editor->getBounds().toString(), c.editorBounds.toString());
        EXPECT_EQ (counter.resizes, 1) << "the editor was laid out more than once";
    }

    editor->removeComponentListener (&counter);
    editor->setSize (600, 540);
    EXPECT_EQ (inProcess.getLocalBounds().toString(), "0 0 600 540");
    EXPECT_EQ (editor->getBounds().toString(), "0 0 600 540");
}
