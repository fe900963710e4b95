// Command-line parsing for the desktop program.

#include "CommandLine.h"

#include "KvBuildSettings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Whole decimal number in [minValue, maxValue]; no sign games, no trailing junk.
static bool parseLong(const char* text, long minValue, long maxValue, long& out)
{
    if (!text || !*text)
        return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < minValue || v > maxValue)
        return false;
    out = v;
    return true;
}

// "WIDTHxHEIGHT", each 64 to 16384.
static bool parseSize(const char* text, int& w, int& h)
{
    if (!text)
        return false;
    const char* x = std::strpbrk(text, "xX");
    if (!x)
        return false;
    std::string first(text, x);
    long lw = 0, lh = 0;
    if (!parseLong(first.c_str(), 64, 16384, lw) || !parseLong(x + 1, 64, 16384, lh))
        return false;
    w = static_cast<int>(lw);
    h = static_cast<int>(lh);
    return true;
}

bool ParseHostOptions(int argc, const char* const* argv, HostOptions& out, std::string& error)
{
    out = HostOptions();
    error.clear();
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        std::string value;
        bool hasInlineValue = false;
        size_t eq = arg.find('=');
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos)
        {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasInlineValue = true;
        }
        auto takeValue = [&](const char* name) -> const char*
        {
            if (hasInlineValue)
                return value.c_str();
            if (i + 1 >= argc)
            {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        auto noValue = [&](const char* name)
        {
            if (hasInlineValue)
            {
                error = std::string(name) + " takes no value";
                return false;
            }
            return true;
        };

        if (arg == "--help" || arg == "-h")
        {
            if (!noValue("--help"))
                return false;
            out.help = true;
        }
        else if (arg == "--headless")
        {
            if (!noValue("--headless"))
                return false;
            out.headless = true;
        }
        else if (arg == "--fullscreen")
        {
            if (!noValue("--fullscreen"))
                return false;
            out.fullscreen = true;
        }
        else if (arg == "--demo")
        {
            if (!noValue("--demo"))
                return false;
            out.demo = true;
        }
        else if (arg == "--tutorial")
        {
            if (!noValue("--tutorial"))
                return false;
            out.tutorial = true;
        }
        else if (arg == "--data-dir")
        {
            const char* v = takeValue("--data-dir");
            if (!v)
                return false;
            if (!*v)
            {
                error = "--data-dir needs a directory";
                return false;
            }
            out.dataDir = v;
        }
        else if (arg == "--frames")
        {
            const char* v = takeValue("--frames");
            long n = 0;
            if (!v)
                return false;
            if (!parseLong(v, 1, 100000000L, n))
            {
                error = std::string("--frames needs a whole number of frames, not \"") + v + "\"";
                return false;
            }
            out.frames = static_cast<int>(n);
        }
        else if (arg == "--screenshot")
        {
            const char* v = takeValue("--screenshot");
            if (!v)
                return false;
            if (!*v)
            {
                error = "--screenshot needs a file name";
                return false;
            }
            out.screenshot = v;
        }
        else if (arg == "--window")
        {
            const char* v = takeValue("--window");
            if (!v)
                return false;
            if (!parseSize(v, out.windowWidth, out.windowHeight))
            {
                error = std::string("--window needs WIDTHxHEIGHT (64 to 16384 each), not \"") + v + "\"";
                return false;
            }
        }
        else if (arg == "--seed")
        {
            const char* v = takeValue("--seed");
            long n = 0;
            if (!v)
                return false;
            if (!parseLong(v, 0, 2147483647L, n))
            {
                error = std::string("--seed needs a number from 0 to 2147483647, not \"") + v + "\"";
                return false;
            }
            out.hasSeed = true;
            out.seed = n;
        }
        else if (arg == "--level")
        {
            const char* v = takeValue("--level");
            if (!v)
                return false;
            const char* colon = std::strrchr(v, ':');
            long n = 0;
            std::string category = colon ? std::string(v, colon) : std::string();
            bool okCategory = !category.empty() && category.size() <= 32;
            for (char c : category)
                if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '_'))
                    okCategory = false;
            if (!colon || !okCategory || !parseLong(colon + 1, 1, 60, n))
            {
                error =
                    std::string(
                        "--level needs CATEGORY:LEVEL (a category number or name, a level from 1), not \"") +
                    v + "\"";
                return false;
            }
            out.levelCategory = category;
            out.level = static_cast<int>(n);
        }
        else if (arg == "--puzzle")
        {
            const char* v = takeValue("--puzzle");
            long n = 0;
            if (!v)
                return false;
            if (!parseLong(v, 1, 5, n))
            {
                error = std::string("--puzzle needs a puzzle number from 1 to 5, not \"") + v + "\"";
                return false;
            }
            out.puzzle = static_cast<int>(n);
        }
        else if (arg == "--autoplay")
        {
            const char* v = takeValue("--autoplay");
            long n = 0;
            if (!v)
                return false;
            if (!parseLong(v, 1, 1000000L, n))
            {
                error = std::string("--autoplay needs a number of puzzles, not \"") + v + "\"";
                return false;
            }
            out.autoplay = static_cast<int>(n);
        }
        else if (arg == "--screenshot-every")
        {
            const char* v = takeValue("--screenshot-every");
            long n = 0;
            if (!v)
                return false;
            if (!parseLong(v, 1, 100000000L, n))
            {
                error = std::string("--screenshot-every needs a number of frames, not \"") + v + "\"";
                return false;
            }
            out.screenshotEvery = static_cast<int>(n);
        }
        else if (arg == "--server-url")
        {
            const char* v = takeValue("--server-url");
            if (!v)
                return false;
            if (!KvSettingIsWebURL(v))
            {
                error = std::string("--server-url needs an http:// or https:// address, not \"") + v + "\"";
                return false;
            }
            out.serverUrl = v;
        }
        else
        {
            error = "unknown option \"" + std::string(argv[i]) + "\" (try --help)";
            return false;
        }
    }
    if (out.puzzle > 0 && out.levelCategory.empty())
    {
        error = "--puzzle needs --level to say which level";
        return false;
    }
    if (out.screenshotEvery > 0 && out.autoplay == 0)
    {
        error = "--screenshot-every works with --autoplay";
        return false;
    }
    if (out.autoplay > 0)
        out.headless = true;
    if (!out.screenshot.empty() && out.frames < 0 && out.autoplay == 0)
        out.frames = 1; // a screenshot needs a last frame to be taken after
    return true;
}

