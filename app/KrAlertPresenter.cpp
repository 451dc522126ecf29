#include "app/KrAlertPresenter.h"

namespace
{
const juce::String twoLineBreaks { "\r\n\r\n" };
}

std::optional<KrAlertPresenter::Content> KrAlertPresenter::contentFor (int kind, const juce::String& subject)
{
    const juce::StringArray yesNo { "YES", "NO" };
    const juce::StringArray ok { "OK" };

    switch (kind)
    {
        case confirmMoveToTrash:
            return Content { "WARNING", "This file will be moved to the trash:" + twoLineBreaks + subject, yesNo };
        case presetNameExists:
            return Content { "INFO", "Preset with the following name already exists:" + twoLineBreaks + subject, ok };
        case confirmReplacePresets:
            return Content { "WARNING", "Are you sure you want to replace this Presets:" + twoLineBreaks + subject, yesNo };
        case confirmSetDefaultLook:
            return Content { "WARNING",
                             "Are you sure you want to set the current colors as default? " + twoLineBreaks
                                 + "The default state that was there will be overwritten.",
                             yesNo };
        case newVersionAvailable:
            return Content { "INFO", "A new version of Velamor is available to download.", { "DOWNLOAD", "IGNORE" } };
        case confirmOverwritePreset:
            return Content { "WARNING", "Are you sure you want to Overwrite this Preset ?" + twoLineBreaks + subject, { "OK", "CANCEL" } };
        case confirmResetPresetsFolder:
            return Content { "WARNING",
                             "Are you sure you want to reset to the default folder for your presets? This action "
                             "will regenerate the factory presets in the default location.",
                             yesNo };
        case savePresetFailed:
            return Content { "ERROR", "Failed to save preset with name:" + twoLineBreaks + subject, ok };
        case removePresetFailed:
            return Content { "ERROR", "Failed to remove preset with name:" + twoLineBreaks + subject, ok };
        case importPresetFailed:
            return Content { "ERROR", "Failed Importing preset." + twoLineBreaks + subject, ok };
        case importFactoryPresetsFailed:
            return Content { "ERROR", "Failed Importing Factory preset." + twoLineBreaks + subject, ok };
        case captureStoppedFull:
            return Content { "WARNING",
                             "MIDI capture stopped: the take is full." + twoLineBreaks
                                 + "Everything captured up to here is kept and can be exported.",
                             ok };
        case confirmOverwriteMidiFile:
            return Content { "WARNING", "Are you sure you want to overwrite this file?" + twoLineBreaks + subject, yesNo };
        case saveMidiFileFailed:
            return Content { "ERROR", "Failed to save the MIDI file:" + twoLineBreaks + subject, ok };
        case saveSettingsFailed:
            return Content { "ERROR",
                             "Failed to save the settings: they will not be kept when Velamor closes." + twoLineBreaks + subject,
                             ok };
        case renamePresetFailed:
            return Content { "ERROR", "Failed to rename preset with name:" + twoLineBreaks + subject, ok };
        case loadLookFailed:
            return Content { "ERROR", "Failed to load the look file:" + twoLineBreaks + subject, ok };
        case loadSoundFailed:
            return Content { "ERROR", "Failed to load the sound file:" + twoLineBreaks + subject, ok };
        case loadPresetFailed:
            return Content { "ERROR", "Failed to load preset with name:" + twoLineBreaks + subject, ok };
        default:
            return std::nullopt;
    }
}

// Tells the presenter when its parent comes into a window (or changes window). An alert is only
// shown in a parent that is in one: the framework ends a modal state, as if answered, when its
// component changes window while not on screen, which is what putting an editor that has no
// window yet into the host's window does.
class KrAlertPresenter::ParentWatcher : private juce::ComponentMovementWatcher
{
public:
    ParentWatcher (juce::Component& parent, KrAlertPresenter& p) : juce::ComponentMovementWatcher (&parent), presenter (p) {}

private:
    void componentPeerChanged() override { presenter.parentWindowChanged(); }
    void componentMovedOrResized (bool, bool) override {}
    void componentVisibilityChanged() override {}

    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    KrAlertPresenter& presenter;
};

