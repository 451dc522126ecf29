#pragma once

#include <JuceHeader.h>
#include <cstdlib>

// The processor resolves the user's folders and installs presets and a defaults file there: a
// benchmark program runs on a scratch home of its own (HOME points at it), never the real one.
inline juce::File makeScratchHome (const juce::String& prefix)
{
    const auto* tmp = std::getenv ("TMPDIR");
    const juce::File base (tmp != nullptr && juce::File::isAbsolutePath (tmp) ? tmp : "/tmp");
    auto home = base.getChildFile (prefix + "-" + juce::String (juce::Time::getHighResolutionTicks()) + "-"
                                   + juce::String (juce::Random::getSystemRandom().nextInt (1000000)));
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    return home;
}
