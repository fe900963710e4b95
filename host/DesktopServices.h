// The desktop side of the platform services the game asks its host for: network
// reachability of the maker's server, locale country, kernel version, identifiers, the local analytics
// journal, opening links, e-mail and sharing, and the machine's model name. Plain functions, so they can be
// tested without the bridge; HostMethods.cpp registers them for the library.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host
{

// Host name (brackets removed from an IPv6 address) and port of an http or https URL; the
// port defaults to the scheme's. False for any other scheme or a URL without a host.
bool SplitServerAddress(const std::string& url, std::string* host, std::string* port);
// True when the server of baseUrl may be reached from here: for an address, the system has a
// route to it (checked without sending anything); a host name is not looked up (that would
// hold up the frame loop) and counts as reachable, its download then tells. False for an
// empty URL (the game plays offline).
bool ServerReachable(const std::string& baseUrl);

// Two-letter country of a locale text such as "de_AT.UTF-8@euro" ("AT"); "" when it has none.
std::string CountryFromLocale(const char* locale);
// Country of the user's locale (LC_ALL, then LC_MESSAGES, then LANG).
std::string CountryCode();

// "major.minor.revision" from a kernel release such as "6.1.0-18-amd64"; missing fields are 0.
std::string VersionFromKernelRelease(const char* release);
// The running kernel's version in that form.
std::string OSVersionString();

// A fresh random version-4 identifier, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx" in lower case.
std::string GenerateGuid();

// The machine's product name (firmware tables), "Linux PC" when it cannot be read.
std::string MachineModel();
// The first meaningful line of a product-name file's text, or "" for placeholders such as
// "To be filled by O.E.M.".
std::string CleanProductName(const std::string& text);

// Analytics stays on this machine: events are appended as JSON lines to a file in the
// documents directory, and only after InitAnalytics switched the journal on.
class AnalyticsJournal
{
public:
    static AnalyticsJournal& instance();
    // Switches the journal on. The key is not written anywhere.
    void init(const std::string& apiKey);
    void shutdown();
    bool isOn() const { return m_on; }
    // The journal file; "" uses analytics_events.jsonl in the documents directory.
    void setPath(const std::string& path) { m_path = path; }
    std::string path() const;
    // Appends {"time":...,"event":...} (and "param":{key:value}); false when off, unwritable
    // (a link, a FIFO or anything but a regular file in its place is not written to) or given a
    // text that is not UTF-8 (said on stderr).
    bool logEvent(const std::string& event);
    bool logEventWithParam(const std::string& event, const std::string& key, const std::string& value);

private:
    bool append(const std::string& line);
    bool m_on = false;
    std::string m_path;
    std::string m_refusedPath; // named in the log once already
};

// Links: only http, https and mailto addresses without control characters or spaces.
bool IsOpenableUrl(const std::string& url);
// Starts the desktop's opener with the address as one argument (never through a shell).
// False when the address is refused or the opener cannot be started.
bool OpenUrl(const std::string& url);
// Replaces how links and mail drafts are handed to desktop programs (tests; the argument vector
// is what would be started).
using UrlLauncher = std::function<bool(const std::vector<std::string>& argv)>;
void SetUrlLauncher(UrlLauncher launcher);

// "mailto:RECIPIENT?subject=...&body=..." with every part encoded.
std::string BuildMailtoUrl(const std::string& subject, const std::string& body, const std::string& recipient);

// The full path of an executable file: name itself when it holds a "/", else the first match
// in the directories of PATH; "" when there is none.
std::string FindProgram(const std::string& name);
// Runs a program found on PATH with these arguments (never through a shell) and gives what it
// wrote to standard output (at most 64 KB). False when it cannot start, fails, or takes longer
// than timeoutMs (it is then killed).
bool CaptureOutput(const std::vector<std::string>& args, int timeoutMs, std::string* out);

// How a mail draft reaches the user: their mail program, or, when the desktop names no program
// for mailto: addresses, a mailto: address opened in the web browser; or no way at all.
enum class MailRoute
{
    MailProgram, // xdg-email, with a mailto: handler set (xdg-mime)
    Browser,     // the first program of $BROWSER found on PATH, else x-www-browser
    None,
};
struct MailHandOver
{
    MailRoute route = MailRoute::None;
    std::string browser; // the browser's path for MailRoute::Browser
};
MailHandOver FindMailRoute();
// The program and arguments that hand the draft over by that route; empty for MailRoute::None
// and for a recipient that is empty, holds a space or control character, or starts with "-"
// (it would be read as an option).
std::vector<std::string> MailCommand(const MailHandOver& how, const std::string& subject,
                                     const std::string& body, const std::string& recipient);
// True when a mail draft can be handed to a program on this desktop.
bool CanSendEmail();
// Hands the draft to the mail program or the browser; false (and a line on standard error)
// when neither exists or the program cannot be started.
bool SendEmail(const std::string& subject, const std::string& body, const std::string& recipient);

// The share page address: the dialog URL with the game's share query (which the library
// hands over percent-encoded as a whole) split into its fields and each value encoded.
std::string BuildShareUrl(const std::string& dialogUrl, const std::string& encodedQuery);
bool SendShare(const std::string& encodedQuery);

// Registers the host methods the desktop and the browser answer alike: the version and build
// strings, a fresh identifier and the analytics journal. Each host registers its own others.
void RegisterSharedHostMethods();

} // namespace host
