// Readers of the status and support files. Each line is read the way the C formats of the
// grammar read it ("news,%d,%[^','],%s" and the rest): %d skips white space and takes a
// signed number, %[^','] takes one or more characters up to a comma or an apostrophe, %s
// skips white space and takes one or more characters up to the next white space. Unlike
// the C functions, a text longer than 255 characters is cut there (and reading goes on
// after it), and a number that overflows counts as unreadable.

#include "server/ServerFiles.h"

#include "KvUtils.h"
#include "net/KvNet.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

namespace
{

// Turns the body of a server file into state: SplitServerLines cuts it into lines, ReadStatusLine
// or ReadSupportLine parses each one, and ApplyStatusText or ApplySupportText folds the result
// into the caller's struct. LineScanner is the parser they share, a cursor over one line whose
// steps are chained with &&, so the first step that fails ends the chain. A news line that parses
// must also pass CheckNewsPaths before it counts. Order matters when applying, since later lines
// can overwrite earlier ones, while data builds and pictures are settled after the last line.
class LineScanner
{
public:
    // Keeps a pointer into the line, not a copy, so the string must outlive the scanner and stay
    // unchanged.
    explicit LineScanner(const std::string& line) : m_p(line.c_str()) {}

    // The cursor moves only on a full match; strncmp stops at the line's end, so a short line is
    // not overrun.
    bool Literal(const char* text)
    {
        size_t n = std::strlen(text);
        if (std::strncmp(m_p, text, n) != 0)
            return false;
        m_p += n;
        return true;
    }

    // On failure out is untouched and the cursor stays before the sign or digits, though skipped
    // white space remains skipped.
    bool Number(int* out)
    {
        while (*m_p && std::isspace(static_cast<unsigned char>(*m_p)))
            ++m_p;
        const char* p = m_p;
        bool negative = false;
        // Either sign is consumed, but only a minus sets the flag; a second sign, as in "+-5",
        // then fails the digit test.
        if (*p == '+' || *p == '-')
            negative = *p++ == '-';
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            return false;
        long long value = 0;
        for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        {
            value = value * 10 + (*p - '0');
            // One past INT_MAX is let through so that -2147483648 can be built; the range test
            // after the sign rejects the positive 2147483648. Stopping here also keeps a long run
            // of digits from overflowing value.
            if (value > static_cast<long long>(INT_MAX) + 1)
                return false;
        }
        if (negative)
            value = -value;
        if (value > INT_MAX || value < INT_MIN)
            return false;
        *out = static_cast<int>(value);
        m_p = p;
        return true;
    }

    // One or more characters up to a comma or an apostrophe.
    bool Field(std::string* out)
    {
        // The comma is left unread, so each Field in a chain is followed by Literal(","). An
        // apostrophe ends the text too, and that Literal then fails.
        const char* start = m_p;
        while (*m_p && *m_p != ',' && *m_p != '\'')
            ++m_p;
        return Take(start, out);
    }

    // One or more characters up to white space, after skipping white space.
    bool Word(std::string* out)
    {
        while (*m_p && std::isspace(static_cast<unsigned char>(*m_p)))
            ++m_p;
        const char* start = m_p;
        while (*m_p && !std::isspace(static_cast<unsigned char>(*m_p)))
            ++m_p;
        return Take(start, out);
    }

private:
    // The caller has already moved the cursor past the whole text, so of 300 characters 255 are
    // stored and the other 45 are dropped, not read as the next value.
    bool Take(const char* start, std::string* out)
    {
        size_t n = static_cast<size_t>(m_p - start);
        if (n == 0)
            return false;
        out->assign(start, std::min(n, kServerTextSize - 1));
        return true;
    }

