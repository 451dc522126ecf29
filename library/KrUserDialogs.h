#pragma once

#include <JuceHeader.h>
#include <functional>
#include <memory>

class KrAlerts;

// How the preset library and the look manager ask the user something: native file choosers,
// launched asynchronously, and the alert presenter. The program uses this class as it is;
// tests put a stand-in in its place that records each question and answers it without a user.
class KrUserDialogs
{
public:
    struct ChooserRequest
    {
        juce::String title;
        juce::File initialLocation; // an empty File: the system's default location
        juce::String filePatterns;
        int flags = 0; // juce::FileBrowserComponent::FileChooserFlags
    };

    // The chosen files; none when the dialog was cancelled.
    using ChooserResult = std::function<void (const juce::Array<juce::File>&)>;

    virtual ~KrUserDialogs() = default;

    // Destroys the chooser the holder keeps (closing its dialog), keeps a new native one there
    // and launches it. The result arrives on the message thread while the holder keeps it.
    virtual void launchChooser (std::unique_ptr<juce::FileChooser>& holder, const ChooserRequest& request,
                                ChooserResult onChosen);

    // KrAlerts::showAlert (the alert presenter's). Message thread.
    virtual void showAlert (KrAlerts& presenter, int kind, const juce::String& subject,
                            std::function<void (int)> onResult);

    // A start folder from a stored path: usable when it is not empty, names an existing file
    // or folder and has a last path component; else the fallback.
    static juce::File startLocation (const juce::String& storedPath, const juce::File& fallback);
};
