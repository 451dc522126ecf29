#pragma once

#include <JuceHeader.h>
#include <map>
#include <memory>
#include <utility>

// The process-wide set of ready-made icon drawables, one per embedded "_svg" or "_png" resource,
// keyed by the resource name without its four-character suffix ("lock_svg" -> "lock").
// Built on first use; widgets draw from it on the message thread and copy a drawable before
// changing its colours or size.
class KrIconCache
{
public:
    ~KrIconCache();

    // The cached drawable for an icon name, or null for a name not in the cache (or one whose
    // bytes did not make a drawable). The cache keeps ownership.
    const juce::Drawable* getDrawable (const juce::String& name) const;
    juce::Drawable* getDrawable (const juce::String& name);

    // Every icon name in the cache, sorted.
    juce::StringArray getNames() const;

    // getInstance() creates the cache under one process-wide lock (and returns null if called
    // again from inside its own construction); deleteInstance() destroys it under the same lock.
    JUCE_DECLARE_SINGLETON (KrIconCache, false)

private:
    KrIconCache();

    std::map<juce::String, std::unique_ptr<juce::Drawable>> drawables;

    JUCE_DECLARE_NON_COPYABLE (KrIconCache)
};