    const char* m_p;
};

bool StartsWith(const std::string& line, const char* key)
{
    return line.compare(0, std::strlen(key), key) == 0;
}

// Checks the picture and folder of a news line; on refusal says why.
bool CheckNewsPaths(SStatusLine& line)
{
    std::string why;
    // Only this copy loses the query; line.picture keeps it and is passed on as the server named
    // it.
    std::string local = ServerLocalPart(line.picture);
    if (!IsSafeServerPath(local, &why))
    {
        line.problem = "the picture path \"" + line.picture + "\" is refused: " + why;
        return false;
    }
    if (!IsSafeServerFolder(line.folder, &why))
    {
        line.problem = "the folder \"" + line.folder + "\" is refused: " + why;
        return false;
    }
    // Stored back without the slash because this function and ApplyStatusText both add their own
    // "/" when joining.
    line.folder = TrimServerFolder(line.folder);
    std::string name = local.substr(local.rfind('/') == std::string::npos ? 0 : local.rfind('/') + 1);
    // The joined path is where the picture lands, so it is checked too: "news/a.png" with folder
    // "pics" gives "pics/a.png".
    if (!KvIsSafeDownloadPath(line.folder + "/" + name, &why))
    {
        line.problem = "the picture's place \"" + line.folder + "/" + name + "\" is refused: " + why;
        return false;
    }
    return true;
}

// Reports through clamped whether the value changed: 2000000000 becomes 999999999 with clamped
// true.
int ClampCoins(int value, int low, bool* clamped)
{
    int held = KvClamp(value, low, kMaxSupportCoins);
    *clamped = held != value;
    return held;
}

} // namespace

std::vector<std::string> SplitServerLines(const char* data, size_t size)
{
    std::vector<std::string> lines;
    if (!data)
        return lines;
    // strnlen stops at size, so data needs no terminating zero.
    std::string text(data, strnlen(data, size));
    // One separator serves the whole body: "a\nb\r\nc" gives the two lines "a\nb" and "c".
    const char* separator = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    size_t step = std::strlen(separator);
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        // Empty lines are dropped here, so the line numbers in refusal reports count only
        // non-empty lines.
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + step;
    }
    return lines;
}

std::string ServerLocalPart(const std::string& path)
{
    size_t cut = path.find_first_of("?#");
    return cut == std::string::npos ? path : path.substr(0, cut);
}

// Removes one slash at most: "pics//" becomes "pics/".
std::string TrimServerFolder(const std::string& folder)
{
    if (!folder.empty() && folder.back() == '/')
        return folder.substr(0, folder.size() - 1);
    return folder;
}

bool IsSafeServerPath(const std::string& path, std::string* reason)
{
    return KvIsSafeDownloadPath(path, reason);
}

bool IsSafeServerFolder(const std::string& folder, std::string* reason)
{
    return KvIsSafeDownloadPath(TrimServerFolder(folder), reason);
}

