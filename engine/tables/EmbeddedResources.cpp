#include "engine/tables/EmbeddedResources.h"
#include <BinaryData.h>

namespace tables
{
const char* lookupEmbeddedResource (const char* name, int& size)
{
    size = 0;

    if (name == nullptr || *name == 0)
        return nullptr;

    // The generated lookup selects by a hash of the name; compare the name itself too, so a
    // foreign name that shares a hash finds nothing.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (std::strcmp (BinaryData::namedResourceList[i], name) == 0)
            return BinaryData::getNamedResource (name, size);

    return nullptr;
}

const juce::StringArray& embeddedResourceNames()
{
    static const juce::StringArray names (BinaryData::namedResourceList, BinaryData::namedResourceListSize);
    return names;
}
} // namespace tables
