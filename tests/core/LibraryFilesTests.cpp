/*
 * Tests the file helpers in tables and library. It covers whole-file XML and byte writes that keep
 * the old file when they fail, and writes and moves that refuse a name something already holds. It
 * also covers a trash in the freedesktop layout under a private data folder, the turning of
 * outside names into child files, and copies limited to regular files of bounded size. Most tests
 * run in a fresh ScratchFolder and compare its contents or item count before and after, to show
 * that no temporary file or other stray item remains.
 */
#include "library/LibraryFiles.h"
#include "engine/tables/KrXmlFiles.h"
#include "support/LibraryTestSupport.h"
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using tables::writeXmlToFile;

using testing_support::PrivateTrash;

TEST (LibraryFiles, XmlIsWrittenInTheDefaultTextFormatAndReplacesTheOldFile)
{
    testing_support::ScratchFolder scratch;
    // Neither parent folder exists yet, so the write must create them.
    const auto file = scratch / "new/folder/doc.xml";
    juce::XmlElement root ("Root");
    root.setAttribute ("flag", 1);

    ASSERT_TRUE (writeXmlToFile (file, root));
    const auto text = file.loadFileAsString();
    // Lines end in CR LF, which is what XmlElement's default text output uses.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("<Root flag=\"1\"/>\r\n"));

    root.setAttribute ("flag", 0);
    ASSERT_TRUE (writeXmlToFile (file, root));
    EXPECT_TRUE (file.loadFileAsString().contains ("flag=\"0\""));
    // The count includes hidden files, so a leftover temporary file of any name would raise it
    // above one.
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1)
        << "no temporary file is left behind";
}

TEST (LibraryFiles, AFailedWriteKeepsTheExistingFile)
{
    testing_support::ScratchFolder scratch;
    juce::XmlElement root ("Root");

    // A folder target fails rather than being replaced, and so does a default File with no path.
    EXPECT_FALSE (writeXmlToFile (scratch.get(), root)) << "a folder is never replaced";
    EXPECT_FALSE (writeXmlToFile ({}, root));

    const auto blockedParent = scratch / "file-not-folder";
    blockedParent.replaceWithText ("keep me");
    // The parent path is a file, so no folder can be made there; the file in the way keeps its
    // text.
    EXPECT_FALSE (writeXmlToFile (blockedParent.getChildFile ("doc.xml"), root));
    EXPECT_EQ (blockedParent.loadFileAsString(), "keep me");
}

