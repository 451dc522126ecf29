/*
 * Checks, one piece of bytes at a time, that a stream is a well-formed XML document within set
 * limits on bytes, depth, nodes and distinct names, and can tell a listener of each token as it
 * goes. feed runs a state machine: each state's consume method takes what bytes it can and leaves
 * the state set for the next byte, so any token may be split across any number of pieces. While no
 * listener follows, content goes through consumeWholeTokens, which takes only tokens that end
 * inside the piece and hands a partial one back to the resumable states from its first byte. Open
 * element names are kept end to end in openNames, with their start offsets in openNameStarts, so
 * an end tag is matched against the last one. finish says whether a complete document was seen.
 */
#include "engine/tables/KrXmlCheck.h"
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tables
{
namespace
{
// Flags that combine in byteClasses: one byte may carry several, as "<" carries all three stop
// bits, so a single table lookup answers any one question about it.
enum : unsigned char
{
    nameByte = 1,
    spaceByte = 2,
    textStop = 4,
    doubleQuotedStop = 8,
    singleQuotedStop = 16
};

// What each byte is to the pass. Name bytes are the framework's identifier characters in ASCII
// (letters, digits, "_-:.") and every byte of a longer UTF-8 sequence, whose character is
// checked once the name is complete.
constexpr std::array<unsigned char, 256> makeByteClasses()
{
    // Zero-initialised: any byte not given a bit below (most control bytes, "<", ">", "=", "/",
    // quotes) is no name byte and no blank.
    std::array<unsigned char, 256> classes {};

    for (int c = 0; c < 256; ++c)
    {
        unsigned char bits = 0;

        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
            || c == ':' || c == '.' || c >= 0x80)
            bits |= nameByte;

        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            bits |= spaceByte;

        // "<", "&" and NUL stop text and values of either quote alike, so a scan for any of them
        // also finds these.
        if (c == '<' || c == '&' || c == 0)
            bits |= textStop | doubleQuotedStop | singleQuotedStop;

        if (c == '"')
            bits |= doubleQuotedStop;

        if (c == '\'')
            bits |= singleQuotedStop;

        // Only the quote of its own kind stops a value: inside double quotes a single quote is an
        // ordinary byte.
        classes[(size_t) c] = bits;
    }

    return classes;
}

// Built at compile time, so the lookups need no initialisation at run time.
constexpr auto byteClasses = makeByteClasses();

// True when the byte has any of the given bits.
bool is (unsigned char c, unsigned char bits) noexcept { return (byteClasses[c] & bits) != 0; }

std::string_view viewOf (const unsigned char* start, const unsigned char* end) noexcept
{
    return { reinterpret_cast<const char*> (start), (size_t) (end - start) };
}

// Where runs of bytes of one kind end. In a preset names, values and blanks inside tags are
// short, and a plain loop ends them soonest; text (the indentation between tags, a long
// description) is searched sixteen bytes at a time where SSE2 is there.
forcedinline const unsigned char* skipSpaces (const unsigned char* p, const unsigned char* end) noexcept
{
    while (p < end && is (*p, spaceByte))
        ++p;

    return p;
}

// The end of a run of name bytes; `highBits` gets 0x80 when the run holds a byte beyond ASCII.
forcedinline const unsigned char* endOfName (const unsigned char* p, const unsigned char* end, unsigned char& highBits) noexcept
{
    // highBits is the OR of every byte taken, so it reaches 0x80 exactly when some byte is 0x80 or
    // above: "ab" gives 0x63, "aé" includes 0xc3.
    while (p < end && is (*p, nameByte))
        highBits |= *p++;

    return p;
}

// The end of a run of an attribute value: the next quote of its kind, "&", "<" or NUL.
forcedinline const unsigned char* endOfValue (const unsigned char* p, const unsigned char* end, unsigned char quote) noexcept
{
    const auto stops = quote == '"' ? doubleQuotedStop : singleQuotedStop;

    while (p < end && ! is (*p, stops))
        ++p;

    return p;
}

// The end of a run of text: the next "<", "&" or NUL.
const unsigned char* endOfText (const unsigned char* p, const unsigned char* end) noexcept
{
#if defined(__SSE2__)
    // Only while at least sixteen bytes remain, so the unaligned load never reads past `end`; the
    // tail goes through the table loop below.
    while (end - p >= 16)
    {
        const auto bytes = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p));
        // Each lane is all ones where the byte is "<", "&" or NUL; movemask packs one bit per
        // byte, and the lowest set bit is the first stop: a mask of 0b100 puts it at p + 2.
        const auto stops = _mm_or_si128 (_mm_or_si128 (_mm_cmpeq_epi8 (bytes, _mm_set1_epi8 ('<')), _mm_cmpeq_epi8 (bytes, _mm_set1_epi8 ('&'))),
                                         _mm_cmpeq_epi8 (bytes, _mm_setzero_si128()));

        if (const auto found = (unsigned) _mm_movemask_epi8 (stops); found != 0)
            return p + __builtin_ctz (found);

        p += 16;
    }
