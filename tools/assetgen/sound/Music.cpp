// The two music loops: a small step sequencer over the synthesised instruments. Every note is
// written modulo the loop length and the echo and reverb run around the loop twice, so the last
// sample flows into the first with no click and no fade.
#include "Catalog.h"
#include "Instruments.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace snd
{
namespace
{

constexpr double kMenuBpm = 112.0; // 94 500 samples a bar
constexpr double kPlayBpm = 120.0; // 88 200 samples a bar
constexpr int kSteps = 16;         // sixteenth-note steps per 4/4 bar

struct Event
{
    double step; // start, in sixteenths from the loop start
    double len;  // held length, in sixteenths
    double midi;
    float vel;
};

struct Track
{
    Instrument inst;
    float gain;
    float pan;    // -1 left .. 1 right
    float reverb; // send levels
    float echo;
    std::vector<Event> events;
};

struct Song
{
    double bpm;
    int bars;
    double echoSteps;
    float echoFeedback;
    float reverbWet;
    double room;
    std::vector<Track> tracks;
};

// A gentle presence lift for the whole mix: adds some of the band above `hz`. On a loop the
// filter runs around twice, so its state at the seam matches.
void Brighten(Sound& s, double hz, double amount)
{
    for (auto& c : s.ch)
    {
        Svf hp;
        hp.Set(hz, 0.7);
        for (float x : c)
            hp.Hp(x);
        for (float& x : c)
            x = static_cast<float>(x + amount * hp.Hp(x));
    }
}

size_t BarSamples(double bpm)
{
    return static_cast<size_t>(std::lround(4.0 * 60.0 / bpm * kRate));
}

// "C#5" -> 73; returns -1 for a rest ("r").
int ParsePitch(const std::string& s)
{
    static const int kBase[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (s.empty() || s[0] == 'r')
        return -1;
    int pc = kBase[std::toupper(static_cast<unsigned char>(s[0])) - 'A'];
    size_t i = 1;
    if (i < s.size() && s[i] == '#')
    {
        ++pc;
        ++i;
    }
    else if (i < s.size() && s[i] == 'b')
    {
        --pc;
        ++i;
    }
    int octave = std::atoi(s.c_str() + i);
    return 12 * (octave + 1) + pc;
}

// Melody text: "E5:4 G5:4 r:2 ..." (pitch:length in sixteenths), appended from `step`. Every
// melody here spans one eight-bar section; a typo that breaks the count stops the generator.
void AddMelody(Track& t, double step, const std::string& text, float vel, Rng& rng, int transpose = 0)
{
    const double start = step;
    std::istringstream in(text);
    std::string tok;
    while (in >> tok)
    {
        size_t colon = tok.find(':');
        double len = std::atof(tok.c_str() + colon + 1);
        int p = ParsePitch(tok.substr(0, colon));
        if (p >= 0)
        {
            float v = vel * static_cast<float>(rng.Range(0.92, 1.05));
            t.events.push_back({step, len * 0.92, static_cast<double>(p + transpose), v});
        }
        step += len;
    }
    if (step - start != 8 * kSteps)
    {
        std::fprintf(stderr, "assetgen_sounds: melody spans %g steps, not %d: %s\n", step - start, 8 * kSteps,
                     text.c_str());
        std::abort();
    }
}

struct Chord
{
    int root;               // pitch class
    std::vector<int> tones; // pitch classes
};

// "Am", "F", "G7", "Dm7", "Bb", "C7"
Chord ParseChord(const std::string& name)
{
    int root =
        ParsePitch(name.substr(0, name.size() > 1 && (name[1] == '#' || name[1] == 'b') ? 2 : 1) + "4") % 12;
    std::string q = name.substr(name.size() > 1 && (name[1] == '#' || name[1] == 'b') ? 2 : 1);
    std::vector<int> iv = {0, 4, 7};
    if (q == "m")
        iv = {0, 3, 7};
    else if (q == "7")
        iv = {0, 4, 7, 10};
    else if (q == "m7")
        iv = {0, 3, 7, 10};
    else if (q == "maj7")
        iv = {0, 4, 7, 11};
    Chord c{root, {}};
    for (int i : iv)
        c.tones.push_back((root + i) % 12);
    return c;
}

// Close voicing with every tone in [lo, lo + 12).
std::vector<int> Voice(const Chord& c, int lo)
{
    std::vector<int> v;
    for (int pc : c.tones)
    {
        int m = lo + ((pc - lo) % 12 + 12) % 12;
        v.push_back(m);
    }
    std::sort(v.begin(), v.end());
    return v;
}

// One chord per half bar: "F G" in a bar means F for two beats, then G.
struct Harmony
{
    std::vector<Chord> half; // chord at each half bar
};

Harmony ParseHarmony(const std::vector<std::string>& bars)
{
    Harmony h;
    for (const std::string& bar : bars)
    {
        std::istringstream in(bar);
        std::string a, b;
        in >> a;
        if (!(in >> b))
            b = a;
        h.half.push_back(ParseChord(a));
        h.half.push_back(ParseChord(b));
    }
    return h;
}

const Chord& ChordAt(const Harmony& h, double step)
{
    return h.half[static_cast<size_t>(step / 8.0) % h.half.size()];
}

Sound RenderSong(const Song& song, Rng& rng)
{
    const size_t bar = BarSamples(song.bpm);
    const size_t n = bar * static_cast<size_t>(song.bars);
    const double stepSamples = static_cast<double>(bar) / kSteps;
    const double stepSec = stepSamples / kRate;
    Sound out(2, n);
    std::vector<float> reverbSend(n, 0.0f), echoSend(n, 0.0f);
    for (const Track& t : song.tracks)
    {
        const double angle = (t.pan + 1.0) * kPi / 4.0;
        const float gl = static_cast<float>(t.gain * std::cos(angle) * std::sqrt(2.0));
        const float gr = static_cast<float>(t.gain * std::sin(angle) * std::sqrt(2.0));
        for (const Event& e : t.events)
        {
            std::vector<float> note = RenderNote(t.inst, e.midi, e.len * stepSec, e.vel, rng);
            long at = std::lround(e.step * stepSamples);
            Mix(out.ch[0], note, at, gl, true);
            Mix(out.ch[1], note, at, gr, true);
            if (t.reverb > 0.0f)
                Mix(reverbSend, note, at, t.gain * t.reverb, true);
            if (t.echo > 0.0f)
                Mix(echoSend, note, at, t.gain * t.echo, true);
        }
    }
    AddEcho(out, echoSend, static_cast<size_t>(std::lround(song.echoSteps * stepSamples)), song.echoFeedback,
            1.0f, 3500.0, true);
    AddReverb(out, reverbSend, song.reverbWet, song.room, 0.5, true);
    Brighten(out, 3000.0, 0.5);
    RemoveDc(out, true);
    RotateLoop(out, Samples(0.01));
    return out;
}

// Drum helpers: a pattern string of 16 characters per bar, '.' silent, digits 1-9 velocity tenths.
void AddPattern(Track& t, int barFrom, int barCount, const char* pattern, Rng& rng, double jitterSteps = 0.0)
{
    for (int b = barFrom; b < barFrom + barCount; ++b)
    {
        for (int s = 0; s < kSteps && pattern[s]; ++s)
        {
            char c = pattern[s];
            if (c < '1' || c > '9')
                continue;
            float vel = (c - '0') / 9.0f * static_cast<float>(rng.Range(0.9, 1.05));
            double j = jitterSteps > 0.0 ? rng.Range(-jitterSteps, jitterSteps) : 0.0;
            t.events.push_back({b * kSteps + s + j, 1.0, 60.0, vel});
        }
    }
}

// Bass line from a per-bar figure: (step, interval above the chord root, length) triples.
struct BassNote
{
    int step, interval, len;
};

void AddBass(Track& t, const Harmony& h, int barFrom, int barCount, const std::vector<BassNote>& figure,
             float vel, Rng& rng)
{
    for (int b = barFrom; b < barFrom + barCount; ++b)
    {
        for (const BassNote& f : figure)
        {
            double step = b * kSteps + f.step;
            const Chord& c = ChordAt(h, step);
            int root = 36 + ((c.root - 36) % 12 + 12) % 12; // C2..B2
            if (root > 43)
                root -= 12; // keep the low end deep but not muddy
            float v = vel * static_cast<float>(rng.Range(0.9, 1.05));
            t.events.push_back({step, static_cast<double>(f.len), static_cast<double>(root + f.interval), v});
        }
    }
}

// Chord stabs at the given steps of every bar.
void AddStabs(Track& t, const Harmony& h, int barFrom, int barCount,
              const std::vector<std::pair<int, int>>& hits, int lo, float vel, Rng& rng)
{
    for (int b = barFrom; b < barFrom + barCount; ++b)
    {
        for (auto [s, len] : hits)
        {
            double step = b * kSteps + s;
            for (int m : Voice(ChordAt(h, step), lo))
            {
                float v = vel * static_cast<float>(rng.Range(0.9, 1.04));
                t.events.push_back({step, static_cast<double>(len), static_cast<double>(m), v});
            }
        }
    }
}

// Sixteenth-note arpeggio up and down the chord, two octaves above `lo`.
void AddArp(Track& t, const Harmony& h, int barFrom, int barCount, int lo, float vel, Rng& rng)
{
    static const int kOrder[8] = {0, 1, 2, 3, 4, 3, 2, 1};
    for (int b = barFrom; b < barFrom + barCount; ++b)
    {
        for (int s = 0; s < kSteps; ++s)
        {
            double step = b * kSteps + s;
            std::vector<int> v = Voice(ChordAt(h, step), lo);
            std::vector<int> up = v;
            for (int m : v)
                up.push_back(m + 12);
            int idx = kOrder[s % 8] % static_cast<int>(up.size());
            float accent = (s % 4 == 0) ? 1.0f : 0.7f;
            t.events.push_back({step, 1.0, static_cast<double>(up[static_cast<size_t>(idx)]),
                                vel * accent * static_cast<float>(rng.Range(0.9, 1.05))});
        }
    }
}

// Held pad chords, one per half bar.
void AddPad(Track& t, const Harmony& h, int barFrom, int barCount, int lo, float vel)
{
    for (int b = barFrom; b < barFrom + barCount; ++b)
    {
        for (int half = 0; half < 2; ++half)
        {
            double step = b * kSteps + half * 8;
            for (int m : Voice(ChordAt(h, step), lo))
                t.events.push_back({step, 7.6, static_cast<double>(m), vel});
        }
    }
}

} // namespace

size_t MenuMusicBarSamples()
{
    return BarSamples(kMenuBpm);
}
size_t PlayMusicBarSamples()
{
    return BarSamples(kPlayBpm);
}

// Menu theme in C major, 112 bpm: marimba tune over off-beat electric piano, a walking pluck bass
// and light shaker and clap. Sections A B A' C of eight bars; C ends on G so the loop lands home.
Sound RenderMenuMusic(uint64_t seed)
{
    Rng rng(seed);
    const std::vector<std::string> secA = {"C", "Am", "F", "G", "C", "Am", "F G", "C"};
    const std::vector<std::string> secB = {"F", "G", "Em", "Am", "F", "G", "Dm7", "G7"};
    const std::vector<std::string> secC = {"Am", "F", "C", "G", "Am", "F", "Dm", "G"};
    std::vector<std::string> all;
    for (const auto* s : {&secA, &secB, &secA, &secC})
        all.insert(all.end(), s->begin(), s->end());
    const Harmony h = ParseHarmony(all);

    const std::string melA = "E5:4 G5:4 C6:6 B5:2  A5:8 G5:4 E5:4  F5:4 A5:4 C6:4 A5:4  G5:12 r:4 "
                             "E5:4 G5:4 C6:6 D6:2  E6:8 D6:4 C6:4  A5:4 C6:4 B5:4 G5:4  C6:12 r:4";
    const std::string melB =
        "A5:6 G5:2 F5:4 A5:4  G5:6 F5:2 D5:4 G5:4  E5:4 G5:4 B5:4 G5:4  A5:12 r:4 "
        "C6:6 A5:2 F5:4 C6:4  B5:6 G5:2 D5:4 B5:4  A5:4 C6:4 F5:4 A5:4  G5:4 B5:4 D6:4 F6:4";
    const std::string melC = "C6:8 B5:4 A5:4  A5:8 G5:4 F5:4  G5:8 E5:4 C5:4  D5:12 r:4 "
                             "E5:4 A5:4 C6:4 E6:4  F6:8 E6:4 C6:4  D6:8 C6:4 A5:4  B5:4 G5:4 A5:4 B5:4";

    Song song{kMenuBpm, 32, 3.0, 0.32f, 0.5f, 0.55, {}};
    Track lead{Instrument::Marimba, 0.5f, 0.1f, 0.25f, 0.22f, {}};
    AddMelody(lead, 0 * kSteps, melA, 0.95f, rng);
    AddMelody(lead, 8 * kSteps, melB, 0.95f, rng);
    AddMelody(lead, 16 * kSteps, melA, 0.55f, rng, -12); // marimba answers below the whistle
    AddMelody(lead, 24 * kSteps, melC, 0.8f, rng);
    Track whistle{Instrument::Whistle, 0.26f, -0.15f, 0.35f, 0.2f, {}};
    AddMelody(whistle, 16 * kSteps, melA, 0.9f, rng);

    Track keys{Instrument::Keys, 0.16f, -0.3f, 0.3f, 0.0f, {}};
    AddStabs(keys, h, 0, 24, {{2, 2}, {6, 2}, {10, 2}, {14, 2}}, 55, 0.8f, rng);
    AddStabs(keys, h, 24, 8, {{0, 6}, {6, 2}, {10, 6}}, 55, 0.6f, rng);
    Track pad{Instrument::Pad, 0.09f, 0.0f, 0.5f, 0.0f, {}};
    AddPad(pad, h, 24, 8, 60, 0.8f);
    AddPad(pad, h, 8, 8, 60, 0.45f);

    Track glock{Instrument::Glock, 0.085f, 0.45f, 0.4f, 0.3f, {}};
    AddArp(glock, h, 8, 8, 72, 0.8f, rng);
    AddArp(glock, h, 16, 8, 72, 0.6f, rng);

    Track bass{Instrument::Bass, 0.5f, 0.0f, 0.0f, 0.0f, {}};
    AddBass(bass, h, 0, 24, {{0, 0, 3}, {6, 0, 2}, {8, 7, 3}, {12, 12, 2}, {14, 7, 2}}, 0.9f, rng);
    AddBass(bass, h, 24, 8, {{0, 0, 6}, {8, 7, 5}, {14, 12, 2}}, 0.75f, rng);

    Track kick{Instrument::Kick, 0.75f, 0.0f, 0.0f, 0.0f, {}};
    Track clap{Instrument::Clap, 0.32f, 0.05f, 0.35f, 0.0f, {}};
    Track shaker{Instrument::Shaker, 0.2f, 0.35f, 0.1f, 0.0f, {}};
    Track hat{Instrument::HatOpen, 0.1f, -0.35f, 0.2f, 0.0f, {}};
    Track tom{Instrument::Tom, 0.45f, 0.0f, 0.2f, 0.0f, {}};
    for (int sec = 0; sec < 3; ++sec)
    {
        int b0 = sec * 8;
        AddPattern(kick, b0, 7, "9.......8.......", rng);
        AddPattern(kick, b0 + 3, 1, "..........6.....", rng);
        AddPattern(kick, b0 + 7, 1, "9.......8.......", rng);
        AddPattern(clap, b0, 8, "....8.......8...", rng);
        AddPattern(shaker, b0, 8, sec == 1 ? "4292429242924292" : "4.8.4.8.4.8.4.8.", rng, 0.05);
        AddPattern(hat, b0, 1, "7...............", rng);
        AddPattern(tom, b0 + 7, 1, "............8.7.", rng);
    }
    // C: a lighter break that builds back into A.
    AddPattern(kick, 24, 7, "8...............", rng);
    AddPattern(kick, 31, 1, "8.......8...8.8.", rng);
    AddPattern(clap, 24, 8, "............6...", rng);
    AddPattern(shaker, 24, 8, "..5...5...5...5.", rng, 0.05);
    AddPattern(hat, 24, 1, "6...............", rng);
    AddPattern(tom, 31, 1, "............8765", rng);
    for (Event& e : tom.events)
    { // falling fill
        int s = static_cast<int>(std::lround(e.step)) % kSteps;
        e.midi = 50 - (s - 12) * 2.5;
    }

    song.tracks = {lead, whistle, keys, pad, glock, bass, kick, clap, shaker, hat, tom};
    return RenderSong(song, rng);
}

// Play theme in F major, 120 bpm: a soft pulse lead and marimba over syncopated keys, a bouncing
// octave bass and sixteenth hats; it stays out of the way of the board's effects.
Sound RenderPlayMusic(uint64_t seed)
{
    Rng rng(seed);
    const std::vector<std::string> secA = {"F", "Dm", "Bb", "C", "F", "Dm", "Bb C", "F"};
    const std::vector<std::string> secB = {"Bb", "C", "Am", "Dm", "Bb", "C", "Gm", "C7"};
    const std::vector<std::string> secC = {"Dm", "Bb", "F", "C", "Dm", "Bb", "Gm", "C"};
    std::vector<std::string> all;
    for (const auto* s : {&secA, &secB, &secA, &secC})
        all.insert(all.end(), s->begin(), s->end());
    const Harmony h = ParseHarmony(all);

    const std::string melA = "C5:2 F5:2 r:1 F5:1 A5:2 G5:2 F5:2 C5:4  D5:2 F5:2 r:1 F5:1 A5:2 C6:4 A5:4 "
                             "D6:3 C6:3 Bb5:2 A5:2 G5:2 F5:4  G5:6 E5:2 C5:4 r:4 "
                             "C5:2 F5:2 r:1 F5:1 A5:2 G5:2 F5:2 C5:4  D5:2 F5:2 r:1 F5:1 A5:2 D6:4 C6:4 "
                             "Bb5:3 A5:3 G5:2 E5:3 G5:3 C6:2  F5:6 r:4 C5:2 D5:2 E5:2";
    const std::string melB =
        "F5:4 D5:2 F5:2 Bb5:4 A5:4  G5:4 E5:2 G5:2 C6:4 Bb5:4  A5:3 G5:3 E5:2 C5:4 E5:4  D5:8 r:4 A4:2 C5:2 "
        "D5:2 F5:2 Bb5:2 D6:4 C6:2 Bb5:4  C6:2 G5:2 E5:2 G5:4 A5:2 Bb5:4  Bb5:3 A5:3 G5:2 D5:4 G5:4 "
        "E5:2 G5:2 Bb5:2 C6:2 E6:4 r:4";
    const std::string melC =
        "A5:8 F5:4 D5:4  D5:8 F5:4 Bb5:4  A5:8 C6:4 A5:4  G5:12 r:4 "
        "F5:4 A5:4 D6:4 C6:4  Bb5:8 A5:4 F5:4  G5:4 Bb5:4 D6:4 Bb5:4  C6:4 Bb5:2 A5:2 G5:4 E5:4";

    Song song{kPlayBpm, 32, 3.0, 0.28f, 0.42f, 0.5, {}};
    Track chip{Instrument::Chip, 0.3f, -0.1f, 0.25f, 0.25f, {}};
    AddMelody(chip, 0 * kSteps, melA, 0.9f, rng);
    AddMelody(chip, 16 * kSteps, melA, 0.85f, rng);
    Track marimba{Instrument::Marimba, 0.48f, 0.15f, 0.25f, 0.2f, {}};
    AddMelody(marimba, 8 * kSteps, melB, 0.95f, rng);
    AddMelody(marimba, 16 * kSteps, melA, 0.45f, rng, 12); // sparkle an octave above the lead
    Track whistle{Instrument::Whistle, 0.24f, 0.0f, 0.4f, 0.25f, {}};
    AddMelody(whistle, 24 * kSteps, melC, 0.9f, rng);

    Track keys{Instrument::Keys, 0.14f, 0.3f, 0.25f, 0.0f, {}};
    AddStabs(keys, h, 0, 24, {{0, 2}, {3, 2}, {6, 2}, {10, 2}, {12, 3}}, 57, 0.7f, rng);
    AddStabs(keys, h, 24, 8, {{0, 4}, {8, 4}}, 57, 0.6f, rng);
    Track pad{Instrument::Pad, 0.08f, 0.0f, 0.5f, 0.0f, {}};
    AddPad(pad, h, 24, 8, 60, 0.8f);

    Track glock{Instrument::Glock, 0.075f, -0.45f, 0.4f, 0.3f, {}};
    AddArp(glock, h, 8, 8, 72, 0.75f, rng);
    AddArp(glock, h, 24, 8, 72, 0.7f, rng);

    Track bass{Instrument::Bass, 0.45f, 0.0f, 0.0f, 0.0f, {}};
    AddBass(bass, h, 0, 24,
            {{0, 0, 2}, {3, 0, 1}, {4, 12, 2}, {6, 0, 2}, {8, 0, 2}, {11, 0, 1}, {12, 12, 2}, {14, 7, 2}},
            0.85f, rng);
    AddBass(bass, h, 24, 8, {{0, 0, 4}, {6, 0, 2}, {8, 7, 4}, {14, 12, 2}}, 0.8f, rng);

    Track kick{Instrument::Kick, 0.7f, 0.0f, 0.0f, 0.0f, {}};
    Track snare{Instrument::Snare, 0.3f, 0.05f, 0.3f, 0.0f, {}};
    Track hats{Instrument::HatClosed, 0.14f, 0.3f, 0.05f, 0.0f, {}};
    Track open{Instrument::HatOpen, 0.09f, -0.3f, 0.15f, 0.0f, {}};
    Track tom{Instrument::Tom, 0.4f, 0.0f, 0.2f, 0.0f, {}};
    for (int sec = 0; sec < 3; ++sec)
    {
        int b0 = sec * 8;
        AddPattern(kick, b0, 8, "9.....5.8.......", rng);
        AddPattern(snare, b0, 7, "....8.......8...", rng);
        AddPattern(snare, b0 + 7, 1, "....8.......8.56", rng);
        AddPattern(hats, b0, 8, "5363536353635363", rng, 0.03);
        AddPattern(open, b0 + 1, 1, "..............6.", rng);
        AddPattern(open, b0 + 3, 1, "..............6.", rng);
        AddPattern(open, b0 + 5, 1, "..............6.", rng);
    }
    // C: half time, then a tom run back into the top.
    AddPattern(kick, 24, 7, "8.......6.......", rng);
    AddPattern(kick, 31, 1, "8.......8.......", rng);
    AddPattern(snare, 24, 8, "............7...", rng);
    AddPattern(hats, 24, 8, "4.5.4.5.4.5.4.5.", rng, 0.03);
    AddPattern(tom, 31, 1, "........8.8.7.7.", rng);
    for (Event& e : tom.events)
    {
        int s = static_cast<int>(std::lround(e.step)) % kSteps;
        e.midi = 52 - (s - 8) * 1.5;
    }

    song.tracks = {chip, marimba, whistle, keys, pad, glock, bass, kick, snare, hats, open, tom};
    return RenderSong(song, rng);
}

} // namespace snd
