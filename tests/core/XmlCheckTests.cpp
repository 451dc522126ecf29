/*
 * Tests a streaming XML well-formedness check. Each document is judged once whole through
 * isWellFormed and again by feeding it in pieces to a KrXmlCheck and calling finish, and the two
 * verdicts must agree. Any document the check takes must also parse with the program's XML reader.
 * The cases cover a table of good and broken documents, limits on depth, bytes, nodes and distinct
 * names, and randomly damaged copies of a factory preset.
 */
#include "engine/tables/EmbeddedResources.h"
#include "engine/tables/FactoryPresets.h"
#include "engine/tables/KrXmlCheck.h"
#include "engine/tables/KrXmlFiles.h"
#include <gtest/gtest.h>
#include <string>

using tables::KrXmlCheck;

namespace
{
// The verdict on a document fed whole, and fed in pieces of every size from 1 to 7 bytes: the
// reads split a file anywhere, and the verdict must not depend on where.
struct Verdicts
{
    // Verdict of isWellFormed on the whole buffer.
    bool whole = false;
    // Piece sizes whose fed-then-finished verdict disagreed with whole; empty when every split
    // agrees.
    std::vector<int> differingPieceSizes;
};

// The same limits go to both the whole and the split checks, so a differing verdict can only come
// from where the document was cut.
Verdicts checkEveryWay (const std::string& document, const KrXmlCheck::Limits& limits = {})
{
    Verdicts verdicts;
    verdicts.whole = KrXmlCheck::isWellFormed (document.data(), document.size(), limits);

    for (int pieceSize = 1; pieceSize <= 7; ++pieceSize)
    {
        // A fresh check for each piece size, so no state carries over from the previous split.
        KrXmlCheck check (limits);

        // The last piece is clipped by jmin: a 10-byte document with pieces of 4 is fed as 4, 4
        // and 2 bytes.
        for (size_t i = 0; i < document.size(); i += (size_t) pieceSize)
            check.feed (document.data() + i, juce::jmin ((size_t) pieceSize, document.size() - i));

        // finish gives the verdict only once every byte has been fed.
        if (check.finish() != verdicts.whole)
            verdicts.differingPieceSizes.push_back (pieceSize);
    }

    return verdicts;
}

// Opens levels elements, then closes them all: nestedElements (2) gives "<n><n></n></n>", two
// levels deep.
std::string nestedElements (int levels)
{
    std::string document;

    for (int i = 0; i < levels; ++i)
        document += "<n>";

    for (int i = 0; i < levels; ++i)
        document += "</n>";

    return document;
}
} // namespace

