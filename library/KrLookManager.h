#pragma once

#include "engine/tables/KrListenerList.h"
#include "library/KrUserDialogs.h"
#include <atomic>
#include <memory>
#include <optional>

class KrLibraryOwner;

// Which colour of the look an operation addresses; also indexes the randomisable flags and
// forms the state attributes "colourType0" and "colourType1".
enum class KrDestinationsColours : juce::uint8
{
    background = 0,
    main = 1
};

// The colour look of one instance: a background and a main colour. Panels read both and derive
// every shade themselves. Colours are stored as set (alpha included) but always read opaque.
class KrLookManager
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void coloursChanged() {}
    };

    static constexpr juce::uint32 factoryBackgroundArgb = 0xFF060909;
    static constexpr juce::uint32 factoryMainArgb = 0xFF00F0FF;
    static juce::Colour factoryColourFor (KrDestinationsColours destination);

    // Starts with the factory look, then applies the default look file when there is one.
    explicit KrLookManager (KrLibraryOwner& owner);

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    // Opaque.
    juce::Colour getColourForDestination (KrDestinationsColours destination) const;
    // As stored (alpha included): what files and the state carry.
    juce::Colour getStoredColour (KrDestinationsColours destination) const;

    // Stores the colour as given and notifies, also when it is unchanged.
    void setColouForDestination (KrDestinationsColours destination, juce::Colour colour);
    void resetToFactoryColors();
    // A random opaque background and a contrasting main colour, each where allowed.
    void randomColours();

    bool canBeRandomized (KrDestinationsColours destination) const;

    KrDestinationsColours getCurrentDestination() const noexcept { return currentDestination; }
    void setCurrentDestination (KrDestinationsColours destination) { currentDestination = destination; }

    // The one-colour clipboard of the two colour selectors, told apart by component identifier.
    void copyColour (const juce::String& componentId);
    void pasteColour (const juce::String& componentId);

    // The user's default look: "lookDefault.krLook" in the application-data folder.
    const juce::File& getDefaultLookFile() const noexcept { return defaultLookFile; }
    juce::Colour getDefaultColourForDestination (KrDestinationsColours destination) const;
    // False when the file could not be written.
    bool saveDefaultLook();

    // Look files ("krLook"; "tzLook" is read too). Export returns false when nothing was written.
    bool exportLookFile (const juce::File& file);
    // A file the user chose or dropped: one that holds no look is refused with an alert that
    // says why, and the colours stay as they are.
    bool loadLookFile (const juce::File& file);

    // The colour bar's save and open dialogs; they start in the owner's last presets folder.
    // An exported file gets the look extension appended when it lacks it.
    void openExportLookFileDialog();
    void openImportLookFileDialog();

    // Replaces the way the dialogs reach the user (tests answer them themselves).
    void setUserDialogs (std::shared_ptr<KrUserDialogs> dialogs);

    // The "lookManager" element of the host state; presets never carry the look.
    void saveStateToXml (juce::XmlElement* root, bool isPreset);
    void loadStateFromXml (const juce::XmlElement* root, bool isPreset);

private:
    void applyColoursFrom (const juce::XmlElement& element);
    std::atomic<juce::uint32>& colourSlot (KrDestinationsColours destination);
    const std::atomic<juce::uint32>& colourSlot (KrDestinationsColours destination) const;

    std::optional<juce::Colour> copiedColour;
    KrLibraryOwner& owner;
    juce::File defaultLookFile;
    KrDestinationsColours currentDestination = KrDestinationsColours::background;
    std::atomic<juce::uint32> backgroundColour { factoryBackgroundArgb };
    std::atomic<juce::uint32> mainColour { factoryMainArgb };
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::atomic<bool> coloursCanBeRandomized[2] { { true }, { true } };
    KrListenerList<Listener> listeners;
    juce::CriticalSection lock;
    std::shared_ptr<KrUserDialogs> userDialogs = std::make_shared<KrUserDialogs>();

    void launchLookChooser (const juce::String& title, int flags, std::function<void (KrLookManager&, juce::File)> onChosen);

    JUCE_DECLARE_WEAK_REFERENCEABLE (KrLookManager)
    JUCE_DECLARE_NON_COPYABLE (KrLookManager)
};

// A colour that stands out against the source: the complementary hue, made saturated when
// pale, then darkened for a light source or lightened for a dark one; hueShift turns it further.
namespace library
{
juce::Colour makeContrastingColour (juce::Colour source, float hueShift);
} // namespace library
