#include "engine/tables/EmbeddedResources.h"
#include "engine/tables/FactoryPresets.h"
#include "engine/tables/KrXmlFiles.h"
#include "support/HostileDocuments.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using tables::KrXmlReader;
using testing_support::repeated;

namespace
{
// The document fed whole, and in pieces of every size from 1 to 7 bytes (the reads split a file
// anywhere): the tree as one line without a header ("" when refused), or "differs" when the
// pieces gave another result than the whole.
std::string readEveryWay (const std::string& document, const KrXmlReader::Limits& limits = {})
{
    const auto lineOf = [] (const std::unique_ptr<juce::XmlElement>& root) {
        return root == nullptr ? std::string()
                               : root->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString();
    };

    const auto whole = lineOf (KrXmlReader::read (document.data(), document.size(), limits));

    for (size_t pieceSize = 1; pieceSize <= 7; ++pieceSize)
    {
        KrXmlReader reader (limits);

        for (size_t i = 0; i < document.size(); i += pieceSize)
            reader.feed (document.data() + i, std::min (pieceSize, document.size() - i));

        if (lineOf (reader.finish()) != whole)
            return "differs in pieces of " + std::to_string (pieceSize);
    }

    return whole;
}

std::string nestedElements (int levels)
{
    std::string document;

    for (int i = 0; i < levels; ++i)
        document += "<n>";

    for (int i = 0; i < levels; ++i)
        document += "</n>";

    return document;
}

std::string utf16 (const std::string& ascii, bool bigEndian)
{
    std::string out = bigEndian ? "\xfe\xff" : "\xff\xfe";

    for (auto c : ascii)
        out += bigEndian ? std::string { '\0', c } : std::string { c, '\0' };

    return out;
}

std::string factoryPreset (const tables::FactoryPresetFile& row)
{
    int size = 0;
    const auto* data = tables::lookupEmbeddedResource (row.resourceName, size);
    return { data, (size_t) size };
}
} // namespace

