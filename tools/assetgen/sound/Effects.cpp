// Sound effects: clicks, impacts, explosions, glass, swooshes, coins, lightning and applause, each
// built from struck modes, filtered noise and pitch sweeps. Levels are set later by Finish.
#include "Catalog.h"
#include "Instruments.h"

#include <algorithm>

namespace snd
{
namespace
{

// A struck resonance: frequency, relative amplitude, time to fall 60 dB.
struct Mode
{
    double hz, amp, t60;
};

void AddModes(std::vector<float>& b, double atSec, const std::vector<Mode>& modes, double gain, Rng& rng)
{
    const size_t at = Samples(atSec);
    for (const Mode& m : modes)
    {
        if (m.hz > 19000.0)
            continue;
        Osc o(rng.Uniform());
        const size_t len = std::min(b.size() - std::min(b.size(), at), Samples(m.t60));
        for (size_t i = 0; i < len; ++i)
        {
            double t = static_cast<double>(i) / kRate;
            b[at + i] += static_cast<float>(gain * m.amp * o.Sine(m.hz) * Perc(t, 0.0004, m.t60));
        }
    }
}

// Band-limited noise burst with an exponential decay (`tau` seconds) after a short attack.
void AddNoise(std::vector<float>& b, double atSec, double durSec, double hpHz, double lpHz, double tau,
              double gain, Rng& rng, double attack = 0.0005)
{
    const size_t at = Samples(atSec);
    const size_t len = std::min(b.size() - std::min(b.size(), at), Samples(durSec));
    Svf hp, lp;
    hp.Set(hpHz, 0.7);
    lp.Set(lpHz, 0.7);
    for (size_t i = 0; i < len; ++i)
    {
        double t = static_cast<double>(i) / kRate;
        double env = std::min(1.0, t / attack) * std::exp(-t / tau);
        b[at + i] += static_cast<float>(gain * env * lp.Lp(hp.Hp(rng.Bipolar())));
    }
}

// A pitched sine blip whose frequency glides exponentially from `f0` to `f1` over `glide` seconds.
void AddBlip(std::vector<float>& b, double atSec, double f0, double f1, double glide, double t60, double gain)
{
    const size_t at = Samples(atSec);
    const size_t len = std::min(b.size() - std::min(b.size(), at), Samples(t60));
    double phase = 0.0;
    for (size_t i = 0; i < len; ++i)
    {
        double t = static_cast<double>(i) / kRate;
        double f = f1 + (f0 - f1) * std::exp(-t / std::max(glide, 1e-4));
        phase += f / kRate;
        b[at + i] += static_cast<float>(gain * std::sin(kTwoPi * phase) * Perc(t, 0.0008, t60));
    }
}

void AddNote(std::vector<float>& b, double atSec, Instrument inst, double midi, double hold, float vel,
             double gain, Rng& rng)
{
    std::vector<float> note = RenderNote(inst, midi, hold, vel, rng);
    Mix(b, note, static_cast<long>(Samples(atSec)), static_cast<float>(gain), false);
}

Sound FromMono(std::vector<float> b)
{
    Sound s;
    s.ch.push_back(std::move(b));
    return s;
}

// Small room on a mono effect: keeps it from sounding dry and clinical.
void AddRoom(Sound& s, float wet, double room)
{
    std::vector<float> send = s.ch[0];
    AddReverb(s, send, wet, room, 0.6, false);
}

// A ceramic tile landing: a low knock and a bright clack.
void AddTileClack(std::vector<float>& b, double at, double pitch, double gain, Rng& rng)
{
    AddModes(b, at, {{pitch, 1.0, 0.07}, {pitch * 2.31, 0.55, 0.05}, {pitch * 4.13, 0.3, 0.03}}, gain, rng);
    AddModes(b, at, {{pitch * 0.18, 0.9, 0.06}}, gain, rng);
    AddNoise(b, at, 0.02, 1500.0, 9000.0, 0.003, gain * 0.6, rng);
}

// Debris: a scatter of tiny ticks after an impact.
void AddDebris(std::vector<float>& b, double from, double spread, int count, double lo, double hi,
               double gain, Rng& rng)
{
    for (int i = 0; i < count; ++i)
    {
        double at = from + spread * std::pow(rng.Uniform(), 1.6);
        double f = rng.Range(lo, hi);
        double g = gain * rng.Range(0.3, 1.0) * (1.0 - 0.6 * (at - from) / spread);
        AddModes(b, at, {{f, 1.0, rng.Range(0.02, 0.06)}, {f * 1.7, 0.4, 0.02}}, g, rng);
    }
}

} // namespace

// Generic tap: a soft rising "pop".
Sound RenderButton01(uint64_t seed)
{
    Rng rng(seed);
    std::vector<float> b(Samples(0.16));
    AddBlip(b, 0.0, 520.0, 1150.0, 0.02, 0.11, 0.9);
    AddModes(b, 0.0, {{2900.0, 0.25, 0.025}}, 1.0, rng);
    AddNoise(b, 0.0, 0.01, 2000.0, 8000.0, 0.0015, 0.25, rng);
    return FromMono(std::move(b));
}

// Menu and close: a woody double "tock".
Sound RenderButton02(uint64_t seed)
{
    Rng rng(seed);
    std::vector<float> b(Samples(0.22));
    AddModes(b, 0.0, {{740.0, 1.0, 0.12}, {1790.0, 0.45, 0.06}, {3150.0, 0.2, 0.03}}, 0.9, rng);
    AddNoise(b, 0.0, 0.01, 1500.0, 7000.0, 0.002, 0.3, rng);
    AddModes(b, 0.045, {{990.0, 1.0, 0.1}, {2380.0, 0.4, 0.05}}, 0.55, rng);
    Sound s = FromMono(std::move(b));
    AddRoom(s, 0.15f, 0.3);
    return s;
}

// Play and next: a bright rising two-note chime.
Sound RenderButton03(uint64_t seed)
{
    Rng rng(seed);
    std::vector<float> b(Samples(0.75));
    AddNote(b, 0.0, Instrument::Marimba, 79, 0.08, 0.9f, 0.8, rng); // G5
    AddNote(b, 0.0, Instrument::Glock, 91, 0.05, 0.5f, 0.35, rng);
    AddNote(b, 0.075, Instrument::Marimba, 84, 0.2, 1.0f, 0.9, rng); // C6
    AddNote(b, 0.075, Instrument::Glock, 96, 0.2, 0.6f, 0.4, rng);
    Sound s = FromMono(std::move(b));
    AddRoom(s, 0.25f, 0.5);
    return s;
}

// Level complete: a crowd clapping, swelling in and thinning out, with a couple of whistles.
Sound RenderApplause(uint64_t seed)
{
    Rng rng(seed);
    const double total = 3.2;
    Sound s(2, Samples(total));
    const int clappers = 34;
    for (int c = 0; c < clappers; ++c)
    {
        const double rate = rng.Range(3.6, 5.4); // claps per second
        const double startAt = rng.Range(0.0, 0.35);
        const double stopAt = rng.Range(1.6, 2.9);      // clappers drop out one by one
        const double centre = rng.Range(900.0, 2100.0); // hand size and room colour
        const double pan = rng.Range(-0.9, 0.9);
        const double level = rng.Range(0.4, 1.0);
        const float gl = static_cast<float>(std::cos((pan + 1.0) * kPi / 4.0) * std::sqrt(2.0));
        const float gr = static_cast<float>(std::sin((pan + 1.0) * kPi / 4.0) * std::sqrt(2.0));
        for (double t = startAt; t < stopAt; t += 1.0 / rate * rng.Range(0.85, 1.15))
        {
            std::vector<float> clap(Samples(0.06));
            Svf bp;
            bp.Set(centre * rng.Range(0.9, 1.1), 1.6);
            double tau = rng.Range(0.008, 0.016);
            double fade = std::min(1.0, (stopAt - t) / 0.5);
            for (size_t i = 0; i < clap.size(); ++i)
            {
                double u = static_cast<double>(i) / kRate;
                double env = std::min(1.0, u / 0.0007) * std::exp(-u / tau);
                const double noise = bp.BpNorm(rng.Bipolar()); // drawn first, whatever the compiler
                clap[i] = static_cast<float>(noise * env * level * fade * rng.Range(0.7, 1.0));
            }
            long at = static_cast<long>(Samples(t));
            Mix(s.ch[0], clap, at, gl * 0.5f, false);
            Mix(s.ch[1], clap, at, gr * 0.5f, false);
        }
    }
    // Two cheerful whistles rising over the crowd.
    for (int w = 0; w < 2; ++w)
    {
        const double at = 0.25 + 0.6 * w, len = 0.45;
        const size_t off = Samples(at), n = Samples(len);
        Osc o;
        const double pan = w ? 0.5 : -0.5;
        for (size_t i = 0; i < n; ++i)
        {
            double t = static_cast<double>(i) / kRate;
            double f = 1700.0 + 900.0 * std::sin(kPi * 0.5 * std::min(1.0, t / 0.25)) +
                       40.0 * std::sin(kTwoPi * 7.0 * t);
            double env = std::sin(kPi * t / len);
            float v = static_cast<float>(0.12 * o.Sine(f * (w ? 1.12 : 1.0)) * env * env);
            s.ch[0][off + i] += v * static_cast<float>(1.0 - pan);
            s.ch[1][off + i] += v * static_cast<float>(1.0 + pan);
        }
    }
    std::vector<float> send(s.Frames());
    for (size_t i = 0; i < send.size(); ++i)
        send[i] = 0.5f * (s.ch[0][i] + s.ch[1][i]);
    AddReverb(s, send, 0.35f, 0.6, 0.5, false);
    return s;
}

// Big blast: a falling noise roar over a deep sub drop, with crackle as it dies.
Sound RenderExplosion01(uint64_t seed)
{
    Rng rng(seed);
    const size_t n = Samples(1.9);
    std::vector<float> b(n);
    Svf lp, crackBp;
    crackBp.Set(3200.0, 1.2);
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        double t = static_cast<double>(i) / kRate;
        lp.Set(180.0 + 5200.0 * std::exp(-t / 0.12), 0.8);
        double roar = lp.Lp(rng.Bipolar()) * Perc(t, 0.002, 1.6);
        double f = 34.0 + 85.0 * std::exp(-t / 0.22);
        phase += f / kRate;
        double sub = std::sin(kTwoPi * phase) * Perc(t, 0.003, 1.1);
        double crackle = 0.0;
        if (t > 0.05 && rng.Uniform() < 0.004 * std::exp(-t / 0.5))
            crackle = rng.Bipolar() * 6.0;
        double v = 1.1 * roar + 0.9 * sub + 0.25 * crackBp.BpNorm(crackle) * std::exp(-t / 0.6);
        b[i] = static_cast<float>(std::tanh(1.6 * v));
    }
    AddNoise(b, 0.0, 0.03, 800.0, 12000.0, 0.006, 0.8, rng);
    Sound s = FromMono(std::move(b));
    AddRoom(s, 0.2f, 0.7);
    return s;
}

