// The chords model's host parameters: the six switches the host sees, and the values the host
// sets, which wait in order for the blocks they came before when the model cannot take them at
// once.

#include "engine/chords/KrChordsModel.h"
#include "engine/chords/KrExposedParameter.h"
#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/KrMessageThreadPump.h"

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
    settings.hostValue = [this, index, &field] { return lastHostValue (index, field.load()) ? 1.0f : 0.0f; };
    slot = new KrExposedParameter (settings);
    return slot;
}

// What the host reads back is the value it set last, also while that value waits for held
// blocks: a host (or the framework's wrapper, which passes a value on only when it differs from
// the one read back) that sets a switch and sets it back before the first value is in place
// would otherwise find the second value already there and drop it.
bool KrChordsModel::lastHostValue (int index, bool inPlace) const noexcept
{
    if (const auto pastTheLog = hostValuesPastTheLog[(size_t) index].load(); pastTheLog != noHostValue)
        return pastTheLog != 0;

    if (const auto waiting = hostValueLog.latestWaiting (index); waiting >= 0)
        return waiting != 0;

    return inPlace;
}

// A host sets its parameters on its audio threads too, right before a block: there the model
// lock is only tried. Every value is recorded in order first, then put in place at once when the
// lock is got and no input held back waits to be played ahead of it; otherwise the block that
// plays what waits puts it in place at its place. One put in place off the message thread is
// told as a block tells. Only the message thread waits for the lock, as every setter does.
void KrChordsModel::setSwitchFromHost (int index, bool on)
{
    if (hostValueLog.record (index, on))
        hostValuesPastTheLog[(size_t) index] = noHostValue; // a later value of the same switch
    else
        hostValuesPastTheLog[(size_t) index] = on ? 1 : 0;

    if (! mayWaitForTheModel())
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

// A host's audio thread sets the values of a cycle before the cycle's block, so a thread that
// has not run a block of this instance lately may be one (a new thread of the host's graph, a
// thread after an engine restart, one of many the host rotates through): every thread but the
// message thread is taken for one. A thread that ran a block is known without asking the
// framework, whose answer takes a lock.
bool KrChordsModel::mayWaitForTheModel() const noexcept
{
    return ! blockThreads.isThisThreadOne() && KrPostTarget::isMessageThread();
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

    // Each value is forgotten once it is in place (unless a later one came meanwhile), so that
    // the host never reads back an older one in between.
    for (size_t i = 0; i < hostValuesPastTheLog.size(); ++i)
    {
        if (auto value = hostValuesPastTheLog[i].load(); value != noHostValue)
        {
            hostSetters[i](value != 0);
            hostValuesPastTheLog[i].compare_exchange_strong (value, noHostValue);
        }
    }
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
