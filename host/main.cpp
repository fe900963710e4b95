// Tilequill for the Linux desktop: parses the command line and runs the game.

#include "CommandLine.h"
#include "HostApp.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    HostOptions options;
    std::string error;
    if (!ParseHostOptions(argc, argv, options, error))
    {
        std::fprintf(stderr, "tilequill: %s\n", error.c_str());
        return 64;
    }
    if (options.help)
    {
        std::fputs(HostUsage(argc > 0 ? argv[0] : "tilequill").c_str(), stdout);
        return 0;
    }
    return host::RunHost(options);
}