// Bomb and cannon: a short, round "boom" that can fire often without tiring the ear.
Sound RenderExplosion02(uint64_t seed)
{
    Rng rng(seed);
    const size_t n = Samples(0.95);
    std::vector<float> b(n);
    Svf lp;
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        double t = static_cast<double>(i) / kRate;
        lp.Set(250.0 + 6500.0 * std::exp(-t / 0.05), 0.7);
        double roar = lp.Lp(rng.Bipolar()) * Perc(t, 0.001, 0.75);
        double f = 45.0 + 120.0 * std::exp(-t / 0.07);
        phase += f / kRate;
        double thump = std::sin(kTwoPi * phase) * Perc(t, 0.002, 0.55);
        b[i] = static_cast<float>(std::tanh(1.4 * (roar + 0.95 * thump)));
    }
    AddNoise(b, 0.0, 0.02, 1200.0, 12000.0, 0.004, 0.7, rng);
    AddDebris(b, 0.08, 0.4, 10, 1800.0, 4200.0, 0.12, rng);
    Sound s = FromMono(std::move(b));
    AddRoom(s, 0.18f, 0.6);
    return s;
}

// Shatter: a crack, then bright shards raining down and tinkling out.
Sound RenderGlassBreak(uint64_t seed)
{
    Rng rng(seed);
    std::vector<float> b(Samples(1.1));
    AddNoise(b, 0.0, 0.04, 1800.0, 14000.0, 0.006, 1.0, rng);
    AddNoise(b, 0.0, 0.5, 3500.0, 15000.0, 0.09, 0.35, rng, 0.002);
    AddModes(b, 0.0, {{1450.0, 0.5, 0.05}, {3900.0, 0.4, 0.05}}, 0.6, rng);
    for (int i = 0; i < 46; ++i)
    {
        double at = 0.004 + 0.5 * std::pow(rng.Uniform(), 2.0); // most shards early, a few late
        double f = rng.Range(2600.0, 9500.0);
        double g = rng.Range(0.15, 0.5) * (1.0 - 0.7 * at / 0.5);
        AddModes(b, at, {{f, 1.0, rng.Range(0.06, 0.3)}, {f * rng.Range(1.35, 1.6), 0.5, 0.08}}, g, rng);
        AddNoise(b, at, 0.006, 4000.0, 14000.0, 0.0015, g * 0.6, rng);
    }
    Sound s = FromMono(std::move(b));
    AddRoom(s, 0.25f, 0.55);
    return s;
}

