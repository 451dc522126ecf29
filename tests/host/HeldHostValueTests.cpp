// The host's values of the six switches while blocks wait for the plug-in's model: a value the
// host sets and sets back within a hold reaches the model in order with the held notes, so the
// held session plays what it would have played unheld, and the switches end where the host left
// them. The framework's wrapper passes a value on only when it differs from what the parameter
// reports, so the parameter must report the host's last value, not the one the model has yet.
#include "host/HostedPlugin.h"
#include "host/PluginModelLock.h"
#include "support/MidiText.h"
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <optional>

namespace held_host_values
{
constexpr int blockSize = 64;

struct Switch
{
    const char* parameterName;
    const char* attribute; // in the chords model's stored state
    bool inScaleElement;
    bool defaultOn;
    bool drawsAtRandom; // while on, a note picks a random scale or root: no note is played then
};

const Switch switches[] = {
    { "RETRIGGER SCALE", "retriggerScaleActive", true, false, true },
    { "RETRIGGER SCALE ROOT", "retriggerRootScaleActive", true, false, true },
    { "SINGLE CHORD MODE", "singleChordModeActive", false, true, false },
    { "SELECT PAD FROM MIDI", "selectPadFromMidi", false, true, false },
    { "SHOW SCALE KEYBOARD", "showScaleKeyaboard", true, false, false },
    { "PLAY PAD WHEN SELECTED", "playPadWhenSelected", false, true, false },
};

constexpr int numSwitches = (int) std::size (switches);

struct Block
{
    std::vector<std::pair<juce::MidiMessage, int>> input;
    std::array<std::optional<bool>, numSwitches> hostValues; // set by the host before the block
    bool held = false;                                       // the model is held by another thread
};

// A session: for each switch in a random order, a hold of five blocks in which the host turns the
// switch from its default and, one or two blocks later, back; notes before, inside and after
// the hold (none while a switch that draws at random is turned). Every key is up at the end.
std::vector<Block> sessionFor (int seed)
{
    juce::Random random (seed);
    std::vector<Block> blocks;
    std::vector<int> order;

    for (int s = 0; s < numSwitches; ++s)
        order.insert (order.begin() + random.nextInt ((int) order.size() + 1), s);

    std::vector<int> down;
    const auto playNotes = [&] (Block& block) {
        if (! down.empty() && random.nextInt (3) == 0)
        {
            const auto at = random.nextInt ((int) down.size());
            block.input.push_back ({ juce::MidiMessage::noteOff (1, down[(size_t) at]), random.nextInt (blockSize) });
            down.erase (down.begin() + at);
        }
        else if (down.size() < 3 && random.nextInt (2) == 0)
        {
            const auto note = 48 + random.nextInt (25);

            if (std::find (down.begin(), down.end(), note) == down.end())
            {
                block.input.push_back ({ juce::MidiMessage::noteOn (1, note, (juce::uint8) (60 + random.nextInt (60))),
                                         random.nextInt (blockSize) });
                down.push_back (note);
            }
        }

        std::sort (block.input.begin(), block.input.end(), [] (const auto& a, const auto& b) { return a.second < b.second; });
    };

    for (const auto s : order)
    {
        const auto start = (int) blocks.size();
        blocks.resize (blocks.size() + 12);
        const auto turned = start + 4 + random.nextInt (2);
        const auto back = turned + 1 + random.nextInt (2);
        blocks[(size_t) turned].hostValues[(size_t) s] = ! switches[s].defaultOn;
        blocks[(size_t) back].hostValues[(size_t) s] = switches[s].defaultOn;

        for (int b = start + 3; b < start + 8; ++b)
            blocks[(size_t) b].held = true;

        for (int b = start; b < start + 12; ++b)
            if (! (switches[s].drawsAtRandom && b >= turned && b < back))
                playNotes (blocks[(size_t) b]);
    }

    blocks.emplace_back();

    for (const auto note : down)
        blocks.back().input.push_back ({ juce::MidiMessage::noteOff (1, note), 0 });

    blocks.resize (blocks.size() + 8);
    return blocks;
}

struct Heard
{
    juce::int64 time; // in samples from the first block
    std::string text;
};

struct Outcome
{
    std::vector<Heard> heard;
    std::array<int, numSwitches> endState {}; // each switch's stored value, -1 when missing
};

// While the host plays, the framework's controller leaves the host's values to the next cycle;
// while it is stopped, the controller passes each on at once as well.
struct Playing : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo position;
        position.setIsPlaying (true);
        return position;
    }
};