#endif

    while (p < end && ! is (*p, textStop))
        ++p;

    return p;
}

// A character the framework's parser takes into a name (beyond ASCII: a letter or digit).
bool isNameCharacter (juce::juce_wchar c) noexcept
{
    // ASCII is judged by the same table as the byte scan, so both agree.
    if (c < 0x80)
        return is ((unsigned char) c, nameByte);

    // Code points from 0x80 to 0x9f are refused outright; above them only letters and digits pass.
    return c >= 0xa0 && juce::CharacterFunctions::isLetterOrDigit (c);
}

bool equalsIgnoringAsciiCase (std::string_view text, std::string_view lowerCase) noexcept
{
    if (text.size() != lowerCase.size())
        return false;

    for (size_t i = 0; i < text.size(); ++i)
        if ((text[i] >= 'A' && text[i] <= 'Z' ? (char) (text[i] - 'A' + 'a') : text[i]) != lowerCase[i])
            return false;

    return true;
}

// "amp", "#38" or "#x26": what may stand between "&" and ";". The five named references are
// taken in any letter case, as the framework's parser takes them; a character reference must
// name a character (no NUL, no surrogate, nothing beyond U+10FFFF).
bool isKnownReference (std::string_view reference) noexcept
{
    // Named references match in any case: "AMP" and "Amp" pass.
    for (auto named : { "amp", "lt", "gt", "quot", "apos" })
        if (equalsIgnoringAsciiCase (reference, named))
            return true;

    if (reference.size() < 2 || reference[0] != '#')
        return false;

    const auto hex = reference[1] == 'x' || reference[1] == 'X';
    const auto digits = reference.substr (hex ? 2 : 1);

    // At most eight hex or twelve decimal digits, so the value stays far inside 64 bits: 16^8 is
    // 2^32 and 10^12 is under 2^40. Leading zeros count toward the limit, so "#x0041" passes.
    if (digits.empty() || digits.size() > (hex ? 8u : 12u))
        return false;

    juce::uint64 value = 0;

    for (auto c : digits)
    {
        const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) c)
                               : (c >= '0' && c <= '9' ? c - '0' : -1);

        if (digit < 0)
            return false;

        value = value * (hex ? 16u : 10u) + (juce::uint64) digit;
    }

    // Zero is refused, so "&#0;" fails, as do surrogates from 0xd800 to 0xdfff.
    return value > 0 && value <= 0x10ffff && ! (value >= 0xd800 && value <= 0xdfff);
}

// The longest reference text taken ("#" and twelve digits).
constexpr size_t maxReferenceLength = 13;
} // namespace

KrXmlCheck::KrXmlCheck (const Limits& limitsToUse, Listener* listenerToUse)
    : limits (limitsToUse), listener (listenerToUse)
{
}

bool KrXmlCheck::isWellFormed (const char* data, size_t size, const Limits& limits)
{
    KrXmlCheck check (limits);
    // A one-shot check of a whole buffer: the document must be complete within it.
    return check.feed (data, size) && check.finish();
}

// After a failure the listener is dropped, so no event follows one; returning false lets callers
// write `return fail();`.
bool KrXmlCheck::fail() noexcept
{
    failed = true;
    listener = nullptr;
    return false;
}

bool KrXmlCheck::finish()
{
    // A document that stopped inside the root, or inside a comment or instruction after it, is not
    // complete: "<a>" alone leaves the state in content and fails here.
    return ! failed && state == State::outside && rootSeen && ! inElement();
}

