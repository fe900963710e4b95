// tq_servertool: the maker's tool for the reference content server (server/). It writes
// status files and support files and checks them, reading every line with the game's own
// readers (source/server/ServerFiles.h), so nothing reaches a player that the game would
// read differently from what the maker meant.

#include "server/ServerFiles.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// Scripts can branch on these, and kUsage repeats the numbers by hand, so the two must change
// together. Besides refused input, kExitRefused is what check and check-support return when they
// could read the file but found something to report in it.
constexpr int kExitOk = 0;
constexpr int kExitRefused = 1;
constexpr int kExitFile = 2;
constexpr int kExitUsage = 64;

// The option names, the 4.0.0 default and the exit codes are written out here apart from the code
// that parses them, so a change in one of the Command functions needs the same change in this
// text.
const char* kUsage =
    "Usage: tq_servertool COMMAND ...\n"
    "\n"
    "The maker's tool for the Tilequill content server. Every line is read back with the\n"
    "game's own reader; a line the game would read differently is refused.\n"
    "\n"
    "  status --out FILE [--root DIR] LINE-OPTION...\n"
    "      writes a status file (status/status.php of the server tree), one line per option,\n"
    "      in the order given:\n"
    "        --news NUMBER,PICTURE,FOLDER            news picture without a link\n"
    "        --link-news NUMBER,PICTURE,FOLDER,LINK  news picture that opens LINK\n"
    "        --software forced|optional,BUILD        lowest build allowed / offered an update\n"
    "        --os-forced MAJOR.MINOR.REVISION,BUILD  forced build from that system version on\n"
    "        --os-optional MAJOR.MINOR.REVISION,BUILD\n"
    "        --data BUILD,TEXT,TEXT,TEXT             data build number\n"
    "      With --root DIR (the served folder) every news picture must exist there.\n"
    "\n"
    "  check FILE [--root DIR] [--os MAJOR.MINOR.REVISION] [--build N] [--data-build N]\n"
    "      reads a status file as a device with that system version, application build and\n"
    "      data build would (default 4.0.0, 0, 0) and prints what it sees; exit code 1 when a\n"
    "      line is ignored or refused.\n"
    "\n"
    "  grant ROOT TRACKING-ID [--coins N] [--add-coins N] [--analytics 0|1]\n"
    "      writes ROOT/support_files/TRACKING-ID.txt: the player's help screen sets their coins\n"
    "      to N, or adds N, once. The tracking id is the one in the player's support mail.\n"
    "\n"
    "  check-support FILE\n"
    "      prints what a support file grants.\n"
    "\n"
    "Exit codes: 0 done, 1 refused, 2 a file could not be read or written, 64 bad usage.\n";

// Returns the whole file as raw bytes, zero bytes included, because CommandCheck looks for those.
// On failure *out is left as it was and *why holds the reason.
bool ReadFile(const std::string& path, std::string* out, std::string* why)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        *why = std::strerror(errno);
        return false;
    }
    std::stringstream s;
    s << in.rdbuf();
    // Only the input stream is tested. For an empty file the insertion above sets the fail bit on
    // s, not the bad bit on in, so an empty file is read successfully as an empty string.
    if (in.bad())
    {
        *why = "read error";
        return false;
    }
    *out = s.str();
    return true;
}

