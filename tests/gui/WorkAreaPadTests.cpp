#include "WorkAreaTestSupport.h"
#include "engine/chords/KrMidiFiles.h"
#include "support/ImageChecks.h"
#include "ui/workarea/KrPadDragDescription.h"
#include "ui/workarea/KrPadsComponent.h"
#include "ui/workarea/KrTrashComponent.h"
#include <algorithm>
#include <array>
#include <regex>
#include <vector>

using tables::chordTypeTable;

namespace
{
using testing_support::GuiWindow;
using testing_support::pumpMessages;
using testing_support::samePixels;
using Box = juce::Rectangle<int>;

// The grid with the trash beside it, as the control panel places them.
struct WorkAreaPads : workarea_testing::WorkAreaTest
{
    std::unique_ptr<KrPadsComponent> grid;
    std::unique_ptr<KrTrashComponent> trash;

    void SetUp() override
    {
        grid = std::make_unique<KrPadsComponent> (manager);
        trash = std::make_unique<KrTrashComponent> (manager);
        host.place (*grid, { 0, 0, 600, 200 });
        host.place (*trash, { 620, 0, 80, 100 });
        showHost (700, 220);
    }

    void TearDown() override
    {
        WorkAreaTest::TearDown();
        trash.reset();
        grid.reset();
    }

    KrPad& pad (int i) { return grid->getPad (i); }

    // Presses on a pad and moves towards the target in a few steps, still holding the button.
    void pressAndDrag (int from, juce::Component& target, juce::ModifierKeys keys = {})
    {
        window->press (pad (from), GuiWindow::left(), keys);
        const auto start = host.getLocalPoint (&pad (from), pad (from).getLocalBounds().getCentre());
        const auto end = host.getLocalPoint (&target, target.getLocalBounds().getCentre());

        for (int step = 1; step <= 4; ++step)
            window->dragTo (host, start + (end - start) * step / 4);

        // The X pointer follows, so a late report of where it was pressed cannot pull the drag
        // back.
        juce::Desktop::setMousePosition (host.localPointToGlobal (end));
        pumpMessages (50);
        window->dragTo (host, end);
    }

    // The container keeps a finished drag while its image fades out (200 ms, or as late as its
    // timer comes), and starts no other drag meanwhile.
    void releaseAndSettle()
    {
        window->release();
        ASSERT_TRUE (testing_support::pumpUntil ([this] { return ! host.isDragAndDropActive(); })) << "the drag never ended";
        pumpMessages (20);
    }

    void select (std::initializer_list<int> pads)
    {
        for (auto i : pads)
            model.setSelectedPads (i, true, i == *pads.begin());
    }

    juce::DragAndDropTarget::SourceDetails dragOf (const juce::var& description) { return { description, &pad (0), {} }; }
};

int chordTypeNamed (const juce::String& name)
{
    for (const auto& [index, entry] : chordTypeTable)
        if (entry.name == name)
            return index;

    return -1;
}
} // namespace

