#include "engine/tables/MusicTables.h"
#include "engine/tables/EmbeddedResources.h"
#include <stdexcept>

namespace tables
{
const std::vector<FactorySound>& getFactorySounds()
{
    static const std::vector<FactorySound> sounds = [] {
        int size = 0;
        auto* data = lookupEmbeddedResource ("key_1_C3_wav", size);
        return std::vector<FactorySound> { { data, size } };
    }();
    return sounds;
}

int pitchClassFromNoteName (const juce::String& name)
{
    // The flat half of the table holds blanks where a pitch class has no flat name; they must
    // not make an empty text mean C.
    if (name.isEmpty())
        return -1;

    const auto position = noteNames.indexOf (name);
    return position < 0 ? -1 : position % 12;
}

const ChordTypeEntry& getScaleForIndex (int index)
{
    const auto found = scaleTable.find (index);

    if (found == scaleTable.end())
        throw std::out_of_range ("invalid map<K, T> key");

    return found->second;
}
} // namespace tables
