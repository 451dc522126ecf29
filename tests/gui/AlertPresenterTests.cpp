/*
 * Drives a KrAlertPresenter against a bare component that stands in for an editor inside a real
 * desktop window, and checks the alerts it builds by walking the editor's children. The fixture
 * gives the presenter its parent only once the window shows. Tests then find the alert as a child
 * AlertWindow, read its message back from its accessible description, order its buttons by x, and
 * click them with mouse events sent through the window's peer. The tests expect alerts to appear
 * and vanish only after the message loop runs, so they pump it until a condition holds. Other
 * cases cover worker-thread requests, requests queued before any parent, and the parent or the
 * presenter going while an alert is open.
 */
#include "app/KrAlertPresenter.h"
#include "support/TestSupport.h"
#include "ui/widgets/KrDefaultLAF.h"
#include <gtest/gtest.h>
#include <thread>

namespace
{
// An editor stand-in inside a real window.
class AlertHost : public ::testing::Test
{
protected:
    AlertHost()
    {
        // The 900x810 size matches the first case of the sizing test; with resize set, the window
        // fits itself to the editor. The window does not own the editor, so the fixture's
        // unique_ptr still deletes it.
        editor->setSize (900, 810);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        // The presenter gets its parent only after the editor shows, so each test starts with a
        // visible parent unless it hides the window itself.
        testing_support::pumpUntil ([this] { return editor->isShowing(); });
        presenter.setParentComponent (editor.get());
    }

    ~AlertHost() override
    {
        // The editor is detached here, before the members are destroyed in reverse order
        // (presenter, window, editor). The pumped messages let pending callbacks run first.
        window.clearContentComponent();
        testing_support::pumpMessages (20);
    }

    juce::AlertWindow* findAlert() const
    {
        // The editor is null after the test that resets it.
        if (editor != nullptr)
            for (auto* child : editor->getChildren())
                if (auto* alert = dynamic_cast<juce::AlertWindow*> (child))
                    return alert;

        return nullptr;
    }

    bool waitForAlert()
    {
        // Both conditions are needed: an alert can already be a child and still not show, as when
        // the editor is hidden.
        return testing_support::pumpUntil ([this] { return findAlert() != nullptr && findAlert()->isShowing(); });
    }

    // JUCE 7 keeps the message private; its accessible description is "<title>. <message>".
    static juce::String messageOf (juce::AlertWindow& alert)
    {
        // With the title "WARNING" the prefix is "WARNING. ", so "WARNING. This file…" yields
        // "This file…". On a mismatch the leading "?" makes the comparison fail visibly instead of
        // passing by accident.
        const auto prefix = alert.getName() + ". ";
        const auto description = alert.getDescription();
        return description.startsWith (prefix) ? description.substring (prefix.length()) : juce::String ("?" + description);
    }

    static juce::Array<juce::TextButton*> buttonsLeftToRight (juce::AlertWindow& alert)
    {
        juce::Array<juce::TextButton*> buttons;

        for (auto* child : alert.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                buttons.add (button);

        // Child order need not follow screen order, so the buttons are sorted by x and index 0 is
        // the leftmost.
        std::sort (buttons.begin(), buttons.end(), [] (auto* a, auto* b) { return a->getX() < b->getX(); });
        return buttons;
    }

    // A real mouse click through the window's peer, as the user would give it.
    void click (juce::Component& target)
    {
        auto* peer = window.getPeer();
        // Inside a void helper, ASSERT_NE returns only from click, and the test goes on.
        ASSERT_NE (peer, nullptr);
        // The target's centre is taken in screen coordinates and converted into the peer's local
        // coordinates, where the events are delivered.
        const auto position = peer->globalToLocal (target.getScreenBounds().getCentre().toFloat());
        const auto now = juce::Time::currentTimeMillis();
        // A left-button press, then a release with no buttons held 50 ms later at the same spot,
        // makes one click.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position,
                                juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, now);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now + 50);
    }

    // The editor is held by pointer so that a test can delete it while the window still exists; it
    // is built first and destroyed last.
    std::unique_ptr<juce::Component> editor = std::make_unique<juce::Component>();
    // With 0 required buttons the window has no title-bar buttons.
    juce::DocumentWindow window { "Velamor", juce::Colours::black, 0 };
    KrAlertPresenter presenter;
};
} // namespace