TEST_F (WorkAreaPads, TwelvePadsInTwoRowsWithTheFirstAtTheBottomLeft)
{
    const struct
    {
        int width, height, pad;
        Box bounds;
    } cases[] = {
        { 600, 200, 0, { 0, 100, 100, 100 } },
        { 600, 200, 5, { 500, 100, 100, 100 } },
        { 600, 200, 6, { 0, 0, 100, 100 } },
        { 600, 200, 11, { 500, 0, 100, 100 } },
        { 599, 201, 11, { 495, 0, 99, 100 } },
        { 0, 0, 7, { 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        grid->setSize (c.width, c.height);
        EXPECT_EQ (pad (c.pad).getBounds(), c.bounds) << c.width << " x " << c.height << ", pad " << c.pad;
    }
}

TEST_F (WorkAreaPads, AClickOnAFreePadCopiesTheCurrentPadIntoItAsOneUndoStep)
{
    usePadMode();
    model.setSelectedPads (3, true, true);
    model.setChordTypeForSelectedPad (chordTypeNamed ("Diminished7"));
    model.pads[8].setted = false;

    window->click (pad (8));
    pumpMessages (20);

    EXPECT_TRUE (model.pads[8].setted);
    EXPECT_EQ (model.pads[8].chordSelectedIndex, chordTypeNamed ("Diminished7"));
    EXPECT_EQ (selectedPads(), juce::Array<int> ({ 8 }));
    EXPECT_EQ (model.getCurrentPadIndex(), 8);
    EXPECT_EQ (undoSteps(), 1);

    manager.getActionManager().undo();
    EXPECT_FALSE (model.pads[8].setted);
}

TEST_F (WorkAreaPads, APressOnAPadInUsePlaysItAndSelectsItShiftTogglesIt)
{
    usePadMode();
    const struct
    {
        std::initializer_list<int> before;
        int pressed;
        bool shift;
        juce::Array<int> after;
    } cases[] = {
        { { 3 }, 5, false, { 5 } },
        { { 3, 5 }, 5, true, { 3 } },
        { { 3 }, 5, true, { 3, 5 } },
        { { 3 }, 3, true, { 3 } }, // the last selected pad stays selected
    };

    for (const auto& c : cases)
    {
        select (c.before);
        window->press (pad (c.pressed), GuiWindow::left(), c.shift ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys());
        EXPECT_TRUE (model.uiPlayPressed) << "the press plays the pad";
        releaseAndSettle();
        EXPECT_FALSE (model.uiPlayPressed);
        EXPECT_EQ (selectedPads(), c.after) << "pressed " << c.pressed << (c.shift ? " with Shift" : "");
    }

    EXPECT_EQ (undoSteps(), 0);
}

TEST_F (WorkAreaPads, APadDroppedOnAnotherPadBecomesACopyAsOneUndoStep)
{
    usePadMode();
    const struct
    {
        int from, onto;
        bool taken;
    } cases[] = { { 2, 7, true }, { 7, 7, false } };

    for (const auto& c : cases)
    {
        for (auto& p : model.pads)
            p.setChordSelectedIndex (0);

        model.pads[(size_t) c.from].setChordSelectedIndex (chordTypeNamed ("Diminished"));
        const auto expected = c.taken ? chordTypeNamed ("Diminished") : model.pads[(size_t) c.onto].chordSelectedIndex.load();
        const auto stepsBefore = undoSteps();

        pressAndDrag (c.from, pad (c.onto));
        EXPECT_EQ (pad (c.onto).isDragHovering(), c.taken);
        releaseAndSettle();

        SCOPED_TRACE ("PAD" + juce::String (c.from) + " onto pad " + juce::String (c.onto));
        EXPECT_FALSE (pad (c.onto).isDragHovering());
        EXPECT_EQ (model.pads[(size_t) c.onto].chordSelectedIndex, expected);
        EXPECT_EQ (undoSteps() - stepsBefore, c.taken ? 1 : 0);
        EXPECT_EQ (selectedPads(), juce::Array<int> ({ c.from })) << "the press selected the dragged pad; the drop keeps that";
    }
}

TEST_F (WorkAreaPads, OnlyADescriptionNamingAnotherPadIsTaken)
{
    const struct
    {
        juce::var description;
        bool byPad7, byTrash;
    } cases[] = {
        { "PAD2", true, true },
        { "PAD11", true, true },
        { "PAD0", true, true },
        { "PAD7", false, true },
        { "PAD12", false, false },
        { "PAD-1", false, false },
        { "PAD", false, false },
        { "PADx", false, false },
        { "PAD02", false, false },
        { "pad2", false, false },
        { 2, false, false },
        { "PAD99999999999", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description.toString());
        EXPECT_EQ (pad (7).isInterestedInDragSource (dragOf (c.description)), c.byPad7);
        EXPECT_EQ (trash->isInterestedInDragSource (dragOf (c.description)), c.byTrash);
    }

    // A drop that names no pad changes nothing.
    model.pads[7].setChordSelectedIndex (0);
    pad (7).itemDropped (dragOf ("PAD12"));
    EXPECT_EQ (model.pads[7].chordSelectedIndex, 0);
    EXPECT_EQ (undoSteps(), 0);
}

TEST_F (WorkAreaPads, APadDraggedOntoTheTrashEmptiesTheSelectionItsPressLeftAsOneUndoStep)
{
    usePadMode();
    const struct
    {
        const char* gesture;
        bool shift;
        int emptied, kept;
    } cases[] = {
        { "plain press-drag of pad 4", false, 4, 9 },
        { "Shift press-drag of pad 4", true, 9, 4 }, // the Shift press took pad 4 out of the selection
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.gesture);
        model.pads[4].setted = model.pads[9].setted = true;
        select ({ 4, 9 });
        const auto stepsBefore = undoSteps();

        pressAndDrag (4, *trash, c.shift ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys());
        EXPECT_TRUE (trash->isDragOver());
        releaseAndSettle();

        EXPECT_FALSE (trash->isDragOver());
        EXPECT_FALSE (model.pads[(size_t) c.emptied].setted);
        EXPECT_TRUE (model.pads[(size_t) c.kept].setted);
        EXPECT_EQ (undoSteps() - stepsBefore, 1);
    }
}

TEST_F (WorkAreaPads, APadDraggedOutOfTheWindowWritesOneFileAndStartsOneDrag)
{
    usePadMode();
    model.pads[2].setChordSelectedIndex (chordTypeNamed ("Diminished7"));
    int started = 0;
    bool startSucceeds = true;
    juce::StringArray dragged;
    std::function<void()> finishDrag;
    pad (2).externalDrag.startDrag = [&] (const juce::StringArray& files, juce::Component& source, std::function<void()> onFinished) {
        ++started;
        dragged = files;
        EXPECT_EQ (&source, &pad (2));
        finishDrag = std::move (onFinished);
        return startSucceeds;
    };
    const auto outside = [this] (int step) { return juce::Point<int> (host.getWidth() + 40 * step, -60 * step); };

    window->press (pad (2));
    window->dragTo (host, { 300, 150 });
    EXPECT_EQ (started, 0) << "inside the window the drag stays internal";

    window->dragTo (host, outside (1));
    ASSERT_EQ (started, 1);
    ASSERT_EQ (dragged.size(), 1);
    const juce::File file (dragged[0]);
    EXPECT_EQ (file.getParentDirectory(), KrMidiFiles::getExportFolder());
    EXPECT_TRUE (std::regex_match (file.getFileName().toStdString(), std::regex (R"(VL_\d{4}-\d{2}-\d{2}_\d{2}-\d{2}\.mid)")))
        << file.getFileName();

    juce::MidiFile written;
    juce::FileInputStream in (file);
    ASSERT_TRUE (written.readFrom (in));
    ASSERT_EQ (written.getNumTracks(), 1);
    int noteOns = 0;

    for (const auto* event : *written.getTrack (0))
        noteOns += event->message.isNoteOn() ? 1 : 0;

    EXPECT_EQ (noteOns, 5) << "the bass and the four notes of the chord";

    // Further moves outside during the drag neither rewrite the file nor start a second drag.
    file.deleteFile();

    for (int step = 2; step < 6; ++step)
        window->dragTo (host, outside (step));

    EXPECT_EQ (started, 1);
    EXPECT_FALSE (file.exists());
    releaseAndSettle();

    // Once the system's drag has ended, the next drag out writes and starts again; one that
    // fails to start is tried again on the next move.
    finishDrag();
    startSucceeds = false;
    window->press (pad (2));
    window->dragTo (host, outside (1));
    window->dragTo (host, outside (2));
    EXPECT_EQ (started, 3);
    releaseAndSettle();
}

TEST_F (WorkAreaPads, RegeneratedPadsPopForHalfASecondRandomisedOnesOnlyWhenSelected)
{
    usePadMode();

    // The pads' animations read a clock the test steps: a busy machine delays their frames, and
    // a frame that comes late still sees the time the test set.
    double now = 1000.0;
    std::array<int, KrChordsModel::numPads> reads {};
    constexpr double halfASecond = 500.0;

    for (int i = 0; i < KrChordsModel::numPads; ++i)
        pad (i).setPopClock ([&now, &reads, i] {
            ++reads[(size_t) i];
            return now;
        });

    const auto popping = [this] {
        std::vector<int> pads;

        for (int i = 0; i < KrChordsModel::numPads; ++i)
            if (pad (i).isPopAnimating())
                pads.push_back (i);

        return pads;
    };

    // Sets the clock, then waits until each pad still animating has had a frame at that time.
    const auto stepTo = [&] (double time, const std::vector<int>& pads) {
        now = time;
        const auto before = reads;
        EXPECT_TRUE (testing_support::pumpUntil ([&] {
            return std::all_of (pads.begin(), pads.end(), [&] (int i) {
                return reads[(size_t) i] > before[(size_t) i] || ! pad (i).isPopAnimating();
            });
        })) << "a running animation has frames";
    };

    const auto watch = [&] (std::function<void()> change) {
        const auto start = now;
        change();
        showModelChanges();
        const auto popped = popping();

        stepTo (start + 0.5 * halfASecond, popped);

        for (auto i : popped)
            EXPECT_EQ (pad (i).getAnimationValue(), 1.0f) << "half way pad " << i << "'s outline has grown to its size";

        stepTo (start + halfASecond - 1.0, popped);
        EXPECT_EQ (popping(), popped) << "still running a moment before the half second is up";

        stepTo (start + halfASecond, popped);
        EXPECT_EQ (popping(), std::vector<int>()) << "ended when the half second is up";

        for (int i = 0; i < KrChordsModel::numPads; ++i)
            EXPECT_EQ (pad (i).getAnimationValue(), 0.0f) << "pad " << i << " settles back";

        return popped;
    };

    EXPECT_EQ (watch ([this] { model.setAutoGeneratePads(); }), std::vector<int> ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }));

    select ({ 2, 5 });
    EXPECT_EQ (watch ([this] { model.randomGlobal(); }), std::vector<int> ({ 2, 5 }));
}

