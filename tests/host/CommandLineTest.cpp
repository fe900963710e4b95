// The desktop program's options: accepted forms, defaults and refusals.

#include "CommandLine.h"
#include "KvBuildSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Feeds argument lists to ParseHostOptions and checks the options, the defaults and the wording of
// refusals, then checks that the README and the manual page describe the same options as --help.
// The parser tests go through parse, which puts a program name in front, as a real argument list
// has one. For the documents, three readers turn each text into OptionRow lists in the order of
// the text, so they can be compared row by row. HostOptionTable gives the number of options the
// help has to show.
bool parse(std::vector<const char*> args, HostOptions& out, std::string& error)
{
    args.insert(args.begin(), "tilequill");
    return ParseHostOptions(static_cast<int>(args.size()), args.data(), out, error);
}

TEST(CommandLine, DefaultsWithoutArguments)
{
    HostOptions o;
    std::string error;
    ASSERT_TRUE(parse({}, o, error));
    EXPECT_FALSE(o.headless);
    // -1 and 0 stand for options that were not given. They cannot be confused with entered values,
    // since --frames refuses 0 and negative numbers and --window refuses sizes that are too small.
    EXPECT_EQ(o.frames, -1);
    EXPECT_EQ(o.windowWidth, 0);
    EXPECT_FALSE(o.hasSeed);
    EXPECT_TRUE(o.dataDir.empty());
}

TEST(CommandLine, HeadlessScreenshotRun)
{
    HostOptions o;
    std::string error;
    // Mixes both spellings, "--seed=7" and a value as its own argument. The folder name holds a
    // blank to show that an argument is taken whole.
    ASSERT_TRUE(parse({"--headless", "--frames", "120", "--screenshot", "/tmp/first.png", "--seed=7",
                       "--data-dir", "/tmp/tq docs", "--window", "600x800"},
                      o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.screenshot, "/tmp/first.png");
    EXPECT_TRUE(o.hasSeed);
    EXPECT_EQ(o.seed, 7);
    EXPECT_EQ(o.dataDir, "/tmp/tq docs");
    EXPECT_EQ(o.windowWidth, 600);
    EXPECT_EQ(o.windowHeight, 800);
    EXPECT_FALSE(o.fullscreen);
    // Full screen needs a window; its size is the one to come back to.
    ASSERT_TRUE(parse({"--fullscreen", "--window", "600x800"}, o, error)) << error;
    // The options still had headless set from the first call, and the two exclude each other, so
    // this success shows that a parse goes by its own arguments only.
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.windowWidth, 600);
}

TEST(CommandLine, ServerUrlTakesWebAddressesOnly)
{
    // A port and an IPv6 address in brackets are accepted as hosts.
    for (const char* url :
         {"http://127.0.0.1:8080/", "https://content.example/tilequill/", "http://[::1]:9/"})
    {
        HostOptions o;
        std::string error;
        ASSERT_TRUE(parse({"--server-url", url}, o, error)) << url << ": " << error;
        EXPECT_EQ(o.serverUrl, url);
    }
    // Refused are an empty value, other schemes, an address without a host, a blank in the host
    // and an address without a scheme.
    for (const char* url :
         {"", "ftp://h/", "file:///etc/", "http://", "http:///x", "http://a b/", "127.0.0.1:8080"})
    {
        HostOptions o;
        std::string error;
        EXPECT_FALSE(parse({"--server-url", url}, o, error)) << url;
        EXPECT_NE(error.find("--server-url"), std::string::npos) << url;
    }
}

TEST(CommandLine, ScreenshotWithoutFramesTakesOneFrame)
{
    HostOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--headless", "--screenshot", "a.png"}, o, error));
    // A screenshot needs a frame to show, so the count becomes 1 in place of the usual -1.
    EXPECT_EQ(o.frames, 1);
}

