// Sound verifier: decodes each file the way the game will and holds it to the catalog's limits.
#include "Verify.h"

#include "OggIo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace snd
{
namespace
{

// The 99th percentile of the sample-to-sample step of one channel: what "a normal step" is.
double TypicalStep(const std::vector<float>& c)
{
    // A channel of zero or one sample has no steps. The size test also keeps the unsigned
    // subtraction from wrapping on an empty channel.
    std::vector<float> steps(c.size() > 1 ? c.size() - 1 : 0);
    for (size_t i = 0; i + 1 < c.size(); ++i)
        steps[i] = std::fabs(c[i + 1] - c[i]);
    if (steps.empty())
        return 0.0;
    // The index stays below the size for any non-empty list: 200 steps give index 198. Using a
    // percentile and not the maximum keeps one loud click from raising the measure it is judged
    // by.
    auto k = steps.begin() + static_cast<long>(steps.size() * 99 / 100);
    // Puts just the k-th value in its sorted place, which is cheaper than sorting a whole music
    // track.
    std::nth_element(steps.begin(), k, steps.end());
    return *k;
}

// Level of the frames in [from, to), copied into a sound of their own so that RmsDb measures them
// as it does a whole one. Needs from <= to <= Frames().
double RangeRmsDb(const Sound& s, size_t from, size_t to)
{
    Sound part(s.Channels(), to - from);
    for (int c = 0; c < s.Channels(); ++c)
    {
        std::copy(s.ch[static_cast<size_t>(c)].begin() + static_cast<long>(from),
                  s.ch[static_cast<size_t>(c)].begin() + static_cast<long>(to),
                  part.ch[static_cast<size_t>(c)].begin());
    }
    return RmsDb(part);
}

// `fmt` may hold at most two conversions, both for doubles, which is why counts are printed with
// %.0f. With one conversion `b` is ignored. Text beyond 159 characters is cut.
std::string Format(const char* fmt, double a, double b = 0.0)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

} // namespace

// Gathers every problem it finds, so one run shows all that is wrong with a sound. It returns
// early only when there are no samples to measure: the file is missing, cannot be decoded or is
// empty. An empty problem list means a pass.
SoundReport CheckSound(const std::string& path, const SoundSpec& spec)
{
    SoundReport r;
    r.file = spec.file;
    Sound s;
    long rate = 0;
    std::string error;
    if (access(path.c_str(), R_OK) != 0)
    {
        r.problems.push_back("missing: " + path);
        return r;
    }
    if (!ReadOgg(path, s, rate, error))
    {
        r.problems.push_back(error);
        return r;
    }
    r.frames = static_cast<long>(s.Frames());
    r.channels = s.Channels();
    // A reported rate of zero falls back to kRate, so the division is always defined.
    r.seconds = static_cast<double>(r.frames) / static_cast<double>(rate ? rate : kRate);
    if (rate != kRate)
        r.problems.push_back(Format("sample rate %.0f, expected 44100", static_cast<double>(rate)));
    if (r.channels != spec.channels)
        r.problems.push_back(Format("%.0f channels, expected %.0f", r.channels, spec.channels));
    // Must come before the measurements: the DC mean divides by the frame count, and the seam
    // check reads the first and last sample.
    if (r.frames == 0)
    {
        r.problems.push_back("no audio");
        return r;
    }
    // Built from two calls because Format takes two numbers and this message needs three.
    if (r.seconds < spec.minSeconds || r.seconds > spec.maxSeconds)
        r.problems.push_back(Format("duration %.3f s outside ", r.seconds) +
                             Format("%.2f..%.2f s", spec.minSeconds, spec.maxSeconds));
    // A pulse of zero means the sound has no bar grid and skips the test. With 22050-sample bars,
    // 88200 frames pass and 88300 leave a remainder of 100.
    if (spec.pulseSamples && static_cast<size_t>(r.frames) % spec.pulseSamples != 0)
        r.problems.push_back(Format("length %.0f samples is not a whole number of %.0f-sample bars", r.frames,
                                    static_cast<double>(spec.pulseSamples)));

    const double peak = Peak(s);
    r.peakDb = GainToDb(peak);
    if (r.peakDb >= kPeakLimitDb)
        r.problems.push_back(Format("peak %.2f dBFS reaches the %.1f dBFS limit", r.peakDb, kPeakLimitDb));
    if (r.peakDb < -15.0)
        r.problems.push_back(Format("nearly silent: peak %.1f dBFS", r.peakDb));

    // Each channel is averaged on its own and the worst kept, so opposite offsets in left and
    // right cannot cancel out.
    for (const auto& c : s.ch)
    {
        double sum = 0.0;
        for (float x : c)
            sum += x;
        r.dc = std::max(r.dc, std::fabs(sum / static_cast<double>(c.size())));
    }
    if (r.dc > 0.002)
        r.problems.push_back(Format("DC offset %.4f", r.dc));

    const size_t n = s.Frames();
    if (spec.kind == Kind::OneShot)
    {
        // Effects must answer at once and end in silence, not in a cut.
        size_t onset = n;
        // Finds the earliest sample above 0.01 in any channel; one channel starting on time is
        // enough. If none gets that loud, onset stays at n and the whole length counts as silence.
        for (const auto& c : s.ch)
        {
            for (size_t i = 0; i < n; ++i)
            {
                if (std::fabs(c[i]) > 0.01f)
                {
                    onset = std::min(onset, i);
                    break;
                }
            }
        }
        if (onset > Samples(0.015))
            r.problems.push_back(Format("starts late: %.1f ms of silence", 1000.0 * onset / kRate));
        double tail = 0.0;
        for (const auto& c : s.ch)
        {
            // The inner min keeps the start index from wrapping below zero when the sound is
            // shorter than 2 ms.
            for (size_t i = n - std::min(n, Samples(0.002)); i < n; ++i)
                tail = std::max(tail, static_cast<double>(std::fabs(c[i])));
        }
        if (tail > 0.003)
            r.problems.push_back(Format("ends abruptly: last 2 ms reach %.4f", tail));
    }
    else
    {
        // Loops: the jump from the last sample back to the first must look like any other step,
        // and the ends must carry on at full level (no fade).
        for (const auto& c : s.ch)
        {
            // The floor avoids dividing by zero when a channel barely changes from sample to
            // sample.
            double typical = std::max(TypicalStep(c), 1e-6);
            double seam = std::fabs(c.front() - c.back());
            // Compares the last sample with the first, as playback will when it wraps. A jump of
            // 0.24 against a typical step of 0.056 gives a ratio of about 4.3. The worst channel
            // counts.
            r.seamRatio = std::max(r.seamRatio, seam / typical);
        }
        if (r.seamRatio > 1.0)
            r.problems.push_back(Format("loop seam jump is %.2f times a typical step", r.seamRatio));
        // Music is judged by its first and last bar, other loops by their first and last quarter.
        // Capping at n / 4 keeps the two ranges apart in a short loop.
        const size_t edge = std::min(n / 4, spec.kind == Kind::Music ? spec.pulseSamples : n / 4);
        const double whole = RmsDb(s);
        const double head = RangeRmsDb(s, 0, edge), tail = RangeRmsDb(s, n - edge, n);
        // Allows a quieter opening or ending of up to 9 dB under the whole loop's level, since an
        // arrangement may thin out there.
        if (head < whole - 9.0 || tail < whole - 9.0)
            r.problems.push_back(Format("loop ends fade: first %.1f dB, last %.1f dB below average",
                                        whole - head, whole - tail));
    }

    // Music is held to its average over the full length. Everything else, including loops that are
    // not music, is held to its momentary loudness. Both windows leave more room below the target
    // than above it.
    if (spec.kind == Kind::Music)
    {
        r.loudnessDb = RmsDb(s);
        if (r.loudnessDb < kMusicRmsDb - 4.0 || r.loudnessDb > kMusicRmsDb + 2.0)
            r.problems.push_back(
                Format("average level %.1f dBFS, expected about %.0f", r.loudnessDb, kMusicRmsDb));
    }
    else
    {
        r.loudnessDb = MomentaryLoudnessDb(s);
        if (r.loudnessDb < kEffectLoudnessDb - 8.0 || r.loudnessDb > kEffectLoudnessDb + 2.0)
            r.problems.push_back(
                Format("loudness %.1f dB, expected about %.0f", r.loudnessDb, kEffectLoudnessDb));
    }
    return r;
}

// Checks every catalog entry and returns how many failed, so zero means success. A sound with
// several problems counts once.
int VerifyDirectory(const std::string& dir)
{
    int failed = 0;
    std::printf("%-22s %9s %3s %9s %9s %7s  %s\n", "file", "seconds", "ch", "peak dB", "level dB", "seam",
                "result");
    for (const SoundSpec& spec : Catalog())
    {
        SoundReport r = CheckSound(dir + "/" + spec.file, spec);
        // Effects show a dash because the seam is measured only for loops. The string Format
        // returns lives until the printf call ends, so its c_str() is valid here.
        std::printf("%-22s %9.3f %3d %9.2f %9.2f %7s  %s\n", r.file.c_str(), r.seconds, r.channels, r.peakDb,
                    r.loudnessDb, spec.kind == Kind::OneShot ? "-" : Format("%.2f", r.seamRatio).c_str(),
                    r.problems.empty() ? "ok" : "FAILED");
        for (const std::string& p : r.problems)
            std::printf("    %s\n", p.c_str());
        if (!r.problems.empty())
            ++failed;
    }
    std::printf("%d of %zu sounds failed\n", failed, Catalog().size());
    return failed;
}

namespace
{

// Three odd harmonics of `hz`: rich enough that lossy coding at the file's edges stays small
// next to the signal's own steps.
Sound Tone(int channels, size_t frames, double hz, double level)
{
    Sound s(channels, frames);
    for (auto& c : s.ch)
    {
        for (size_t i = 0; i < frames; ++i)
        {
            double t = static_cast<double>(i) / kRate;
            c[i] = static_cast<float>(level *
                                      (std::sin(kTwoPi * hz * t) + std::sin(kTwoPi * 3.0 * hz * t) +
                                       std::sin(kTwoPi * 5.0 * hz * t)) /
                                      3.0);
        }
    }
    return s;
}

// The 880 Hz sine and its envelope both count time from the delayed start, so `delay` moves the
// attack without changing its shape. The total length stays at `seconds`.
Sound Ping(double seconds, double delay, double level)
{
    Sound s(1, Samples(seconds));
    const size_t at = Samples(delay);
    for (size_t i = at; i < s.Frames(); ++i)
    {
        double t = static_cast<double>(i - at) / kRate;
        s.ch[0][i] = static_cast<float>(level * std::sin(kTwoPi * 880.0 * t) * Perc(t, 0.001, seconds * 0.5));
    }
    return s;
}

} // namespace

// Proves that the checks fire: each case is encoded, decoded and judged by CheckSound like a real
// file. Returns the number of failed cases, or 1 if no directory could be made.
int SelfTest()
{
    // mkdtemp overwrites the X's in place and returns this same array, so it must be writable and
    // outlive `dir`.
    char pattern[] = "/tmp/tq_sounds_selftest_XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir)
    {
        std::fprintf(stderr, "self-test: cannot make a temporary directory\n");
        return 1;
    }
    const size_t bar = 22050; // a half-second pulse for the loop cases
    const SoundSpec loop{"loop.ogg", Kind::Music, 2, 1.0, 10.0, bar, nullptr, ""};
    const SoundSpec shot{"shot.ogg", Kind::OneShot, 1, 0.1, 2.0, 0, nullptr, ""};
    struct Case
    {
        const char* name;
        // Points at `loop` or `shot` above, which must outlive the case list.
        const SoundSpec* spec;
        Sound sound;
        const char* expect; // text the report must contain; null: must pass
    };
    // 441 Hz repeats every 100 samples, so whole bars loop exactly; 100 samples more do not.
    const double musicLevel = 0.3;
    const double shotLevel = 0.7;
    std::vector<Case> cases;
    cases.push_back({"clean loop", &loop, Tone(2, 4 * bar, 441.0, musicLevel), nullptr});
    // Adding 0.3 to the second half leaves the last sample near 0.24 while the first is 0. The
    // tone's own steps reach only about 0.056, so the seam stands out.
    Sound step = Tone(2, 4 * bar, 441.0, musicLevel); // the second half sits higher: a jump at the seam
    for (auto& c : step.ch)
    {
        for (size_t i = c.size() / 2; i < c.size(); ++i)
            c[i] += 0.3f;
    }
    cases.push_back({"clicking seam", &loop, step, "seam"});
    // The extra 100 samples are one full cycle of the tone, so the wave still joins up while the
    // bar count does not.
    cases.push_back({"partial bar", &loop, Tone(2, 4 * bar + 100, 441.0, musicLevel), "whole number"});
    cases.push_back({"clean effect", &shot, Ping(0.5, 0.0, shotLevel), nullptr});
    cases.push_back({"clipping", &shot, Ping(0.5, 0.0, 1.2), "peak"});
    // 0.1 s of delay is well beyond the 15 ms that CheckSound allows.
    cases.push_back({"late start", &shot, Ping(0.5, 0.1, shotLevel), "starts late"});
    // A steady tone is still at full strength in its last 2 ms.
    cases.push_back({"cut-off tail", &shot, Tone(1, Samples(0.5), 440.0, shotLevel * 0.7), "ends abruptly"});
    cases.push_back({"wrong channels", &shot, Tone(2, Samples(0.5), 440.0, 0.0), "channels"});
    int failures = 0;
    for (Case& c : cases)
    {
        const std::string path = std::string(dir) + "/" + c.spec->file;
        std::string error;
        // A case that cannot be written counts as failed, and the rest still run.
        if (!WriteOgg(path, c.sound, 0.5f, 1, c.name, error))
        {
            std::fprintf(stderr, "self-test: %s: %s\n", c.name, error.c_str());
            ++failures;
            continue;
        }
        SoundReport r = CheckSound(path, *c.spec);
        std::string all;
        for (const std::string& p : r.problems)
            all += p + "; ";
        // A faulty case needs only its own text among the problems; others may appear beside it. A
        // clean case must have none.
        bool ok = c.expect ? all.find(c.expect) != std::string::npos : r.problems.empty();
        std::printf("%-16s %s  %s\n", c.name, ok ? "ok    " : "FAILED", all.c_str());
        if (!ok)
            ++failures;
        // Cases share file names, so each starts without the last one's output; rmdir below also
        // needs an empty directory.
        std::remove(path.c_str());
    }
    rmdir(dir);
    return failures;
}

} // namespace snd
