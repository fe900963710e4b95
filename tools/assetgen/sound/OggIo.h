// Ogg Vorbis writing (libvorbisenc) and reading (libvorbisfile) of whole sounds.
#pragma once

#include "Dsp.h"

#include <string>

namespace snd
{

// Encodes `s` at VBR `quality` (-0.1..1) with a fixed stream serial, so equal input gives equal
// bytes. Writes to a temporary file beside `path` and renames it into place, so an interrupted
// run never leaves a half-written sound. Returns false and fills `error` on failure.
bool WriteOgg(const std::string& path, const Sound& s, float quality, int serial, const std::string& title,
              std::string& error);

// Decodes a whole file into `out`; `rate` receives the sample rate.
bool ReadOgg(const std::string& path, Sound& out, long& rate, std::string& error);

} // namespace snd
