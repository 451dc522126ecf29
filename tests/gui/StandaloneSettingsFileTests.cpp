#include "KrEditorStage.h"
#include "app/KrMidiManager.h"
#include "app/KrMidiMappingsManager.h"
#include "support/AwkwardText.h"
#include "support/LibraryTestSupport.h"

namespace
{
using testing_support::asXmlHoldsIt;

// One MIDI output of that name in place of the system's devices; it opens and does nothing.
KrMidiManager::DeviceAccess oneOutputNamed (const juce::String& name)
{
    struct Silent : KrMidiManager::Output
    {
        void startBackgroundThread() override {}
        void stopBackgroundThread() override {}
        void sendBlockOfMessagesNow (const juce::MidiBuffer&) override {}
    };

    return { [] { return juce::Array<juce::MidiDeviceInfo>(); },
             [name] { return juce::Array<juce::MidiDeviceInfo> { { name, "output-1" } }; },
             [] (const juce::String&) -> std::unique_ptr<KrMidiManager::Output> { return std::make_unique<Silent>(); } };
}
} // namespace

// The standalone program's settings file holds the names of the devices it uses, which the
// system names (an ALSA client names its ports as it likes): a name holding what XML cannot hold
// is written replaced and read back so, never refused, and the rest of the settings with it.
TEST (StandaloneSettingsFile, DeviceNamesAreWrittenAndReadBackWithTheRest)
{
    const testing_support::FreshHomeFolders home;

    for (const auto& row : testing_support::awkwardValues())
    {
        SCOPED_TRACE (row.description);
        const auto deviceName = "Synth " + row.value;

        {
            KrEditorStage stage (KrEditorStage::Build::standalone, 900, 810);
            auto& manager = stage.getManager();
            manager.getMidiManager().useDevices (oneOutputNamed (deviceName));
            manager.getMidiManager().setOutputConnectionDevice (1);
            manager.getMidiManager().setOutputConnectionChannel (5);
            ASSERT_EQ (manager.getMidiManager().getOutputConnectionDevice().name, deviceName);
            testing_support::setSizeAndMappingToKeep (manager, true);

            ASSERT_TRUE (stage.getHolder()->saveSettings());
        }

        // The next start, where the device shows the name the file holds.
        KrEditorStage stage (KrEditorStage::Build::standalone, 900, 810);
        auto& manager = stage.getManager();
        manager.getMidiManager().useDevices (oneOutputNamed (asXmlHoldsIt (deviceName)));
        stage.getHolder()->loadSettings();

        EXPECT_EQ (manager.getMidiManager().getOutputConnectionDevice().name, asXmlHoldsIt (deviceName));
        EXPECT_EQ (manager.getMidiManager().getOutputConnectionChannel(), 5);
        EXPECT_EQ (manager.editorWidth, 1000);
        EXPECT_EQ (manager.editorHeight, 900);
        EXPECT_EQ (manager.getMidiMappingsManager().getMidiAssignment ("undo"), 21);
    }
}
