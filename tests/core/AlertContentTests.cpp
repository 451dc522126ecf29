/*
 * Checks that KrAlertPresenter::contentFor maps each known kind number and a name to a title, a
 * message and button labels, and that every other kind gives no content. A second test checks
 * that, with no parent component, showAlert only queues requests: valid kinds wait in the order
 * they were asked, no modal component appears, no callback runs, and the queue stops growing at
 * maxPendingAlerts.
 */
#include "app/KrAlertPresenter.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

TEST (AlertContent, EachKindHasItsTitleTextAndButtons)
{
    struct Case
    {
        int kind;
        const char* title;
        juce::String message;
        juce::StringArray buttons;
    };

    // The blank line before the name is CRLF twice, and messages are compared byte for byte, so
    // any change to the line ending fails every case that ends with the name.
    const juce::String crlf2 ("\r\n\r\n");
    // Kinds 3, 4, 7 and 15 ignore the name passed in; every other kind here ends its message with
    // it.
    const Case cases[] = {
        { 0, "WARNING", "This file will be moved to the trash:" + crlf2 + "Pad", { "YES", "NO" } },
        { 1, "INFO", "Preset with the following name already exists:" + crlf2 + "Pad", { "OK" } },
        { 2, "WARNING", "Are you sure you want to replace this Presets:" + crlf2 + "Pad", { "YES", "NO" } },
        { 3, "WARNING", "Are you sure you want to set the current colors as default? \r\n\r\nThe default state that was there will be overwritten.", { "YES", "NO" } },
        { 4, "INFO", "A new version of Velamor is available to download.", { "DOWNLOAD", "IGNORE" } },
        { 5, "WARNING", "Are you sure you want to Overwrite this Preset ?" + crlf2 + "Pad", { "OK", "CANCEL" } },
        { 7, "WARNING", "Are you sure you want to reset to the default folder for your presets? This action will regenerate the "
                        "factory presets in the default location.",
          { "YES", "NO" } },
        { 10, "ERROR", "Failed to save preset with name:" + crlf2 + "Pad", { "OK" } },
        { 12, "ERROR", "Failed to remove preset with name:" + crlf2 + "Pad", { "OK" } },
        { 13, "ERROR", "Failed Importing preset." + crlf2 + "Pad", { "OK" } },
        { 14, "ERROR", "Failed Importing Factory preset." + crlf2 + "Pad", { "OK" } },
        { 15, "WARNING", "MIDI capture stopped: the take is full." + crlf2 + "Everything captured up to here is kept and can be exported.", { "OK" } },
        { 16, "WARNING", "Are you sure you want to overwrite this file?" + crlf2 + "Pad", { "YES", "NO" } },
        { 17, "ERROR", "Failed to save the MIDI file:" + crlf2 + "Pad", { "OK" } },
        { 18, "ERROR", "Failed to save the settings: they will not be kept when Velamor closes." + crlf2 + "Pad", { "OK" } },
        { 19, "ERROR", "Failed to rename preset with name:" + crlf2 + "Pad", { "OK" } },
        { 20, "ERROR", "Failed to load the look file:" + crlf2 + "Pad", { "OK" } },
        { 21, "ERROR", "Failed to load the sound file:" + crlf2 + "Pad", { "OK" } },
        { 22, "ERROR", "Failed to load preset with name:" + crlf2 + "Pad", { "OK" } },
    };

    for (const auto& c : cases)
    {
        const auto content = KrAlertPresenter::contentFor (c.kind, "Pad");
        ASSERT_TRUE (content.has_value()) << c.kind;
        EXPECT_EQ (content->title, c.title) << c.kind;
        EXPECT_EQ (content->message, c.message) << c.kind;
        EXPECT_EQ (content->buttons, c.buttons) << c.kind;
    }

    // Gaps inside the table (6, 8, 9, 11) and values beyond either end must all give an empty
    // optional, not some default content.
    for (auto kind : { -1, 6, 8, 9, 11, 23, 255 })
        EXPECT_FALSE (KrAlertPresenter::contentFor (kind, "Pad").has_value()) << kind;
}

TEST (AlertContent, WithoutAParentRequestsWaitInOrderAndNothingIsAnswered)
{
    KrAlertPresenter presenter;
    int calls = 0;
    presenter.showAlert (0, "Pad", [&] (int) { ++calls; });
    presenter.showAlert (6, "Pad", [&] (int) { ++calls; });
    presenter.showAlert (1, "Pad", nullptr);
    testing_support::pumpMessages (50);
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    // Kind 6 has no content, so it is never queued; a null callback does not stop kind 1 from
    // being queued.
    EXPECT_EQ (presenter.getPendingKinds(), (juce::Array<int> { 0, 1 })) << "an unknown kind is dropped";

    // The queue is bounded: later requests are dropped, the first ones keep their places.
    for (int i = 0; i < KrAlertPresenter::maxPendingAlerts; ++i)
        presenter.showAlert (14, {}, nullptr);
    // Two requests were already waiting, so a full queue of exactly maxPendingAlerts means the
    // newest requests were dropped rather than the oldest pushed out.
    const auto kinds = presenter.getPendingKinds();
    ASSERT_EQ (kinds.size(), KrAlertPresenter::maxPendingAlerts);
    EXPECT_EQ (kinds[0], 0);
    EXPECT_EQ (kinds[1], 1);
}
