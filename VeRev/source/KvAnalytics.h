// Analytics events sent through the host's "InitAnalytics", "LogEvent" and
// "LogEventWithParam". Nothing is sent before init succeeds.
#pragma once

namespace VeRev
{
// When set before init, analytics stays off.
extern bool g_bDisableAnalytics;
} // namespace VeRev

class CKvAnalytics
{
public:
    CKvAnalytics() = default;
    virtual ~CKvAnalytics() = default;

    // false, and nothing else, when analytics is disabled; otherwise hands the key to the
    // host (when it offers the service) and marks the instance initialised.
    bool init(const char* apiKey);
    bool isInitialised() const { return m_bInitialised; }
    // Event name formatted printf-style, at most 511 characters.
    void logEvent(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void logEventWithParam(const char* event, const char* key, const char* value);

private:
    bool m_bInitialised = false;
};
