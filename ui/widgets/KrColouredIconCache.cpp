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

const juce::Drawable* KrColouredIconCache::findArtwork (const juce::String& name)
{
    if (const auto found = artworks.find (name); found != artworks.end())
        return found->second.get();

    // Only names of embedded icons get an entry (bytes that make no drawable keep a null one,
    // so they are parsed once), which bounds the artworks by the icons there are.
    const auto [data, size] = findArtworkBytes (name);

    if (data == nullptr)
        return nullptr;

    return artworks.emplace (name, juce::Drawable::createFromImageData (data, (size_t) size)).first->second.get();
}

const juce::Drawable* KrColouredIconCache::getArtwork (const juce::String& name)
{
    const std::lock_guard<std::mutex> guard (lock);
    return findArtwork (name);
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

    const auto* artwork = findArtwork (name);

    if (artwork == nullptr)
        return nullptr;

    std::shared_ptr<juce::Drawable> icon = artwork->createCopy();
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
