// Command-line parsing for the desktop program: the option table, the rules between options,
// one loop that reads argv against them, and the --help text and the manual page made from
// the same table.

#include "CommandLine.h"

#include "KvBuildSettings.h"
#include "screens/SceneTable.h"

#include <cstring>
#include <iterator>

namespace
{

// Both text wrappers break at this width: appendWrapped for the option help, appendLines for the
// exit codes.
constexpr int kUsageWidth = 80; // --help fits a standard terminal
// Leaves 80 - 25 = 55 characters a line for the help text. An option's name and argument share its
// first line only when they end at least two blanks before this column.
constexpr int kHelpColumn = 25; // where the help text of an option starts
// The largest bound in the option table, 2147483647 for the seed, has exactly ten digits. Leading
// zeros count too, so an eleven-character "00000000005" is refused although its value is small.
constexpr int kMaxDigits = 10;  // no value of any option needs more

// A plain decimal number in [minValue, maxValue]: digits only, so no sign, no blanks, no junk.
bool readNumber(const char* text, long minValue, long maxValue, long& out)
{
    // A null text counts as empty and is refused along with it.
    const size_t length = text ? std::strlen(text) : 0;
    if (length == 0 || length > static_cast<size_t>(kMaxDigits))
        return false;
    long v = 0;
    for (size_t i = 0; i < length; ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return false;
        // Builds the value from the left: "768" gives 7, then 76, then 768.
        v = v * 10 + (text[i] - '0');
    }
    if (v < minValue || v > maxValue)
        return false;
    // Written only once every check has passed, so a refused text leaves the caller's value as it
    // was.
    out = v;
    return true;
}

// Reads through a long because readNumber works in one, then narrows it. maxValue must therefore
// fit an int; the largest that the table passes here is 100000000.
bool setNumber(const char* text, long minValue, long maxValue, int& out)
{
    long v = 0;
    if (!readNumber(text, minValue, maxValue, v))
        return false;
    out = static_cast<int>(v);
    return true;
}

// The true result is there for the option table: a switch has no value that could be wrong, so its
// entry can return this call directly.
bool setFlag(bool& flag)
{
    flag = true;
    return true;
}

// An empty text is refused, so "--data-dir=" is an error rather than a silent return to the
// default folder.
bool setText(const char* text, std::string& out)
{
    if (!text || !*text)
        return false;
    out = text;
    return true;
}

// "WIDTHxHEIGHT", each 64 to 16384.
bool setSize(const char* text, HostOptions& out)
{
    // Splits at the first x of either case: "1024x768" gives "1024" and "768". A second x ends up
    // in the height, where readNumber refuses it as no digit. The text must not be null, which
    // holds because ParseHostOptions finds a value before it applies an option that takes one.
    const char* x = std::strpbrk(text, "xX");
    if (!x)
        return false;
    // readNumber reads up to the terminating zero, so the width needs a copy that ends before the
    // x. The height already ends with the text itself.
    const std::string first(text, x);
    long w = 0, h = 0;
    if (!readNumber(first.c_str(), 64, 16384, w) || !readNumber(x + 1, 64, 16384, h))
        return false;
    // Both numbers are known to be good by now, so a refused size never leaves a new width beside
    // an old height.
    out.windowWidth = static_cast<int>(w);
    out.windowHeight = static_cast<int>(h);
    return true;
}

// "CATEGORY:LEVEL": a category number or name (letters in any case, digits, spaces, '_' and
// '-'), a level from 1 to 60. The game checks both against its content once it is loaded.
bool setLevel(const char* text, HostOptions& out)
{
    // Splits at the last colon: "movies:12" gives category "movies" and level 12. In "a:b:3" the
    // category would be "a:b", which the character check below refuses.
    const char* colon = std::strrchr(text, ':');
    // The category must have from 1 to 32 characters; a text that begins with the colon has none.
    if (!colon || colon == text || colon - text > 32)
        return false;
    const std::string category(text, colon);
    for (char c : category)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
              c == '-' || c == ' '))
            return false;
    long level = 0;
    if (!readNumber(colon + 1, 1, 60, level))
        return false;
    out.levelCategory = category;
    out.level = static_cast<int>(level);
    return true;
}

// Zero is a valid seed, so the number alone could not tell "--seed 0" from no seed at all; hasSeed
// records that one was given.
bool setSeed(const char* text, HostOptions& out)
{
    if (!readNumber(text, 0, 2147483647L, out.seed))
        return false;
    out.hasSeed = true;
    return true;
}

