// Synthesis toolkit implementation: envelopes, mixing, reverb, echo and level measurement.
#include "Dsp.h"

#include <algorithm>

namespace snd
{

// Mixes, reverberates, echoes, filters and levels sample buffers in place, and measures them for
// the levelling decisions. Filters, delay lines and limiter gain carry state from sample to
// sample, so the functions that take a loop flag run around the buffer twice when it is set: the
// first pass only settles that state, and the second writes output whose start continues from its
// end. Channels of a Sound must have equal length, because the frame count is read from the first
// one, and a send buffer must not be longer than the output it is added to.
uint64_t HashName(const char* name)
{
    uint64_t h = 1469598103934665603ull; // FNV-1a
    for (const char* p = name; *p; ++p)
    {
        // The unsigned cast stops bytes above 127 from being sign-extended, so the hash does not
        // depend on whether char is signed.
        h ^= static_cast<unsigned char>(*p);
        h *= 1099511628211ull;
    }
    return h;
}

double Adsr(double t, double attack, double decay, double sustain, double release, double hold)
{
    if (t < 0.0)
        return 0.0;
    // Level while the note is held. After the decay time, e^-5 or about 0.7% of the gap to sustain
    // remains: with sustain 0.5 the level is then about 0.503. A zero attack never reaches the
    // division.
    auto held = [&](double u)
    {
        if (u < attack)
            return u / attack;
        u -= attack;
        return sustain + (1.0 - sustain) * std::exp(-5.0 * u / std::max(decay, 1e-4));
    };
    if (t < hold)
        return held(t);
    // Release starts from the level actually reached, so a note let go halfway through its attack
    // falls from 0.5 without a jump.
    double level = held(hold);
    double r = (t - hold) / std::max(release, 1e-4);
    return r >= 1.0 ? 0.0 : level * (1.0 - r) * (1.0 - r);
}

void Mix(std::vector<float>& dst, const std::vector<float>& src, long offset, float gain, bool wrap)
{
    const long n = static_cast<long>(dst.size());
    if (n == 0)
        return;
    for (size_t i = 0; i < src.size(); ++i)
    {
        long j = offset + static_cast<long>(i);
        if (wrap)
        {
            // The remainder keeps the sign of a negative index, so -3 in a buffer of 10 gives -3
            // and then 7. A source longer than the buffer wraps repeatedly.
            j %= n;
            if (j < 0)
                j += n;
        }
        else if (j < 0 || j >= n)
        {
            // Skip rather than stop: with a negative offset, later samples can still land inside.
            continue;
        }
        dst[static_cast<size_t>(j)] += gain * src[i];
    }
}

Reverb::Reverb(double roomSize, double damping, double width)
{
    static const int kComb[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int kAllpass[4] = {556, 441, 341, 225};
    const int spread = 23;
    for (int i = 0; i < 8; ++i)
    {
        // Unequal delays keep the combs' echoes from coinciding, and the longer right-hand lines
        // make the two sides differ.
        m_combL[i].buf.assign(static_cast<size_t>(kComb[i]), 0.0f);
        m_combR[i].buf.assign(static_cast<size_t>(kComb[i]) + spread, 0.0f);
    }
    for (int i = 0; i < 4; ++i)
    {
        m_apL[i].buf.assign(static_cast<size_t>(kAllpass[i]), 0.0f);
        m_apR[i].buf.assign(static_cast<size_t>(kAllpass[i]) + spread, 0.0f);
    }
    // Room sizes 0 to 1 give feedback 0.7 to 0.98. It must stay below 1 or the tail would grow
    // instead of dying away.
    m_feedback = static_cast<float>(0.7 + 0.28 * roomSize);
    m_damp = static_cast<float>(0.4 * damping);
    // Width 1 keeps the sides apart (1 and 0); width 0 blends them equally (0.5 and 0.5).
    m_wet1 = static_cast<float>(0.5 * (1.0 + width));
    m_wet2 = static_cast<float>(0.5 * (1.0 - width));
}

void Reverb::Tick(float in, float& outL, float& outR)
{
    const float input = in * 0.015f;
    float l = 0.0f, r = 0.0f;
    auto comb = [&](Comb& c)
    {
        float out = c.buf[c.pos];
        // Low-passing inside the feedback path makes high frequencies die faster than low ones on
        // each trip.
        c.store = out * (1.0f - m_damp) + c.store * m_damp;
        c.buf[c.pos] = input + c.store * m_feedback;
        if (++c.pos >= c.buf.size())
            c.pos = 0;
        return out;
    };
    auto allpass = [](Allpass& a, float x)
    {
        float b = a.buf[a.pos];
        a.buf[a.pos] = x + b * 0.5f;
        if (++a.pos >= a.buf.size())
            a.pos = 0;
        return b - x;
    };
    for (int i = 0; i < 8; ++i)
    {
        l += comb(m_combL[i]);
        r += comb(m_combR[i]);
    }
    for (int i = 0; i < 4; ++i)
    {
        l = allpass(m_apL[i], l);
        r = allpass(m_apR[i], r);
    }
    outL = l * m_wet1 + r * m_wet2;
    outR = r * m_wet1 + l * m_wet2;
}

void AddReverb(Sound& out, const std::vector<float>& send, float wet, double roomSize, double damping,
               bool loop)
{
    Reverb rv(roomSize, damping, 1.0);
    const size_t n = send.size();
    float l, r;
    if (loop)
    {
        for (size_t i = 0; i < n; ++i)
            rv.Tick(send[i], l, r); // settle into the loop's steady state
    }
    const bool stereo = out.Channels() > 1;
    for (size_t i = 0; i < n; ++i)
    {
        rv.Tick(send[i], l, r);
        if (stereo)
        {
            out.ch[0][i] += wet * l;
            out.ch[1][i] += wet * r;
        }
        else
        {
            // Averaging both sides keeps a mono result at a level comparable to one stereo
            // channel.
            out.ch[0][i] += wet * 0.5f * (l + r);
        }
    }
}

void AddEcho(Sound& out, const std::vector<float>& send, size_t delaySamples, float feedback, float wet,
             double toneHz, bool loop)
{
    const size_t n = send.size();
    if (delaySamples == 0 || n == 0)
        return;
    std::vector<float> dl(delaySamples, 0.0f), dr(delaySamples, 0.0f);
    OnePole toneL, toneR;
    toneL.Set(toneHz);
    toneR.Set(toneHz);
    size_t pos = 0;
    const bool stereo = out.Channels() > 1;
    for (int pass = loop ? 0 : 1; pass < 2; ++pass)
    {
        for (size_t i = 0; i < n; ++i)
        {
            // Reading before overwriting the slot delays the signal by exactly delaySamples. An
            // impulse returns on the left after one delay, on the right after two, scaled by
            // feedback, and on the left after three, scaled by feedback squared, apart from the
            // tone filter.
            float yl = dl[pos], yr = dr[pos];
            // Ping-pong: the input enters the left line, each line feeds the other.
            dl[pos] = static_cast<float>(send[i] + feedback * toneL.Lp(yr));
            dr[pos] = static_cast<float>(feedback * toneR.Lp(yl));
            if (++pos >= delaySamples)
                pos = 0;
            if (pass == 1)
            {
                if (stereo)
                {
                    out.ch[0][i] += wet * yl;
                    out.ch[1][i] += wet * yr;
                }
                else
                {
                    out.ch[0][i] += wet * 0.5f * (yl + yr);
                }
            }
        }
    }
}

void RemoveDc(Sound& s, bool loop)
{
    // Pole of the high-pass, about 0.997. A constant input has zero difference between samples, so
    // its output decays to nothing.
    const double r = std::exp(-kTwoPi * 20.0 / kRate);
    for (auto& c : s.ch)
    {
        double x1 = 0.0, y1 = 0.0;
        if (loop)
        {
            // Reads without writing, leaving x1 at the last sample so the first difference below
            // spans the seam.
            for (float x : c)
            {
                y1 = x - x1 + r * y1;
                x1 = x;
            }
        }
        for (float& x : c)
        {
            double y = x - x1 + r * y1;
            x1 = x;
            y1 = y;
            x = static_cast<float>(y);
        }
    }
}

void LimitPeaks(Sound& s, double ceiling, bool loop)
{
    const size_t n = s.Frames();
    if (n == 0)
        return;
    const long w = static_cast<long>(Samples(0.002)); // look-ahead either side of a peak
    const long ln = static_cast<long>(n);
    auto at = [&](long i) -> size_t
    {
        // The double remainder brings indices as low as -2w back into range.
        if (loop)
            return static_cast<size_t>(((i % ln) + ln) % ln);
        return static_cast<size_t>(std::clamp(i, 0L, ln - 1));
    };
    std::vector<double> req(n, 1.0);
    for (size_t i = 0; i < n; ++i)
    {
        double e = 0.0;
        // One gain is derived from the loudest channel and applied to all, so limiting does not
        // shift the stereo image. With a ceiling of 0.708, a peak of 1.0 needs 0.708.
        for (const auto& c : s.ch)
            e = std::max(e, static_cast<double>(std::fabs(c[i])));
        if (e > ceiling)
            req[i] = ceiling / e;
    }
    // Sliding minimum over [i - w, i + w] (monotonic queue over the wrapped index range).
    std::vector<double> lo(n, 1.0);
    std::vector<long> q;
    size_t head = 0;
    // j leads i by w; starting at i = -2w fills the window completely before the first result at i
    // = 0.
    for (long j = -w, i = -2 * w; i < ln; ++j, ++i)
    {
        double v = req[at(j)];
        // An older entry that is no smaller can never be the minimum again, as the new one stays
        // in the window longer. Each index enters and leaves once, so the cost is linear.
        while (q.size() > head && req[at(q.back())] >= v)
            q.pop_back();
        q.push_back(j);
        while (q[head] < i - w)
            ++head;
        if (i >= 0)
            lo[static_cast<size_t>(i)] = req[at(q[head])];
    }
    // Box average over half the window: smooth, and still at or under the need at every peak.
    std::vector<double> g(n);
    // With w = 88, h is 44. Every position averaged at a peak lies within w of it, so each minimum
    // already meets that peak's need, and so does their mean.
    const long h = w / 2;
    double sum = 0.0;
    for (long j = -h; j <= h; ++j)
        sum += lo[at(j)];
    for (long i = 0; i < ln; ++i)
    {
        g[static_cast<size_t>(i)] = sum / static_cast<double>(2 * h + 1);
        sum += lo[at(i + h + 1)] - lo[at(i - h)];
    }
    // Release: recover towards the target over about 80 ms.
    const double k = 1.0 - std::exp(-1.0 / (0.08 * kRate));
    double state = 1.0;
    for (int pass = loop ? 0 : 1; pass < 2; ++pass)
    {
        for (size_t i = 0; i < n; ++i)
        {
            // Falling at once is smooth because g already ramps down ahead of a peak. Recovery
            // only approaches g from below, so the gain never exceeds it and the ceiling holds.
            state = g[i] < state ? g[i] : state + (g[i] - state) * k;
            if (pass == 1)
            {
                for (auto& c : s.ch)
                    c[i] = static_cast<float>(c[i] * state);
            }
        }
    }
}

void RotateLoop(Sound& s, size_t lead)
{
    const size_t n = s.Frames();
    if (n == 0)
        return;
    lead %= n;
    // With 1000 frames and a lead of 100, old frame 900 becomes the first and old frame 0 moves to
    // 100. A lead of 0 leaves the order unchanged.
    for (auto& c : s.ch)
        std::rotate(c.begin(), c.begin() + static_cast<long>(n - lead), c.end());
}

void Scale(Sound& s, double gain)
{
    for (auto& c : s.ch)
        for (float& x : c)
            x = static_cast<float>(x * gain);
}

double Peak(const Sound& s)
{
    double p = 0.0;
    for (const auto& c : s.ch)
        for (float x : c)
            p = std::max(p, static_cast<double>(std::fabs(x)));
    return p;
}

double MomentaryLoudnessDb(const Sound& s)
{
    const size_t n = s.Frames();
    if (n == 0)
        return -240.0;
    std::vector<double> power(n, 0.0);
    for (const auto& c : s.ch)
    {
        Svf low, presence;
        low.Set(80.0, 0.7);
        presence.Set(2000.0, 0.7);
        for (size_t i = 0; i < n; ++i)
        {
            double w = low.Hp(c[i]);
            // Adding 0.58 of the content above 2 kHz lifts the highs to about 1.58 times, near +4
            // dB. Power is summed over channels, so identical stereo reads 3 dB above mono.
            w += 0.58 * presence.Hp(w);
            power[i] += w * w;
        }
    }
    // A sound shorter than 100 ms is measured as one window over its whole length.
    const size_t win = std::min(n, Samples(0.1));
    const size_t hop = std::max<size_t>(1, Samples(0.025));
    double sum = 0.0, best = 0.0;
    for (size_t i = 0; i < win; ++i)
        sum += power[i];
    best = sum;
    for (size_t start = hop; start + win <= n; start += hop)
    {
        // Slides the sum by removing the hop that left and adding the one that entered, instead of
        // re-adding the whole window.
        for (size_t i = start - hop; i < start; ++i)
            sum -= power[i];
        for (size_t i = start + win - hop; i < start + win; ++i)
            sum += power[i];
        best = std::max(best, sum);
    }
    // The floor avoids the logarithm of zero and gives silence the same -240 dB as an empty sound.
    return 10.0 * std::log10(std::max(best / static_cast<double>(win), 1e-24));
}

double RmsDb(const Sound& s)
{
    double sum = 0.0;
    size_t count = 0;
    for (const auto& c : s.ch)
    {
        for (float x : c)
            sum += static_cast<double>(x) * x;
        count += c.size();
    }
    // Dividing by samples of all channels makes identical stereo read the same as mono, unlike the
    // loudness measure.
    return count ? 10.0 * std::log10(std::max(sum / static_cast<double>(count), 1e-24)) : -240.0;
}

void FadeEdges(Sound& s, double fadeInSec, double fadeOutSec)
{
    const size_t n = s.Frames();
    // Fades are cut to the sound's length and may overlap in a very short one; a zero-length fade
    // runs no iterations and so never divides by zero.
    const size_t fin = std::min(n, Samples(fadeInSec));
    const size_t fout = std::min(n, Samples(fadeOutSec));
    for (auto& c : s.ch)
    {
        for (size_t i = 0; i < fin; ++i)
            c[i] *= static_cast<float>(i) / static_cast<float>(fin);
        for (size_t i = 0; i < fout; ++i)
        {
            double t = static_cast<double>(i) / static_cast<double>(fout); // 0 at the last sample
            c[n - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * t));
        }
    }
}

} // namespace snd
