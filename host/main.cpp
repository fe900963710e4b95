// Tilequill for the Linux desktop: parses the command line and runs the game.

#include "CommandLine.h"
#include "HostApp.h"

#include <cstdio>
#include <string>

#include <malloc.h>

int main(int argc, char** argv)
{
    // Pictures come and go in blocks of megabytes. With a fixed threshold each such block is
    // mapped on its own and handed back to the system when freed; the default threshold
    // grows after the first large free, and screens' freed pictures then stay resident.
    // Nothing large is allocated per frame (the renderer stretches only what shows, into a
    // scratch texture it keeps), so the mappings cost nothing while playing: 1 or 4 MB took
    // more page faults and memory, not less CPU.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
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
    if (options.version)
    {
        std::fputs(HostVersion().c_str(), stdout);
        return 0;
    }
    return host::RunHost(options);
}