bool KrXmlCheck::feed (const char* data, size_t size)
{
    if (failed)
        return false;

    // The total is checked before any byte of the piece is read, so an oversized piece fails
    // without a scan.
    total += size;

    if (total > limits.maxBytes)
        return fail();

    auto* p = reinterpret_cast<const unsigned char*> (data);
    auto* const end = p + size;

    // Every state either advances p or changes state, so the loop always makes progress.
    while (p < end && ! failed)
    {
        switch (state)
        {
            // Only the first byte of the stream is looked at here: 0xef must be followed by the
            // two remaining mark bytes; any other byte is left for outside.
            case State::byteOrderMark:
                // A UTF-8 byte order mark may open the document.
                if (*p == 0xef)
                {
                    literalRest = "\xbb\xbf";
                    afterLiteral = State::outside;
                    state = State::literal;
                    ++p;
                }
                else
                {
                    state = State::outside;
                }
                break;

            case State::outside:
                p = consumeOutside (p, end);
                break;
            case State::content:
                // Whole tokens at speed while no listener follows; the rest resumably.
                if (listener == nullptr)
                    p = consumeWholeTokens (p, end);

                // The fast path may have closed the root (state now outside) or failed; only
                // otherwise does the resumable path continue from where it stopped.
                if (p < end && state == State::content && ! failed)
                    p = consumeContent (p, end);
                break;
            case State::lessThan:
                p = consumeLessThan (p);
                break;

            // After "<!": one "-" here and one more from the literal open a comment; "[" with
            // "CDATA[" opens a section, only inside an element.
            case State::bang:
                // Comments anywhere, CDATA sections inside elements; nothing else ("<!DOCTYPE").
                if (*p == '-')
                {
                    literalRest = "-";
                    afterLiteral = State::comment;
                }
                else if (*p == '[' && inElement())
                {
                    literalRest = "CDATA[";
                    afterLiteral = State::cdata;
                }
                else
                {
                    return fail();
                }

                state = State::literal;
                ++p;
                break;

            case State::literal:
                p = consumeLiteral (p, end);
                break;
            case State::comment:
                p = consumeComment (p, end);
                break;
            case State::processingInstruction:
                p = consumeProcessingInstruction (p, end);
                break;
            case State::cdata:
                p = consumeCdata (p, end);
                break;
            case State::startName:
                p = consumeStartName (p, end);
                break;
            case State::inTag:
                p = consumeInTag (p, end);
                break;

            // After "/" in a tag only ">" may follow.
            case State::emptyTagEnd:
                if (*p != '>')
                    return fail();

                ++p;
                endStartTag (true);
                break;

            case State::attributeName:
                p = consumeAttributeName (p, end);
                break;

            // Blanks may stand between an attribute name and "=", and the piece may end among
            // them.
            case State::beforeEquals:
                p = skipSpaces (p, end);

                if (p < end)
                {
                    if (*p != '=')
                        return fail();

                    state = State::beforeValue;
                    ++p;
                }
                break;

            case State::beforeValue:
                p = skipSpaces (p, end);

                if (p < end)
                {
                    if (*p != '"' && *p != '\'')
                        return fail();

                    // The quote is remembered so the value ends only at its own kind; valueLength
                    // restarts for the longest-value count.
                    quote = *p;
                    valueLength = 0;
                    state = State::attributeValue;
                    ++p;
                }
                break;

            case State::attributeValue:
                p = consumeValue (p, end);
                break;
            case State::reference:
                p = consumeReference (p, end);
                break;
            case State::endName:
                p = consumeEndName (p, end);
                break;

            // After an end tag's name only blanks and ">".
            case State::afterEndName:
                p = skipSpaces (p, end);

                if (p < end)
                {
                    if (*p != '>')
                        return fail();

                    ++p;
                    endElement();
                }
                break;
        }
    }

    return ! failed;
}