std::string HostUsage(const char* programName)
{
    std::string p = programName && *programName ? programName : "tilequill";
    return "Usage: " + p +
           " [options]\n"
           "\n"
           "Tilequill, a match-three puzzle with hidden phrases.\n"
           "\n"
           "Options:\n"
           "  --data-dir DIR        keep the saved game and logs in DIR\n"
           "                        (default $XDG_DATA_HOME/tilequill or ~/.local/share/tilequill)\n"
           "  --window WIDTHxHEIGHT window size in points (default: 3:4, about 80% of the display height)\n"
           "  --fullscreen          start in full screen (F11 toggles it while playing)\n"
           "  --headless            draw off-screen without a window (no display needed)\n"
           "  --frames N            quit after N frames\n"
           "  --screenshot FILE     save a PNG of the last frame to FILE\n"
           "  --seed N              fixed random seed, for reproducible runs\n"
           "  --demo                show the framework showcase instead of the game\n"
           "  --level CAT:LEVEL     open the game screen on a level (category number 0 to 13 or its\n"
           "                        name, level from 1), with the saved game\n"
           "  --puzzle N            with --level: replay only puzzle N of the level\n"
           "  --tutorial            play the first game's lessons again (as on the very first game)\n"
           "  --autoplay PUZZLES    a bot plays this many puzzles headless and prints the results\n"
           "                        (in a scratch data directory unless --data-dir is given)\n"
           "  --screenshot-every N  with --autoplay: save tilequill_autoplay_FRAME.png every N frames\n"
           "  --server-url URL      fetch news and support files from this server (http or https;\n"
           "                        default: the build setting or TILEQUILL_SERVER_URL)\n"
           "  --help                show this help\n"
           "\n"
           "Keys: mouse = touch, Escape or Backspace = back, F11 = full screen.\n"
           "Example: " +
           p + " --headless --frames 120 --screenshot /tmp/first.png\n";
}