TEST_F (WorkAreaPads, PadsNameTheirNotesOutsideSingleChordModeAndWrapLongChordNames)
{
    usePadMode();
    auto& p = model.pads[0];
    p.setPadRoot (60);
    p.setMappedNote (61);

    const struct
    {
        const char* chordType;
        juce::StringArray lines;
    } names[] = {
        { "Major", { "Major" } },
        { "Diminished", { "Diminished" } },
        { "Diminished7", { "Diminished", "7" } },
        { "DiminishedMinor9", { "Diminished", "Minor9" } },
    };

    for (const auto& n : names)
    {
        p.setChordSelectedIndex (chordTypeNamed (n.chordType));
        const auto texts = pad (0).getTexts();
        EXPECT_EQ (texts.chordName, n.lines) << n.chordType;
        EXPECT_EQ (texts.number, "1");
        EXPECT_EQ (texts.root, "C3");
        EXPECT_EQ (texts.mappedNote, "C#3");
    }

    model.setSingleChordModeActive (true, false);
    EXPECT_EQ (pad (0).getTexts().root, "");
    EXPECT_EQ (pad (0).getTexts().mappedNote, "");

    p.setted = false;
    EXPECT_EQ (pad (0).getTexts().chordName, juce::StringArray());
    EXPECT_EQ (pad (0).getTexts().number, "1") << "a free pad still shows its number";
}

