#pragma once

#include <JuceHeader.h>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

// The process-wide icon drawables, one per embedded "_svg" or "_png" resource, keyed by the
// resource name without its four-character suffix ("lock_svg" -> "lock").
//
// Nothing is built before it is asked for: the keys are known from the resource store, a
// drawable is made when its name is first looked up, and the icons the widgets draw are made in
// their colour when a widget first draws them. An icon in a colour is shared by every widget of
// every instance in the process. A look uses a few dozen icons in a few colours, but a colour
// editor makes new colours without end, so only the most recently used coloured icons are kept;
// a widget holds on to the icon it draws, so one leaving the cache (or the cache being deleted)
// never takes it from a widget.
//
// Lookups may come from any thread: the cache's state is guarded by a lock of its own.
class KrIconCache : private juce::DeletedAtShutdown
{
public:
    ~KrIconCache() override;

    // The drawable of an icon name, as stored (black), made on first lookup; null for a name not
    // in the cache, or one whose bytes did not make a drawable. The cache keeps ownership:
    // callers that change colours or sizes work on their own copy.
    const juce::Drawable* getDrawable (const juce::String& name) const;
    juce::Drawable* getDrawable (const juce::String& name);

    // Every icon name in the cache, sorted.
    juce::StringArray getNames() const;

    // The icon with its black replaced by the colour, never to be changed by its holders; null
    // for a name without artwork (or whose bytes make no drawable).
    std::shared_ptr<const juce::Drawable> getIcon (const juce::String& name, juce::Colour colour);

    // How many coloured icons the cache keeps at most, and keeps now.
    static constexpr size_t maxColouredIcons = 256;
    size_t getNumColouredIcons() const;

    // getInstance() creates the cache under one process-wide lock (and returns null if called
    // again from inside its own construction); deleteInstance() destroys it under the same lock.
    JUCE_DECLARE_SINGLETON (KrIconCache, false)

private:
    KrIconCache();

    struct Artwork
    {
        const char* data = nullptr;
        int size = 0;
        bool made = false;
        std::unique_ptr<juce::Drawable> drawable;
    };

    using ColouredKey = std::pair<juce::String, juce::uint32>;
    using ColouredIcon = std::pair<ColouredKey, std::shared_ptr<const juce::Drawable>>;

    static std::unique_ptr<juce::Drawable> makeDrawable (const Artwork&);

    mutable std::mutex lock;
    mutable std::map<juce::String, Artwork> artworks;
    std::list<ColouredIcon> coloured; // most recently used first
    std::map<ColouredKey, std::list<ColouredIcon>::iterator> colouredByKey;

    JUCE_DECLARE_NON_COPYABLE (KrIconCache)
};
