// Desktop implementations of the host services. POSIX only: getaddrinfo, uname, fork/exec.

#include "DesktopServices.h"

#include "KvBuildSettings.h"
#include "KvHostBridge.h"
#include "KvLog.h"
#include "net/KvNet.h"
#include "engine/FileUtils.h"

#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <fstream>
#include <random>
#include <chrono>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace host
{

// Answers the game's questions about the machine it runs on and hands links, mail and shares to
// other programs. A link or mail is first checked and turned into an argument vector, then passed
// to one replaceable launcher, by default a detached process; a share is rebuilt into a link and
// takes the same path. Analytics events go as JSON lines into a local journal, which drops them
// until it has been switched on. Probes that find nothing answer with an empty string, false or a
// fixed fallback such as this model name. At start-up some of these services are registered by
// name and signature with the host bridge.
static const char* kDefaultModel = "Linux PC";

bool SplitServerAddress(const std::string& url, std::string* host, std::string* port)
{
    std::string defaultPort;
    size_t start = 0;
    if (url.compare(0, 7, "http://") == 0)
    {
        start = 7;
        defaultPort = "80";
    }
    else if (url.compare(0, 8, "https://") == 0)
    {
        start = 8;
        defaultPort = "443";
    }
    else
    {
        return false;
    }
    // The authority ends at the first "/", "?" or "#", so a colon or "@" later in the path or
    // query is not taken for a port or user name.
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The last "@" ends the user part: "user:pw@host:81" leaves "host:81", and the colon in the
    // user part no longer counts.
    size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority = authority.substr(at + 1);
    std::string name, rest;
    // An IPv6 address has colons of its own, so it is read up to its closing bracket; rest then
    // holds what follows it, either nothing or ":port".
    if (!authority.empty() && authority[0] == '[')
    {
        size_t close = authority.find(']');
        if (close == std::string::npos)
            return false;
        name = authority.substr(1, close - 1);
        rest = authority.substr(close + 1);
    }
    else
    {
        size_t colon = authority.find(':');
        name = authority.substr(0, colon);
        rest = colon == std::string::npos ? "" : authority.substr(colon);
    }
    std::string number = defaultPort;
    if (!rest.empty())
    {
        // One colon and one to five digits. The length limit also keeps strtol far from overflow;
        // a lone ":" is refused rather than given the default port.
        if (rest[0] != ':' || rest.size() < 2 || rest.size() > 6 ||
            rest.find_first_not_of("0123456789", 1) != std::string::npos)
            return false;
        long value = std::strtol(rest.c_str() + 1, nullptr, 10);
        if (value < 1 || value > 65535)
            return false;
        // The digits are kept as written, so ":0080" passes the range check as 80 and comes back
        // as "0080".
        number = rest.substr(1);
    }
    if (name.empty())
        return false;
    if (host)
        *host = name;
    if (port)
        *port = number;
    return true;
}

// Tells early whether a download is worth starting, without blocking the frame loop. False means
// the address is empty, malformed or a numeric one with no route; true promises no answer from the
// server, only that nothing local rules it out.
bool ServerReachable(const std::string& baseUrl)
{
    std::string host, port;
    if (baseUrl.empty() || !SplitServerAddress(baseUrl, &host, &port))
        return false;
    struct addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    // With numeric flags getaddrinfo only parses text. A host name makes it fail at once instead
    // of asking a resolver, and that failure is what returns true below.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    struct addrinfo* list = nullptr;
    // A host name is not looked up here: a resolver can take seconds to answer, and this
    // runs on the frame loop. The transfer looks it up on the HTTP worker, and a name that
    // does not resolve fails the download as an unreachable server does.
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &list) != 0)
        return true;
    // One address with a route is enough, so the loop stops at the first. A socket that can't be
    // made, for instance because the address family is missing, just passes to the next entry.
    bool routed = false;
    for (struct addrinfo* it = list; it && !routed; it = it->ai_next)
    {
        // Connecting a datagram socket only asks the routing table; no packet is sent.
        int fd = ::socket(it->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        routed = ::connect(fd, it->ai_addr, it->ai_addrlen) == 0;
        ::close(fd);
    }
    ::freeaddrinfo(list);
    return routed;
}