TEST_F (WorkAreaPads, GridPadsAndTrashFollowTheLook)
{
    const juce::Colour background (0xFFF1EEE6), main (0xFF1C3557);
    setLook (background, main);
    trash->updateColours(); // the control panel asks the trash on each look change

    const auto image = grid->createComponentSnapshot (grid->getLocalBounds());
    EXPECT_EQ (image.getPixelAt (0, 150), background) << "outside the pad's rounded frame";
    EXPECT_EQ (image.getPixelAt (3, 150), main) << "the selected pad's thick outline";
    EXPECT_EQ (image.getPixelAt (550, 50).getAlpha(), 0xFF);

    const auto trashImage = trash->createComponentSnapshot (trash->getLocalBounds());
    EXPECT_EQ (trashImage.getPixelAt (trash->getWidth() / 2, 3), background);
    EXPECT_GT (testing_support::countPixels (trashImage, [background] (juce::Colour c) { return c.getBrightness() < background.getBrightness() - 0.15f; }), 20)
        << "the dashed frame and the icon in the dark main colour";
}

namespace
{
// Keeps what a component drew in its last paint in the window (with this as its effect it paints
// into an image, which then goes to the window as it is), counts its paints and runs a hook
// after each.
struct PaintRecorder : juce::ImageEffectFilter
{
    void applyEffect (juce::Image& image, juce::Graphics& g, float, float alpha) override
    {
        last = image.createCopy();
        ++paints;
        g.setOpacity (alpha);
        g.drawImageAt (image, 0, 0);

        if (afterPaint != nullptr)
            afterPaint();
    }

