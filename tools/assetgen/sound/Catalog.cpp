// The sound table and the final levelling pass shared by every file.
#include "Catalog.h"

#include <algorithm>

namespace snd
{

// Ties each sound's file name to its renderer, channel count, allowed duration and loop pulse, and
// brings rendered audio to the shared level targets. A caller gets a spec from the table or by
// name, calls its render function with a seed, then passes the resulting Sound and the same spec
// to Finish, which changes the samples in place by steps chosen from the spec's kind. The table
// lives until the program ends, so spec pointers from FindSpec stay valid.
const std::vector<SoundSpec>& Catalog()
{
    // Built on the first call, which is also when the bar and pulse lengths are computed.
    // One-shots carry a pulse of 0 because their length need not be a multiple of anything.
    static const std::vector<SoundSpec> kSounds = {
        {"music_01.ogg", Kind::Music, 2, 60.0, 180.0, MenuMusicBarSamples(), RenderMenuMusic,
         "menu theme, C major, 112 bpm, 32 bars"},
        {"music_02.ogg", Kind::Music, 2, 60.0, 180.0, PlayMusicBarSamples(), RenderPlayMusic,
         "play theme, F major, 120 bpm, 32 bars"},
        {"button_01.ogg", Kind::OneShot, 1, 0.05, 0.3, 0, RenderButton01, "tap: soft rising pop"},
        {"button_02.ogg", Kind::OneShot, 1, 0.05, 0.35, 0, RenderButton02,
         "menu and close: woody double tock"},
        {"button_03.ogg", Kind::OneShot, 1, 0.2, 0.9, 0, RenderButton03, "play: rising two-note chime"},
        {"applause_01.ogg", Kind::OneShot, 2, 2.0, 4.5, 0, RenderApplause, "level complete: crowd applause"},
        {"explosion_01.ogg", Kind::OneShot, 1, 1.0, 2.5, 0, RenderExplosion01, "big blast with sub drop"},
        {"explosion_02.ogg", Kind::OneShot, 1, 0.4, 1.2, 0, RenderExplosion02,
         "bombs and cannons: short round boom"},
        {"glass_break_01.ogg", Kind::OneShot, 1, 0.5, 1.5, 0, RenderGlassBreak, "black tile shatters"},
        {"swoosh_01.ogg", Kind::OneShot, 1, 0.2, 0.6, 0, RenderSwoosh01, "swap and popup in: rising air"},
        {"swoosh_02.ogg", Kind::OneShot, 1, 0.2, 0.6, 0, RenderSwoosh02,
         "swap back and popup out: falling air"},
        {"falling_tiles_01.ogg", Kind::OneShot, 1, 0.3, 1.2, 0, RenderFallingTiles01,
         "tiles drop into place"},
        {"falling_tiles_02.ogg", Kind::OneShot, 1, 0.3, 1.2, 0, RenderFallingTiles02, "a bigger refill"},
        {"hammer_01.ogg", Kind::OneShot, 1, 0.3, 1.2, 0, RenderHammer, "hammer: metallic clank"},
        {"mallet_01.ogg", Kind::OneShot, 1, 0.3, 1.2, 0, RenderMallet, "mallet: deep wooden bonk"},
        {"cash_register_01.ogg", Kind::OneShot, 1, 0.8, 2.0, 0, RenderCashRegister,
         "purchase: drawer and bell"},
        {"coin_01.ogg", Kind::OneShot, 1, 0.2, 0.8, 0, RenderCoin01, "coin: two-note ting"},
        {"coin_02.ogg", Kind::OneShot, 1, 0.1, 0.4, 0, RenderCoin02, "coin counted: one short tink"},
        {"coin_loop.ogg", Kind::Loop, 1, 0.5, 4.0, CoinLoopPulseSamples(), RenderCoinLoop,
         "points counting: seamless coin-tick loop"},
        {"lightning_01.ogg", Kind::OneShot, 1, 0.8, 2.0, 0, RenderLightning01,
         "bomb lightning: zap and arcs"},
        {"lightning_02.ogg", Kind::OneShot, 1, 1.0, 3.0, 0, RenderLightning02, "strike with rolling thunder"},
        {"great_01.ogg", Kind::OneShot, 2, 1.0, 2.5, 0, RenderGreat, "cheer: flourish and sung \"Great!\""},
        {"super_genius_01.ogg", Kind::OneShot, 2, 1.5, 3.5, 0, RenderSuperGenius,
         "big cheer: fanfare and sung \"Super genius!\""},
    };
    return kSounds;
}

const SoundSpec* FindSpec(const std::string& file)
{
    for (const SoundSpec& s : Catalog())
    {
        // Exact, case-sensitive match including the extension; an unknown name gives null, which
        // callers must check.
        if (file == s.file)
            return &s;
    }
    return nullptr;
}

void Finish(Sound& s, const SoundSpec& spec)
{
    double gain;
    if (spec.kind == Kind::Music)
    {
        // The difference in dB is the gain needed: a loop at -25 dB RMS gets +6 dB, about a factor
        // of 2.
        Scale(s, DbToGain(kMusicRmsDb - RmsDb(s)));
        LimitPeaks(s, DbToGain(kPeakCeilingDb), true); // only the odd drum peak is touched
        gain = 1.0;
    }
    else
    {
        // Loops skip this step, since fading their edges would leave a dip at the seam.
        if (spec.kind == Kind::OneShot)
        {
            RemoveDc(s, false);
            // The fade-out takes a fifth of the sound up to 80 ms: 60 ms for a 0.3 s effect, 80 ms
            // from 0.4 s upwards.
            FadeEdges(s, 0.001, std::min(0.08, 0.2 * static_cast<double>(s.Frames()) / kRate));
        }
        gain = DbToGain(kEffectLoudnessDb - MomentaryLoudnessDb(s));
        // Sharp clicks and knocks reach the ceiling long before they sound as loud as the rest;
        // let the limiter shave up to 4 dB off their first transient so the set plays evenly.
        const double peak = Peak(s);
        // Silence has no peak to divide by. Otherwise the cap is +1 dB, about 1.122: with a peak
        // of 0.5 the gain stops at 2.24 even if loudness asks for more.
        if (peak > 0.0)
            gain = std::min(gain, DbToGain(kPeakCeilingDb + kTransientHeadroomDb) / peak);
        Scale(s, gain);
        LimitPeaks(s, DbToGain(kPeakCeilingDb), spec.kind == Kind::Loop);
        gain = 1.0;
    }
    const double peak = Peak(s);
    // Starting from a gain of 1.0, this can only turn the sound down, catching any rounding left
    // above the ceiling.
    if (peak > 0.0)
        gain = std::min(gain, DbToGain(kPeakCeilingDb) / peak);
    Scale(s, gain);
}

} // namespace snd