//==============================================================================================
// The common case at speed: text, references, start and end tags, each taken only when it ends
// before `end`. A token that does not, or that is rarer (comments, CDATA, processing
// instructions), is left whole to the resumable states, which take it from its first byte: so a
// token is counted here only once it is complete.
const unsigned char* KrXmlCheck::consumeWholeTokens (const unsigned char* p, const unsigned char* const end)
{
    while (p < end)
    {
        const auto* q = endOfText (p, end);

        // No stop before `end`, or a stop as the last byte: "<" or "&" needs the next byte to be
        // judged, so the resumable path takes it from there.
        if (q + 1 >= end)
            return q;

        if (*q == '&')
        {
            const auto* r = wholeReference (q + 1, end);

            if (r == nullptr)
                return q;

            p = r;
            continue;
        }

        // Neither "<" nor "&": endOfText stopped at NUL.
        if (*q != '<')
        {
            fail();
            return end;
        }

        const auto c = q[1];
        // "</" starts an end tag and "<" with a name byte a start tag; "<!" and "<?" get null,
        // going to the resumable states from the "<".
        const auto* r = c == '/' ? wholeEndTag (q + 2, end) : is (c, nameByte) ? wholeStartTag (q + 1, end)
                                                                               : nullptr;

        // Failed: all is spent. Incomplete: the resumable path starts at the "<". Root closed: the
        // new state is returned to feed's loop.
        if (r == nullptr || failed || state != State::content)
            return failed ? end : (r == nullptr ? q : r);

        p = r;
    }

    return p;
}

// After "&": the reference and its ";", or null when it does not end before `end`.
const unsigned char* KrXmlCheck::wholeReference (const unsigned char* p, const unsigned char* const end)
{
    const auto* semicolon = p;

    // The search runs at most fourteen bytes past "&"; for "&amp;" p is at "a" and the semicolon
    // three bytes on. No ";" within that fails; reaching `end` first may only be a split.
    while (semicolon < end && *semicolon != ';' && (size_t) (semicolon - p) <= maxReferenceLength)
        ++semicolon;

    if (semicolon == end)
        return nullptr;

    if (*semicolon != ';' || ! isKnownReference (viewOf (p, semicolon)))
    {
        fail();
        return end;
    }

    return semicolon + 1;
}

// After "</": the name, blanks and ">", or null when the tag does not end before `end`.
const unsigned char* KrXmlCheck::wholeEndTag (const unsigned char* p, const unsigned char* const end)
{
    unsigned char highBits = 0;
    const auto* nameEnd = endOfName (p, end, highBits);
    const auto* close = skipSpaces (nameEnd, end);

    if (close == end)
        return nullptr;

    const auto start = openNameStarts.back();
    const auto length = (size_t) (nameEnd - p);

    // The end tag must repeat the last open name byte for byte.
    if (*close != '>' || length == 0 || openNames.size() - start != length || std::memcmp (openNames.data() + start, p, length) != 0)
    {
        fail();
        return end;
    }

    endElement();
    return close + 1;
}

