// Small synthesis toolkit for the sound generator: buffers, a seeded random source, oscillators,
// envelopes, filters, delay and reverb. Everything is deterministic: no clocks, no global state.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace snd
{

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// One or two channels of float samples at kRate, nominal range -1..1.
struct Sound
{
    std::vector<std::vector<float>> ch;

    Sound() = default;
    Sound(int channels, size_t frames) : ch(static_cast<size_t>(channels), std::vector<float>(frames, 0.0f))
    {
    }
    int Channels() const { return static_cast<int>(ch.size()); }
    size_t Frames() const { return ch.empty() ? 0 : ch[0].size(); }
};

inline size_t Samples(double seconds)
{
    return static_cast<size_t>(std::lround(seconds * kRate));
}
inline double DbToGain(double db)
{
    return std::pow(10.0, db / 20.0);
}
inline double GainToDb(double g)
{
    return g > 1e-12 ? 20.0 * std::log10(g) : -240.0;
}
inline double MidiToHz(double midi)
{
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// xorshift64* generator: fast, reproducible on every platform.
class Rng
{
public:
    explicit Rng(uint64_t seed) : m_state(seed ? seed : 0x9E3779B97F4A7C15ull) { Next(); }
    uint64_t Next()
    {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 0x2545F4914F6CDD1Dull;
    }
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); } // [0, 1)
    double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
    float Bipolar() { return static_cast<float>(2.0 * Uniform() - 1.0); } // white noise sample
    int Int(int lo, int hiInclusive) { return lo + static_cast<int>(Uniform() * (hiInclusive - lo + 1)); }

private:
    uint64_t m_state;
};

// Stable hash of a name, used to derive per-file seeds and stream serial numbers.
uint64_t HashName(const char* name);

// Topology-preserving state-variable filter: stays stable while its cutoff is swept every sample.
class Svf
{
public:
    void Set(double cutoffHz, double q)
    {
        double fc = std::fmin(std::fmax(cutoffHz, 10.0), kRate * 0.49);
        m_g = std::tan(kPi * fc / kRate);
        m_k = 1.0 / std::fmax(q, 0.05);
        m_a1 = 1.0 / (1.0 + m_g * (m_g + m_k));
    }
    // Processes one sample; lp, bp and hp receive the three responses.
    void Tick(double x, double& lp, double& bp, double& hp)
    {
        double v3 = x - m_ic2;
        double v1 = m_a1 * m_ic1 + m_g * m_a1 * v3;
        double v2 = m_ic2 + m_g * v1;
        m_ic1 = 2.0 * v1 - m_ic1;
        m_ic2 = 2.0 * v2 - m_ic2;
        lp = v2;
        bp = v1;
        hp = x - m_k * v1 - v2;
    }
    double Lp(double x)
    {
        double l, b, h;
        Tick(x, l, b, h);
        return l;
    }
    double Bp(double x)
    {
        double l, b, h;
        Tick(x, l, b, h);
        return b;
    }
    double Hp(double x)
    {
        double l, b, h;
        Tick(x, l, b, h);
        return h;
    }
    // Band-pass normalised to unity gain at the centre frequency.
    double BpNorm(double x) { return Bp(x) * m_k; }
    void Reset() { m_ic1 = m_ic2 = 0.0; }

private:
    double m_g = 0.1, m_k = 1.0, m_a1 = 1.0, m_ic1 = 0.0, m_ic2 = 0.0;
};

// One-pole low-pass, for smoothing and gentle tone shaping.
class OnePole
{
public:
    void Set(double cutoffHz) { m_a = 1.0 - std::exp(-kTwoPi * cutoffHz / kRate); }
    double Lp(double x)
    {
        m_z += m_a * (x - m_z);
        return m_z;
    }
    double Hp(double x) { return x - Lp(x); }

private:
    double m_a = 0.5, m_z = 0.0;
};

