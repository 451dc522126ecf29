#include "engine/tables/KrXmlFiles.h"
#include <algorithm>
#include <cerrno>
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
// Where a value longer than the limit is cut: never inside a UTF-8 sequence or a reference.
size_t safeCutPoint (std::string_view value)
{
    auto cut = maxAttributeValueBytes;

    while (cut > 0 && (static_cast<unsigned char> (value[cut]) & 0xC0) == 0x80)
        --cut;

    if (cut == 0)
        return 0;

    if (const auto reference = value.rfind ('&', cut - 1); reference != std::string_view::npos)
        if (const auto end = value.find (';', reference); end == std::string_view::npos || end >= cut)
            cut = reference;

    return cut;
}

// The (well-formed) document with every attribute value cut to maxAttributeValueBytes;
// everything else is copied as it is. One pass: comments, CDATA, processing instructions and
// text are copied whole, and quotes count only inside tags.
std::string withLongAttributeValuesCut (std::string_view xml)
{
    constexpr auto npos = std::string_view::npos;
    std::string out;
    out.reserve (xml.size());
    size_t i = 0;

    const auto startsWith = [&] (std::string_view s) { return xml.compare (i, s.size(), s) == 0; };
    const auto copyUpTo = [&] (size_t end) {
        out.append (xml.substr (i, end - i));
        i = end;
    };
    const auto copyThrough = [&] (std::string_view terminator) {
        const auto found = xml.find (terminator, i);
        copyUpTo (found == npos ? xml.size() : found + terminator.size());
    };

    while (i < xml.size())
    {
        if (xml[i] != '<')
            copyUpTo (std::min (xml.find ('<', i), xml.size()));
        else if (startsWith ("<!--"))
            copyThrough ("-->");
        else if (startsWith ("<![CDATA["))
            copyThrough ("]]>");
        else if (startsWith ("<?"))
            copyThrough ("?>");
        else
            for (out += xml[i++]; i < xml.size();)
            {
                const auto c = xml[i];

                if (c != '"' && c != '\'')
                {
                    out += c;
                    ++i;

                    if (c == '>')
                        break;

                    continue;
                }

                const auto close = std::min (xml.find (c, i + 1), xml.size());
                auto value = xml.substr (i + 1, close - i - 1);

                if (value.size() > maxAttributeValueBytes)
                    value = value.substr (0, safeCutPoint (value));

                out += c;
                out.append (value);

                if (close < xml.size())
                    out += c;

                i = std::min (close + 1, xml.size());
            }
    }

    return out;
}

// Bytes read at a time: a preset is read in a few pieces.
constexpr size_t readPieceSize = 64 * 1024;

bool statRegularFile (const juce::File& file, struct stat& info)
{
    const auto path = file.getFullPathName();
    return path.isNotEmpty() && ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

// A UTF-8 byte order mark is no part of the text.
std::string_view withoutByteOrderMark (std::string_view text)
{
    return text.substr (0, 3) == "\xef\xbb\xbf" ? text.substr (3) : text;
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

juce::Result writeXmlToFile (const juce::File& file, const juce::XmlElement& xml)
{
    const auto text = xml.toString();
    return writeFileSafely (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

KrXmlCheck::Limits outsideDocumentLimits()
{
    KrXmlCheck::Limits limits;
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

    std::vector<char> piece (juce::jmin (readPieceSize, (size_t) info.st_size + 1));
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

        if ((size_t) read == piece.size() && piece.size() < readPieceSize)
            piece.resize (readPieceSize);
    }
}

std::unique_ptr<juce::XmlElement> parseXmlText (const char* data, size_t size)
{
    if (data == nullptr)
        return nullptr;

    KrXmlCheck check (outsideDocumentLimits());

    if (! check.feed (data, size) || ! check.finish())
        return nullptr;

    auto text = withoutByteOrderMark ({ data, size });
    std::string cut;

    if (check.longestAttributeValue() > maxAttributeValueBytes)
    {
        cut = withLongAttributeValuesCut (text);
        text = cut;
    }

    return juce::XmlDocument (juce::String::fromUTF8 (text.data(), (int) text.size())).getDocumentElement();
}

std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file)
{
    const auto maxBytes = outsideDocumentLimits().maxBytes;
    std::string bytes;
    bytes.reserve ((size_t) juce::jlimit ((juce::int64) 0, (juce::int64) maxBytes, file.getSize()));

    if (! readRegularFile (file, maxBytes, [&bytes] (const char* data, size_t size) {
            bytes.append (data, size);
            return true;
        }))
        return nullptr;

    return parseXmlText (bytes.data(), bytes.size());
}

std::unique_ptr<juce::XmlElement> parseXmlStateBlock (const void* data, int sizeInBytes)
{
    // Magic number, text length, text (the framework's layout); the text ends at its length,
    // the block's end or a NUL, whichever comes first.
    constexpr juce::uint32 magicXmlNumber = 0x21324356;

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
