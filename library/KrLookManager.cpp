/*
 * Keeps the instance's two interface colours, background and main, as atomic ARGB values beside
 * two flags that say whether each may be randomised. Colours come from the factory values, from a
 * default look file in the application-data folder read at construction, from look files picked in
 * file choosers, and from the instance's non-preset state. Every setter ends by calling
 * coloursChanged on the listeners. loadLookFile and the choosers go through userDialogs, so
 * setUserDialogs has to hand over a dialogs object before they run.
 */
#include "library/KrLookManager.h"
#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/KrXmlFiles.h"
#include "library/KrAlerts.h"
#include "library/KrLibraryOwner.h"
#include "library/LibraryFiles.h"
#include <cmath>

using tables::readXmlFile;
using tables::writeXmlToFile;

namespace
{
const juce::String lookManagerTag { "lookManager" };
const juce::String randomisableTag { "coloursCanBeRandomized" };
const juce::String lookDefaultTag { "lookDefault" };
const juce::String lookTag { "look" };
const juce::String backgroundAttribute { "backgroundColour" };
const juce::String mainAttribute { "mainColour" };

// Lowercase hex of the full ARGB value, alpha included, with no leading zeros: opaque red
// 0xffff0000 becomes "ffff0000".
juce::String colourToText (juce::Colour colour)
{
    return juce::String::toHexString ((juce::uint32) colour.getARGB());
}

juce::Colour colourFromAttribute (const juce::XmlElement& element, const juce::String& name, juce::Colour fallback)
{
    if (! element.hasAttribute (name))
        return fallback;

    // Parses the text written by colourToText back into the same ARGB value.
    return juce::Colour ((juce::uint32) element.getStringAttribute (name).getHexValue32());
}

juce::String randomisableAttribute (int index)
{
    // Index 0 is the background flag and index 1 the main flag, the same order canBeRandomized
    // uses.
    return "colourType" + juce::String (index);
}

bool isLookFileExtension (const juce::File& file)
{
    const auto extension = file.getFileExtension();
    // Either extension is accepted, in any letter case.
    return extension.equalsIgnoreCase ("." + KrIds::lookExtension) || extension.equalsIgnoreCase ("." + KrIds::tzLookExtension);
}

juce::Colour withHueSaturationBrightness (float hue, float saturation, float brightness, juce::uint8 alpha)
{
    // Wraps the hue into 0..1, since hue arithmetic elsewhere can leave that range: 1.3 becomes
    // 0.3 and -0.2 becomes 0.8.
    return juce::Colour (hue - std::floor (hue), saturation, brightness, alpha);
}
} // namespace

namespace library
{
// Takes the opposite hue, forces a weak saturation up to full, then moves every channel halfway to
// black for a light source or halfway to white for a dark one, and finally rotates by hueShift.
// White gives hue 0.5 with saturation raised from 0 to 1, which is cyan (0, 255, 255), and halving
// it gives (0, 127, 127).
juce::Colour makeContrastingColour (juce::Colour source, float hueShift)
{
    auto result = withHueSaturationBrightness (source.getHue() + 0.5f, source.getSaturation(), source.getBrightness(),
                                               source.getAlpha());

    if (result.getSaturation() < 0.5f)
        result = withHueSaturationBrightness (result.getHue(), 1.0f, result.getBrightness(), result.getAlpha());

    const auto r = source.getFloatRed(), g = source.getFloatGreen(), b = source.getFloatBlue();
    // Weighted perceived brightness of the source, not of the shifted colour; above 0.5 the source
    // counts as light.
    const auto perceivedBrightness = std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);

    const auto adjust = [light = perceivedBrightness > 0.5f] (juce::uint8 channel) {
        // Dark case: channel 0 becomes 255 - 127.5, truncated to 127, while 255 stays 255.
        return (juce::uint8) (light ? (int) (channel * 0.5f) : (int) (255.0f - (255 - channel) * 0.5f));
    };

    result = juce::Colour (adjust (result.getRed()), adjust (result.getGreen()), adjust (result.getBlue()), result.getAlpha());

    return withHueSaturationBrightness (result.getHue() + hueShift, result.getSaturation(), result.getBrightness(),
                                        result.getAlpha());
}
} // namespace library

// Any destination other than background gets the main factory colour.
juce::Colour KrLookManager::factoryColourFor (KrDestinationsColours destination)
{
    return juce::Colour (destination == KrDestinationsColours::background ? factoryBackgroundArgb : factoryMainArgb);
}

KrLookManager::KrLookManager (KrLibraryOwner& ownerToUse)
    : owner (ownerToUse),
      defaultLookFile (ownerToUse.getAppDataFolder().getChildFile ("lookDefault." + KrIds::lookExtension))
{
    // Without a readable default look, the colours keep the values they were constructed with.
    if (! defaultLookFile.existsAsFile())
        return;

    if (auto root = readXmlFile (defaultLookFile); root != nullptr && root->hasTagName (KrIds::stateIdentifier))
        if (auto* look = root->getChildByName (lookDefaultTag))
            applyColoursFrom (*look);
}

