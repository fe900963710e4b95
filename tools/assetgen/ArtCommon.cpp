// Motifs shared by every screen: the six marked tiles, bombs, coins, stars, the owl mascot,
// clouds, booster icons, windows, ribbons and the standard button faces.
#include "Catalog.h"

#include <cmath>
#include <cstdint>

namespace ag
{

// Draws the motifs that several screens share, each sized by a few parameters so that one routine
// serves small icons and large pictures. Shapes are mostly described as path functions, which can
// be handed on to be shadowed, filled and stroked in turn; what is drawn later covers what came
// before, so the order of calls shapes the result. Tiles and boosters are chosen by a number that
// is also an index into the name arrays below, and those orders must stay in step. Larger motifs
// are built from smaller ones: tile emblems and tiles share one outline, and a booster icon reuses
// the bomb.
const char* const kColorNames[6] = {"blue", "green", "orange", "pink", "red", "yellow"};
// The index is the type number of DrawBoosterIcon: 0 shows the striped bomb, 1 the cannon and so
// on to 5, the quad cannon. Reordering the names without the cases would put wrong pictures under
// the file names.
const char* const kBoosterKeys[6] = {"bomb", "cannon", "dynamite", "hammer", "mallet", "quad_cannon"};
// The bound is written out, so a fifteenth key does not compile until 14 is raised, while removing
// one without lowering it leaves a null pointer at the end.
const char* const kMapKeys[14] = {"random",      "actors",          "athletes",  "books",     "events",
                                  "foods",       "historic_people", "locations", "movies",    "musicians",
                                  "occupations", "phrases",         "tv",        "technology"};

Color TileColor(int slot)
{
    // Slots from 6 upwards wrap round, so 7 gives the green of slot 1. The slot must not be
    // negative, because -1 % 6 is -1 in C++ and would index before the table.
    static const unsigned k[6] = {0x2f7df6, 0x2fbf4f, 0xff8c1a, 0xf25bd0, 0xe8323c, 0xffd01f};
    return Hex(k[slot % 6]);
}

// Each colour has its own silhouette and inner mark, so the board reads without colour vision:
// blue rounded square with a ring, green hexagon with a leaf, orange circle with a sun ray,
// pink flower with a heart, red octagon-cut diamond with a drop, yellow shield with a star.
static PathFn TilePath(int slot, double cx, double cy, double s)
{
    // All measures are fractions of half the size, so a silhouette keeps its proportions at any
    // scale. The factors differ from case to case, as a circle, a star-like or a cornered shape of
    // equal radius would not look equally large. The returned functions hold copies of the values
    // and can outlive this call.
    double r = s / 2;
    switch (slot)
    {
    case 0:
        return [=](cairo_t* cr)
        { PathRoundRect(cr, cx - r * 0.92, cy - r * 0.92, r * 1.84, r * 1.84, r * 0.34); };
    case 1:
        return [=](cairo_t* cr) { PathPolygon(cr, cx, cy, r * 1.02, 6, 0, r * 0.16); };
    case 2:
        return [=](cairo_t* cr) { PathCircle(cr, cx, cy, r * 0.96); };
    case 3:
        return [=](cairo_t* cr) { PathScallop(cr, cx, cy, r * 1.0, 8, r * 0.12); };
    case 4:
        return [=](cairo_t* cr) { PathPolygon(cr, cx, cy, r * 1.14, 4, 45 + 45, r * 0.30); };
    // Slot 5, the shield. Both callers turn away numbers outside 0 to 5, so nothing else arrives
    // here.
    default:
        return [=](cairo_t* cr)
        {
            cairo_new_sub_path(cr);
            // The top edge bows upwards; the two side curves then mirror each other and meet in
            // the point at the bottom.
            cairo_move_to(cr, cx - r * 0.9, cy - r * 0.78);
            cairo_curve_to(cr, cx - r * 0.3, cy - r * 0.98, cx + r * 0.3, cy - r * 0.98, cx + r * 0.9,
                           cy - r * 0.78);
            cairo_curve_to(cr, cx + r * 0.98, cy + r * 0.1, cx + r * 0.6, cy + r * 0.7, cx, cy + r * 0.98);
            cairo_curve_to(cr, cx - r * 0.6, cy + r * 0.7, cx - r * 0.98, cy + r * 0.1, cx - r * 0.9,
                           cy - r * 0.78);
            cairo_close_path(cr);
        };
    }
}

static void TileMark(Canvas& c, int slot, double cx, double cy, double s)
{
    cairo_t* cr = c.cr();
    double r = s / 2;
    Color mk = WithAlpha(pal::kWhite, 0.5);
    // Marks sit in the lower right, clear of the letter drawn over the centre.
    double mx = cx + r * 0.50, my = cy + r * 0.50, m = r * 0.22;
    // The hexagon and the shield have less room in the lower right, so their marks move to the
    // middle near the bottom edge and become a little smaller.
    if (slot == 1 || slot == 5)
    {
        mx = cx;
        my = cy + r * 0.66;
        m = r * 0.2;
    }
    if (slot == 2)
    {
        mx = cx + r * 0.52;
        my = cy + r * 0.52;
    }
    switch (slot)
    {
    case 0:
        Stroke(
            cr, [=](cairo_t* x) { PathCircle(x, mx, my, m * 0.75); }, m * 0.45, mk);
        break;
    case 1:
        cairo_new_path(cr);
        // Two curves run between the same two end points, one above and one below, and enclose the
        // pointed leaf.
        cairo_move_to(cr, mx - m, my);
        cairo_curve_to(cr, mx - m * 0.4, my - m * 0.9, mx + m * 0.4, my - m * 0.9, mx + m, my);
        cairo_curve_to(cr, mx + m * 0.4, my + m * 0.9, mx - m * 0.4, my + m * 0.9, mx - m, my);
        SetColor(cr, mk);
        cairo_fill(cr);
        break;
    case 2:
        // Eight rays, 45 degrees apart. Each begins at 0.45 of m from the centre, so the middle
        // stays open.
        for (int i = 0; i < 8; ++i)
        {
            double a = i * M_PI / 4;
            Stroke(
                cr,
                [=](cairo_t* x)
                {
                    cairo_move_to(x, mx + std::cos(a) * m * 0.45, my + std::sin(a) * m * 0.45);
                    cairo_line_to(x, mx + std::cos(a) * m * 0.95, my + std::sin(a) * m * 0.95);
                },
                m * 0.25, mk);
        }
        break;
    case 3:
        cairo_new_path(cr);
        PathHeart(cr, mx, my + m * 0.1, m * 1.5);
        SetColor(cr, mk);
        cairo_fill(cr);
        break;
    case 4:
        cairo_new_path(cr);
        // Starts at the tip of the drop; the curves go down the right side to the round bottom and
        // back up the left.
        cairo_move_to(cr, mx, my - m);
        cairo_curve_to(cr, mx + m * 0.9, my, mx + m * 0.7, my + m * 0.9, mx, my + m * 0.9);
        cairo_curve_to(cr, mx - m * 0.7, my + m * 0.9, mx - m * 0.9, my, mx, my - m);
        SetColor(cr, mk);
        cairo_fill(cr);
        break;
    default:
        cairo_new_path(cr);
        PathStar(cr, mx, my, m * 1.0, m * 0.45, 5);
        SetColor(cr, mk);
        cairo_fill(cr);
        break;
    }
}

void DrawTileEmblem(Canvas& c, int slot, double cx, double cy, double s)
{
    // A slot outside 0 to 5 draws nothing. The test is needed here because TilePath would turn any
    // other number into a shield and TileColor would wrap or leave its table.
    if (slot < 0 || slot > 5)
        return;
    PathFn p = TilePath(slot, cx, cy, s);
    cairo_new_path(c.cr());
    p(c.cr());
    SetColor(c.cr(), WithAlpha(pal::kWhite, 0.75));
    cairo_fill(c.cr());
    // The outline reuses the path function after the fill. It is centred on the edge, so half its
    // width lies over the white and half outside.
    Stroke(c.cr(), p, s * 0.12, WithAlpha(Darken(TileColor(slot), 0.5), 0.8));
}

void DrawTileShape(Canvas& c, int slot, double cx, double cy, double s)
{
    if (slot < 0 || slot > 5)
        return;
    PathFn p = TilePath(slot, cx, cy, s);
    // The shading runs over the full height of the tile, and the mark comes afterwards so that it
    // lies on top of the gloss.
    GlossyShape(c, p, cy - s / 2, cy + s / 2, TileColor(slot), s * 0.05, true);
    TileMark(c, slot, cx, cy, s);
}

void DrawBomb(Canvas& c, double cx, double cy, double r, const Color& body, int style)
{
    cairo_t* cr = c.cr();
    // The ball is smaller than r and sits a little low, which frees the upper right for the cap.
    // For r 36 at cy 42 its centre is at 44.88 and its radius 30.96, so it ends at about y 75.8.
    PathFn ball = [=](cairo_t* x) { PathCircle(x, cx, cy + r * 0.08, r * 0.86); };
    SoftShadow(c, ball, 0, r * 0.10, r * 0.16, Hex(0x000000, 0.40));
    // Cap and fuse toward the top right, where the spark plays.
    double capx = cx + r * 0.52, capy = cy - r * 0.52;
    cairo_save(cr);
    cairo_translate(cr, capx, capy);
    // Turned by 45 degrees, the cap's upright axis points to the top right, away from the ball.
    // The cap is drawn before the ball, which then covers its lower end.
    cairo_rotate(cr, M_PI / 4);
    GlossyPanel(c, -r * 0.22, -r * 0.20, r * 0.44, r * 0.34, r * 0.08, Hex(0x8a8f9c), r * 0.04, false);
    cairo_restore(cr);
    Stroke(
        cr,
        [=](cairo_t* x)
        {
            cairo_move_to(x, capx + r * 0.08, capy - r * 0.08);
            cairo_curve_to(x, capx + r * 0.35, capy - r * 0.35, capx + r * 0.25, capy - r * 0.5,
                           capx + r * 0.42, capy - r * 0.48);
        },
        r * 0.09, Hex(0xd9b27c));
    // Style 2 paints stripes and style 1 a fixed dark body; both ignore the body colour. Any other
    // value gives a plain ball in that colour.
    if (style == 2)
    {
        // Striped bomb: rainbow bands across a white ball, unmistakable among plain bombs.
        cairo_save(cr);
        cairo_new_path(cr);
        ball(cr);
        cairo_clip(cr);
        const unsigned bands[6] = {0xe8323c, 0xff8c1a, 0xffd01f, 0x2fbf4f, 0x2f7df6, 0xa347e6};
        // Ten bands of 0.34 r start two steps early, because the tilted stripes must cover the
        // ball to its edges; the clip cuts off what lies outside. Adding 12 keeps the index
        // positive: i = -2 gives 10 % 6 = 4, blue, and i = 0 gives red.
        for (int i = -2; i < 8; ++i)
        {
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_rotate(cr, -M_PI / 5);
            SetColor(cr, Hex(bands[(i + 12) % 6]));
            cairo_rectangle(cr, -r * 2, -r * 1.2 + i * r * 0.34, r * 4, r * 0.34);
            cairo_fill(cr);
            cairo_restore(cr);
        }
        cairo_restore(cr);
        // Stroked after the clip has been lifted, since otherwise the outer half of the outline
        // would be cut off.
        Stroke(cr, ball, r * 0.08, Hex(0x3a2a66));
    }
    else
    {
        Color base = style == 1 ? Hex(0x2a2d3a) : body;
        // The light centre of the gradient is moved up and to the left, which makes the flat disc
        // look round and matches the highlight below.
        FillRadial(cr, ball, cx - r * 0.3, cy - r * 0.25, r * 1.3, Lighten(base, 0.5), Darken(base, 0.12));
        Stroke(cr, ball, r * 0.07, Darken(base, 0.6));
        if (style == 1)
        {
            // Black bomb: a bright ring so it stands out from black blocks.
            Stroke(
                cr, [=](cairo_t* x) { PathCircle(x, cx, cy + r * 0.08, r * 0.62); }, r * 0.08,
                Hex(0xffd01f, 0.9));
        }
    }
    // Highlight.
    cairo_new_path(cr);
    cairo_save(cr);
    // Turning and squashing the axes makes an ellipse out of a circular arc. The restore comes
    // before the fill: cairo keeps the path as already transformed, and save and restore do not
    // touch it.
    cairo_translate(cr, cx - r * 0.32, cy - r * 0.30);
    cairo_rotate(cr, -0.6);
    cairo_scale(cr, 1.0, 0.6);
    cairo_arc(cr, 0, 0, r * 0.26, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColor(cr, WithAlpha(pal::kWhite, 0.6));
    cairo_fill(cr);
}

void DrawCoin(Canvas& c, double cx, double cy, double r)
{
    cairo_t* cr = c.cr();
    PathFn p = [=](cairo_t* x) { PathCircle(x, cx, cy, r); };
    SoftShadow(c, p, 0, r * 0.1, r * 0.2, Hex(0x000000, 0.3));
    FillVGrad(cr, p, cy - r, cy + r, Hex(0xffe45c), Hex(0xe89a00));
    Stroke(cr, p, r * 0.1, Hex(0xb56a00));
    Stroke(
        cr, [=](cairo_t* x) { PathCircle(x, cx, cy, r * 0.72); }, r * 0.08, Hex(0xfff3b0, 0.9));
    // The embossed star comes last so that it lies on the face of the coin, inside the pale inner
    // ring.
    cairo_new_path(cr);
    PathStar(cr, cx, cy, r * 0.45, r * 0.2, 5);
    SetColor(cr, Hex(0xfff6c8));
    cairo_fill(cr);
}

void DrawStar(Canvas& c, double cx, double cy, double r, bool lit, double fill)
{
    cairo_t* cr = c.cr();
    PathFn p = [=](cairo_t* x) { PathStar(x, cx, cy, r, r * 0.48, 5); };
    SoftShadow(c, p, 0, r * 0.08, r * 0.15, Hex(0x000000, 0.35));
    // Rounded look: the outline stroked wide with round joins under the fill.
    Stroke(cr, p, r * 0.22, lit ? Hex(0xc96a00) : Hex(0x3c3f5c));
    // The grey face is drawn in both states. A lit star gets its gold on top, so a partly filled
    // one shows grey where the gold ends.
    FillVGrad(cr, p, cy - r, cy + r, Hex(0x7b7fa6), Hex(0x4b4f75));
    if (lit && fill > 0)
    {
        cairo_save(cr);
        // Clips to the left part of a box 2.4 r wide that starts 1.2 r left of the centre. A fill
        // of 0.5 ends exactly at cx. At 1 or more no clip is needed, and at 0 the gold is skipped
        // altogether.
        if (fill < 1.0)
        {
            cairo_rectangle(cr, cx - r * 1.2, cy - r * 1.2, r * 2.4 * fill, r * 2.4);
            cairo_clip(cr);
        }
        FillVGrad(cr, p, cy - r, cy + r, Hex(0xfff27a), Hex(0xffa800));
        cairo_new_path(cr);
        PathStar(cr, cx - r * 0.06, cy - r * 0.12, r * 0.55, r * 0.25, 5);
        SetColor(cr, WithAlpha(pal::kWhite, 0.35));
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

void DrawOwl(Canvas& c, double cx, double cy, double s, bool sad, bool withLeftWing)
{
    cairo_t* cr = c.cr();
    Color body = Hex(0x8a5cc7), belly = Hex(0xf4e4ff), beak = Hex(0xffb02e);
    // The ellipse comes from a circle in stretched axes. The save and restore stay inside the
    // function so that the stretching shapes the path but does not leak into the strokes and
    // gradients that use it.
    PathFn bodyP = [=](cairo_t* x)
    {
        cairo_new_sub_path(x);
        cairo_save(x);
        cairo_translate(x, cx, cy + s * 0.08);
        cairo_scale(x, 1.0, 1.15);
        cairo_arc(x, 0, 0, s * 0.42, 0, 2 * M_PI);
        cairo_restore(x);
        cairo_close_path(x);
    };
    SoftShadow(c, bodyP, 0, s * 0.04, s * 0.06, Hex(0x000000, 0.3));
    // Ear tufts.
    for (int side = -1; side <= 1; side += 2)
    {
        cairo_new_path(cr);
        cairo_move_to(cr, cx + side * s * 0.16, cy - s * 0.36);
        cairo_line_to(cr, cx + side * s * 0.36, cy - s * 0.50);
        cairo_line_to(cr, cx + side * s * 0.34, cy - s * 0.22);
        cairo_close_path(cr);
        SetColor(cr, Darken(body, 0.15));
        cairo_fill(cr);
    }
    FillVGrad(cr, bodyP, cy - s * 0.45, cy + s * 0.55, Lighten(body, 0.2), Darken(body, 0.2));
    // Belly.
    FillVGrad(
        cr,
        [=](cairo_t* x)
        {
            cairo_new_sub_path(x);
            cairo_save(x);
            cairo_translate(x, cx, cy + s * 0.22);
            cairo_scale(x, 0.8, 1.0);
            cairo_arc(x, 0, 0, s * 0.28, 0, 2 * M_PI);
            cairo_restore(x);
        },
        cy, cy + s * 0.5, belly, Hex(0xd9c2f0));
    // Belly feathers.
    for (int i = 0; i < 3; ++i)
        for (int j = -1; j <= 1; ++j)
        {
            // Three rows lie 0.14, 0.24 and 0.34 of s below cy. The middle row is shifted by half
            // a feather's spacing, like bricks in a wall.
            double fx = cx + j * s * 0.1 + (i % 2) * s * 0.05, fy = cy + s * (0.14 + i * 0.1);
            if (std::fabs(fx - cx) > s * 0.17)
                continue;
            // Because y grows downwards, an arc from 0.2 to just under pi is the lower half of the
            // circle, so each feather is a small hanging bow.
            Stroke(
                cr, [=](cairo_t* x) { cairo_arc(x, fx, fy, s * 0.04, 0.2, M_PI - 0.2); }, s * 0.018,
                Hex(0xb89ad6));
        }
    // Wings.
    for (int side = -1; side <= 1; side += 2)
    {
        // Leaves out the wing at the left of the picture on request; the rest of the owl is the
        // same in both cases.
        if (side < 0 && !withLeftWing)
            continue;
        PathFn w = [=](cairo_t* x)
        {
            cairo_new_sub_path(x);
            cairo_move_to(x, cx + side * s * 0.36, cy - s * 0.02);
            cairo_curve_to(x, cx + side * s * 0.52, cy + s * 0.12, cx + side * s * 0.5, cy + s * 0.4,
                           cx + side * s * 0.32, cy + s * 0.5);
            cairo_curve_to(x, cx + side * s * 0.30, cy + s * 0.3, cx + side * s * 0.28, cy + s * 0.1,
                           cx + side * s * 0.36, cy - s * 0.02);
            cairo_close_path(x);
        };
        FillVGrad(cr, w, cy, cy + s * 0.5, Darken(body, 0.05), Darken(body, 0.35));
    }
    // Eyes.
    for (int side = -1; side <= 1; side += 2)
    {
        double ex = cx + side * s * 0.16, ey = cy - s * 0.14;
        PathFn eye = [=](cairo_t* x) { PathCircle(x, ex, ey, s * 0.15); };
        FillRadial(cr, eye, ex, ey, s * 0.15, pal::kWhite, Hex(0xe8e0f5));
        Stroke(cr, eye, s * 0.025, Hex(0xffc94a));
        cairo_new_path(cr);
        // Sadness lowers the pupil from 0.01 to 0.04 of s. The glint drops by the same 0.03, so it
        // keeps its place on the pupil.
        PathCircle(cr, ex + side * s * 0.01, ey + s * (sad ? 0.04 : 0.01), s * 0.075);
        SetColor(cr, pal::kInk);
        cairo_fill(cr);
        cairo_new_path(cr);
        PathCircle(cr, ex - s * 0.02, ey - s * 0.02 + (sad ? s * 0.03 : 0), s * 0.025);
        SetColor(cr, pal::kWhite);
        cairo_fill(cr);
        if (sad)
        {
            // Drooping brows.
            Stroke(
                cr,
                [=](cairo_t* x)
                {
                    // The brow's end near the beak is the higher one and it falls by 0.06 s
                    // towards the outside. Using side for both ends mirrors the slope on the other
                    // eye.
                    cairo_move_to(x, ex - side * s * 0.14, ey - s * 0.2);
                    cairo_line_to(x, ex + side * s * 0.1, ey - s * 0.14);
                },
                s * 0.04, Darken(body, 0.45));
        }
    }
    // Beak.
    cairo_new_path(cr);
    cairo_move_to(cr, cx - s * 0.06, cy - s * 0.04);
    cairo_line_to(cr, cx + s * 0.06, cy - s * 0.04);
    cairo_line_to(cr, cx, cy + s * 0.08);
    cairo_close_path(cr);
    SetColor(cr, beak);
    cairo_fill(cr);
    // Feet.
    for (int side = -1; side <= 1; side += 2)
        for (int t = -1; t <= 1; ++t)
        {
            // Three toes per foot; t spreads them 0.035 s apart, and their lower ends a little
            // further.
            double fx = cx + side * s * 0.14 + t * s * 0.035;
            Stroke(
                cr,
                [=](cairo_t* x)
                {
                    cairo_move_to(x, fx, cy + s * 0.52);
                    cairo_line_to(x, fx + t * s * 0.01, cy + s * 0.6);
                },
                s * 0.03, beak);
        }
}

void DrawCloud(Canvas& c, double cx, double cy, double w, double alpha)
{
    cairo_t* cr = c.cr();
    PathFn p = [=](cairo_t* x)
    {
        // Each row holds the x offset, y offset and radius of one circle as fractions of w, so the
        // cloud scales as a whole. The height is not a parameter of its own: it follows from the
        // width.
        const double bumps[6][3] = {{-0.32, 0.08, 0.20}, {-0.12, -0.08, 0.26}, {0.14, -0.12, 0.24},
                                    {0.33, 0.05, 0.18},  {0.0, 0.12, 0.22},    {-0.2, 0.14, 0.16}};
        for (const auto& b : bumps)
            PathCircle(x, cx + b[0] * w, cy + b[1] * w, b[2] * w);
        // The circles overlap. With the even-odd rule the places covered twice would be holes; the
        // winding rule keeps them filled.
        cairo_set_fill_rule(x, CAIRO_FILL_RULE_WINDING);
    };
    // The shadow's opacity is multiplied by alpha as well, so a faint cloud does not keep a full
    // shadow.
    SoftShadow(c, p, 0, w * 0.03, w * 0.05, Hex(0x3a6fb0, 0.18 * alpha));
    FillVGrad(cr, p, cy - w * 0.35, cy + w * 0.35, Hex(0xffffff, alpha), Hex(0xdcecff, alpha));
}

// Booster pictures: one bold symbol per tool, the same ones on every screen.
void DrawBoosterIcon(Canvas& c, int type, double cx, double cy, double s)
{
    cairo_t* cr = c.cr();
    // Numbers without a case of their own, and not just 5, end in the default and show the quad
    // cannon.
    switch (type)
    {
    case 0:
        // The bomb is moved slightly to the lower left because its fuse reaches out to the upper
        // right. Style 2 does not use the white passed as its colour.
        DrawBomb(c, cx - s * 0.05, cy + s * 0.05, s * 0.42, pal::kWhite, 2);
        break;
    case 1:
    { // cannon, muzzle up
        PathFn barrel = [=](cairo_t* x)
        { PathRoundRect(x, cx - s * 0.16, cy - s * 0.44, s * 0.32, s * 0.62, s * 0.1); };
        GlossyShape(c, barrel, cy - s * 0.44, cy + s * 0.2, Hex(0x4a5a7a), s * 0.03);
        GlossyPanel(c, cx - s * 0.21, cy - s * 0.48, s * 0.42, s * 0.1, s * 0.04, Hex(0x6f82a8), s * 0.02,
                    false);
        // The wheels follow after the barrel and muzzle ring, so they stand in front of the
        // barrel's lower end.
        for (int side = -1; side <= 1; side += 2)
        {
            PathFn wheel = [=](cairo_t* x) { PathCircle(x, cx + side * s * 0.22, cy + s * 0.26, s * 0.17); };
            GlossyShape(c, wheel, cy + s * 0.09, cy + s * 0.43, pal::kWood, s * 0.03);
            cairo_new_path(cr);
            PathCircle(cr, cx + side * s * 0.22, cy + s * 0.26, s * 0.05);
            SetColor(cr, pal::kWoodDark);
            cairo_fill(cr);
        }
        break;
    }
    case 2:
    { // dynamite: three red sticks with a fuse
        for (int i = -1; i <= 1; ++i)
        {
            // The sticks are 0.2 s wide and as far apart, so their edges meet at -0.3, -0.1, 0.1
            // and 0.3 of s. The outer two sit 0.04 s lower than the middle one.
            double x0 = cx + i * s * 0.2 - s * 0.1;
            GlossyPanel(c, x0, cy - s * 0.26 + std::abs(i) * s * 0.04, s * 0.2, s * 0.62, s * 0.06,
                        Hex(0xe23b3b), s * 0.025, i == 0);
        }
        // The band is 0.68 s wide against 0.6 for the three sticks, so it stands out 0.04 at each
        // side as if tied round them.
        GlossyPanel(c, cx - s * 0.34, cy + s * 0.02, s * 0.68, s * 0.1, s * 0.03, Hex(0x5b3a1a), s * 0.02,
                    false);
        Stroke(
            cr,
            [=](cairo_t* x)
            {
                cairo_move_to(x, cx, cy - s * 0.26);
                cairo_curve_to(x, cx + s * 0.05, cy - s * 0.4, cx + s * 0.2, cy - s * 0.36, cx + s * 0.22,
                               cy - s * 0.46);
            },
            s * 0.04, Hex(0xd9b27c));
        cairo_new_path(cr);
        // The spark is placed almost exactly at the end point of the fuse; if the curve is
        // changed, it has to move along.
        PathStar(cr, cx + s * 0.23, cy - s * 0.47, s * 0.09, s * 0.04, 6);
        SetColor(cr, Hex(0xffe34a));
        cairo_fill(cr);
        break;
    }
    case 3:
    case 4:
    { // hammer (steel) and mallet (big wooden head)
        bool mallet = type == 4;
        cairo_save(cr);
        // With the origin at the icon's centre, the rotation tilts the whole tool by 36 degrees to
        // the left and the parts below can be given upright.
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, -M_PI / 5);
        GlossyPanel(c, -s * 0.05, -s * 0.12, s * 0.1, s * 0.58, s * 0.04, pal::kWood, s * 0.02);
        // The handle is already drawn, so either head covers its upper end. The hammer's head is a
        // steel block with a curved claw added at its right side.
        if (mallet)
            GlossyPanel(c, -s * 0.3, -s * 0.38, s * 0.6, s * 0.3, s * 0.1, Hex(0xd8893c), s * 0.03);
        else
        {
            GlossyPanel(c, -s * 0.26, -s * 0.32, s * 0.42, s * 0.2, s * 0.04, Hex(0x98a4b8), s * 0.025);
            cairo_new_path(cr);
            cairo_move_to(cr, s * 0.16, -s * 0.32);
            cairo_curve_to(cr, s * 0.3, -s * 0.3, s * 0.34, -s * 0.2, s * 0.36, -s * 0.1);
            cairo_line_to(cr, s * 0.16, -s * 0.12);
            cairo_close_path(cr);
            SetColor(cr, Hex(0x7c879b));
            cairo_fill(cr);
        }
        cairo_restore(cr);
        break;
    }
    default:
    { // quad cannon: four barrels in a cross
        // The barrel is described pointing up and repeated at quarter turns. It begins 0.12 s from
        // the centre, inside the hub of radius 0.2 that is drawn afterwards, so no gap shows
        // between them.
        for (int i = 0; i < 4; ++i)
        {
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_rotate(cr, i * M_PI / 2);
            GlossyPanel(c, -s * 0.1, -s * 0.46, s * 0.2, s * 0.34, s * 0.06, Hex(0x4a5a7a), s * 0.02, false);
            cairo_restore(cr);
        }
        PathFn hub = [=](cairo_t* x) { PathCircle(x, cx, cy, s * 0.2); };
        GlossyShape(c, hub, cy - s * 0.2, cy + s * 0.2, Hex(0xffb02e), s * 0.03);
        cairo_new_path(cr);
        PathStar(cr, cx, cy, s * 0.1, s * 0.05, 4, 0);
        SetColor(cr, pal::kWhite);
        cairo_fill(cr);
        break;
    }
    }
}

void DrawWindow(Canvas& c, const Color& base, double x, double y, double w, double h, double panelBottom)
{
    cairo_t* cr = c.cr();
    double r = std::min(w, h) * 0.08;
    PathFn outer = [=](cairo_t* p) { PathRoundRect(p, x, y, w, h, r); };
    SoftShadow(c, outer, 0, 8, 16, Hex(0x10143a, 0.45));
    FillVGrad(cr, outer, y, y + h, Darken(base, 0.2), Darken(base, 0.45));
    // The frame width follows the shorter side but never falls below 8: a window of 600 by 400
    // gets 14, one of 200 by 200 would get 7 and takes 8.
    double b = std::max(8.0, std::min(w, h) * 0.035);
    PathFn inner = [=](cairo_t* p) { PathRoundRect(p, x + b, y + b, w - 2 * b, h - 2 * b, r * 0.8); };
    FillVGrad(cr, inner, y, y + h, Lighten(base, 0.3), Darken(base, 0.05));
    // Soft inner panel where the words sit.
    double m = b * 2.6;
    // panelBottom is a y on the canvas, not a height. It counts only if it lies below the panel's
    // top at y + m; any other value, such as 0 for a window at y 0, lets the panel end m above the
    // window's lower edge.
    const double bottom = panelBottom > y + m ? panelBottom : y + h - m;
    PathFn panel = [=](cairo_t* p) { PathRoundRect(p, x + m, y + m, w - 2 * m, bottom - (y + m), r * 0.6); };
    FillVGrad(cr, panel, y + m, bottom, WithAlpha(pal::kWhite, 0.18), WithAlpha(pal::kWhite, 0.06));
    Stroke(cr, panel, 2, WithAlpha(pal::kWhite, 0.25));
    // Sheen along the top edge.
    cairo_save(cr);
    cairo_new_path(cr);
    // The sheen is a strip of 0.18 h with rounded corners of its own; the clip makes sure that it
    // cannot spill over the inner frame.
    inner(cr);
    cairo_clip(cr);
    FillVGrad(
        cr, [=](cairo_t* p) { PathRoundRect(p, x + b, y + b, w - 2 * b, h * 0.18, r * 0.8); }, y + b,
        y + b + h * 0.18, WithAlpha(pal::kWhite, 0.35), WithAlpha(pal::kWhite, 0.0));
    cairo_restore(cr);
    Stroke(cr, outer, 2.5, Darken(base, 0.6));
    // Corner studs.
    for (int i = 0; i < 4; ++i)
    {
        // The remainder of i picks left or right and the quotient top or bottom: 0 is top left, 1
        // top right, 2 bottom left and 3 bottom right.
        double sx = (i % 2) ? x + w - b * 1.3 : x + b * 1.3, sy = (i / 2) ? y + h - b * 1.3 : y + b * 1.3;
        PathFn stud = [=](cairo_t* p) { PathCircle(p, sx, sy, b * 0.45); };
        FillRadial(cr, stud, sx - b * 0.15, sy - b * 0.15, b * 0.6, Hex(0xfff3b0), Hex(0xd99a00));
    }
}

void DrawRibbon(Canvas& c, const std::string& text, double cx, double cy, double w, double h,
                const Color& base)
{
    cairo_t* cr = c.cr();
    double tail = h * 0.5;
    // The folded tails come first, so that the band covers their inner ends.
    for (int side = -1; side <= 1; side += 2)
    {
        PathFn t = [=](cairo_t* p)
        {
            // For w 400 and h 60, tail is 30: a tail runs from 188 to 215 units off the centre,
            // behind a band that ends at 191. The ribbon is thus 15 units wider than w / 2 at each
            // side, which the canvas must allow for.
            double x0 = cx + side * (w / 2 - tail * 0.4), x1 = cx + side * (w / 2 + tail * 0.5);
            cairo_move_to(p, x0, cy - h * 0.3);
            cairo_line_to(p, x1, cy - h * 0.3);
            // Pulls the outer edge inwards halfway between its top at -0.3 h and its bottom at 0.5
            // h, which gives the swallowtail cut.
            cairo_line_to(p, x1 - side * tail * 0.5, cy + h * 0.1);
            cairo_line_to(p, x1, cy + h * 0.5);
            cairo_line_to(p, x0, cy + h * 0.5);
            cairo_close_path(p);
        };
        SoftShadow(c, t, 0, 3, 6, Hex(0x000000, 0.3));
        FillVGrad(cr, t, cy - h * 0.3, cy + h * 0.5, Darken(base, 0.25), Darken(base, 0.45));
    }
    // The band covers 0.86 of the height from the top, so its middle is 0.07 h above cy. The text
    // below is raised by the same amount to stay centred on it.
    GlossyPanel(c, cx - w / 2 + tail * 0.3, cy - h / 2, w - tail * 0.6, h * 0.86, h * 0.2, base, 3);
    TextStyle st;
    st.face = Face::Display;
    st.size = h * 0.5;
    st.stroke = h * 0.06;
    st.strokeColor = Darken(base, 0.6);
    st.shadowDy = h * 0.05;
    st.maxWidth = w - tail * 1.4;
    DrawText(c, text, cx, cy - h * 0.07, st);
}

void DrawHeading(Canvas& c, const std::string& text, double size, const Color& fill, const Color& fill2)
{
    TextStyle st;
    st.face = Face::Display;
    st.size = size;
    st.fill = fill;
    st.fill2 = fill2;
    // Outline, shadow and side margin grow with the text size: at size 40 the outline is 4 wide,
    // the shadow falls 3.2 units and the text may be at most the canvas width less 16.
    st.stroke = size * 0.1;
    st.strokeColor = Hex(0x3a1670);
    st.shadowDy = size * 0.08;
    st.shadowColor = Hex(0x1a0840, 0.6);
    st.maxWidth = c.w() - size * 0.4;
    DrawText(c, text, c.w() / 2.0, c.h() / 2.0, st);
}

void DrawSkyGradient(Canvas& c, double y0, double y1, const Color& top, const Color& bottom)
{
    // The rectangle and the gradient get the same y range, so the end colours fall exactly on its
    // top and bottom edges.
    FillVGrad(
        c.cr(), [&](cairo_t* p) { cairo_rectangle(p, 0, y0, c.w(), y1 - y0); }, y0, y1, top, bottom);
}

void DrawHills(Canvas& c, double baseY, double amp, double phase, const Color& top, const Color& bottom,
               int seed)
{
    cairo_t* cr = c.cr();
    // The canvas is captured by reference because the function reads its size, while the other
    // values are copied. The canvas must therefore outlive the path function.
    PathFn p = [=, &c](cairo_t* x)
    {
        cairo_move_to(x, 0, c.h());
        // Sixty-five points joined by short lines stand in for the curve. The two waves have
        // weights 0.6 and 0.4, which add up to 1, so the ridge stays within amp of baseY: 650 to
        // 750 for 700 and 50. The seed shifts only the finer wave.
        for (int i = 0; i <= 64; ++i)
        {
            double t = i / 64.0;
            double px = t * c.w();
            double py =
                baseY - amp * (0.6 * std::sin(t * 5.1 + phase) + 0.4 * std::sin(t * 11.3 + phase * 2 + seed));
            cairo_line_to(x, px, py);
        }
        cairo_line_to(x, c.w(), c.h());
        cairo_close_path(x);
    };
    FillVGrad(cr, p, baseY - amp, c.h(), top, bottom);
    cairo_save(cr);
    cairo_new_path(cr);
    p(cr);
    // With the clip set to the hill itself, just the inner half of the 6-unit stroke shows, as a
    // light edge along the ridge that does not reach into the sky.
    cairo_clip(cr);
    Stroke(
        cr, [&](cairo_t* x) { p(x); }, 6, WithAlpha(pal::kWhite, 0.25));
    cairo_restore(cr);
}

void DrawLock(Canvas& c, double cx, double cy, double s)
{
    cairo_t* cr = c.cr();
    // As y grows downwards, the arc from pi to 2 pi is the upper half of the circle. The two legs
    // below continue from its ends.
    Stroke(
        cr, [=](cairo_t* p) { cairo_arc(p, cx, cy - s * 0.12, s * 0.24, M_PI, 2 * M_PI); }, s * 0.1,
        Hex(0x9aa3b5));
    Stroke(
        cr,
        [=](cairo_t* p)
        {
            cairo_move_to(p, cx - s * 0.24, cy - s * 0.12);
            cairo_line_to(p, cx - s * 0.24, cy + s * 0.02);
            cairo_move_to(p, cx + s * 0.24, cy - s * 0.12);
            cairo_line_to(p, cx + s * 0.24, cy + s * 0.02);
        },
        s * 0.1, Hex(0x9aa3b5));
    // The body is drawn after the shackle and begins above the ends of its legs, so it hides them.
    GlossyPanel(c, cx - s * 0.36, cy - s * 0.04, s * 0.72, s * 0.5, s * 0.1, Hex(0xffb62e), s * 0.035);
    cairo_new_path(cr);
    // The round hole and the slot widening downwards form one path and are filled together, so no
    // seam shows between them.
    PathCircle(cr, cx, cy + s * 0.16, s * 0.07);
    cairo_move_to(cr, cx - s * 0.03, cy + s * 0.18);
    cairo_line_to(cr, cx + s * 0.03, cy + s * 0.18);
    cairo_line_to(cr, cx + s * 0.04, cy + s * 0.32);
    cairo_line_to(cr, cx - s * 0.04, cy + s * 0.32);
    cairo_close_path(cr);
    SetColor(cr, Hex(0x7a4a00));
    cairo_fill(cr);
}

void DrawCheck(Canvas& c, double cx, double cy, double s, const Color& color)
{
    // An open line of two strokes. Filled, it would become a triangle, so the uses below stroke
    // it.
    PathFn p = [=](cairo_t* x)
    {
        cairo_move_to(x, cx - s * 0.34, cy + s * 0.02);
        cairo_line_to(x, cx - s * 0.1, cy + s * 0.26);
        cairo_line_to(x, cx + s * 0.36, cy - s * 0.26);
    };
    SoftShadow(
        c,
        [=](cairo_t* x)
        {
            p(x);
            // The shadow's function sets its own width and round ends and strokes the line itself,
            // since the outline p has no width to offer.
            cairo_set_line_width(x, s * 0.2);
            cairo_set_line_cap(x, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(x, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(x);
        },
        0, s * 0.04, s * 0.06, Hex(0, 0.35));
    // The wide dark stroke under the narrower coloured one leaves a border of (0.24 - 0.15) / 2 =
    // 0.045 s all round.
    Stroke(c.cr(), p, s * 0.24, Darken(color, 0.45));
    Stroke(c.cr(), p, s * 0.15, color);
}

void PaintPillButton(Canvas& c, const Color& base, const std::string& label, double textSize)
{
    // The margin comes from the height alone, so wide and narrow buttons of one height match. At a
    // height of 100 it is 8: the panel starts at y 4.8 and is 82.4 high, leaving more space below
    // than above.
    double m = c.h() * 0.08;
    GlossyPanel(c, m, m * 0.6, c.w() - 2 * m, c.h() - 2.2 * m, (c.h() - 2 * m) / 2, base, c.h() * 0.045);
    TextStyle st;
    st.face = Face::Display;
    st.size = textSize;
    st.stroke = textSize * 0.09;
    st.strokeColor = Darken(base, 0.55);
    st.shadowDy = textSize * 0.06;
    // The label may take the canvas width less four margins, which is one margin less at each side
    // than the panel.
    st.maxWidth = c.w() - 4 * m;
    DrawText(c, label, c.w() / 2.0, c.h() / 2.0 - m * 0.4, st);
}

void PaintRoundButton(Canvas& c, const Color& base,
                      const std::function<void(Canvas&, double, double, double)>& icon)
{
    // The shorter side decides, so the circle fits a canvas that is not square: at 100 by 140 the
    // radius is 44. The centre is moved up by 0.04 r, here 1.76.
    double r = std::min(c.w(), c.h()) / 2.0 * 0.88;
    double cx = c.w() / 2.0, cy = c.h() / 2.0 - r * 0.04;
    PathFn p = [=](cairo_t* x) { PathCircle(x, cx, cy, r); };
    GlossyShape(c, p, cy - r, cy + r, base, r * 0.08);
    // An empty function is allowed and leaves a blank button; calling it without this test would
    // throw std::bad_function_call. The icon gets the button's centre and radius and is drawn over
    // the gloss.
    if (icon)
        icon(c, cx, cy, r);
}

} // namespace ag
