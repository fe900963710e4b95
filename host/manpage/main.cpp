// tq_manpage: writes the program's manual page (section 6) from its option table, so the page
// says what --help says. The build runs it; the packages ship its output.
// Usage: tq_manpage OUT_FILE VERSION DATE CONTENT_DIR

#include "CommandLine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf(stderr, "usage: tq_manpage OUT_FILE VERSION DATE CONTENT_DIR\n");
        return 2;
    }
    const std::string page = HostManPage(argv[2], argv[3], argv[4]);
    std::FILE* f = std::fopen(argv[1], "w");
    if (!f)
    {
        std::fprintf(stderr, "tq_manpage: cannot write %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    const bool written = std::fwrite(page.data(), 1, page.size(), f) == page.size();
    if (std::fclose(f) != 0 || !written)
    {
        std::fprintf(stderr, "tq_manpage: cannot write %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    return 0;
}
