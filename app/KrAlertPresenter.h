#pragma once

#include "engine/tables/KrPostedCalls.h"
#include <functional>
#include <memory>
#include <optional>

// The one place that shows the program's alert boxes. A caller names a kind, a subject (usually
// a preset name) and a result callback; the alert appears inside the editor as a child
// component, centred, modal until one of its buttons is pressed, and the callback then gets
// that button's result on the message thread: 1 for the first of two buttons, 0 otherwise.
class KrAlertPresenter
{
public:
    // The kinds the program shows; any other value shows nothing.
    enum Kind : int
    {
        confirmMoveToTrash = 0,
        presetNameExists = 1,
        confirmReplacePresets = 2,
        confirmSetDefaultLook = 3,
        newVersionAvailable = 4,
        confirmOverwritePreset = 5,
        confirmResetPresetsFolder = 7,
        savePresetFailed = 10,
        removePresetFailed = 12,
        importPresetFailed = 13,
        importFactoryPresetsFailed = 14,
        confirmOverwriteMidiFile = 16,
        saveMidiFileFailed = 17
    };

    struct Content
    {
        juce::String title;
        juce::String message;
        juce::StringArray buttons; // in order; with two, the first answers 1 and the second 0
    };

    // The title, message and buttons of a kind; nothing for a kind that shows nothing.
    static std::optional<Content> contentFor (int kind, const juce::String& subject);

    KrAlertPresenter();
    ~KrAlertPresenter();

    // Returns at once. Nothing is shown (and the callback is dropped uncalled) for an unknown
    // kind, when no parent component is set or it has gone, or when it is not on screen. From
    // another thread the request is passed to the message thread, and dropped if this
    // presenter is destroyed first. An alert whose parent goes away before an answer closes
    // without calling its callback.
    void showAlert (int kind, juce::String subject, std::function<void (int)> onResult);

    // The component inside which later alerts appear (the editor). Message thread only. Held
    // as a safe pointer: a destroyed editor is never used.
    void setParentComponent (juce::Component* component);
    juce::Component* getParentComponent() const noexcept { return parentComponent.getComponent(); }

private:
    void showOnMessageThread (int kind, const juce::String& subject, std::function<void (int)> onResult);

    juce::Component::SafePointer<juce::Component> parentComponent;
    juce::Array<juce::Component::SafePointer<juce::Component>> openAlerts;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    KrPostedCalls<KrAlertPresenter> messageThreadCalls { *this };

    JUCE_DECLARE_NON_COPYABLE (KrAlertPresenter)
};