TEST_F (AlertHost, AnAlertAppearsCentredInsideTheEditorWithItsTextsAndButtons)
{
    // The callback may be null when a test does not read the answer.
    presenter.showAlert (0, "Warm Keys", nullptr);
    ASSERT_TRUE (waitForAlert());
    auto* alert = findAlert();

    EXPECT_EQ (alert->getParentComponent(), editor.get());
    EXPECT_FALSE (alert->isOnDesktop());
    EXPECT_TRUE (alert->isCurrentlyModal());
    // The alert's centre must equal the editor's exactly.
    EXPECT_EQ (alert->getBounds().getCentre(), editor->getLocalBounds().getCentre());
    EXPECT_EQ (alert->getName(), "WARNING");
    EXPECT_EQ (messageOf (*alert), "This file will be moved to the trash:\r\n\r\nWarm Keys");

    const auto buttons = buttonsLeftToRight (*alert);
    ASSERT_EQ (buttons.size(), 2);
    EXPECT_EQ (buttons[0]->getButtonText(), "YES");
    EXPECT_EQ (buttons[1]->getButtonText(), "NO");

    testing_support::saveScreenshot (window, "alert-kind-0");
    // Clicking NO must close the alert; no callback was given, so only its removal is checked.
    click (*buttons[1]);
    EXPECT_TRUE (testing_support::pumpUntil ([this] { return findAlert() == nullptr; }));
}

namespace
{
// An import's alert about files it refused: "and N more" after four named with their reasons, or
// every one named (a list taller than any editor).
juce::String refusedFiles (int named, int more)
{
    // For refusedFiles (4, 8) the parts are four path-and-reason entries plus "and 8 more…",
    // joined by blank lines into five blocks; with more at 0 the tail is left out.
    juce::StringArray parts;

    for (int i = 1; i <= named; ++i)
        parts.add ("/home/mira/Downloads/Presets from the forum/Broken " + juce::String (i) + ".krvl\r\n\r\n"
                   + "it is not a well-formed XML document within the limits of the files Velamor reads");

    if (more > 0)
        parts.add ("and " + juce::String (more) + " more files that are no presets Velamor reads");

    return parts.joinIntoString ("\r\n\r\n");
}

// Whether only the background is drawn in the area of the alert (its controls hidden).
bool onlyBackgroundIn (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    // Any single pixel that differs fails the check; an empty area passes.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != background)
                return false;

    return true;
}
} // namespace