// One entry per option: its name, the name of its argument (null for a switch), its help, what a
// good value looks like, and the function that checks and stores it. The order here is the order
// in --help and the manual page. Backticks in the help mark code: plainText drops them and
// roffLine turns them into bold. An entry with an argument needs the fourth field too, because the
// error for a refused value is built from it; a switch can leave it null since its function cannot
// fail.
const std::vector<HostOption> kOptions = {
    {"--data-dir", "DIR",
     "keep the saved game, the log and the analytics journal in DIR (default `$XDG_DATA_HOME/tilequill/`, "
     "else `~/.local/share/tilequill/`)",
     "a directory", [](const char* v, HostOptions& o) { return setText(v, o.dataDir); }},
    {"--window", "WIDTHxHEIGHT",
     "window size in points, any shape, 64 to 16384 each (default: portrait 3:4, about 80 % of the display "
     "height, at most 768 by 1024); a size the display cannot show, or above 4096 by 4096 headless, is "
     "scaled down to fit",
     "WIDTHxHEIGHT (64 to 16384 each)", [](const char* v, HostOptions& o) { return setSize(v, o); }},
    {"--fullscreen", nullptr, "start in full screen; F11 toggles it", nullptr,
     [](const char*, HostOptions& o) { return setFlag(o.fullscreen); }},
    {"--headless", nullptr, "draw off-screen, no display needed", nullptr,
     [](const char*, HostOptions& o) { return setFlag(o.headless); }},
    {"--frames", "N", "quit after N frames", "a number of frames from 1 to 100000000",
     [](const char* v, HostOptions& o) { return setNumber(v, 1, 100000000L, o.frames); }},
    {"--screenshot", "FILE", "save a PNG of the last frame, the whole window", "a file name",
     [](const char* v, HostOptions& o) { return setText(v, o.screenshot); }},
    {"--seed", "N", "fixed random seed (0 to 2147483647), for reproducible runs",
     "a number from 0 to 2147483647", [](const char* v, HostOptions& o) { return setSeed(v, o); }},
    {"--demo", nullptr,
     "the framework showcase (buttons, the ten sprite-sheet play modes, fireworks, sounds)", nullptr,
     [](const char*, HostOptions& o) { return setFlag(o.demo); }},
    {"--level", "CAT:LEVEL",
     "open the game screen on a level with the saved game, for testing: CAT is the category number (0 daily "
     "challenge, 1 to 13) or its name in any case, as a key word or as the screen shows it (`movies`, "
     "`Actors`, `\"Food and Drink\"`, `daily`...), LEVEL counts from 1; it skips the map's checks (a locked "
     "level or category, no lives left: it says so) and spends a life only when one is left; leaving the "
     "level opens its map (the category list after the daily challenge)",
     "CATEGORY:LEVEL (a category number or name, a level from 1)",
     [](const char* v, HostOptions& o) { return setLevel(v, o); }},
    {"--puzzle", "N", "with `--level`: replay only puzzle N of the level", "a puzzle number from 1 to 5",
     [](const char* v, HostOptions& o) { return setNumber(v, 1, 5, o.puzzle); }},
    {"--tutorial", nullptr, "play the first game's lessons again on the saved game", nullptr,
     [](const char*, HostOptions& o) { return setFlag(o.tutorial); }},
    {"--autoplay", "PUZZLES",
     "the bot plays this many puzzles headless on the null backend (in a scratch data directory unless "
     "`--data-dir` is given) and prints a line per puzzle and a summary; exit code 1 when it gets stuck",
     "a number of puzzles from 1 to 1000000",
     [](const char* v, HostOptions& o) { return setNumber(v, 1, 1000000L, o.autoplay); }},
    {"--flow", nullptr,
     "with `--autoplay`: the bot plays the whole game as a player does, from the logo through the menu, the "
     "categories (unlocking them for coins, the daily challenge when it is due) and the maps (buying lives, "
     "or "
     "waiting for them on the game's clock), on a fresh saved game unless `--data-dir` is given; the first "
     "game's lessons come first",
     nullptr, [](const char*, HostOptions& o) { return setFlag(o.flow); }},
    {"--screenshot-every", "N",
     "with `--autoplay`: draw off-screen and save `tilequill_autoplay_FRAME.png` every N frames",
     "a number of frames from 1 to 100000000",
     [](const char* v, HostOptions& o) { return setNumber(v, 1, 100000000L, o.screenshotEvery); }},
    {"--server-url", "URL",
     "fetch the status file, news pictures and support files from this http or https server for this run "
     "(ahead of `TILEQUILL_SERVER_URL` and the build setting)",
     "an http:// or https:// address",
     [](const char* v, HostOptions& o) { return KvSettingIsWebURL(v) && setText(v, o.serverUrl); }},
    {"--screen", "NAME",
     "open a screen directly with the saved game, for looking at it: `logo` (what a plain start shows), "
     "`menu`, `help` (all seven help pages; closing them opens the main menu), `credits`, `category` (the "
     "category list) or `map:CAT` (the level map of category CAT, 1 to 13 or its key word such as `movies`, "
     "even a locked one)",
     "a screen name (logo, menu, help, credits, category or map:CAT with CAT 1 to 13 or a category name)",
     [](const char* v, HostOptions& o) { return FindNamedScreen(v) && setText(v, o.screen); }},
    {"--help", nullptr, "usage", nullptr, [](const char*, HostOptions& o) { return setFlag(o.help); }},
    {"--version", nullptr, "print the version and the build, then exit", nullptr,
     [](const char*, HostOptions& o) { return setFlag(o.version); }},
};

