// File writers of the content generator: bitmap fonts (.fnt + page PNG), sprite sheets
// (property list + packed PNG) and particle systems (property list). Formats are the ones the
// engine reads; see README.md.
#pragma once

#include "Gfx.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ag
{

struct FontSpec
{
    std::string name; // file name without ".fnt"
    Face face;
    int size;   // pixel size of the em
    int stroke; // black outline width
    int shadow; // black drop shadow offset (down, and half of it to the right)
    int pageW, pageH;
};

// Characters every font carries: printable ASCII.
std::string FontCharset();

// Writes <dir>/<name>.fnt and <dir>/<name>_0.png. False with a message on failure.
bool WriteBitmapFont(const std::string& dir, const FontSpec& spec, std::string* err);

using Frames = std::vector<std::unique_ptr<Canvas>>;

// Trims and packs the frames into <dir>/<name>.png and writes <dir>/<name>.plist with frame
// names <name>_0001.png ... in play order.
bool WriteSpriteSheet(const std::string& dir, const std::string& name, const Frames& frames,
                      std::string* err);

// Writes a particle-system property list; numbers in values, text in texture.
bool WriteParticlePlist(const std::string& path, const std::map<std::string, double>& values,
                        const std::string& texture, std::string* err);

bool EnsureDir(const std::string& dir);
bool WriteTextFile(const std::string& path, const std::string& text);

} // namespace ag
