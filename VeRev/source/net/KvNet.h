// Small network helpers: the reachability query through the host, the URL encoder, the
// check that keeps every file a server names inside the download folder, and the log line
// for network failures (which never shows a URL's query, where keys travel).
#pragma once

#include <string>
#include <vector>

// Non-zero when the host reports the network (the maker's server) as reachable; 0 when
// the host has no such method. The host argument is not passed on: the host knows the
// server from the build settings.
int CheckReachability(const char* host);

// Newly allocated copy of text (free it with free()): letters, digits and & ' , - . / : = ? _ ~
// stay, every other byte becomes "%" and two lower-case hexadecimal digits. Null gives "".
char* KvUrlEncode(const char* text);

// Percent-encoding, the one encoder and decoder of the game and its hosts: ASCII letters and
// digits stay, and so do the marks of the set; every other byte becomes "%" and two hexadecimal
// digits.
enum class eKvPercentSet
{
    Url,       // & ' , - . / : = ? _ ~ stay, lower-case digits: a whole text (KvUrlEncode)
    Component, // - . _ ~ stay (the unreserved marks of URIs), upper-case digits: one value
};
std::string KvPercentEncode(const std::string& text, eKvPercentSet set);
// Undoes the escapes ("%" and two hexadecimal digits in either case) and reads '+' as a space;
// a "%" not followed by two hexadecimal digits stays as it is.
std::string KvPercentDecode(const std::string& text);

// Names of files in the download folder that no download may write or delete (the saved
// game and its copies). A name ending in '*' stands for every name that begins with the
// rest ("error_*": the numbered copies of rejected files). The game sets them at start-up;
// main thread only.
void KvSetProtectedDownloadNames(const std::vector<std::string>& names);
const std::vector<std::string>& KvGetProtectedDownloadNames();

// True when relative, a path a server gave, stays inside the folder it is joined to: not
// empty, not absolute, no empty, "." or ".." component, at most 255 characters, and not one
// of the protected names. Otherwise false with the reason.
bool KvIsSafeDownloadPath(const std::string& relative, std::string* reason = nullptr);

// The URL without its query and fragment, for log lines.
std::string KvRedactUrl(const std::string& url);

// One line to the library log and to standard error ("tilequill: ..."). Main thread only.
void KvNetReport(const char* format, ...) __attribute__((format(printf, 1, 2)));
