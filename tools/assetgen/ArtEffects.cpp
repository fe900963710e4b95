// Effect sprite sheets (booster previews and actions, blasts, lightning, explosions, sparkles,
// the level-complete celebration, the animated daily-challenge button) and particle systems
// (tile disappearance, rockets and bursts). Frame names sort in play order; the booster
// actions reach their hit frames (frame 5 for the cannon, dynamite and quad cannon, frame 3 for
// the hammer and mallet).
#include "Catalog.h"

#include <cmath>
#include <cstdint>
#include <map>

namespace ag
{

namespace
{

// Used as the first argument of every Sheet and Particles call below, so all of this art is
// registered under one location; changing it moves the particle textures together with the frames.
const std::string kSheets = "sheets/hi";

// Deterministic pseudo-random numbers: the same art on every machine.
struct Rng
{
    uint32_t s;
    // Multiplying by an odd constant modulo 2^32 keeps different seeds in different states, and
    // neighbouring seeds such as 40, 41 and 42 start far apart. The added term makes seed 0 begin
    // at 12345: a state of 0 would stay 0 through all the shifts and xors in next().
    explicit Rng(uint32_t seed) : s(seed * 2654435761u + 12345u) {}
    // One xorshift step on the 32-bit state. Each call changes the state, so the number and order
    // of draws are part of the look of the art: a draw added in the middle of a loop changes
    // everything drawn after it.
    double next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Keeps the low 24 bits and divides by 2^24, so the result lies in [0, 1) and never
        // reaches 1.
        return (s & 0xffffff) / double(0x1000000);
    }
    double range(double a, double b) { return a + (b - a) * next(); }
};

// Quadratic ease-out, fast at first and slowing towards the end: 0.25 gives 0.4375, 0.5 gives
// 0.75, 1 gives 1. Past 1 the curve turns back down (1.5 gives 0.75), which is why callers that
// speed t up cap it at 1 first.
double Ease(double t)
{
    return 1 - (1 - t) * (1 - t);
}

// Star burst of sparkles and a ring, t from 0 to 1.
void Burst(Canvas& c, double t, const Color& col, int seed, int count, double reach)
{
    cairo_t* cr = c.cr();
    double cx = c.w() / 2.0, cy = c.h() / 2.0;
    double fade = 1 - t;
    // The central flash lives only in the first half. Its radius grows from 0.2 to 0.7 of reach
    // while k falls from 1 to 0; at t = 0.25 the radius is 0.575 of reach and k is 0.5.
    if (t < 0.5)
    {
        double r = reach * (0.2 + Ease(t * 2) * 0.5);
        double k = 1 - t * 2;
        FillRadial(
            cr, [=](cairo_t* p) { PathCircle(p, cx, cy, r); }, cx, cy, r, WithAlpha(pal::kWhite, 0.9 * k),
            WithAlpha(col, 0));
        cairo_new_path(cr);
        PathStar(cr, cx, cy, r * 0.9, r * 0.25, 4, 45 * t);
        SetColor(cr, WithAlpha(pal::kWhite, k));
        cairo_fill(cr);
    }
    // The ring opens from 0.3 of reach to the full reach and thins from 7 to 1 as it fades.
    Stroke(
        cr, [=](cairo_t* p) { PathCircle(p, cx, cy, reach * (0.3 + 0.7 * Ease(t))); }, 6 * fade + 1,
        WithAlpha(Lighten(col, 0.4), fade));
    Rng rng(static_cast<uint32_t>(seed));
    for (int i = 0; i < count; ++i)
    {
        // Declarators are evaluated left to right, so angle, speed and size always take their
        // draws in this order.
        double a = rng.range(0, 2 * M_PI), sp = rng.range(0.5, 1.0), sz = rng.range(4, 10);
        double d = reach * sp * Ease(t);
        // The t * t term adds a sag, since y grows downwards in cairo: nothing at the start and
        // 0.2 of reach at the end, as if the sparkles were falling.
        double x = cx + std::cos(a) * d, y = cy + std::sin(a) * d + t * t * reach * 0.2;
        cairo_new_path(cr);
        // Adding 1 keeps a sparkle from shrinking to nothing before its opacity runs out. The
        // factor 57.3 is about 180 / pi and turns the flight angle from radians into degrees.
        PathStar(cr, x, y, sz * fade + 1, (sz * fade + 1) * 0.4, 4, a * 57.3);
        SetColor(cr, WithAlpha(i % 3 ? Lighten(col, 0.5) : pal::kWhite, fade));
        cairo_fill(cr);
    }
}

// Tile shards flying apart: the piece breaks into wedges that spin and fade.
void Shatter(Canvas& c, double t, const Color& col, int seed, bool bars)
{
    cairo_t* cr = c.cr();
    double cx = c.w() / 2.0, cy = c.h() / 2.0;
    Rng rng(static_cast<uint32_t>(seed));
    for (int i = 0; i < 10; ++i)
    {
        // Shards start 36 degrees apart and are nudged by at most 0.2 radians (about 11 degrees)
        // either way, so neighbours never swap places and no side is left empty.
        double a = i * 2 * M_PI / 10 + rng.range(-0.2, 0.2);
        // On a 128 wide frame the distance runs from 10 to about 58.6, close to the half width of
        // 64, so the shards approach the edge just as they fade out.
        double d = 10 + Ease(t) * c.w() * 0.38;
        double x = cx + std::cos(a) * d, y = cy + std::sin(a) * d + t * t * 30;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // The drawn value is a spin in radians over the whole animation, scaled by t; it has to be
        // the same draw in each frame or the shard would jitter instead of turning.
        cairo_rotate(cr, a + t * rng.range(3, 8));
        cairo_new_path(cr);
        double s = rng.range(8, 16) * (1 - t * 0.5);
        cairo_move_to(cr, -s, -s * 0.6);
        cairo_line_to(cr, s, -s * 0.3);
        cairo_line_to(cr, s * 0.2, s);
        cairo_close_path(cr);
        SetColor(cr, WithAlpha(bars ? Hex(0xb8c0d0) : Lighten(col, 0.2), 1 - t));
        // The path is kept after the fill because the outline below strokes the same triangle.
        cairo_fill_preserve(cr);
        SetColor(cr, WithAlpha(Darken(col, 0.5), 1 - t));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    // The shifted seed gives the sparkles a number sequence of their own instead of repeating the
    // one that placed the shards.
    Burst(c, t, bars ? Hex(0xc8d8ff) : Hex(0xffe08a), seed + 7, 10, c.w() * 0.45);
}

// Dashed target square over n x n cells (the preview of area boosters).
void TargetSquare(Canvas& c, double side, double phase, const Color& col)
{
    cairo_t* cr = c.cr();
    double x = (c.w() - side) / 2, y = (c.h() - side) / 2;
    PathFn sq = [=](cairo_t* p) { PathRoundRect(p, x, y, side, side, side * 0.08); };
    cairo_new_path(cr);
    sq(cr);
    SetColor(cr, WithAlpha(col, 0.18 + 0.1 * std::sin(phase * 2 * M_PI)));
    cairo_fill(cr);
    double dash[2] = {side * 0.06, side * 0.04};
    // One dash and one gap add up to 0.1 of side, and the offset moves by exactly that much over a
    // full phase, so the last frame leads into the first without a jump.
    cairo_set_dash(cr, dash, 2, phase * side * 0.1);
    Stroke(cr, sq, 4, WithAlpha(pal::kWhite, 0.95));
    // The dash pattern is state of the cairo context, not of the path; left set, it would break up
    // any outline drawn on this canvas afterwards.
    cairo_set_dash(cr, nullptr, 0, 0);
}

// A vertical beam: light core in a coloured glow, from y0 to y1.
void Beam(Canvas& c, double y0, double y1, double width, const Color& col, double alpha)
{
    double cx = c.w() / 2.0;
    PathFn outer = [=](cairo_t* p) { PathRoundRect(p, cx - width / 2, y0, width, y1 - y0, width / 2); };
    Glow(c, outer, width * 0.6, WithAlpha(col, 0.9 * alpha));
    FillVGrad(c.cr(), outer, y0, y1, WithAlpha(Lighten(col, 0.3), alpha), WithAlpha(col, alpha));
    // The core is two fifths of the beam's width and stays centred: a width of 50 gives a core 20
    // wide, starting 10 left of the middle.
    PathFn core = [=](cairo_t* p)
    { PathRoundRect(p, cx - width / 5, y0 + 2, width / 2.5, y1 - y0 - 4, width / 5); };
    cairo_new_path(c.cr());
    core(c.cr());
    SetColor(c.cr(), WithAlpha(pal::kWhite, alpha));
    cairo_fill(c.cr());
}

// A jagged bolt down the frame (seeded per frame so it flickers).
void Bolt(Canvas& c, double alpha, int seed, double width)
{
    Rng rng(static_cast<uint32_t>(seed));
    double cx = c.w() / 2.0;
    PathFn bolt = [&](cairo_t* p)
    {
        cairo_move_to(p, cx, 4);
        for (int i = 1; i <= 10; ++i)
        {
            double y = 4 + (c.h() - 8) * i / 10.0;
            // Inner points swing up to 0.3 of the canvas width to either side. The tenth takes no
            // draw and returns to the centre, so the bolt ends on the axis it started from and
            // still meets both targets when the strip is stretched.
            cairo_line_to(p, cx + (i < 10 ? rng.range(-c.w() * 0.3, c.w() * 0.3) : 0), y);
        }
    };
    auto strokeBolt = [&](double w, const Color& col)
    {
        // Tracing the path advances the shared generator, because bolt captures it by reference;
        // putting the saved copy back leaves the state as it was before the call.
        Rng save = rng;
        cairo_new_path(c.cr());
        bolt(c.cr());
        rng = save;
        SetColor(c.cr(), col);
        cairo_set_line_width(c.cr(), w);
        cairo_set_line_join(c.cr(), CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(c.cr(), CAIRO_LINE_CAP_ROUND);
        cairo_stroke(c.cr());
    };
    Rng start = rng;
    SoftShadow(
        c,
        [&](cairo_t* p)
        {
            // The rewind sits inside the callback, so the halo has the same shape however often
            // the callback is run.
            rng = start;
            bolt(p);
            cairo_set_line_width(p, width * 2.5);
            cairo_stroke(p);
        },
        0, 0, width * 2, Hex(0x7fd3ff, 0.9 * alpha));
    // The halo's tracing has moved the generator on, so it goes back to the start before the
    // visible strokes.
    rng = start;
    strokeBolt(width, WithAlpha(Hex(0xbfeaff), alpha));
    rng = start;
    strokeBolt(width * 0.4, WithAlpha(pal::kWhite, alpha));
}

// Meant for a looping t of i / n. The glow pulses once per loop, while four small stars make one
// full turn around the centre, swelling twice on the way.
void Twinkle(Canvas& c, double t, const Color& col)
{
    double cx = c.w() / 2.0, cy = c.h() / 2.0, R = c.w() * 0.45;
    double pulse = 0.5 + 0.5 * std::sin(t * 2 * M_PI);
    FillRadial(
        c.cr(), [&](cairo_t* p) { PathCircle(p, cx, cy, R); }, cx, cy, R, WithAlpha(col, 0.55 * pulse + 0.2),
        WithAlpha(col, 0));
    for (int i = 0; i < 4; ++i)
    {
        double a = t * 2 * M_PI + i * M_PI / 2;
        double d = R * 0.55;
        // Adding i shifts each star's swell by one radian, so the four do not grow and shrink in
        // step.
        double s = R * (0.18 + 0.1 * std::sin(t * 4 * M_PI + i));
        cairo_new_path(c.cr());
        PathStar(c.cr(), cx + std::cos(a) * d, cy + std::sin(a) * d, s, s * 0.3, 4, 0);
        SetColor(c.cr(), WithAlpha(pal::kWhite, 0.9));
        cairo_fill(c.cr());
    }
    cairo_new_path(c.cr());
    PathStar(c.cr(), cx, cy, R * (0.35 + 0.15 * pulse), R * 0.1, 4, 45 * t);
    SetColor(c.cr(), WithAlpha(pal::kWhite, 0.95));
    cairo_fill(c.cr());
}

// Twelve wedges start pi / 6 apart, each pi / 14 wide, which leaves narrow gaps between them. The
// pattern repeats after pi / 6, so a loop closes cleanly when rot advances by a whole multiple of
// that; the callers use pi / 6 and pi / 3. The rotation is in radians.
void Rays(Canvas& c, double rot, const Color& col, double alpha)
{
    cairo_t* cr = c.cr();
    double cx = c.w() / 2.0, cy = c.h() / 2.0, R = c.w() * 0.5;
    for (int i = 0; i < 12; ++i)
    {
        double a0 = rot + i * M_PI / 6, a1 = a0 + M_PI / 14;
        cairo_new_path(cr);
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, R, a0, a1);
        cairo_close_path(cr);
        cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, R);
        cairo_pattern_add_color_stop_rgba(g, 0, col.r, col.g, col.b, alpha);
        cairo_pattern_add_color_stop_rgba(g, 1, col.r, col.g, col.b, 0);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        // cairo_set_source holds its own reference to the gradient, so this gives up only the one
        // from its creation; without it each ray would leak a pattern.
        cairo_pattern_destroy(g);
    }
}

// Returns a fresh map on each call, so a caller can override keys without touching another system.
// The defaults describe a short white burst that fades by alpha, from 1 to 0. There is no
// emissionRate here: each caller sets it, to suit its own duration and maxParticles. In an
// initialiser list a repeated key is silently ignored and the first one stays, so change a value
// in place instead of appending it.
std::map<std::string, double> EmitterBase()
{
    return {{"maxParticles", 30},
            {"duration", 0.1},
            {"angle", 90},
            {"angleVariance", 360},
            {"speed", 160},
            {"speedVariance", 60},
            {"particleLifespan", 0.45},
            {"particleLifespanVariance", 0.15},
            {"sourcePositionx", 0},
            {"sourcePositiony", 0},
            {"sourcePositionVariancex", 12},
            {"sourcePositionVariancey", 12},
            {"emitterType", 0},
            {"gravityx", 0},
            {"gravityy", -220},
            {"radialAcceleration", 0},
            {"radialAccelVariance", 0},
            {"tangentialAcceleration", 0},
            {"tangentialAccelVariance", 0},
            {"maxRadius", 0},
            {"maxRadiusVariance", 0},
            {"minRadius", 0},
            {"rotatePerSecond", 0},
            {"rotatePerSecondVariance", 0},
            {"startParticleSize", 22},
            {"startParticleSizeVariance", 8},
            {"finishParticleSize", 4},
            {"finishParticleSizeVariance", 2},
            {"rotationStart", 0},
            {"rotationStartVariance", 180},
            {"rotationEnd", 180},
            {"rotationEndVariance", 180},
            {"startColorRed", 1},
            {"startColorGreen", 1},
            {"startColorBlue", 1},
            {"startColorAlpha", 1},
            {"startColorVarianceRed", 0},
            {"startColorVarianceGreen", 0},
            {"startColorVarianceBlue", 0},
            {"startColorVarianceAlpha", 0},
            {"finishColorRed", 1},
            {"finishColorGreen", 1},
            {"finishColorBlue", 1},
            {"finishColorAlpha", 0},
            {"finishColorVarianceRed", 0},
            {"finishColorVarianceGreen", 0},
            {"finishColorVarianceBlue", 0},
            {"finishColorVarianceAlpha", 0},
            {"blendFuncSource", 770},
            {"blendFuncDestination", 1}};
}

// Takes a square canvas, since the half width serves as the centre on both axes. The texture is
// pure white so that the emitter's start and finish colours alone decide the hue.
void SparkleTexture(Canvas& c)
{
    double h = c.w() / 2.0;
    FillRadial(
        c.cr(), [&](cairo_t* p) { PathCircle(p, h, h, h); }, h, h, h, WithAlpha(pal::kWhite, 0.9),
        WithAlpha(pal::kWhite, 0));
    cairo_new_path(c.cr());
    PathStar(c.cr(), h, h, h * 0.95, h * 0.18, 4, 0);
    SetColor(c.cr(), pal::kWhite);
    cairo_fill(c.cr());
}

// Like SparkleTexture it is white and expects a square canvas, but it is soft throughout, with no
// hard star on top. Painting the whole canvas needs no clip: beyond the outer radius cairo extends
// the last colour stop, which is fully transparent.
void DotTexture(Canvas& c)
{
    double h = c.w() / 2.0;
    cairo_pattern_t* g = cairo_pattern_create_radial(h, h, 0, h, h, h);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(g, 0.35, 1, 1, 1, 0.8);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(c.cr(), g);
    cairo_paint(c.cr());
    cairo_pattern_destroy(g);
}

} // namespace

