/*
 * Builds and shows the context menu for a parameter identifier and carries out the chosen item.
 * showPopupForComponent reads the mapping and randomisation state once, builds the menu from the
 * identifier's KrIds groups, and shows it asynchronously. The same flags are captured into the
 * callback, so handleResult acts on the state the menu displayed rather than a fresh read. The
 * callback holds a weak reference and does nothing once the controller is gone.
 */
#include "ui/pages/KrPopupComponentController.h"
#include "app/KrManager.h"
#include "app/KrMidiMappingsManager.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/tables/IdentifierStrings.h"
#include "library/KrLookManager.h"
#include "ui/workarea/KrLookColours.h"
#include "ui/workarea/KrRangeItem.h"
#include "ui/workarea/KrUndoStep.h"

KrPopupComponentController::KrPopupComponentController (juce::Component* parent, KrManager& managerToUse)
    : parentComponent (parent), manager (managerToUse)
{
}

KrPopupComponentController::~KrPopupComponentController() = default;

juce::String KrPopupComponentController::headerFor (const juce::String& id)
{
    // An identifier ending in 0 has that digit replaced by BASS, so X_0 gives X_BASS; any other
    // identifier passes unchanged.
    return id.endsWithChar ('0') ? id.dropLastCharacters (1) + "BASS" : id;
}

bool KrPopupComponentController::hasSpeedRangeRow (const juce::String& id)
{
    // Compares all but the last character with the voice-0 free-speed identifier, so any single
    // trailing voice digit matches; an empty identifier never matches.
    return id.isNotEmpty() && id.dropLastCharacters (1) == KrIds::repeater_Voice_Free_Speed_0.dropLastCharacters (1);
}

void KrPopupComponentController::showPopupForComponent (const juce::String& id, juce::Component* component)
{
    // Excluded identifiers get no menu at all.
    if (id.isEmpty() || KrIds::contextMenuExcludedIds.contains (id))
        return;

    auto& model = manager.getChordsModel();
    const auto isMapped = manager.getMidiMappingsManager().hasMidiAssignment (id);
    // Only identifiers in the randomisation group are looked up in the model's random list; the
    // others count as not included.
    const auto inRandomList = KrIds::globalRandomisationIds.contains (id) && model.isIncludedInGlobalRandom (id);

    buildMenu (id, isMapped, inRandomList);

    // Without a live parent the menu still opens, with the default item height and no deletion
    // check.
    auto options = juce::PopupMenu::Options().withTargetComponent (component).withTargetScreenArea ({ juce::Desktop::getMousePosition(), juce::Desktop::getMousePosition() });

    if (auto* parent = parentComponent.getComponent())
        options = options.withParentComponent (parent)
                      .withStandardItemHeight ((int) ((float) parent->getHeight() * 0.04f))
                      .withDeletionCheck (*parent);

    // The flags go into the callback by value, so the result is handled against what the menu
    // showed.
    menu.showMenuAsync (options, [controller = juce::WeakReference<KrPopupComponentController> (this), id, isMapped,
                                  inRandomList] (int result) {
        if (controller != nullptr)
            controller->handleResult (result, id, isMapped, inRandomList);
    });
}