// What the user is told of a write that failed: the system's reason, or one of ours where the
// system's would mislead. The file that was there stays, and no temporary file is left.
TEST (LibraryFiles, AFailedWriteSaysWhyAndKeepsTheOldFile)
{
    // Four thousand zero bytes, more than the limit of 1000 that the last case sets, so that write
    // cannot complete.
    const juce::MemoryBlock bytes (4000, true);

    using Scratch = const juce::File&;
    const struct
    {
        const char* what;
        std::function<juce::File (Scratch)> prepareTarget;
        // Builds a condition that holds only while the write runs; its shared_ptr is destroyed at
        // the end of the inner block, before the folder is compared.
        std::function<std::shared_ptr<void> (Scratch)> during;
        std::function<juce::String (Scratch)> reason;
    } cases[] {
        { "a folder of the file's name",
          [] (Scratch scratch) {
              (scratch / "doc/inside").create();
              // The target is a folder holding a file, so the expected reason names that path as a
              // folder.
              return scratch / "doc";
          },
          [] (Scratch) { return nullptr; }, [] (Scratch scratch) { return (scratch / "doc").getFullPathName() + " is a folder, not a file"; } },
        { "a file where its folder should be",
          [] (Scratch scratch) {
              (scratch / "blocked").replaceWithText ("keep me");
              // The reason names the blocking file, not the target below it.
              return scratch / "blocked/deeper/doc";
          },
          [] (Scratch) { return nullptr; }, [] (Scratch scratch) { return (scratch / "blocked").getFullPathName() + " is a file, not a folder"; } },
        { "a folder of another user's",
          [] (Scratch scratch) {
              (scratch / "locked/doc").create();
              // A file sits at the target, and the folder that holds it is made read-only only
              // during the write.
              return scratch / "locked/doc";
          },
          [] (Scratch scratch) { return std::make_shared<testing_support::ReadOnlyFolder> (scratch / "locked"); },
          [] (Scratch) { return juce::String ("Permission denied"); } },
        { "a disk without room for the file",
          [] (Scratch scratch) {
              (scratch / "full/doc").create();
              return scratch / "full/doc";
          },
          [] (Scratch) { return std::make_shared<testing_support::FileSizeLimit> (1000); },
          [] (Scratch) { return juce::String ("File too large"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        testing_support::ScratchFolder scratch;
        const auto target = c.prepareTarget (scratch.get());

        // Where the case left a file at the target, it gets known text, so the comparison below
        // also shows that the old file survives.
        if (target.existsAsFile())
        {
            ASSERT_TRUE (target.replaceWithText ("old"));
        }

        const auto before = testing_support::contentsBelow (scratch.get());
        auto result = juce::Result::ok();
        {
            const auto condition = c.during (scratch.get());
            result = tables::writeFileSafely (target, bytes.getData(), bytes.getSize());
        }

        EXPECT_TRUE (result.failed());
        EXPECT_EQ (result.getErrorMessage(), c.reason (scratch.get()));
        // The whole tree, contents included, must match what it was before the write.
        EXPECT_EQ (testing_support::contentsBelow (scratch.get()), before);
    }
}

// A new file takes its name only while nothing holds it, at the moment it comes in place: what
// holds the name stays as it was, and no temporary file is left either way.
TEST (LibraryFiles, ANewFileTakesOnlyANameNothingHolds)
{
    const juce::String bytes ("new bytes");

    using Scratch = const juce::File&;
    const struct
    {
        const char* what;
        std::function<void (Scratch)> prepare;
        // written means the write succeeds; nameTaken means the failure is reported as the name
        // being held.
        bool written, nameTaken;
    } cases[] {
        { "a free name", [] (Scratch) {}, true, false },
        { "a file of the name", [] (Scratch scratch) { (scratch / "doc").replaceWithText ("old"); }, false, true },
        { "a link of the name to nothing",
          [] (Scratch scratch) { ASSERT_TRUE ((scratch / "nowhere").createSymbolicLink (scratch / "doc", false)); }, false, true },
        { "a folder of the name", [] (Scratch scratch) { (scratch / "doc/inside").create(); }, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        testing_support::ScratchFolder scratch;
        c.prepare (scratch.get());
        const auto before = testing_support::contentsBelow (scratch.get());
        const auto itemsBefore = scratch.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*");

        // Starts true, so the cases that expect false show that the function cleared it.
        bool nameTaken = true;
        const auto result = tables::writeNewFileSafely (scratch / "doc", bytes.toRawUTF8(), bytes.getNumBytesAsUTF8(), nameTaken);

        EXPECT_EQ (result.wasOk(), c.written) << result.getErrorMessage();
        EXPECT_EQ (nameTaken, c.nameTaken);

        if (c.written)
            EXPECT_EQ ((scratch / "doc").loadFileAsString(), bytes);
        else
            EXPECT_EQ (testing_support::contentsBelow (scratch.get()), before);

        // One new item on success and none on failure, hidden files counted too.
        EXPECT_EQ (scratch.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), itemsBefore + (c.written ? 1 : 0))
            << "a temporary file was left";
    }
}

// A file moved to a new name never replaces what holds that name.
TEST (LibraryFiles, AMoveTakesOnlyANameNothingHolds)
{
    testing_support::ScratchFolder scratch;
    const auto source = scratch / "source", taken = scratch / "taken", free = scratch / "free";
    source.replaceWithText ("moved");
    taken.replaceWithText ("kept");

    // On a held name the move fails, sets the flag and leaves both files; the same flag must then
    // be cleared by the successful move.
    bool nameTaken = false;
    EXPECT_TRUE (tables::moveFileToFreeName (source, taken, nameTaken).failed());
    EXPECT_TRUE (nameTaken);
    EXPECT_EQ (source.loadFileAsString(), "moved");
    EXPECT_EQ (taken.loadFileAsString(), "kept");

    EXPECT_TRUE (tables::moveFileToFreeName (source, free, nameTaken).wasOk());
    EXPECT_FALSE (nameTaken);
    EXPECT_FALSE (source.exists());
    EXPECT_EQ (free.loadFileAsString(), "moved");
}

// Writers that all found the name free write at once: one file comes in place, whole, and every
// other writer is told the name was taken.
TEST (LibraryFiles, OfWritersTakingOneNameAtOnceOneWritesAndTheOthersAreTold)
{
    testing_support::ScratchFolder scratch;
    constexpr int writers = 6;

    for (int round = 0; round < 20; ++round)
    {
        const auto target = scratch / ("doc " + juce::String (round));
        // ready counts started threads; wrote and taken tally the outcomes, and a failure other
        // than a taken name adds to neither, so it fails the totals.
        std::atomic<int> ready { 0 }, wrote { 0 }, taken { 0 };
        std::vector<std::thread> threads;

        for (int w = 0; w < writers; ++w)
            threads.emplace_back ([&, w] {
                // Each writer's content is its own digit repeated, so a mix of two writers shows
                // up as a second character or a wrong length.
                const auto bytes = juce::String::repeatedString (juce::String (w), 10000);
                ++ready;

                // Spins until all six threads are ready, so that their writes overlap.
                while (ready.load() < writers)
                    std::this_thread::yield();

                bool nameTaken = false;

                if (tables::writeNewFileSafely (target, bytes.toRawUTF8(), bytes.getNumBytesAsUTF8(), nameTaken).wasOk())
                    ++wrote;
                else if (nameTaken)
                    ++taken;
            });

        for (auto& t : threads)
            t.join();

        EXPECT_EQ (wrote.load(), 1) << "round " << round;
        EXPECT_EQ (taken.load(), writers - 1) << "round " << round;
        const auto text = target.loadFileAsString();
        EXPECT_EQ (text.length(), 10000);
        // The first character names the winning writer, and every other character must match it.
        EXPECT_EQ (text, juce::String::repeatedString (text.substring (0, 1), 10000)) << "the file mixes two writers' bytes";
    }

    // Twenty rounds must leave exactly twenty documents and nothing else.
    EXPECT_EQ (scratch.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 20) << "a temporary file was left";
}

TEST (LibraryFiles, WritesTheBytesAndTheXmlInTheDefaultTextFormat)
{
    testing_support::ScratchFolder scratch;
    const auto file = scratch / "new/folder/doc.xml";
    juce::XmlElement root ("Root");
    root.setAttribute ("flag", 1);

    ASSERT_TRUE (tables::writeXmlToFile (file, root).wasOk());
    // The file text is exactly XmlElement::toString with default options.
    EXPECT_EQ (file.loadFileAsString(), root.toString());
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    const juce::MemoryBlock bytes (200000, true);
    // A large block of zero bytes replaces the XML and must read back byte for byte.
    ASSERT_TRUE (tables::writeFileSafely (file, bytes.getData(), bytes.getSize()).wasOk());
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_EQ (written, bytes);
    // Counting with and without hidden files and getting one both times shows that no hidden
    // temporary file remains.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "no temporary file is left";
}

TEST (LibraryFiles, TrashIsCreatedWhenMissingAndRecordsWhereEachItemCameFrom)
{
    testing_support::ScratchFolder scratch;
    // While privateTrash exists, the user trash is Trash under scratch/data, which does not exist
    // yet.
    const PrivateTrash privateTrash (scratch / "data");
    EXPECT_EQ (library::userTrashFolder(), scratch / "data/Trash");

    // The name has a space and multibyte UTF-8 characters, to show how the Path line encodes them.
    const auto item = scratch / ("my folder/" + juce::String::fromUTF8 ("Caf\xc3\xa9 Pad.krvl"));
    ASSERT_TRUE (item.create().wasOk());
    ASSERT_TRUE (library::moveToTrash (item));

    EXPECT_FALSE (item.exists());
    EXPECT_TRUE ((scratch / "data/Trash/files").getChildFile (item.getFileName()).existsAsFile());
    const auto info = (scratch / "data/Trash/info").getChildFile (item.getFileName() + ".trashinfo").loadFileAsString();
    EXPECT_TRUE (info.startsWith ("[Trash Info]\n")) << info;
    // Path is the absolute former location, with spaces and each non-ASCII byte percent-encoded.
    EXPECT_TRUE (info.contains ("\nPath=" + scratch.get().getFullPathName() + "/my%20folder/Caf%C3%A9%20Pad.krvl\n")) << info;
    // Only the start of the deletion date is checked, so the result does not depend on the clock.
    EXPECT_TRUE (info.contains ("\nDeletionDate=20"));
}

TEST (LibraryFiles, ASecondItemOfTheSameNameGetsAFreeName)
{
    testing_support::ScratchFolder scratch;
    const PrivateTrash privateTrash (scratch / "data");

    // A folder of the same name is trashed three times, each time holding a different preset, so
    // each copy must land under its own name.
    for (int i = 0; i < 3; ++i)
    {
        const auto folder = scratch / "Factory";
        ASSERT_TRUE (folder.getChildFile ("p" + juce::String (i) + ".krvl").create().wasOk());
        ASSERT_TRUE (library::moveToTrash (folder));
    }

    const auto files = scratch / "data/Trash/files";
    EXPECT_TRUE (files.getChildFile ("Factory/p0.krvl").existsAsFile());
    // A clash gets a counter in parentheses starting at 2, and the info file takes the same name.
    EXPECT_TRUE (files.getChildFile ("Factory (2)/p1.krvl").existsAsFile());
    EXPECT_TRUE (files.getChildFile ("Factory (3)/p2.krvl").existsAsFile());
    EXPECT_TRUE ((scratch / "data/Trash/info/Factory (3).trashinfo").existsAsFile());
    // Trashing a path that does not exist still reports success.
    EXPECT_TRUE (library::moveToTrash (scratch / "never existed"));
}

TEST (LibraryFiles, ANameFromOutsideStaysInsideItsFolder)
{
    const juce::File folder ("/presets/Factory");

    struct Case
    {
        const char* name;
        const char* expected; // empty: refused
    };

    // Separators become underscores, so the name stays a single child of the folder; names of only
    // dots, blanks, or starting with a tilde are refused.
    const Case cases[] = {
        { "Arp Jazz in C Minor.krvl", "/presets/Factory/Arp Jazz in C Minor.krvl" },
        { "../Escape.krvl", "/presets/Factory/.._Escape.krvl" },
        { "sub/dir.krvl", "/presets/Factory/sub_dir.krvl" },
        { "/etc/passwd", "/presets/Factory/_etc_passwd" },
        { "..", "" },
        { ".", "" },
        { "   ", "" },
        { "~root", "" },
    };

    for (const auto& c : cases)
    {
        // A refused name is expected to give a default File.
        const auto expected = juce::String (c.expected).isEmpty() ? juce::File() : juce::File (c.expected);
        EXPECT_EQ (library::safeChildFile (folder, c.name), expected) << c.name;
    }
}

// What imports, exports and replaced presets copy: a regular file (a link to one is that file)
// no longer than a document from outside may be. A pipe would hold the copy in open for ever, a
// link to an endless device would fill the disk; a failed copy leaves the target as it was.
TEST (LibraryFiles, ACopyTakesOnlyARegularFileOfBoundedLength)
{
    testing_support::ScratchFolder scratch;
    const auto target = scratch / "target.krvl";
    ASSERT_TRUE ((scratch / "source.krvl").replaceWithText ("<KrPresetTag/>"));
    // linked.krvl is a symbolic link to the source, and copying through it must give the file's
    // bytes.
    ASSERT_TRUE ((scratch / "source.krvl").createSymbolicLink (scratch / "linked.krvl", true));
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (scratch / "zero.krvl", true));
    // A named pipe; mkfifo returns 0 on success.
    ASSERT_EQ (::mkfifo ((scratch / "pipe.krvl").getFullPathName().toRawUTF8(), 0644), 0);
    {
        juce::FileOutputStream out (scratch / "huge.krvl");
        // One byte over the limit for outside documents, so the size check is tested at its edge.
        out.writeRepeatedByte (' ', tables::outsideDocumentLimits().maxBytes + 1);
    }

    for (auto refused : { "zero.krvl", "pipe.krvl", "huge.krvl", "missing.krvl" })
    {
        // The target is reset each time, so every refused source, the missing one too, must leave
        // the text kept.
        ASSERT_TRUE (target.replaceWithText ("kept"));
        EXPECT_FALSE (library::copyFileSafely (scratch / refused, target)) << refused;
        EXPECT_EQ (target.loadFileAsString(), "kept") << refused;
    }

    EXPECT_TRUE (library::copyFileSafely (scratch / "linked.krvl", target));
    EXPECT_EQ (target.loadFileAsString(), "<KrPresetTag/>");
    // The target becomes a regular file holding the bytes, not a copy of the link.
    EXPECT_FALSE (target.isSymbolicLink());
}