// Check readable before using the values, since a chain that fails midway leaves the earlier ones
// filled in. An unrecognised key gives kUnknown with no problem text.
SStatusLine ReadStatusLine(const std::string& text)
{
    SStatusLine line;
    LineScanner scan(text);
    if (StartsWith(text, "news,"))
    {
        line.key = SStatusLine::kNews;
        // The folder is the last value, so Word reads it up to white space, commas included; in
        // link_news a comma must end it, hence Field there.
        line.readable = scan.Literal("news,") && scan.Number(&line.number) && scan.Literal(",") &&
                        scan.Field(&line.picture) && scan.Literal(",") && scan.Word(&line.folder);
        if (!line.readable)
            line.problem = "expected news,NUMBER,PICTURE,FOLDER";
    }
    else if (StartsWith(text, "link_news,"))
    {
        line.key = SStatusLine::kLinkNews;
        line.readable = scan.Literal("link_news,") && scan.Number(&line.number) && scan.Literal(",") &&
                        scan.Field(&line.picture) && scan.Literal(",") && scan.Field(&line.folder) &&
                        scan.Literal(",") && scan.Word(&line.link);
        if (!line.readable)
            line.problem = "expected link_news,NUMBER,PICTURE,FOLDER,LINK";
    }
    else if (StartsWith(text, "software,"))
    {
        line.key = SStatusLine::kSoftware;
        // The word is looked for anywhere in the line and decides which literal must match, so
        // "software,optional,5 forced" is unreadable, not optional.
        line.forced = text.find("forced") != std::string::npos;
        line.readable =
            scan.Literal(line.forced ? "software,forced," : "software,optional,") && scan.Number(&line.build);
        if (!line.readable)
            line.problem =
                line.forced ? "expected software,forced,BUILD" : "expected software,optional,BUILD";
    }
    else if (StartsWith(text, "os_forced,") || StartsWith(text, "os_optional,"))
    {
        bool forced = StartsWith(text, "os_forced,");
        line.key = forced ? SStatusLine::kOSForced : SStatusLine::kOSOptional;
        line.readable = scan.Literal(forced ? "os_forced," : "os_optional,") && scan.Number(&line.major) &&
                        scan.Literal(",") && scan.Number(&line.minor) && scan.Literal(",") &&
                        scan.Number(&line.revision) && scan.Literal(",") && scan.Number(&line.build);
        if (!line.readable)
            line.problem = std::string("expected ") + (forced ? "os_forced" : "os_optional") +
                           ",MAJOR,MINOR,REVISION,BUILD";
    }
    else if (StartsWith(text, "data,"))
    {
        line.key = SStatusLine::kData;
        // The build alone decides whether the line is readable; missing texts do not spoil it.
        line.readable = scan.Literal("data,") && scan.Number(&line.build);
        if (line.readable)
        {
            // The texts are read as far as they go; the game does not use them.
            (void)(scan.Literal(",") && scan.Field(&line.texts[0]) && scan.Literal(",") &&
                   scan.Field(&line.texts[1]) && scan.Literal(",") && scan.Word(&line.texts[2]));
        }
        else
        {
            line.problem = "expected data,BUILD,TEXT,TEXT,TEXT";
        }
    }
    // Runs only on lines that parsed. Setting refused as well as clearing readable lets
    // ApplyStatusText report these, while lines that failed to parse are skipped silently.
    if (line.readable && (line.key == SStatusLine::kNews || line.key == SStatusLine::kLinkNews) &&
        !CheckNewsPaths(line))
    {
        line.readable = false;
        line.refused = true;
    }
    return line;
}

void ApplyStatusText(const char* data, size_t size, const SStatusDevice& device, SStatusState& state,
                     SStatusOutcome& outcome)
{
    // News is cleared on every call, so a file without a news line ends the news. The other values
    // keep the caller's seed until a line changes them, and newsLink has meaning only while
    // hasNewsLink is true.
    state.newsNumber = 0;
    state.hasNews = false;
    state.hasNewsLink = false;
    bool haveCandidate = false;
    int candidate = 0;
    int lineNumber = 0;
    for (const std::string& text : SplitServerLines(data, size))
    {
        ++lineNumber;
        SStatusLine line = ReadStatusLine(text);
        // Must come before the readable test, because a refused line is also unreadable and would
        // be skipped unreported.
        if (line.refused)
            outcome.refused.push_back("line " + std::to_string(lineNumber) + ": " + line.problem);
        if (!line.readable)
            continue;
        switch (line.key)
        {
        case SStatusLine::kNews:
        case SStatusLine::kLinkNews:
            // Each news line replaces the one before, so at most one of the two flags is true and
            // the last line decides.
            state.newsNumber = line.number;
            state.hasNews = line.key == SStatusLine::kNews;
            state.hasNewsLink = line.key == SStatusLine::kLinkNews;
            if (state.hasNewsLink)
                state.newsLink = line.link;
            outcome.pictures.push_back({line.number, line.picture, line.folder});
            break;
        case SStatusLine::kSoftware:
            (line.forced ? state.forcedBuild : state.optionalBuild) = line.build;
            break;
        case SStatusLine::kOSForced:
        case SStatusLine::kOSOptional:
            // The device version goes first, and a result of zero or more lets the line count. It
            // writes the same build fields as a software line, so whichever comes later wins.
            if (KvCompareVersions(device.osMajor, device.osMinor, device.osRevision, line.major, line.minor,
                                  line.revision) >= 0)
            {
                bool forced = line.key == SStatusLine::kOSForced;
                (forced ? state.forcedMajor : state.optionalMajor) = line.major;
                (forced ? state.forcedMinor : state.optionalMinor) = line.minor;
                (forced ? state.forcedRevision : state.optionalRevision) = line.revision;
                (forced ? state.forcedBuild : state.optionalBuild) = line.build;
            }
            break;
        case SStatusLine::kData:
            // forcedBuild is the value reached so far, so order counts: for application build 10,
            // "software,forced,12" before "data,5" blocks it, but after it does not. Among
            // accepted lines the highest build wins.
            if (device.applicationBuild >= state.forcedBuild && line.build > state.dataBuild &&
                (!haveCandidate || line.build > candidate))
            {
                candidate = line.build;
                haveCandidate = true;
            }
            break;
        case SStatusLine::kUnknown:
            break;
        }
    }
    if (haveCandidate)
        state.dataBuild = candidate;

    // Where each picture lands: its folder and the file name of its server path.
    auto place = [](const SNewsPicture& picture)
    {
        // Must form the name as CheckNewsPaths does, or duplicates would be judged by a different
        // path from the one checked.
        const std::string local = ServerLocalPart(picture.picture);
        const size_t slash = local.rfind('/');
        return picture.folder + "/" + (slash == std::string::npos ? local : local.substr(slash + 1));
    };
    // From the last line back: the first time a place is seen is its last line.
    std::vector<SNewsPicture> kept;
    std::vector<std::string> places;
    // With places A, B, C, D, E, A the walk keeps A, E, D and C, leaves B out and skips the first
    // A as seen, so the result is C, D, E, A with picturesLeftOut raised by 1.
    for (auto it = outcome.pictures.rbegin(); it != outcome.pictures.rend(); ++it)
    {
        const std::string where = place(*it);
        bool seen = false;
        for (const std::string& p : places)
            seen = seen || p == where;
        // Tested before the cap, so a repeat of a kept picture is not counted as left out.
        if (seen)
            continue;
        if (kept.size() == kMaxNewsPicturesPerCheck)
        {
            ++outcome.picturesLeftOut;
            continue;
        }
        places.push_back(where);
        // Inserting at the front undoes the backward walk and restores line order.
        kept.insert(kept.begin(), *it);
    }
    outcome.pictures = std::move(kept);
}

