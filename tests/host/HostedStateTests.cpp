#include "host/HostedPlugin.h"
#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock stateOf (HostedPlugin& plugin)
{
    juce::MemoryBlock block;
    plugin.get().getStateInformation (block);
    return block;
}

// The plug-in's own chunk as the VST3 host keeps it: the component state, base-64 encoded in
// the host's XML, holds the plug-in's XML block (magic "VC2!", size, text).
std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& hostState)
{
    const auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = hostXml != nullptr ? hostXml->getChildByName ("IComponent") : nullptr;

    juce::MemoryBlock chunk;
    if (component == nullptr || ! chunk.fromBase64Encoding (component->getAllSubText()))
        return nullptr;

    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
}

juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostState, const juce::XmlElement& pluginXml)
{
    auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (pluginXml, chunk);
    auto* component = hostXml->getChildByName ("IComponent");
    component->deleteAllTextElements();
    component->addTextElement (chunk.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*hostXml, result);
    return result;
}

int noteOnsOf (const juce::MidiBuffer& midi)
{
    int n = 0;
    for (const auto& [position, m] : eventsOf (midi))
        n += m.isNoteOn() ? 1 : 0;
    return n;
}
}

TEST (HostedVst3, ItsStateTravelsThroughTheHostIntoASecondInstance)
{
    HostedPlugin first;
    auto& singleChordMode = *first.get().getParameters()[2];
    singleChordMode.setValueNotifyingHost (0.0f);
    first.process ({});

    const auto state = stateOf (first);
    const auto xml = xmlOf (state);
    ASSERT_NE (xml, nullptr);
    EXPECT_NE (xml->getChildByName ("chordsModel"), nullptr);

    HostedPlugin second;
    EXPECT_EQ (second.get().getParameters()[2]->getValue(), 1.0f);
    second.get().setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (second.get().getParameters()[2]->getValue(), 0.0f);

    // In pad mode only a pad's trigger note plays: 60 fires pad 0, 59 fires nothing.
    EXPECT_GT (noteOnsOf (second.process ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 } })), 1);
    EXPECT_EQ (noteOnsOf (second.process ({ { juce::MidiMessage::noteOn (1, 59, (juce::uint8) 100), 0 } })), 0);
}

TEST (HostedVst3, WithBypassOnMidiPassesThroughUnchanged)
{
    HostedPlugin plugin;
    auto state = stateOf (plugin);
    auto xml = xmlOf (state);
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("bypassActive", 1);

    const auto bypassed = withComponentState (state, *xml);
    plugin.get().setStateInformation (bypassed.getData(), (int) bypassed.getSize());

    const auto out = plugin.process ({ { juce::MidiMessage::noteOn (5, 64, (juce::uint8) 77), 100 } });
    const auto events = eventsOf (out);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].first, 100);
    EXPECT_TRUE (events[0].second.isNoteOn());
    EXPECT_EQ (events[0].second.getChannel(), 5);
    EXPECT_EQ (events[0].second.getNoteNumber(), 64);
    EXPECT_EQ (events[0].second.getVelocity(), 77);
}