// After "<": the name, the attributes and ">" or "/>", or null when the tag does not end before
// `end` (then nothing of it is kept).
const unsigned char* KrXmlCheck::wholeStartTag (const unsigned char* const tagStart, const unsigned char* const end)
{
    // Checked before the name is read, since a complete tag opens one more level.
    if (depth() >= limits.maxDepth)
    {
        fail();
        return end;
    }

    // An ASCII name of name bytes needs no more unless names are counted.
    const auto checkName = [this] (const unsigned char* start, const unsigned char* nameEnd, unsigned char bytes) {
        // The caller only calls this on a run that begins with a name byte, so the name is never
        // empty; an ASCII one then needs acceptName only when names are counted.
        return (bytes < 0x80 && limits.maxDistinctNames == 0) || acceptName (viewOf (start, nameEnd), bytes < 0x80);
    };

    unsigned char bytes = 0;
    const auto* p = endOfName (tagStart, end, bytes);
    const auto* const nameEnd = p;
    size_t attributes = 0, longest = 0;

    for (;;)
    {
        const auto* afterSpaces = skipSpaces (p, end);

        // Incomplete: nothing is counted or kept yet, so the resumable path can count the tag
        // again from its "<".
        if (afterSpaces == end)
            return nullptr;

        const auto c = *afterSpaces;

        // A "/" as the last byte cannot be judged until its ">" is seen.
        if (c == '/' && afterSpaces + 1 == end)
            return nullptr;

        if (c == '/' && afterSpaces[1] != '>')
        {
            fail();
            return end;
        }

        if (c == '>' || c == '/')
        {
            if (! checkName (tagStart, nameEnd, bytes))
                return end;

            // Complete: counted and kept.
            nodes += attributes + 1;

            // The element and each attribute count one node: a tag with two attributes adds three.
            if (nodes > limits.maxNodes)
            {
                fail();
                return end;
            }

            longestValue = juce::jmax (longestValue, longest);

            // An empty element opens and closes here: only an element left open is kept.
            if (c == '/')
            {
                // An empty element at the top level is the whole root: the document body is done.
                if (! inElement())
                {
                    rootSeen = true;
                    state = State::outside;
                }

                return afterSpaces + 2;
            }

            // Only now is the name kept, as the element stays open for its end tag.
            openNameStarts.push_back (openNames.size());
            openNames.append (reinterpret_cast<const char*> (tagStart), (size_t) (nameEnd - tagStart));
            state = State::content;
            return afterSpaces + 1;
        }

        // An attribute: name, "=", quoted value.
        if (! is (c, nameByte))
        {
            fail();
            return end;
        }

        unsigned char attributeBytes = 0;
        const auto* const attributeStart = afterSpaces;
        const auto* const attributeEnd = endOfName (attributeStart, end, attributeBytes);
        p = attributeEnd;

        // Mostly "=" and the quote at once.
        if (end - p < 2 || p[0] != '=' || (p[1] != '"' && p[1] != '\''))
        {
            // Blanks around "=" take the slower steps; a split anywhere among them returns null.
            p = skipSpaces (p, end);

            if (p == end)
                return nullptr;

            if (*p != '=')
            {
                fail();
                return end;
            }

            p = skipSpaces (p + 1, end);

            if (p == end)
                return nullptr;

            if (*p != '"' && *p != '\'')
            {
                fail();
                return end;
            }
        }
        else
        {
            ++p;
        }

        const auto valueQuote = *p;
        // valueStart is past the quote, so the measured length excludes both quotes.
        const auto* const valueStart = ++p;

        for (;;)
        {
            p = endOfValue (p, end, valueQuote);

            if (p == end)
                return nullptr;

            if (*p == valueQuote)
                break;

            if (*p != '&')
            {
                fail(); // "<" or NUL
                return end;
            }

            p = wholeReference (p + 1, end);

            // A reference split at `end` makes the whole tag incomplete, to be taken again later.
            if (p == nullptr || failed)
                return failed ? end : nullptr;
        }

        if (! checkName (attributeStart, attributeEnd, attributeBytes))
            return end;

        // The length counts the value as written, references included: a&amp;b is seven bytes, as
        // the resumable path counts it.
        longest = juce::jmax (longest, (size_t) (p - valueStart));
        ++attributes;
        ++p;
    }
}

//==============================================================================================
const unsigned char* KrXmlCheck::consumeOutside (const unsigned char* p, const unsigned char* end)
{
    // Before and after the root only blanks, comments and processing instructions.
    p = skipSpaces (p, end);

    // A piece may end among blanks; the state stays outside.
    if (p == end)
        return p;

    if (*p != '<')
    {
        fail();
        return end;
    }

    state = State::lessThan;
    return p + 1;
}

const unsigned char* KrXmlCheck::consumeContent (const unsigned char* p, const unsigned char* end)
{
    const auto* start = p;
    p = endOfText (p, end);

    // Text is reported in as many calls as the pieces split it into.
    if (p > start && listener != nullptr)
        listener->text (viewOf (start, p));

    if (p == end)
        return p;

    if (*p == '<')
    {
        state = State::lessThan;
    }
    else if (*p == '&')
    {
        // startReference takes the "&" and returns past what it consumed.
        return startReference (p, end, State::content);
    }
    else
    {
        fail();
        return end;
    }

    return p + 1;
}