// Whatever the message and the editor's size, the alert stays inside the editor and its text
// never reaches its buttons: the message box grows with the text and, when the editor leaves too
// little room, scrolls. The title is drawn clear of the box and the buttons.
TEST_F (AlertHost, TheMessageNeverReachesTheButtonsItGrowsOrScrolls)
{
    // The look is set on the editor so the alert, as its child, takes these colours. It is removed
    // again at the end, before the local look is destroyed.
    KrDefaultLAF look;
    look.setLookColours (KrDrawing::factoryBackgroundColour, KrDrawing::factoryMainColour);
    editor->setLookAndFeel (&look);

    struct Case
    {
        const char* what;
        int width, height, kind;
        juce::String subject;
        bool scrolls;
    };

    // The third case keeps the second case's text but shrinks the editor to 333x300, so the same
    // text must scroll.
    const Case cases[] = {
        { "a short question", 900, 810, 0, "Warm Keys", false },
        { "twelve refused imports", 900, 810, 13, refusedFiles (4, 8), false },
        { "twelve refused imports, the smallest editor", 333, 300, 13, refusedFiles (4, 8), true },
        { "forty refused imports, every one named", 900, 810, 13, refusedFiles (40, 0), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Sizes carry over from case to case, so each case sets its own.
        editor->setSize (c.width, c.height);
        presenter.showAlert (c.kind, c.subject, nullptr);
        ASSERT_TRUE (waitForAlert());
        auto& alert = *findAlert();
        EXPECT_TRUE (editor->getLocalBounds().contains (alert.getBounds()));

        const auto buttons = buttonsLeftToRight (alert);
        ASSERT_FALSE (buttons.isEmpty());

        // The alert itself (its controls left out) draws nothing where they are.
        juce::Image drawn (juce::Image::ARGB, alert.getWidth(), alert.getHeight(), true);
        {
            juce::Graphics g (drawn);
            // Calling through the Component reference still dispatches to the alert's override.
            // Only the alert itself is drawn, with no children, into a transparent image.
            static_cast<juce::Component&> (alert).paint (g); // the framework keeps it protected
        }

        for (auto* child : alert.getChildren())
        {
            // Each visible non-label child must sit over pure background, so the alert's own
            // drawing leaves no text or frame under its buttons or its box.
            if (child->isVisible() && dynamic_cast<juce::Label*> (child) == nullptr)
            {
                EXPECT_TRUE (onlyBackgroundIn (drawn, child->getBounds(), look.backgroundColour)) << child->getName();
            }
        }

        juce::TextEditor* box = nullptr;

        // The last TextEditor child is the one taken; one is expected.
        for (auto* child : alert.getChildren())
            if (auto* editorChild = dynamic_cast<juce::TextEditor*> (child))
                box = editorChild;

        ASSERT_NE (box, nullptr) << "the message is in a box of its own";
        // The box holds the content's message with each "\r\n" turned into "\n".
        EXPECT_EQ (box->getText(), KrAlertPresenter::contentFor (c.kind, c.subject)->message.replace ("\r\n", "\n"));
        EXPECT_TRUE (alert.getLocalBounds().contains (box->getBounds()));
        // The box scrolls exactly when its text is taller than itself; in the cases that do not
        // scroll, the box must fit the whole text.
        EXPECT_EQ (box->getTextHeight() > box->getHeight(), c.scrolls);

        for (auto* button : buttons)
        {
            EXPECT_TRUE (alert.getLocalBounds().contains (button->getBounds())) << button->getButtonText();
            // Each button must start strictly below the box's bottom edge.
            EXPECT_GT (button->getY(), box->getBottom()) << button->getButtonText();
        }

        testing_support::saveScreenshot (window, "alert-" + juce::String (c.what).replaceCharacter (' ', '-').removeCharacters (","));
        // The alert is closed without a click; no callback was given, so nothing answers.
        alert.exitModalState (0);
        ASSERT_TRUE (testing_support::pumpUntil ([this] { return findAlert() == nullptr; }));
    }

    editor->setLookAndFeel (nullptr);
}

TEST_F (AlertHost, ClickingAButtonAnswersWithItsResultOnce)
{
    struct Case
    {
        int kind;
        int buttonIndex;
        juce::String buttonText;
        int expected;
    };

    // The answer depends on the kind, not on the text: OK gives 1 for kind 5 but 0 for kinds 10
    // and 1.
    const Case cases[] = {
        { 0, 0, "YES", 1 },
        { 0, 1, "NO", 0 },
        { 4, 0, "DOWNLOAD", 1 },
        { 4, 1, "IGNORE", 0 },
        { 5, 0, "OK", 1 },
        { 5, 1, "CANCEL", 0 },
        { 10, 0, "OK", 0 },
        { 1, 0, "OK", 0 },
    };

    for (const auto& c : cases)
    {
        std::vector<int> answers;
        presenter.showAlert (c.kind, "Pad", [&answers] (int result) { answers.push_back (result); });
        ASSERT_TRUE (waitForAlert()) << c.kind;

        auto buttons = buttonsLeftToRight (*findAlert());
        ASSERT_GT (buttons.size(), c.buttonIndex);
        EXPECT_EQ (buttons[c.buttonIndex]->getButtonText(), c.buttonText);
        click (*buttons[c.buttonIndex]);

        // The test waits for both the answer and the alert's removal, then pumps more so that a
        // second answer would show up in the vector.
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return ! answers.empty() && findAlert() == nullptr; }))
            << c.kind << " " << c.buttonText;
        testing_support::pumpMessages (20);
        EXPECT_EQ (answers, std::vector<int> { c.expected }) << c.kind << " " << c.buttonText;
    }
}

TEST_F (AlertHost, KindsWithoutAnAlertShowNothingAndKind4IgnoresTheSubject)
{
    int calls = 0;
    // Kinds 6 and 11 produce neither an alert nor a callback.
    presenter.showAlert (6, "Pad", [&] (int) { ++calls; });
    presenter.showAlert (11, "Pad", [&] (int) { ++calls; });
    testing_support::pumpMessages (50);
    EXPECT_EQ (findAlert(), nullptr);
    EXPECT_EQ (calls, 0);

    // The subject does not appear in kind 4's message.
    presenter.showAlert (4, "https://example.invalid", nullptr);
    ASSERT_TRUE (waitForAlert());
    EXPECT_EQ (messageOf (*findAlert()), "A new version of Velamor is available to download.");
}

TEST_F (AlertHost, ClosingTheEditorWhileAnAlertIsOpenDropsItUnanswered)
{
    int calls = 0;
    presenter.showAlert (0, "Pad", [&] (int) { ++calls; });
    ASSERT_TRUE (waitForAlert());
    // The SafePointer turns null once the alert is deleted.
    juce::Component::SafePointer<juce::Component> alert (findAlert());

    // The content is cleared first, so the window never holds a deleted component.
    window.clearContentComponent();
    editor.reset();

    EXPECT_TRUE (testing_support::pumpUntil ([&] { return alert == nullptr; })) << "the orphaned alert is deleted";
    testing_support::pumpMessages (50);
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    // The presenter drops its parent once that parent is deleted.
    EXPECT_EQ (presenter.getParentComponent(), nullptr);

    // With no parent set, this request neither shows nor calls back within the pumped messages.
    presenter.showAlert (1, "Pad", [&] (int) { ++calls; });
    testing_support::pumpMessages (50);
    EXPECT_EQ (calls, 0);
}

