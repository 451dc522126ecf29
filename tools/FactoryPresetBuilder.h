#pragma once

#include "FactoryPresetList.h"
#include "engine/chords/KrChordsModel.h"
#include <algorithm>

namespace factory_presets
{
//==============================================================================================
// Drives a chords model through its setters. Everything acts on the selected pads, as an edit
// in the editor would.
class Builder
{
public:
    Builder (KrChordsModel& modelToUse, const Preset& presetToUse) : model (modelToUse), preset (presetToUse) {}

    int numUsedPads() const { return (int) preset.pads.size(); }

    void selectOnly (int pad) { model.setSelectedPads (pad, true, true); }

    void selectUsedPads()
    {
        selectOnly (0);

        for (int i = 1; i < numUsedPads(); ++i)
            model.setSelectedPads (i, true, false);
    }

    void forEachUsedPad (const std::function<void (int)>& fn)
    {
        for (int i = 0; i < numUsedPads(); ++i)
        {
            selectOnly (i);
            fn (i);
        }

        selectUsedPads();
    }

    void octaves (int voicing)
    {
        const auto& choice = voicings.at (voicing);

        for (int v = 0; v < 6; ++v)
            model.setVoiceOctForPads (v, octaveOptionFromIndex (choice[(size_t) v]));
    }

    void velocities (const VoiceValues& values)
    {
        for (int v = 0; v < 6; ++v)
            model.setVoiceVelocityForPads (v, values[(size_t) v]);
    }

    void strum (double amount)
    {
        model.setLokDelayActiveForPads (false);
        model.setStrumForPads (amount);
    }

    // Voice delays on the tempo grid, one division per voice (off: no delay).
    void gridDelays (const VoiceValues& divisions)
    {
        model.setLokDelayActiveForPads (false);
        model.setDelayGridActiveForPads (true);

        for (int v = 0; v < 6; ++v)
        {
            const auto division = divisions[(size_t) v];
            // The middle of the division's step, so the stored value reads back as that step.
            model.setVoiceDelayNormalizedForPads (v, division == off ? 0.0 : (division + 0.5) / 19.0);
        }
    }

    // Switches the pads' repeater on with every voice silent; voices join with the calls below.
    void repeaterOn()
    {
        model.setRepeaterLockActiveForPads (false);
        model.setRepeaterActiveForPad (true);

        for (int v = 0; v < 6; ++v)
            model.setRepeaterVoiceActiveForPads (v, false);
    }

    void repeatOnGrid (int voice, int division)
    {
        model.setRepeaterVoiceActiveForPads (voice, true);
        model.setRepeaterVoiceGridActiveForPads (voice, true);
        model.setRepeaterVoiceGridSpeedForPad (voice, (KrLoopLength) division);
    }

    void repeatOnGrid (const VoiceValues& divisions)
    {
        repeaterOn();

        for (int v = 0; v < 6; ++v)
            if (divisions[(size_t) v] != off)
                repeatOnGrid (v, divisions[(size_t) v]);
    }

    void repeatFree (int voice, double hz)
    {
        model.setRepeaterVoiceActiveForPads (voice, true);
        model.setRepeaterVoiceGridActiveForPads (voice, false);
        model.setVoiceRepeaterFreeSpeedHzForPads (voice, hz);
    }

    // Every hit draws fresh velocities from the range.
    void humaniseVelocity (int lowest, int highest)
    {
        model.setVelocityRandomRangeForPads ({ lowest, highest });
        model.setRetriggerVelocityActiveForPads (true);
    }

    // Every hit draws a light strum up or down of at most the spread.
    void humaniseStrum (double spread)
    {
        model.setLokDelayActiveForPads (false);
        model.setRandomStrumActiveForPad (true);
        model.setDelayRandomRangeForPads ({ 0.0, spread });
        model.setRetriggerDelayActiveForPads (true);
    }

    // Every hit of a pad picks its chord type among these.
    void evolveAmong (const std::vector<int>& types)
    {
        forEachUsedPad ([&] (int) {
            for (int t = 0; t < KrTableSizes::numChordTypes; ++t)
                model.setChordIncludedInRetriggerForSelectedPad (t, std::find (types.begin(), types.end(), t) != types.end());
        });
        model.setRetriggerChorTypeActiveForPads (true);
    }

    void showScaleKeyboard() { model.setShowScaleKeyaboard (true, false); }

    KrChordsModel& model;
    const Preset& preset;
};
} // namespace factory_presets
