#pragma once

#include <JuceHeader.h>
#include <functional>

// The program's alert boxes as the code that asks the user sees them: the kinds and the request.
// The alert presenter (app/) shows them; the library and the look manager only ask, through
// their owner.
class KrAlerts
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
        captureStoppedFull = 15,
        confirmOverwriteMidiFile = 16,
        saveMidiFileFailed = 17,
        saveSettingsFailed = 18,
        renamePresetFailed = 19,
        loadLookFailed = 20,
        loadSoundFailed = 21,
        loadPresetFailed = 22
    };

    // The subject of an alert about a file operation that failed: where (a folder or a file),
    // and why.
    static juce::String folderAndReason (const juce::File& folder, const juce::String& reason)
    {
        return folder.getFullPathName() + "\r\n\r\n" + reason;
    }

    // The same about one preset: its name first, as the preset alerts have always shown it.
    static juce::String presetFileAndReason (const juce::String& name, const juce::File& file, const juce::String& reason)
    {
        return name + "\r\n\r\n" + folderAndReason (file, reason);
    }

    virtual ~KrAlerts() = default;

    // Returns at once; the callback gets the pressed button's result on the message thread (1
    // for the first of two buttons, 0 otherwise). Any thread.
    virtual void showAlert (int kind, juce::String subject, std::function<void (int)> onResult) = 0;
};