// Takes the territory from a locale name: "pt_BR.UTF-8" gives "BR", "de_DE@euro" gives "DE". "C",
// "en" and null give "", and so does a territory that is not two letters, such as the "419" of
// "es_419".
std::string CountryFromLocale(const char* locale)
{
    if (!locale)
        return "";
    // language[_TERRITORY][.codeset][@modifier]
    const char* underscore = std::strchr(locale, '_');
    if (!underscore)
        return "";
    std::string country;
    for (const char* p = underscore + 1; *p && *p != '.' && *p != '@'; ++p)
        country += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    if (country.size() != 2 || !std::isalpha(static_cast<unsigned char>(country[0])) ||
        !std::isalpha(static_cast<unsigned char>(country[1])))
        return "";
    return country;
}

// Follows the usual locale precedence. The first variable that is set and not empty decides, even
// when it names no country: LC_ALL=C gives "" although LANG may be "de_DE.UTF-8".
std::string CountryCode()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(name);
        if (value && *value)
            return CountryFromLocale(value);
    }
    return "";
}

// Reduces a kernel release to three numbers, with 0 for what is absent: "6.8.0-45-generic" gives
// "6.8.0", "6.1-rc3" gives "6.1.0", and null or text without a leading digit gives "0.0.0".
std::string VersionFromKernelRelease(const char* release)
{
    long parts[3] = {0, 0, 0};
    const char* p = release ? release : "";
    for (int i = 0; i < 3; ++i)
    {
        // Checked before strtol, which would otherwise accept leading spaces or a sign; parts
        // therefore never go negative.
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            break;
        char* end = nullptr;
        parts[i] = std::strtol(p, &end, 10);
        p = end;
        if (*p != '.')
            break;
        ++p;
    }
    // Room for three 19-digit numbers, two dots and the terminator, 60 bytes, so even values
    // strtol has clamped are not cut.
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%ld.%ld.%ld", parts[0], parts[1], parts[2]);
    return buf;
}

std::string OSVersionString()
{
    struct utsname info;
    if (::uname(&info) != 0)
        return VersionFromKernelRelease("");
    return VersionFromKernelRelease(info.release);
}

