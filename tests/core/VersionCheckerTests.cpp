#include "app/VersionChecker.h"
#include "engine/tables/KrMessageThreadPump.h"
#include "support/TestSupport.h"
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/socket.h>

namespace
{
// A one-answer-at-a-time HTTP server on 127.0.0.1 that sends a fixed raw response to every
// request. Held requests wait for release(); a server that is never released never answers.
class LocalHttpServer : private juce::Thread
{
public:
    LocalHttpServer() : juce::Thread ("Test HTTP server")
    {
        listener.createListener (0, "127.0.0.1");
        port = listener.getBoundPort();
        startThread();
    }

    ~LocalHttpServer() override
    {
        signalThreadShouldExit();
        released.signal();
        stopThread (-1); // it ends by itself within 20 ms; a time limit would end in a kill
    }

    static juce::String httpReply (const juce::String& body, const juce::String& status = "200 OK")
    {
        return "HTTP/1.0 " + status + "\r\nContent-Type: application/json\r\nContent-Length: "
               + juce::String (body.getNumBytesAsUTF8()) + "\r\n\r\n" + body;
    }

    void setResponse (const juce::String& raw)
    {
        const juce::ScopedLock sl (lock);
        response = raw;
    }
    void holdAnswers()
    {
        released.reset();
        holding = true;
    }
    void release() { released.signal(); }

    juce::String url() const { return "http://127.0.0.1:" + juce::String (port) + "/velamor/version.json"; }
    int requests() const { return requestCount; }
    int answers() const { return answerCount; }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            if (listener.waitUntilReady (true, 20) != 1)
                continue;

            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

            if (client != nullptr)
                answer (*client);
        }
    }

    void answer (juce::StreamingSocket& client)
    {
        juce::String request;
        char buffer[1024];

        while (! request.contains ("\r\n\r\n") && ! threadShouldExit() && client.waitUntilReady (true, 2000) == 1)
        {
            const auto n = client.read (buffer, (int) sizeof (buffer), false);
            if (n <= 0)
                return;
            request += juce::String::fromUTF8 (buffer, n);
        }

        ++requestCount;

        while (holding && ! released.wait (20))
            if (threadShouldExit())
                return;

        juce::String text;
        {
            const juce::ScopedLock sl (lock);
            text = response;
        }

        // The client may hang up early (a reply that is too long): no SIGPIPE for that.
        ::send (client.getRawSocketHandle(), text.toRawUTF8(), text.getNumBytesAsUTF8(), MSG_NOSIGNAL);
        ++answerCount;
    }

    juce::StreamingSocket listener;
    int port = 0;
    juce::CriticalSection lock;
    juce::String response;
    std::atomic<bool> holding { false };
    juce::WaitableEvent released { true };
    std::atomic<int> requestCount { 0 }, answerCount { 0 };
};

// A port on which nothing listens.
int closedPort()
{
    juce::StreamingSocket socket;
    socket.createListener (0, "127.0.0.1");
    return socket.getBoundPort();
}

// The checker's thread queues its result for the message thread before it ends: once it has
// ended, running the queue delivers it (or shows it was dropped), with no time to guess.
void deliverQueuedResults()
{
    KrMessageThreadPump::getShared()->drainAll();
}

struct VersionCheckTest : ::testing::Test
{
    VersionCheckTest()
    {
        // Requests to this machine must not go to a proxy configured for the machine.
        setenv ("no_proxy", "127.0.0.1,localhost", 1);
        setenv ("NO_PROXY", "127.0.0.1,localhost", 1);
        checker.setEndpoint (server.url());
        listenTo (checker);
    }

    void listenTo (VersionChecker& c)
    {
        c.setResultCallbacks ([this] (juce::String url) { outcomes.add ("new " + url); },
                              [this] { outcomes.add ("up to date"); });
    }

    // Runs one check to its end and returns what reached the callbacks.
    juce::StringArray check (VersionChecker& c)
    {
        outcomes.clear();
        c.startCheck();
        EXPECT_TRUE (testing_support::pumpUntil ([&] { return ! c.isThreadRunning(); }, 30000));
        deliverQueuedResults();
        return outcomes;
    }

    juce::StringArray check() { return check (checker); }

    LocalHttpServer server;
    VersionChecker checker;
    juce::StringArray outcomes;
};

juce::StringArray said (const juce::String& outcome)
{
    return outcome.isEmpty() ? juce::StringArray() : juce::StringArray (outcome);
}
} // namespace