std::atomic<juce::uint32>& KrLookManager::colourSlot (KrDestinationsColours destination)
{
    // Any destination other than background maps to the main slot.
    return destination == KrDestinationsColours::background ? backgroundColour : mainColour;
}

const std::atomic<juce::uint32>& KrLookManager::colourSlot (KrDestinationsColours destination) const
{
    return destination == KrDestinationsColours::background ? backgroundColour : mainColour;
}

juce::Colour KrLookManager::getStoredColour (KrDestinationsColours destination) const
{
    return juce::Colour (colourSlot (destination).load());
}

juce::Colour KrLookManager::getColourForDestination (KrDestinationsColours destination) const
{
    // Forced opaque for display, while the stored value and every file written keep the stored
    // alpha.
    return getStoredColour (destination).withAlpha ((juce::uint8) 0xff);
}

void KrLookManager::setColouForDestination (KrDestinationsColours destination, juce::Colour colour)
{
    // Serialises setters with saving and loading state; readers skip the lock because each slot is
    // atomic.
    const juce::ScopedLock sl (lock);

    // Other destinations store nothing, but the listeners are still told.
    if (destination == KrDestinationsColours::background || destination == KrDestinationsColours::main)
        colourSlot (destination).store (colour.getARGB());

    listeners.call ([] (Listener& l) { l.coloursChanged(); });
}

void KrLookManager::resetToFactoryColors()
{
    // Stores without the lock and without regard to the randomisable flags.
    backgroundColour.store (factoryBackgroundArgb);
    mainColour.store (factoryMainArgb);
    listeners.call ([] (Listener& l) { l.coloursChanged(); });
}

void KrLookManager::randomColours()
{
    // One freshly seeded generator per channel.
    juce::Random red, green, blue;
    const juce::Colour drawn ((juce::uint8) red.nextInt (256), (juce::uint8) green.nextInt (256),
                              (juce::uint8) blue.nextInt (256), (juce::uint8) 255);

    // Index 0 guards the background; the drawn colour is opaque.
    if (canBeRandomized (KrDestinationsColours::background))
        backgroundColour.store (drawn.getARGB());

    // Derived from the drawn colour, also when the background keeps its own.
    if (canBeRandomized (KrDestinationsColours::main))
        mainColour.store (library::makeContrastingColour (drawn, 0.0f).getARGB());

    listeners.call ([] (Listener& l) { l.coloursChanged(); });
}

bool KrLookManager::canBeRandomized (KrDestinationsColours destination) const
{
    // Anything other than background reads the main flag at index 1.
    return coloursCanBeRandomized[destination == KrDestinationsColours::background ? 0 : 1].load();
}

void KrLookManager::copyColour (const juce::String& componentId)
{
    // Copies the opaque colour; any id other than the main selector means the background.
    copiedColour = getColourForDestination (componentId == KrIds::main_Colour_Selector ? KrDestinationsColours::main
                                                                                       : KrDestinationsColours::background);
}

void KrLookManager::pasteColour (const juce::String& componentId)
{
    // Pasting before any copy does nothing.
    if (! copiedColour.has_value())
        return;

    setColouForDestination (componentId == KrIds::main_Colour_Selector ? KrDestinationsColours::main
                                                                       : KrDestinationsColours::background,
                            *copiedColour);
}

juce::Colour KrLookManager::getDefaultColourForDestination (KrDestinationsColours destination) const
{
    const auto factory = factoryColourFor (destination);

    // Reads the file on every call, and each failure falls back to the factory colour for that
    // destination alone.
    if (! defaultLookFile.existsAsFile())
        return factory;

    const auto root = readXmlFile (defaultLookFile);

    if (root == nullptr || ! root->hasTagName (KrIds::stateIdentifier))
        return factory;

    if (auto* look = root->getChildByName (lookDefaultTag))
        return colourFromAttribute (*look, destination == KrDestinationsColours::background ? backgroundAttribute : mainAttribute,
                                    factory);

    return factory;
}

bool KrLookManager::saveDefaultLook()
{
    // Writes the same root and lookDefault child that the constructor and
    // getDefaultColourForDestination read.
    if (defaultLookFile == juce::File())
        return false;

    juce::XmlElement root (KrIds::stateIdentifier);
    auto* look = root.createNewChildElement (lookDefaultTag);
    look->setAttribute (backgroundAttribute, colourToText (getStoredColour (KrDestinationsColours::background)));
    look->setAttribute (mainAttribute, colourToText (getStoredColour (KrDestinationsColours::main)));
    return writeXmlToFile (defaultLookFile, root);
}

bool KrLookManager::exportLookFile (const juce::File& file)
{
    if (file == juce::File() || file.getFileName().isEmpty())
        return false;

    // The look is named after the file without its extension.
    juce::XmlElement root (KrIds::lookTag);
    auto* look = root.createNewChildElement (lookTag);
    look->setAttribute ("name", file.getFileNameWithoutExtension());
    look->setAttribute (backgroundAttribute, colourToText (getStoredColour (KrDestinationsColours::background)));
    look->setAttribute (mainAttribute, colourToText (getStoredColour (KrDestinationsColours::main)));
    return writeXmlToFile (file, root);
}