// What the exit codes mean, for --help and the manual page.
struct ExitCode
{
    // Text rather than a number, because one row can cover several codes, as the signal row does.
    const char* code;
    const char* meaning;
};
// 64, 74 and 75 follow the sysexits convention for a usage error, an input/output error and a
// temporary failure. The signal codes are 128 plus the signal's number: SIGHUP is 1, giving 129,
// and SIGTERM is 15, giving 143.
const ExitCode kExitCodes[] = {
    {"0", "ok"},
    {"1", "a failure (named on stderr)"},
    {"2", "no display"},
    {"64", "a bad option"},
    {"74", "the last save failed (named when it failed)"},
    {"75", "the game is already running with that data folder"},
    {"129, 130, 131 or 143", "stopped by SIGHUP, Ctrl+C, SIGQUIT or SIGTERM (after saving the game)"},
};

// A rule between two options, and the reason told when it is broken.
struct OptionRule
{
    // Both names must be spelled exactly as in kOptions: the parser looks them up there to learn
    // whether they were given, and counts on finding them.
    const char* option;
    const char* other;
    // Has to finish a sentence. In kNeeds it follows the other option's name directly ("--puzzle
    // needs --level to say which level"); in kConflicts it follows a colon.
    const char* reason;
};

// Options that cannot go together.
const OptionRule kConflicts[] = {
    {"--demo", "--level", "both choose what runs"},
    {"--demo", "--autoplay", "both choose what runs"},
    {"--level", "--autoplay", "both choose what runs"},
    {"--screen", "--demo", "both choose what runs"},
    {"--screen", "--level", "both choose what runs"},
    {"--screen", "--autoplay", "both choose what runs"},
    {"--screen", "--tutorial", "the lessons open the game screen"},
    {"--tutorial", "--demo", "the showcase has no lessons"},
    {"--tutorial", "--autoplay", "the bot plays its own game"},
    {"--fullscreen", "--headless", "a headless run has no window"},
    {"--fullscreen", "--autoplay", "the bot runs headless"},
};

// Options that mean something only with another.
const OptionRule kNeeds[] = {
    {"--puzzle", "--level", "to say which level"},
    {"--screenshot-every", "--autoplay", "whose frames it saves"},
    {"--flow", "--autoplay", "whose bot it sets to play"},
};

// Returns a pointer into kOptions itself, not to a copy. ParseHostOptions relies on this:
// subtracting the start of the table gives the option's index. Only the full name matches, so
// "--head" does not stand for "--headless".
const HostOption* findOption(const std::string& name)
{
    for (const HostOption& option : kOptions)
        if (name == option.name)
            return &option;
    return nullptr;
}

// A word that is an option, never the value of the one before it.
bool looksLikeOption(const char* word)
{
    // Two dashes are required, so "-5" after --seed is taken as its value and then refused as a
    // number, which gives the more useful message. A value that really begins with two dashes can
    // still be given after an equals sign, as in "--data-dir=--odd".
    return std::strncmp(word, "--", 2) == 0;
}

