#include "host/HostedPlugin.h"
#include <gtest/gtest.h>

TEST (HostedVst3, LoadsAsAnInstrumentThatTakesAndMakesMidi)
{
    HostedPlugin plugin;
    const auto& d = plugin.description();
    EXPECT_EQ (d.name, "Velamor");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_EQ (d.version, "1.0.0");
    EXPECT_TRUE (plugin.get().acceptsMidi());
    EXPECT_TRUE (plugin.get().producesMidi());
    EXPECT_EQ (plugin.get().getTotalNumOutputChannels(), 2);
}

TEST (HostedVst3, KeepsItsAudioOutputSilent)
{
    HostedPlugin plugin;
    plugin.process ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 } });
    EXPECT_EQ (plugin.lastAudio().getMagnitude (0, plugin.lastAudio().getNumSamples()), 0.0f);
}

// A validator scanning the program lists rejects a program without a name, and hosts show it
// blank: the one program carries the product's name.
TEST (HostedVst3, ItsOneProgramIsNamed)
{
    HostedPlugin plugin;
    EXPECT_EQ (plugin.programListNames().joinIntoString ("|"), "Velamor");
}
