// Checks generated sounds by decoding them: format, length, levels, edges and loop seams.
#pragma once

#include "Catalog.h"

#include <string>
#include <vector>

namespace snd
{

struct SoundReport
{
    std::string file;
    double seconds = 0.0;
    long frames = 0;
    int channels = 0;
    double peakDb = -240.0;
    double loudnessDb = -240.0; // loudest 100 ms (effects) or average level (music)
    double dc = 0.0;
    double seamRatio = 0.0; // loops: seam step / typical step
    std::vector<std::string> problems;
};

// Decodes `path` and checks it against `spec`.
SoundReport CheckSound(const std::string& path, const SoundSpec& spec);

// Checks every file of the catalog in `dir`; prints one line per file and returns the number of
// files with problems.
int VerifyDirectory(const std::string& dir);

// Proves the checks bite: encodes deliberately faulty sounds into a temporary directory and
// expects each fault to be reported, and a clean loop and effect to pass. Returns 0 on success.
int SelfTest();

} // namespace snd