// The help text as --help prints it: without the README's code marks.
std::string plainText(const char* help)
{
    std::string text;
    for (const char* c = help; *c; ++c)
        if (*c != '`')
            text += *c;
    return text;
}

// Appends words to out, filling lines up to kUsageWidth from kHelpColumn on.
void appendWrapped(std::string& out, const std::string& text, int column)
{
    // column is where the next character lands, and the caller must already have padded out to it.
    // At kHelpColumn the line holds no word yet, so no blank goes before the next one.
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find(' ', start);
        // npos cannot stay here: the step to the next word adds one, which would wrap it round to
        // 0 and start the text again without end.
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        // A word may end exactly at column 80. At column 70 a word of 9 letters still fits (70 + 1
        // + 9 = 80), while one of 10 moves to the next line. The first word of a line is exempt,
        // so a word wider than the whole column stands alone instead of causing empty lines.
        if (column > kHelpColumn && column + 1 + static_cast<int>(word.size()) > kUsageWidth)
        {
            out += "\n" + std::string(kHelpColumn, ' ');
            column = kHelpColumn;
        }
        else if (column > kHelpColumn)
        {
            out += ' ';
            ++column;
        }
        out += word;
        column += static_cast<int>(word.size());
        start = end + 1;
    }
    out += '\n';
}

// Appends text to out, wrapped at kUsageWidth from the first column.
void appendLines(std::string& out, const std::string& text)
{
    std::string line;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find(' ', start);
        // As in appendWrapped, the last word has to end at the size of the text, or the step past
        // it would wrap to the beginning.
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        // The 1 is the blank before the word. A word longer than the width is still put on a line
        // of its own, since an empty line accepts whatever comes.
        if (!line.empty() && line.size() + 1 + word.size() > static_cast<size_t>(kUsageWidth))
        {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        start = end + 1;
    }
    // The loop writes a line only when the next word does not fit, so the last one is still
    // waiting here.
    out += line + "\n";
}

// Text for roff: backslashes escaped, and hyphens as minus signs, so options can be copied.
std::string roffText(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        // A bare backslash would start a roff escape; "\e" prints one instead. "--data-dir" comes
        // out as "\-\-data\-dir".
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    return out;
}

// One line of running text for roff: words between backticks are code, set in bold with their
// hyphens as minus signs; other hyphens stay hyphens. A line never starts a request.
std::string roffLine(const char* help)
{
    std::string out;
    // Flips at each backtick, so the marks in a help text must come in pairs or the bold runs on.
    // "draw `--level` off-screen" becomes "draw \fB\-\-level\fR off-screen".
    bool code = false;
    for (const char* c = help; *c; ++c)
    {
        if (*c == '`')
        {
            out += code ? "\\fR" : "\\fB";
            code = !code;
        }
        else if (*c == '\\')
            out += "\\e";
        else if (*c == '-' && code)
            out += "\\-";
        else
            out += *c;
    }
    // roff reads a line that begins with a dot or an apostrophe as a request and would not print
    // it. "\&" has no width and takes that first place. Only the start of the text is checked, so
    // help must not contain line breaks.
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out = "\\&" + out;
    return out;
}

} // namespace

// Gives out the very table that the parser, --help and the manual page read, so whoever walks it
// sees the same options in the same order. The reference stays valid until the program ends.
const std::vector<HostOption>& HostOptionTable()
{
    return kOptions;
}