// The tree a document gives, or its refusal: the tree is the one the framework's own parser made
// of the documents it read well, and everything the framework's parser read wrongly (or never
// finished reading) is refused or read as XML reads it.
TEST (XmlReader, ReadsDocumentsAsXmlDoesWhereverTheReadsSplitThem)
{
    const struct
    {
        const char* description;
        std::string document, tree;
    } cases[] {
        { "an empty root", "<a/>", "<a/>" },
        { "declaration, blanks, comments", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- before --><a/>\r\n<!-- after -->\n", "<a/>" },
        { "byte order mark", "\xef\xbb\xbf<a/>", "<a/>" },
        { "attributes either quoted", "<a x=\"1\" y = '2' z='\"'/>", "<a x=\"1\" y=\"2\" z=\"&quot;\"/>" },
        { "text around a child, blanks left out", "<a>\n  t1 <b/> \n <c/>t2\n</a>", "<a>\n  t1 <b/><c/>t2\n</a>" },
        { "references in text and values", "<a v=\"&quot;&apos;&gt;&#10;&#x41;\">&lt;&amp;&#65;&#x1F600;</a>", "<a v=\"&quot;'&gt;&#10;A\">&lt;&amp;A&#128512;</a>" },
        { "comments inside text", "<a>x<!-- c -->y</a>", "<a>xy</a>" },
        { "CDATA, a text of its own", "<a>x<![CDATA[ <y> & ]]>z</a>", "<a>x &lt;y&gt; &amp; z</a>" },
        { "line ends in text", "<a>x\r\ny\rz</a>", "<a>x\ny\nz</a>" },
        { "names of the framework's punctuation", "<a.b-c:d_e _x.y=\"1\"/>", "<a.b-c:d_e _x.y=\"1\"/>" },
        { "blanks inside a close tag", "<a></a  \r\n>", "<a/>" },
        { "32 levels", nestedElements (32), "<n>" + repeated ("<n>", 30) + "<n/>" + repeated ("</n>", 31) },
        { "UTF-16 after a byte order mark, declared UTF-8", utf16 ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a n=\"x\">y</a>", false), "<a n=\"x\">y</a>" },
        { "UTF-16, big-endian", utf16 ("<a>y</a>", true), "<a>y</a>" },
        { "Latin-1, declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a n=\"\xe9\"/>", "<a n=\"&#233;\"/>" },
        { "Latin-1, declared by another name", "<?xml version=\"1.0\" encoding=\"latin1\"?><a n=\"\x80\xe9\"/>", "<a n=\"&#128;&#233;\"/>" },
        { "windows-1252, declared", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a n=\"\x80\x93\xe9\">\x99</a>",
          "<a n=\"&#8364;&#8220;&#233;\">&#8482;</a>" },
        { "windows-1252, declared by another name", "<?xml version=\"1.0\" encoding=\"CP1252\"?><a n=\"\x80\"/>", "<a n=\"&#8364;\"/>" },

        // Processing instructions are left out (the framework's parser looped for ever on one
        // followed by text).
        { "an instruction followed by text", "<a><?p?>y</a>", "<a>y</a>" },
        { "an instruction after blanks", "<a> <?p?>y</a>", "<a> y</a>" },
        { "an instruction after a comment", "<a><!--c--><?p x?>y</a>", "<a>y</a>" },
        { "an instruction before a reference", "<a><?p?>&amp;</a>", "<a>&amp;</a>" },

        { "nothing", "", "" },
        { "only blanks", " \r\n", "" },
        { "text", "not xml at all", "" },
        { "an element left open", "<a><b></b>", "" },
        { "cut inside a close tag", "<a><b></", "" },
        { "cut inside a start tag", "<a><b x=\"1", "" },
        { "cut in a comment after the root", "<a/><!-- cut", "" },
        { "a close tag naming another element", "<a><b></c></a>", "" },
        { "a second root", "<a/><b/>", "" },
        { "text after the root", "<a/>junk", "" },
        { "a document type", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", "" },
        { "a document type without entities", "<!DOCTYPE a><a/>", "" },
        { "an undeclared entity", "<a>&nbsp;</a>", "" },
        { "an encoding it does not read", "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><a/>", "" },
        { "UTF-16 declared over bytes of one", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", "" },
        { "a lone ampersand", "<a>fish & chips</a>", "" },
        { "a reference to NUL", "<a>&#0;</a>", "" },
        { "a reference to a surrogate", "<a>&#xD800;</a>", "" },
        { "a reference beyond Unicode", "<a>&#x110000;</a>", "" },
        { "a less-than in a value", "<a x=\"<\"/>", "" },
        { "NUL in text", std::string ("<a>x\0y</a>", 10), "" },
        { "33 levels", nestedElements (33), "" },

        // Bytes that are not UTF-8 are refused wherever they stand (the framework's parser read a
        // lone continuation byte as ASCII: 0xBC as "<", 0xBE as ">", 0xA6 as "&", 0xAD as "-").
        { "markup hidden in broken UTF-8", "<a>" + repeated ("\xbcn\xbe", 40000) + "</a>", "" },
        { "a comment ended by broken UTF-8", "<a><!--\xad\xad\xbe<b/>--></a>", "" },
        { "lead bytes without their sequence in a comment", "<a><!--\xf1\xf1\xf1\xf1\xf1--></a>", "" },
        { "a lone continuation byte in a value", "<a n=\"\x80\"><b/></a>", "" },
        { "a lead byte at the end of a value", "<a n=\"x\xc3\"/>", "" },
        { "a surrogate in UTF-8", "<a>\xed\xa0\x80</a>", "" },
        { "a code point beyond Unicode in UTF-8", "<a>\xf4\x90\x80\x80</a>", "" },
        { "an overlong sequence", "<a>\xc0\xbc</a>", "" },
        { "a name of broken UTF-8", "<a\xff/>", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        EXPECT_EQ (readEveryWay (c.document), c.tree);
    }
}

// The documents of ours are read as the framework's own parser read them: the factory presets,
// and a document written with every kind of content the writer makes.
TEST (XmlReader, ReadsOurDocumentsAsTheFrameworksParserDid)
{
    for (const auto& row : tables::factoryPresetFiles)
    {
        SCOPED_TRACE (row.fileName);
        const auto bytes = factoryPreset (row);
        const auto ours = KrXmlReader::read (bytes.data(), bytes.size());
        const auto framework = juce::parseXML (juce::String::fromUTF8 (bytes.data(), (int) bytes.size()));
        ASSERT_NE (ours, nullptr);
        ASSERT_NE (framework, nullptr);
        EXPECT_TRUE (ours->isEquivalentTo (framework.get(), false));
    }

    juce::XmlElement written ("state");
    written.setAttribute ("name", "Caf\xc3\xa9 \"&<>'\n\r\t end");
    auto* description = written.createNewChildElement ("description");
    description->addTextElement ("line one\r\nline two\n  indented & <marked>");
    written.createNewChildElement ("empty");
    written.createNewChildElement ("child")->setAttribute ("x", 1.5);
    const auto text = tables::xmlTextToWrite (written, {});
    const auto ours = KrXmlReader::read (text.data(), text.size());
    ASSERT_NE (ours, nullptr);
    EXPECT_TRUE (ours->isEquivalentTo (juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size())).get(), false));
    EXPECT_EQ (ours->getStringAttribute ("name"), written.getStringAttribute ("name"));
}

// A document refused for its encoding says which: one the reader does not read, or one the bytes
// are not in.
TEST (XmlReader, NamesTheEncodingItDoesNotRead)
{
    for (const auto& [document, unread] : std::vector<std::pair<std::string, std::string>> {
             { "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><a/>", "KOI8-R" },
             { "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a/>", "Shift_JIS" },
             { "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", "UTF-16" },
             { "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\x80</a>", "" },
             { "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\x80</a>", "" },
         })
    {
        SCOPED_TRACE (document);

        for (size_t pieceSize : { document.size(), (size_t) 1 })
        {
            KrXmlReader reader;

            for (size_t i = 0; i < document.size(); i += pieceSize)
                reader.feed (document.data() + i, std::min (pieceSize, document.size() - i));

            const auto read = reader.finish() != nullptr;
            EXPECT_EQ (reader.getUnreadEncoding().toStdString(), unread);
            EXPECT_EQ (read, unread.empty() && document.find ("windows") != std::string::npos);
        }
    }
}

TEST (XmlReader, RefusesDocumentsBeyondItsLimits)
{
    KrXmlReader::Limits limits;
    limits.maxDepth = 4;
    limits.maxBytes = 64;
    limits.maxNodes = 6;
    limits.maxDistinctNames = 4;

    const struct
    {
        const char* description;
        std::string document;
        bool taken;
    } cases[] {
        { "at every limit", "<a x=\"1\" y=\"2\"><b><a><b/></a></b></a>", true },
        { "one level more", nestedElements (5), false },
        { "a level more in an empty element", "<a><a><a><a><a/></a></a></a></a>", false },
        { "all the bytes", "<a>" + std::string (57, ' ') + "</a>", true },
        { "one byte more", "<a>" + std::string (58, ' ') + "</a>", false },
        { "one node more", "<a x=\"1\"><b/><b/><b/><b/><b/></a>", false },
        { "CDATA sections count as nodes", "<a x=\"1\"><b/><b/><b/><b/><![CDATA[]]></a>", false },
        { "runs of text count as nodes", "<a x=\"1\"><b/><b/><b/>t<b/></a>", false },
        { "a run of text through a comment is one node", "<a x=\"1\"><b/><b/><b/>t<!-- c -->u</a>", true },
        { "white space is no node", "<a x=\"1\"><b/> <b/>\r\n<b/>\t<b/> </a>", true },
        { "one name more", "<a x=\"1\" y=\"2\"><b z=\"3\"/></a>", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        const auto tree = readEveryWay (c.document, limits);
        EXPECT_EQ (! tree.empty(), c.taken) << tree;
        EXPECT_EQ (tree.find ("differs"), std::string::npos);
    }

    // Names are counted only when asked.
    limits.maxDistinctNames = 0;
    const std::string manyNames = "<a x=\"1\" y=\"2\"><b z=\"3\"/></a>";
    EXPECT_NE (KrXmlReader::read (manyNames.data(), manyNames.size(), limits), nullptr);
}

// A value longer than the limit is cut after the last whole character that fits, wherever the
// reads split it.
TEST (XmlReader, CutsLongValuesAfterAWholeCharacter)
{
    KrXmlReader::Limits limits;
    limits.maxAttributeValueBytes = 8;

    for (const auto& [value, kept] : std::vector<std::pair<std::string, std::string>> {
             { "1234567", "1234567" },
             { "12345678", "12345678" },
             { "1234567\xc3\xa9", "1234567" },
             { "123456\xc3\xa9x", "123456\xc3\xa9" },
             { "12345\xe2\x82\xac\xe2\x82\xac", "12345\xe2\x82\xac" },
             { "&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;", "&&&&&&&&" },
         })
    {
        SCOPED_TRACE (value);
        const auto document = "<a v=\"" + value + "\"/>";
        const auto root = KrXmlReader::read (document.data(), document.size(), limits);
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getStringAttribute ("v").toStdString(), kept);
    }
}

// A factory preset with random damage (bytes replaced, dropped or doubled anywhere): the reader
// gives one result whatever pieces the reads split it into, and what it takes is a tree.
TEST (XmlReader, DamagedPresetsGetOneResultWhateverTheReads)
{
    const auto preset = factoryPreset (tables::factoryPresetFiles.front());
    juce::Random random (7);
    int taken = 0;

    for (int round = 0; round < 200; ++round)
    {
        auto damaged = preset;

        for (int damage = 1 + random.nextInt (3); --damage >= 0;)
        {
            const auto at = (size_t) random.nextInt ((int) damaged.size());
            const char bytes[] = "<>/\"'=&;!?-[] \r\na\0\xc3\xbc\xbe\xa6\xad\x80";

            switch (random.nextInt (3))
            {
                case 0:
                    damaged[at] = bytes[random.nextInt ((int) sizeof (bytes) - 1)];
                    break;
                case 1:
                    damaged.erase (at, 1);
                    break;
                default:
                    damaged.insert (at, 1, damaged[at]);
                    break;
            }
        }

        SCOPED_TRACE (round);
        const auto whole = KrXmlReader::read (damaged.data(), damaged.size());
        KrXmlReader inPieces;

        for (size_t i = 0; i < damaged.size();)
        {
            const auto piece = std::min ((size_t) (1 + random.nextInt (100)), damaged.size() - i);
            inPieces.feed (damaged.data() + i, piece);
            i += piece;
        }

        const auto pieces = inPieces.finish();
        EXPECT_EQ (whole != nullptr, pieces != nullptr);

        if (whole != nullptr && pieces != nullptr)
        {
            ++taken;
            EXPECT_TRUE (whole->isEquivalentTo (pieces.get(), false));
        }
    }

    EXPECT_GT (taken, 0) << "some damage (inside a value or the text) leaves the document well formed";
}

// What the writers write is what the reader reads back: characters XML cannot hold become
// U+FFFD, every other character comes back as it was.
TEST (XmlWriter, WritesOnlyWhatTheReaderReadsBack)
{
    const auto character = [] (juce::juce_wchar c) { return juce::String::charToString (c); };
    const auto replaced = character (0xfffd);

    const struct
    {
        const char* description;
        juce::String value, readBack;
    } cases[] {
        { "a high surrogate", "a" + character (0xd800) + "b", "a" + replaced + "b" },
        { "a low surrogate", character (0xdfff), replaced },
        { "beyond Unicode", character (0x110000) + "x", replaced + "x" },
        { "not characters", character (0xfffe) + character (0xffff), replaced + replaced },
        { "control characters", "a" + character (1) + character (0x1f) + character (0x7f) + "b", "a" + replaced + replaced + character (0x7f) + "b" },
        { "tab, line ends", "a\tb\nc\r\nd\re", "a\tb\nc\r\nd\re" },
        { "markup", "\"quoted\" & <tag> 'apos'", "\"quoted\" & <tag> 'apos'" },
        { "text beyond ASCII", juce::String::fromUTF8 ("Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80"), juce::String::fromUTF8 ("Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80") },
        { "a reference as text", "&#55296; &#x41;", "&#55296; &#x41;" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        juce::XmlElement root ("r");
        root.setAttribute ("v", c.value);
        root.addTextElement (c.value);

        for (const auto& format : { juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().singleLine() })
        {
            const auto text = tables::xmlTextToWrite (root, format);
            const auto read = KrXmlReader::read (text.data(), text.size());
            ASSERT_NE (read, nullptr) << text;
            EXPECT_EQ (read->getStringAttribute ("v"), c.readBack);
            // Line ends in text are read as LF, as in every XML document.
            EXPECT_EQ (read->getAllSubText(), c.readBack.replace ("\r\n", "\n").replace ("\r", "\n"));
        }
    }
}

// Trees the reader gives are written as the writers write them (a file's format, and the single
// line of a host's state block) into documents that read back as the same trees. The documents are
// what the fuzz target (tests/fuzz) found: the framework's single-line writer wrote a null line end
// (a crash) inside an element that follows text.
TEST (XmlWriter, WritesEveryTreeTheReaderGivesSoThatItReadsBack)
{
    const struct
    {
        std::string document, readsBackAs;
    } cases[] {
        { "<a>x<b><c/></b></a>", "<a>x<b><c/></b></a>" },
        { "<a><b/>x<b y=\"1\"><c>z</c><c/></b>t<d><e><f/></e></d></a>", "<a><b/>x<b y=\"1\"><c>z</c><c/></b>t<d><e><f/></e></d></a>" },
        // A CDATA section beside text is written as text.
        { "<a>x<![CDATA[y]]><b><c/></b></a>", "<a>xy<b><c/></b></a>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.document);
        const auto tree = KrXmlReader::read (c.document.data(), c.document.size());
        const auto expected = KrXmlReader::read (c.readsBackAs.data(), c.readsBackAs.size());
        ASSERT_NE (tree, nullptr);
        ASSERT_NE (expected, nullptr);

        for (const auto& format : { juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().singleLine() })
        {
            const auto text = tables::xmlTextToWrite (*tree, format);
            const auto again = KrXmlReader::read (text.data(), text.size());
            ASSERT_NE (again, nullptr) << text;
            EXPECT_TRUE (again->isEquivalentTo (expected.get(), false)) << text;
        }

        juce::MemoryBlock block;
        tables::copyXmlToStateBlock (*tree, block);
        const auto fromBlock = tables::parseXmlStateBlock (block.getData(), (int) block.getSize());
        ASSERT_NE (fromBlock, nullptr);
        EXPECT_TRUE (fromBlock->isEquivalentTo (expected.get(), false));
    }
}
