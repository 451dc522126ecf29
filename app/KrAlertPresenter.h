#pragma once

#include "engine/tables/KrPostedCalls.h"
#include "library/KrAlerts.h"
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The one place that shows the program's alert boxes. A caller names a kind, a subject (usually
// a preset name) and a result callback; the alert appears inside the editor as a child
// component, centred, modal until one of its buttons is pressed, and the callback then gets
// that button's result on the message thread: 1 for the first of two buttons, 0 otherwise.
class KrAlertPresenter : public KrAlerts
{
public:
    // Requests kept while no editor is there to show them, shown in order when one arrives.
    static constexpr int maxPendingAlerts = 8;

    struct Content
    {
        juce::String title;
        juce::String message;
        juce::StringArray buttons; // in order; with two, the first answers 1 and the second 0
    };

    // The title, message and buttons of a kind; nothing for a kind that shows nothing.
    static std::optional<Content> contentFor (int kind, const juce::String& subject);

    KrAlertPresenter();
    ~KrAlertPresenter() override;

    // Returns at once. An unknown kind shows nothing (the callback is dropped uncalled). Without
    // a parent (no editor yet, or it has gone), or while the parent is in no window yet (a
    // plug-in editor the host has made but not yet embedded), the request waits, in order,
    // until an editor in a window is the parent; past maxPendingAlerts waiting requests it is
    // dropped. A parent that is not on screen (a minimised window, a hidden plug-in editor)
    // still gets the alert, which shows when the parent does. From another thread the request
    // is passed to the message thread, and dropped if this presenter is destroyed first. An
    // alert whose parent goes away before an answer closes without calling its callback.
    void showAlert (int kind, juce::String subject, std::function<void (int)> onResult) override;

    // The component inside which later alerts appear (the editor). Message thread only. Held
    // as a safe pointer: a destroyed editor is never used. Waiting requests are shown once the
    // caller (the editor's constructor) has finished and the component is in a window.
    void setParentComponent (juce::Component* component);
    juce::Component* getParentComponent() const noexcept { return parentComponent.getComponent(); }

    // The kinds of the requests waiting for a parent, oldest first (message thread).
    juce::Array<int> getPendingKinds() const;
    // Their subjects, in the same order.
    juce::StringArray getPendingSubjects() const;

private:
    struct PendingAlert
    {
        int kind;
        juce::String subject;
        std::function<void (int)> onResult;
    };

    class ParentWatcher;
    class AlertBox;

    void showOnMessageThread (int kind, const juce::String& subject, std::function<void (int)> onResult);
    void showPendingAlerts();
    void parentWindowChanged();
    bool parentIsInAWindow() const;

    juce::Component::SafePointer<juce::Component> parentComponent;
    std::unique_ptr<ParentWatcher> parentWatcher;
    std::vector<PendingAlert> pendingAlerts;
    juce::Array<juce::Component::SafePointer<juce::Component>> openAlerts;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    KrPostedCalls<KrAlertPresenter> messageThreadCalls { *this };

    JUCE_DECLARE_NON_COPYABLE (KrAlertPresenter)
};
