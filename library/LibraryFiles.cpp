#include "library/LibraryFiles.h"
#include "engine/tables/KrXmlFiles.h"
#include <cerrno>
#include <cstring>

namespace library
{
juce::File userTrashFolder()
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});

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

bool moveToTrash (const juce::File& item)
{
    if (! item.exists())
        return true;

    const auto trash = userTrashFolder();
    const auto filesFolder = trash.getChildFile ("files");
    const auto infoFolder = trash.getChildFile ("info");

    if (! filesFolder.createDirectory() || ! infoFolder.createDirectory())
        return false;

    // A name free both among the trashed items and their info files.
    const auto stem = item.getFileNameWithoutExtension();
    const auto extension = item.getFileExtension();
    juce::String name = item.getFileName();

    for (int n = 2; filesFolder.getChildFile (name).exists()
                    || infoFolder.getChildFile (name + ".trashinfo").exists();
         ++n)
        name = stem + " (" + juce::String (n) + ")" + extension;

    const auto info = infoFolder.getChildFile (name + ".trashinfo");
    const auto infoText = juce::String ("[Trash Info]\nPath=") + encodeTrashPath (item.getFullPathName())
                          + "\nDeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";

    if (! info.replaceWithText (infoText, false, false, "\n"))
        return false;

    if (item.moveFileTo (filesFolder.getChildFile (name)))
        return true;

    info.deleteFile();
    return false;
}

juce::File safeChildFile (const juce::File& folder, const juce::String& name)
{
    auto fileName = name.replaceCharacters ("/\\", "__").trim();

    if (fileName.isEmpty() || fileName == "." || fileName == ".." || folder == juce::File())
        return {};

    const auto child = folder.getChildFile (fileName);
    return child.getParentDirectory() == folder ? child : juce::File();
}

bool copyFileSafely (const juce::File& source, const juce::File& target)
{
    if (target == juce::File() || target.isDirectory() || ! target.getParentDirectory().createDirectory())
        return false;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile());

        // The source is read as every document from outside is: a regular file of bounded size
        // (a pipe or a link to an endless device would never end the copy).
        if (! out.openedOk()
            || ! tables::readRegularFile (source, tables::outsideDocumentLimits().maxBytes,
                                          [&out] (const char* data, size_t size) { return out.write (data, size); }))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

namespace
{
// The nearest existing folder on the way to a folder that is to be created: an existing file
// there (where a folder should be) is a reason of its own, which the system would only give
// as "File exists".
juce::Result checkFolderCanBeCreated (const juce::File& folder)
{
    for (auto item = folder; item != item.getParentDirectory(); item = item.getParentDirectory())
    {
        if (item.isDirectory())
            return juce::Result::ok();

        if (item.exists())
            return juce::Result::fail (item.getFullPathName() + " is a file, not a folder");
    }

    return juce::Result::ok();
}

// A write cut short without an error (a disk that fills up part way through a write) is
// followed by another for the rest, which then fails with the system's reason.
juce::Result writeAll (juce::FileOutputStream& out, const char* data, size_t size)
{
    for (size_t done = 0; done < size;)
    {
        const auto before = out.getPosition();

        if (out.write (data + done, size - done))
            return juce::Result::ok();

        if (out.getStatus().failed())
            return out.getStatus();

        const auto written = out.getPosition() - before;

        if (written <= 0)
            return juce::Result::fail ("nothing more could be written");

        done += (size_t) written;
    }

    return juce::Result::ok();
}

juce::String lastSystemError (const juce::String& otherwise)
{
    return errno != 0 ? juce::String (std::strerror (errno)) : otherwise;
}
} // namespace

juce::Result writeFileSafely (const juce::File& target, const void* data, size_t size)
{
    if (target == juce::File())
        return juce::Result::fail ("no file name");

    if (target.isDirectory())
        return juce::Result::fail (target.getFullPathName() + " is a folder, not a file");

    const auto folder = target.getParentDirectory();

    if (auto usable = checkFolderCanBeCreated (folder); usable.failed())
        return usable;

    if (auto created = folder.createDirectory(); created.failed())
        return created;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        // Next to no buffer: each write reaches the system at once, and one that fails there
        // gives the system's reason.
        juce::FileOutputStream out (temporary.getFile(), 0);

        if (! out.openedOk())
            return out.getStatus();

        if (auto written = writeAll (out, static_cast<const char*> (data), size); written.failed())
            return written;

        out.flush();

        if (out.getStatus().failed())
            return out.getStatus();
    }

    if (temporary.getFile().getSize() != (juce::int64) size)
        return juce::Result::fail ("the file could not be written in full");

    errno = 0;

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail (lastSystemError ("the new file could not take the old one's place"));

    return juce::Result::ok();
}

juce::Result writeXmlSafely (const juce::File& target, const juce::XmlElement& xml)
{
    const auto text = xml.toString();
    return writeFileSafely (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace library