// Writes the whole file through a side file renamed over it, so the server never serves a
// half-written one.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* why)
{
    std::error_code ec;
    fs::path target(path);
    // A bare name such as "status.txt" has no parent part, and there is then no folder to create.
    // For a folder that already exists create_directories reports no error, so ec stays clear.
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);
    if (ec)
    {
        *why = "cannot create " + target.parent_path().string() + ": " + ec.message();
        return false;
    }
    // The side file sits in the same folder as the target because rename cannot move a file from
    // one file system to another.
    std::string side = path + ".tmp";
    FILE* f = std::fopen(side.c_str(), "wb");
    if (!f)
    {
        *why = std::strerror(errno);
        return false;
    }
    // Each step makes its call first and only then combines the result with ok, so a failed write
    // still goes on to fclose and the handle is not leaked. A full disk may show up only at the
    // flush, the sync or the close, which is why all of their results count.
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fflush(f) == 0 && ok;
    // The bytes are forced to disk before the rename. Otherwise a crash could leave the final name
    // pointing at a file whose contents were never stored.
    ok = ::fsync(fileno(f)) == 0 && ok;
    // Kept here because fclose may overwrite errno.
    int error = errno;
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
    {
        *why = std::strerror(error ? error : errno);
        std::remove(side.c_str());
        return false;
    }
    // rename replaces an existing target in one step, so a reader opening the path gets either the
    // old file or the new one. Up to this point the old file has not been touched, and a failure
    // leaves it in place.
    if (std::rename(side.c_str(), path.c_str()) != 0)
    {
        *why = std::strerror(errno);
        std::remove(side.c_str());
        return false;
    }
    return true;
}

// Returns at most the given number of parts, and fewer when commas are missing, so callers must
// check the size before indexing. With 4 parts, "1,a.png,top,page?x,y" gives "1", "a.png", "top"
// and "page?x,y"; with 3, the last part would be "top,page?x,y".
std::vector<std::string> SplitCommas(const std::string& text, size_t parts)
{
    // The last part keeps any further commas (a link may hold them).
    std::vector<std::string> out;
    size_t start = 0;
    while (out.size() + 1 < parts)
    {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            break;
        out.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    out.push_back(text.substr(start));
    return out;
}

// Accepts a decimal number that fills the whole text and lies between low and high, both included.
// On failure *out is not written. Leading white space and a plus sign pass, since strtol allows
// them.
bool ParseInt(const std::string& text, long low, long high, int* out)
{
    // strtol turns an empty text into 0 with end already at the terminator, which the test below
    // would take for a valid zero.
    if (text.empty())
        return false;
    // strtol sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would make a good number fail.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // The end test turns down trailing characters, as in "12x". The range is compared as long,
    // before the cast, so a number too large for int is rejected instead of being cut down.
    if (errno != 0 || *end != '\0' || v < low || v > high)
        return false;
    *out = static_cast<int>(v);
    return true;
}

bool ParseVersion(const std::string& text, int* major, int* minor, int* revision)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return parts.size() == 3 && ParseInt(parts[0], 0, INT_MAX, major) &&
           ParseInt(parts[1], 0, INT_MAX, minor) && ParseInt(parts[2], 0, INT_MAX, revision);
}