namespace
{

// Air swept through a band-pass from `f0` to `f1`; the level bump peaks at `peakAt` (0..1).
Sound Swoosh(uint64_t seed, double f0, double f1, double peakAt)
{
    Rng rng(seed);
    const double len = 0.34;
    const size_t n = Samples(len);
    std::vector<float> b(Samples(len + 0.08)); // room for the reverb to die away
    Svf bp, air, top;
    top.Set(9000.0, 0.7);
    for (size_t i = 0; i < n; ++i)
    {
        double u = static_cast<double>(i) / static_cast<double>(n);
        double f = f0 * std::pow(f1 / f0, u);
        bp.Set(f, 3.5);
        air.Set(std::min(f * 2.3, 12000.0), 3.0);
        double x = rng.Bipolar();
        double shape = u < peakAt ? u / peakAt : (1.0 - u) / (1.0 - peakAt);
        double rise = std::sin(kPi * 0.5 * shape);
        // Audible at once (players hear the response to their swipe), then swelling to the peak.
        double env = u < peakAt ? std::min(1.0, u * len / 0.004) * (0.3 + 0.7 * rise) : rise;
        b[i] = static_cast<float>(top.Lp(bp.BpNorm(x) + 0.3 * air.BpNorm(x)) * env);
    }
    Sound s = FromMono(std::move(b));
    AddRoom(s, 0.12f, 0.3);
    return s;
}

} // namespace