// Reads the words first, then checks the rules between options, then fills in what some options
// imply. The rules come after the loop so that the order on the command line does not matter:
// "--puzzle 2 --level movies:3" is as good as the reverse. On false, error holds the message and
// out may already hold the options read before the bad one.
bool ParseHostOptions(int argc, const char* const* argv, HostOptions& out, std::string& error)
{
    out = HostOptions();
    error.clear();
    // One mark per table entry, at the same index as in kOptions. It serves both the check for
    // repeats and the rules after the loop.
    std::vector<bool> given(kOptions.size(), false);
    auto isGiven = [&given](const char* name) { return given[findOption(name) - kOptions.data()]; };
    for (int i = 1; i < argc; ++i)
    {
        std::string name = argv[i];
        const char* inlineValue = nullptr;
        const size_t eq = name.find('=');
        // Only words with two dashes are split, and at the first equals sign: "--data-dir=a=b"
        // gives the value "a=b".
        if (looksLikeOption(argv[i]) && eq != std::string::npos)
        {
            // Points into argv rather than into name, so cutting name short on the next line does
            // not touch the value.
            inlineValue = argv[i] + eq + 1;
            name.resize(eq);
        }
        // The short form becomes --help before the lookup, so "-h --help" counts as the same
        // option given twice.
        const HostOption* option = findOption(name == "-h" ? "--help" : name);
        if (!option)
        {
            error = (argv[i][0] == '-' ? "unknown option \"" : "unexpected argument \"") +
                    std::string(argv[i]) + "\" (try --help)";
            return false;
        }
        if (given[option - kOptions.data()])
        {
            error = std::string(option->name) + " is given twice";
            return false;
        }
        given[option - kOptions.data()] = true;
        const char* value = inlineValue;
        // Tests for null, not for an empty text, so "--demo=" is refused as well.
        if (!option->argument && value)
        {
            error = std::string(option->name) + " takes no value";
            return false;
        }
        // Without an equals sign the value is the next word. If that word is an option, it is
        // reported rather than swallowed: "--seed --demo" says that --seed needs a value, not the
        // option --demo.
        if (option->argument && !value)
        {
            if (i + 1 >= argc || looksLikeOption(argv[i + 1]))
            {
                error = std::string(option->name) + " needs a value (" + option->argument + ")";
                if (i + 1 < argc)
                    error += ", not the option " + std::string(argv[i + 1]);
                return false;
            }
            // Moves i on as well, so the loop does not read the value again as an option.
            value = argv[++i];
        }
        if (!option->apply(value, out))
        {
            // value is not null here: only options with an argument can fail in apply, and those
            // have found their value above.
            error = std::string(option->name) + " needs " + option->wants + ", not \"" + value + "\"";
            return false;
        }
    }
    // Comes before the rules but after the loop, so "--help --demo --level 1:1" succeeds while an
    // unknown word beside --help is still an error.
    if (out.help || out.version)
        return true; // --help and --version answer whatever else is asked
    // Runs before the conflicts and stops at the first broken rule. "--flow --level 1:1" is
    // therefore told that --flow needs --autoplay.
    for (const auto& rule : kNeeds)
    {
        if (isGiven(rule.option) && !isGiven(rule.other))
        {
            error = std::string(rule.option) + " needs " + rule.other + " " + rule.reason;
            return false;
        }
    }
    for (const auto& rule : kConflicts)
    {
        if (isGiven(rule.option) && isGiven(rule.other))
        {
            error = std::string(rule.option) + " and " + rule.other + " cannot go together: " + rule.reason;
            return false;
        }
    }
    // Set only after the conflict check, which looks at the options actually given; that is why
    // --fullscreen with --autoplay has a rule of its own.
    if (out.autoplay > 0)
        out.headless = true;
    // A negative count stands for no --frames, as the option accepts only 1 and up. A bot run is
    // left alone, since its number of puzzles sets its length.
    if (!out.screenshot.empty() && out.frames < 0 && out.autoplay == 0)
        out.frames = 1; // a screenshot needs a last frame to be taken after
    return true;
}

std::string HostUsage(const char* programName)
{
    // Falls back to the plain name when the caller has none to give, either null or empty.
    const std::string p = programName && *programName ? programName : "tilequill";
    std::string usage = "Usage: " + p +
                        " [options]\n"
                        "\n"
                        "Tilequill, a match-three puzzle with hidden phrases.\n"
                        "\n"
                        "Options:\n";
    for (const HostOption& option : kOptions)
    {
        std::string head = std::string("  ") + option.name;
        if (option.argument)
            head += std::string(" ") + option.argument;
        usage += head;
        int column = static_cast<int>(head.size());
        // At least two blanks must separate the head from its help. "  --window WIDTHxHEIGHT" is
        // 23 characters and just fits (23 + 2 = 25); one character more would push the help to the
        // next line.
        if (column + 2 > kHelpColumn)
        {
            usage += "\n" + std::string(kHelpColumn, ' ');
        }
        else
        {
            usage += std::string(kHelpColumn - column, ' ');
        }
        appendWrapped(usage, plainText(option.help), kHelpColumn);
    }
    std::string exitCodes = "Exit codes:";
    // The loop has to take each entry by reference: the last one is recognised by its address, to
    // end the list with a full stop instead of a semicolon, and a copy would never match.
    for (const ExitCode& e : kExitCodes)
        exitCodes +=
            std::string(" ") + e.code + " " + e.meaning + (&e == std::end(kExitCodes) - 1 ? "." : ";");
    usage += "\n"
             "--demo, --level, --autoplay and --screen each choose what runs: give at most one.\n"
             "An option given twice is refused.\n";
    appendLines(usage, exitCodes);
    usage += "Keys: mouse = touch, Escape or Backspace = back, F11 = full screen.\n"
             "Example: " +
             p + " --headless --frames 120 --screenshot /tmp/first.png\n";
    return usage;
}

