// Fuzzes the command-line parser with arbitrary argument lists (the input split at NUL bytes
// into words); the sanitizers catch bad reads, and a parse that succeeds must leave every
// value in its documented range, with the rules between options kept.

#include "CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

constexpr size_t kMaxWords = 64;

bool inRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

// What a successful parse promises to main().
bool keepsItsPromises(const HostOptions& o)
{
    if (o.frames != -1 && !inRange(o.frames, 1, 100000000))
        return false;
    if ((o.windowWidth == 0) != (o.windowHeight == 0))
        return false;
    if (o.windowWidth != 0 && (!inRange(o.windowWidth, 64, 16384) || !inRange(o.windowHeight, 64, 16384)))
        return false;
    if (o.hasSeed && (o.seed < 0 || o.seed > 2147483647L))
        return false;
    if (o.help)
        return true; // --help answers before the rules between options are checked
    if (o.puzzle != 0 && (o.levelCategory.empty() || !inRange(o.puzzle, 1, 5)))
        return false;
    if (!o.levelCategory.empty() && !inRange(o.level, 1, 60))
        return false;
    if (o.autoplay != 0 && (!o.headless || o.demo || !o.levelCategory.empty() || o.tutorial))
        return false;
    if (o.screenshotEvery != 0 && o.autoplay == 0)
        return false;
    if (o.demo && !o.levelCategory.empty())
        return false;
    if (o.fullscreen && o.headless)
        return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> words = {"tilequill"};
    std::string word;
    for (size_t i = 0; i < size && words.size() < kMaxWords; ++i)
    {
        if (data[i] == 0)
        {
            words.push_back(word);
            word.clear();
        }
        else
        {
            word += static_cast<char>(data[i]);
        }
    }
    if (words.size() < kMaxWords)
        words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());

    HostOptions options;
    std::string error;
    const bool ok = ParseHostOptions(static_cast<int>(argv.size()), argv.data(), options, error);
    if (ok == !error.empty() || (ok && !keepsItsPromises(options)))
        std::abort();
    return 0;
}