TEST(CommandLine, RefusesBadInput)
{
    // Each row breaks one rule, among them a missing or empty value, a number out of range or with
    // letters behind it, a window without a height, a value for an option that takes none, an
    // unknown option and a stray word.
    const std::vector<std::vector<const char*>> cases = {
        {"--frames"},
        {"--frames", "0"},
        {"--frames", "12x"},
        {"--frames", "-3"},
        {"--window", "600"},
        {"--window", "10x10"},
        {"--window", "600x"},
        {"--seed", "abc"},
        {"--data-dir", ""},
        {"--screenshot", ""},
        {"--headless=yes"},
        {"--bogus"},
        {"stray"},
        {"-x"},
    };
    for (const auto& c : cases)
    {
        HostOptions o;
        std::string error;
        EXPECT_FALSE(parse(c, o, error)) << c[0];
        EXPECT_FALSE(error.empty()) << c[0];
    }
}

// Numbers are plain digits: no sign, no blanks, no overflow.
TEST(CommandLine, NumbersAreStrict)
{
    // The C library's number functions skip leading blanks and accept a sign, so most of these
    // would pass a plain strtol. 2147483648 is one more than a signed 32-bit number holds. The
    // loop prints c[1], so each row needs two entries.
    const std::vector<std::vector<const char*>> cases = {
        {"--frames", "+5"},
        {"--frames", " 5"},
        {"--frames", "5 "},
        {"--frames", "0x10"},
        {"--seed", "-1"},
        {"--seed", "+7"},
        {"--seed", "2147483648"},
        {"--window", "+600x800"},
        {"--window", "600x 800"},
        {"--window", " 600x800"},
        {"--puzzle", "+2"},
        {"--level", "3:+4"},
        {"--level", "3: 4"},
        {"--autoplay", "1e3"},
        {"--screenshot-every", "-1"},
        {"--frames", "99999999999999999999"},
    };
    for (const auto& c : cases)
    {
        HostOptions o;
        std::string error;
        EXPECT_FALSE(parse(c, o, error)) << c[0] << " \"" << c[1] << "\"";
        EXPECT_NE(error.find(c[0]), std::string::npos) << error;
    }
    HostOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--frames", "007", "--seed", "2147483647", "--window", "64x16384"}, o, error))
        << error;
    // Leading zeros are allowed and do not mean octal. The seed beside it is the largest one
    // accepted, 2147483647.
    EXPECT_EQ(o.frames, 7);
    EXPECT_EQ(o.seed, 2147483647L);
    EXPECT_EQ(o.windowHeight, 16384);
}