TEST_F (AlertHost, ARequestFromAWorkerThreadIsShownOnTheMessageThread)
{
    std::vector<int> answers;
    // join makes sure the worker has finished its call before the check that nothing is shown yet.
    std::thread worker ([&] { presenter.showAlert (13, "Broken.krvl", [&] (int r) { answers.push_back (r); }); });
    worker.join();
    EXPECT_EQ (findAlert(), nullptr) << "nothing is shown before the message thread runs";

    ASSERT_TRUE (waitForAlert());
    EXPECT_EQ (messageOf (*findAlert()), "Failed Importing preset.\r\n\r\nBroken.krvl");
    // The leftmost button of kind 13 answers 0.
    click (*buttonsLeftToRight (*findAlert())[0]);
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return answers == std::vector<int> { 0 }; }));
}

TEST_F (AlertHost, ARequestFromAWorkerIsDroppedWhenThePresenterGoesFirst)
{
    int calls = 0;
    {
        // This presenter is destroyed before the message loop can run the request the worker
        // posted, so that request must come to nothing.
        auto shortLived = std::make_unique<KrAlertPresenter>();
        shortLived->setParentComponent (editor.get());
        std::thread worker ([&] { shortLived->showAlert (0, "Pad", [&] (int) { ++calls; }); });
        worker.join();
    }

    // 100 messages give any posted call time to run.
    testing_support::pumpMessages (100);
    EXPECT_EQ (findAlert(), nullptr);
    EXPECT_EQ (calls, 0);
}

TEST_F (AlertHost, APresenterThatGoesWhileItsAlertIsOpenClosesItUnanswered)
{
    int calls = 0;
    auto shortLived = std::make_unique<KrAlertPresenter>();
    shortLived->setParentComponent (editor.get());
    shortLived->showAlert (5, "Pad", [&] (int) { ++calls; });
    ASSERT_TRUE (waitForAlert());

    // Destroying the presenter while its modal alert is open must remove the alert without calling
    // back.
    shortLived.reset();
    EXPECT_TRUE (testing_support::pumpUntil ([this] { return findAlert() == nullptr; }));
    testing_support::pumpMessages (50);
    EXPECT_EQ (calls, 0);
}

TEST_F (AlertHost, AnAlertForAHiddenEditorWaitsInsideItAndShowsWithIt)
{
    window.setVisible (false);
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return ! editor->isShowing(); }));

    presenter.showAlert (4, {}, nullptr);
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return findAlert() != nullptr; })) << "the notice is not lost";
    // The alert is already a child of the hidden editor but is not showing.
    EXPECT_FALSE (findAlert()->isShowing());

    window.setVisible (true);
    ASSERT_TRUE (waitForAlert());
    EXPECT_EQ (messageOf (*findAlert()), "A new version of Velamor is available to download.");
}

TEST_F (AlertHost, RequestsMadeBeforeAnyEditorAreShownInOrderOnceOneIsThere)
{
    // This presenter has no parent yet, so both requests wait.
    KrAlertPresenter early;
    std::vector<int> answers;
    early.showAlert (14, "Factory", [&] (int r) { answers.push_back (r); });
    early.showAlert (4, {}, [&] (int r) { answers.push_back (10 + r); });
    testing_support::pumpMessages (50);
    EXPECT_EQ (findAlert(), nullptr);

    // The oldest request is the one in front, answered first.
    auto topAlert = [] { return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()); };
    early.setParentComponent (editor.get());
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return topAlert() != nullptr && topAlert()->isShowing(); }));
    EXPECT_EQ (messageOf (*topAlert()), "Failed Importing Factory preset.\r\n\r\nFactory");
    EXPECT_EQ (topAlert()->getParentComponent(), editor.get());
    EXPECT_EQ (topAlert()->getBounds().getCentre(), editor->getLocalBounds().getCentre());
    click (*buttonsLeftToRight (*topAlert())[0]);

    // Once the first alert is answered, the second comes to the front. Kind 14's left button
    // answers 0, and kind 4's answers 1, recorded as 10 + 1, giving {0, 11}.
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return answers.size() == 1; }));
    ASSERT_NE (topAlert(), nullptr);
    EXPECT_EQ (messageOf (*topAlert()), "A new version of Velamor is available to download.");
    click (*buttonsLeftToRight (*topAlert())[0]);
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return answers == std::vector<int> { 0, 11 }; }));
}