// Band-limited oscillators (polyBLEP corrected) with a running phase in cycles.
class Osc
{
public:
    explicit Osc(double phase = 0.0) : m_phase(phase) {}
    double Sine(double hz)
    {
        double v = std::sin(kTwoPi * m_phase);
        Advance(hz);
        return v;
    }
    double Saw(double hz)
    {
        double dt = hz / kRate;
        double v = 2.0 * m_phase - 1.0 - Blep(m_phase, dt);
        Advance(hz);
        return v;
    }
    double Square(double hz, double width = 0.5)
    {
        double dt = hz / kRate;
        double p2 = m_phase + (1.0 - width);
        p2 -= std::floor(p2);
        double v = (m_phase < width ? 1.0 : -1.0) + Blep(m_phase, dt) - Blep(p2, dt);
        Advance(hz);
        return v;
    }
    double Triangle(double hz)
    {
        double p = m_phase;
        Advance(hz);
        return 4.0 * std::fabs(p - 0.5) - 1.0;
    }
    double Phase() const { return m_phase; }

private:
    static double Blep(double t, double dt)
    {
        if (dt <= 0.0)
            return 0.0;
        if (t < dt)
        {
            t /= dt;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - dt)
        {
            t = (t - 1.0) / dt;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }
    void Advance(double hz)
    {
        m_phase += hz / kRate;
        m_phase -= std::floor(m_phase);
    }
    double m_phase;
};

// Attack / decay-to-sustain / release envelope evaluated at time t (seconds) for a note held `hold` seconds.
double Adsr(double t, double attack, double decay, double sustain, double release, double hold);
// Exponential decay reaching -60 dB after t60 seconds, with a short linear attack.
inline double Perc(double t, double attack, double t60)
{
    if (t < 0.0)
        return 0.0;
    double a = attack > 0.0 && t < attack ? t / attack : 1.0;
    return a * std::exp(-6.9077552789821 * t / t60);
}

// Adds `src` into `dst` at `offset` with `gain`, wrapping around when `wrap` (for seamless loops),
// otherwise clipping at the end.
void Mix(std::vector<float>& dst, const std::vector<float>& src, long offset, float gain, bool wrap);

// Freeverb-style stereo reverb. `Process` on a loop buffer runs it twice around so the tail of the
// end flows into the start.
class Reverb
{
public:
    Reverb(double roomSize, double damping, double width);
    void Tick(float in, float& outL, float& outR);

private:
    struct Comb
    {
        std::vector<float> buf;
        size_t pos = 0;
        float store = 0.0f;
    };
    struct Allpass
    {
        std::vector<float> buf;
        size_t pos = 0;
    };
    Comb m_combL[8], m_combR[8];
    Allpass m_apL[4], m_apR[4];
    float m_feedback, m_damp, m_wet1, m_wet2;
};

// Adds a reverberated copy of the mono `send` into `out` (stereo); with `loop`, circularly.
void AddReverb(Sound& out, const std::vector<float>& send, float wet, double roomSize, double damping,
               bool loop);
// Adds a ping-pong echo of `send` into `out` (stereo): `delaySamples` apart, `feedback` per repeat.
void AddEcho(Sound& out, const std::vector<float>& send, size_t delaySamples, float feedback, float wet,
             double toneHz, bool loop);

// Removes DC with a 20 Hz high-pass; with `loop`, the filter runs around twice so the seam is continuous.
void RemoveDc(Sound& s, bool loop);
// Transparent look-ahead peak limiter: a smooth gain that dips only around samples above
// `ceiling` (linear). With `loop` it wraps around so a seamless loop stays seamless.
void LimitPeaks(Sound& s, double ceiling, bool loop);
// Rotates a loop so the file starts `lead` samples before its musical start: the seam then falls
// in a quiet moment instead of on the attack of a downbeat.
void RotateLoop(Sound& s, size_t lead);
// Scales every channel by `gain`.
void Scale(Sound& s, double gain);
double Peak(const Sound& s);
// Loudness estimate: the loudest 100 ms window of a crude perceptual weighting (low cut, presence lift), in
// dBFS.
double MomentaryLoudnessDb(const Sound& s);
double RmsDb(const Sound& s);
// Short fades so a one-shot effect starts and ends exactly at zero.
void FadeEdges(Sound& s, double fadeInSec, double fadeOutSec);

} // namespace snd
