/*
 * Checks the engine's embedded asset store: how many assets of each kind it holds by name suffix,
 * that every expected name has non-empty data and nothing extra is stored, that lookup matches
 * names exactly, and that icons, fonts, images and the one audio sample decode into usable
 * objects. A fixture decodes the WAV sample before each test so its format, loudness envelope and
 * pitch can be checked on float samples. The icon cache singleton is compared against keys derived
 * from the same icon list. Each cache test deletes the singleton afterwards, so the next test
 * builds it anew.
 */
#include "engine/tables/EmbeddedResources.h"
#include "engine/tables/FactoryPresets.h"
#include "engine/tables/KrIconCache.h"
#include "engine/tables/MusicTables.h"
#include <gtest/gtest.h>
#include <set>

using tables::embeddedResourceNames;
using tables::factoryPresetFiles;
using tables::getFactorySounds;
using tables::lookupEmbeddedResource;

namespace
{
// Every SVG asset the store should hold, including the four second copies whose names end in
// _svg2. The expected-name check and the icon cache keys are both derived from this list, so a new
// icon has to be added here as well.
const juce::StringArray vectorIconNames {
    "arrow_down_svg", "arrow_down_off_svg", "arrow_left_svg", "arrow_right_svg", "arrow_right_on_svg",
    "arrow_square_svg", "arrow_up_svg", "arrow_up_off_svg", "vl_logo_svg",
    "auto_generate_svg", "brand_logo_svg", "bypass_svg", "vl_Logo_withtext_svg", "close_svg", "contact_svg",
    "contact_svg2", "delete_svg", "dice_black_svg", "dice_included_svg", "dice_param_svg",
    "dice_svg", "download_svg", "drag_svg", "edit_svg", "expand_svg", "export_midi_svg",
    "export_svg", "factory_svg", "faq_svg", "faq_svg2", "fav_svg", "folder_close_svg",
    "folder_open_svg", "force_screen_size_svg", "freeze_svg", "gospel_svg", "grid_svg",
    "import_svg", "keyboard_svg", "link_svg", "load_svg", "lock_open_svg", "lock_svg", "loop_svg",
    "magnify_svg", "menu_svg", "paint_svg", "pause_svg", "play_svg", "power_svg",
    "press_and_midi_svg", "press_and_play_svg", "randomTrigger_svg", "redo_svg", "replace_svg",
    "reset_svg", "save_as_svg", "save_svg", "setting_svg", "sound_off_svg", "synth_svg",
    "trash_open_svg", "trash_svg", "undo_svg", "video_svg", "video_svg2", "web_svg", "web_svg2",
    "zoom_in_svg", "zoom_out_svg"
};

const juce::StringArray fontNames {
    "MontserratBold_ttf", "MontserratItalic_ttf", "MontserratLight_ttf", "MontserratMedium_ttf",
    "MontserratMediumItalic_ttf", "MontserratRegular_ttf", "MontserratSemiBold_ttf",
    "MontserratSemiBoldItalic_ttf"
};

// Byte length of the embedded WAV. With a 44-byte canonical header and 4 bytes per stereo 16-bit
// frame, it gives (89564 - 44) / 4 = 22380 frames, about half a second at 44100 Hz.
constexpr int factorySampleBytes = 89564;

// One asset's pointer and byte count. A miss gives a null pointer with size 0.
struct Resource
{
    const char* data = nullptr;
    int size = 0;
};

// Wraps lookupEmbeddedResource, which returns the data and writes the size through its reference
// argument.
Resource lookup (const juce::String& name)
{
    Resource r;
    r.data = lookupEmbeddedResource (name.toRawUTF8(), r.size);
    return r;
}

// Filters the store's names by suffix. "_svg2" does not end in "_svg", so the two suffix groups
// counted below never overlap.
juce::StringArray namesEndingWith (const juce::String& suffix)
{
    juce::StringArray found;

    for (const auto& name : embeddedResourceNames())
        if (name.endsWith (suffix))
            found.add (name);

    return found;
}

// Returns null for an unknown name without calling the parser, so callers can assert on the
// result.
std::unique_ptr<juce::Drawable> drawableOf (const juce::String& resourceName)
{
    const auto r = lookup (resourceName);
    return r.data != nullptr ? juce::Drawable::createFromImageData (r.data, (size_t) r.size) : nullptr;
}

// Each name ending in "_svg" loses those four characters, and the two PNG images join under their
// base names. The _svg2 copies are skipped, so the 70 icon names yield 66 + 2 = 68 keys.
std::set<juce::String> expectedIconCacheKeys()
{
    std::set<juce::String> keys { "IconsBig", "IconsSmall" };

    for (const auto& name : vectorIconNames)
        if (name.endsWith ("_svg"))
            keys.insert (name.dropLastCharacters (4));

    return keys;
}

// Puts the cache's names in a set, so two caches are compared by membership regardless of order.
std::set<juce::String> keysOf (const KrIconCache& cache)
{
    const auto names = cache.getNames();
    return { names.begin(), names.end() };
}
} // namespace

