#include "ui/widgets/KrColouredIconCache.h"
#include "engine/tables/EmbeddedResources.h"

JUCE_IMPLEMENT_SINGLETON (KrColouredIconCache)

namespace
{
// The icon's bytes among the embedded resources, named as the resource store's icon cache names
// its keys ("lock" is "lock_svg", "IconsBig" is "IconsBig_png"); null for any other name.
std::pair<const char*, int> findArtworkBytes (const juce::String& name)
{
    for (const char* suffix : { "_svg", "_png" })
    {
        int size = 0;

        if (const auto* data = tables::lookupEmbeddedResource ((name + suffix).toRawUTF8(), size); data != nullptr && size > 0)
            return { data, size };
    }

    return { nullptr, 0 };
}
} // namespace

KrColouredIconCache::~KrColouredIconCache()
{
    clearSingletonInstance();
}

std::shared_ptr<const juce::Drawable> KrColouredIconCache::getIcon (const juce::String& name, juce::Colour colour)
{
    const std::lock_guard<std::mutex> guard (lock);
    const ColouredKey key { name, colour.getARGB() };

    if (const auto found = colouredByKey.find (key); found != colouredByKey.end())
    {
        coloured.splice (coloured.begin(), coloured, found->second);
        return found->second->second;
    }

    // Parsing the artwork for each colour keeps no black copy of it: the few colours of a look
    // cost less than holding every artwork for the rare new colour.
    const auto [data, size] = findArtworkBytes (name);
    std::shared_ptr<juce::Drawable> icon = data != nullptr ? juce::Drawable::createFromImageData (data, (size_t) size) : nullptr;

    if (icon == nullptr)
        return nullptr;

    icon->replaceColour (juce::Colours::black, colour);

    coloured.emplace_front (key, std::move (icon));
    colouredByKey[key] = coloured.begin();

    if (coloured.size() > maxColouredIcons)
    {
        colouredByKey.erase (coloured.back().first);
        coloured.pop_back();
    }

    return coloured.front().second;
}

size_t KrColouredIconCache::getNumColouredIcons() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return coloured.size();
}