// An alert as the program shows it: the title, then the message in a box of its own, then the
// buttons in a row. The alert takes the width its longest line needs, within 0.7 of the editor's
// width; the box takes the height of the message, within what the editor leaves, and scrolls
// when the message needs more. Nothing of the message is ever drawn over the buttons.
class KrAlertPresenter::AlertBox : public juce::AlertWindow
{
public:
    explicit AlertBox (const Content& content)
        : juce::AlertWindow (content.title, {}, juce::MessageBoxIconType::NoIcon), text (content.message)
    {
        message.setMultiLine (true, true);
        message.setReadOnly (true);
        message.setCaretVisible (false);
        message.setScrollbarsShown (true);
        message.setPopupMenuEnabled (false);
        message.setWantsKeyboardFocus (false);
        message.setJustification (juce::Justification::centredTop);

        for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                         juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId })
            message.setColour (id, juce::Colours::transparentBlack);

        addAndMakeVisible (message);
        addButtons (content.buttons);
        setDescription (content.title + ". " + content.message); // what the framework's alert tells a screen reader
    }

    // The framework lays the alert out again for a new look or parent; the box and the row of
    // buttons then take their places.
    void lookAndFeelChanged() override
    {
        juce::AlertWindow::lookAndFeelChanged();
        layOut();
    }

    const juce::TextEditor& getMessageBox() const noexcept { return message; }

private:
    static constexpr int margin = 16, gap = 14, minimumWidth = 350, buttonSpacing = 16;

    // The framework's shortcuts: with one button Return and Escape press it; with two, Return and
    // its first letter the first, Escape and its first letter the second.
    void addButtons (const juce::StringArray& names)
    {
        if (names.size() == 1)
        {
            addButton (names[0], 0, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey));
            return;
        }

        const juce::KeyPress first ((int) juce::CharacterFunctions::toLowerCase (names[0][0]), 0, 0);
        const juce::KeyPress second ((int) juce::CharacterFunctions::toLowerCase (names[1][0]), 0, 0);
        addButton (names[0], 1, juce::KeyPress (juce::KeyPress::returnKey), first);
        addButton (names[1], 0, juce::KeyPress (juce::KeyPress::escapeKey), first == second ? juce::KeyPress() : second);
    }

    juce::Array<juce::Button*> buttons() const
    {
        juce::Array<juce::Button*> found;

        for (auto* child : getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                found.add (button);

        return found;
    }

    void layOut()
    {
        const auto* parent = getParentComponent();

        if (parent == nullptr)
            return;

        auto& look = getLookAndFeel();
        const auto messageFont = look.getAlertWindowMessageFont();
        const auto titleFont = look.getAlertWindowTitleFont();
        message.setFont (messageFont);
        message.setText (text, false);
        message.applyFontToAllText (messageFont, true);
        message.applyColourToAllText (findColour (juce::AlertWindow::outlineColourId), true);

        // Room for the scroll bar beside the longest line, should the box need one.
        auto longest = titleFont.getStringWidthFloat (getName());

        for (const auto& line : juce::StringArray::fromLines (text))
            longest = juce::jmax (longest, messageFont.getStringWidthFloat (line));

        const auto scrollBarRoom = look.getDefaultScrollbarWidth() + 2 * message.getLeftIndent();
        const auto maxWidth = juce::roundToInt (0.7f * (float) parent->getWidth());
        const auto width = juce::jlimit (juce::jmin (minimumWidth, maxWidth), maxWidth, juce::roundToInt (longest) + scrollBarRoom + 2 * margin);

        message.setSize (width - 2 * margin, juce::roundToInt (messageFont.getHeight()));
        const auto wanted = message.getTextHeight() + 2 * message.getTopIndent();

        const auto row = buttons();
        const auto buttonHeight = row.isEmpty() ? 0 : row.getFirst()->getHeight();
        const auto titleHeight = juce::roundToInt (titleFont.getHeight());
        const auto fixed = margin + titleHeight + gap + gap + buttonHeight + margin;

        // Within the editor, less the framework's margin; at least two lines in any editor.
        const auto room = juce::jmax (juce::roundToInt (2.0f * messageFont.getHeight()), parent->getHeight() - 50 - fixed);
        const auto boxHeight = juce::jmin (wanted, room);

        setSize (width, fixed + boxHeight);
        message.setBounds (margin, margin + titleHeight + gap, width - 2 * margin, boxHeight);

        auto rowWidth = -buttonSpacing;

        for (auto* button : row)
            rowWidth += button->getWidth() + buttonSpacing;

        auto x = (width - rowWidth) / 2;

        for (auto* button : row)
        {
            button->setTopLeftPosition (x, message.getBottom() + gap);
            x += button->getWidth() + buttonSpacing;
        }
    }

    juce::TextEditor message;
    const juce::String text;
};

