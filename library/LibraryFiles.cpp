/*
 * Moves items into the user's trash in the layout a desktop trash restores from, and guards file
 * work on files and names from outside. moveToTrash writes an item's info record first and then
 * moves the item, removing the record again when no move succeeds. copyFileSafely and
 * whyUnreadable hold files to the size limit of the reader of outside documents, and whyNoDocument
 * adds the encoding and well-formedness reasons to whyUnreadable's.
 */
#include "library/LibraryFiles.h"
#include "engine/tables/KrXmlFiles.h"
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace library
{
juce::File userTrashFolder()
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});

    // An empty or relative XDG_DATA_HOME is ignored; only an absolute path takes the place of
    // ~/.local/share.
    const auto base = juce::File::isAbsolutePath (dataHome)
                          ? juce::File (dataHome)
                          : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");

    return base.getChildFile ("Trash");
}

namespace
{
// The percent-encoding of a path for a trash info file ('/' stays).
juce::String encodeTrashPath (const juce::String& path)
{
    juce::String encoded;
    const auto* utf8 = path.toRawUTF8();

    // Each byte of the UTF-8 form is escaped on its own, in two upper-case hex digits: a space
    // gives %20, a newline (10) gives "a", padded to %0A.
    for (auto* c = reinterpret_cast<const unsigned char*> (utf8); *c != 0; ++c)
    {
        const auto ch = (char) *c;

        if (juce::CharacterFunctions::isLetterOrDigit (ch) || juce::String ("/-_.~").containsChar (ch))
            encoded << ch;
        else
            encoded << '%' << juce::String::toHexString ((int) *c).paddedLeft ('0', 2).toUpperCase();
    }

    return encoded;
}
} // namespace

juce::Result moveToTrash (const juce::File& item)
{
    // A missing item counts as already trashed, so trashing the same item twice succeeds.
    if (! item.exists())
        return juce::Result::ok();

    const auto trash = userTrashFolder();
    const auto filesFolder = trash.getChildFile ("files");
    const auto infoFolder = trash.getChildFile ("info");

    for (const auto& folder : { filesFolder, infoFolder })
        if (const auto created = folder.createDirectory(); created.failed())
            return juce::Result::fail ("the trash folder " + folder.getFullPathName() + " cannot be made: " + created.getErrorMessage());

    // A name free both among the trashed items and their info files.
    const auto stem = item.getFileNameWithoutExtension();
    const auto extension = item.getFileExtension();
    juce::String name = item.getFileName();

    // With Song.xml taken, Song (2).xml is tried, then Song (3).xml; the item and its .trashinfo
    // share the name, so both must be free.
    for (int n = 2; filesFolder.getChildFile (name).exists()
                    || infoFolder.getChildFile (name + ".trashinfo").exists();
         ++n)
        name = stem + " (" + juce::String (n) + ")" + extension;

    const auto info = infoFolder.getChildFile (name + ".trashinfo");
    const auto infoText = juce::String ("[Trash Info]\nPath=") + encodeTrashPath (item.getFullPathName())
                          + "\nDeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";

    // The record goes in before the item, so the item never sits in the trash without one.
    if (const auto written = tables::writeFileSafely (info, infoText.toRawUTF8(), infoText.getNumBytesAsUTF8()); written.failed())
        return juce::Result::fail ("the trash's record " + info.getFullPathName() + " cannot be written: " + written.getErrorMessage());

    // Moved within its file system, else copied across to the trash's (and removed there).
    const auto moved = renameFile (item, filesFolder.getChildFile (name));

    if (moved.wasOk() || item.moveFileTo (filesFolder.getChildFile (name)))
        return juce::Result::ok();

    // Neither move worked: the record is removed so the trash lists nothing it does not hold, and
    // rename's reason is returned.
    info.deleteFile();
    return moved;
}

juce::File safeChildFile (const juce::File& folder, const juce::String& name)
{
    // "a/b" becomes "a_b"; " .. " trims to ".." and is refused below.
    auto fileName = name.replaceCharacters ("/\\", "__").trim();

    if (fileName.isEmpty() || fileName == "." || fileName == ".." || folder == juce::File())
        return {};

    const auto child = folder.getChildFile (fileName);
    // The parent check refuses any name that still resolves outside the folder.
    return child.getParentDirectory() == folder ? child : juce::File();
}

juce::Result copyFileSafely (const juce::File& source, const juce::File& target)
{
    // The source is read as every document from outside is: a regular file of bounded size (a
    // pipe or a link to an endless device would never end the copy).
    juce::MemoryOutputStream content;

    // The source is read whole into memory before anything is written, so a failed read never
    // touches the target.
    if (! tables::readRegularFile (source, tables::outsideDocumentLimits().maxBytes,
                                   [&content] (const char* data, size_t size) { return content.write (data, size); }))
    {
        const auto why = whyUnreadable (source);
        return juce::Result::fail ("cannot read " + source.getFullPathName() + ": "
                                   + (why.isNotEmpty() ? why : juce::String ("it could not be read whole")));
    }

    return tables::writeFileSafely (target, content.getData(), content.getDataSize());
}

juce::Result renameFile (const juce::File& source, const juce::File& target)
{
    // errno is cleared first, so a failure that sets none gets the generic message rather than an
    // earlier call's reason.
    errno = 0;

    if (std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return juce::Result::ok();

    return juce::Result::fail (errno != 0 ? juce::String (std::strerror (errno)) : juce::String ("the file could not be renamed"));
}

juce::String whyNoDocument (const juce::File& file)
{
    if (const auto why = whyUnreadable (file); why.isNotEmpty())
        return why;

    if (const auto encoding = tables::unreadEncodingOf (file); encoding.isNotEmpty())
        return "it is written in the encoding \"" + encoding + "\", which Velamor does not read";

    return "it is not a well-formed XML document within the limits of the files Velamor reads";
}

juce::String whyUnreadable (const juce::File& file)
{
    if (! file.exists())
        return "the file does not exist";

    if (file.isDirectory())
        return "it is a folder, not a file";

    if (! tables::isRegularFile (file))
        return "it is not a regular file";

    const auto maxBytes = tables::outsideDocumentLimits().maxBytes;

    // The limit is shown in whole MB, rounded down.
    if ((juce::uint64) file.getSize() > (juce::uint64) maxBytes)
        return "it is larger than " + juce::String ((juce::uint64) maxBytes / (1024 * 1024)) + " MB, more than such a file can be";

    // Opening comes last; its message is the system's reason, such as a permission refused.
    if (juce::FileInputStream in (file); in.failedToOpen())
        return in.getStatus().getErrorMessage();

    return {};
}
} // namespace library