// Builds the status line of one option and checks that the game reads it back as meant.
bool MakeStatusLine(const std::string& option, const std::string& value, std::string* line, std::string* why)
{
    // want holds what the maker asked for, taken straight from the option's value. The line is
    // built beside it from the same fields, then parsed by the game's reader into got, and the two
    // are compared. A new option therefore has to fill both want and *line, and needs a case in
    // the switch below.
    SStatusLine want;
    if (option == "--news" || option == "--link-news")
    {
        bool link = option == "--link-news";
        std::vector<std::string> p = SplitCommas(value, link ? 4 : 3);
        // ParseInt runs only once the part count is right, so p[0] is never taken from a wrongly
        // split value.
        if (p.size() != (link ? 4u : 3u) || !ParseInt(p[0], INT_MIN, INT_MAX, &want.number))
        {
            *why = link ? "needs NUMBER,PICTURE,FOLDER,LINK" : "needs NUMBER,PICTURE,FOLDER";
            return false;
        }
        want.key = link ? SStatusLine::kLinkNews : SStatusLine::kNews;
        want.picture = p[1];
        // The comparison below is against the folder as the reader gives it, so the wanted one is
        // put into trimmed form here, while the line keeps the folder as it was typed.
        want.folder = TrimServerFolder(p[2]);
        if (link)
            want.link = p[3];
        *line = (link ? "link_news," : "news,") + p[0] + "," + p[1] + "," + p[2] + (link ? "," + p[3] : "");
    }
    else if (option == "--software")
    {
        std::vector<std::string> p = SplitCommas(value, 2);
        if (p.size() != 2 || (p[0] != "forced" && p[0] != "optional") ||
            !ParseInt(p[1], INT_MIN, INT_MAX, &want.build))
        {
            *why = "needs forced,BUILD or optional,BUILD";
            return false;
        }
        want.key = SStatusLine::kSoftware;
        want.forced = p[0] == "forced";
        *line = "software," + p[0] + "," + p[1];
    }
    else if (option == "--os-forced" || option == "--os-optional")
    {
        bool forced = option == "--os-forced";
        std::vector<std::string> p = SplitCommas(value, 2);
        if (p.size() != 2 || !ParseVersion(p[0], &want.major, &want.minor, &want.revision) ||
            !ParseInt(p[1], INT_MIN, INT_MAX, &want.build))
        {
            *why = "needs MAJOR.MINOR.REVISION,BUILD";
            return false;
        }
        // The version's dots become commas in the file, and its numbers are written from their
        // parsed values: "04.1.0,120" with --os-forced becomes "os_forced,4,1,0,120". The build is
        // copied as typed.
        want.key = forced ? SStatusLine::kOSForced : SStatusLine::kOSOptional;
        *line = std::string(forced ? "os_forced," : "os_optional,") + std::to_string(want.major) + "," +
                std::to_string(want.minor) + "," + std::to_string(want.revision) + "," + p[1];
    }
    else if (option == "--data")
    {
        std::vector<std::string> p = SplitCommas(value, 4);
        if (p.size() != 4 || !ParseInt(p[0], INT_MIN, INT_MAX, &want.build))
        {
            *why = "needs BUILD,TEXT,TEXT,TEXT";
            return false;
        }
        want.key = SStatusLine::kData;
        for (int i = 0; i < 3; ++i)
            want.texts[i] = p[static_cast<size_t>(i) + 1];
        *line = "data," + p[0] + "," + p[1] + "," + p[2] + "," + p[3];
    }
    else
    {
        *why = "is not a status line option";
        return false;
    }

    // CommandStatus joins the lines with line feeds, so a break inside a value would turn one
    // option into two lines of the file. It is caught before the reader, which is meant to be
    // given a single line.
    if (line->find_first_of("\r\n") != std::string::npos)
    {
        *why = "holds a line break";
        return false;
    }
    SStatusLine got = ReadStatusLine(*line);
    if (!got.readable)
    {
        *why = "the game " + std::string(got.refused ? "refuses it: " : "cannot read it: ") + got.problem;
        return false;
    }
    // Only the fields that belong to the wanted key are compared. For --news the link is compared
    // too, with want.link never filled in, so a plain news line that came back with a link would
    // be refused.
    bool same = got.key == want.key;
    switch (want.key)
    {
    case SStatusLine::kNews:
    case SStatusLine::kLinkNews:
        same = same && got.number == want.number && got.picture == want.picture &&
               got.folder == want.folder && got.link == want.link;
        break;
    case SStatusLine::kSoftware:
        same = same && got.forced == want.forced && got.build == want.build;
        break;
    case SStatusLine::kOSForced:
    case SStatusLine::kOSOptional:
        same = same && got.major == want.major && got.minor == want.minor && got.revision == want.revision &&
               got.build == want.build;
        break;
    case SStatusLine::kData:
        same = same && got.build == want.build && got.texts[0] == want.texts[0] &&
               got.texts[1] == want.texts[1] && got.texts[2] == want.texts[2];
        break;
    // Cannot be reached with the options above: each branch that gets this far has set a known
    // key.
    case SStatusLine::kUnknown:
        break;
    }
    if (!same)
    {
        *why =
            "the game would read it differently (a comma, an apostrophe or white space inside a field, or a "
            "field longer than 255 characters)";
        return false;
    }
    return true;
}

