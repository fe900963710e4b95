// Files the engine could not load. Every loader (pictures, fonts, sprite sheets, particle
// files, property lists) reports here with the file and the reason: one stderr line per
// distinct file, and a list for callers that must say what went wrong (the host, when the
// first screen cannot be built). Main thread only.
#pragma once

#include <string>
#include <vector>

namespace eng
{

struct LoadFailure
{
    std::string what;   // "picture", "font", "sprite sheet", "particle file"
    std::string path;   // as asked for, or as found
    std::string reason; // "no such file", "not a PNG or JPEG picture", "line 4: ..."
};

void reportLoadFailure(const std::string& what, const std::string& path, const std::string& reason);
// Failures since the last clear, oldest first (the first 64).
const std::vector<LoadFailure>& loadFailures();
void clearLoadFailures();
// "what path: reason" of each, one a line.
std::string describeLoadFailures();

} // namespace eng