    juce::Image last;
    int paints = 0;
    std::function<void()> afterPaint;
};

} // namespace

// A short note on a pad's trigger note, as the audio thread may play it between two refreshes:
// pressed just before a paint of the window draws the pad, released just after it. The refresh
// that follows finds the pad as the last one found it, released; the pad has drawn it pressed,
// so it asks for a repaint, which draws it released.
TEST_F (WorkAreaPads, APadDrawnPressedBetweenTwoRefreshesIsRepaintedAsReleased)
{
    usePadMode();
    select ({ 0 }); // as the note will: it changes nothing else of the pad
    processor.prepareToPlay (44100.0, 512);
    juce::Desktop::setMousePosition ({ 1900, 1060 }); // a hover draws the pad otherwise

    PaintRecorder drawn;
    pad (0).setComponentEffect (&drawn);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return drawn.paints > 0; }, 30000)) << "the pad never painted";
    showModelChanges();

    const auto playBlock = [this] (juce::MidiBuffer midi) {
        juce::AudioBuffer<float> audio (2, 512);
        const juce::ScopedLock sl (processor.getCallbackLock());
        processor.processBlock (audio, midi);
    };
    const auto trigger = model.pads[0].mappedNote;
    const auto playNote = [playBlock, trigger] (bool on) {
        juce::MidiBuffer midi;
        midi.addEvent (on ? juce::MidiMessage::noteOn (1, trigger, (juce::uint8) 100) : juce::MidiMessage::noteOff (1, trigger), 0);
        playBlock (midi);
    };

    playBlock ({}); // plays the selected pad's press
    showModelChanges();

    const struct
    {
        const char* paint;
        bool askedForByARefresh;
    } cases[] = {
        { "the paint a refresh asked for", true },
        { "a paint of the whole window", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.paint);
        KrRepaintCounter repaints (host);
        juce::Image drawnPressed;
        int paintsWithTheNote = 0;
        bool noteDue = true;

        // The window paints itself before its children: the note starts there and ends once the
        // pad has painted, within one paint.
        host.onPaint = [&] {
            if (std::exchange (noteDue, false))
                playNote (true);
        };
        drawn.afterPaint = [&] {
            if (drawnPressed.isValid() || noteDue)
                return;

            // Counted here: the refresh that follows may run, and its paint come, before the
            // loop that waits for this paint returns.
            drawnPressed = drawn.last;
            paintsWithTheNote = drawn.paints;
            playNote (false);
            repaints.reset();
        };

        if (c.askedForByARefresh)
        {
            model.pads[0].setChordSelectedIndex ((model.pads[0].chordSelectedIndex.load() + 1) % 4);
            pad (0).refresh();
            host.repaint (600, 0, 20, 20); // beside the grid: the window paints too
        }
        else
        {
            host.repaint();
        }

        ASSERT_TRUE (testing_support::pumpUntil ([&] { return drawnPressed.isValid(); }, 30000)) << "the window never painted";
        ASSERT_FALSE (model.isPadPressed (0)) << "the note has ended";
        showModelChanges();

        EXPECT_EQ (repaints.of (pad (0)), 1) << "asked to repaint";
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return drawn.paints > paintsWithTheNote; })) << "not repainted";
        const auto drawnAfter = drawn.last;

        // As a paint of the pad as it is now draws it.
        pad (0).repaint();
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return drawn.paints > paintsWithTheNote + 1; }, 30000));
        EXPECT_TRUE (samePixels (drawnAfter, drawn.last)) << "drawn released";
        EXPECT_FALSE (samePixels (drawnPressed, drawn.last)) << "the paint with the note drew the pad pressed";
        host.onPaint = nullptr;
        drawn.afterPaint = nullptr;
    }

    pad (0).setComponentEffect (nullptr);
}