// Ends with a line break, so it can be printed as it is.
std::string HostVersion()
{
    return std::string("tilequill ") + KvSettingVersion() + " (build " + KvSettingBuild() + ")\n";
}

// Builds the page as roff source, where a request such as ".SH" counts only at the start of a
// line; the line breaks inside these strings are therefore part of the format. Literal option
// names are written with "\-" by hand, while text from the tables goes through roffText or
// roffLine.
std::string HostManPage(const std::string& version, const std::string& date, const std::string& contentDir)
{
    std::string page =
        ".\\\" The manual page of tilequill, written from its option table by tq_manpage.\n"
        ".TH TILEQUILL 6 \"" +
        date + "\" \"tilequill " + version +
        "\" \"Games\"\n"
        ".SH NAME\n"
        "tilequill \\- casual match\\-three puzzle game with hidden phrases\n"
        ".SH SYNOPSIS\n"
        ".B tilequill\n"
        "[\\fIoptions\\fR]\n"
        ".SH DESCRIPTION\n"
        "Tilequill is a casual puzzle game: a 9 by 9 match\\-three board whose matched letter tiles "
        "reveal a hidden phrase, with boosters, lives, coins, level maps for thirteen phrase "
        "categories and a daily challenge.\n"
        "Without options it opens a window and shows the logo, then the main menu.\n"
        ".PP\n"
        "The mouse is the finger: press a tile and swipe it onto a neighbour, drag or fling the "
        "level map.\n"
        "The arrow keys, Enter and Space play too, and a game controller works the same way.\n"
        "Escape or Backspace is the back key on every screen; F11 toggles full screen.\n"
        "Closing the window, or losing focus, saves the game.\n"
        ".SH OPTIONS\n";
    // ".TP" takes the next line as the label and what follows as the indented text, so name and
    // argument must stay on one line and the help must start on another.
    for (const HostOption& option : kOptions)
    {
        page += ".TP\n\\fB" + roffText(option.name) + "\\fR";
        if (option.argument)
            page += " \\fI" + roffText(option.argument) + "\\fR";
        page += "\n" + roffLine(option.help) + "\n";
    }
    page += ".PP\n"
            "\\fB\\-\\-demo\\fR, \\fB\\-\\-level\\fR, \\fB\\-\\-autoplay\\fR and \\fB\\-\\-screen\\fR each "
            "choose what runs: give at most one.\n"
            "An option given twice is refused.\n"
            ".SH \"EXIT STATUS\"\n";
    // The codes go in bold through ".B", which covers its whole line, so a row such as "129, 130,
    // 131 or 143" needs no further marks.
    for (const ExitCode& e : kExitCodes)
        page += ".TP\n.B " + std::string(e.code) + "\n" + roffLine(e.meaning) + "\n";
    page +=
        ".SH ENVIRONMENT\n"
        ".TP\n.B XDG_DATA_HOME\n"
        "the saved game, the log and the analytics journal go to \\fI$XDG_DATA_HOME/tilequill/\\fR unless "
        "\\fB\\-\\-data\\-dir\\fR is given\n"
        ".TP\n.B TILEQUILL_SERVER_URL\n"
        "the content server to fetch the status file, news pictures and support files from, ahead of "
        "the build setting\n"
        ".SH FILES\n"
        ".TP\n.I ~/.local/share/tilequill/\n"
        "the saved game, the log and the analytics journal\n"
        ".TP\n.I " +
        roffText(contentDir) +
        "/\n"
        "the game's pictures, fonts, sounds, phrase lists and level layouts\n"
        ".SH EXAMPLE\n"
        "Draw 120 frames off\\-screen, without a display, and keep the last one:\n"
        ".PP\n"
        ".nf\n"
        ".RS\n"
        "tilequill \\-\\-headless \\-\\-frames 120 \\-\\-screenshot /tmp/first.png\n"
        ".RE\n"
        ".fi\n";
    return page;
}
