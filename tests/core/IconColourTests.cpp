#include "engine/tables/KrIconCache.h"
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <vector>

namespace
{
class ColouredIcons : public ::testing::Test
{
protected:
    void SetUp() override { KrIconCache::deleteInstance(); }
    void TearDown() override { KrIconCache::deleteInstance(); }

    KrIconCache& cache() { return *KrIconCache::getInstance(); }
};

// The icon drawn into a square image, so its colours can be read.
juce::Image drawnIcon (const juce::Drawable& icon, int side = 32)
{
    juce::Image image (juce::Image::ARGB, side, side, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    icon.drawWithin (g, { 0.0f, 0.0f, (float) side, (float) side }, juce::RectanglePlacement::centred, 1.0f);
    return image;
}

// The colours the drawn icon covers fully, with how many pixels each.
std::map<juce::uint32, int> opaqueColours (const juce::Image& image)
{
    std::map<juce::uint32, int> colours;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getAlpha() == 0xFF)
                ++colours[c.getARGB()];

    return colours;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return a.getBounds() == b.getBounds();
}

juce::Colour nthColour (int n) { return juce::Colour ((juce::uint32) (0xFF000000 | (0x10000 + (juce::uint32) n))); }
} // namespace

// The widgets' coloured icons are the cache's own icons: the same names, the same artwork (in
// black, the icons are drawn as stored).
TEST_F (ColouredIcons, HaveTheArtworkOfTheIconCacheUnderTheSameNames)
{
    const auto* store = KrIconCache::getInstance();
    ASSERT_NE (store, nullptr);

    for (const auto& name : store->getNames())
    {
        SCOPED_TRACE (name);
        const auto* expected = store->getDrawable (name);
        const auto black = cache().getIcon (name, juce::Colours::black);
        ASSERT_NE (black, nullptr);
        EXPECT_EQ (black->getDrawableBounds(), expected->getDrawableBounds());
        EXPECT_TRUE (samePixels (drawnIcon (*black), drawnIcon (*expected)));
    }

    const auto built = cache().getNumColouredIcons();
    EXPECT_EQ (built, (size_t) store->getNames().size());

    for (const char* missing : { "contact_svg2", "contact2", "contact_svg", "lock_svg", "Lock", "LOCK", "IconsBig_png",
                                 "MontserratBold", "key_1_C3", "unknown", "" })
        EXPECT_EQ (cache().getIcon (missing, juce::Colours::red), nullptr) << missing;

    EXPECT_EQ (cache().getNumColouredIcons(), built) << "no entry for a name without artwork";
}

TEST_F (ColouredIcons, AnIconInAColourIsBuiltOnceAndSharedAndNoOtherColourChangesIt)
{
    const auto red = juce::Colours::red, halfRed = juce::Colours::red.withAlpha ((juce::uint8) 0x80);

    const auto first = cache().getIcon ("lock", red);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (cache().getIcon ("lock", red), first) << "one drawable per icon and colour";

    // Colours that differ only in alpha are different colours (the looks' off colours).
    const auto half = cache().getIcon ("lock", halfRed);
    ASSERT_NE (half, nullptr);
    EXPECT_NE (half, first);
    const auto other = cache().getIcon ("lock_open", red);
    ASSERT_NE (other, nullptr);
    EXPECT_NE (other, first);
    EXPECT_EQ (cache().getNumColouredIcons(), 3u);

    const auto colours = opaqueColours (drawnIcon (*first));
    ASSERT_EQ (colours.size(), 1u) << "the whole icon in the colour";
    EXPECT_EQ (colours.begin()->first, red.getARGB());
    EXPECT_TRUE (opaqueColours (drawnIcon (*half)).empty());

    // Building the icon in more colours leaves the one built first as it was.
    const auto before = drawnIcon (*first);
    ASSERT_NE (cache().getIcon ("lock", juce::Colours::lime), nullptr);
    ASSERT_NE (cache().getIcon ("lock", juce::Colours::black), nullptr);
    EXPECT_TRUE (samePixels (drawnIcon (*first), before));
}

TEST_F (ColouredIcons, OnlyTheMostRecentlyUsedAreKeptAndNoneIsTakenFromItsHolder)
{
    const auto limit = (int) KrIconCache::maxColouredIcons;

    // A colour editor dragged across many colours: every step a new colour of the same icon.
    const auto held = cache().getIcon ("lock", nthColour (0));
    const auto kept = cache().getIcon ("trash", nthColour (0));

    for (int n = 1; n < 3 * limit; ++n)
    {
        ASSERT_NE (cache().getIcon ("lock", nthColour (n)), nullptr);
        EXPECT_EQ (cache().getIcon ("trash", nthColour (0)), kept) << "in use, so kept";
        ASSERT_LE (cache().getNumColouredIcons(), KrIconCache::maxColouredIcons);
    }

    EXPECT_EQ (cache().getNumColouredIcons(), KrIconCache::maxColouredIcons);

    // The first colour left the cache but not its holder, which still draws it; asking again
    // builds it anew.
    EXPECT_EQ (opaqueColours (drawnIcon (*held)).count (nthColour (0).getARGB()), 1u);
    const auto again = cache().getIcon ("lock", nthColour (0));
    ASSERT_NE (again, nullptr);
    EXPECT_NE (again, held);

    // The whole cache going, as the framework shuts down, leaves a holder's icon drawable.
    KrIconCache::deleteInstance();
    EXPECT_EQ (opaqueColours (drawnIcon (*kept)).count (nthColour (0).getARGB()), 1u);
}

TEST_F (ColouredIcons, ThreadsAskingTogetherGetOneDrawablePerIconAndColour)
{
    const juce::StringArray icons { "lock", "trash", "undo", "redo", "dice", "grid", "power", "save" };
    constexpr int numThreads = 4, numColours = 3;
    auto& shared = cache();
    std::vector<std::vector<std::shared_ptr<const juce::Drawable>>> got (numThreads);
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&, t] {
            for (int round = 0; round < 20; ++round)
                for (int c = 0; c < numColours; ++c)
                    for (const auto& icon : icons)
                        if (auto drawable = shared.getIcon (icon, nthColour (c)); round == 0)
                            got[(size_t) t].push_back (std::move (drawable));
        });

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (shared.getNumColouredIcons(), (size_t) (icons.size() * numColours));

    for (int t = 1; t < numThreads; ++t)
        EXPECT_EQ (got[(size_t) t], got[0]);

    for (const auto& drawable : got[0])
        EXPECT_NE (drawable, nullptr);
}
