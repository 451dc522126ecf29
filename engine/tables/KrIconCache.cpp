/*
 * Maps each embedded icon resource name, with its suffix dropped, to its bytes at construction,
 * and parses a drawable only on its first lookup. getIcon keeps recolored copies in a list ordered
 * by use, with a map from name and colour to the list position, and drops the least recently used
 * past maxColouredIcons. Every public member takes the one mutex.
 */
#include "engine/tables/KrIconCache.h"
#include "engine/tables/EmbeddedResources.h"

using tables::embeddedResourceNames;
using tables::lookupEmbeddedResource;

JUCE_IMPLEMENT_SINGLETON (KrIconCache)

namespace
{
constexpr int suffixLength = 4; // "_svg", "_png"

bool isIconResource (const juce::String& resourceName)
{
    return resourceName.endsWith ("_svg") || resourceName.endsWith ("_png");
}
} // namespace

KrIconCache::KrIconCache()
{
    for (const auto& resourceName : embeddedResourceNames())
    {
        if (! isIconResource (resourceName))
            continue;

        // Bytes that make no drawable still get their key, so the name stays known.
        Artwork artwork;
        artwork.data = lookupEmbeddedResource (resourceName.toRawUTF8(), artwork.size);
        // Two resources differing only in suffix share a key; the one met later replaces the
        // first.
        artworks[resourceName.dropLastCharacters (suffixLength)] = std::move (artwork);
    }
}

KrIconCache::~KrIconCache()
{
    // Clears JUCE's stored pointer so getInstance does not return the deleted cache.
    clearSingletonInstance();
}

std::unique_ptr<juce::Drawable> KrIconCache::makeDrawable (const Artwork& artwork)
{
    // Missing or empty bytes give null without parsing.
    if (artwork.data == nullptr || artwork.size <= 0)
        return nullptr;

    return juce::Drawable::createFromImageData (artwork.data, (size_t) artwork.size);
}

const juce::Drawable* KrIconCache::getDrawable (const juce::String& name) const
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto found = artworks.find (name);

    if (found == artworks.end())
        return nullptr;

    auto& artwork = found->second;

    // made is set even when parsing fails, so a bad artwork is parsed once, not on every lookup.
    if (! artwork.made)
    {
        artwork.drawable = makeDrawable (artwork);
        artwork.made = true;
    }

    return artwork.drawable.get();
}

juce::Drawable* KrIconCache::getDrawable (const juce::String& name)
{
    // The const overload does the work; the drawable is owned non-const, so the cast is valid.
    return const_cast<juce::Drawable*> (std::as_const (*this).getDrawable (name));
}

juce::StringArray KrIconCache::getNames() const
{
    const std::lock_guard<std::mutex> guard (lock);
    juce::StringArray names;

    for (const auto& entry : artworks)
        names.add (entry.first);

    return names;
}

std::shared_ptr<const juce::Drawable> KrIconCache::getIcon (const juce::String& name, juce::Colour colour)
{
    const std::lock_guard<std::mutex> guard (lock);
    const ColouredKey key { name, colour.getARGB() };

    if (const auto found = colouredByKey.find (key); found != colouredByKey.end())
    {
        // splice moves the hit to the front without invalidating the iterator kept in
        // colouredByKey.
        coloured.splice (coloured.begin(), coloured, found->second);
        return found->second->second;
    }

    // Each colour parses the artwork again rather than copying a black drawable kept for the
    // purpose: the few colours of a look cost less than holding every artwork for the rare new
    // colour.
    const auto artwork = artworks.find (name);
    // Parsed anew so recoloring never touches the stored black drawable.
    std::shared_ptr<juce::Drawable> icon = artwork != artworks.end() ? makeDrawable (artwork->second) : nullptr;

    if (icon == nullptr)
        return nullptr;

    icon->replaceColour (juce::Colours::black, colour);

    coloured.emplace_front (key, std::move (icon));
    colouredByKey[key] = coloured.begin();

    if (coloured.size() > maxColouredIcons)
    {
        // The map entry goes first because its key is read from the list element pop_back
        // destroys; for example, the 257th icon evicts the back one.
        colouredByKey.erase (coloured.back().first);
        coloured.pop_back();
    }

    // The returned pointer keeps the icon alive even after eviction.
    return coloured.front().second;
}

size_t KrIconCache::getNumColouredIcons() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return coloured.size();
}