void KrPopupComponentController::buildMenu (const juce::String& id, bool isMapped, bool inRandomList)
{
    const auto look = KrLookColours::read (manager);
    popupLookAndFeel.mainColour = look.main;
    popupLookAndFeel.backgroundColour = look.background;

    menu.clear();
    menu.setLookAndFeel (&popupLookAndFeel);
    menu.addSectionHeader (headerFor (id));

    if (! KrIds::midiLearnExcludedIds.contains (id))
    {
        // Learning is checked before an existing mapping, in the same order handleResult uses:
        // while learning, the item stops learning even if the parameter is already mapped.
        if (manager.getMidiMappingsManager().isLearningFor (id))
            menu.addItem (midiLearnItem, "STOP MIDI LEARN ASSIGNMENT", true, true);
        else if (isMapped)
            menu.addItem (midiLearnItem, "REMOVE MIDI ASSIGNMENT", true, true);
        else
            menu.addItem (midiLearnItem, "LEARN MIDI ASSIGNMENT", true, false);
    }

    if (KrIds::globalRandomisationIds.contains (id))
        menu.addItem (globalRandomItem, inRandomList ? "REMOVE FROM GLOBAL RANDOMIZATION" : "ADD TO GLOBAL RANDOMIZATION",
                      true, inRandomList);

    if (KrIds::resettableIds.contains (id))
    {
        menu.addSeparator();
        menu.addItem (resetItem, "RESET");
    }

    if (KrIds::copyPasteIds.contains (id))
    {
        menu.addItem (copyItem, "COPY");
        menu.addItem (pasteItem, "PASTE");
    }

    if (hasSpeedRangeRow (id))
        addSpeedRangeRow (id);

    if (KrIds::keepOnPresetSwitchIds.contains (id))
    {
        auto& model = manager.getChordsModel();
        // Holds the model's lock while the keep list is read.
        const KrRaisedHold sl (model.getLock());
        const auto kept = model.keepOnPresetSwitchList.contains (id);
        menu.addSeparator();
        menu.addItem (keepOnPresetSwitchItem, kept ? "KEEP ON PRESET SWITCH (ACTIVE)" : "KEEP ON PRESET SWITCH (NO ACTIVE)",
                      true, kept);
    }
}

void KrPopupComponentController::addSpeedRangeRow (const juce::String& id)
{
    menu.addSeparator();
    auto row = std::make_unique<KrRangeItem> (manager);
    // The voice index is the identifier's trailing number clamped to the model's voices, so an
    // out-of-range number picks the nearest voice.
    row->voiceIndex = juce::jlimit (0, KrChordsModel::numVoices - 1, id.getTrailingIntValue());
    row->showRangeOfCurrentPad();
    menu.addCustomItem (speedRangeItem, std::move (row), nullptr, id);
}

void KrPopupComponentController::handleResult (int result, const juce::String& id, bool isMapped, bool inRandomList)
{
    auto& mappings = manager.getMidiMappingsManager();
    auto& model = manager.getChordsModel();

    switch (result)
    {
        case resetItem:
            resetParameter (id);
            break;

        case midiLearnItem:
            // isLearningFor is read again here, while isMapped is the value from when the menu
            // opened; the order of checks matches the label built for the item.
            if (mappings.isLearningFor (id))
                mappings.stopLearn();
            else if (isMapped)
                mappings.clearMidiAssignment (id);
            else
                mappings.learnMidiAssignment (id);
            break;

        case globalRandomItem:
            // Flips the captured state, so an item shown as REMOVE removes.
            model.setIncludedInGlobalRandom (id, ! inRandomList);
            break;

        case copyItem:
            // Copy and paste act on the look manager's colour for this identifier, not on the
            // chords model.
            manager.getLookManager().copyColour (id);
            break;

        case pasteItem:
            manager.getLookManager().pasteColour (id);
            break;

        case keepOnPresetSwitchItem:
            toggleKeepOnPresetSwitch (id);
            break;

        default:
            break; // dismissed, or the speed-range row, which acts while the menu is open
    }
}

void KrPopupComponentController::resetParameter (const juce::String& id)
{
    // The reset runs inside runAsOneUndoStep so it can be undone as a single step.
    runAsOneUndoStep (manager, [this, &id] { manager.getChordsModel().resetParameter (id); });
}

void KrPopupComponentController::toggleKeepOnPresetSwitch (const juce::String& id)
{
    auto& model = manager.getChordsModel();
    const KrRaisedHold sl (model.getLock());
    // Reading the list and writing the new state happen under one hold, so the toggle flips the
    // value it read.
    model.setKeepOnPresetSwitch (id, ! model.keepOnPresetSwitchList.contains (id));
}
