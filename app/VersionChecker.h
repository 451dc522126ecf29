#pragma once

#include "engine/tables/KrPostedCalls.h"
#include <functional>

// Asks the update endpoint, on a thread of its own, for the newest published version and
// reports the outcome on the message thread. The endpoint answers with a JSON object holding
// "latest_version" and "download_url".
//
// The endpoint is a setting with no built-in server: it starts as the environment variable
// VELAMOR_UPDATE_URL (empty when unset) and is changed with setEndpoint. Without a well-formed
// http or https endpoint no request is made.
//
// Results never reach a destroyed checker: they are queued in the checker and dropped with it.
class VersionChecker : public juce::Thread
{
public:
    static constexpr const char* programVersion = "1.0.0";
    static constexpr const char* endpointVariable = "VELAMOR_UPDATE_URL";
    static constexpr int connectTimeoutMs = 3000;
    static constexpr int maxReplyBytes = 64 * 1024;
    static constexpr int maxReplyNesting = 32;

    using NewVersionCallback = std::function<void (juce::String downloadUrl)>;
    using UpToDateCallback = std::function<void()>;

    VersionChecker();
    ~VersionChecker() override;

    void setEndpoint (const juce::String& address);
    juce::String getEndpoint() const;

    // Installed before a check starts, so a result can never arrive without them. Either may
    // be empty. The download address handed on is a safe web address or empty.
    void setResultCallbacks (NewVersionCallback onNewVersion, UpToDateCallback onUpToDate);

    // Starts a check; while one is running it does nothing and that one delivers the result.
    void startCheck();

    // Ends a running check: its request is cancelled, and the thread is waited for until it has
    // ended by itself, however long that takes. A thread is never killed: a killed thread
    // aborts the host, and this one may still be using the checker.
    void stopCheck();

    // True when `other` is a newer version than `current`: dot-separated numbers compared in
    // turn, missing parts counting 0, each part's leading integer (0 when it has none).
    static bool isOlderVersion (const juce::String& current, const juce::String& other);

    // A well-formed http or https address that is safe to hand to a browser: a host, no user
    // name, no white space, quotes, backticks, `$`, backslashes or other characters that a URL
    // would have percent-encoded.
    static bool isSafeWebAddress (const juce::String& address);

    void run() override;

private:
    enum class Outcome
    {
        newVersion,
        upToDate
    };

    bool readReply (juce::WebInputStream& stream, juce::String& body);
    void deliver (Outcome outcome, const juce::String& downloadUrl);

    juce::CriticalSection settingsLock;
    juce::String endpoint;
    NewVersionCallback onNewVersion;
    UpToDateCallback onUpToDate;

    juce::CriticalSection streamLock;
    juce::WebInputStream* activeStream = nullptr;

    KrPostedCalls<VersionChecker> results { *this };

    JUCE_DECLARE_NON_COPYABLE (VersionChecker)
};