const unsigned char* KrXmlCheck::consumeLessThan (const unsigned char* p)
{
    const auto c = *p;

    // "</" only inside an element; outside, "/" is no name byte and fails below.
    if (c == '/' && inElement())
    {
        name.clear();
        nameIsAscii = true;
        state = State::endName;
        return p + 1;
    }

    if (c == '!')
    {
        state = State::bang;
        return p + 1;
    }

    if (c == '?')
    {
        bracketsOrDashes = 0;
        state = State::processingInstruction;
        return p + 1;
    }

    // An element: the root, or one inside it; never a second root.
    if (is (c, nameByte) && (inElement() || ! rootSeen))
    {
        // Failing here leaves p unchanged, which ends feed's loop through `failed`.
        if (depth() >= limits.maxDepth)
        {
            fail();
            return p;
        }

        // The name's start is recorded before any byte is read; p is returned unchanged so
        // startName reads the first name byte.
        openNameStarts.push_back (openNames.size());
        nameIsAscii = true;
        state = State::startName;
        return p;
    }

    fail();
    return p;
}

const unsigned char* KrXmlCheck::consumeLiteral (const unsigned char* p, const unsigned char* end)
{
    // literalRest steps through the expected bytes, resuming where the last piece ended.
    while (p < end && *literalRest != 0)
    {
        if (*p != (unsigned char) *literalRest)
        {
            fail();
            return end;
        }

        ++p;
        ++literalRest;
    }

    // Comment and CDATA states count dashes and brackets from zero.
    if (*literalRest == 0)
    {
        state = afterLiteral;
        bracketsOrDashes = 0;

        if (state == State::cdata && listener != nullptr)
            listener->cdataStarted();
    }

    return p;
}

const unsigned char* KrXmlCheck::consumeComment (const unsigned char* p, const unsigned char* end)
{
    // Up to the first "-->", as the framework's parser reads it.
    while (p < end)
    {
        const auto c = *p++;

        // Dashes are counted in a row; ">" after two or more ends the comment, as "a--->" does
        // with three.
        if (c == '-')
        {
            ++bracketsOrDashes;
        }
        else if (c == '>' && bracketsOrDashes >= 2)
        {
            state = stateAfterMarkup();
            return p;
        }
        else
        {
            // Any other byte breaks the run of dashes; ">" after a single dash lands here too.
            if (c == 0)
            {
                fail();
                return end;
            }

            bracketsOrDashes = 0;
        }
    }

    return p;
}

const unsigned char* KrXmlCheck::consumeProcessingInstruction (const unsigned char* p, const unsigned char* end)
{
    while (p < end)
    {
        const auto c = *p++;

        // bracketsOrDashes is a flag here: 1 when the last byte was "?", so only "?>" ends the
        // instruction.
        if (c == '>' && bracketsOrDashes > 0)
        {
            state = stateAfterMarkup();

            // The listener hears of an instruction only when it stood in an element's content.
            if (state == State::content && listener != nullptr)
                listener->processingInstruction();

            return p;
        }

        if (c == 0)
        {
            fail();
            return end;
        }

        bracketsOrDashes = c == '?' ? 1 : 0;
    }

    return p;
}

const unsigned char* KrXmlCheck::consumeCdata (const unsigned char* p, const unsigned char* end)
{
    // Brackets are held back until it is known whether they end the section.
    static constexpr char brackets[] = "]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]";
    // Held brackets are sent in chunks no longer than the static string: a count longer than it
    // goes out in several calls.
    const auto passBrackets = [this] (int count) {
        for (; count > 0 && listener != nullptr; count -= (int) sizeof (brackets) - 1)
            listener->cdata ({ brackets, (size_t) juce::jmin (count, (int) sizeof (brackets) - 1) });
    };

    const auto* run = p;
    const auto passRun = [&] (const unsigned char* upTo) {
        if (upTo > run && listener != nullptr)
            listener->cdata (viewOf (run, upTo));
    };

    while (p < end)
    {
        const auto c = *p;

        // Each "]" closes the run of data so far; the bracket itself is only counted.
        if (c == ']')
        {
            passRun (p);
            ++bracketsOrDashes;
            run = ++p;
            continue;
        }

        // "]]>" ends the section: brackets beyond the last two were data, so "]]]>" passes one
        // "]".
        if (c == '>' && bracketsOrDashes >= 2)
        {
            passBrackets (bracketsOrDashes - 2);

            if (listener != nullptr)
                listener->cdataEnded();

            state = State::content;
            return p + 1;
        }

        if (c == 0)
        {
            fail();
            return end;
        }

        // A byte other than "]" or an ending ">" shows that held brackets were data.
        passBrackets (bracketsOrDashes);
        bracketsOrDashes = 0;
        ++p;
    }

    // The run up to the piece's end is passed; brackets still held stay counted for the next
    // piece.
    passRun (p);
    return p;
}

