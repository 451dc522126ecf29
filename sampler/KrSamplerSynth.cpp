#include "sampler/KrSamplerSynth.h"

KrSamplerSynth::KrSamplerSynth()
{
    stealCandidates.ensureStorageAllocated (maximumVoices);
}

// The framework's heuristics (oldest note first; the lowest and the highest held notes are
// protected unless released), with the candidate list emptied without freeing its storage.
juce::SynthesiserVoice* KrSamplerSynth::findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int, int midiNoteNumber) const
{
    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;

    stealCandidates.clearQuick();

    for (auto* voice : voices)
    {
        if (! voice->canPlaySound (soundToPlay))
            continue;

        stealCandidates.add (voice);

        if (! voice->isPlayingButReleased())
        {
            const auto note = voice->getCurrentlyPlayingNote();

            if (low == nullptr || note < low->getCurrentlyPlayingNote())
                low = voice;

            if (top == nullptr || note > top->getCurrentlyPlayingNote())
                top = voice;
        }
    }

    struct OldestFirst
    {
        bool operator() (const juce::SynthesiserVoice* a, const juce::SynthesiserVoice* b) const noexcept { return a->wasStartedBefore (*b); }
    };

    std::sort (stealCandidates.begin(), stealCandidates.end(), OldestFirst());

    // With a single held note, only the lowest is protected.
    if (top == low)
        top = nullptr;

    for (auto* voice : stealCandidates)
        if (voice->getCurrentlyPlayingNote() == midiNoteNumber)
            return voice;

    for (auto* voice : stealCandidates)
        if (voice != low && voice != top && voice->isPlayingButReleased())
            return voice;

    for (auto* voice : stealCandidates)
        if (voice != low && voice != top && ! voice->isKeyDown())
            return voice;

    for (auto* voice : stealCandidates)
        if (voice != low && voice != top)
            return voice;

    return top != nullptr ? top : low;
}
