#include "host/HostedPlugin.h"
#include "support/HostileDocuments.h"
#include "support/Watchdog.h"
#include <array>
#include <atomic>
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

    HostedPlugin second (HostedPlugin::Rendering::offline);
    EXPECT_EQ (second.get().getParameters()[2]->getValue(), 1.0f);
    second.get().setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (second.get().getParameters()[2]->getValue(), 0.0f);

    // In pad mode only a pad's trigger note plays: 60 fires pad 0, 59 fires nothing.
    EXPECT_GT (noteOnsOf (second.process ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 } })), 1);
    EXPECT_EQ (noteOnsOf (second.process ({ { juce::MidiMessage::noteOn (1, 59, (juce::uint8) 100), 0 } })), 0);
}

TEST (HostedVst3, WithBypassOnMidiPassesThroughUnchanged)
{
    HostedPlugin plugin (HostedPlugin::Rendering::offline);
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

// A project whose state for the plug-in holds what the framework's own parser read wrongly (a
// shared project file can carry anything): it nested 100,000 elements (a crash), looped for ever
// on an instruction followed by text, read markup into broken UTF-8 (a crash past its depth
// limit, a document type that grew 40 KB to 25 MB) and read past the end of its string, and one
// whose tree took minutes to build. The plug-in reads such a state as XML reads it or refuses it
// and keeps its own; either way the host goes on and the plug-in plays.
TEST (HostedVst3, AStateTheFrameworksParserReadWronglyIsReadAsXmlOrRefused)
{
    using namespace testing_support;
    const std::string root = "quillonhaus.velamor_State";
    const std::string start = "<" + root + " editor-width=\"1000\">", end = "</" + root + ">";

    const struct
    {
        const char* name;
        std::string document;
        bool read;
    } states[] {
        { "nested 100,000 levels", start + repeated ("<n>", 100000) + repeated ("</n>", 100000) + end, false },
        { "an instruction followed by text", start + "<a><?p?>y</a>" + end, true },
        { "markup hidden in broken UTF-8", start + "<a>" + repeated ("\xbcn\xbe", 40000) + "</a>" + end, false },
        { "entities hidden behind broken UTF-8",
          "<!--\xad\xad\xbe<!DOCTYPE r [<!ENTITY e \"" + std::string (2500, 'x') + "\">]>-->" + start + repeated ("\xa6"
                                                                                                                  "e;",
                                                                                                                  10000)
              + end,
          false },
        { "lead bytes without their sequence", start + "<a><!--\xf1\xf1\xf1\xf1\xf1--></a>" + end, false },
        { "a lone continuation byte before a child", start + "<a n=\"\x80\"><b/></a>" + end, false },

        // Shapes whose tree took the square of its size to build: minutes for the first.
        { "text and elements side by side, 99,990 of each", start + textAndElementsSideBySide (99990) + end, false },
        { "text and elements side by side, 45,000 of each", start + textAndElementsSideBySide (45000) + end, true },
        { "100,001 empty elements", start + emptyElements (100001) + end, false },
        { "elements of 2,000 attributes", start + elementsOfManyAttributes (45, 2000) + end, true },
    };

    for (const auto& state : states)
    {
        SCOPED_TRACE (state.name);
        HostedPlugin plugin;
        {
            const testing_support::Watchdog watchdog (state.name);
            plugin.setPluginStateText (state.document);
        }

        const auto kept = plugin.getPluginState();
        ASSERT_NE (kept, nullptr);
        EXPECT_EQ (kept->getIntAttribute ("editor-width"), state.read ? 1000 : 900);
        EXPECT_GT (noteOnsOf (plugin.process ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 } })), 1);
    }
}

namespace
{
// Counts the gestures the plug-in sends its host, by parameter, from whichever thread it sends
// them.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioPluginInstance& p) : plugin (p)
    {
        for (auto* parameter : plugin.getParameters())
            parameter->addListener (this);
    }

    ~GestureCounter() override
    {
        for (auto* parameter : plugin.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool) override
    {
        ++total;
        if (juce::isPositiveAndBelow (index, 6))
            ++byParameter[(size_t) index];
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<int> total { 0 };
    std::array<std::atomic<int>, 6> byParameter {};
};

} // namespace

// The host restoring its own project is not an edit: the switches it restores are not reported
// back to it as gestures (which would mark the project changed or write automation).
TEST (HostedVst3, RestoringItsStateSendsTheHostNoGestures)
{
    HostedPlugin plugin;
    auto state = plugin.getPluginState();
    ASSERT_NE (state, nullptr);
    auto* model = state->getChildByName ("chordsModel");
    ASSERT_NE (model, nullptr);
    model->setAttribute ("singleChordModeActive", 0);
    model->setAttribute ("selectPadFromMidi", 0);
    model->getChildByName ("scale")->setAttribute ("retriggerScaleActive", 1);

    // A controller mapped to a switch: its push afterwards travels behind any the restore made.
    state->removeChildElement (state->getChildByName ("midiMappings"), true);
    auto* map = state->createNewChildElement ("midiMappings")->createNewChildElement ("Map");
    auto* entry = map->createNewChildElement ("M");
    entry->setAttribute ("name", "retrigger_Scale_Root");
    entry->setAttribute ("cc", 20);

    GestureCounter gestures (plugin.get());
    plugin.setPluginState (*state);
    EXPECT_EQ (plugin.get().getParameters()[2]->getValue(), 0.0f) << "the host sees the restored value";

    plugin.process ({ { juce::MidiMessage::controllerEvent (1, 20, 127), 0 } });
    ASSERT_TRUE (eventually ([&] { return gestures.byParameter[1] == 2; })) << "the controller's edit is pushed";

    // A second press's push travels behind anything the first one queued.
    plugin.process ({ { juce::MidiMessage::controllerEvent (1, 20, 127), 0 } });
    ASSERT_TRUE (eventually ([&] { return gestures.byParameter[1] == 4; })) << "the second edit is pushed";
    EXPECT_EQ (gestures.total.load(), 4) << "only the controller's begins and ends";
}