const unsigned char* KrXmlCheck::consumeName (const unsigned char* p, const unsigned char* end, std::string& target)
{
    const auto* start = p;
    unsigned char bytes = 0;
    p = endOfName (p, end, bytes);
    target.append (reinterpret_cast<const char*> (start), (size_t) (p - start));
    // nameIsAscii falls once any piece of the name has a byte beyond ASCII, and stays down until a
    // new name resets it.
    nameIsAscii = nameIsAscii && bytes < 0x80;
    return p;
}

const unsigned char* KrXmlCheck::consumeStartName (const unsigned char* p, const unsigned char* end)
{
    p = consumeName (p, end, openNames);

    // Ending exactly at `end` means the name may continue in the next piece; it is checked once
    // complete.
    if (p == end || ! startElement())
        return end;

    const auto c = *p;

    // A name ends at a blank (attributes follow), "/" (an empty element) or ">"; anything else, as
    // in "<a<", fails.
    if (is (c, spaceByte))
        state = State::inTag;
    else if (c == '/')
        state = State::emptyTagEnd;
    else if (c == '>')
        endStartTag (false);
    else
        fail();

    return p + 1;
}

const unsigned char* KrXmlCheck::consumeInTag (const unsigned char* p, const unsigned char* end)
{
    p = skipSpaces (p, end);

    if (p == end)
        return p;

    const auto c = *p;

    if (c == '/')
    {
        state = State::emptyTagEnd;
        return p + 1;
    }

    if (c == '>')
    {
        endStartTag (false);
        return p + 1;
    }

    if (! is (c, nameByte))
    {
        fail();
        return end;
    }

    // p is returned at the name's first byte for consumeAttributeName to collect.
    name.clear();
    nameIsAscii = true;
    state = State::attributeName;
    return p;
}

const unsigned char* KrXmlCheck::consumeAttributeName (const unsigned char* p, const unsigned char* end)
{
    p = consumeName (p, end, name);

    if (p == end)
        return p;

    // Each attribute counts as one node, as in the fast path.
    if (! countNode() || ! acceptName (name, nameIsAscii))
        return end;

    if (listener != nullptr)
        listener->attributeStarted (name);

    if (is (*p, spaceByte))
        state = State::beforeEquals;
    else if (*p == '=')
        state = State::beforeValue;
    else
        fail();

    return p + 1;
}

const unsigned char* KrXmlCheck::consumeValue (const unsigned char* p, const unsigned char* end)
{
    const auto* start = p;
    p = endOfValue (p, end, quote);

    // valueLength adds up across pieces for the longest-value count.
    valueLength += (size_t) (p - start);

    if (p > start && listener != nullptr)
        listener->attributeValue (viewOf (start, p));

    if (p == end)
        return p;

    if (*p == quote)
    {
        longestValue = juce::jmax (longestValue, valueLength);

        if (listener != nullptr)
            listener->attributeEnded();

        state = State::inTag;
    }
    else if (*p == '&')
    {
        return startReference (p, end, State::attributeValue);
    }
    else
    {
        fail(); // "<" or NUL
        return end;
    }

    return p + 1;
}

const unsigned char* KrXmlCheck::startReference (const unsigned char* ampersand, const unsigned char* end, State within)
{
    // Mostly the whole reference is in this piece: it passes as it stands.
    if (const auto* referenceEnd = wholeReference (ampersand + 1, end))
    {
        // wholeReference returns `end` after failing, and nothing is reported or counted then.
        if (! failed && listener != nullptr)
        {
            if (within == State::attributeValue)
                listener->attributeValue (viewOf (ampersand, referenceEnd));
            else
                listener->text (viewOf (ampersand, referenceEnd));
        }

        // The reference counts as written, "&" through ";", as in wholeStartTag.
        if (within == State::attributeValue)
            valueLength += (size_t) (referenceEnd - ampersand);

        return referenceEnd;
    }

    // A reference split across pieces is collected here until its ";".
    referenceText.clear();
    afterReference = within;
    state = State::reference;
    return ampersand + 1;
}