// Checks that a news picture exists in the served folder and is small enough to download.
bool CheckPicture(const std::string& root, const std::string& picture, std::string* why)
{
    // The picture is looked up under the name ServerLocalPart makes of it, not the name as written
    // in the line.
    fs::path path = fs::path(root) / ServerLocalPart(picture);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
    {
        *why = "the picture " + path.string() + " does not exist";
        return false;
    }
    // On an error file_size returns the largest value its type can hold, so a file whose size
    // cannot be read is also turned down here. A picture of exactly the limit passes.
    if (fs::file_size(path, ec) > kMaxNewsPictureBytes)
    {
        *why = "the picture " + path.string() + " is larger than " + std::to_string(kMaxNewsPictureBytes) +
               " bytes";
        return false;
    }
    return true;
}

// Parses all the options first, then checks the set as a whole, and writes last. Any refusal on
// the way leaves an existing output file as it was.
int CommandStatus(int argc, char** argv)
{
    std::string out, root;
    std::vector<std::string> lines;
    std::vector<std::string> pictures;
    // argv[1] is the command, so the options start at 2 and are taken in pairs of name and value.
    // If --out or --root is repeated, the last one counts.
    for (int i = 2; i < argc; i += 2)
    {
        std::string option = argv[i];
        if (i + 1 >= argc)
        {
            std::fprintf(stderr, "tq_servertool: %s needs a value\n", option.c_str());
            return kExitUsage;
        }
        std::string value = argv[i + 1];
        if (option == "--out")
        {
            out = value;
            continue;
        }
        if (option == "--root")
        {
            root = value;
            continue;
        }
        std::string line, why;
        if (!MakeStatusLine(option, value, &line, &why))
        {
            std::fprintf(stderr, "tq_servertool: refused %s %s: %s\n", option.c_str(), value.c_str(),
                         why.c_str());
            // An unknown option is a usage error, while a known option with a bad value is a
            // refusal. The two are told apart by the exact words MakeStatusLine puts in why, so
            // that text must stay the same in both places.
            return option.rfind("--", 0) == 0 && why == "is not a status line option" ? kExitUsage
                                                                                      : kExitRefused;
        }
        lines.push_back(line);
        // The picture name is taken from the line as the game reads it, so the later check looks
        // for the name the game would ask for.
        if (option == "--news" || option == "--link-news")
            pictures.push_back(ReadStatusLine(line).picture);
    }
    if (out.empty() || lines.empty())
    {
        std::fputs("tq_servertool: status needs --out FILE and at least one line option (see --help)\n",
                   stderr);
        return kExitUsage;
    }
    if (pictures.size() > kMaxNewsPicturesPerCheck)
    {
        std::fprintf(stderr,
                     "tq_servertool: refused: %zu news lines; the game fetches only the last %zu a check\n",
                     pictures.size(), kMaxNewsPicturesPerCheck);
        return kExitRefused;
    }
    // Done after the loop so that --root may stand anywhere among the options. Without it, no
    // picture is looked up.
    for (const std::string& picture : pictures)
    {
        std::string why;
        if (!root.empty() && !CheckPicture(root, picture, &why))
        {
            std::fprintf(stderr, "tq_servertool: refused: %s\n", why.c_str());
            return kExitRefused;
        }
    }
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    // The same limit as in CommandCheck, with a file of exactly that size allowed, so what status
    // writes does not fail there on size.
    if (text.size() > kMaxServerTextFileBytes)
    {
        std::fprintf(stderr, "tq_servertool: refused: the file would be larger than %zu bytes\n",
                     kMaxServerTextFileBytes);
        return kExitRefused;
    }
    std::string why;
    if (!WriteFileAtomically(out, text, &why))
    {
        std::fprintf(stderr, "tq_servertool: cannot write %s: %s\n", out.c_str(), why.c_str());
        return kExitFile;
    }
    std::printf("wrote %s (%zu lines)\n", out.c_str(), lines.size());
    return kExitOk;
}

