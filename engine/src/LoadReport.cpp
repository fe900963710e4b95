// The list of files that could not be loaded and their stderr lines.
#include "engine/LoadReport.h"

#include <cstdio>
#include <set>

namespace eng
{

namespace
{

const size_t kMaxKept = 64;

std::vector<LoadFailure>& failures()
{
    static std::vector<LoadFailure> list;
    return list;
}

} // namespace

void reportLoadFailure(const std::string& what, const std::string& path, const std::string& reason)
{
    // Said once per file and reason: a screen that asks again every frame must not flood.
    static std::set<std::string> said;
    if (said.insert(what + '\n' + path + '\n' + reason).second)
        std::fprintf(stderr, "engine: cannot load %s '%s': %s\n", what.c_str(), path.c_str(), reason.c_str());
    if (failures().size() < kMaxKept)
        failures().push_back({what, path, reason});
}

const std::vector<LoadFailure>& loadFailures()
{
    return failures();
}

void clearLoadFailures()
{
    failures().clear();
}

std::string describeLoadFailures()
{
    std::string out;
    for (const LoadFailure& f : failures())
    {
        if (!out.empty())
            out += '\n';
        out += f.what + " " + f.path + ": " + f.reason;
    }
    return out;
}

} // namespace eng
