// Celebration jingles: a bright musical flourish with a sung, voice-like cheer. The voice is a
// small formant synthesiser (a glottal buzz through three moving vocal-tract resonances plus
// noise for the consonants), sung on the notes of the flourish and doubled in harmony.
#include "Catalog.h"
#include "Instruments.h"

#include <algorithm>

namespace snd
{
namespace
{

// One speech segment: its length, the formants reached at its end, how much of it is voiced and
// how much is hiss (with the hiss's band), and the note it is sung on.
struct Phone
{
    double dur;
    double f1, f2, f3;
    double voice;
    double noise;
    double noiseHz;
    double midi;
};

// Renders a phrase of phones; formants glide from segment to segment, the pitch slides between
// notes and takes a light vibrato on held vowels.
std::vector<float> Sing(const std::vector<Phone>& phones, double formantScale, double transpose, Rng& rng)
{
    double total = 0.0;
    for (const Phone& p : phones)
        total += p.dur;
    const size_t n = Samples(total + 0.05);
    std::vector<float> out(n);
    Svf f1, f2, f3, hiss;
    OnePole voiceAmp, noiseAmp, pitch, tilt;
    voiceAmp.Set(60.0);
    noiseAmp.Set(120.0);
    pitch.Set(14.0);
    tilt.Set(1400.0);
    Osc glottis, vib;
    double pf1 = phones[0].f1, pf2 = phones[0].f2, pf3 = phones[0].f3;
    double pitchState = phones[0].midi + transpose;
    for (int k = 0; k < 200; ++k)
        pitch.Lp(pitchState); // start on the first note, not below it
    size_t i = 0;
    double heldVowel = 0.0;
    for (const Phone& p : phones)
    {
        const size_t len = Samples(p.dur);
        const double sf1 = pf1, sf2 = pf2, sf3 = pf3;
        hiss.Set(p.noiseHz, 1.5);
        for (size_t j = 0; j < len && i < n; ++j, ++i)
        {
            double u = std::min(1.0, static_cast<double>(j) / (0.45 * static_cast<double>(len)));
            double g1 = sf1 + (p.f1 - sf1) * u, g2 = sf2 + (p.f2 - sf2) * u, g3 = sf3 + (p.f3 - sf3) * u;
            f1.Set(g1 * formantScale, g1 * formantScale / 80.0);
            f2.Set(g2 * formantScale, g2 * formantScale / 110.0);
            f3.Set(g3 * formantScale, g3 * formantScale / 160.0);
            heldVowel = p.voice > 0.8 ? heldVowel + 1.0 / kRate : 0.0;
            double depth = std::clamp((heldVowel - 0.08) / 0.1, 0.0, 1.0) * 0.35;
            double m = pitch.Lp(p.midi + transpose) + depth * vib.Sine(5.8);
            double src = tilt.Lp(glottis.Saw(MidiToHz(m))) * 3.0 + 0.04 * rng.Bipolar();
            double va = voiceAmp.Lp(p.voice), na = noiseAmp.Lp(p.noise);
            double voiced = va * (f1.BpNorm(src) + 0.9 * f2.BpNorm(src) +
                                  0.5 * f3.BpNorm(src)); // strong F2 carries the vowels
            double hissed = na * hiss.BpNorm(rng.Bipolar());
            out[i] = static_cast<float>(voiced + hissed);
        }
        pf1 = p.f1;
        pf2 = p.f2;
        pf3 = p.f3;
    }
    return out;
}

// Lead voice plus a harmony a third or a sixth above, slightly detuned: a small cheering choir.
std::vector<float> Choir(const std::vector<Phone>& phones, double harmony, Rng& rng)
{
    std::vector<float> lead = Sing(phones, 1.18, 0.0, rng);
    std::vector<float> upper = Sing(phones, 1.24, harmony + 0.08, rng);
    std::vector<float> low = Sing(phones, 1.1, -12.0 - 0.06, rng);
    for (size_t i = 0; i < lead.size(); ++i)
    {
        lead[i] = 0.6f * lead[i] + (i < upper.size() ? 0.38f * upper[i] : 0.0f) +
                  (i < low.size() ? 0.25f * low[i] : 0.0f);
    }
    return lead;
}

void AddNoteAt(Sound& s, double at, Instrument inst, double midi, double hold, float vel, double gain,
               double pan, Rng& rng)
{
    std::vector<float> note = RenderNote(inst, midi, hold, vel, rng);
    const double angle = (pan + 1.0) * kPi / 4.0;
    long off = static_cast<long>(Samples(at));
    Mix(s.ch[0], note, off, static_cast<float>(gain * std::cos(angle) * std::sqrt(2.0)), false);
    Mix(s.ch[1], note, off, static_cast<float>(gain * std::sin(angle) * std::sqrt(2.0)), false);
}

void AddVoice(Sound& s, const std::vector<float>& v, double at, double gain, std::vector<float>& send)
{
    long off = static_cast<long>(Samples(at));
    Mix(s.ch[0], v, off, static_cast<float>(gain), false);
    Mix(s.ch[1], v, off, static_cast<float>(gain), false);
    Mix(send, v, off, static_cast<float>(gain * 0.6), false);
}

// Sparkles: a handful of high glockenspiel notes from a pentatonic scale, scattered in time.
void AddSparkles(Sound& s, double from, double spread, int count, int base, double gain, Rng& rng)
{
    static const int kPenta[5] = {0, 2, 4, 7, 9};
    for (int k = 0; k < count; ++k)
    {
        double at = from + spread * rng.Uniform();
        // One draw per statement: the order in which operands and arguments are evaluated is
        // up to the compiler, and the sound must not be.
        const int step = kPenta[rng.Int(0, 4)];
        const int note = base + step + 12 * rng.Int(0, 1);
        const double pan = rng.Range(-0.8, 0.8);
        const double velocity = rng.Range(0.4, 0.8);
        AddNoteAt(s, at, Instrument::Glock, note, 0.1, static_cast<float>(velocity), gain, pan, rng);
    }
}

Sound Wet(Sound s, const std::vector<float>& voiceSend, float wet)
{
    std::vector<float> send(s.Frames());
    for (size_t i = 0; i < send.size(); ++i)
        send[i] = 0.35f * (s.ch[0][i] + s.ch[1][i]) + voiceSend[i];
    AddEcho(s, voiceSend, Samples(0.16), 0.25f, 0.35f, 4000.0, false);
    AddReverb(s, send, wet, 0.6, 0.5, false);
    return s;
}

} // namespace

// "Great!": a marimba run up the C major chord, a sung "Great!" landing on the top, a chord and sparkles.
Sound RenderGreat(uint64_t seed)
{
    Rng rng(seed);
    Sound s(2, Samples(1.9));
    std::vector<float> send(s.Frames());
    const int run[4] = {72, 76, 79, 84};
    for (int k = 0; k < 4; ++k)
    {
        AddNoteAt(s, 0.07 * k, Instrument::Marimba, run[k], 0.07, 0.85f, 0.5, -0.4 + 0.27 * k, rng);
    }
    const std::vector<Phone> great = {
        {0.03, 310, 1060, 1380, 0.3, 0.35, 1700, 74}, // g
        {0.07, 310, 1060, 1380, 1.0, 0.0, 1000, 74},  // r
        {0.13, 520, 1850, 2480, 1.0, 0.0, 1000, 79},  // e
        {0.2, 290, 2250, 2950, 1.0, 0.0, 1000, 79},   // ee
        {0.04, 290, 2250, 2950, 0.0, 0.0, 1000, 76},  // closure
        {0.06, 290, 2250, 2950, 0.0, 0.45, 4600, 76}, // t
    };
    AddVoice(s, Choir(great, 4.0, rng), 0.24, 0.75, send);
    for (int m : {72, 76, 79})
        AddNoteAt(s, 0.5, Instrument::Keys, m, 0.6, 0.7f, 0.22, 0.0, rng);
    AddNoteAt(s, 0.5, Instrument::Glock, 96, 0.3, 0.7f, 0.3, 0.3, rng);
    AddSparkles(s, 0.55, 0.6, 7, 84, 0.14, rng);
    return Wet(std::move(s), send, 0.4f);
}

// "Super genius!": a brass "ta-da", the phrase sung up a major arpeggio, a ringing chord and a
// glockenspiel shimmer.
Sound RenderSuperGenius(uint64_t seed)
{
    Rng rng(seed);
    Sound s(2, Samples(2.7));
    std::vector<float> send(s.Frames());
    for (int m : {67, 71, 74})
        AddNoteAt(s, 0.0, Instrument::Brass, m, 0.09, 0.8f, 0.22, -0.2, rng); // G chord pickup
    for (int m : {72, 76, 79})
        AddNoteAt(s, 0.16, Instrument::Brass, m, 0.32, 0.9f, 0.24, 0.2, rng); // C chord
    AddNoteAt(s, 0.16, Instrument::Kick, 36, 0.1, 0.7f, 0.4, 0.0, rng);
    const std::vector<Phone> phrase = {
        {0.09, 320, 900, 2250, 0.0, 0.5, 6200, 67},     // s
        {0.13, 320, 900, 2250, 1.0, 0.0, 1000, 67},     // u
        {0.035, 320, 900, 2250, 0.0, 0.0, 1000, 69},    // p closure
        {0.02, 480, 1300, 1650, 0.0, 0.4, 1300, 69},    // p burst
        {0.15, 480, 1300, 1650, 1.0, 0.0, 1000, 69},    // er
        {0.065, 290, 2250, 2950, 0.25, 0.45, 2900, 72}, // j
        {0.13, 290, 2250, 2950, 1.0, 0.0, 1000, 72},    // ee
        {0.05, 250, 1600, 2600, 0.5, 0.0, 1000, 76},    // n
        {0.11, 290, 2250, 2950, 1.0, 0.0, 1000, 76},    // ee
        {0.24, 520, 1400, 2500, 1.0, 0.0, 1000, 79},    // us
        {0.14, 520, 1400, 2500, 0.0, 0.45, 6500, 79},   // s
    };
    AddVoice(s, Choir(phrase, 3.0, rng), 0.5, 0.75, send);
    const double land = 1.45;
    for (int m : {60, 67, 72, 76, 79})
        AddNoteAt(s, land, Instrument::Brass, m, 0.45, 0.85f, 0.15, 0.0, rng);
    for (int m : {72, 76, 79, 84})
        AddNoteAt(s, land, Instrument::Keys, m, 0.7, 0.7f, 0.15, 0.0, rng);
    AddNoteAt(s, land, Instrument::HatOpen, 60, 0.1, 0.6f, 0.2, 0.0, rng);
    AddNoteAt(s, land, Instrument::Kick, 36, 0.1, 0.7f, 0.35, 0.0, rng);
    for (int k = 0; k < 8; ++k)
    { // glockenspiel run up into the landing
        static const int kRun[8] = {84, 86, 88, 91, 93, 96, 98, 100};
        AddNoteAt(s, land - 0.32 + 0.04 * k, Instrument::Glock, kRun[k], 0.05, 0.55f, 0.14, -0.6 + 0.17 * k,
                  rng);
    }
    AddSparkles(s, land + 0.05, 0.7, 8, 84, 0.12, rng);
    return Wet(std::move(s), send, 0.4f);
}

} // namespace snd