void AddEffectArt(Catalog& cat)
{
    // --- Board effects.
    cat.Sheet(kSheets, "fx_bomb", 96, 768, 12, "row/column blast strip spanning the board",
              [](Canvas& c, int i, int n)
              {
                  double t = (i + 0.5) / n;
                  // 384 is half the strip's height, so the blast grows from the middle to both
                  // ends and fills the strip from t = 0.625 on. Without the cap Ease would turn
                  // back and the beam would shrink again in the last frames.
                  double reach = 384 * Ease(std::min(1.0, t * 1.6));
                  // Full strength up to t = 0.7, then a linear fade that starts at exactly 1, so
                  // there is no step in brightness; the last of the 12 frames is at about 0.14.
                  double alpha = t < 0.7 ? 1.0 : (1 - t) / 0.3;
                  Beam(c, 384 - reach, 384 + reach, 40 + 20 * (1 - t), Hex(0xffb02e), alpha);
              });
    cat.Sheet(kSheets, "fx_sparks", 48, 48, 8, "fuse spark on bombs (loops)",
              [](Canvas& c, int i, int n)
              {
                  double t = static_cast<double>(i) / n;
                  // Here the seed changes with the frame on purpose: the sparks jump to new places
                  // each time and crackle instead of drifting.
                  Rng rng(static_cast<uint32_t>(i + 3));
                  Glow(
                      c, [](cairo_t* p) { PathCircle(p, 24, 24, 8); }, 10, Hex(0xffa800, 0.9));
                  for (int k = 0; k < 6; ++k)
                  {
                      // The farthest spark is centred 20 out and has a radius of 4, which just
                      // reaches the edge of the 48 wide frame.
                      double a = rng.range(0, 2 * M_PI), d = rng.range(6, 20);
                      cairo_new_path(c.cr());
                      PathStar(c.cr(), 24 + std::cos(a) * d, 24 + std::sin(a) * d, 4, 1.5, 4, t * 90);
                      SetColor(c.cr(), k % 2 ? Hex(0xffe34a) : pal::kWhite);
                      cairo_fill(c.cr());
                  }
                  cairo_new_path(c.cr());
                  PathStar(c.cr(), 24, 24, 9 + 3 * std::sin(t * 2 * M_PI), 3, 4, 45 * t);
                  SetColor(c.cr(), pal::kWhite);
                  cairo_fill(c.cr());
              });
    // The three explosion sheets share Shatter and differ in colour and seed, so their shards do
    // not fly in the same pattern; only the caged one sets bars.
    cat.Sheet(kSheets, "fx_explode_black_tile", 128, 128, 10, "black tile shattering",
              [](Canvas& c, int i, int n) { Shatter(c, (i + 0.5) / n, Hex(0x3a3d4c), 11, false); });
    cat.Sheet(kSheets, "fx_explode_caged_tile", 128, 128, 10, "caged tile bursting",
              [](Canvas& c, int i, int n) { Shatter(c, (i + 0.5) / n, Hex(0x8a93a8), 23, true); });
    cat.Sheet(kSheets, "fx_explode_locked_tile", 128, 128, 10, "locked tile bursting",
              [](Canvas& c, int i, int n) { Shatter(c, (i + 0.5) / n, Hex(0xffb62e), 37, false); });
    cat.Sheet(kSheets, "fx_unlock", 128, 128, 10, "coin sparkle / unlock burst",
              [](Canvas& c, int i, int n) { Burst(c, (i + 0.5) / n, Hex(0xffd84a), 5, 14, 58); });
    cat.Sheet(kSheets, "fx_unlock_caged_tile", 128, 128, 10, "cage opening",
              [](Canvas& c, int i, int n)
              {
                  double t = (i + 0.5) / n;
                  cairo_t* cr = c.cr();
                  for (int b = 0; b < 4; ++b)
                  {
                      // The bars stand at x = 34, 54, 74 and 94. The two on the left slide left
                      // and the two on the right slide right, by up to 60, so the cage parts in
                      // the middle while it rises and fades.
                      double x = 34 + b * 20, off = Ease(t) * 60 * (b < 2 ? -1 : 1);
                      Stroke(
                          cr,
                          [=](cairo_t* p)
                          {
                              cairo_move_to(p, x + off, 24 - t * 20);
                              cairo_line_to(p, x + off, 104 - t * 20);
                          },
                          6, WithAlpha(Hex(0xb8c0d0), 1 - t));
                  }
                  Burst(c, t, Hex(0xc8e0ff), 9, 10, 56);
              });
    cat.Sheet(kSheets, "fx_particles", 96, 96, 16, "twinkling glow (meter full, next level)",
              [](Canvas& c, int i, int n) { Twinkle(c, static_cast<double>(i) / n, Hex(0xffe34a)); });
    cat.Sheet(kSheets, "fx_lightning", 64, 410, 8, "lightning beam, scaled to its length",
              [](Canvas& c, int i, int n)
              {
                  double t = (i + 0.5) / n;
                  // A new seed per frame gives the bolt another shape each time. Only the last two
                  // of the eight frames fade, to 0.75 and then 0.25.
                  Bolt(c, t < 0.75 ? 1.0 : (1 - t) / 0.25, 100 + i, 6);
              });
    cat.Sheet(kSheets, "fx_lightning_tile", 96, 96, 8, "spark on a tile hit by lightning",
              [](Canvas& c, int i, int n) { Burst(c, (i + 0.5) / n, Hex(0x7fd3ff), 17, 12, 44); });

    // --- Booster previews (looping) and actions (one pass, hit frame as the game expects).
    // Striped bomb.
    cat.Sheet(kSheets, "fx_bomb_preview", 168, 168, 12, "striped bomb aim marker",
              [](Canvas& c, int i, int n)
              {
                  double t = static_cast<double>(i) / n;
                  Rays(c, t * M_PI / 3, Hex(0xfff3a0), 0.5);
                  TargetSquare(c, 84, t, Hex(0xffffff));
                  DrawBomb(c, 84, 84 - 6 * std::sin(t * 2 * M_PI), 34, pal::kWhite, 2);
              });
    cat.Sheet(kSheets, "fx_bomb_action", 168, 168, 12, "striped bomb going off",
              [](Canvas& c, int i, int n)
              {
                  double t = (i + 0.5) / n;
                  // Covers the first four frames, in which the bomb swells to about 1.44 times its
                  // size; after that only the bursts remain.
                  if (t < 0.3)
                  {
                      double s = 1 + t * 1.5;
                      DrawBomb(c, 84, 84, 34 * s, pal::kWhite, 2);
                  }
                  const unsigned cols[3] = {0xff5a8a, 0xffd01f, 0x2f7df6};
                  // Three bursts in different colours, each 0.1 behind the one before. The lower
                  // clamp holds a late burst at its first moment; the upper one matters because t
                  // * 1.2 reaches 1.15 in the last frame, where the fade in Burst would be
                  // negative.
                  for (int k = 0; k < 3; ++k)
                      Burst(c, std::clamp(t * 1.2 - k * 0.1, 0.0, 0.999), Hex(cols[k]), 40 + k, 10, 80);
              });
    // Cannon: stands under the column and fires straight up; tiles are hit at frame 5.
    auto cannonAt = [](Canvas& c, double recoil, double flash)
    {
        double cy = c.h() - 70 + recoil;
        DrawBoosterIcon(c, 1, c.w() / 2.0, cy, 110);
        if (flash > 0)
        {
            Glow(
                c, [&](cairo_t* p) { PathCircle(p, c.w() / 2.0, cy - 70, 26 * flash); }, 30,
                Hex(0xffd84a, flash));
        }
    };
    cat.Sheet(kSheets, "fx_cannon_preview", 96, 720, 8, "cannon aimed up a column (drawn 1.25x)",
              [cannonAt](Canvas& c, int i, int n)
              {
                  double t = static_cast<double>(i) / n;
                  cairo_t* cr = c.cr();
                  double dash[2] = {14, 12};
                  // Dash and gap add up to 26, so the offset moves one whole period per loop and
                  // the motion is seamless. A negative offset carries the dashes along the path,
                  // which is drawn from the bottom up, so they run away from the cannon.
                  cairo_set_dash(cr, dash, 2, -t * 26);
                  Stroke(
                      cr,
                      [&](cairo_t* p)
                      {
                          cairo_move_to(p, 48, c.h() - 150.0);
                          cairo_line_to(p, 48, 20);
                      },
                      6, WithAlpha(pal::kWhite, 0.85));
                  cairo_set_dash(cr, nullptr, 0, 0);
                  cannonAt(c, 0, 0);
              });
    cat.Sheet(kSheets, "fx_cannon_action", 96, 720, 10, "cannon firing up the column; hits at frame 5",
              [cannonAt](Canvas& c, int i, int)
              {
                  // Frames are counted from 1 here so that the numbers below match the hit frame
                  // named in the note.
                  int f = i + 1;
                  if (f >= 4)
                  {
                      // Runs from 0 at frame 4 to 1 at frame 10, narrowing the beam from 48 to
                      // 19.2.
                      double t = (f - 4) / 6.0;
                      double top = 20, bottom = c.h() - 130.0;
                      // At frame 4 the beam is only 200 long, from y = 590 up to 390; at frame 5
                      // it spans the column, which is the moment the tiles are hit.
                      double y0 = f == 4 ? bottom - 200 : top;
                      Beam(c, y0, bottom, 48 * (1 - t * 0.6), Hex(0xff8c1a), f >= 9 ? 0.5 : 1.0);
                  }
                  cannonAt(c, f == 4 || f == 5 ? 10 : 0, f >= 4 && f <= 6 ? 1.0 : 0.0);
              });
    cat.Sheet(kSheets, "fx_cannon_rays", 96, 608, 8, "quad cannon guide beam (drawn 1.25x)",
              [](Canvas& c, int i, int n)
              {
                  double t = static_cast<double>(i) / n;
                  cairo_t* cr = c.cr();
                  double dash[2] = {14, 12};
                  // The same one-period shift as in the cannon preview, but this path is drawn
                  // from top to bottom, so the dashes run downwards.
                  cairo_set_dash(cr, dash, 2, -t * 26);
                  Stroke(
                      cr,
                      [&](cairo_t* p)
                      {
                          cairo_move_to(p, 48, 10);
                          cairo_line_to(p, 48, c.h() - 10.0);
                      },
                      6, WithAlpha(pal::kWhite, 0.8));
                  cairo_set_dash(cr, nullptr, 0, 0);
              });
    cat.Sheet(kSheets, "fx_cannon_blast", 96, 608, 10, "quad cannon blast beam",
              [](Canvas& c, int i, int n)
              {
                  double t = (i + 0.5) / n;
                  // Grows from the middle to 300 each way, leaving 4 free at both ends of the 608
                  // high frame, and has full length from the sixth frame on.
                  double reach = 300 * Ease(std::min(1.0, t * 2));
                  Beam(c, 304 - reach, 304 + reach, 50 * (1 - t * 0.5), Hex(0xff6a2e),
                       t < 0.8 ? 1 : (1 - t) / 0.2);
              });
    cat.Sheet(kSheets, "fx_quad_cannon_preview", 168, 168, 8, "quad cannon at the target",
              [](Canvas& c, int i, int n)
              {
                  double t = static_cast<double>(i) / n;
                  TargetSquare(c, 84, t, Hex(0xffffff));
                  DrawBoosterIcon(c, 5, 84, 84, 110 + 6 * std::sin(t * 2 * M_PI));
              });
    cat.Sheet(kSheets, "fx_quad_cannon_action", 168, 168, 10, "quad cannon firing; hits at frame 5",
              [](Canvas& c, int i, int)
              {
                  int f = i + 1;
                  // The icon shrinks from 110 to 100 for frames 4 to 6, a small kick while it
                  // fires.
                  DrawBoosterIcon(c, 5, 84, 84, f >= 4 && f <= 6 ? 100 : 110);
                  // Burst time starts at 0.05 in frame 4 and ends near 0.91 in frame 10, so it
                  // stays below 1. A higher frame count would need a larger divisor.
                  if (f >= 4)
                      Burst(c, (f - 4) / 7.0 + 0.05, Hex(0xff8c1a), 61, 12, 80);
              });
    // Dynamite: fuse burns for four frames, explodes at frame 5 (drawn at 2x over 5 x 5 cells).
    cat.Sheet(kSheets, "fx_dynamite_preview", 210, 210, 8, "dynamite over a 5x5 area (drawn 2x)",
              [](Canvas& c, int i, int n)
              {
                  double t = static_cast<double>(i) / n;
                  TargetSquare(c, 204, t, Hex(0xff5a3a));
                  DrawBoosterIcon(c, 2, 105, 105, 70 + 4 * std::sin(t * 2 * M_PI));
              });
    cat.Sheet(kSheets, "fx_dynamite_action", 210, 210, 12, "dynamite exploding; hits at frame 5",
              [](Canvas& c, int i, int)
              {
                  int f = i + 1;
                  // During the four fuse frames the stick shifts up by one per frame, while the
                  // spark moves down by 3 and grows, as if the fuse were burning shorter.
                  if (f < 5)
                  {
                      DrawBoosterIcon(c, 2, 105, 105 - f, 70);
                      Glow(
                          c, [&](cairo_t* p) { PathCircle(p, 121, 72 + f * 3, 6 + f); }, 10, Hex(0xffd84a));
                  }
                  else
                  {
                      // Time restarts with the explosion: 0.05 at frame 5 and 0.925 at frame 12.
                      // The fireball's radius reaches its full 100 once t passes 0.5, while its
                      // colour fades to the end.
                      double t = (f - 5) / 8.0 + 0.05;
                      double fr = 40 + 60 * Ease(std::min(1.0, t * 2));
                      FillRadial(
                          c.cr(), [=](cairo_t* p) { PathCircle(p, 105, 105, fr); }, 105, 105, fr,
                          Hex(0xfff6c0, 1 - t), Hex(0xff5a1a, 0));
                      Rays(c, t, Hex(0xffd84a), 0.7 * (1 - t));
                      Burst(c, t, Hex(0xff6a2e), 71, 18, 100);
                      // The yellow burst runs 1.3 times faster inside the orange one. In the last
                      // frame that would be about 1.2, so it is held at 0.99, where it is nearly
                      // invisible.
                      Burst(c, std::min(0.99, t * 1.3), Hex(0xffe34a), 72, 10, 70);
                  }
              });
    // Hammer and mallet: raised, swing down, strike at frame 3, then stars.
    auto swing = [](Canvas& c, int type, int f, double size, double area)
    {
        cairo_t* cr = c.cr();
        double cx = c.w() / 2.0, cy = c.h() / 2.0;
        if (area > 0 && f <= 3)
            TargetSquare(c, area, 0, Hex(0xffffff));
        // Angles in radians, negative being anticlockwise on screen. The tool starts raised at
        // -0.9, passes its rest position to 0.15 on the strike, then settles through 0.05 to 0.
        double angle = f == 1 ? -0.9 : f == 2 ? -0.45 : f == 3 ? 0.15 : f == 4 ? 0.05 : 0;
        cairo_save(cr);
        // Moving to the pivot, turning and moving back makes the tool swing about a point to the
        // lower right of the centre, roughly where a hand would hold it, instead of spinning about
        // its middle.
        cairo_translate(cr, cx + size * 0.25, cy + size * 0.25);
        cairo_rotate(cr, angle);
        cairo_translate(cr, -(cx + size * 0.25), -(cy + size * 0.25));
        if (f <= 5)
            DrawBoosterIcon(c, type, cx, cy, size);
        // The rotation has to be undone before the burst is drawn, or the burst would be turned
        // and shifted along with the tool.
        cairo_restore(cr);
        if (f >= 3)
            Burst(c, (f - 3) / 6.0 + 0.05, Hex(0xffe34a), 80 + type, 12, c.w() * 0.45);
    };
    cat.Sheet(kSheets, "fx_hammer_preview", 168, 168, 8, "hammer over the target",
              [swing](Canvas& c, int i, int n)
              {
                  (void)n;
                  // The 8 here and the pi / 4 below both assume eight frames per loop; if the
                  // sheet's frame count changes, they must change with it.
                  TargetSquare(c, 84, i / 8.0, Hex(0xffffff));
                  cairo_save(c.cr());
                  // Only the tool bobs: the square is drawn before the shift and stays on its
                  // cells.
                  cairo_translate(c.cr(), 0, -4 * std::sin(i * M_PI / 4));
                  DrawBoosterIcon(c, 3, 84, 84, 110);
                  cairo_restore(c.cr());
                  (void)swing;
              });
    cat.Sheet(kSheets, "fx_hammer_action", 168, 168, 8, "hammer strike; hits at frame 3",
              [swing](Canvas& c, int i, int) { swing(c, 3, i + 1, 110, 0); });
    cat.Sheet(kSheets, "fx_mallet_preview", 200, 200, 8, "mallet over a 3x3 area (drawn 1.25x)",
              [](Canvas& c, int i, int)
              {
                  TargetSquare(c, 200, i / 8.0, Hex(0xffb02e));
                  cairo_save(c.cr());
                  cairo_translate(c.cr(), 0, -4 * std::sin(i * M_PI / 4));
                  DrawBoosterIcon(c, 4, 100, 100, 110);
                  cairo_restore(c.cr());
              });
    cat.Sheet(kSheets, "fx_mallet_action", 200, 200, 8, "mallet strike; hits at frame 3",
              [swing](Canvas& c, int i, int) { swing(c, 4, i + 1, 120, 200); });

    // --- Celebrations and animated buttons.
    cat.Sheet(kSheets, "level_complete", 320, 320, 16, "level-complete celebration (drawn 1.875x)",
              [](Canvas& c, int i, int n)
              {
                  double t = static_cast<double>(i) / n;
                  Rays(c, t * M_PI / 6, Hex(0xfff3a0), 0.55);
                  // The first four frames pop the text in, from a scale of 0.775 to exactly 1;
                  // after that it breathes by 3 percent either way.
                  double pop = i < 4 ? 0.6 + 0.4 * Ease((i + 1) / 4.0) : 1.0 + 0.03 * std::sin(t * 4 * M_PI);
                  // The text goes onto its own canvas first, so that the pop scales fill, outline
                  // and shadow together as one picture.
                  Canvas words(300, 150);
                  TextStyle st;
                  st.size = 58;
                  st.fill = Hex(0xfff7a8);
                  st.fill2 = Hex(0xffb300);
                  st.stroke = 6;
                  st.strokeColor = Hex(0x3a1670);
                  st.shadowDy = 4;
                  st.lineGap = 1.0;
                  st.maxWidth = 290;
                  DrawText(words, "LEVEL\nCOMPLETE!", 150, 75, st);
                  // Subtracting half of the scaled 300 x 150 canvas keeps the words centred on
                  // (160, 160) at any scale.
                  c.Draw(words, 160 - 150 * pop, 160 - 75 * pop, pop);
                  // The stars stand 70 apart with the middle one 12 higher; adding k to the phase
                  // makes them bob one after another.
                  for (int k = 0; k < 3; ++k)
                      DrawStar(c, 90 + k * 70, 250 - (k == 1 ? 12 : 0) - 4 * std::sin(t * 2 * M_PI + k), 24,
                               true);
                  // A different seed for each frame scatters the glints anew, so they flash
                  // instead of moving.
                  Rng rng(static_cast<uint32_t>(i * 5 + 1));
                  for (int k = 0; k < 8; ++k)
                  {
                      cairo_new_path(c.cr());
                      // One draw per statement: the order of a call's arguments is up to the
                      // compiler, and the art must not be.
                      const double y = rng.range(20, 300);
                      const double x = rng.range(20, 300);
                      PathStar(c.cr(), x, y, 7, 2.5, 4, 0);
                      SetColor(c.cr(), WithAlpha(pal::kWhite, rng.range(0.4, 1.0)));
                      cairo_fill(c.cr());
                  }
              });
    cat.Sheet(kSheets, "btn_daily_challenge_animated", 208, 168, 12, "daily challenge button, available",
              [](Canvas& c, int i, int n)
              {
                  double t = static_cast<double>(i) / n;
                  GlossyPanel(c, 8, 8, 192, 148, 34, Hex(0xff5a8a), 5);
                  // A shimmer sweeping across.
                  cairo_save(c.cr());
                  cairo_new_path(c.cr());
                  PathRoundRect(c.cr(), 14, 14, 180, 136, 30);
                  // Keeps the shimmer inside the rounded panel. A cairo clip can only be narrowed,
                  // so the surrounding save and restore are what lift it again before the text is
                  // drawn.
                  cairo_clip(c.cr());
                  // At t = 0 the slanted band lies wholly left of the panel, from -120 to -20, and
                  // by t = 1 it would be wholly past the right edge of the clip at 194. The loop
                  // therefore restarts while the band is out of sight.
                  double x = -60 + t * 320;
                  cairo_new_path(c.cr());
                  cairo_move_to(c.cr(), x, 0);
                  cairo_line_to(c.cr(), x + 40, 0);
                  cairo_line_to(c.cr(), x - 20, 168);
                  cairo_line_to(c.cr(), x - 60, 168);
                  cairo_close_path(c.cr());
                  SetColor(c.cr(), WithAlpha(pal::kWhite, 0.35));
                  cairo_fill(c.cr());
                  cairo_restore(c.cr());
                  TextStyle st;
                  st.size = 30;
                  st.stroke = 3;
                  st.strokeColor = Hex(0x7a1040);
                  st.shadowDy = 2;
                  st.maxWidth = 176;
                  DrawText(c, "DAILY\nCHALLENGE", 104, 62, st);
                  // A copy, so the changes for this line do not affect the style of the title; its
                  // size pulses between 27 and 33 once per loop.
                  TextStyle go = st;
                  go.size = 30 + 3 * std::sin(t * 2 * M_PI);
                  go.fill = Hex(0xfff7a8);
                  DrawText(c, "PLAY!", 104, 128, go);
              });

    // --- Particle systems (the engine's emitter keys). Textures sit beside the lists.
    const unsigned tileCols[6] = {0x2f7df6, 0x2fbf4f, 0xff8c1a, 0xf25bd0, 0xe8323c, 0xffd01f};
    // Indices 0 to 5 pair tileCols with kColorNames, so both must list the colours in the same
    // order. The extra pass, k = 6, makes the plain grey system without a suffix; the k < 6 tests
    // keep it from indexing past the six colours.
    for (int k = 0; k <= 6; ++k)
    {
        std::map<std::string, double> v = EmitterBase();
        Color col = k < 6 ? Lighten(Hex(tileCols[k]), 0.25) : Hex(0xd8def0);
        v["startColorRed"] = col.r;
        v["startColorGreen"] = col.g;
        v["startColorBlue"] = col.b;
        // Finish and start colours match, so a particle keeps its hue and disappears through the
        // base alpha alone.
        v["finishColorRed"] = col.r;
        v["finishColorGreen"] = col.g;
        v["finishColorBlue"] = col.b;
        // 300 per second over the base duration of 0.1 gives 30 particles, exactly the base
        // maxParticles.
        v["emissionRate"] = 300;
        std::string name = k < 6 ? std::string("tile_disappear_") + kColorNames[k] : "tile_disappear";
        cat.Particles(kSheets, name, v, 32, "tile disappearing", SparkleTexture);
    }
    {
        std::map<std::string, double> v = EmitterBase();
        v["maxParticles"] = 60;
        // Unlike the bursts, the trail has no fixed length, so its budget follows from the steady
        // flow: 90 per second living at most 0.65 gives about 59 at once, just under the limit of
        // 60.
        v["duration"] = -1;
        v["emissionRate"] = 90;
        // Opposite to the base angle of 90, and the variance drops from 360 to 15, so the
        // particles form a narrow stream instead of a cloud.
        v["angle"] = 270;
        v["angleVariance"] = 15;
        v["speed"] = 60;
        v["speedVariance"] = 20;
        v["particleLifespan"] = 0.5;
        v["gravityy"] = -60;
        v["sourcePositionVariancex"] = 3;
        v["sourcePositionVariancey"] = 3;
        v["startParticleSize"] = 18;
        // The trail starts pale yellow and cools to a deep orange as it fades.
        v["startColorRed"] = 1;
        v["startColorGreen"] = 0.85;
        v["startColorBlue"] = 0.45;
        v["finishColorRed"] = 1;
        v["finishColorGreen"] = 0.4;
        v["finishColorBlue"] = 0.1;
        cat.Particles(kSheets, "rocket", v, 32, "firework rocket trail", DotTexture);
    }
    {
        std::map<std::string, double> v = EmitterBase();
        v["maxParticles"] = 160;
        v["duration"] = 0.12;
        // 1300 per second for 0.12 gives about 156 particles, within the limit of 160; raising
        // rate or duration calls for a higher maxParticles too.
        v["emissionRate"] = 1300;
        v["speed"] = 240;
        v["speedVariance"] = 70;
        v["particleLifespan"] = 1.2;
        v["particleLifespanVariance"] = 0.3;
        v["gravityy"] = -160;
        v["sourcePositionVariancex"] = 2;
        v["sourcePositionVariancey"] = 2;
        v["startParticleSize"] = 20;
        v["finishParticleSize"] = 6;
        // The colours stay white from the base, with only a slight variation per particle, so a
        // tint applied to a burst comes through almost unchanged.
        v["startColorVarianceRed"] = 0.1;
        v["startColorVarianceGreen"] = 0.1;
        v["startColorVarianceBlue"] = 0.1;
        cat.Particles(kSheets, "fireworks", v, 32, "firework burst (tinted per burst)", SparkleTexture);
    }
}

} // namespace ag