// Examines the file twice: line by line, to report what each line means or why it is passed over,
// then as a whole through ApplyStatusText, to show where the device ends up. Findings do not stop
// the run; they clear the clean flag, so one run lists them all.
int CommandCheck(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fputs("tq_servertool: check needs a FILE\n", stderr);
        return kExitUsage;
    }
    std::string file = argv[2], root;
    SStatusDevice device;
    device.osMajor = 4;
    // Declared before the options are read because --data-build sets the data build the device
    // starts with, and ApplyStatusText then works on top of it.
    SStatusState state;
    for (int i = 3; i < argc; i += 2)
    {
        std::string option = argv[i];
        // With the value missing, ok starts out false whichever option it is, and the empty text
        // only serves the error message.
        std::string value = i + 1 < argc ? argv[i + 1] : "";
        bool ok = i + 1 < argc;
        if (option == "--root")
            root = value;
        else if (option == "--os")
            ok = ok && ParseVersion(value, &device.osMajor, &device.osMinor, &device.osRevision);
        else if (option == "--build")
            ok = ok && ParseInt(value, INT_MIN, INT_MAX, &device.applicationBuild);
        else if (option == "--data-build")
            ok = ok && ParseInt(value, INT_MIN, INT_MAX, &state.dataBuild);
        else
            ok = false;
        if (!ok)
        {
            std::fprintf(stderr, "tq_servertool: check: bad option %s %s\n", option.c_str(), value.c_str());
            return kExitUsage;
        }
    }
    std::string text, why;
    if (!ReadFile(file, &text, &why))
    {
        std::fprintf(stderr, "tq_servertool: cannot read %s: %s\n", file.c_str(), why.c_str());
        return kExitFile;
    }
    bool clean = true;
    if (text.size() > kMaxServerTextFileBytes)
    {
        std::printf("the file is larger than %zu bytes: the game fails its download\n",
                    kMaxServerTextFileBytes);
        clean = false;
    }
    // Searching for a char covers the string's full length, so zero bytes are found like any
    // other.
    if (text.find('\0') != std::string::npos)
    {
        std::printf("the file holds a zero byte: the game reads nothing after it\n");
        clean = false;
    }
    int number = 0;
    for (const std::string& line : SplitServerLines(text.data(), text.size()))
    {
        ++number;
        SStatusLine got = ReadStatusLine(line);
        // Tested before readable so that a line with an unknown key is shown in full, while a
        // known key with bad fields gets the reader's own explanation.
        if (got.key == SStatusLine::kUnknown)
        {
            std::printf("line %d: ignored (no known key): %s\n", number, line.c_str());
            clean = false;
            continue;
        }
        if (!got.readable)
        {
            std::printf("line %d: %s: %s\n", number, got.refused ? "refused" : "ignored",
                        got.problem.c_str());
            clean = false;
            continue;
        }
        switch (got.key)
        {
        case SStatusLine::kNews:
        case SStatusLine::kLinkNews:
            std::printf("line %d: news %d: %s into %s/%s%s\n", number, got.number, got.picture.c_str(),
                        got.folder.c_str(), got.key == SStatusLine::kLinkNews ? ", opens " : "",
                        got.link.c_str());
            // A missing or oversized picture is reported on a second line with the same number,
            // and the check goes on with the next line.
            if (!root.empty() && !CheckPicture(root, got.picture, &why))
            {
                std::printf("line %d: %s\n", number, why.c_str());
                clean = false;
            }
            break;
        case SStatusLine::kSoftware:
            std::printf("line %d: %s build %d\n", number, got.forced ? "forced" : "optional", got.build);
            break;
        case SStatusLine::kOSForced:
        case SStatusLine::kOSOptional:
            std::printf("line %d: %s build %d from system %d.%d.%d on\n", number,
                        got.key == SStatusLine::kOSForced ? "forced" : "optional", got.build, got.major,
                        got.minor, got.revision);
            break;
        case SStatusLine::kData:
            std::printf("line %d: data build %d\n", number, got.build);
            break;
        case SStatusLine::kUnknown:
            break;
        }
    }
    // The outcome is computed from the raw text, not from the lines parsed above, so the summary
    // includes whatever the game's code does across lines. Without --data-build, --build and --os
    // it describes a 4.0.0 device with builds of 0.
    SStatusOutcome outcome;
    ApplyStatusText(text.data(), text.size(), device, state, outcome);
    std::printf(
        "on system %d.%d.%d with build %d: forced %d.%d.%d build %d, optional %d.%d.%d build %d, data build "
        "%d, news %d (%s)\n",
        device.osMajor, device.osMinor, device.osRevision, device.applicationBuild, state.forcedMajor,
        state.forcedMinor, state.forcedRevision, state.forcedBuild, state.optionalMajor, state.optionalMinor,
        state.optionalRevision, state.optionalBuild, state.dataBuild, state.newsNumber,
        state.hasNewsLink ? "with a link" : (state.hasNews ? "picture" : "none"));
    // CommandStatus refuses to write such a file; here it is only reported, since the file may
    // have been made by other means.
    if (outcome.picturesLeftOut > 0)
    {
        std::printf("%zu news lines beyond the last %zu are never fetched: a check takes only those\n",
                    outcome.picturesLeftOut, kMaxNewsPicturesPerCheck);
        clean = false;
    }
    return clean ? kExitOk : kExitRefused;
}