Outcome play (const std::vector<Block>& blocks, bool holding, bool hostPlaying)
{
    HostedPlugin plugin (44100.0, blockSize);
    Playing playing;

    if (hostPlaying)
        plugin.get().setPlayHead (&playing);

    // C major, so that the notes are snapped as a musician's session would be.
    auto state = plugin.getPluginState();
    auto* model = state != nullptr ? state->getChildByName ("chordsModel") : nullptr;

    if (model == nullptr)
        throw std::runtime_error ("the plug-in's state holds no chords model");

    if (auto* scale = model->getChildByName ("scale"))
        scale->setAttribute ("scaleIndex", 1);

    plugin.setPluginState (*state);

    // Only the test's own hold makes a block wait: both runs then compare as they should.
    PluginModelLock modelLock (plugin);
    modelLock.letOtherHoldersBeWaitedFor();
    std::array<juce::AudioProcessorParameter*, numSwitches> parameters {};

    for (int s = 0; s < numSwitches; ++s)
        parameters[(size_t) s] = &hostParameter (plugin, switches[s].parameterName);

    Outcome outcome;

    for (size_t b = 0; b < blocks.size(); ++b)
    {
        const auto& block = blocks[b];

        if (holding && block.held && (b == 0 || ! blocks[b - 1].held))
            modelLock.hold();
        if (holding && ! block.held && b > 0 && blocks[b - 1].held)
            modelLock.release();

        for (int s = 0; s < numSwitches; ++s)
            if (const auto value = block.hostValues[(size_t) s])
                parameters[(size_t) s]->setValue (*value ? 1.0f : 0.0f);

        juce::MidiBuffer input;
        for (const auto& [message, position] : block.input)
            input.addEvent (message, position);

        for (const auto& [position, message] : eventsOf (plugin.process (input)))
            outcome.heard.push_back ({ (juce::int64) b * blockSize + position, testing_support::textOf (message) });
    }

    modelLock.release();
    const auto end = plugin.getPluginState();
    auto* endModel = end != nullptr ? end->getChildByName ("chordsModel") : nullptr;

    for (int s = 0; s < numSwitches; ++s)
    {
        auto* element = endModel != nullptr && switches[s].inScaleElement ? endModel->getChildByName ("scale") : endModel;
        outcome.endState[(size_t) s] = element != nullptr ? element->getIntAttribute (switches[s].attribute, -1) : -1;
    }

    return outcome;
}

std::string describe (const std::vector<Heard>& heard, size_t from)
{
    std::string text;
    for (auto i = from; i < std::min (heard.size(), from + 12); ++i)
        text += "\n  " + std::to_string (heard[i].time) + " " + heard[i].text;
    return text;
}
} // namespace held_host_values

TEST (HostedVst3, HostValuesTurnedAndTurnedBackWithinAHoldPlayAsUnheldAndEndAtTheHostsLastValues)
{
    using namespace held_host_values;

    for (const auto hostPlaying : { false, true })
    {
        for (const auto seed : { 1, 2, 3 })
        {
            const auto what = std::string (hostPlaying ? "host playing" : "host stopped") + ", seed " + std::to_string (seed);
            const auto blocks = sessionFor (seed);
            const auto unheld = play (blocks, false, hostPlaying);
            const auto held = play (blocks, true, hostPlaying);

            size_t agreeing = 0;
            while (agreeing < std::min (held.heard.size(), unheld.heard.size()) && held.heard[agreeing].text == unheld.heard[agreeing].text)
                ++agreeing;

            EXPECT_TRUE (agreeing == held.heard.size() && agreeing == unheld.heard.size())
                << what << ": " << held.heard.size() << " events held, " << unheld.heard.size() << " unheld, the same up to "
                << agreeing << "; held from there:" << describe (held.heard, agreeing) << "\nunheld from there:"
                << describe (unheld.heard, agreeing);

            for (size_t i = 0; i < agreeing; ++i)
                if (held.heard[i].time < unheld.heard[i].time)
                    ADD_FAILURE() << what << ": " << held.heard[i].text << " came at " << held.heard[i].time << ", before "
                                  << unheld.heard[i].time;

            for (int s = 0; s < numSwitches; ++s)
            {
                const auto last = switches[s].defaultOn ? 1 : 0;
                EXPECT_EQ (unheld.endState[(size_t) s], last) << what << ", unheld: " << switches[s].parameterName;
                EXPECT_EQ (held.endState[(size_t) s], last) << what << ", held: " << switches[s].parameterName;
            }
        }
    }
}
