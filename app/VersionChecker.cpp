/*
 * Checks on a background thread whether a newer program version exists. run takes the endpoint
 * (from an environment variable or setEndpoint) and vets it, then fetches a size-bounded JSON
 * reply. It compares the reply's latest_version with programVersion and posts the outcome through
 * results to the registered callbacks. settingsLock guards the endpoint and callbacks, which other
 * threads set; streamLock guards the pointer to the live stream, so stopCheck can cancel a connect
 * or read in progress. The destructor runs stopCheck, which waits without a limit, so the thread
 * ends before the object does.
 */
#include "app/VersionChecker.h"
#include <limits>

namespace
{
// Reads an optional sign and the leading digits and ignores the rest: "12rc3" gives 12, "-4" gives
// -4, "" or "beta" gives 0. Clamping at a sixteenth of the maximum keeps value * 10 + 9 from
// overflowing.
juce::int64 leadingInteger (const juce::String& text)
{
    constexpr auto limit = std::numeric_limits<juce::int64>::max() / 16;
    auto p = text.trimStart().getCharPointer();
    const auto negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    juce::int64 value = 0;

    for (; p.isDigit(); ++p)
        value = juce::jmin (limit, value * 10 + (*p - '0'));

    return negative ? -value : value;
}

bool isHostCharacter (juce::juce_wchar c)
{
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '.' || c == '-';
}

// Accepts a bracketed literal of hex digits, colons and dots (at least one character, since close
// < 2 rejects "[]"), or a host name of letters, digits, dots and hyphens that starts with neither
// a dot nor a hyphen. Either may carry a port of one to five digits. No colon leaves port empty,
// which passes: "example.org:8080" is accepted, while "host:" and "[::1]x" are rejected.
bool isWellFormedAuthority (const juce::String& authority)
{
    auto host = authority;
    auto port = juce::String();

    if (authority.startsWithChar ('['))
    {
        const auto close = authority.indexOfChar (']');

        if (close < 2 || ! authority.substring (1, close).containsOnly ("0123456789abcdefABCDEF:."))
            return false;

        host = authority.substring (1, close);
        const auto rest = authority.substring (close + 1);

        if (rest.isNotEmpty() && ! rest.startsWithChar (':'))
            return false;

        port = rest.fromFirstOccurrenceOf (":", false, false);

        if (rest.isNotEmpty() && port.isEmpty())
            return false;
    }
    else
    {
        if (authority.containsChar (':'))
        {
            // With more than one colon the port keeps the rest, so "a:b:c" has port "b:c" and
            // fails the digit test.
            host = authority.upToFirstOccurrenceOf (":", false, false);
            port = authority.fromFirstOccurrenceOf (":", false, false);

            if (port.isEmpty())
                return false;
        }

        if (host.isEmpty() || host.startsWithChar ('.') || host.startsWithChar ('-'))
            return false;

        for (auto c : host)
            if (! isHostCharacter (c))
                return false;
    }

    return port.length() <= 5 && port.containsOnly ("0123456789");
}

// The structural characters of JSON are plain ASCII, so scanning bytes is enough. The
// framework's parser recurses once per level: a deep reply would exhaust the thread's stack.
bool isNestedDeeperThan (const juce::String& json, int limit)
{
    int depth = 0;
    bool inString = false, escaped = false;

    // A backslash inside a string skips the next character, so an escaped quote does not end the
    // string, and brackets inside strings are not counted.
    for (auto c : json)
    {
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > limit)
                return true;
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
    }

    return false;
}
} // namespace

// An unset variable leaves the endpoint empty; run then stops at isSafeWebAddress without touching
// the network.
VersionChecker::VersionChecker()
    : juce::Thread ("Version Check Thread"),
      endpoint (juce::SystemStats::getEnvironmentVariable (endpointVariable, {}))
{
}

VersionChecker::~VersionChecker()
{
    stopCheck();
}

void VersionChecker::setEndpoint (const juce::String& address)
{
    const juce::ScopedLock sl (settingsLock);
    endpoint = address;
}

juce::String VersionChecker::getEndpoint() const
{
    const juce::ScopedLock sl (settingsLock);
    return endpoint;
}

void VersionChecker::setResultCallbacks (NewVersionCallback newVersion, UpToDateCallback upToDate)
{
    const juce::ScopedLock sl (settingsLock);
    onNewVersion = std::move (newVersion);
    onUpToDate = std::move (upToDate);
}

void VersionChecker::startCheck()
{
    startThread();
}

void VersionChecker::stopCheck()
{
    // The exit flag is raised before the stream is looked up, so run either sees the flag before
    // it registers its stream or is registered and gets cancelled here.
    signalThreadShouldExit();

    {
        const juce::ScopedLock sl (streamLock);

        if (activeStream != nullptr)
            activeStream->cancel();
    }

    // A negative time limit waits without one; any other ends in a kill once it has passed.
    constexpr int waitWithoutLimit = -1;
    stopThread (waitWithoutLimit);
}

