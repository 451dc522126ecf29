// The chords model's host parameters: the six switches the host sees, and the values the host
// sets, which wait in order for the blocks they came before when the model cannot take them at
// once.

#include "engine/chords/KrChordsModel.h"
#include "engine/chords/KrExposedParameter.h"
#include "engine/tables/IdentifierStrings.h"

//==============================================================================================
// Host parameters.
KrExposedParameter* KrChordsModel::makeSwitchParameter (KrExposedParameter*& slot, const juce::String& identifier,
                                                        bool defaultOn, std::atomic<bool>& field,
                                                        std::function<void (bool)> setFromHost)
{
    const std::array<KrExposedParameter**, numHostSwitches> slots { &singleChordModeParameter, &retriggerScaleParameter,
                                                                    &retriggerRootScaleParameter, &selectPadFromMidiParameter,
                                                                    &playPadWhenSelectedParameter, &showScaleKeyboardParameter };
    const auto index = (int) (std::find (slots.begin(), slots.end(), &slot) - slots.begin());
    jassert (index < numHostSwitches);
    hostSetters[(size_t) index] = std::move (setFromHost);

    auto settings = KrExposedParameter::makeSwitchSettings (
        identifier, defaultOn,
        [&field] { return field.load(); },
        [this, index] (bool on) { setSwitchFromHost (index, on); });
    slot = new KrExposedParameter (settings);
    return slot;
}

// A host sets its parameters on its audio threads too, right before a block: there the model
// lock is only tried. Every value is recorded in order first, then put in place at once when the
// lock is got and no input held back waits to be played ahead of it; otherwise the block that
// plays what waits puts it in place at its place. One put in place on a block thread is told as
// a block tells. Other threads wait for the lock as every setter does.
void KrChordsModel::setSwitchFromHost (int index, bool on)
{
    if (hostValueLog.record (index, on))
        hostValuesPastTheLog[(size_t) index] = noHostValue; // a later value of the same switch
    else
        hostValuesPastTheLog[(size_t) index] = on ? 1 : 0;

    if (blockThreads.isThisThreadOne())
    {
        const KrCallbackLockHold::InsideBlock asABlock;
        const juce::ScopedTryLock sl (modelLock);

        if (sl.isLocked() && ! hostValuesHeldForReplay.load())
            putRecordedHostValuesInPlace();

        return;
    }

    const KrRaisedHold sl (modelLock);

    if (! hostValuesHeldForReplay.load())
        putRecordedHostValuesInPlace();
}

juce::uint32 KrChordsModel::holdHostValuesForReplay() noexcept
{
    // Raised before the mark is taken: a setter that still finds it down recorded its value
    // before the mark, so putting it in place at once keeps the order.
    hostValuesHeldForReplay.store (true);
    return hostValueLog.getMark();
}

void KrChordsModel::applyHostValuesUpTo (juce::uint32 mark)
{
    const KrRaisedHold sl (modelLock);
    hostValueLog.applyUpTo (mark, [this] (int index, bool on) { hostSetters[(size_t) index](on); });
}

void KrChordsModel::putRecordedHostValuesInPlace()
{
    applyHostValuesUpTo (hostValueLog.getMark());

    for (size_t i = 0; i < hostValuesPastTheLog.size(); ++i)
        if (const auto value = hostValuesPastTheLog[i].exchange (noHostValue); value != noHostValue)
            hostSetters[i](value != 0);
}

void KrChordsModel::applyWaitingHostValues()
{
    const KrRaisedHold sl (modelLock);
    putRecordedHostValuesInPlace();
    hostValuesHeldForReplay.store (false);
}

KrExposedParameter* KrChordsModel::getRetriggerScaleActiveParameter()
{
    return makeSwitchParameter (retriggerScaleParameter, KrIds::retrigger_Scale, false, retriggerScaleActive,
                                [this] (bool on) { setRetriggerScaleTypeActive (on, true); });
}

KrExposedParameter* KrChordsModel::getRetriggerRootScaleActiveParameter()
{
    return makeSwitchParameter (retriggerRootScaleParameter, KrIds::retrigger_Scale_Root, false, retriggerRootScaleActive,
                                [this] (bool on) { setRetriggeRootScaleActive (on, true); });
}

KrExposedParameter* KrChordsModel::getSingleChordModeActiveParameter()
{
    return makeSwitchParameter (singleChordModeParameter, KrIds::single_Chord_Mode, true, singleChordModeActive,
                                [this] (bool on) { setSingleChordModeActive (on, true); });
}

KrExposedParameter* KrChordsModel::getSelectPadFromMidiParamter()
{
    return makeSwitchParameter (selectPadFromMidiParameter, KrIds::select_Pad_From_Midi, true, selectPadFromMidi,
                                [this] (bool on) { setSelectPadFromMidiActive (on, true); });
}

KrExposedParameter* KrChordsModel::getShowScaleKeyaboardParameter()
{
    return makeSwitchParameter (showScaleKeyboardParameter, KrIds::show_Scale_Keyboard, false, showScaleKeyaboard,
                                [this] (bool on) { setShowScaleKeyaboard (on, true); });
}

KrExposedParameter* KrChordsModel::getPlayPadWhenSelectedParameter()
{
    return makeSwitchParameter (playPadWhenSelectedParameter, KrIds::play_Pad_When_Selected, true, playPadWhenSelected,
                                [this] (bool on) { setPlayPadWhenSelectedActive (on, true); });
}
