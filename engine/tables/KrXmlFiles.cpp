#include "engine/tables/KrXmlFiles.h"
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace tables
{
namespace
{
// The first word of the framework's state block (its plug-in wrappers and hosts expect it).
constexpr juce::uint32 magicXmlNumber = 0x21324356;

// Whether a reference's decimal digits (as the framework writes them) name a character XML holds.
bool isCharacterXmlHolds (std::string_view digits)
{
    if (digits.empty() || digits.size() > 7 || digits.find_first_not_of ("0123456789") != std::string_view::npos)
        return false;

    return isXmlCharacter ((juce::juce_wchar) std::stoul (std::string (digits)));
}

// Whether an element of the tree follows text among its siblings.
bool hasElementAfterText (const juce::XmlElement& element)
{
    bool afterText = false;

    for (auto* child : element.getChildIterator())
    {
        if (child->isTextElement())
        {
            afterText = true;
            continue;
        }

        if (afterText || hasElementAfterText (*child))
            return true;
    }

    return false;
}

bool statRegularFile (const juce::File& file, struct stat& info)
{
    const auto path = file.getFullPathName();
    return path.isNotEmpty() && ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

} // namespace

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

bool isXmlCharacter (juce::juce_wchar c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

juce::String asXmlHoldsIt (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (! p.isEmpty() && isXmlCharacter (*p))
        ++p;

    if (p.isEmpty())
        return text;

    juce::String held;
    held.preallocateBytes (text.getNumBytesAsUTF8() + 4);

    for (auto c : text)
        held += isXmlCharacter (c) ? c : (juce::juce_wchar) 0xfffd;

    return held;
}

namespace
{
// The target's folder, made when missing, ready to take a file of the target's name.
juce::Result prepareFolderFor (const juce::File& target)
{
    if (target == juce::File())
        return juce::Result::fail ("no file name");

    if (target.isDirectory())
        return juce::Result::fail (target.getFullPathName() + " is a folder, not a file");

    const auto folder = target.getParentDirectory();

    if (auto usable = checkFolderCanBeCreated (folder); usable.failed())
        return usable;

    // Another writer may make the folder at the same moment ("File exists").
    const auto created = folder.createDirectory();
    return created.failed() && folder.isDirectory() ? juce::Result::ok() : created;
}

// Every byte in a file of its own that no one else has opened, on disk.
juce::Result writeWhole (const juce::File& file, const void* data, size_t size)
{
    {
        // Next to no buffer: each write reaches the system at once, and one that fails there
        // gives the system's reason.
        juce::FileOutputStream out (file, 0);

        if (! out.openedOk())
            return out.getStatus();

        if (auto written = writeAll (out, static_cast<const char*> (data), size); written.failed())
            return written;

        out.flush();

        if (out.getStatus().failed())
            return out.getStatus();
    }

    if (file.getSize() != (juce::int64) size)
        return juce::Result::fail ("the file could not be written in full");

    return juce::Result::ok();
}

const juce::String nameTakenReason { "a file of that name is there already" };

// How a move to a name that must be free went.
enum class FreeNameMove
{
    moved,
    taken,
    unsupported, // the file system cannot tell a free name from a taken one as it moves
    failed
};

// Moves the file to the target's name in one step that fails when the name is taken, so no
// other writer can come in between a look at the name and the move. Renaming without replacing
// first; where the file system cannot (some network and FUSE ones), a new link to the file,
// which fails the same way, and the old name then goes.
FreeNameMove moveToFreeName (const juce::File& source, const juce::File& target)
{
    const auto from = source.getFullPathName(), to = target.getFullPathName();
    errno = 0;

    if (::renameat2 (AT_FDCWD, from.toRawUTF8(), AT_FDCWD, to.toRawUTF8(), RENAME_NOREPLACE) == 0)
        return FreeNameMove::moved;

    if (errno == EEXIST)
        return FreeNameMove::taken;

    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
        return FreeNameMove::failed;

    errno = 0;

    if (::link (from.toRawUTF8(), to.toRawUTF8()) == 0)
    {
        ::unlink (from.toRawUTF8());
        return FreeNameMove::moved;
    }

    if (errno == EEXIST)
        return FreeNameMove::taken;

    return errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS ? FreeNameMove::unsupported
                                                                                        : FreeNameMove::failed;
}

// A move's end as the callers tell it: done, or why not (nameTaken tells a taken name apart).
juce::Result resultOf (FreeNameMove move, bool& nameTaken, const char* otherwise)
{
    nameTaken = move == FreeNameMove::taken;

    if (move == FreeNameMove::moved)
        return juce::Result::ok();

    return juce::Result::fail (nameTaken ? nameTakenReason : lastSystemError (otherwise));
}

// Where neither way above works: the file is created only when no file has its name, and written
// in place (a failed write removes it again).
juce::Result createAndWrite (const juce::File& target, const void* data, size_t size, bool& nameTaken)
{
    errno = 0;
    const auto descriptor = ::open (target.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

    if (descriptor < 0)
    {
        nameTaken = errno == EEXIST;
        return juce::Result::fail (nameTaken ? nameTakenReason : lastSystemError ("the file could not be created"));
    }

    ::close (descriptor);
    auto written = writeWhole (target, data, size);

    if (written.failed())
        target.deleteFile();

    return written;
}
} // namespace

juce::Result writeFileSafely (const juce::File& target, const void* data, size_t size)
{
    if (auto ready = prepareFolderFor (target); ready.failed())
        return ready;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    if (auto written = writeWhole (temporary.getFile(), data, size); written.failed())
        return written;

    errno = 0;

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail (lastSystemError ("the new file could not take the old one's place"));

    return juce::Result::ok();
}

juce::Result writeNewFileSafely (const juce::File& target, const void* data, size_t size, bool& nameTaken)
{
    nameTaken = false;

    if (auto ready = prepareFolderFor (target); ready.failed())
        return ready;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    if (auto written = writeWhole (temporary.getFile(), data, size); written.failed())
        return written;

    const auto move = moveToFreeName (temporary.getFile(), target);

    if (move == FreeNameMove::unsupported)
        return createAndWrite (target, data, size, nameTaken);

    return resultOf (move, nameTaken, "the new file could not be put in its place");
}

juce::Result moveFileToFreeName (const juce::File& source, const juce::File& target, bool& nameTaken)
{
    auto move = moveToFreeName (source, target);

    // The best such a file system allows: a look right before the move.
    if (move == FreeNameMove::unsupported)
        move = target.exists() ? FreeNameMove::taken
                               : (std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0
                                      ? FreeNameMove::moved
                                      : FreeNameMove::failed);

    return resultOf (move, nameTaken, "the file could not be moved");
}

juce::Result writeXmlToFile (const juce::File& file, const juce::XmlElement& xml)
{
    const auto text = xmlTextToWrite (xml, {});
    return writeFileSafely (file, text.data(), text.size());
}

juce::Result writeNewXmlFile (const juce::File& file, const juce::XmlElement& xml, bool& nameTaken)
{
    const auto text = xmlTextToWrite (xml, {});
    return writeNewFileSafely (file, text.data(), text.size(), nameTaken);
}

std::string xmlTextToWrite (const juce::XmlElement& xml, const juce::XmlElement::TextFormat& format)
{
    // The framework writes every character outside ASCII, and every control character, as a
    // numeric reference ("&#55296;"), and a literal "&#" of the text as "&amp;#": every "&#" of
    // its output is a reference it made.
    // The framework's single-line writer indents an element that follows text as if lines were
    // on, and writes its null line end inside it (a crash): such a tree gets empty line ends, whose
    // indentation XML reads as blanks between elements.
    auto safeFormat = format;

    if (format.newLineChars == nullptr && hasElementAfterText (xml))
        safeFormat.newLineChars = "";

    const auto written = xml.toString (safeFormat);
    const std::string_view text (written.toRawUTF8(), written.getNumBytesAsUTF8());
    std::string out;
    out.reserve (text.size());

    for (size_t i = 0; i < text.size();)
    {
        const auto reference = text.find ("&#", i);
        const auto end = reference == std::string_view::npos ? reference : text.find (';', reference);

        if (end == std::string_view::npos)
        {
            out.append (text.substr (i));
            break;
        }

        out.append (text.substr (i, reference - i));
        const auto digits = text.substr (reference + 2, end - reference - 2);
        out.append (isCharacterXmlHolds (digits) ? text.substr (reference, end + 1 - reference) : "&#65533;");
        i = end + 1;
    }

    return out;
}

void copyXmlToStateBlock (const juce::XmlElement& xml, juce::MemoryBlock& destination)
{
    const auto text = xmlTextToWrite (xml, juce::XmlElement::TextFormat().singleLine());
    copyTextToStateBlock (text.data(), text.size(), destination);
}

void copyTextToStateBlock (const char* text, size_t size, juce::MemoryBlock& destination)
{
    // The framework's layout: magic number, length, text, NUL.
    juce::MemoryOutputStream out (destination, false);
    out.writeInt ((int) magicXmlNumber);
    out.writeInt ((int) size);
    out.write (text, size);
    out.writeByte (0);
}

KrXmlLimits outsideDocumentLimits()
{
    KrXmlLimits limits;
    limits.maxDistinctNames = 2048;
    return limits;
}

bool isRegularFile (const juce::File& file)
{
    struct stat info;
    return statRegularFile (file, info);
}

bool readRegularFile (const juce::File& file, size_t maxBytes, const std::function<bool (const char*, size_t)>& consume)
{
    // The type is checked before opening (opening a pipe waits for a writer) and again on what
    // was opened, in case the path was replaced in between; a non-blocking open never waits.
    struct stat info;

    if (! statRegularFile (file, info) || (juce::uint64) info.st_size > maxBytes)
        return false;

    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return false;

    const struct Closer
    {
        int fd;
        ~Closer() { ::close (fd); }
    } closer { fd };

    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode) || (juce::uint64) info.st_size > maxBytes)
        return false;

    // A file of ours is read at once, a larger one in the pieces the reader is best fed in.
    std::vector<char> piece (juce::jmin (KrXmlReader::firstPieceSize, (size_t) info.st_size + 1));
    size_t total = 0;

    for (;;)
    {
        const auto read = ::read (fd, piece.data(), piece.size());

        if (read < 0 && errno == EINTR)
            continue;

        if (read < 0)
            return false;

        if (read == 0)
            return true;

        // A file that grows while it is read stops at the limit all the same.
        total += (size_t) read;

        if (total > maxBytes || ! consume (piece.data(), (size_t) read))
            return false;

        if ((size_t) read == piece.size() && piece.size() < KrXmlReader::largestPieceSize)
            piece.resize (KrXmlReader::nextPieceSize (piece.size()));
    }
}

std::unique_ptr<juce::XmlElement> parseXmlText (const char* data, size_t size)
{
    if (data == nullptr)
        return nullptr;

    return KrXmlReader::read (data, size, outsideDocumentLimits());
}

namespace
{
// The file's document read by the reader, as the file is read.
std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file, KrXmlReader& reader)
{
    if (! readRegularFile (file, outsideDocumentLimits().maxBytes, [&reader] (const char* data, size_t size) { return reader.feed (data, size); }))
        return nullptr;

    return reader.finish();
}
} // namespace

std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file)
{
    KrXmlReader reader (outsideDocumentLimits());
    return readXmlFile (file, reader);
}

juce::String unreadEncodingOf (const juce::File& file)
{
    KrXmlReader reader (outsideDocumentLimits());
    readXmlFile (file, reader);
    return reader.getUnreadEncoding();
}

std::unique_ptr<juce::XmlElement> parseXmlStateBlock (const void* data, int sizeInBytes)
{
    // Magic number, text length, text (the framework's layout); the text ends at its length,
    // the block's end or a NUL, whichever comes first.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return nullptr;

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return nullptr;

    const auto* text = static_cast<const char*> (data) + 8;
    const auto available = (size_t) juce::jmin (sizeInBytes - 8, length);
    const auto* nul = static_cast<const char*> (std::memchr (text, 0, available));
    return parseXmlText (text, nul != nullptr ? (size_t) (nul - text) : available);
}
} // namespace tables
