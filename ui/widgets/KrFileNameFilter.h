#pragma once

#include "ui/widgets/KrTextFilter.h"

// Preset names and renames: letters, digits, space and "-_()" only, so a name never carries a
// path separator or other character a file name cannot hold.
class KrFileNameFilter : public KrTextFilter
{
public:
    KrFileNameFilter();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrFileNameFilter)
};