// ------------------------------------------------------------------------------------------------
// The store

TEST (EmbeddedResources, HoldsEachKindOfAssetInTheExpectedNumbers)
{
    // The counts add up to the total, 66 + 4 + 2 + 8 + 1 + 58 = 139, so every stored name carries
    // one of these suffixes.
    EXPECT_EQ (namesEndingWith ("_svg").size(), 66);
    EXPECT_EQ (namesEndingWith ("_svg2").size(), 4);
    EXPECT_EQ (namesEndingWith ("_png").size(), 2);
    EXPECT_EQ (namesEndingWith ("_ttf").size(), 8);
    EXPECT_EQ (namesEndingWith ("_wav").size(), 1);
    EXPECT_EQ (namesEndingWith ("_krvl").size(), 58);
    EXPECT_EQ (embeddedResourceNames().size(), 139);
}

TEST (EmbeddedResources, EveryExpectedNameIsStoredWithData)
{
    juce::StringArray expected (vectorIconNames);
    expected.addArray (fontNames);
    expected.addArray (juce::StringArray { "IconsBig_png", "IconsSmall_png", "key_1_C3_wav" });

    for (const auto& row : factoryPresetFiles)
        expected.add (row.resourceName);

    for (const auto& name : expected)
    {
        // Tags each failure with the name being checked, since one loop covers all 139 expected
        // assets.
        SCOPED_TRACE (name);
        // The second argument false makes the match case-sensitive.
        EXPECT_TRUE (embeddedResourceNames().contains (name, false));
        const auto r = lookup (name);
        EXPECT_NE (r.data, nullptr);
        EXPECT_GT (r.size, 0);
    }

    // Nothing stored beyond the expected assets.
    for (const auto& name : embeddedResourceNames())
        EXPECT_TRUE (expected.contains (name, false)) << name;
}

TEST (EmbeddedResources, LookupMatchesTheExactNameOnly)
{
    // Near misses of "lock_svg" must all miss: other letter cases, padding, a dot separator, a
    // shortened or lengthened suffix, a copy number that does not exist, an unrelated name and the
    // empty string.
    for (const char* name : { "lock", "LOCK_SVG", "Lock_svg", "lock_svg ", " lock_svg", "lock.svg",
                              "lock_sv", "lock_svgx", "contact_svg3", "no_such_resource", "" })
    {
        SCOPED_TRACE (name);
        // Preset to a nonzero value, so the check below proves that a miss resets the size to 0
        // rather than leaving it untouched.
        int size = 123;
        EXPECT_EQ (lookupEmbeddedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
    }

    int size = 123;
    // A null name is also a miss, with the size still reset.
    EXPECT_EQ (lookupEmbeddedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);

    const auto lock = lookup ("lock_svg");
    ASSERT_NE (lock.data, nullptr);
    // The text is bounded by size rather than by a terminator, then searched for the SVG root tag.
    EXPECT_TRUE (juce::String (juce::CharPointer_UTF8 (lock.data), (size_t) lock.size).contains ("<svg"));
}

TEST (EmbeddedResources, DuplicateFileNamesAreStoredAsDistinctAssets)
{
    // The four icons stored twice under one base name. The "2" copy must hold different bytes, not
    // an alias of the first.
    for (const juce::String base : { "contact_svg", "faq_svg", "video_svg", "web_svg" })
    {
        SCOPED_TRACE (base);
        const auto first = lookup (base);
        const auto second = lookup (base + "2");
        ASSERT_NE (first.data, nullptr);
        ASSERT_NE (second.data, nullptr);
        EXPECT_NE (juce::MemoryBlock (first.data, (size_t) first.size),
                   juce::MemoryBlock (second.data, (size_t) second.size));
    }
}

TEST (EmbeddedResources, EveryVectorIconParsesToAVisibleDrawable)
{
    for (const auto& name : vectorIconNames)
    {
        SCOPED_TRACE (name);
        const auto drawable = drawableOf (name);
        ASSERT_NE (drawable, nullptr);
        // Empty bounds would mean an SVG that parses but draws nothing.
        EXPECT_FALSE (drawable->getDrawableBounds().isEmpty());
        EXPECT_EQ (dynamic_cast<juce::DrawableImage*> (drawable.get()), nullptr); // parsed as SVG
    }
}

TEST (EmbeddedResources, FontsLoadAsEightDistinctMontserratFaces)
{
    std::set<juce::String> styles;

    for (const auto& name : fontNames)
    {
        SCOPED_TRACE (name);
        const auto r = lookup (name);
        ASSERT_NE (r.data, nullptr);
        // Builds a typeface from the in-memory TTF. The eight files share one family, so they are
        // told apart by style name.
        const auto typeface = juce::Typeface::createSystemTypefaceFor (r.data, (size_t) r.size);
        ASSERT_NE (typeface, nullptr);
        EXPECT_TRUE (typeface->getName().contains ("Montserrat")) << typeface->getName();
        styles.insert (typeface->getStyle());
    }

    // Eight files must give eight different styles. Two files holding the same face would collapse
    // in the set and fail here.
    EXPECT_EQ (styles.size(), fontNames.size());
}

TEST (EmbeddedResources, ApplicationImagesHaveTheirSizes)
{
    const struct
    {
        const char* name;
        int side;
    } images[] = { { "IconsBig_png", 1000 }, { "IconsSmall_png", 250 } };

    for (const auto& expected : images)
    {
        SCOPED_TRACE (expected.name);
        const auto r = lookup (expected.name);
        // Decodes by content, so bytes that are not a readable image fail isValid.
        const auto image = juce::ImageFileFormat::loadFrom (r.data, (size_t) r.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), expected.side);
        EXPECT_EQ (image.getHeight(), expected.side);
        EXPECT_TRUE (image.hasAlphaChannel());
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // rounded corner stays transparent
    }
}

