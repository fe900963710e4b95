// Instrument voices: additive, FM, subtractive and noise recipes, tuned by ear to sit together in
// a bright, friendly mix.
#include "Instruments.h"

#include <algorithm>

namespace snd
{
namespace
{

// Release gate: 1 while held, then a smooth fall to 0 over `release` seconds.
double Gate(double t, double hold, double release)
{
    if (t <= hold)
        return 1.0;
    double r = (t - hold) / release;
    // Squaring makes the fall steep at first and flat at the end: halfway through the release the
    // gain is 0.25, and it reaches zero without a corner. Past the end, r exceeds 1 and the square
    // would grow again, so that case is cut to 0.
    return r >= 1.0 ? 0.0 : (1.0 - r) * (1.0 - r);
}

// Decay time that shortens for higher notes, as struck bars and strings do.
double PitchedT60(double base, double hz)
{
    // The base time holds at 440 Hz; an octave up scales it by about 0.78, an octave down by about
    // 1.27. hz must be above zero.
    return base * std::pow(440.0 / hz, 0.35);
}

// The modulator runs at the carrier's own frequency, so the FM sidebands stay on harmonics of the
// note. The modulation index falls from 1.9 * vel towards 0.3 * vel, which makes hard strikes
// brighter at the start as well as louder.
std::vector<float> Keys(double hz, double hold, float vel)
{
    const double t60 = PitchedT60(2.2, hz);
    // The gate closes at hold + 0.25, so it finishes inside the buffer unless the natural decay
    // time is shorter and ends the note first.
    const size_t n = Samples(std::min(hold + 0.35, t60));
    std::vector<float> out(n);
    Osc car, mod, tine;
    const bool tineOk = hz * 14.0 < 16000.0;
    for (size_t i = 0; i < n; ++i)
    {
        double t = static_cast<double>(i) / kRate;
        double index = vel * (1.6 * std::exp(-t / 0.3) + 0.3);
        double m = mod.Sine(hz);
        double c = std::sin(kTwoPi * car.Phase() + index * m);
        // The returned sample is dropped: this call is here to advance the phase read on the line
        // above, without which the carrier would stand still.
        car.Sine(hz);
        double v = c * Perc(t, 0.002, t60);
        if (tineOk)
            v += 0.12 * vel * tine.Sine(hz * 14.0) * std::exp(-t / 0.012);
        out[i] = static_cast<float>(v * Gate(t, hold, 0.25) * vel);
    }
    return out;
}

std::vector<float> Marimba(double hz, double hold, float vel, Rng& rng)
{
    const double t60 = PitchedT60(0.9, hz);
    // Holds under 0.25 s are treated as 0.25 s, so short notes still ring. With hold 0.07 at 440
    // Hz the length is min(0.9, 0.75) = 0.75 s, and the gate, falling from 0.45 s over 0.3 s,
    // closes just there.
    const size_t n = Samples(std::min(t60, std::max(hold, 0.25) + 0.5));
    std::vector<float> out(n);
    Osc p1, p2, p3;
    Svf click;
    click.Set(3000.0, 0.7);
    for (size_t i = 0; i < n; ++i)
    {
        double t = static_cast<double>(i) / kRate;
        double v = p1.Sine(hz) * Perc(t, 0.0015, t60);
        if (hz * 3.93 < 18000.0)
            v += 0.28 * p2.Sine(hz * 3.93) * Perc(t, 0.001, t60 * 0.25);
        if (hz * 9.2 < 18000.0)
            v += 0.1 * p3.Sine(hz * 9.2) * Perc(t, 0.0005, 0.05);
        // A random number is drawn for each sample even after the click has faded, so a change in
        // note length shifts what later notes draw from the shared rng.
        v += 0.15 * click.BpNorm(rng.Bipolar()) * std::exp(-t / 0.002);
        out[i] = static_cast<float>(v * vel * Gate(t, std::max(hold, 0.25) + 0.2, 0.3));
    }
    return out;
}

std::vector<float> Bass(double hz, double hold, float vel)
{
    const size_t n = Samples(hold + 0.12);
    std::vector<float> out(n);
    Osc saw, sub;
    Svf lp;
    for (size_t i = 0; i < n; ++i)
    {
        double t = static_cast<double>(i) / kRate;
        // At full velocity the cutoff starts at 1820 Hz and is near 810 Hz after 0.09 s, giving
        // the pluck. The sub sine is added after the filter, so the fundamental keeps its weight
        // as the saw darkens.
        lp.Set(220.0 + 1600.0 * vel * std::exp(-t / 0.09), 1.1);
        double v = 0.55 * lp.Lp(saw.Saw(hz)) + 0.6 * sub.Sine(hz);
        out[i] = static_cast<float>(v * vel * Adsr(t, 0.004, 0.35, 0.65, 0.1, hold));
    }
    return out;
}

std::vector<float> Pad(double hz, double hold, float vel, Rng& rng)
{
    const double release = 0.7;
    const size_t n = Samples(hold + release);
    std::vector<float> out(n);
    Osc a(rng.Uniform()), b(rng.Uniform()), c(rng.Uniform());
    Svf lp;
    lp.Set(1300.0, 0.6);
    for (size_t i = 0; i < n; ++i)
    {
        double t = static_cast<double>(i) / kRate;
        // The first two saws sit 0.4% either side of the note and beat slowly, about 3.5 times a
        // second at 440 Hz; the third adds a quieter, slightly sharp octave.
        double v = a.Saw(hz * 0.996) + b.Saw(hz * 1.004) + 0.5 * c.Saw(hz * 2.001);
        out[i] = static_cast<float>(0.35 * lp.Lp(v) * vel * Adsr(t, 0.3, 0.6, 0.8, release, hold));
    }
    return out;
}

std::vector<float> Glock(double hz, float vel)
{
    static const double kRatio[4] = {1.0, 2.76, 5.40, 8.93};
    static const double kAmp[4] = {1.0, 0.45, 0.22, 0.1};
    static const double kT60[4] = {1.4, 0.8, 0.45, 0.25};
    const size_t n = Samples(1.4);
    std::vector<float> out(n);
    for (int p = 0; p < 4; ++p)
    {
        double f = hz * kRatio[p];
        // High notes lose their top partials instead of aliasing: at 2093 Hz the fourth would land
        // near 18690 Hz and is skipped, while the other three still sound.
        if (f > 18000.0)
            continue;
        Osc o;
        for (size_t i = 0; i < n; ++i)
        {
            double t = static_cast<double>(i) / kRate;
            out[i] += static_cast<float>(kAmp[p] * o.Sine(f) * Perc(t, 0.0008, kT60[p]) * vel);
        }
    }
    return out;
}

std::vector<float> Whistle(double hz, double hold, float vel, Rng& rng)
{
    const double release = 0.09;
    const size_t n = Samples(hold + release);
    std::vector<float> out(n);
    Osc o, h2, lfo;
    Svf breath;
    breath.Set(hz * 2.0, 6.0);
    for (size_t i = 0; i < n; ++i)
    {
        double t = static_cast<double>(i) / kRate;
        double depth = std::clamp((t - 0.12) / 0.2, 0.0, 1.0) * 0.22; // vibrato grows after the attack
        // depth is in semitones, hence the division by 12. The full 0.22, reached 0.32 s into the
        // note, moves the pitch by about 1.3% each way.
        double f = hz * std::pow(2.0, depth * lfo.Sine(5.6) / 12.0);
        double v = o.Sine(f) + 0.07 * h2.Sine(2.0 * f) + 0.25 * breath.BpNorm(rng.Bipolar()) * 0.3;
        out[i] = static_cast<float>(v * vel * Adsr(t, 0.03, 0.25, 0.8, release, hold));
    }
    return out;
}

std::vector<float> Chip(double hz, double hold, float vel)
{
    const double release = 0.08;
    const size_t n = Samples(hold + release);
    std::vector<float> out(n);
    Osc o, lfo;
    Svf lp;
    // The cutoff tracks the pitch at five times the note, until the 5000 Hz cap takes over above
    // 1000 Hz.
    lp.Set(std::min(hz * 5.0, 5000.0), 0.7);
    for (size_t i = 0; i < n; ++i)
    {
        double t = static_cast<double>(i) / kRate;
        double depth = std::clamp((t - 0.15) / 0.2, 0.0, 1.0) * 0.18;
        double f = hz * std::pow(2.0, depth * lfo.Sine(5.2) / 12.0);
        double v = lp.Lp(o.Square(f, 0.3));
        out[i] = static_cast<float>(0.6 * v * vel * Adsr(t, 0.006, 0.2, 0.7, release, hold));
    }
    return out;
}

std::vector<float> Brass(double hz, double hold, float vel, Rng& rng)
{
    const double release = 0.18;
    const size_t n = Samples(hold + release);
    std::vector<float> out(n);
    Osc a(rng.Uniform()), b(rng.Uniform());
    Svf lp;
    for (size_t i = 0; i < n; ++i)
    {
        double t = static_cast<double>(i) / kRate;
        double swell = std::min(1.0, t / 0.05);
        // At full velocity the cutoff opens from 1000 Hz to about 3450 Hz in the first 0.05 s,
        // then settles towards 2640 Hz; softer notes open less and stay duller.
        lp.Set(400.0 + (2600.0 * swell + 600.0) * vel * (0.7 + 0.3 * std::exp(-t / 0.3)), 0.9);
        double v = lp.Lp(a.Saw(hz * 0.997) + b.Saw(hz * 1.003));
        out[i] = static_cast<float>(0.4 * v * vel * Adsr(t, 0.025, 0.3, 0.75, release, hold));
    }
    return out;
}

std::vector<float> Kick(float vel, Rng& rng)
{
    const size_t n = Samples(0.45);
    std::vector<float> out(n);
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        double t = static_cast<double>(i) / kRate;
        double f = 48.0 + 115.0 * std::exp(-t / 0.028);
        // The phase is summed step by step because the frequency changes; sin of f * t would bend
        // the sweep from 163 down to 48 Hz.
        phase += f / kRate;
        double v = std::sin(kTwoPi * phase) * Perc(t, 0.001, 0.4);
        v += 0.18 * rng.Bipolar() * std::exp(-t / 0.0025);
        // Velocity is applied after the saturation, so it changes the loudness but not the amount
        // of drive.
        out[i] = static_cast<float>(std::tanh(1.3 * v) * vel);
    }
    return out;
}

std::vector<float> Snare(float vel, Rng& rng)
{
    const size_t n = Samples(0.3);
    std::vector<float> out(n);
    Osc tone;
    Svf bp;
    bp.Set(2400.0, 0.8);
    for (size_t i = 0; i < n; ++i)
    {
        double t = static_cast<double>(i) / kRate;
        double v = 0.45 * tone.Sine(190.0 - 20.0 * std::min(t / 0.05, 1.0)) * std::exp(-t / 0.045);
        v += 0.75 * bp.BpNorm(rng.Bipolar()) * Perc(t, 0.0008, 0.22);
        out[i] = static_cast<float>(v * vel);
    }
    return out;
}

std::vector<float> Clap(float vel, Rng& rng)
{
    const size_t n = Samples(0.35);
    std::vector<float> out(n);
    Svf bp;
    bp.Set(1250.0, 1.3);
    for (size_t i = 0; i < n; ++i)
    {
        double t = static_cast<double>(i) / kRate;
        double env = 0.0;
        for (int k = 0; k < 3; ++k)
        { // a clap is a few hands a few milliseconds apart
            double u = t - 0.009 * k;
            // Before a burst begins u is negative and the exponential would exceed 1, about 171
            // for the third burst at t = 0. Taking the maximum, not the sum, keeps overlapping
            // bursts from piling up.
            if (u >= 0.0)
                env = std::max(env, std::exp(-u / 0.0035));
        }
        // A fourth hit, 9 ms after the third, is lower but decays twenty times more slowly and
        // forms the tail.
        if (t >= 0.027)
            env = std::max(env, 0.7 * std::exp(-(t - 0.027) / 0.07));
        out[i] = static_cast<float>(bp.BpNorm(rng.Bipolar()) * env * vel * 1.4);
    }
    return out;
}

std::vector<float> Hat(float vel, double decay, Rng& rng)
{
    // Seven time constants bring the level down to about 0.001, so the buffer can end without a
    // gate.
    const size_t n = Samples(decay * 7.0);
    std::vector<float> out(n);
    Svf hp, bp;
    hp.Set(7200.0, 0.7);
    bp.Set(10000.0, 1.5);
    for (size_t i = 0; i < n; ++i)
    {
        double t = static_cast<double>(i) / kRate;
        double x = rng.Bipolar();
        double v = 0.6 * hp.Hp(x) + 0.5 * bp.BpNorm(x);
        out[i] = static_cast<float>(v * std::exp(-t / decay) * std::min(1.0, t / 0.0005) * vel);
    }
    return out;
}

std::vector<float> Shaker(float vel, Rng& rng)
{
    const size_t n = Samples(0.13);
    std::vector<float> out(n);
    Svf bp;
    bp.Set(6200.0, 1.4);
    for (size_t i = 0; i < n; ++i)
    {
        double t = static_cast<double>(i) / kRate;
        // The inner max holds the decay at 1 until the 12 ms rise is complete, so the two stages
        // never overlap.
        double env = std::min(1.0, t / 0.012) * std::exp(-std::max(0.0, t - 0.012) / 0.035);
        out[i] = static_cast<float>(bp.BpNorm(rng.Bipolar()) * env * vel);
    }
    return out;
}

std::vector<float> Tom(double hz, float vel)
{
    const size_t n = Samples(0.5);
    std::vector<float> out(n);
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        double t = static_cast<double>(i) / kRate;
        // The pitch drops from 1.5 times hz towards hz, summed into the phase as in Kick.
        phase += hz * (1.0 + 0.5 * std::exp(-t / 0.04)) / kRate;
        out[i] = static_cast<float>(std::sin(kTwoPi * phase) * Perc(t, 0.001, 0.45) * vel);
    }
    return out;
}

} // namespace