TEST (VersionComparison, ComparesDotSeparatedNumbersPartByPart)
{
    struct Case
    {
        const char* current;
        const char* other;
        bool older;
    };
    for (const auto& c : { Case { "1.0.0", "1.0.1", true }, Case { "1.0.0", "1.0.0.1", true },
                           Case { "1.0.0", "2", true }, Case { "1.0.0", "1.1", true },
                           Case { "1.0.0", "1.0.0", false }, Case { "1.0.0", "1.0", false },
                           Case { "1.0.0", "1.0.0b2", false }, Case { "1.0.0", "0.9.9", false },
                           Case { "1.0.0", "", false }, Case { "1.0.0", "v2.0", false },
                           Case { "1.0.0", "1.0.0.0.0", false }, Case { "1.0.0", "1.-1", false },
                           Case { "1.9", "1.10", true }, Case { "1.10", "1.9", false },
                           Case { "1.0.0", "99999999999999999999999.0", true },
                           Case { "1.0.0", "1.0.2x.0", true }, Case { "", "0.0.1", true } })
        EXPECT_EQ (VersionChecker::isOlderVersion (c.current, c.other), c.older) << c.current << " vs " << c.other;
}

TEST (VersionComparison, OnlyWellFormedWebAddressesAreSafe)
{
    for (auto* good : { "https://example.com/velamor/download", "http://example.com", "HTTPS://Example.com:8443/a?b=c&d=e#f",
                        "https://127.0.0.1/x", "https://[::1]:80/x", "https://example.com/a%20b/(1)/~x_y-z.dmg" })
        EXPECT_TRUE (VersionChecker::isSafeWebAddress (good)) << good;

    for (auto* bad : { "", "example.com/download", "ftp://example.com/x", "file:///etc/passwd", "javascript:alert(1)",
                       "https://", "https:///path", "https://exa mple.com/", "https://example.com/a b",
                       "https://example.com/\"; rm -rf ~; \"", "https://example.com/`id`", "https://example.com/$(id)",
                       "https://example.com/${HOME}", "https://example.com/it's", "https://example.com/a\\b",
                       "https://example.com/\ttab", "https://example.com/\nline", "https://user@evil.example/",
                       "https://example.com:port/", "https://example.com:/", "https://-example.com/",
                       "https://ex_ample.com/", "https://example.com/<script>", "https://example.com/caf\xc3\xa9" })
        EXPECT_FALSE (VersionChecker::isSafeWebAddress (juce::String::fromUTF8 (bad))) << bad;
}

TEST_F (VersionCheckTest, RepliesAreComparedWithTheProgramVersion)
{
    struct Case
    {
        const char* body;
        const char* outcome;
    };
    for (const auto& c : { Case { R"({"latest_version":"1.0.1","download_url":"https://example.com/get?v=1.0.1"})",
                                  "new https://example.com/get?v=1.0.1" },
                           Case { R"({"latest_version":"1.0.0.1"})", "new " },
                           Case { R"({"latest_version":2,"other":[1,2,3]})", "new " },
                           Case { R"({"latest_version":"1.0.0","download_url":"https://example.com/"})", "up to date" },
                           Case { R"({"latest_version":"1.0"})", "up to date" },
                           Case { R"({"latest_version":"0.9.9"})", "up to date" },
                           Case { R"({})", "up to date" } })
    {
        server.setResponse (LocalHttpServer::httpReply (c.body));
        EXPECT_EQ (check(), said (c.outcome)) << c.body;
    }
}

TEST_F (VersionCheckTest, AHostileDownloadAddressIsDroppedButTheNewVersionIsStillAnnounced)
{
    for (auto* address : { "https://example.com/$(touch /tmp/velamor-pwned)", "https://example.com/\\\"; id; \\\"",
                           "https://example.com/`id`", "javascript:alert(1)", "file:///etc/passwd",
                           "https://user@evil.example/", "https://example.com/a b" })
    {
        server.setResponse (LocalHttpServer::httpReply (juce::String (R"({"latest_version":"2.0","download_url":")")
                                                        + address + "\"}"));
        EXPECT_EQ (check(), said ("new ")) << address;
    }
}

TEST_F (VersionCheckTest, BrokenRefusedOrOversizedRepliesDeliverNothing)
{
    const juce::String newer (R"({"latest_version":"9.0.0","download_url":"https://example.com/",)");
    const auto padding = "\"padding\":\"" + juce::String::repeatedString ("x", VersionChecker::maxReplyBytes) + "\"}";

    for (const auto& raw : { LocalHttpServer::httpReply (R"({"latest_version": )"),
                             LocalHttpServer::httpReply (R"(["9.0.0"])"),
                             LocalHttpServer::httpReply ("latest_version=9.0.0"),
                             LocalHttpServer::httpReply (newer + "\"x\":1}", "404 Not Found"),
                             LocalHttpServer::httpReply (newer + "\"x\":" + juce::String::repeatedString ("[", 60000) + "}"),
                             LocalHttpServer::httpReply (newer + padding),
                             "HTTP/1.0 200 OK\r\n\r\n" + newer + padding, // no length given: cut while reading
                             juce::String ("garbage") })
    {
        server.setResponse (raw);
        EXPECT_TRUE (check().isEmpty()) << raw.substring (0, 80);
    }

    checker.setEndpoint ("http://127.0.0.1:" + juce::String (closedPort()) + "/version.json");
    EXPECT_TRUE (check().isEmpty());
}

TEST_F (VersionCheckTest, WithoutAWebEndpointNoRequestIsMade)
{
    server.setResponse (LocalHttpServer::httpReply (R"({"latest_version":"9.0"})"));
    const auto path = server.url().fromFirstOccurrenceOf ("//", false, false);

    for (const auto& endpoint : { juce::String(), path, "ftp://" + path, juce::String ("file:///etc/passwd"), server.url() + " x" })
    {
        checker.setEndpoint (endpoint);
        EXPECT_TRUE (check().isEmpty()) << endpoint;
    }
    EXPECT_EQ (server.requests(), 0);

    setenv (VersionChecker::endpointVariable, server.url().toRawUTF8(), 1);
    VersionChecker fromEnvironment;
    unsetenv (VersionChecker::endpointVariable);
    EXPECT_EQ (fromEnvironment.getEndpoint(), server.url());
    EXPECT_TRUE (VersionChecker().getEndpoint().isEmpty());
}

TEST_F (VersionCheckTest, ASecondStartWhileCheckingDeliversOneResult)
{
    server.setResponse (LocalHttpServer::httpReply (R"({"latest_version":"1.0.0"})"));
    server.holdAnswers();
    checker.startCheck();
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return server.requests() == 1; }));
    checker.startCheck();
    server.release();

    EXPECT_TRUE (testing_support::pumpUntil ([&] { return ! checker.isThreadRunning(); }, 30000));
    deliverQueuedResults();
    EXPECT_EQ (outcomes, said ("up to date"));
    EXPECT_EQ (server.requests(), 1);

    EXPECT_EQ (check(), said ("up to date")); // a finished checker starts again
    EXPECT_EQ (server.requests(), 2);
}