// ------------------------------------------------------------------------------------------------
// The factory sample

class FactorySample : public ::testing::Test
{
protected:
    // Runs before each test and decodes the whole sample into a float buffer. A failed ASSERT here
    // stops the test before its body runs.
    void SetUp() override
    {
        const auto r = lookup ("key_1_C3_wav");
        ASSERT_NE (r.data, nullptr);
        size = r.size;
        // The reader takes ownership of the stream (true), and the stream wraps the embedded bytes
        // without copying them (false).
        reader.reset (juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (r.data, (size_t) r.size, false), true));
        ASSERT_NE (reader, nullptr);
        buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        // Reads every frame into the buffer, taking left and right from the file's first two
        // channels.
        reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    }

    int size = 0;
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioBuffer<float> buffer;
};

TEST_F (FactorySample, IsStereoSixteenBitPcmAt44100)
{
    EXPECT_EQ (size, factorySampleBytes);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_FALSE (reader->usesFloatingPointData);
    // Any extra chunk in the file, such as metadata, would make the byte count exceed header plus
    // frames and fail this equality.
    EXPECT_EQ (reader->lengthInSamples, (factorySampleBytes - 44) / 4);
}

TEST_F (FactorySample, IsAnAudibleUnclippedNoteThatFadesToSilence)
{
    const int length = buffer.getNumSamples();

    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE (channel);
        const auto peak = buffer.getMagnitude (channel, 0, length);
        // The peak must lie between 0.3 and 0.99 of full scale: loud enough to hear, with headroom
        // below clipping.
        EXPECT_GT (peak, 0.3f);
        EXPECT_LT (peak, 0.99f);
        EXPECT_LT (std::abs (buffer.getSample (channel, 0)), 0.01f);       // no click at the start
        EXPECT_LT (buffer.getMagnitude (channel, length - 64, 64), 0.01f); // nor at the end
        // The first quarter must carry more energy than the last quarter, which shows that the
        // note decays.
        EXPECT_GT (buffer.getRMSLevel (channel, 0, length / 4), buffer.getRMSLevel (channel, length * 3 / 4, length / 4));
    }
}

TEST_F (FactorySample, SoundsAtThePitchOfC3)
{
    // The strongest repeat of the waveform between 100 and 250 samples is its period.
    const auto* left = buffer.getReadPointer (0);
    // Starts 2000 samples in, past the onset. The furthest read, start + span + 250 = 10250, stays
    // inside the 22380-frame buffer.
    const int start = 2000, span = 8000;
    int bestLag = 0;
    double bestScore = -1.0;

    // Lags 100 to 250 are periods of 441 Hz down to 176.4 Hz. The range brackets the expected
    // period of about 168.6 samples and excludes twice that period, about 337 samples, which could
    // otherwise score as high.
    for (int lag = 100; lag <= 250; ++lag)
    {
        double score = 0.0;

        // Unnormalised autocorrelation: the sum of each sample times the one lag samples later is
        // largest when lag matches the waveform's period.
        for (int i = start; i < start + span; ++i)
            score += (double) left[i] * left[i + lag];

        if (score > bestScore)
        {
            bestScore = score;
            bestLag = lag;
        }
    }

    // C3 as keyboard makers name it: MIDI note 60, the sampler's root note.
    const double c3Period = 44100.0 / 261.6256;
    // 44100 / 261.6256 ≈ 168.56 samples. The tolerance of 2 allows for the integer lag grid.
    EXPECT_NEAR (bestLag, c3Period, 2.0);
}