// What the check takes and refuses. Everything it takes, the framework's parser reads too; much
// of what it refuses, the framework's parser would read wrongly (a document cut off inside a
// close tag, close tags that name other elements, text after the root).
TEST (XmlCheck, TakesWellFormedDocumentsAndRefusesBrokenOnesWhereverTheReadsSplitThem)
{
    const struct
    {
        const char* description;
        std::string document;
        bool wellFormed;
    } cases[] {
        { "an empty root", "<a/>", true },
        { "declaration, blanks, comments", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- before --><a/>\r\n<!-- after -->\n", true },
        { "byte order mark", "\xef\xbb\xbf<a/>", true },
        { "attributes either quoted", "<a x=\"1\" y = '2' z='\"' w=\"'>\"/>", true },
        { "attributes without blanks between", "<a x=\"1\"y=\"2\"/>", true },
        { "text, references, CDATA, comments, instructions", "<a>t &amp; &LT; &#65; &#x41; &#X1F600;<b/><![CDATA[ <x> & ]] ]]]]><!-- c --><?p x?></a>", true },
        { "references in values", "<a v=\"&quot;&apos;&gt;&#10;\"/>", true },
        { "names of the framework's punctuation", "<a.b-c:d_e _x.y=\"1\"/>", true },
        { "blanks inside a close tag", "<a></a  \r\n>", true },
        { "32 levels", nestedElements (32), true },

        { "nothing", "", false },
        { "only blanks", " \r\n", false },
        { "text", "not xml at all", false },
        { "an element left open", "<a><b></b>", false },
        { "cut inside a close tag", "<a><b></", false },
        { "cut inside a start tag", "<a><b x=\"1", false },
        { "cut in a comment after the root", "<a/><!-- cut", false },
        { "a close tag naming another element", "<a><b></c></a>", false },
        { "close tags crossed", "<a><b></a></b>", false },
        { "a second root", "<a/><b/>", false },
        { "text after the root", "<a/>junk", false },
        { "text before the root", "junk<a/>", false },
        { "a document type", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", false },
        { "an undeclared entity", "<a>&nbsp;</a>", false },
        { "a reference without its end", "<a>&amp</a>", false },
        { "a lone ampersand", "<a>fish & chips</a>", false },
        { "a reference to NUL", "<a>&#0;</a>", false },
        { "a reference to a surrogate", "<a>&#xD800;</a>", false },
        { "a reference beyond Unicode", "<a>&#x110000;</a>", false },
        { "a reference of too many digits", "<a>&#0000000000065;</a>", false },
        { "an unquoted value", "<a x=1/>", false },
        { "a value without its end", "<a x=\"1/>", false },
        { "a less-than in a value", "<a x=\"<\"/>", false },
        { "an attribute without a value", "<a x/>", false },
        { "a blank after the less-than", "< a/>", false },
        { "a slash not closing the tag", "<a / >", false },
        { "NUL in text", std::string ("<a>x\0y</a>", 10), false },
        { "a comment without its end", "<a><!-- c </a>", false },
        { "CDATA without its end", "<a><![CDATA[ c </a>", false },
        { "CDATA outside the root", "<![CDATA[x]]><a/>", false },
        { "a name with a character no name takes", "<a\xe2\x82\xac/>", false },
        { "a name of broken UTF-8", "<a\xff/>", false },
        { "33 levels", nestedElements (33), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        const auto verdicts = checkEveryWay (c.document);
        EXPECT_EQ (verdicts.whole, c.wellFormed);
        // gtest evaluates the streamed message only on failure, so front() is reached only when
        // the vector holds at least one size.
        EXPECT_TRUE (verdicts.differingPieceSizes.empty()) << "pieces of " << verdicts.differingPieceSizes.front() << " bytes";

        if (c.wellFormed)
        {
            // Only taken documents are parsed, since some refused ones would still parse, as the
            // comment above the test says.
            EXPECT_NE (tables::parseXmlText (c.document.data(), c.document.size()), nullptr);
        }
    }

    // Beyond ASCII a name takes letters and digits as the framework's parser tells them (which
    // depends on the process's locale): the check never takes a name the parser would cut.
    for (const std::string document : { "<\xc3\xa9t\xc3\xa9 \xc3\xa0=\"1\"></\xc3\xa9t\xc3\xa9>", "<a\xd9\xa3/>" })
        EXPECT_EQ (KrXmlCheck::isWellFormed (document.data(), document.size()),
                   juce::parseXML (juce::String::fromUTF8 (document.data(), (int) document.size())) != nullptr);
}

TEST (XmlCheck, BoundsNestingSizeNodesAndNames)
{
    KrXmlCheck::Limits limits;
    // With these limits, "at every limit" nests a, b, a, b four deep. Its distinct names are a, b,
    // x and y, four in all. The cases count elements and attributes alike as nodes: four elements
    // plus two attributes make six.
    limits.maxDepth = 4;
    // "all the bytes" is 3 + 57 + 4 = 64 bytes; "one byte more" makes it 65.
    limits.maxBytes = 64;
    // "one node more" has six elements plus one attribute, seven nodes.
    limits.maxNodes = 6;
    // "one name more" uses a, x, y, b and z, five names, while staying within depth, nodes and
    // bytes.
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
        { "one name more", "<a x=\"1\" y=\"2\"><b z=\"3\"/></a>", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        const auto verdicts = checkEveryWay (c.document, limits);
        EXPECT_EQ (verdicts.whole, c.taken);
        EXPECT_TRUE (verdicts.differingPieceSizes.empty());
    }

    // Names are counted only when asked.
    limits.maxDistinctNames = 0;
    // Same five-name document as the refused case; only maxDistinctNames changed, so it alone
    // decides the refusal.
    const std::string manyNames = "<a x=\"1\" y=\"2\"><b z=\"3\"/></a>";
    EXPECT_TRUE (KrXmlCheck::isWellFormed (manyNames.data(), manyNames.size(), limits));
}

// A factory preset with random damage (bytes replaced, dropped or doubled anywhere): the verdict
// is the same whatever pieces the reads split it into, and what the check takes, the reader's
// parser reads.
TEST (XmlCheck, DamagedPresetsGetOneVerdictWhateverTheReadsAndWhatPassesParses)
{
    int size = 0;
    // The size comes back through the out parameter.
    const auto* data = tables::lookupEmbeddedResource (tables::factoryPresetFiles.front().resourceName, size);
    const std::string preset (data, (size_t) size);
    // The undamaged preset must pass, or a refusal after damage would tell nothing.
    ASSERT_TRUE (KrXmlCheck::isWellFormed (preset.data(), preset.size()));

    // A fixed seed makes every round's damage and splits repeatable.
    juce::Random random (7);
    int taken = 0;

    for (int round = 0; round < 200; ++round)
    {
        auto damaged = preset;

        // Applies 1 to 3 damages: nextInt (3) gives 0 to 2, and the loop runs while the
        // decremented count stays non-negative.
        for (int damage = 1 + random.nextInt (3); --damage >= 0;)
        {
            // The position is drawn from the current size, since an erase shrinks and a doubling
            // grows the string.
            const auto at = (size_t) random.nextInt ((int) damaged.size());
            const char bytes[] = "<>/\"'=&;!?-[] \r\na\0\xc3";

            switch (random.nextInt (3))
            {
                case 0:
                    // sizeof counts the literal's terminating NUL, so minus 1 leaves it out while
                    // keeping the embedded NUL as a choice.
                    damaged[at] = bytes[random.nextInt ((int) sizeof (bytes) - 1)];
                    break;
                case 1:
                    damaged.erase (at, 1);
                    break;
                default:
                    // Doubles the byte at that position.
                    damaged.insert (at, 1, damaged[at]);
                    break;
            }
        }

        // The round number tells a failing damage apart for replay with the same seed.
        SCOPED_TRACE (round);
        const auto whole = KrXmlCheck::isWellFormed (damaged.data(), damaged.size());
        KrXmlCheck inPieces;

        for (size_t i = 0; i < damaged.size();)
        {
            // Pieces of 1 to 100 bytes, the last clipped to what remains.
            const auto piece = juce::jmin ((size_t) (1 + random.nextInt (100)), damaged.size() - i);
            inPieces.feed (damaged.data() + i, piece);
            i += piece;
        }

        EXPECT_EQ (inPieces.finish(), whole);

        if (whole)
        {
            // Counts documents that passed despite damage, so the parse branch is known to have
            // run.
            ++taken;
            EXPECT_NE (tables::parseXmlText (damaged.data(), damaged.size()), nullptr);
        }
    }

    // Fails if no round passed, which would mean the parse check above was never exercised.
    EXPECT_GT (taken, 0) << "some damage (inside a value or the text) leaves the document well formed";
}