TEST_F (VersionCheckTest, AHangingServerNeverKeepsTheCheckerAlive)
{
    server.setResponse (LocalHttpServer::httpReply (R"({"latest_version":"9.0"})"));
    server.holdAnswers();

    checker.startCheck();
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return server.requests() == 1; }));
    checker.stopCheck(); // the request is cancelled: the thread ends by itself
    EXPECT_FALSE (checker.isThreadRunning());
    server.release();
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return server.answers() == 1; }));
    server.holdAnswers();

    auto doomed = std::make_unique<VersionChecker>();
    doomed->setEndpoint (server.url());
    listenTo (*doomed);
    doomed->startCheck();
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return server.requests() == 2; }));
    doomed.reset();

    server.release();
    deliverQueuedResults();
    EXPECT_TRUE (outcomes.isEmpty());
}

TEST_F (VersionCheckTest, AResultQueuedForADestroyedCheckerIsDropped)
{
    server.setResponse (LocalHttpServer::httpReply (R"({"latest_version":"9.0"})"));
    auto shortLived = std::make_unique<VersionChecker>();
    shortLived->setEndpoint (server.url());
    listenTo (*shortLived);

    shortLived->startCheck();
    for (int waited = 0; shortLived->isThreadRunning() && waited < 10000; waited += 5)
        juce::Thread::sleep (5); // no message pumping: the result stays queued
    EXPECT_EQ (server.requests(), 1);
    shortLived.reset();

    deliverQueuedResults();
    EXPECT_TRUE (outcomes.isEmpty());
}

namespace
{
// A check whose thread the test holds where it runs, as a debugger or a system call that does
// not return (a name lookup) holds it, and which then runs to its end.
class HeldChecker : public VersionChecker
{
public:
    explicit HeldChecker (testing_support::HeldThread& h) : hold (h) {}

    void run() override
    {
        auto& h = hold; // the checker is being destroyed while it waits
        h.holdHere();
    }

private:
    testing_support::HeldThread& hold;
};

// Ends a checker (as an unloaded instance's manager ends it) while its thread is held for the
// given time, longer than the 4 s after which a stop with a time limit kills the thread.
int endCheckerWhileItsThreadIsHeld (double holdMilliseconds)
{
    testing_support::HeldThread hold;
    auto checker = std::make_unique<HeldChecker> (hold);
    checker->startCheck();
    return hold.endWhileHeld ([&] { checker.reset(); }, holdMilliseconds);
}
} // namespace

// The framework kills a thread stopped with a time limit once the limit has passed, and the kill
// aborts the process (the host): the case runs in a process of its own, which must end normally.
TEST (VersionCheckDeathTest, ACheckHeldPastFourSecondsAtTheEndIsWaitedForNotKilled)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (std::_Exit (endCheckerWhileItsThreadIsHeld (5000.0)), ::testing::ExitedWithCode (0), "");
}