const unsigned char* KrXmlCheck::consumeReference (const unsigned char* p, const unsigned char* end)
{
    while (p < end)
    {
        const auto c = *p++;

        if (c != ';')
        {
            // Past maxReferenceLength bytes without ";" the reference fails, so the buffer stays
            // bounded: "#" with thirteen digits fails at the last one.
            if (referenceText.size() == maxReferenceLength)
            {
                fail();
                return end;
            }

            referenceText += (char) c;
            continue;
        }

        if (! isKnownReference (referenceText))
        {
            fail();
            return end;
        }

        state = afterReference;

        // Two more for the "&" and ";" around the collected text.
        if (state == State::attributeValue)
            valueLength += referenceText.size() + 2;

        if (listener != nullptr)
        {
            // The whole reference, "&" to ";", in a buffer that is reused.
            wholeReferenceText.assign (1, '&').append (referenceText) += ';';

            if (state == State::attributeValue)
                listener->attributeValue (wholeReferenceText);
            else
                listener->text (wholeReferenceText);
        }

        return p;
    }

    return p;
}

const unsigned char* KrXmlCheck::consumeEndName (const unsigned char* p, const unsigned char* end)
{
    p = consumeName (p, end, name);

    if (p == end)
        return p;

    // The close tag names the element it closes.
    const auto start = openNameStarts.back();

    // An empty name or any other name than the last open one fails.
    if (name.empty() || openNames.size() - start != name.size() || openNames.compare (start, name.size(), name) != 0)
    {
        fail();
        return end;
    }

    if (is (*p, spaceByte))
        state = State::afterEndName;
    else if (*p == '>')
        endElement();
    else
        fail();

    return p + 1;
}

//==============================================================================================
bool KrXmlCheck::startElement()
{
    // The name was built in openNames from the offset pushed in consumeLessThan.
    const std::string_view elementName (openNames.data() + openNameStarts.back(), openNames.size() - openNameStarts.back());

    if (! countNode() || ! acceptName (elementName, nameIsAscii))
        return false;

    if (listener != nullptr)
        listener->elementStarted (depth(), elementName);

    return true;
}

bool KrXmlCheck::endStartTag (bool emptyElement)
{
    if (listener != nullptr)
        listener->startTagEnded (emptyElement);

    // An empty element closes at once, as if its end tag followed.
    if (emptyElement)
        return endElement();

    state = State::content;
    return true;
}

bool KrXmlCheck::endElement()
{
    if (listener != nullptr)
        listener->elementEnded (depth());

    // Truncating to the recorded start drops exactly the closed name.
    openNames.resize (openNameStarts.back());
    openNameStarts.pop_back();

    // Closing the outermost element completes the root; consumeLessThan refuses a second one.
    if (! inElement())
        rootSeen = true;

    state = stateAfterMarkup();
    return true;
}

bool KrXmlCheck::countNode()
{
    // Counts first, so maxNodes nodes pass and the next one fails.
    return ++nodes <= limits.maxNodes || fail();
}

bool KrXmlCheck::acceptName (std::string_view nameToCheck, bool wasAscii)
{
    if (nameToCheck.empty())
        return fail();

    // Beyond ASCII: valid UTF-8 whose every character the framework's parser takes into a name.
    if (! wasAscii)
    {
        // The encoding is checked first, then every decoded character.
        if (! juce::CharPointer_UTF8::isValidString (nameToCheck.data(), (int) nameToCheck.size()))
            return fail();

        const auto* p = nameToCheck.data();
        const auto* const end = p + nameToCheck.size();

        for (juce::CharPointer_UTF8 c (p); c.getAddress() < end;)
            if (! isNameCharacter (c.getAndAdvance()))
                return fail();
    }

    // A limit of zero means names are not collected at all.
    if (limits.maxDistinctNames > 0)
    {
        distinctNames.emplace (nameToCheck);

        if (distinctNames.size() > limits.maxDistinctNames)
            return fail();
    }

    return true;
}
} // namespace tables