// Compares dot-separated parts as numbers; a part one side lacks reads as an empty string, hence
// 0. "1.2" against "1.10" compares 2 with 10 and gives true; "1.2" against "1.2.0" gives false.
bool VersionChecker::isOlderVersion (const juce::String& current, const juce::String& other)
{
    const auto currentParts = juce::StringArray::fromTokens (current, ".", "");
    const auto otherParts = juce::StringArray::fromTokens (other, ".", "");

    for (int i = 0; i < juce::jmax (currentParts.size(), otherParts.size()); ++i)
    {
        const auto a = leadingInteger (currentParts[i]);
        const auto b = leadingInteger (otherParts[i]);

        if (a != b)
            return a < b;
    }

    return false;
}

bool VersionChecker::isSafeWebAddress (const juce::String& address)
{
    if (address.length() > 2048)
        return false;

    // What a URL may carry unencoded, less the characters a shell treats specially in quotes.
    static const juce::String allowed ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                                       "-._~:/?#[]@!&()*+,;=%");

    if (! address.containsOnly (allowed))
        return false;

    juce::String rest;

    if (address.startsWithIgnoreCase ("https://"))
        rest = address.substring (8);
    else if (address.startsWithIgnoreCase ("http://"))
        rest = address.substring (7);
    else
        return false;

    const auto authorityEnd = rest.indexOfAnyOf ("/?#");
    const auto authority = authorityEnd < 0 ? rest : rest.substring (0, authorityEnd);

    return ! authority.containsChar ('@') && isWellFormedAuthority (authority);
}

void VersionChecker::run()
{
    const auto address = getEndpoint();

    if (! isSafeWebAddress (address))
        return;

    // Nothing connects yet; readReply connects once the stream is registered for cancelling.
    juce::WebInputStream stream (juce::URL (address), false);
    stream.withConnectionTimeout (connectTimeoutMs).withNumRedirectsToFollow (5);

    {
        // stopCheck cancels the stream it finds here; one made after its exit request never connects.
        const juce::ScopedLock sl (streamLock);

        if (threadShouldExit())
            return;

        activeStream = &stream;
    }

    juce::String body;
    const auto replyRead = readReply (stream, body);

    {
        const juce::ScopedLock sl (streamLock);
        activeStream = nullptr;
    }

    // Nesting is checked before parsing, so the recursive parser only sees replies within
    // maxReplyNesting.
    if (! replyRead || threadShouldExit() || isNestedDeeperThan (body, maxReplyNesting))
        return;

    juce::var reply;

    // Arrays count as objects to juce::var: ask for a real object.
    if (juce::JSON::parse (body, reply).failed() || reply.getDynamicObject() == nullptr)
        return;

    // A missing latest_version reads as an empty string with no parts, so every part of the
    // current version meets 0 and the result is up to date.
    if (! isOlderVersion (programVersion, reply.getProperty ("latest_version", {}).toString()))
    {
        deliver (Outcome::upToDate, {});
        return;
    }

    // An address that is not safe to open is dropped; the newer version is still announced.
    const auto downloadUrl = reply.getProperty ("download_url", {}).toString();
    deliver (Outcome::newVersion, isSafeWebAddress (downloadUrl) ? downloadUrl : juce::String());
}

// A declared length of -1 (unknown) passes the first size test; the running total below still
// bounds the body at maxReplyBytes.
bool VersionChecker::readReply (juce::WebInputStream& stream, juce::String& body)
{
    if (! stream.connect (nullptr) || threadShouldExit())
        return false;

    const auto status = stream.getStatusCode();

    if (status < 200 || status > 299 || stream.getTotalLength() > maxReplyBytes)
        return false;

    juce::MemoryOutputStream data;
    char buffer[4096];

    for (;;)
    {
        // Checked in each 4 KB round so a stop request ends a long download between reads.
        if (threadShouldExit())
            return false;

        const auto numRead = stream.read (buffer, (int) sizeof (buffer));

        if (numRead <= 0)
            break;

        if ((int) data.getDataSize() + numRead > maxReplyBytes)
            return false;

        data.write (buffer, (size_t) numRead);
    }

    const auto* bytes = static_cast<const char*> (data.getData());
    const auto size = (int) data.getDataSize();

    // The body is accepted only whole, without a stream error, and as valid UTF-8.
    if (stream.isError() || ! juce::CharPointer_UTF8::isValidString (bytes, size))
        return false;

    body = juce::String::fromUTF8 (bytes, size);
    return true;
}

void VersionChecker::deliver (Outcome outcome, const juce::String& downloadUrl)
{
    if (threadShouldExit())
        return;

    // The callbacks are copied under settingsLock when the posted function runs, so
    // setResultCallbacks called after the post still counts. They are called after the lock is let
    // go, so a long callback does not block the setters.
    results.post ([outcome, downloadUrl] (VersionChecker& checker) {
        NewVersionCallback newVersion;
        UpToDateCallback upToDate;

        {
            const juce::ScopedLock sl (checker.settingsLock);
            newVersion = checker.onNewVersion;
            upToDate = checker.onUpToDate;
        }

        if (outcome == Outcome::newVersion && newVersion)
            newVersion (downloadUrl);
        else if (outcome == Outcome::upToDate && upToDate)
            upToDate();
    });
}