// Builds a random GUID from four 32-bit draws, each spread over four bytes, lowest byte first. Six
// bits are then overwritten, leaving 122 random ones; the third group always starts with 4 and the
// fourth with 8, 9, a or b.
std::string GenerateGuid()
{
    std::random_device device;
    unsigned char bytes[16];
    for (int i = 0; i < 16; i += 4)
    {
        unsigned int r = device();
        for (int k = 0; k < 4; ++k)
            bytes[i + k] = static_cast<unsigned char>(r >> (8 * k));
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    // 32 hex digits, four dashes and the terminator.
    char out[37];
    std::snprintf(out, sizeof(out), "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return out;
}

// Turns the raw text of a firmware file into a name fit to show: first line, trimmed, control
// characters removed, at most 63 bytes. Returns "" for blank text and for the filler some makers
// leave in the field, so the caller can try its next source.
std::string CleanProductName(const std::string& text)
{
    std::string line = text.substr(0, text.find_first_of("\r\n"));
    size_t first = line.find_first_not_of(" \t");
    size_t last = line.find_last_not_of(" \t");
    line = first == std::string::npos ? "" : line.substr(first, last - first + 1);
    std::string clean;
    // Device tree strings end with a NUL byte, which would otherwise stay inside the std::string.
    // Bytes from 0x80 up are kept, so UTF-8 names survive.
    for (char c : line)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
            clean += c;
    // The placeholders are compared in lower case because firmware spells them in varying case;
    // the name itself is returned with its own capitals.
    std::string lower;
    for (char c : clean)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const char* const kPlaceholders[] = {
        "to be filled by o.e.m.", "system product name", "default string", "not applicable", "none", "n/a"};
    for (const char* placeholder : kPlaceholders)
        if (lower == placeholder)
            return "";
    return clean.substr(0, 63);
}

// Asks the DMI product name first, as found on PCs, then the device tree model, as found on many
// ARM boards. A file that is missing or cleans to "" passes the turn on, and the default name ends
// the search.
std::string MachineModel()
{
    static const char* const kSources[] = {
        "/sys/class/dmi/id/product_name",
        "/sys/firmware/devicetree/base/model",
    };
    for (const char* source : kSources)
    {
        std::ifstream in(source, std::ios::binary);
        if (!in)
            continue;
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string name = CleanProductName(text);
        if (!name.empty())
            return name;
    }
    return kDefaultModel;
}

// ---- analytics journal ----------------------------------------------------------------

AnalyticsJournal& AnalyticsJournal::instance()
{
    // Built on first use and shared by every caller, so the on state and the path already
    // complained about last for the whole run.
    static AnalyticsJournal journal;
    return journal;
}

// Only opens the gate for events. The key is ignored because events go to a local file, not to a
// service.
void AnalyticsJournal::init(const std::string& /*apiKey*/)
{
    m_on = true;
}

void AnalyticsJournal::shutdown()
{
    m_on = false;
}

// A path set on the object wins; otherwise the journal lies in the writable folder, looked up
// again on each call.
std::string AnalyticsJournal::path() const
{
    if (!m_path.empty())
        return m_path;
    return eng::FileUtils::getInstance()->getWritablePath() + "analytics_events.jsonl";
}

// Opens, writes and closes the file for each line, so no descriptor stays open between events.
// True means the whole line was written and close reported no error.
bool AnalyticsJournal::append(const std::string& line)
{
    if (!m_on)
        return false;
    // Appended without following a link or waiting on a FIFO, to a regular file of its own;
    // a journal that cannot be written is named once a run.
    const std::string file = path();
    std::string why;
    const int fd = eng::FileUtils::openForAppend(file, &why);
    bool ok = fd >= 0;
    if (ok)
    {
        const ssize_t put = ::write(fd, line.data(), line.size());
        ok = put == static_cast<ssize_t>(line.size());
        // errno is read here, before close can replace it. A count of zero or more that falls
        // short sets no errno, hence the fixed text.
        if (!ok)
            why = put < 0 ? std::strerror(errno) : "a short write (the disk is full)";
        ok = ::close(fd) == 0 && ok;
    }
    // Remembers the path rather than a flag: repeated failures on one file are reported once,
    // while a different file that fails gets its own report.
    if (!ok && file != m_refusedPath)
    {
        m_refusedPath = file;
        KvReport("analytics events are not written to %s: %s", file.c_str(), why.c_str());
    }
    return ok;
}

// One journal line, {"time":...,"event":...} with "param":{key:value} when key is given. The
// writer refuses a text that is not UTF-8, so every line stays valid JSON: false then.
static bool journalLine(const std::string& event, const std::string* key, const std::string* value,
                        std::string* line)
{
    // Each step runs only if the one before succeeded, and the line is handed over at the very
    // end, so a refused text leaves the caller's string untouched. With event "start", key "level"
    // and value "3" the line reads {"time":...,"event":"start","param":{"level":"3"}}. When key is
    // given, value must be too.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                      rapidjson::kWriteValidateEncodingFlag>
        writer(buffer);
    auto text = [&writer](const std::string& s)
    { return writer.String(s.data(), static_cast<rapidjson::SizeType>(s.size())); };
    bool ok = writer.StartObject() && writer.Key("time") &&
              writer.Int64(static_cast<int64_t>(std::time(nullptr))) && writer.Key("event") && text(event);
    if (ok && key)
        ok = writer.Key("param") && writer.StartObject() && text(*key) && text(*value) && writer.EndObject();
    ok = ok && writer.EndObject();
    if (!ok)
    {
        std::fprintf(stderr, "tilequill: an analytics event was not journaled: its text is not UTF-8\n");
        return false;
    }
    line->assign(buffer.GetString(), buffer.GetSize());
    *line += '\n';
    return true;
}

// The gate is tested before the line is built, so events sent while the journal is off cost
// nothing and print no message about bad text.
bool AnalyticsJournal::logEvent(const std::string& event)
{
    std::string line;
    return m_on && journalLine(event, nullptr, nullptr, &line) && append(line);
}

bool AnalyticsJournal::logEventWithParam(const std::string& event, const std::string& key,
                                         const std::string& value)
{
    std::string line;
    return m_on && journalLine(event, &key, &value, &line) && append(line);
}

// ---- links ------------------------------------------------------------------------------

static bool startsWithNoCase(const std::string& text, const char* prefix)
{
    size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// The gate for whatever OpenUrl hands to the desktop. It refuses spaces and control characters
// anywhere, any scheme but http, https and mailto (a file: address or a bare path, for example),
// and a web address with nothing after the slashes.
bool IsOpenableUrl(const std::string& url)
{
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F)
            return false;
    if (startsWithNoCase(url, "http://"))
        return url.size() > 7;
    if (startsWithNoCase(url, "https://"))
        return url.size() > 8;
    return startsWithNoCase(url, "mailto:");
}

// The null-terminated argument vector of exec, pointing into args (which must outlive it). It
// is made before fork: after fork the child makes only async-signal-safe calls.
static std::vector<char*> execArguments(const std::vector<std::string>& args)
{
    // The strings are not copied, only pointed to. exec takes non-const pointers for historical
    // reasons but does not write through them, which is why the const_cast is acceptable. The
    // closing nullptr marks the end for exec.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Double fork so the opener is neither waited for nor left as a zombie; execvp takes the
// address as a single argument, so nothing in it is ever interpreted by a shell.
static bool spawnDetached(const std::vector<std::string>& args)
{
    if (args.empty())
        return false;
    std::vector<char*> argv = execArguments(args);
    // The middle child exits at once, so the wait below is short, and the grandchild is adopted
    // and reaped elsewhere. The result tells only whether both forks worked: a failed exec ends
    // the grandchild with 127, which nobody here collects.
    pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild == 0)
        {
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    // A signal can interrupt waitpid; without the retry status would keep its 0 and read as
    // success, and the child would stay a zombie.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Holds the one launcher that links and mail share. Being a function-local static it is ready
// whenever it is first asked for, even during the start-up of other statics.
static UrlLauncher& launcher()
{
    static UrlLauncher s_launcher = spawnDetached;
    return s_launcher;
}

// Replaces how programs are started, for links and mail alike, so a test can look at the arguments
// without opening anything. An empty function restores the detached process.
void SetUrlLauncher(UrlLauncher l)
{
    launcher() = l ? std::move(l) : UrlLauncher(spawnDetached);
}

bool OpenUrl(const std::string& url)
{
    if (!IsOpenableUrl(url))
    {
        // The message leaves the address out, as it may hold control characters.
        std::fprintf(stderr, "tilequill: refused to open a link that is not http, https or mailto\n");
        return false;
    }
    return launcher()({"xdg-open", url});
}

// A value inside a link: every byte outside the unreserved marks of URIs is escaped.
static std::string encodeComponent(const std::string& text)
{
    return KvPercentEncode(text, eKvPercentSet::Component);
}

// Builds a mailto address whose parts can't run into each other: subject "A & B" becomes
// "A%20%26%20B", so its "&" does not begin a new field.
std::string BuildMailtoUrl(const std::string& subject, const std::string& body, const std::string& recipient)
{
    // The address part keeps "@"; everything that could start a query or fragment is encoded.
    std::string to;
    // The last "@" separates mailbox and domain; an earlier one belongs to the mailbox and is
    // encoded.
    size_t at = recipient.rfind('@');
    if (at == std::string::npos)
        to = encodeComponent(recipient);
    else
        to = encodeComponent(recipient.substr(0, at)) + "@" + encodeComponent(recipient.substr(at + 1));
    return "mailto:" + to + "?subject=" + encodeComponent(subject) + "&body=" + encodeComponent(body);
}

// ---- mail ---------------------------------------------------------------------------------

std::string FindProgram(const std::string& name)
{
    auto executable = [](const std::string& path)
    {
        struct stat st;
        // The regular-file test matters because folders commonly carry the execute bit too and
        // would pass access alone.
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
    };
    if (name.empty())
        return "";
    if (name.find('/') != std::string::npos)
        return executable(name) ? name : "";
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    // With "/usr/bin::/bin" the entries are "/usr/bin", an empty one and "/bin". For the last one
    // end is the length of the string, so start moves beyond it and the loop stops.
    while (start <= dirs.size())
    {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        // An empty entry would mean the current folder: never searched.
        if (end > start)
        {
            std::string candidate = dirs.substr(start, end - start) + "/" + name;
            if (executable(candidate))
                return candidate;
        }
        start = end + 1;
    }
    return "";
}

// Runs a program and collects its standard output, blocking the caller meanwhile. It succeeds only
// if the program exits by itself with status 0 before the time is up; out is cleared first, so
// after a failure it is empty. At most 64 KiB is kept.
bool CaptureOutput(const std::vector<std::string>& args, int timeoutMs, std::string* out)
{
    const size_t kMaxOutput = 64 * 1024;
    if (out)
        out->clear();
    if (args.empty())
        return false;
    // Looked up before the fork, since the search allocates memory, which the child must not do.
    // The child can then use execv with a full path, while argv[0] stays the name the caller gave.
    const std::string program = FindProgram(args[0]);
    if (program.empty())
        return false;
    std::vector<char*> argv = execArguments(args);
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    pid_t child = ::fork();
    if (child < 0)
    {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (child == 0)
    {
        // The child gets no input and its complaints are dropped, so it can't read the game's
        // terminal or write on it; only standard output reaches the pipe.
        int null = ::open("/dev/null", O_RDWR);
        if (null >= 0)
        {
            ::dup2(null, 0);
            ::dup2(null, 2);
        }
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string text;
    bool timedOut = false;
    // A fixed end on the steady clock: interrupted polls and output arriving in small pieces do
    // not extend the time, and a change of the system clock does not matter.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true)
    {
        // Rounded up: a wait cut to whole milliseconds would end the time short of its end.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
        {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
        {
            timedOut = ready == 0;
            break;
        }
        char buffer[4096];
        ssize_t n = ::read(fds[0], buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means that every writing end of the pipe is closed, the normal end of the output.
        if (n <= 0)
            break;
        // Output over the limit is still read and thrown away. If reading stopped, the child would
        // block on a full pipe and never exit.
        if (text.size() < kMaxOutput)
            text.append(buffer, std::min(static_cast<size_t>(n), kMaxOutput - text.size()));
    }
    ::close(fds[0]);
    // Must come before the wait below, which has no time limit of its own.
    if (timedOut)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    if (out)
        *out = text;
    return true;
}

static std::string trimmed(const std::string& text)
{
    // Narrows the half-open range [a, b) from both ends. For blank text a meets b, which gives "".
    size_t a = 0, b = text.size();
    while (a < b && std::isspace(static_cast<unsigned char>(text[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1])))
        --b;
    return text.substr(a, b - a);
}

// The web browser for a mailto: address: the first entry of $BROWSER that names a program
// (entries with arguments or "%s" are skipped: nothing from the environment is ever split into
// a command), then the system's default graphical browser.
static std::string findBrowser()
{
    const char* env = std::getenv("BROWSER");
    std::string list = env ? env : "";
    size_t start = 0;
    while (start < list.size())
    {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string entry = list.substr(start, end - start);
        bool plain = !entry.empty() && entry.find('%') == std::string::npos;
        for (unsigned char c : entry)
            if (std::isspace(c) || std::iscntrl(c))
                plain = false;
        // With BROWSER="foo %s:bar" the first entry is skipped for its space and "%", and "bar" is
        // looked up. An entry that is plain but not installed also passes the turn to the next.
        if (plain)
        {
            std::string program = FindProgram(entry);
            if (!program.empty())
                return program;
        }
        start = end + 1;
    }
    return FindProgram("x-www-browser");
}

// Decides who gets a mail, preferring a mail program over a browser. It asks the system afresh on
// each call and may block for up to the two seconds allowed to xdg-mime.
MailHandOver FindMailRoute()
{
    MailHandOver how;
    std::string handler;
    // Having xdg-email installed is not enough: a handler for mailto must be registered too. The
    // output is trimmed because an answer of just a newline means there is none.
    if (!FindProgram("xdg-email").empty() &&
        CaptureOutput({"xdg-mime", "query", "default", "x-scheme-handler/mailto"}, 2000, &handler) &&
        !trimmed(handler).empty())
    {
        how.route = MailRoute::MailProgram;
        return how;
    }
    how.browser = findBrowser();
    if (!how.browser.empty())
        how.route = MailRoute::Browser;
    return how;
}

// Builds the arguments for the chosen route without starting anything. An empty result means there
// is nothing to run, either for want of a route or because the recipient is unusable.
std::vector<std::string> MailCommand(const MailHandOver& how, const std::string& subject,
                                     const std::string& body, const std::string& recipient)
{
    // xdg-email gets the recipient as a bare argument, so one beginning with "-" would be read as
    // an option.
    if (recipient.empty() || recipient[0] == '-')
        return {};
    for (unsigned char c : recipient)
        if (c <= 0x20 || c == 0x7F)
            return {};
    switch (how.route)
    {
    case MailRoute::MailProgram:
        return {"xdg-email", "--utf8", "--subject", subject, "--body", body, recipient};
    case MailRoute::Browser:
        return {how.browser, BuildMailtoUrl(subject, body, recipient)};
    case MailRoute::None:
        break;
    }
    return {};
}

bool CanSendEmail()
{
    return FindMailRoute().route != MailRoute::None;
}

// Finds the route, builds the command and starts it. True means the launcher accepted the command;
// whether the player then sends the mail is not known here.
bool SendEmail(const std::string& subject, const std::string& body, const std::string& recipient)
{
    const MailHandOver how = FindMailRoute();
    const std::vector<std::string> command = MailCommand(how, subject, body, recipient);
    if (command.empty())
    {
        // An empty command has two causes, and the route tells them apart: with a route found, it
        // must have been the recipient that was refused.
        std::fprintf(stderr, "tilequill: the support mail was not sent: %s\n",
                     how.route == MailRoute::None ? "no mail program or web browser is set up"
                                                  : "the support address is missing or not an address");
        return false;
    }
    if (!launcher()(command))
    {
        std::fprintf(stderr, "tilequill: the support mail was not sent: %s could not be started\n",
                     command[0].c_str());
        return false;
    }
    return true;
}

std::string BuildShareUrl(const std::string& dialogUrl, const std::string& encodedQuery)
{
    // The query arrives as "display=touch&app_id=...&redirect_uri=...&link=..." encoded as
    // one piece, its values unencoded, so a value may itself hold "&" or "=" (the redirect
    // address has a query of its own). Split only where a known field begins.
    static const char* const kFields[] = {"display", "app_id", "redirect_uri", "link",
                                          "picture", "name",   "description"};
    std::string query = KvPercentDecode(encodedQuery);
    std::vector<std::pair<std::string, std::string>> fields;
    size_t pos = 0;
    auto fieldAt = [&](size_t at) -> const char*
    {
        for (const char* f : kFields)
        {
            size_t n = std::strlen(f);
            // The "=" must follow directly, so "linked=" is not taken for "link". The index can
            // reach the string's length at most, where std::string yields a NUL.
            if (query.compare(at, n, f) == 0 && at + n < query.size() + 1 && query[at + n] == '=')
                return f;
        }
        return nullptr;
    };
    while (pos < query.size())
    {
        const char* field = fieldAt(pos);
        size_t valueStart = field ? pos + std::strlen(field) + 1 : pos;
        size_t end = valueStart;
        while (true)
        {
            // Moves from one "&" to the next until a known field follows or the text ends.
            end = query.find('&', end);
            if (end == std::string::npos || fieldAt(end + 1))
                break;
            ++end;
        }
        std::string value =
            query.substr(valueStart, end == std::string::npos ? std::string::npos : end - valueStart);
        // Text at the start that belongs to no known field is dropped.
        if (field)
            fields.emplace_back(field, value);
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    std::string url = dialogUrl;
    // A dialog address that already has a query is continued with "&"; otherwise the first field
    // opens one with "?".
    char sep = url.find('?') == std::string::npos ? '?' : '&';
    for (const auto& f : fields)
    {
        url += sep;
        url += f.first + "=" + encodeComponent(f.second);
        sep = '&';
    }
    return url;
}

// The finished address goes through OpenUrl, so the checks on links apply to shares as well.
bool SendShare(const std::string& encodedQuery)
{
    return OpenUrl(BuildShareUrl(KvSettingShareDialogURL(), encodedQuery));
}

// Makes the version, GUID and analytics calls available to the game by name. The signature strings
// must agree with the lambdas, which index their arguments without checking how many came: a[2]
// relies on a signature with three strings.
void RegisterSharedHostMethods()
{
    using Args = std::vector<std::string>;
    // The empty value returned by methods whose signature has no result; the outcome of logging an
    // event is therefore not passed back to the game.
    const auto none = [] { return SKvHostValue(); };
    struct Entry
    {
        const char* name;
        const char* signature;
        CKvHostBridge::Method method;
    };
    const Entry table[] = {
        {"GetVersionString", KV_SIG_S_V, [](const Args&) { return SKvHostValue::Str(KvSettingVersion()); }},
        {"GetBuildString", KV_SIG_S_V, [](const Args&) { return SKvHostValue::Str(KvSettingBuild()); }},
        {"GenerateGUID", KV_SIG_S_V, [](const Args&) { return SKvHostValue::Str(GenerateGuid()); }},
        {"InitAnalytics", KV_SIG_V_S,
         [none](const Args& a)
         {
             AnalyticsJournal::instance().init(a[0]);
             return none();
         }},
        {"LogEvent", KV_SIG_V_S,
         [none](const Args& a)
         {
             AnalyticsJournal::instance().logEvent(a[0]);
             return none();
         }},
        {"LogEventWithParam", KV_SIG_V_SSS,
         [none](const Args& a)
         {
             AnalyticsJournal::instance().logEventWithParam(a[0], a[1], a[2]);
             return none();
         }},
    };
    for (const Entry& e : table)
        CKvHostBridge::RegisterStaticMethod(KV_HOST_HELPER_CLASS, e.name, e.signature, e.method);
}

} // namespace host