// An option given twice, or two that both decide what runs, are refused with a reason that
// names both; nothing is silently dropped.
TEST(CommandLine, RefusesRepeatedAndConflictingOptions)
{
    // The pair is named in a fixed order, not in the order typed: "--autoplay 5 --level 1:1" is
    // reported as "--level and --autoplay". The two spellings of --seed count as the same option.
    const struct
    {
        std::vector<const char*> args;
        const char* reason;
    } cases[] = {
        {{"--frames", "5", "--frames", "6"}, "--frames is given twice"},
        {{"--demo", "--demo"}, "--demo is given twice"},
        {{"--seed=1", "--seed", "2"}, "--seed is given twice"},
        {{"--demo", "--level", "1:1"}, "--demo and --level"},
        {{"--autoplay", "5", "--level", "1:1"}, "--level and --autoplay"},
        {{"--demo", "--autoplay", "5"}, "--demo and --autoplay"},
        {{"--tutorial", "--demo"}, "--tutorial and --demo"},
        {{"--tutorial", "--autoplay", "3"}, "--tutorial and --autoplay"},
        {{"--fullscreen", "--headless"}, "--fullscreen and --headless"},
        {{"--autoplay", "3", "--fullscreen"}, "--fullscreen and --autoplay"},
    };
    for (const auto& c : cases)
    {
        HostOptions o;
        std::string error;
        EXPECT_FALSE(parse(c.args, o, error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // What does go together.
    HostOptions o;
    std::string error;
    EXPECT_TRUE(parse({"--level", "2:3", "--tutorial", "--puzzle", "1"}, o, error)) << error;
    EXPECT_TRUE(parse({"--autoplay", "3", "--headless", "--seed", "5", "--frames", "100"}, o, error))
        << error;
    // --demo with --level is refused above, but --help lifts that check, so a user who asks for
    // help gets it.
    EXPECT_TRUE(parse({"--demo", "--help", "--level", "1:1"}, o, error)) << "help answers whatever else";
    EXPECT_TRUE(o.help);
}

// A value-taking option followed by another option says what it is missing.
TEST(CommandLine, MissingValueBeforeTheNextOption)
{
    const struct
    {
        std::vector<const char*> args;
        const char* reason;
    } cases[] = {
        {{"--data-dir", "--frames", "1"}, "--data-dir needs a value (DIR), not the option --frames"},
        {{"--frames", "--headless"}, "--frames needs a value (N), not the option --headless"},
        {{"--level"}, "--level needs a value (CAT:LEVEL)"},
    };
    for (const auto& c : cases)
    {
        HostOptions o;
        std::string error;
        EXPECT_FALSE(parse(c.args, o, error));
        // The whole text is compared here, so the name of the expected value, such as CAT:LEVEL,
        // is checked as well.
        EXPECT_EQ(error, c.reason);
    }
    // A value that starts with dashes is still possible, spelt with "=".
    HostOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--data-dir=--frames"}, o, error)) << error;
    // After "=" the text is taken as it stands, even when it spells an option.
    EXPECT_EQ(o.dataDir, "--frames");
}

TEST(CommandLine, ScreenTakesTheNamedScreensAlone)
{
    // A map is chosen by category name or by number, 1 to 13.
    for (const char* name :
         {"logo", "menu", "category", "map:movies", "map:1", "map:13", "map:historic_people"})
    {
        HostOptions o;
        std::string error;
        ASSERT_TRUE(parse({"--screen", name}, o, error)) << name << ": " << error;
        EXPECT_EQ(o.screen, name);
    }
    // Names are matched exactly, so "Menu" fails. Number 0 and the daily category have no map to
    // open, 14 is past the last category, and anything after the category is refused. The last
    // rows pair --screen with options that also decide what runs.
    const std::vector<std::vector<const char*>> refused = {
        {"--screen", ""},
        {"--screen", "Menu"},
        {"--screen", "../menu"},
        {"--screen", "map"},
        {"--screen", "map:"},
        {"--screen", "map:0"},
        {"--screen", "map:daily"},
        {"--screen", "map:14"},
        {"--screen", "map:movies:2"},
        {"--screen", "map:../movies"},
        {"--screen", "category:1"},
        {"--screen"},
        {"--screen", "menu", "--level", "1:1"},
        {"--screen", "menu", "--demo"},
        {"--screen", "logo", "--autoplay", "3"},
        {"--screen", "menu", "--tutorial"},
    };
    for (const auto& c : refused)
    {
        HostOptions o;
        std::string error;
        // One row holds the option alone, so c[1] is read only when it exists.
        EXPECT_FALSE(parse(c, o, error)) << (c.size() > 1 ? c[1] : "");
        EXPECT_NE(error.find("--screen"), std::string::npos) << error;
    }
}

TEST(CommandLine, UsageNamesEveryOption)
{
    std::string usage = HostUsage("tilequill");
    for (const char* option : {"--data-dir", "--headless", "--frames", "--screenshot", "--window",
                               "--fullscreen", "--seed", "--tutorial", "--server-url", "--screen", "--help"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

} // namespace

namespace
{

// The common form of a documented option: its name with the argument, and its description as one
// line. Each reader strips the marks of its own format, so plain text is compared.
struct OptionRow
{
    std::string option;
    std::string meaning;
};

std::string withoutCodeMarks(const std::string& text)
{
    std::string plain;
    for (char c : text)
        if (c != '`')
            plain += c;
    return plain;
}

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    // Without this test a text of blanks only would call substr with npos as its start, which
    // throws.
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The rows of the README's option table (the one headed "| option | meaning |").
std::vector<OptionRow> readmeRows()
{
    std::ifstream in(std::string(TQ_SOURCE_DIR) + "/README.md");
    std::vector<OptionRow> rows;
    std::string line;
    bool inTable = false;
    while (std::getline(in, line))
    {
        // The heading has to match exactly. If it changes, or the file cannot be opened, no rows
        // come back and the count check in the test fails.
        if (line == "| option | meaning |")
        {
            inTable = true;
            continue;
        }
        // Skips everything before the table and the line of dashes below its heading.
        if (!inTable || line.rfind("|---", 0) == 0)
            continue;
        // The first line that is not a table row ends the table, so later tables in the README are
        // not read.
        if (line.empty() || line[0] != '|')
            break;
        const size_t middle = line.find(" | ");
        if (middle == std::string::npos || line.size() < 4 || line.compare(line.size() - 2, 2, " |") != 0)
        {
            // A broken row is kept as it is, so the count stays right and the comparison shows the
            // line that needs care.
            rows.push_back({line, "(not a table row)"});
            continue;
        }
        // For "| a | b |" middle is 3 and the size 9: substr(1, 2) gives " a", trimmed to "a", and
        // substr(6, 1) gives "b". The 5 covers the three characters of " | " and the two of the
        // closing " |".
        rows.push_back({withoutCodeMarks(trimmed(line.substr(1, middle - 1))),
                        withoutCodeMarks(trimmed(line.substr(middle + 3, line.size() - middle - 5)))});
    }
    return rows;
}

// The options as --help prints them, each option's wrapped lines joined into one.
std::vector<OptionRow> usageRows()
{
    std::istringstream in(HostUsage("tilequill"));
    std::vector<OptionRow> rows;
    std::string line;
    bool inOptions = false;
    while (std::getline(in, line))
    {
        // Only the block from "Options:" to the next empty line counts, so the usage lines around
        // it are left out.
        if (line == "Options:")
            inOptions = true;
        else if (!inOptions)
            continue;
        else if (line.empty())
            break;
        else if (line.rfind("  --", 0) == 0)
        {
            // The search starts behind the indentation. In "  --seed N  text" the single blank
            // before N does not count, and the gap is found at 10. Without a gap the description
            // starts on the next line.
            const size_t gap = line.find("  ", 2);
            rows.push_back(
                {trimmed(line.substr(0, gap)), gap == std::string::npos ? "" : trimmed(line.substr(gap))});
        }
        else if (!rows.empty())
        {
            // A wrapped line is joined with one blank, or with none when the description is still
            // empty.
            rows.back().meaning += (rows.back().meaning.empty() ? "" : " ") + trimmed(line);
        }
    }
    return rows;
}

TEST(CommandLine, ReadmeOptionTableMatchesHelp)
{
    const std::vector<OptionRow> readme = readmeRows();
    const std::vector<OptionRow> usage = usageRows();
    // A help line laid out in a way usageRows cannot read would drop out unseen; comparing with
    // the option table catches that.
    ASSERT_EQ(usage.size(), HostOptionTable().size());
    std::string expected;
    // Builds the table the README should hold from the option table itself, so a failure prints
    // text that can be copied into it.
    for (const HostOption& option : HostOptionTable())
        expected += std::string("| `") + option.name +
                    (option.argument ? std::string(" ") + option.argument : "") + "` | " + option.help +
                    " |\n";
    // Fatal, because the loop below uses the same index for both lists.
    ASSERT_EQ(readme.size(), usage.size()) << "the README's option table should read:\n" << expected;
    for (size_t i = 0; i < usage.size(); ++i)
    {
        EXPECT_EQ(readme[i].option, usage[i].option) << "the README's option table should read:\n"
                                                     << expected;
        EXPECT_EQ(readme[i].meaning, usage[i].meaning) << "the README's option table should read:\n"
                                                       << expected;
    }
}

// The options of the built manual page (OPTIONS section), roff marks taken out: a tag line
// after each .TP, the text up to the next request.
std::vector<OptionRow> manPageRows(const std::string& path)
{
    std::ifstream in(path);
    std::vector<OptionRow> rows;
    std::string line;
    // inOptions is true inside the OPTIONS section, tagNext between a .TP and its tag line, and
    // inItem while text belongs to the last row.
    bool inOptions = false, tagNext = false, inItem = false;
    auto plain = [](const std::string& roff)
    {
        std::string text;
        for (size_t i = 0; i < roff.size(); ++i)
        {
            // A backslash at the very end of a line has nothing to escape and is kept as text.
            if (roff[i] != '\\' || i + 1 >= roff.size())
            {
                text += roff[i];
                continue;
            }
            // Takes the escaped character too, so it is not read again as text. The roff text
            // \fB\-\-seed\fR comes out as --seed. The mark \& prints nothing and is dropped; an
            // unknown escape stays visible, so the comparison fails on it.
            const char next = roff[++i];
            if (next == 'f' && i + 1 < roff.size())
                ++i; // \fB, \fI, \fR: a change of font
            else if (next == '-')
                text += '-';
            else if (next == 'e')
                text += '\\';
            else if (next != '&')
                text += std::string("\\") + next; // anything else would show as written
        }
        return text;
    };
    while (std::getline(in, line))
    {
        if (line.rfind(".SH", 0) == 0)
        {
            // Another section heading switches reading off again.
            inOptions = line == ".SH OPTIONS";
            continue;
        }
        if (!inOptions)
            continue;
        if (!line.empty() && line[0] == '.')
        {
            // A .TP announces the tag on the next line. Any other request ends the item, so text
            // behind it does not run into the description.
            tagNext = line == ".TP";
            inItem = false;
        }
        else if (tagNext)
        {
            rows.push_back({plain(line), ""});
            tagNext = false;
            inItem = true;
        }
        else if (inItem)
            rows.back().meaning += (rows.back().meaning.empty() ? "" : " ") + plain(line);
    }
    return rows;
}

// The manual page the build installs says what --help says, option by option.
TEST(CommandLine, ManPageOptionsMatchHelp)
{
    // This is the file the build wrote, not a fresh call of HostManPage, so a page left over from
    // older options fails here.
    const std::string path = std::string(TQ_BINARY_DIR) + "/man/tilequill.6";
    const std::vector<OptionRow> man = manPageRows(path);
    const std::vector<OptionRow> usage = usageRows();
    ASSERT_EQ(man.size(), usage.size()) << path << " (the build writes it with tq_manpage)";
    for (size_t i = 0; i < usage.size(); ++i)
    {
        EXPECT_EQ(man[i].option, usage[i].option);
        EXPECT_EQ(man[i].meaning, usage[i].meaning) << man[i].option;
    }
    // Its header and files from the arguments; no line starts with roff's other request mark.
    const std::string page = HostManPage("9.9.9", "2030-01-02", "/opt/games/tilequill");
    // The newline in front matters, since roff sees a request only at the start of a line.
    EXPECT_NE(page.find("\n.TH TILEQUILL 6 \"2030-01-02\" \"tilequill 9.9.9\""), std::string::npos);
    EXPECT_NE(page.find("\n.I /opt/games/tilequill/\n"), std::string::npos);
    std::istringstream lines(page);
    std::string line;
    while (std::getline(lines, line))
        EXPECT_TRUE(line.empty() || line[0] != '\'') << line;
}

TEST(CommandLine, VersionAnswersWhateverElseIsAsked)
{
    HostOptions o;
    std::string error;
    EXPECT_TRUE(parse({"--version"}, o, error)) << error;
    EXPECT_TRUE(o.version);
    // --demo and --level exclude each other, yet --version is answered first, as --help is.
    EXPECT_TRUE(parse({"--demo", "--level", "1:1", "--version"}, o, error)) << error;
    const std::string version = HostVersion();
    // rfind with position 0 can match only at the start, so this checks the beginning of the text.
    EXPECT_EQ(version.rfind("tilequill ", 0), 0u) << version;
    EXPECT_NE(version.find(KvSettingVersion()), std::string::npos) << version;
    EXPECT_NE(version.find(std::string("(build ") + KvSettingBuild() + ")\n"), std::string::npos) << version;
}

} // namespace