SSupportLine ReadSupportLine(const std::string& text)
{
    SSupportLine line;
    LineScanner scan(text);
    if (StartsWith(text, "coins,"))
    {
        line.key = SSupportLine::kCoins;
        line.readable = scan.Literal("coins,") && scan.Number(&line.value);
        // A clamped line stays readable; the flag only tells the caller that the value was
        // changed.
        if (line.readable)
            line.value = ClampCoins(line.value, 0, &line.clamped);
    }
    else if (StartsWith(text, "add_coins,"))
    {
        line.key = SSupportLine::kAddCoins;
        line.readable = scan.Literal("add_coins,") && scan.Number(&line.value);
        // The lower bound is negative here, so a line may take coins away, whereas a coins line
        // stops at 0.
        if (line.readable)
            line.value = ClampCoins(line.value, -kMaxSupportCoins, &line.clamped);
    }
    else if (StartsWith(text, "analytics,"))
    {
        line.key = SSupportLine::kAnalytics;
        line.readable = scan.Literal("analytics,") && scan.Number(&line.value);
    }
    return line;
}

void ApplySupportText(const char* data, size_t size, SSupportState& state)
{
    // Both counts start again on every call, while the analytics fields keep their earlier values
    // unless a line sets them.
    state.coins = 0;
    state.addedCoins = 0;
    for (const std::string& text : SplitServerLines(data, size))
    {
        SSupportLine line = ReadSupportLine(text);
        if (!line.readable)
            continue;
        switch (line.key)
        {
        case SSupportLine::kCoins:
            state.coins = line.value;
            break;
        case SSupportLine::kAddCoins:
            // Replaces instead of summing: "add_coins,5" followed by "add_coins,7" gives 7.
            state.addedCoins = line.value;
            break;
        case SSupportLine::kAnalytics:
            state.analyticsSet = true;
            // Any value but 0, negative ones included, switches it on.
            state.analyticsOn = line.value != 0;
            break;
        case SSupportLine::kUnknown:
            break;
        }
    }
}
