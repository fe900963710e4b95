// The desktop program's command line: what the player or a script asked for at start-up.
// One table holds every option (name, argument, help, what it sets); the parser, --help, the
// manual page and the README's option table all follow it. Parsing only; main() acts on the
// result.
#pragma once

#include <string>
#include <vector>

struct HostOptions
{
    std::string dataDir;    // --data-dir: documents directory (saved game, log); "" = default
    bool headless = false;  // --headless: off-screen renderer, no window, no display needed
    int frames = -1;        // --frames: quit after this many frames; -1 = run until closed
    std::string screenshot; // --screenshot: PNG written after the last frame
    int windowWidth = 0;    // --window WIDTHxHEIGHT: window size in points; 0 = fit the display
    int windowHeight = 0;
    bool fullscreen = false; // --fullscreen
    bool hasSeed = false;    // --seed: fixed random seed for reproducible play
    long seed = 0;
    bool demo = false;         // --demo: the framework showcase instead of the game
    bool tutorial = false;     // --tutorial: the first game's lessons again, on the saved game
    std::string levelCategory; // --level CATEGORY:LEVEL: category number or key word ("" = none)
    int level = 0;             //   ...and the level as the map numbers it, from 1
    int puzzle = 0;            // --puzzle N: replay only puzzle N (from 1) of that level; 0 = all
    int autoplay = 0;          // --autoplay PUZZLES: the bot plays this many puzzles headless
    bool flow = false;         // --flow: the bot plays from the logo through every screen
    int screenshotEvery = 0;   // --screenshot-every N: autoplay saves a PNG every N frames
    std::string serverUrl;     // --server-url URL: the maker's server for this run ("" = the setting)
    std::string screen;        // --screen NAME: open this screen with the saved game ("" = the logo)
    bool help = false;         // --help
    bool version = false;      // --version
};

// One row of the option table.
struct HostOption
{
    const char* name;     // "--frames"
    const char* argument; // the value's name in the help ("N"); nullptr for a switch
    const char* help;     // what it does; words between backticks are code in the README
    const char* wants;    // what a bad value is told it needs ("a number of frames from 1 ...")
    // Stores the value (nullptr for a switch) in out; false when the value is not one.
    bool (*apply)(const char* value, HostOptions& out);
};

// Every option, in the order --help and the README show them.
const std::vector<HostOption>& HostOptionTable();

// Fills out from argv. On a bad, unknown, repeated or conflicting option returns false with a
// one-line reason.
bool ParseHostOptions(int argc, const char* const* argv, HostOptions& out, std::string& error);

// The --help text.
std::string HostUsage(const char* programName);

// The --version text: the program, its version and its build (the commit it was built from).
std::string HostVersion();

// The manual page (roff, section 6) from the same option table: version and date for its
// header, contentDir the installed content folder named under FILES.
std::string HostManPage(const std::string& version, const std::string& date, const std::string& contentDir);