// Several voices draw from the caller's rng, so with a fixed seed the order and length of the
// notes decide the exact output.
std::vector<float> RenderNote(Instrument inst, double midi, double hold, float vel, Rng& rng)
{
    const double hz = MidiToHz(midi);
    switch (inst)
    {
    case Instrument::Keys:
        return Keys(hz, hold, vel);
    case Instrument::Marimba:
        return Marimba(hz, hold, vel, rng);
    case Instrument::Bass:
        return Bass(hz, hold, vel);
    case Instrument::Pad:
        return Pad(hz, hold, vel, rng);
    case Instrument::Glock:
        return Glock(hz, vel);
    case Instrument::Whistle:
        return Whistle(hz, hold, vel, rng);
    case Instrument::Chip:
        return Chip(hz, hold, vel);
    case Instrument::Brass:
        return Brass(hz, hold, vel, rng);
    case Instrument::Kick:
        return Kick(vel, rng);
    case Instrument::Snare:
        return Snare(vel, rng);
    case Instrument::Clap:
        return Clap(vel, rng);
    case Instrument::HatClosed:
        return Hat(vel, 0.016, rng);
    case Instrument::HatOpen:
        return Hat(vel, 0.11, rng);
    case Instrument::Shaker:
        return Shaker(vel, rng);
    case Instrument::Tom:
        return Tom(hz, vel);
    }
    // Reached only by a value outside the enum, which yields an empty buffer. With no default
    // case, compilers can warn when a new instrument is not handled.
    return {};
}

} // namespace snd
