#pragma once

// The fuzz build's stand-in for the project's JuceHeader.h: the reader needs only JUCE's core
// module, and the fuzz target is built with nothing else.
#include <juce_core/juce_core.h>