// A tracking id as the game makes it: 32 upper-case hexadecimal digits (hyphens and lower
// case, as in a mail, are accepted and normalised).
bool NormaliseTrackingId(const std::string& text, std::string* out)
{
    std::string id;
    for (char c : text)
    {
        // Hyphens are dropped wherever they stand, so an id written as 8-4-4-4-12 digits, 36
        // characters long, comes out as the plain 32.
        if (c == '-')
            continue;
        // The cast is needed because isxdigit and toupper are undefined for negative values, which
        // a plain char can have for bytes above 127. As nothing but hexadecimal digits gets
        // through, the id cannot add a folder or a dot to the file name CommandGrant builds from
        // it.
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
        id += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (id.size() != 32)
        return false;
    *out = id;
    return true;
}

// Builds the support text and the state it should produce side by side, has the game's code apply
// the text, and writes the file only if both states agree. The file replaces any earlier one for
// the same id; grants are not merged.
int CommandGrant(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fputs("tq_servertool: grant needs ROOT and TRACKING-ID (see --help)\n", stderr);
        return kExitUsage;
    }
    std::string root = argv[2], id;
    if (!NormaliseTrackingId(argv[3], &id))
    {
        std::fprintf(stderr, "tq_servertool: refused: \"%s\" is not a tracking id (32 hexadecimal digits)\n",
                     argv[3]);
        return kExitRefused;
    }
    std::string text;
    SSupportState want;
    for (int i = 4; i < argc; i += 2)
    {
        std::string option = argv[i];
        if (i + 1 >= argc)
        {
            std::fprintf(stderr, "tq_servertool: %s needs a value\n", option.c_str());
            return kExitUsage;
        }
        int value = 0;
        std::string raw = argv[i + 1];
        // The number is parsed inside the condition, so a bad one falls through to the branches
        // below. "--coins -5" matches none of the first three and ends as a refusal with the
        // allowed range, while "--analytics 2" goes on to the last branch and ends as bad usage.
        if (option == "--coins" && ParseInt(raw, 0, kMaxSupportCoins, &value))
        {
            // Written from the parsed value, so "007" goes into the file as "coins,7".
            text += "coins," + std::to_string(value) + "\n";
            want.coins = value;
        }
        else if (option == "--add-coins" && ParseInt(raw, -kMaxSupportCoins, kMaxSupportCoins, &value))
        {
            // A repeated option adds a second line to the text, while want keeps only the last
            // value. The comparison after the loop decides whether that is accepted.
            text += "add_coins," + std::to_string(value) + "\n";
            want.addedCoins = value;
        }
        else if (option == "--analytics" && (raw == "0" || raw == "1"))
        {
            text += "analytics," + raw + "\n";
            want.analyticsSet = true;
            want.analyticsOn = raw == "1";
        }
        else if (option == "--coins" || option == "--add-coins")
        {
            // The lower bound is printed in two pieces, a sign and a number: nothing and 0 for
            // --coins, a minus and kMaxSupportCoins for --add-coins.
            std::fprintf(stderr, "tq_servertool: refused %s %s: needs a whole number from %s%d to %d\n",
                         option.c_str(), raw.c_str(), option == "--coins" ? "" : "-",
                         option == "--coins" ? 0 : kMaxSupportCoins, kMaxSupportCoins);
            return kExitRefused;
        }
        else
        {
            std::fprintf(stderr, "tq_servertool: grant: bad option %s %s\n", option.c_str(), raw.c_str());
            return kExitUsage;
        }
    }
    // Each accepted option adds a line, so an empty text means that none was given.
    if (text.empty())
    {
        std::fputs("tq_servertool: grant needs --coins, --add-coins or --analytics\n", stderr);
        return kExitUsage;
    }
    // The whole text is applied at once, as the effect of several lines together is what counts.
    // Options that were not given keep their starting values in want, so a line with an unexpected
    // side effect would also show up as a difference.
    SSupportState got;
    ApplySupportText(text.data(), text.size(), got);
    if (got.coins != want.coins || got.addedCoins != want.addedCoins ||
        got.analyticsSet != want.analyticsSet || got.analyticsOn != want.analyticsOn)
    {
        std::fputs("tq_servertool: refused: the game would read the support file differently\n", stderr);
        return kExitRefused;
    }
    // The support_files folder need not exist beforehand; WriteFileAtomically creates it.
    std::string path = (fs::path(root) / "support_files" / (id + ".txt")).string();
    std::string why;
    if (!WriteFileAtomically(path, text, &why))
    {
        std::fprintf(stderr, "tq_servertool: cannot write %s: %s\n", path.c_str(), why.c_str());
        return kExitFile;
    }
    std::printf("wrote %s\n", path.c_str());
    return kExitOk;
}