Sound RenderSwoosh01(uint64_t seed)
{
    return Swoosh(seed, 380.0, 2800.0, 0.6);
}
Sound RenderSwoosh02(uint64_t seed)
{
    return Swoosh(seed, 2800.0, 380.0, 0.4);
}

// Tiles dropping into place: a quick irregular run of ceramic clacks.
Sound RenderFallingTiles01(uint64_t seed)
{
    Rng rng(seed);
    std::vector<float> b(Samples(0.62));
    double at = 0.0;
    for (int i = 0; i < 7; ++i)
    {
        AddTileClack(b, at, rng.Range(950.0, 1450.0), 0.8 * (1.0 - 0.06 * i), rng);
        at += rng.Range(0.035, 0.07);
    }
    Sound s = FromMono(std::move(b));
    AddRoom(s, 0.15f, 0.35);
    return s;
}

// A bigger refill: more tiles, a little lower and longer.
Sound RenderFallingTiles02(uint64_t seed)
{
    Rng rng(seed);
    std::vector<float> b(Samples(0.85));
    double at = 0.0;
    for (int i = 0; i < 12; ++i)
    {
        AddTileClack(b, at, rng.Range(800.0, 1300.0), 0.75 * (1.0 - 0.04 * i), rng);
        at += rng.Range(0.025, 0.06);
    }
    Sound s = FromMono(std::move(b));
    AddRoom(s, 0.15f, 0.4);
    return s;
}

// Hammer: a bright metallic clank on a tile, with chips flying.
Sound RenderHammer(uint64_t seed)
{
    Rng rng(seed);
    std::vector<float> b(Samples(0.75));
    AddNoise(b, 0.0, 0.02, 1000.0, 12000.0, 0.003, 0.9, rng);
    AddModes(b, 0.0, {{523.0, 1.0, 0.4}, {1347.0, 0.6, 0.28}, {2651.0, 0.35, 0.18}, {4120.0, 0.2, 0.1}}, 0.6,
             rng);
    AddBlip(b, 0.0, 180.0, 95.0, 0.03, 0.18, 0.8);
    AddDebris(b, 0.035, 0.3, 9, 2200.0, 5200.0, 0.2, rng);
    Sound s = FromMono(std::move(b));
    AddRoom(s, 0.18f, 0.45);
    return s;
}

