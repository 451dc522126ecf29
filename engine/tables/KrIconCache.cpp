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

        int size = 0;
        const auto* data = lookupEmbeddedResource (resourceName.toRawUTF8(), size);

        // Bytes that make no drawable still get their key, so the name stays known.
        drawables[resourceName.dropLastCharacters (suffixLength)] =
            data != nullptr && size > 0 ? juce::Drawable::createFromImageData (data, (size_t) size) : nullptr;
    }
}

KrIconCache::~KrIconCache()
{
    clearSingletonInstance();
}

const juce::Drawable* KrIconCache::getDrawable (const juce::String& name) const
{
    const auto found = drawables.find (name);
    return found != drawables.end() ? found->second.get() : nullptr;
}

juce::Drawable* KrIconCache::getDrawable (const juce::String& name)
{
    return const_cast<juce::Drawable*> (std::as_const (*this).getDrawable (name));
}

juce::StringArray KrIconCache::getNames() const
{
    juce::StringArray names;

    for (const auto& entry : drawables)
        names.add (entry.first);

    return names;
}