TEST (FactorySounds, ListTheEmbeddedSample)
{
    // The factory sound list must point at the store's own bytes, so the pointers are compared
    // directly.
    const auto& sounds = getFactorySounds();
    ASSERT_EQ (sounds.size(), 1u);
    EXPECT_EQ (sounds[0].first, lookup ("key_1_C3_wav").data);
    EXPECT_EQ (sounds[0].second, factorySampleBytes);
}

// ------------------------------------------------------------------------------------------------
// The icon cache

class IconCache : public ::testing::Test
{
protected:
    // Deleting the singleton after each test makes every test start with a cache built from
    // scratch.
    void TearDown() override { KrIconCache::deleteInstance(); }
};

TEST_F (IconCache, HoldsOneDrawableForEachIconAndImage)
{
    auto* cache = KrIconCache::getInstance();
    ASSERT_NE (cache, nullptr);
    // A second call returns the same instance rather than building another.
    EXPECT_EQ (KrIconCache::getInstance(), cache);

    const auto keys = keysOf (*cache);
    EXPECT_EQ (keys.size(), 68u);
    EXPECT_EQ (keys, expectedIconCacheKeys());

    for (const auto& key : keys)
        EXPECT_NE (cache->getDrawable (key), nullptr) << key;
}

TEST_F (IconCache, KeysDropTheSuffixAndKeepTheFirstOfTwoCopies)
{
    const auto* cache = KrIconCache::getInstance();
    ASSERT_NE (cache, nullptr);

    const auto* contact = cache->getDrawable ("contact");
    ASSERT_NE (contact, nullptr);
    // Bounds tell the two copies apart, so "contact" must match the first copy and differ from the
    // second.
    EXPECT_EQ (contact->getDrawableBounds(), drawableOf ("contact_svg")->getDrawableBounds());
    EXPECT_NE (contact->getDrawableBounds(), drawableOf ("contact_svg2")->getDrawableBounds());

    // Only suffix-free keys in their exact case are present. Resource names, the "2" copies, other
    // letter cases, non-icon assets, unknown names and the empty key all miss.
    for (const char* missing : { "contact_svg2", "contact2", "contact_svg", "lock_svg", "Lock", "LOCK",
                                 "IconsBig_png", "MontserratBold", "key_1_C3", "unknown", "" })
        EXPECT_EQ (cache->getDrawable (missing), nullptr) << missing;
}

TEST_F (IconCache, ImagesBecomeImageDrawablesOfTheirSize)
{
    auto* cache = KrIconCache::getInstance();
    ASSERT_NE (cache, nullptr);

    const struct
    {
        const char* key;
        float side;
    } images[] = { { "IconsBig", 1000.0f }, { "IconsSmall", 250.0f } };

    for (const auto& expected : images)
    {
        SCOPED_TRACE (expected.key);
        auto* image = dynamic_cast<juce::DrawableImage*> (cache->getDrawable (expected.key));
        ASSERT_NE (image, nullptr);
        // An image drawable's bounds start at the origin and match the image's pixel size, the
        // same sides checked on the PNGs above.
        EXPECT_EQ (image->getDrawableBounds(), juce::Rectangle<float> (expected.side, expected.side));
    }
}

TEST_F (IconCache, IsRebuiltWithTheSameKeysAfterDeletion)
{
    const auto keysBefore = keysOf (*KrIconCache::getInstance());

    // After deletion, getInstanceWithoutCreating sees null instead of building a new cache.
    KrIconCache::deleteInstance();
    EXPECT_EQ (KrIconCache::getInstanceWithoutCreating(), nullptr);
    KrIconCache::deleteInstance(); // deleting twice is harmless

    auto* rebuilt = KrIconCache::getInstance();
    ASSERT_NE (rebuilt, nullptr);
    // The rebuilt cache has the same keys as before deletion and still serves a known icon.
    EXPECT_EQ (keysOf (*rebuilt), keysBefore);
    EXPECT_NE (rebuilt->getDrawable ("lock"), nullptr);
}
