// The synthesised instruments shared by the music loops and the jingles: each renders one note
// into a fresh mono buffer that starts at the attack and includes the release tail.
#pragma once

#include "Dsp.h"

namespace snd
{

enum class Instrument
{
    Keys,    // FM electric piano
    Marimba, // wooden mallet lead
    Bass,    // filtered plucked bass
    Pad,     // soft detuned saw pad
    Glock,   // glockenspiel sparkle
    Whistle, // breathy sine lead with delayed vibrato
    Chip,    // soft filtered pulse lead
    Brass,   // bright fanfare section
    Kick,
    Snare,
    Clap,
    HatClosed,
    HatOpen,
    Shaker,
    Tom,
};

// `midi` is the pitch (drums use it only where it matters: Tom), `hold` how long the key is held,
// `vel` 0..1. The buffer holds the note and its natural or release tail.
std::vector<float> RenderNote(Instrument inst, double midi, double hold, float vel, Rng& rng);

} // namespace snd
