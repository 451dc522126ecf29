#include "KrEditorStage.h"
#include "engine/tables/KrIconCache.h"
#include "support/ImageChecks.h"
#include "support/TestSupport.h"
#include "ui/widgets/KrButtonWithOneIconCustomColour.h"
#include <gtest/gtest.h>

namespace
{
using testing_support::samePixels;
using Build = KrEditorStage::Build;

void collectIconButtons (juce::Component& parent, std::vector<KrButtonWithOneIconCustomColour*>& found)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<KrButtonWithOneIconCustomColour*> (child))
            found.push_back (button);

        collectIconButtons (*child, found);
    }
}

// The icon buttons of an editor in the order of its component tree (the same in every editor).
std::vector<KrButtonWithOneIconCustomColour*> iconButtons (KrEditorStage& stage)
{
    std::vector<KrButtonWithOneIconCustomColour*> found;
    collectIconButtons (stage.getEditor(), found);
    return found;
}

juce::Image paint (KrEditorStage& stage)
{
    auto& editor = stage.getEditor();
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

} // namespace

// Two plug-in instances in one host: the icons are built when an editor first draws them, once
// for both, and neither one instance closing nor the cache going leaves the other's editor
// drawing anything else.
TEST (EditorIcons, InstancesShareEachIconBuiltAtTheFirstPaintAndKeepItWhileTheyDrawIt)
{
    KrIconCache::deleteInstance();
    auto first = std::make_unique<KrEditorStage> (Build::plugin, 900, 810);
    auto second = std::make_unique<KrEditorStage> (Build::plugin, 900, 810);
    testing_support::pumpMessages (20);

    auto* cache = KrIconCache::getInstance();
    ASSERT_NE (cache, nullptr);
    EXPECT_EQ (cache->getNumColouredIcons(), 0u) << "opening an editor builds no icon before it draws";

    paint (*first);
    const auto built = cache->getNumColouredIcons();
    EXPECT_GT (built, 0u);
    const auto secondBefore = paint (*second);
    EXPECT_EQ (cache->getNumColouredIcons(), built) << "the second editor draws the icons the first built";

    const auto buttonsOfFirst = iconButtons (*first), buttonsOfSecond = iconButtons (*second);
    ASSERT_EQ (buttonsOfFirst.size(), buttonsOfSecond.size());
    ASSERT_GT (buttonsOfFirst.size(), 20u);

    for (size_t i = 0; i < buttonsOfFirst.size(); ++i)
        EXPECT_EQ (buttonsOfFirst[i]->icon.getDrawable(), buttonsOfSecond[i]->icon.getDrawable())
            << buttonsOfFirst[i]->getButtonText();

    first.reset();
    EXPECT_TRUE (samePixels (paint (*second), secondBefore));
    KrIconCache::deleteInstance();
    EXPECT_TRUE (samePixels (paint (*second), secondBefore));
}