bool KrLookManager::loadLookFile (const juce::File& file)
{
    // Each refusal shows the loadLookFailed alert with the file and reason, then returns false.
    const auto refuse = [this, &file] (const juce::String& reason) {
        userDialogs->showAlert (owner.getAlertPresenter(), KrAlerts::loadLookFailed, KrAlerts::folderAndReason (file, reason), nullptr);
        return false;
    };

    // Checks run in order: extension, readable XML, root tag, look child; the first failure
    // decides the reason shown.
    if (! isLookFileExtension (file))
        return refuse ("it is not a look file (." + KrIds::lookExtension + ")");

    const auto root = readXmlFile (file);

    if (root == nullptr)
        return refuse (library::whyNoDocument (file));

    if (! (root->hasTagName (KrIds::lookTag) || root->hasTagName (KrIds::tzLookTag)))
        return refuse ("it is not a Velamor look");

    auto* look = root->getChildByName (lookTag);

    if (look == nullptr)
        return refuse ("it holds no look");

    // Colours missing from the look fall back to factory values.
    applyColoursFrom (*look);
    return true;
}

void KrLookManager::applyColoursFrom (const juce::XmlElement& element)
{
    // A missing colour means the factory colour, not the current one.
    setColouForDestination (KrDestinationsColours::background,
                            colourFromAttribute (element, backgroundAttribute, juce::Colour (factoryBackgroundArgb)));
    // Two setter calls, so listeners hear coloursChanged twice per applied element.
    setColouForDestination (KrDestinationsColours::main,
                            colourFromAttribute (element, mainAttribute, juce::Colour (factoryMainArgb)));
}

void KrLookManager::saveStateToXml (juce::XmlElement* root, bool isPreset)
{
    // Presets carry no look, so only full instance states save one.
    if (root == nullptr || isPreset)
        return;

    const juce::ScopedLock sl (lock);
    auto* element = root->createNewChildElement (lookManagerTag);
    element->setAttribute (backgroundAttribute, colourToText (getStoredColour (KrDestinationsColours::background)));
    element->setAttribute (mainAttribute, colourToText (getStoredColour (KrDestinationsColours::main)));

    auto* randomisable = element->createNewChildElement (randomisableTag);

    // One 0/1 attribute per flag, both always written.
    for (int i = 0; i < 2; ++i)
        randomisable->setAttribute (randomisableAttribute (i), coloursCanBeRandomized[i].load() ? 1 : 0);
}

void KrLookManager::loadStateFromXml (const juce::XmlElement* root, bool isPreset)
{
    if (root == nullptr || isPreset)
        return;

    // applyColoursFrom takes the same lock again inside setColouForDestination, which a
    // juce::CriticalSection allows on the same thread.
    const juce::ScopedLock sl (lock);
    auto* element = root->getChildByName (lookManagerTag);

    if (element == nullptr)
        return;

    applyColoursFrom (*element);

    // With no randomisable element the flags stay as they were; a missing attribute reads as
    // false.
    if (auto* randomisable = element->getChildByName (randomisableTag))
        for (int i = 0; i < 2; ++i)
            coloursCanBeRandomized[i].store (randomisable->getBoolAttribute (randomisableAttribute (i), false));
}

//==============================================================================================
void KrLookManager::setUserDialogs (std::shared_ptr<KrUserDialogs> dialogs)
{
    // A null argument keeps the dialogs already set.
    if (dialogs != nullptr)
        userDialogs = std::move (dialogs);
}

void KrLookManager::launchLookChooser (const juce::String& title, int flags,
                                       std::function<void (KrLookManager&, juce::File)> onChosen)
{
    // Starts in the last presets folder and filters on the look extension. The weak reference
    // drops the callback if the manager is gone by the time a file is chosen; a cancelled choice
    // gives an empty array and is ignored, and only the first file is used.
    userDialogs->launchChooser (fileChooser,
                                { title, KrUserDialogs::startLocation (owner.getLastPresetsFolder(), {}),
                                  "*." + KrIds::lookExtension, flags },
                                [look = juce::WeakReference<KrLookManager> (this), onChosen] (const juce::Array<juce::File>& chosen) {
                                    if (look != nullptr && ! chosen.isEmpty())
                                        onChosen (*look, chosen.getFirst());
                                });
}

void KrLookManager::openExportLookFileDialog()
{
    // Save mode with an overwrite warning.
    launchLookChooser ("Please select a look to export...",
                       juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                           | juce::FileBrowserComponent::warnAboutOverwriting,
                       [] (KrLookManager& look, juce::File file) {
                           // Appended, never replacing what follows a dot in the typed name.
                           if (! file.hasFileExtension (KrIds::lookExtension))
                               file = file.getSiblingFile (file.getFileName() + "." + KrIds::lookExtension);

                           look.exportLookFile (file);
                       });
}

void KrLookManager::openImportLookFileDialog()
{
    // loadLookFile reports its own failures to the user, so the result is not needed here.
    launchLookChooser ("Please select a look to import...",
                       juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                       [] (KrLookManager& look, juce::File file) { look.loadLookFile (file); });
}