// Mallet: a deep wooden "bonk" that cracks the tiles around it.
Sound RenderMallet(uint64_t seed)
{
    Rng rng(seed);
    std::vector<float> b(Samples(0.8));
    AddNoise(b, 0.0, 0.03, 900.0, 6000.0, 0.006, 0.7, rng);
    AddModes(b, 0.0, {{212.0, 1.0, 0.28}, {583.0, 0.55, 0.16}, {1160.0, 0.28, 0.08}}, 0.8, rng);
    AddBlip(b, 0.0, 130.0, 62.0, 0.04, 0.3, 0.9);
    AddNoise(b, 0.012, 0.05, 1400.0, 2600.0, 0.012, 0.45, rng); // the crack
    AddDebris(b, 0.05, 0.35, 12, 1600.0, 4200.0, 0.2, rng);
    Sound s = FromMono(std::move(b));
    AddRoom(s, 0.2f, 0.5);
    return s;
}

// Purchase: the drawer's clack and roll, then a ringing bell.
Sound RenderCashRegister(uint64_t seed)
{
    Rng rng(seed);
    std::vector<float> b(Samples(1.35));
    AddModes(b, 0.0, {{2250.0, 1.0, 0.03}, {3420.0, 0.6, 0.02}}, 0.5, rng);
    AddNoise(b, 0.0, 0.01, 2000.0, 9000.0, 0.002, 0.5, rng);
    AddModes(b, 0.055, {{1800.0, 1.0, 0.03}, {2900.0, 0.6, 0.02}}, 0.45, rng);
    AddNoise(b, 0.055, 0.01, 2000.0, 9000.0, 0.002, 0.45, rng);
    { // drawer rolling out: rattled low noise
        const size_t at = Samples(0.08), len = Samples(0.13);
        Svf lp;
        lp.Set(1400.0, 0.9);
        for (size_t i = 0; i < len; ++i)
        {
            double t = static_cast<double>(i) / kRate;
            double rattle = 0.5 + 0.5 * std::sin(kTwoPi * 38.0 * t);
            double env = std::sin(kPi * t / 0.13);
            b[at + i] += static_cast<float>(0.3 * lp.Lp(rng.Bipolar()) * rattle * env);
        }
    }
    const std::vector<Mode> bell = {{2093.0, 1.0, 1.1},
                                    {2097.0, 0.6, 1.0},
                                    {4186.0, 0.35, 0.6},
                                    {5770.0, 0.25, 0.4},
                                    {7330.0, 0.12, 0.25}};
    AddModes(b, 0.2, bell, 0.55, rng);
    std::vector<Mode> fifth;
    fifth.reserve(bell.size());
    for (const Mode& m : bell)
        fifth.push_back({m.hz * 1.5, m.amp * 0.5, m.t60 * 0.8});
    AddModes(b, 0.23, fifth, 0.4, rng);
    Sound s = FromMono(std::move(b));
    AddRoom(s, 0.2f, 0.5);
    return s;
}

// Coin pickup: a quick metallic two-note "ting-ting".
Sound RenderCoin01(uint64_t seed)
{
    Rng rng(seed);
    std::vector<float> b(Samples(0.55));
    AddModes(b, 0.0, {{1976.0, 1.0, 0.08}, {4580.0, 0.3, 0.05}}, 0.6, rng);                       // B6
    AddModes(b, 0.065, {{2637.0, 1.0, 0.45}, {6120.0, 0.28, 0.2}, {8400.0, 0.1, 0.1}}, 0.7, rng); // E7
    Sound s = FromMono(std::move(b));
    AddRoom(s, 0.15f, 0.4);
    return s;
}

// One coin counted: a single short, bright "tink" that fits between counts 0.4 s apart.
Sound RenderCoin02(uint64_t seed)
{
    Rng rng(seed);
    std::vector<float> b(Samples(0.3));
    AddModes(b, 0.0, {{2349.0, 1.0, 0.26}, {2353.0, 0.5, 0.24}, {5450.0, 0.3, 0.12}, {8100.0, 0.1, 0.06}},
             0.7, rng);
    AddNoise(b, 0.0, 0.006, 4000.0, 14000.0, 0.001, 0.2, rng);
    return FromMono(std::move(b));
}

size_t CoinLoopPulseSamples()
{
    return Samples(0.1);
}