KrAlertPresenter::KrAlertPresenter() = default;

KrAlertPresenter::~KrAlertPresenter()
{
    // Open alerts may answer into objects that go with this presenter: close them unanswered.
    *alive = false;

    if (juce::MessageManager::existsAndIsCurrentThread())
        for (auto& alert : openAlerts)
            alert.deleteAndZero();
}

void KrAlertPresenter::setParentComponent (juce::Component* component)
{
    parentComponent = component;
    parentWatcher.reset();

    if (component == nullptr)
        return;

    parentWatcher = std::make_unique<ParentWatcher> (*component, *this);

    if (! pendingAlerts.empty())
        messageThreadCalls.post ([] (KrAlertPresenter& presenter) { presenter.showPendingAlerts(); });
}

bool KrAlertPresenter::parentIsInAWindow() const
{
    return parentComponent != nullptr && parentComponent->getPeer() != nullptr;
}

void KrAlertPresenter::parentWindowChanged()
{
    // Shown once the host has finished putting the window up.
    if (parentIsInAWindow() && ! pendingAlerts.empty())
        messageThreadCalls.post ([] (KrAlertPresenter& presenter) { presenter.showPendingAlerts(); });
}

juce::Array<int> KrAlertPresenter::getPendingKinds() const
{
    juce::Array<int> kinds;

    for (const auto& alert : pendingAlerts)
        kinds.add (alert.kind);

    return kinds;
}

juce::StringArray KrAlertPresenter::getPendingSubjects() const
{
    juce::StringArray subjects;

    for (const auto& alert : pendingAlerts)
        subjects.add (alert.subject);

    return subjects;
}

void KrAlertPresenter::showPendingAlerts()
{
    // The editor may have gone again, or not be in a window yet, when this runs: they wait on.
    if (! parentIsInAWindow())
        return;

    auto waiting = std::move (pendingAlerts);
    pendingAlerts.clear();

    // The last one shown is in front: show the oldest last, so the requests are answered in
    // the order they were made.
    for (auto alert = waiting.rbegin(); alert != waiting.rend(); ++alert)
        showOnMessageThread (alert->kind, alert->subject, std::move (alert->onResult));
}

void KrAlertPresenter::showAlert (int kind, juce::String subject, std::function<void (int)> onResult)
{
    messageThreadCalls.callOnMessageThread (
        [kind, subject = std::move (subject), onResult = std::move (onResult)] (KrAlertPresenter& presenter) mutable {
            presenter.showOnMessageThread (kind, subject, std::move (onResult));
        });
}

void KrAlertPresenter::showOnMessageThread (int kind, const juce::String& subject, std::function<void (int)> onResult)
{
    auto* parent = parentComponent.getComponent();
    const auto content = contentFor (kind, subject);

    if (! content.has_value())
        return;

    // Behind requests still waiting for their turn, or until an editor is there in a window.
    if (! parentIsInAWindow() || ! pendingAlerts.empty())
    {
        if ((int) pendingAlerts.size() < maxPendingAlerts)
            pendingAlerts.push_back ({ kind, subject, std::move (onResult) });

        return;
    }

    openAlerts.removeIf ([] (auto& alert) { return alert == nullptr; });

    auto alert = std::make_unique<AlertBox> (*content);

    // Adding it to the parent takes it off the desktop: it lives inside the editor, laid out
    // for the editor's size and look.
    alert->setVisible (false);
    parent->addChildComponent (*alert);
    alert->lookAndFeelChanged();
    alert->setCentrePosition (parent->getLocalBounds().getCentre());

    // The answer counts only while the editor that showed the alert and this presenter are
    // still there: an alert closed by its parent going away is not an answer. Such an alert is
    // left to its parent by the modal manager, which never deletes it: delete it here.
    auto onClosed = [weakAlive = std::weak_ptr<bool> (alive),
                     parentWhenShown = juce::Component::SafePointer<juce::Component> (parent),
                     orphan = juce::Component::SafePointer<juce::Component> (alert.get()),
                     onResult = std::move (onResult)] (int result) mutable {
        if (parentWhenShown == nullptr)
        {
            orphan.deleteAndZero();
            return;
        }

        const auto presenterAlive = weakAlive.lock();

        if (presenterAlive != nullptr && *presenterAlive && onResult)
            onResult (result);
    };

    openAlerts.add (alert.get());
    alert->enterModalState (true, juce::ModalCallbackFunction::create (std::move (onClosed)), true);
    alert.release();
}
