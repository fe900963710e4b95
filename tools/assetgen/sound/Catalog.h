// The game's 23 sounds: what each file is, how it is rendered, and the limits the verifier holds
// it to. The order is the game's sound-list order.
#pragma once

#include "Dsp.h"

#include <string>
#include <vector>

namespace snd
{

enum class Kind
{
    Music,   // stereo loop, streamed; length a whole number of bars
    Loop,    // looping effect; length a whole number of its pulse
    OneShot, // effect played once
};

struct SoundSpec
{
    const char* file; // file name in assets/sounds
    Kind kind;
    int channels;
    double minSeconds; // allowed decoded duration
    double maxSeconds;
    size_t pulseSamples; // loops: the length must be a multiple of this (a bar, a tick)
    Sound (*render)(uint64_t seed);
    const char* description; // for --list and the README
};

const std::vector<SoundSpec>& Catalog();
const SoundSpec* FindSpec(const std::string& file);

// Level targets applied by Finish and held by the verifier.
constexpr double kPeakCeilingDb = -3.0;      // before encoding; lossy coding may add a little
constexpr double kPeakLimitDb = -1.0;        // after decoding
constexpr double kEffectLoudnessDb = -15.0;  // loudest 100 ms of an effect
constexpr double kMusicRmsDb = -19.0;        // average level of a music loop
constexpr double kTransientHeadroomDb = 4.0; // most an effect's first peak is limited

// Levels, DC and edges of a rendered sound, ready to encode.
void Finish(Sound& s, const SoundSpec& spec);

// Renderers (Music.cpp, Effects.cpp, Jingles.cpp).
Sound RenderMenuMusic(uint64_t seed);
Sound RenderPlayMusic(uint64_t seed);
size_t MenuMusicBarSamples();
size_t PlayMusicBarSamples();
size_t CoinLoopPulseSamples();

Sound RenderButton01(uint64_t seed);
Sound RenderButton02(uint64_t seed);
Sound RenderButton03(uint64_t seed);
Sound RenderApplause(uint64_t seed);
Sound RenderExplosion01(uint64_t seed);
Sound RenderExplosion02(uint64_t seed);
Sound RenderGlassBreak(uint64_t seed);
Sound RenderSwoosh01(uint64_t seed);
Sound RenderSwoosh02(uint64_t seed);
Sound RenderFallingTiles01(uint64_t seed);
Sound RenderFallingTiles02(uint64_t seed);
Sound RenderHammer(uint64_t seed);
Sound RenderMallet(uint64_t seed);
Sound RenderCashRegister(uint64_t seed);
Sound RenderCoin01(uint64_t seed);
Sound RenderCoin02(uint64_t seed);
Sound RenderCoinLoop(uint64_t seed);
Sound RenderLightning01(uint64_t seed);
Sound RenderLightning02(uint64_t seed);
Sound RenderGreat(uint64_t seed);
Sound RenderSuperGenius(uint64_t seed);

} // namespace snd