// Points counting up: a seamless loop of coin ticks climbing a pentatonic figure.
Sound RenderCoinLoop(uint64_t seed)
{
    Rng rng(seed);
    static const int kFigure[16] = {88, 91, 93, 96, 91, 93, 96, 98, 93, 96, 98, 100, 96, 98, 100, 103};
    const size_t pulse = CoinLoopPulseSamples();
    const size_t n = pulse * 16;
    Sound s(1, n);
    for (int i = 0; i < 16; ++i)
    {
        double hz = MidiToHz(kFigure[i]);
        std::vector<float> tick(Samples(0.3));
        AddModes(tick, 0.0, {{hz, 1.0, 0.22}, {hz * 2.32, 0.3, 0.1}, {hz * 3.6, 0.12, 0.05}},
                 i % 4 == 0 ? 0.8 : 0.6, rng);
        Mix(s.ch[0], tick, static_cast<long>(pulse * static_cast<size_t>(i)), 1.0f,
            true); // tails wrap into the top
    }
    std::vector<float> send = s.ch[0];
    AddReverb(s, send, 0.18f, 0.4, 0.6, true);
    RemoveDc(s, true);
    return s;
}

namespace
{

// Electric arcs: noise gated into random crackling bursts, a buzzing arc and a zap sweep.
void AddArcs(std::vector<float>& b, double from, double until, double density, double gain, Rng& rng)
{
    Svf hp, lp, bp, buzzBp;
    hp.Set(1500.0, 0.7);
    lp.Set(9000.0, 0.7); // arcs sizzle, but without a full-band hiss
    buzzBp.Set(1600.0, 1.0);
    Osc buzz;
    double burst = 0.0, burstLevel = 0.0, freq = 3000.0;
    const size_t a = Samples(from), z = std::min(b.size(), Samples(until));
    for (size_t i = a; i < z; ++i)
    {
        double t = static_cast<double>(i - a) / kRate;
        double life = 1.0 - t / (until - from);
        if (burst <= 0.0 && rng.Uniform() < density / kRate * (0.3 + life))
        {
            burst = rng.Range(0.004, 0.03);
            burstLevel = rng.Range(0.3, 1.0);
            freq = rng.Range(2000.0, 6500.0);
            bp.Set(freq, 1.2);
        }
        double v = 0.0;
        if (burst > 0.0)
        {
            double x = rng.Bipolar();
            v = burstLevel * (0.45 * lp.Lp(hp.Hp(x)) + 0.9 * bp.BpNorm(x));
            burst -= 1.0 / kRate;
        }
        double hum = buzzBp.BpNorm(buzz.Saw(110.0 + 25.0 * rng.Bipolar())) * 0.35 * life * life;
        b[i] += static_cast<float>(gain * (v + hum));
    }
}

} // namespace

// Bomb lightning: a bright zap strike with crackling arcs over a low rumble.
Sound RenderLightning01(uint64_t seed)
{
    Rng rng(seed);
    std::vector<float> b(Samples(1.45));
    AddBlip(b, 0.0, 3400.0, 180.0, 0.05, 0.25, 0.55);
    AddNoise(b, 0.0, 0.05, 1200.0, 15000.0, 0.01, 0.9, rng);
    AddArcs(b, 0.0, 1.0, 55.0, 0.5, rng);
    AddNoise(b, 0.02, 1.4, 30.0, 220.0, 0.35, 1.2, rng, 0.03); // rumble
    Sound s = FromMono(std::move(b));
    AddRoom(s, 0.25f, 0.7);
    return s;
}

// A second strike with a longer rolling thunder.
Sound RenderLightning02(uint64_t seed)
{
    Rng rng(seed);
    const size_t n = Samples(2.3);
    std::vector<float> b(n);
    AddBlip(b, 0.0, 2600.0, 140.0, 0.07, 0.3, 0.5);
    AddNoise(b, 0.0, 0.08, 900.0, 15000.0, 0.015, 1.0, rng);
    AddArcs(b, 0.0, 0.6, 70.0, 0.45, rng);
    Svf lp;
    lp.Set(260.0, 0.8);
    OnePole wobble;
    wobble.Set(6.0);
    for (size_t i = Samples(0.05); i < n; ++i)
    {
        double t = static_cast<double>(i) / kRate - 0.05;
        double roll = 0.55 + 0.45 * wobble.Lp(rng.Bipolar() * 3.0); // the thunder rolls in slow waves
        double env = std::min(1.0, t / 0.08) * std::exp(-t / 0.6);
        b[i] += static_cast<float>(1.4 * lp.Lp(rng.Bipolar()) * roll * env);
    }
    Sound s = FromMono(std::move(b));
    AddRoom(s, 0.3f, 0.8);
    return s;
}

} // namespace snd