int CommandCheckSupport(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fputs("tq_servertool: check-support needs a FILE\n", stderr);
        return kExitUsage;
    }
    std::string text, why;
    if (!ReadFile(argv[2], &text, &why))
    {
        std::fprintf(stderr, "tq_servertool: cannot read %s: %s\n", argv[2], why.c_str());
        return kExitFile;
    }
    // A file over the size limit makes the exit code 1 even when each of its lines reads well.
    bool clean = text.size() <= kMaxServerTextFileBytes;
    int number = 0;
    for (const std::string& line : SplitServerLines(text.data(), text.size()))
    {
        ++number;
        SSupportLine got = ReadSupportLine(line);
        // A clamped line still takes effect with its value held to the range, but it counts as a
        // finding because the player would get something other than what the line says.
        if (got.key == SSupportLine::kUnknown || !got.readable || got.clamped)
        {
            std::printf("line %d: %s: %s\n", number, got.clamped ? "held to the coin range" : "ignored",
                        line.c_str());
            clean = false;
        }
    }
    // As in CommandCheck, the totals come from applying the whole text, so they show the combined
    // effect of the lines, with ignored ones left to the game's own code.
    SSupportState state;
    ApplySupportText(text.data(), text.size(), state);
    std::printf("coins set to %d, coins added %d, analytics %s\n", state.coins, state.addedCoins,
                state.analyticsSet ? (state.analyticsOn ? "on" : "off") : "unchanged");
    return clean ? kExitOk : kExitRefused;
}

} // namespace

int main(int argc, char** argv)
{
    // The count is tested first because argv[1] is a null pointer when no command is given, and
    // strcmp must not see it. Help that was asked for goes to stdout with code 0; the same text
    // for a missing command goes to stderr with code 64.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)
    {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? kExitUsage : kExitOk;
    }
    std::string command = argv[1];
    if (command == "status")
        return CommandStatus(argc, argv);
    if (command == "check")
        return CommandCheck(argc, argv);
    if (command == "grant")
        return CommandGrant(argc, argv);
    if (command == "check-support")
        return CommandCheckSupport(argc, argv);
    std::fprintf(stderr, "tq_servertool: unknown command \"%s\" (try --help)\n", command.c_str());
    return kExitUsage;
}
