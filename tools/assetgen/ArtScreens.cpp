// Screens outside the board: the maker's logo and loading bar, the title screen with the game
// logo, the category select screen, the level maps with their winding paths, the settings
// wheel and the credits bars.
#include "Catalog.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace ag
{

namespace
{

// Both prefixes end in a slash because file names are appended by plain concatenation. kBtn
// repeats the path in kImg, so moving the image folder means changing both.
const std::string kImg = "images/hi/";
const std::string kBtn = "images/hi/buttons/";

// Repeatable pseudo-random numbers for scattering decorations. The same seed gives the same
// sequence, so a picture comes out alike on each run, and separately painted pictures can agree on
// a layout. The sequence depends on the number and order of draws, so adding or removing one call
// shifts what comes after it.
struct Rng
{
    // The whole state of the generator. The shifts and xors in next() turn zero into zero, so a
    // state of 0 would repeat 0 forever.
    uint32_t s;
    // The multiplication wraps modulo 2^32 and spreads neighbouring seeds far apart, so categories
    // with nearby seeds do not get similar maps. The added 777 keeps seed 0 from producing the
    // stuck zero state.
    explicit Rng(uint32_t seed) : s(seed * 2654435761u + 777u) {}
    // Advances the state by three xorshift steps, then uses its low 24 bits as a fraction. The
    // largest result is 0xffffff / 0x1000000, just under 1, so the range is 0 up to but not
    // including 1 and a product such as next() * 10 truncates to 0..9.
    double next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (s & 0xffffff) / double(0x1000000);
    }
    // Scales next() linearly, so a can be returned and b is not when a is below b. For example
    // range(40, 70) with a draw of 0.5 gives 55. Uses up one draw.
    double range(double a, double b) { return a + (b - a) * next(); }
};

// The wording and colours of one category, shared by its card and its level maps so that the two
// match. Colours are plain 0xRRGGBB numbers and are turned into a Color with Hex() where they are
// used.
struct Theme
{
    // Drawn on the map ribbon and on the card. CategoryButton compares this exact text to decide
    // on line breaks and a smaller font, so a reworded title needs the same change there.
    const char* title;
    // On the map, top colours the ground while bottom colours the tree crowns and half of the
    // meadow patches. On the card, top fills the window behind the icon and bottom the card
    // itself. The accent goes on sign plates, bush flowers and the ribbon.
    unsigned top, bottom, accent;
};
// Category 1..13 (index 0 unused: the daily challenge has no map).
const Theme kThemes[14] = {
    {"DAILY", 0x7fd3ff, 0x2f7df6, 0xffd01f},           {"ACTORS", 0xffb3c7, 0xd9507a, 0xffd01f},
    {"ATHLETES", 0x9be27a, 0x3f9a3a, 0xffffff},        {"BOOKS", 0xf5d7a1, 0xb0793f, 0x8a4fe0},
    {"EVENTS", 0xc9b6ff, 0x7a4fd6, 0xff5a8a},          {"FOOD & DRINK", 0xffd59a, 0xe0803a, 0xe8323c},
    {"HISTORIC PEOPLE", 0xe8dcc0, 0xa08a5c, 0xffc703}, {"LOCATIONS", 0x9fe3d2, 0x2f9f8a, 0xff8c1a},
    {"MOVIES", 0xb7c4e8, 0x4a5a9a, 0xffd01f},          {"MUSICIANS", 0xffc2f0, 0xb04fb8, 0x2fbf4f},
    {"OCCUPATIONS", 0xbfe0ff, 0x4f86c6, 0xff8c1a},     {"PHRASES", 0xfff0a0, 0xd9a520, 0x2f7df6},
    {"TV SHOWS", 0xa8f0ff, 0x2fa8c8, 0xe8323c},        {"TECHNOLOGY", 0xc8d4e0, 0x5a6f86, 0x2fbf4f},
};
// File names of the category cards, in the same order as kThemes, so index k must mean the same
// category in both tables. Index 0 is an empty placeholder, and the loop that registers the cards
// starts at 1.
const char* const kCategoryButtons[14] = {
    "",
    "btn_category_actors",
    "btn_category_athletes",
    "btn_category_books",
    "btn_category_events",
    "btn_category_food_and_drink",
    "btn_category_historic_people",
    "btn_category_locations",
    "btn_category_movies",
    "btn_category_musicians",
    "btn_category_occupations",
    "btn_category_phrases",
    "btn_category_tv_shows",
    "btn_category_technology",
};

// Fills the path already built on cr. cairo_fill also clears that path, so an outline wanted
// afterwards has to be laid out again, or the shape filled with cairo_fill_preserve instead, as
// the book and the crown do.
void Fill(cairo_t* cr, const Color& c)
{
    SetColor(cr, c);
    cairo_fill(cr);
}

// One simple, bold symbol per category, used on its button and along its map path.
void CategoryIcon(Canvas& c, int k, double cx, double cy, double s)
{
    // The symbol is centred on (cx, cy), and its measurements, line widths included, are fractions
    // of s, so one drawing serves a card at s = 150 and a small map sign at about 30 to 50. Later
    // parts cover earlier ones, which makes the order within a case matter.
    cairo_t* cr = c.cr();
    Color ink = pal::kInk, white = pal::kWhite;
    // Cairo keeps the path when a state is restored, so leftovers from earlier drawing could
    // otherwise be filled together with the icon.
    cairo_new_path(cr);
    switch (k)
    {
    case 1: // theatre mask
        PathCircle(cr, cx, cy, s * 0.4);
        Fill(cr, Hex(0xfff3c4));
        Stroke(
            cr, [=](cairo_t* p) { PathCircle(p, cx, cy, s * 0.4); }, s * 0.05, ink);
        // The side variable takes the values -1 and 1, which mirrors the same drawing about the
        // vertical line through cx.
        for (int side = -1; side <= 1; side += 2)
        {
            cairo_new_path(cr);
            PathCircle(cr, cx + side * s * 0.15, cy - s * 0.08, s * 0.07);
            Fill(cr, ink);
        }
        // Cairo angles grow clockwise on the screen because y points down. Going from 0.3 to pi -
        // 0.3 therefore passes through the lowest point at pi / 2 and leaves a smile; negated
        // angles would make a frown.
        Stroke(
            cr, [=](cairo_t* p) { cairo_arc(p, cx, cy + s * 0.05, s * 0.2, 0.3, M_PI - 0.3); }, s * 0.06,
            ink);
        break;
    case 2: // ball
        PathCircle(cr, cx, cy, s * 0.4);
        Fill(cr, white);
        cairo_new_path(cr);
        PathPolygon(cr, cx, cy, s * 0.15, 5, -90);
        Fill(cr, ink);
        // Five seams, 72 degrees apart, starting at -90 (straight up) like the pentagon, so that
        // they leave from its corners at radius 0.15 s. They stop at 0.38 s, just inside the 0.4 s
        // circle, and the outline drawn afterwards covers their ends.
        for (int i = 0; i < 5; ++i)
        {
            double a = (-90 + i * 72) * M_PI / 180;
            Stroke(
                cr,
                [=](cairo_t* p)
                {
                    cairo_move_to(p, cx + std::cos(a) * s * 0.15, cy + std::sin(a) * s * 0.15);
                    cairo_line_to(p, cx + std::cos(a) * s * 0.38, cy + std::sin(a) * s * 0.38);
                },
                s * 0.04, ink);
        }
        Stroke(
            cr, [=](cairo_t* p) { PathCircle(p, cx, cy, s * 0.4); }, s * 0.05, ink);
        break;
    case 3: // open book
        for (int side = -1; side <= 1; side += 2)
        {
            // One page, running from the top of the spine out to the edge, down, and back to the
            // foot of the spine. Both passes of the loop use the same spine points at cx, so the
            // two pages meet without a gap.
            cairo_new_path(cr);
            cairo_move_to(cr, cx, cy - s * 0.22);
            cairo_curve_to(cr, cx + side * s * 0.15, cy - s * 0.32, cx + side * s * 0.3, cy - s * 0.3,
                           cx + side * s * 0.42, cy - s * 0.26);
            cairo_line_to(cr, cx + side * s * 0.42, cy + s * 0.28);
            cairo_curve_to(cr, cx + side * s * 0.3, cy + s * 0.24, cx + side * s * 0.15, cy + s * 0.26, cx,
                           cy + s * 0.34);
            cairo_close_path(cr);
            SetColor(cr, white);
            // The path is kept here because the outline below strokes the same page shape.
            cairo_fill_preserve(cr);
            SetColor(cr, ink);
            cairo_set_line_width(cr, s * 0.04);
            cairo_stroke(cr);
            for (int l = 0; l < 3; ++l)
                Stroke(
                    cr,
                    [=](cairo_t* p)
                    {
                        cairo_move_to(p, cx + side * s * 0.08, cy - s * 0.1 + l * s * 0.12);
                        cairo_line_to(p, cx + side * s * 0.34, cy - s * 0.12 + l * s * 0.12);
                    },
                    s * 0.03, Hex(0x8a93a8));
        }
        break;
    case 4: // balloon
        // The scale turns the circle into an upright oval. Cairo stores path points already
        // transformed, so the oval survives the restore, and the fill and the string that follow
        // work in normal coordinates again.
        cairo_save(cr);
        cairo_translate(cr, cx, cy - s * 0.08);
        cairo_scale(cr, 0.8, 1.0);
        cairo_arc(cr, 0, 0, s * 0.32, 0, 2 * M_PI);
        cairo_restore(cr);
        Fill(cr, Hex(0xff5a8a));
        Stroke(
            cr,
            [=](cairo_t* p)
            {
                cairo_move_to(p, cx, cy + s * 0.24);
                cairo_curve_to(p, cx - s * 0.1, cy + s * 0.32, cx + s * 0.1, cy + s * 0.4, cx, cy + s * 0.48);
            },
            s * 0.03, ink);
        cairo_new_path(cr);
        PathCircle(cr, cx - s * 0.1, cy - s * 0.2, s * 0.06);
        Fill(cr, WithAlpha(white, 0.7));
        break;
    case 5: // apple
        // Both circles go into one path and are filled together. Cairo's default winding rule
        // fills their overlap too, which gives one wide body with a dip at the top.
        PathCircle(cr, cx - s * 0.12, cy + s * 0.05, s * 0.28);
        PathCircle(cr, cx + s * 0.12, cy + s * 0.05, s * 0.28);
        Fill(cr, Hex(0xe8323c));
        Stroke(
            cr,
            [=](cairo_t* p)
            {
                cairo_move_to(p, cx, cy - s * 0.2);
                cairo_line_to(p, cx + s * 0.04, cy - s * 0.38);
            },
            s * 0.05, pal::kWoodDark);
        cairo_new_path(cr);
        cairo_save(cr);
        // Transforms act on the shape in reverse order of the calls: the circle is first flattened
        // to half its height, then tilted by 0.5 radians, then moved beside the stalk. Scaling
        // before rotating would skew the leaf instead of tilting it.
        cairo_translate(cr, cx + s * 0.16, cy - s * 0.32);
        cairo_rotate(cr, -0.5);
        cairo_scale(cr, 1, 0.5);
        cairo_arc(cr, 0, 0, s * 0.12, 0, 2 * M_PI);
        cairo_restore(cr);
        Fill(cr, Hex(0x2fbf4f));
        break;
    case 6: // crown
        cairo_move_to(cr, cx - s * 0.4, cy + s * 0.25);
        cairo_line_to(cr, cx - s * 0.42, cy - s * 0.2);
        cairo_line_to(cr, cx - s * 0.2, cy);
        cairo_line_to(cr, cx, cy - s * 0.32);
        cairo_line_to(cr, cx + s * 0.2, cy);
        cairo_line_to(cr, cx + s * 0.42, cy - s * 0.2);
        cairo_line_to(cr, cx + s * 0.4, cy + s * 0.25);
        cairo_close_path(cr);
        SetColor(cr, Hex(0xffc703));
        cairo_fill_preserve(cr);
        SetColor(cr, Hex(0x8a5a00));
        cairo_set_line_width(cr, s * 0.04);
        cairo_stroke(cr);
        cairo_new_path(cr);
        PathCircle(cr, cx, cy + s * 0.12, s * 0.06);
        Fill(cr, Hex(0xe8323c));
        break;
    case 7: // map pin
        // Two mirrored curves share the tip at the bottom and the top point at cy - 0.45 s, so the
        // pin stays symmetrical. Change the control points in pairs.
        cairo_move_to(cr, cx, cy + s * 0.45);
        cairo_curve_to(cr, cx - s * 0.5, cy - s * 0.05, cx - s * 0.3, cy - s * 0.45, cx, cy - s * 0.45);
        cairo_curve_to(cr, cx + s * 0.3, cy - s * 0.45, cx + s * 0.5, cy - s * 0.05, cx, cy + s * 0.45);
        cairo_close_path(cr);
        Fill(cr, Hex(0xff5a3a));
        cairo_new_path(cr);
        PathCircle(cr, cx, cy - s * 0.12, s * 0.13);
        Fill(cr, white);
        break;
    case 8: // clapper board
        PathRoundRect(cr, cx - s * 0.38, cy - s * 0.08, s * 0.76, s * 0.44, s * 0.05);
        Fill(cr, ink);
        cairo_save(cr);
        // The origin moves to the left end of the clapper stick and the axes tilt by 0.3 radians,
        // so the stick and its stripes can be written as level shapes that rise to the right
        // together.
        cairo_translate(cr, cx - s * 0.38, cy - s * 0.12);
        cairo_rotate(cr, -0.3);
        cairo_new_path(cr);
        cairo_rectangle(cr, 0, -s * 0.14, s * 0.78, s * 0.14);
        Fill(cr, ink);
        // Slanted white stripes at a pitch of 0.19 s. The last one, i = 3, reaches 0.14 + 0.57 =
        // 0.71 s at its right end, inside the stick's length of 0.78 s. More or wider stripes
        // would run past the black.
        for (int i = 0; i < 4; ++i)
        {
            cairo_new_path(cr);
            cairo_move_to(cr, s * (0.05 + i * 0.19), -s * 0.14);
            cairo_line_to(cr, s * (0.14 + i * 0.19), -s * 0.14);
            cairo_line_to(cr, s * (0.09 + i * 0.19), 0);
            cairo_line_to(cr, s * (0.0 + i * 0.19), 0);
            cairo_close_path(cr);
            Fill(cr, white);
        }
        cairo_restore(cr);
        break;
    case 9: // music note
        PathCircle(cr, cx - s * 0.12, cy + s * 0.25, s * 0.14);
        Fill(cr, ink);
        Stroke(
            cr,
            [=](cairo_t* p)
            {
                // The stem starts at cx + 0.01 s, near the right edge of the note head, which lies
                // at cx - 0.12 s + 0.14 s. Stem and flag are one stroke, so they join without a
                // break.
                cairo_move_to(p, cx + s * 0.01, cy + s * 0.25);
                cairo_line_to(p, cx + s * 0.01, cy - s * 0.38);
                cairo_curve_to(p, cx + s * 0.15, cy - s * 0.28, cx + s * 0.3, cy - s * 0.2, cx + s * 0.25,
                               cy - s * 0.02);
            },
            s * 0.07, ink);
        break;
    case 10: // briefcase
        PathRoundRect(cr, cx - s * 0.4, cy - s * 0.18, s * 0.8, s * 0.5, s * 0.08);
        Fill(cr, pal::kWood);
        Stroke(
            cr,
            [=](cairo_t* p) { PathRoundRect(p, cx - s * 0.14, cy - s * 0.32, s * 0.28, s * 0.16, s * 0.05); },
            s * 0.06, pal::kWoodDark);
        Stroke(
            cr,
            [=](cairo_t* p)
            {
                cairo_move_to(p, cx - s * 0.4, cy + s * 0.02);
                cairo_line_to(p, cx + s * 0.4, cy + s * 0.02);
            },
            s * 0.04, pal::kWoodDark);
        break;
    case 11: // speech bubble with quotes
        PathRoundRect(cr, cx - s * 0.42, cy - s * 0.32, s * 0.84, s * 0.52, s * 0.16);
        cairo_move_to(cr, cx - s * 0.2, cy + s * 0.18);
        cairo_line_to(cr, cx - s * 0.3, cy + s * 0.4);
        cairo_line_to(cr, cx, cy + s * 0.18);
        Fill(cr, white);
        for (int q = -1; q <= 1; q += 2)
        {
            cairo_new_path(cr);
            PathCircle(cr, cx + q * s * 0.12, cy - s * 0.08, s * 0.07);
            Fill(cr, ink);
        }
        break;
    case 12: // tv set
        PathRoundRect(cr, cx - s * 0.42, cy - s * 0.26, s * 0.84, s * 0.6, s * 0.1);
        Fill(cr, ink);
        cairo_new_path(cr);
        PathRoundRect(cr, cx - s * 0.34, cy - s * 0.18, s * 0.6, s * 0.44, s * 0.06);
        Fill(cr, Hex(0x7fd3ff));
        Stroke(
            cr,
            [=](cairo_t* p)
            {
                cairo_move_to(p, cx - s * 0.15, cy - s * 0.45);
                cairo_line_to(p, cx, cy - s * 0.27);
                cairo_line_to(p, cx + s * 0.15, cy - s * 0.45);
            },
            s * 0.04, ink);
        break;
    // Category 13 is drawn here, and so is any number without a case of its own.
    default: // gear
        PathStar(cr, cx, cy, s * 0.42, s * 0.32, 8, 0);
        Fill(cr, Hex(0x9aa3b5));
        cairo_new_path(cr);
        PathCircle(cr, cx, cy, s * 0.14);
        Fill(cr, ink);
        break;
    }
}

// Paints from back to front: the tiles, then the name over them, then the feather over the end of
// the name. Horizontal positions come from the canvas width, while the vertical ones are fixed for
// a picture 280 high.
void TitleLogo(Canvas& c)
{
    cairo_t* cr = c.cr();
    double cx = c.w() / 2.0;
    // A row of tiles behind the name, one of each colour.
    for (int i = 0; i < 6; ++i)
        DrawTileShape(c, i, cx - 170 + i * 68, 218, 56);
    TextStyle st;
    st.face = Face::Display;
    st.size = 128;
    st.fill = Hex(0xfff7a8);
    st.fill2 = Hex(0xffa800);
    st.stroke = 11;
    st.strokeColor = Hex(0x3a1670);
    st.shadowDy = 8;
    // Leaves 10 units on either side of the name for its outline and shadow.
    st.maxWidth = c.w() - 20;
    DrawText(c, "Tilequill", cx, 100, st);
    // A quill feather over the last letters.
    cairo_save(cr);
    // From here to the restore the feather is drawn about its own origin, so the tilt turns
    // shadow, fill, outline and quill as one piece and the gradient runs along the feather, not
    // down the picture.
    cairo_translate(cr, c.w() - 70.0, 50);
    cairo_rotate(cr, 0.5);
    // Kept as a function because the same outline is laid out three times: for the shadow, the
    // fill and the edge.
    PathFn feather = [](cairo_t* p)
    {
        cairo_move_to(p, 0, -50);
        cairo_curve_to(p, 26, -20, 20, 30, 0, 56);
        cairo_curve_to(p, -20, 30, -26, -20, 0, -50);
        cairo_close_path(p);
    };
    SoftShadow(c, feather, 3, 4, 6, Hex(0, 0.35));
    FillVGrad(cr, feather, -50, 56, Hex(0xffffff), Hex(0x9fd8ff));
    Stroke(cr, feather, 3, Hex(0x2f5fb0));
    Stroke(
        cr,
        [](cairo_t* p)
        {
            cairo_move_to(p, 0, -40);
            cairo_line_to(p, 0, 70);
        },
        3, Hex(0x2f5fb0));
    cairo_restore(cr);
}

// The maker: Pebblebright Games.
void MakerLogo(Canvas& c)
{
    // Three overlapping pebbles in a row with a star on the middle one, and two lines of text
    // below. At the registered width of 480 the pebbles are centred at x = 170, 240 and 310.
    cairo_t* cr = c.cr();
    double cx = c.w() / 2.0;
    const unsigned cols[3] = {0x7fd3ff, 0xffd01f, 0xff7eb6};
    for (int i = 0; i < 3; ++i)
    {
        // The middle pebble sits 16 higher, at y = 80, which is also the height given to the star
        // below; the two have to move together. Pebbles are 80 wide but 70 apart, so a later one
        // covers 10 units of the one before it.
        double x = cx - 70 + i * 70, y = 96 - (i == 1 ? 16 : 0);
        PathFn pebble = [=](cairo_t* p)
        {
            cairo_save(p);
            cairo_translate(p, x, y);
            // Flattens the circle of radius 40 to a half height of 31.2, which is why the shading
            // below runs from y - 32 to y + 32. The restore inside the function undoes the scale
            // before the shape is painted, so the outline is not squashed with it.
            cairo_scale(p, 1.0, 0.78);
            cairo_new_sub_path(p);
            cairo_arc(p, 0, 0, 40, 0, 2 * M_PI);
            cairo_restore(p);
        };
        GlossyShape(c, pebble, y - 32, y + 32, Hex(cols[i]), 4);
    }
    cairo_new_path(cr);
    PathStar(cr, cx, 80, 20, 7, 4, 0);
    SetColor(cr, pal::kWhite);
    cairo_fill(cr);
    TextStyle st;
    st.face = Face::Rounded;
    st.size = 58;
    st.fill = pal::kWhite;
    st.stroke = 3;
    st.strokeColor = Hex(0x2a1f6b);
    st.shadowDy = 4;
    st.maxWidth = c.w() - 20;
    // The maker's name as the credits and the store page give it.
    DrawText(c, "korvane", cx, 196, st);
    // Copies the style above, so the second line keeps its face and shadow; size, outline and
    // colour are then replaced.
    TextStyle sub = st;
    sub.size = 30;
    sub.stroke = 0;
    sub.fill = Hex(0xffe69a);
    sub.maxWidth = c.w() - 20;
    DrawText(c, "S O F T W A R E", cx, 258, sub);
}

// Points of the winding path, design units from the map's top (y downward).
std::vector<std::pair<double, double>> LevelPoints(int levels)
{
    // Thirty points for a map of two pictures, 2048 high. Level 1 comes first, near the bottom,
    // and y shrinks as the levels go up.
    static const int k30[30][2] = {{68, 1869},  {188, 1842}, {304, 1810}, {420, 1769}, {524, 1716},
                                   {604, 1646}, {609, 1547}, {536, 1469}, {445, 1412}, {340, 1360},
                                   {246, 1306}, {165, 1233}, {150, 1128}, {241, 1056}, {350, 1003},
                                   {453, 949},  {541, 892},  {590, 806},  {555, 709},  {470, 651},
                                   {366, 602},  {263, 551},  {182, 488},  {125, 400},  {165, 307},
                                   {254, 234},  {350, 175},  {453, 124},  {564, 80},   {676, 41}};
    // Sixty points for a map of four pictures, 4096 high. Points 2 to 30 are those of the short
    // map moved down by 2048, for example (188, 1842) becomes (188, 3890); the first point differs
    // slightly. An edit to that shared stretch has to be made in both tables.
    static const int k60[60][2] = {
        {82, 3930},  {188, 3890}, {304, 3858}, {420, 3817}, {524, 3764}, {604, 3694}, {609, 3595},
        {536, 3517}, {445, 3460}, {340, 3408}, {246, 3354}, {165, 3281}, {150, 3176}, {241, 3104},
        {350, 3051}, {453, 2997}, {541, 2940}, {590, 2854}, {555, 2757}, {470, 2699}, {366, 2650},
        {263, 2599}, {182, 2536}, {125, 2448}, {165, 2355}, {254, 2282}, {350, 2223}, {453, 2172},
        {564, 2128}, {676, 2089}, {686, 1920}, {574, 1878}, {460, 1844}, {350, 1802}, {244, 1750},
        {162, 1676}, {158, 1576}, {228, 1508}, {320, 1448}, {424, 1394}, {512, 1336}, {596, 1266},
        {610, 1160}, {520, 1086}, {416, 1034}, {308, 982},  {222, 920},  {182, 836},  {214, 744},
        {296, 686},  {400, 638},  {500, 586},  {586, 520},  {638, 424},  {596, 338},  {512, 268},
        {416, 206},  {308, 154},  {196, 110},  {84, 62}};
    std::vector<std::pair<double, double>> pts;
    pts.reserve(static_cast<size_t>(levels));
    // Takes the first entries of one table, so levels must not exceed 60. Any count above 30 reads
    // the long table, and with it the coordinates of a 4096-high map.
    for (int i = 0; i < levels; ++i)
        pts.emplace_back(levels > 30 ? k60[i][0] : k30[i][0], levels > 30 ? k60[i][1] : k30[i][1]);
    return pts;
}

// Catmull-Rom curve through the points, as cairo Bezier segments.
void PathThrough(cairo_t* cr, const std::vector<std::pair<double, double>>& p)
{
    // Reads the first point straight away, so the list must not be empty. With a single point the
    // loop does not run and the path has no segment.
    cairo_move_to(cr, p[0].first, p[0].second);
    for (size_t i = 0; i + 1 < p.size(); ++i)
    {
        // The curve from p1 to p2 also looks at the neighbours p0 and p3 to find its direction at
        // both ends. At the ends of the list the missing neighbour is replaced by the end point
        // itself, which keeps the indexes in range and lets the curve start and finish gently.
        auto p0 = p[i == 0 ? 0 : i - 1], p1 = p[i], p2 = p[i + 1], p3 = p[std::min(i + 2, p.size() - 1)];
        // Each control point lies a sixth of the neighbours' distance from its end point, so
        // adjoining segments share a tangent and the bend has no corner. For p0 = (68, 1869), p1 =
        // (188, 1842), p2 = (304, 1810) the first control point is p1 + (236, -59) / 6, about
        // (227.3, 1832.2).
        cairo_curve_to(cr, p1.first + (p2.first - p0.first) / 6, p1.second + (p2.second - p0.second) / 6,
                       p2.first - (p3.first - p1.first) / 6, p2.second - (p3.second - p1.second) / 6,
                       p2.first, p2.second);
    }
}

// Paints one picture out of a tall map. The whole map is laid out in every call, in the same
// coordinates and from the same seed, and then shifted so that the wanted part falls on the
// canvas. That is what makes road, ponds and trees continue across the joint between two pictures.
void MapScreen(Canvas& c, int category, int screen, int screens)
{
    cairo_t* cr = c.cr();
    const Theme& th = kThemes[category];
    // Four screens mean 60 levels and any other count means 30, so the screen count chosen at
    // registration also selects the point table. The short table fits a height of exactly two
    // screens.
    int levels = screens == 4 ? 60 : 30;
    // Screen 1 is the bottom of the map. With four screens it starts at y0 = 3 * 1024 = 3072, so
    // level 1 at y = 3930 appears 858 down its picture; screen 4 starts at 0.
    double y0 = (screens - screen) * 1024.0; // design y of this picture's top edge
    double total = screens * 1024.0;
    cairo_save(cr);
    cairo_translate(cr, 0, -y0);
    // Ground: the theme's colours, lighter toward the top of the whole map.
    FillVGrad(
        cr, [&](cairo_t* p) { cairo_rectangle(p, 0, 0, 768, total); }, 0, total, Lighten(Hex(th.top), 0.25),
        Hex(th.top));
    // Seeded from the category alone. If the screen number took part, each picture would scatter
    // its own trees and ponds, and those crossing a joint would be cut in half.
    Rng rng(static_cast<uint32_t>(category * 131 + 7));
    // Soft meadow patches.
    for (int i = 0; i < screens * 14; ++i)
    {
        double x = rng.range(-50, 818), y = rng.range(0, total), r = rng.range(60, 160);
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, 1.6, 1.0);
        cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
        cairo_restore(cr);
        SetColor(cr, WithAlpha(i % 2 ? Hex(th.bottom) : pal::kWhite, 0.2));
        cairo_fill(cr);
    }
    std::vector<std::pair<double, double>> pts = LevelPoints(levels);
    // Lead the path in from below the first level and out above the last.
    std::vector<std::pair<double, double>> road;
    // The extra end points lie 60 units outside the map, so the road runs off the bottom and the
    // top and its round ends stay out of the picture. They are added to road and not to pts, so
    // they get no stepping stone.
    road.emplace_back(pts.front().first - 40, total + 60);
    for (auto& p : pts)
        road.push_back(p);
    road.emplace_back(pts.back().first + 60, -60);
    // Tells whether (x, y) is closer than d to the road. It measures to the straight lines between
    // the road points, not to the drawn curve, so callers pass a distance with some room to spare.
    auto nearRoad = [&](double x, double y, double d)
    {
        for (size_t i = 0; i + 1 < road.size(); ++i)
        {
            double ax = road[i].first, ay = road[i].second, bx = road[i + 1].first, by = road[i + 1].second;
            double vx = bx - ax, vy = by - ay, len2 = vx * vx + vy * vy;
            // Finds the nearest position along the segment, held between its two ends. For a
            // segment from (0, 0) to (10, 0) and the point (12, 3), t is 1.2 and becomes 1, so the
            // distance is taken from the end (10, 0). A segment of no length uses its start and
            // avoids a division by zero.
            double t = len2 > 0 ? std::clamp(((x - ax) * vx + (y - ay) * vy) / len2, 0.0, 1.0) : 0;
            double dx = ax + vx * t - x, dy = ay + vy * t - y;
            // Compares squares, which gives the same answer without a square root.
            if (dx * dx + dy * dy < d * d)
                return true;
        }
        return false;
    };
    // Ponds and flower beds, kept clear of the road.
    for (int i = 0; i < screens * 3; ++i)
    {
        // All three numbers are drawn before the pond can be rejected. A rejected pond is not
        // replaced, so a map may show fewer than three per screen.
        double x = rng.range(90, 678), y = rng.range(80, total - 80), r = rng.range(50, 80);
        // A pond reaches 1.5 r sideways. At r = 80 that is 120, and the test asks for 168 from the
        // road's centre line, which leaves room for the sandy rim and half the road's width.
        if (nearRoad(x, y, r * 1.6 + 40))
            continue;
        PathFn pond = [=](cairo_t* p)
        {
            cairo_new_sub_path(p);
            cairo_save(p);
            cairo_translate(p, x, y);
            cairo_scale(p, 1.5, 0.8);
            cairo_arc(p, 0, 0, r, 0, 2 * M_PI);
            cairo_restore(p);
        };
        // The rim is stroked first and the water painted over it, so the inner half of the stroke
        // disappears and a sandy edge remains around the outside.
        Stroke(cr, pond, 10, Hex(0xd9c08a));
        FillVGrad(cr, pond, y - r, y + r, Hex(0x7fd3ff), Hex(0x2f8fe8));
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, x - r * 0.4, y - r * 0.25);
        cairo_scale(cr, 1.6, 0.4);
        cairo_arc(cr, 0, 0, r * 0.3, 0, 2 * M_PI);
        cairo_restore(cr);
        SetColor(cr, WithAlpha(pal::kWhite, 0.5));
        cairo_fill(cr);
        // A lily pad or two.
        for (int k = 0; k < 2; ++k)
        {
            // The two pads sit at +0.5 r and -0.4 r from the middle, the second slightly lower.
            double lx = x + r * (0.5 - k * 0.9), ly = y + r * (0.2 + k * 0.1);
            cairo_new_path(cr);
            // Starting at the centre turns the arc into a pie shape. The arc leaves out the half
            // radian between -0.1 and 0.4, which becomes the notch of the lily pad.
            cairo_move_to(cr, lx, ly);
            cairo_arc(cr, lx, ly, r * 0.18, 0.4, 2 * M_PI - 0.1);
            cairo_close_path(cr);
            SetColor(cr, Hex(0x3fae4a));
            cairo_fill(cr);
        }
    }
    // Trees, bushes and the category's signs, kept clear of the road.
    for (int i = 0; i < screens * 40; ++i)
    {
        // Position, kind and size are drawn in full before either skip below. Moving a skip
        // between the draws would let one picture use fewer numbers than its neighbour, and the
        // scenery would no longer match at the joints.
        double x = rng.range(20, 748), y = rng.range(20, total - 20);
        // Gives 0 to 9, so about three in ten items are signs (0 to 2), four are trees (3 to 6)
        // and three are bushes (7 to 9).
        int kind = static_cast<int>(rng.next() * 10);
        double s = rng.range(40, 70);
        // Unlike the visibility test that follows, this one does not depend on the screen, so all
        // pictures of a map drop the same items.
        if (nearRoad(x, y, s + 40))
            continue;
        // Leaves out items far from this picture to save work. The band reaches 80 units beyond
        // both edges (1104 is 1024 + 80), so a tree centred on the neighbouring picture still
        // contributes the part that hangs over, shadow included.
        if (y + s < y0 - 80 || y - s > y0 + 1104)
            continue;
        if (kind < 3)
        {
            // Category sign: a round plate on a post.
            Stroke(
                cr,
                [=](cairo_t* p)
                {
                    cairo_move_to(p, x, y);
                    cairo_line_to(p, x, y + s * 0.9);
                },
                7, pal::kWoodDark);
            // The plate is painted after the post and covers its upper end.
            GlossyShape(
                c, [=](cairo_t* p) { PathCircle(p, x, y, s * 0.5); }, y - s * 0.5, y + s * 0.5,
                Hex(th.accent), 3);
            // At 0.7 of the item's size the icon stays within the plate: the mask, for instance,
            // has a radius of 0.28 s on a plate of radius 0.5 s.
            CategoryIcon(c, category, x, y, s * 0.7);
        }
        else if (kind < 7)
        {
            // Round tree.
            cairo_new_path(cr);
            cairo_rectangle(cr, x - 6, y, 12, s * 0.6);
            SetColor(cr, pal::kWoodDark);
            cairo_fill(cr);
            // Three overlapping circles laid out as one shape, so that the shadow and the gradient
            // treat the crown as a whole. It is painted after the trunk and hides its top.
            PathFn crown = [=](cairo_t* p)
            {
                PathCircle(p, x, y - s * 0.1, s * 0.42);
                PathCircle(p, x - s * 0.28, y + s * 0.08, s * 0.3);
                PathCircle(p, x + s * 0.28, y + s * 0.08, s * 0.3);
            };
            SoftShadow(c, crown, 0, 8, 10, Hex(0, 0.2));
            FillVGrad(cr, crown, y - s * 0.5, y + s * 0.4, Lighten(Hex(th.bottom), 0.2),
                      Darken(Hex(th.bottom), 0.15));
        }
        else
        {
            // Flower bush.
            FillVGrad(
                cr,
                [=](cairo_t* p)
                {
                    PathCircle(p, x - s * 0.2, y, s * 0.25);
                    PathCircle(p, x + s * 0.2, y, s * 0.25);
                    PathCircle(p, x, y - s * 0.12, s * 0.28);
                },
                y - s * 0.4, y + s * 0.25, Hex(0x8fd86a), Hex(0x3f9a3a));
            // Four flowers spread evenly at -0.27, -0.09, 0.09 and 0.27 s from the middle; every
            // second one sits 0.12 s lower to make a zigzag.
            for (int f = 0; f < 4; ++f)
            {
                cairo_new_path(cr);
                PathCircle(cr, x + (f - 1.5) * s * 0.18, y - s * 0.1 + (f % 2) * s * 0.12, s * 0.06);
                SetColor(cr, Hex(th.accent));
                cairo_fill(cr);
            }
        }
    }
    // The road: shadow, edge, sand, and a dashed centre line.
    PathFn roadPath = [&](cairo_t* p) { PathThrough(p, road); };
    // The road is an open line, and filling it would shade the areas inside its bends. This
    // callback therefore strokes the curve itself with a width close to that of the painted road.
    SoftShadow(
        c,
        [&](cairo_t* p)
        {
            roadPath(p);
            cairo_set_line_width(p, 56);
            cairo_set_line_cap(p, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(p, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(p);
        },
        0, 8, 12, Hex(0, 0.25));
    // The brown band is laid first and the narrower sand on top, which leaves (58 - 46) / 2 = 6
    // units of brown showing along each side.
    Stroke(cr, roadPath, 58, Hex(0x9a6a3a));
    Stroke(cr, roadPath, 46, Hex(0xf4dca6));
    // Dashes of 16 with gaps of 18. The dash setting stays in the cairo state, so it is switched
    // off again right after the centre line; a count of 0 means solid lines.
    double dash[2] = {16, 18};
    cairo_set_dash(cr, dash, 2, 0);
    Stroke(cr, roadPath, 5, WithAlpha(pal::kWhite, 0.9));
    cairo_set_dash(cr, nullptr, 0, 0);
    // A stepping stone under each level, so the dots sit on the road.
    for (auto& p : pts)
    {
        // The circle lies 4 units below the level's point and has a radius of 40, so it spans y -
        // 36 to y + 44, the same limits the gradient uses. It is wider than the 30-unit radius of
        // a level dot, so a rim of stone stays visible.
        PathFn stone = [&](cairo_t* x) { PathCircle(x, p.first, p.second + 4, 40); };
        FillVGrad(cr, stone, p.second - 36, p.second + 44, Hex(0xd9c08a), Hex(0xa07a48));
    }
    // Back to picture coordinates. The ribbon's position of (384, 985) is measured from this
    // picture's own top, so it has to be drawn after the shift is undone. An accent of pure white,
    // as ATHLETES has, is exchanged for blue there.
    cairo_restore(cr);
    // The category's name on a ribbon at the foot of the first screen.
    if (screen == 1)
        DrawRibbon(c, th.title, 384, 985, 420, 64, Hex(th.accent == 0xffffff ? 0x2f7df6 : th.accent));
}

// Builds the card from the theme: shadow, panel, a window with the icon, the socket and the title.
// Sideways sizes follow the canvas width and the lower parts are measured from its bottom, while
// the window has a fixed height of 196.
void CategoryButton(Canvas& c, int k)
{
    const Theme& th = kThemes[k];
    double w = c.w(), h = c.h();
    // A tight shadow that fades out inside the picture's margin: the panel's usual one, as
    // deep as the card is tall, would be cut off square at the picture's edges.
    SoftShadow(
        c, [=](cairo_t* p) { PathRoundRect(p, 8, 8, w - 16, h - 16, 36); }, 0, 2, 3, Hex(0x10183a, 0.35));
    // Uses the same rectangle and corner radius as the shadow above; if one changes, the other has
    // to follow or the shadow shows on one side.
    GlossyPanel(c, 8, 8, w - 16, h - 16, 36, Hex(th.bottom), 5, false);
    cairo_t* cr = c.cr();
    PathFn win = [=](cairo_t* p) { PathRoundRect(p, 24, 24, w - 48, 196, 28); };
    FillVGrad(cr, win, 24, 220, Lighten(Hex(th.top), 0.3), Hex(th.top));
    Stroke(cr, win, 3, WithAlpha(pal::kWhite, 0.6));
    CategoryIcon(c, k, w / 2, 118, 150);
    // Socket for the progress counter or check mark (at 202, 130 from the bottom-left).
    // Inside the panel (8 to 248 across), so the socket under a lock never shows past the card.
    PathFn sock = [=](cairo_t* p) { PathRoundRect(p, 146, h - 130 - 24, 92, 48, 24); };
    // At the registered height of 368 the socket covers y = 214 to 262, and the gradient's limits
    // h - 154 and h - 106 are those same edges. It begins 6 units above the window's lower edge at
    // 220, so it must be painted after the window.
    FillVGrad(cr, sock, h - 154, h - 106, Hex(0x10183a, 0.55), Hex(0x10183a, 0.35));
    TextStyle st;
    st.size = 34;
    st.stroke = 3;
    st.strokeColor = Darken(Hex(th.bottom), 0.55);
    st.shadowDy = 2;
    st.maxWidth = w - 40;
    st.lineGap = 1.0;
    // A copy of the title whose wording can be split over two lines without changing the shared
    // theme. Titles that match none of the tests below stay on one line and depend on maxWidth.
    std::string t = th.title;
    if (t == "HISTORIC PEOPLE")
        t = "HISTORIC\nPEOPLE";
    if (t == "FOOD & DRINK")
        t = "FOOD &\nDRINK";
    if (t == "OCCUPATIONS")
        st.size = 30;
    DrawText(c, t, w / 2, h - 66, st);
}

// The round base shared by the coloured dots and the locked one, so they have the same size and
// position. The circle spans 35 - 30 = 5 to 35 + 30 = 65, the limits given for the shading.
void LevelDot(Canvas& c, const Color& base)
{
    GlossyShape(
        c, [](cairo_t* p) { PathCircle(p, 36, 35, 30); }, 5, 65, base, 4);
}

} // namespace

// Registers each picture with its path, size, a note on its use and a function that paints it.
// Names passed to cat.Image end in .png, those passed to cat.Button have no extension. Painters
// made in loops capture their values by copy, so they stay correct even if they run after the loop
// has moved on.
void AddScreenArt(Catalog& cat)
{
    // --- The bars around the picture in a window of another shape: a quiet pattern of the six
    // tile shapes on deep blue, each inside its own cell so the tile repeats without a seam.
    cat.Image(kImg + "desktop_backdrop.png", 256, 256, "tiled over the bars of a window that is not 3:4",
              [](Canvas& c)
              {
                  cairo_t* cr = c.cr();
                  cairo_rectangle(cr, 0, 0, 256, 256);
                  SetColor(cr, Hex(0x1a2050));
                  cairo_fill(cr);
                  // Position, tilt in radians and tile shape of each mark; the six slots 0 to 5
                  // appear once each.
                  const struct
                  {
                      double x, y, turn;
                      int slot;
                  } marks[] = {{64, 64, -0.3, 0},  {192, 64, 0.2, 3},   {128, 128, 0.0, 4},
                               {64, 192, 0.25, 2}, {192, 192, -0.2, 5}, {0, 128, 0.1, 1}};
                  for (const auto& m : marks)
                      for (double dx : {0.0, 256.0}) // the mark on the edge appears on both sides
                      {
                          // Only a mark at x = 0 gets its second copy at x = 256. Each copy is cut
                          // in half by the picture's edge, and the halves meet when the picture is
                          // repeated. A mark placed on the top edge would need the same treatment
                          // for y, which this loop does not give.
                          if (dx > 0 && m.x > 0)
                              continue;
                          cairo_save(cr);
                          cairo_translate(cr, m.x + dx, m.y);
                          cairo_rotate(cr, m.turn);
                          // The tile is drawn into a separate group and the group is then painted
                          // faintly as one picture. Fading its layers one by one would let the
                          // lower ones show through the upper.
                          cairo_push_group(cr);
                          DrawTileShape(c, m.slot, 0, 0, 44);
                          cairo_pop_group_to_source(cr);
                          cairo_paint_with_alpha(cr, 0.085);
                          cairo_restore(cr);
                      }
              });

    // --- Logo and loading screen.
    cat.Image(kImg + "background.png", 768, 1024, "full screen behind the logo and the credits",
              [](Canvas& c)
              {
                  DrawSkyGradient(c, 0, 1024, Hex(0x6a46d6), Hex(0x2f7df6));
                  cairo_t* cr = c.cr();
                  // A fixed seed, so the scattered tiles land in the same places each time the
                  // picture is made.
                  Rng rng(3);
                  for (int i = 0; i < 26; ++i)
                  {
                      double x = rng.range(0, 768), y = rng.range(0, 1024), s = rng.range(40, 90);
                      cairo_save(cr);
                      cairo_translate(cr, x, y);
                      cairo_rotate(cr, rng.range(-0.5, 0.5));
                      // Grouped so that the whole tile fades evenly to 0.16, as with the backdrop.
                      // Tiles may overlap one another or run off the edge.
                      cairo_push_group(cr);
                      DrawTileShape(c, i % 6, 0, 0, s);
                      cairo_pop_group_to_source(cr);
                      cairo_paint_with_alpha(cr, 0.16);
                      cairo_restore(cr);
                  }
                  FillRadial(
                      cr, [](cairo_t* p) { cairo_rectangle(p, 0, 0, 768, 1024); }, 384, 480, 520,
                      Hex(0xffffff, 0.25), Hex(0xffffff, 0));
              });
    cat.Image(kImg + "korvane_logo.png", 480, 300, "maker's logo at the screen centre", MakerLogo);
    cat.Image(kImg + "load_bar_bkgd.png", 656, 72, "loading bar trough at (56, 844)",
              [](Canvas& c)
              {
                  // The panel is the frame and the darker shape painted on it is the trough, 620
                  // wide and 44 high. The two caps and the full bar together measure 24 + 561 + 24
                  // = 609 by 40, so they fit inside it.
                  GlossyPanel(c, 2, 2, 652, 66, 33, Hex(0x2b1a6e), 4);
                  FillVGrad(
                      c.cr(), [](cairo_t* p) { PathRoundRect(p, 18, 14, 620, 44, 22); }, 14, 58,
                      Hex(0x120a33), Hex(0x241658));
              });
    // Paints the yellow bar over the whole canvas it is given. The gradients use fixed heights,
    // not the canvas size, so the bar and both caps have the same colour in every row and join
    // without a visible seam; all three pictures must stay 40 high.
    auto barFill = [](Canvas& c)
    {
        FillVGrad(
            c.cr(), [&](cairo_t* p) { cairo_rectangle(p, 0, 0, c.w(), c.h()); }, 0, 40, Hex(0xfff38c),
            Hex(0xff9d00));
        FillVGrad(
            c.cr(), [&](cairo_t* p) { cairo_rectangle(p, 0, 4, c.w(), 12); }, 4, 16, Hex(0xffffff, 0.6),
            Hex(0xffffff, 0.0));
    };
    cat.Image(kImg + "load_bar.png", 561, 40, "loading bar fill, scaled with progress", barFill);
    cat.Image(kImg + "load_left.png", 24, 40, "left cap of the loading bar",
              [barFill](Canvas& c)
              {
                  // The bar is first drawn into a group, which then becomes the paint for the
                  // rounded shape below, so the gradient is trimmed to the cap's outline.
                  cairo_push_group(c.cr());
                  Canvas fill(24, 40);
                  barFill(fill);
                  c.Draw(fill, 0, 0);
                  cairo_pop_group_to_source(c.cr());
                  cairo_new_path(c.cr());
                  // The rounded shape is 48 wide but the picture only 24, so its left half is what
                  // remains: round on the left and straight on the right, where the bar begins.
                  // The radius of 20 is half the height and gives a full half circle.
                  PathRoundRect(c.cr(), 0, 0, 48, 40, 20);
                  cairo_fill(c.cr());
              });
    cat.Image(kImg + "load_right.png", 24, 40, "right cap of the loading bar",
              [barFill](Canvas& c)
              {
                  cairo_push_group(c.cr());
                  Canvas fill(24, 40);
                  barFill(fill);
                  c.Draw(fill, 0, 0);
                  cairo_pop_group_to_source(c.cr());
                  cairo_new_path(c.cr());
                  // The same shape as in the left cap, shifted by -24 so that its right half falls
                  // on the picture.
                  PathRoundRect(c.cr(), -24, 0, 48, 40, 20);
                  cairo_fill(c.cr());
              });

    // --- Title screen.
    cat.Image(kImg + "tilequill_logo.png", 560, 280, "game logo (title screen, rollout at 2/3)", TitleLogo);
    cat.Image(kImg + "menu_background_sky.png", 768, 630, "title sky centred at (384, 315)",
              [](Canvas& c)
              {
                  DrawSkyGradient(c, 0, 630, Hex(0x4fb4ff), Hex(0xd8f4ff));
                  FillRadial(
                      c.cr(), [](cairo_t* p) { cairo_rectangle(p, 0, 0, 768, 630); }, 384, 520, 460,
                      Hex(0xfff4c0, 0.9), Hex(0xfff4c0, 0));
              });
    cat.Image(kImg + "menu_background_3.png", 768, 420, "far hills centred at (384, 647)",
              [](Canvas& c) { DrawHills(c, 160, 70, 1.0, Hex(0xb7e6ff), Hex(0x7fb8e8), 2); });
    // Opened at nine tenths of its size: 48 more on each side keep its edges off the screen.
    cat.Image(kImg + "menu_background_2.png", 864, 560, "middle hills centred at (384, 662)",
              [](Canvas& c)
              {
                  // The hills come first, because the bushes painted next stand on them.
                  DrawHills(c, 180, 60, 2.6, Hex(0x9be27a), Hex(0x4fae4a), 4);
                  Rng rng(9);
                  for (int i = 0; i < 10; ++i)
                  {
                      // Bushes stand every 85 units and are moved by up to 20 either way, so x
                      // runs from 20 to 825 within the 864 width. The spacing keeps them from
                      // bunching up, which free random positions would not.
                      double x = 40 + i * 85 + rng.range(-20, 20), y = 200 + rng.range(0, 40);
                      FillVGrad(
                          c.cr(), [=](cairo_t* p) { PathCircle(p, x, y, 26); }, y - 26, y + 26, Hex(0x5fc04a),
                          Hex(0x2f8a36));
                  }
              });
    // Front layer: meadow with the owl on a stump; its left wing waves on its own picture.
    // The menu opens it at three quarters of its size, so the meadow reaches past the owl's
    // scene on every side (1024 square, the scene in its 768 by 960 middle) and the screen's
    // bottom corners are grass from the first frame on.
    cat.Image(kImg + "menu_background_1.png", 1024, 1024, "front meadow and owl centred at (384, 551)",
              [](Canvas& c)
              {
                  DrawHills(c, 872, 30, 0.7, Hex(0x8fdc6a), Hex(0x3b9a3e), 6);
                  cairo_t* cr = c.cr();
                  cairo_save(cr);
                  // Moves the origin to the corner of the inner scene: (1024 - 768) / 2 = 128
                  // across and (1024 - 960) / 2 = 32 down. Coordinates up to the restore are those
                  // of the 768 by 960 scene, so the owl at (592, 690) lands at (720, 722) in the
                  // picture.
                  cairo_translate(cr, 128, 32);
                  GlossyPanel(c, 530, 790, 150, 140, 20, pal::kWood, 5);
                  FillVGrad(
                      cr,
                      [](cairo_t* p)
                      {
                          cairo_save(p);
                          // The cut face of the stump: a circle of radius 73 flattened to 0.3,
                          // about 44 high. It is centred at 605, the middle of the trunk panel
                          // that runs from 530 to 680.
                          cairo_translate(p, 605, 794);
                          cairo_scale(p, 1, 0.3);
                          cairo_new_sub_path(p);
                          cairo_arc(p, 0, 0, 73, 0, 2 * M_PI);
                          cairo_restore(p);
                      },
                      770, 820, Hex(0xf0c890), Hex(0xc99a5a));
                  DrawOwl(c, 592, 690, 190, false, false);
                  // A little pile of letter tiles on the left, clear of the settings
                  // button in the corner and of the version line at the bottom centre.
                  const char* w = "ABC";
                  // Two tiles side by side, 72 apart and 70 wide, and a third above the gap at x =
                  // 171, halfway between them. Being drawn last, it rests over the top edges of
                  // the lower two.
                  const double pile[3][2] = {{135, 860}, {207, 860}, {171, 794}};
                  for (int i = 0; i < 3; ++i)
                  {
                      DrawTileShape(c, i * 2, pile[i][0], pile[i][1], 70);
                      TextStyle l;
                      l.size = 42;
                      l.stroke = 4;
                      l.strokeColor = pal::kInk;
                      DrawText(c, std::string(1, w[i]), pile[i][0], pile[i][1], l);
                  }
                  cairo_restore(cr);
              });
    cat.Image(kImg + "menu_background_1_wing.png", 120, 160, "owl's waving wing, shoulder at top right",
              [](Canvas& c)
              {
                  PathFn wing = [](cairo_t* p)
                  {
                      // The outline starts and ends at (116, 6), the shoulder. Moving that point
                      // shifts where the wing meets the owl.
                      cairo_move_to(p, 116, 6);
                      cairo_curve_to(p, 60, 10, 8, 70, 14, 150);
                      cairo_curve_to(p, 60, 130, 100, 90, 116, 6);
                      cairo_close_path(p);
                  };
                  SoftShadow(c, wing, 2, 4, 6, Hex(0, 0.3));
                  FillVGrad(c.cr(), wing, 0, 160, Hex(0x9a6ad6), Hex(0x5a3496));
                  // Three feather lines that start lower and further left with i, from (100, 40)
                  // to (88, 100), and all end at x = 30.
                  for (int i = 0; i < 3; ++i)
                      Stroke(
                          c.cr(),
                          [i](cairo_t* p)
                          {
                              cairo_move_to(p, 100 - i * 6, 40 + i * 30);
                              cairo_curve_to(p, 70 - i * 10, 60 + i * 30, 40 - i * 6, 90 + i * 20, 30,
                                             120 + i * 8);
                          },
                          3, Hex(0x4a2680, 0.6));
              });
    cat.Button(kBtn + "btn_play_large", 320, 140, "title play button at (384, 456)",
               [](Canvas& c) { PaintPillButton(c, Hex(0x2fbf4f), "PLAY", 72); });
    cat.Button(kBtn + "btn_menu", 112, 112, "settings (gear) in the bottom-left corner",
               [](Canvas& c)
               {
                   PaintRoundButton(c, Hex(0x8a4fe0),
                                    [](Canvas& cv, double cx, double cy, double r)
                                    {
                                        cairo_new_path(cv.cr());
                                        // The gear's hole is not cut out but painted over in the
                                        // button's own colour, so the two 0x8a4fe0 values have to
                                        // change together.
                                        PathStar(cv.cr(), cx, cy, r * 0.62, r * 0.46, 8, 0);
                                        SetColor(cv.cr(), pal::kWhite);
                                        cairo_fill(cv.cr());
                                        cairo_new_path(cv.cr());
                                        PathCircle(cv.cr(), cx, cy, r * 0.2);
                                        SetColor(cv.cr(), Hex(0x8a4fe0));
                                        cairo_fill(cv.cr());
                                    });
               });
    // The settings buttons sit on an arc about 280 units from the corner.
    cat.Image(kImg + "menu_settings_wheel.png", 390, 390, "settings quarter wheel, bottom-left corner",
              [](Canvas& c)
              {
                  PathFn wheel = [](cairo_t* p)
                  {
                      // Starts at the lower left corner of the picture and sweeps from -pi / 2
                      // (up) to 0 (right); closing the path returns to the corner and makes a
                      // quarter disc. The radius of 376 leaves 14 units of the 390 for the shadow.
                      cairo_move_to(p, 0, 390);
                      cairo_arc(p, 0, 390, 376, -M_PI / 2, 0);
                      cairo_close_path(p);
                  };
                  SoftShadow(c, wheel, 4, -2, 10, Hex(0, 0.4));
                  FillRadial(c.cr(), wheel, 0, 390, 376, Hex(0x8a4fe0), Hex(0x4a1f8f));
                  // The gold line covers radii 364 to 372, just inside the wheel's edge at 376.
                  Stroke(
                      c.cr(), [](cairo_t* p) { cairo_arc(p, 0, 390, 368, -M_PI / 2, 0); }, 8, Hex(0xffc703));
                  // A pale band from radius 245 to 315, centred on the 280 arc on which the
                  // settings buttons sit.
                  Stroke(
                      c.cr(), [](cairo_t* p) { cairo_arc(p, 0, 390, 280, -M_PI / 2, 0); }, 70,
                      WithAlpha(pal::kWhite, 0.12));
                  Stroke(
                      c.cr(), [](cairo_t* p) { cairo_arc(p, 0, 390, 180, -M_PI / 2, 0); }, 4,
                      WithAlpha(pal::kWhite, 0.3));
              });
    cat.Image(kImg + "menu_dash.png", 768, 80, "credits bars at the top and bottom",
              [](Canvas& c)
              {
                  FillVGrad(
                      c.cr(), [](cairo_t* p) { cairo_rectangle(p, 0, 0, 768, 80); }, 0, 80, Hex(0x6a46d6),
                      Hex(0x3a1f8f));
                  Stroke(
                      c.cr(),
                      [](cairo_t* p)
                      {
                          cairo_move_to(p, 0, 4);
                          cairo_line_to(p, 768, 4);
                          cairo_move_to(p, 0, 76);
                          cairo_line_to(p, 768, 76);
                      },
                      4, Hex(0xffc703));
              });

    // --- Category select.
    for (int k = 1; k <= 13; ++k)
    {
        std::string base = kCategoryButtons[k];
        cat.Button(kBtn + base, 256, 368, "category card, 4 per page (288 x 416 pitch)",
                   [k](Canvas& c) { CategoryButton(c, k); });
    }
    // Returns a painter for one direction, so both arrows share a drawing and differ only in the
    // sign of d.
    auto arrow = [](bool left)
    {
        return [left](Canvas& c)
        {
            PaintRoundButton(c, Hex(0x2f7df6),
                             [left](Canvas& cv, double cx, double cy, double r)
                             {
                                 double d = left ? -1 : 1;
                                 cairo_new_path(cv.cr());
                                 // The tip lies 0.5 r ahead of the centre and the base 0.25 r
                                 // behind it. The average of the three corners, (0.5 - 0.25 -
                                 // 0.25) / 3 = 0, falls on cx, which makes the triangle look
                                 // centred in the round button.
                                 cairo_move_to(cv.cr(), cx + d * r * 0.5, cy);
                                 cairo_line_to(cv.cr(), cx - d * r * 0.25, cy - r * 0.5);
                                 cairo_line_to(cv.cr(), cx - d * r * 0.25, cy + r * 0.5);
                                 cairo_close_path(cv.cr());
                                 SetColor(cv.cr(), pal::kWhite);
                                 cairo_fill(cv.cr());
                             });
        };
    };
    cat.Button(kBtn + "btn_arrow_left", 104, 104, "page arrow", arrow(true));
    cat.Button(kBtn + "btn_arrow_right", 104, 104, "page arrow", arrow(false));
    // Makes the painter for both states, so panel and text stay in the same place when the game
    // changes from one picture to the other; the grey version adds the countdown well and the
    // lock.
    auto daily = [](bool enabled)
    {
        return [enabled](Canvas& c)
        {
            GlossyPanel(c, 8, 8, 192, 148, 34, enabled ? Hex(0xff5a8a) : Hex(0x8a8fa8), 5);
            TextStyle st;
            st.size = 30;
            st.stroke = 3;
            st.strokeColor = enabled ? Hex(0x7a1040) : Hex(0x3a3f5c);
            st.shadowDy = 2;
            st.maxWidth = 176;
            DrawText(c, "DAILY\nCHALLENGE", 104, 62, st);
            if (!enabled)
            {
                // The countdown (centred at 104, 126) sits in its own well; the small lock in
                // the corner keeps clear of it.
                cairo_t* cr = c.cr();
                // Spans 22 to 186 across and 103 to 149 down, so its middle is (104, 126), where
                // the countdown goes.
                PathFn well = [](cairo_t* p) { PathRoundRect(p, 22, 103, 164, 46, 18); };
                FillVGrad(cr, well, 103, 149, Hex(0x2a2e45), Hex(0x454a66));
                Stroke(cr, well, 2, WithAlpha(pal::kWhite, 0.3));
                DrawLock(c, 180, 30, 34);
            }
        };
    };
    cat.Image(kBtn + "btn_daily_challenge_empty.png", 208, 168,
              "daily challenge button (under its animation)", daily(true));
    cat.Image(kBtn + "btn_daily_challenge_disabled.png", 208, 168, "daily challenge button while waiting",
              daily(false));
    // The coin balance at the top of the category list, in the margin above the two card
    // columns: a coin and a well wide enough for the largest balance (the value centred at 170).
    cat.Image(kImg + "category_coins.png", 300, 52, "coin balance of the category list, value at 170",
              [](Canvas& c)
              {
                  cairo_t* cr = c.cr();
                  GlossyPanel(c, 2, 2, 296, 48, 24, Hex(0x3b5bc2), 3);
                  // Runs from 50 to 290, so its middle is the 170 at which the value is centred.
                  // It starts to the right of the coin at x = 28.
                  PathFn well = [](cairo_t* p) { PathRoundRect(p, 50, 8, 240, 36, 18); };
                  FillVGrad(cr, well, 8, 44, Hex(0x1c2f78), Hex(0x2a43a0));
                  Stroke(cr, well, 2, WithAlpha(pal::kWhite, 0.25));
                  DrawCoin(c, 28, 26, 21);
              });
    cat.Image(kImg + "checkmark_icon.png", 56, 56, "category completed",
              [](Canvas& c)
              {
                  GlossyShape(
                      c, [](cairo_t* p) { PathCircle(p, 28, 27, 25); }, 2, 52, Hex(0x2fbf4f), 3);
                  DrawCheck(c, 28, 27, 34, pal::kWhite);
              });
    cat.Image(kImg + "lock_icon.png", 80, 96, "category locked", [](Canvas& c) { DrawLock(c, 40, 50, 88); });
    cat.Image(kImg + "starburst_new_category.png", 100, 100, "new category",
              [](Canvas& c)
              {
                  GlossyShape(
                      c, [](cairo_t* p) { PathStar(p, 50, 50, 46, 36, 14, 0); }, 4, 96, Hex(0xffd01f), 3);
                  TextStyle st;
                  st.size = 28;
                  st.fill = Hex(0xe8323c);
                  st.stroke = 2;
                  st.strokeColor = pal::kWhite;
                  DrawText(c, "NEW", 50, 50, st);
              });

    // --- Level maps: 4 screens for 60-level categories (1 to 5), 2 for the others.
    for (int k = 1; k <= 13; ++k)
    {
        // MapScreen works out the number of levels from this count, 60 for 4 and 30 for 2, so the
        // choice of long categories is made here alone.
        int screens = k <= 5 ? 4 : 2;
        for (int s = 1; s <= screens; ++s)
        {
            char name[96];
            // Screen numbers in the file names start at 1 and count upward from the bottom of the
            // map.
            std::snprintf(name, sizeof name, "maps/map_screen_%s_%d.png", kMapKeys[k], s);
            cat.Image(kImg + name, 768, 1024, std::string("level map screen of ") + kMapKeys[k],
                      [k, s, screens](Canvas& c) { MapScreen(c, k, s, screens); });
        }
    }
    // Paired with dotNames by index: the name goes into the file name and the colour into the
    // picture, so both lists need the same order and length.
    const unsigned dotCols[5] = {0xe8323c, 0xff8c1a, 0x2fbf4f, 0x2f7df6, 0xf25bd0};
    const char* dotNames[5] = {"red", "orange", "green", "blue", "pink"};
    for (int i = 0; i < 5; ++i)
    {
        unsigned col = dotCols[i];
        cat.Button(kBtn + "btn_level_unlocked_" + std::string(dotNames[i]), 72, 72, "level dot on the map",
                   [col](Canvas& c) { LevelDot(c, Hex(col)); });
    }
    cat.Image(kBtn + "btn_level_dot_locked.png", 72, 72, "locked level dot",
              [](Canvas& c)
              {
                  // Grey base first, then the lock over it.
                  LevelDot(c, Hex(0x8a8fa8));
                  DrawLock(c, 36, 32, 40);
              });
    // Hundredths of a star for which a picture is made. With 0 to 2 whole stars there are 3 * 7 =
    // 21 pictures, and three full stars add one more.
    const int fractions[] = {0, 20, 33, 40, 60, 66, 80};
    for (int whole = 0; whole <= 3; ++whole)
        for (int f : fractions)
        {
            // Three stars are the maximum, so no picture is made for three and a fraction.
            if (whole == 3 && f)
                continue;
            char name[64];
            // A whole number gets a name without a second part: 1 and 33 give
            // map_level_stars_1_33.png, while 1 and 0 give map_level_stars_1.png.
            if (f)
                std::snprintf(name, sizeof name, "map_level_stars_%d_%d.png", whole, f);
            else
                std::snprintf(name, sizeof name, "map_level_stars_%d.png", whole);
            double v = whole + f / 100.0;
            cat.Image(kImg + name, 96, 36, "stars under a level dot",
                      [v](Canvas& c)
                      {
                          for (int i = 0; i < 3; ++i)
                          {
                              // Shares the value out from left to right. For v = 1.33 the stars
                              // get 1, 0.33 and 0; the clamp stops the first from exceeding a full
                              // star and the last from going negative.
                              double fill = std::clamp(v - i, 0.0, 1.0);
                              // Stars stand 30 apart, with the middle one 4 units higher than its
                              // neighbours (16 against 20).
                              DrawStar(c, 18 + i * 30, 18 + (i == 1 ? -2 : 2), 13, fill > 0, fill);
                          }
                      });
        }
    cat.Image(kImg + "map_floater_feather.png", 64, 64, "drifting feather",
              [](Canvas& c)
              {
                  cairo_t* cr = c.cr();
                  cairo_save(cr);
                  // The feather is drawn about its own centre, placed in the middle of the 64 by
                  // 64 picture. Its half length of 28 to 30 leaves a small margin when it is
                  // tilted.
                  cairo_translate(cr, 32, 32);
                  cairo_rotate(cr, 0.7);
                  PathFn f = [](cairo_t* p)
                  {
                      cairo_move_to(p, 0, -28);
                      cairo_curve_to(p, 14, -10, 10, 18, 0, 28);
                      cairo_curve_to(p, -10, 18, -14, -10, 0, -28);
                  };
                  FillVGrad(cr, f, -28, 28, Hex(0xffffff), Hex(0xd8c8ff));
                  Stroke(
                      cr,
                      [](cairo_t* p)
                      {
                          cairo_move_to(p, 0, -24);
                          cairo_line_to(p, 0, 30);
                      },
                      2, Hex(0x8a70c0));
                  cairo_restore(cr);
              });
    // Makes a leaf painter for one colour. The lighter top and the darker vein are derived from
    // col, so a further leaf needs just one new number.
    auto leaf = [](unsigned col)
    {
        return [col](Canvas& c)
        {
            cairo_t* cr = c.cr();
            cairo_save(cr);
            cairo_translate(cr, 32, 32);
            cairo_rotate(cr, -0.6);
            PathFn f = [](cairo_t* p)
            {
                cairo_move_to(p, 0, -26);
                cairo_curve_to(p, 20, -10, 16, 16, 0, 26);
                cairo_curve_to(p, -16, 16, -20, -10, 0, -26);
            };
            FillVGrad(cr, f, -26, 26, Lighten(Hex(col), 0.3), Hex(col));
            Stroke(
                cr,
                [](cairo_t* p)
                {
                    cairo_move_to(p, 0, -20);
                    cairo_line_to(p, 0, 28);
                },
                2, Darken(Hex(col), 0.4));
            cairo_restore(cr);
        };
    };
    cat.Image(kImg + "map_floater_leaf1.png", 64, 64, "drifting leaf", leaf(0x6cc24a));
    cat.Image(kImg + "map_floater_leaf2.png", 64, 64, "drifting leaf", leaf(0xffa63a));
    cat.Image(kImg + "map_floater_bubble.png", 64, 64, "drifting bubble",
              [](Canvas& c)
              {
                  // The gradient is centred up and to the left at (24, 24) and grows from nearly
                  // clear to a stronger blue, so the bubble stays see-through in the middle and
                  // looks lit from that side.
                  FillRadial(
                      c.cr(), [](cairo_t* p) { PathCircle(p, 32, 32, 28); }, 24, 24, 34, Hex(0xffffff, 0.15),
                      Hex(0x9fd8ff, 0.45));
                  Stroke(
                      c.cr(), [](cairo_t* p) { PathCircle(p, 32, 32, 28); }, 2.5, Hex(0xffffff, 0.8));
                  cairo_new_path(c.cr());
                  PathCircle(c.cr(), 22, 20, 6);
                  SetColor(c.cr(), Hex(0xffffff, 0.85));
                  cairo_fill(c.cr());
              });
    cat.Image(kImg + "map_dash.png", 768, 96, "map top bar: coins, lives, timer, score",
              [](Canvas& c)
              {
                  cairo_t* cr = c.cr();
                  // Reaches beyond the picture at the left, right and top, so those borders are
                  // cut off and the bar seems to run off the screen. Its lower edge, at -30 + 120
                  // = 90, stays inside the 96 height.
                  GlossyPanel(c, -20, -30, 808, 120, 30, Hex(0x3b5bc2), 5);
                  // Draws one sunken field between two x positions, all at the same height of 26
                  // to 72, with a radius of 23 for fully round ends.
                  auto well = [&](double x0, double x1)
                  {
                      PathFn w = [=](cairo_t* p) { PathRoundRect(p, x0, 26, x1 - x0, 46, 23); };
                      FillVGrad(cr, w, 26, 72, Hex(0x1c2f78), Hex(0x2a43a0));
                      Stroke(cr, w, 2, WithAlpha(pal::kWhite, 0.25));
                  };
                  well(40, 212);  // coins, label at 138 (up to 999,999,999 fits, scaled)
                  well(232, 412); // lives in the heart at 286, the timer at 364 (clear of the +)
                  well(520, 760); // category score at 650
                  // The coin, the heart and the star are painted after the wells because they
                  // overlap them. The coin and the star sit over the left ends, which is why the
                  // value labels are centred a little right of the middle of their wells.
                  DrawCoin(c, 42, 48, 24);
                  cairo_new_path(cr);
                  PathHeart(cr, 286, 44, 62);
                  SetColor(cr, Hex(0xff4d6d));
                  // Keeps the heart's path for the outline that follows.
                  cairo_fill_preserve(cr);
                  SetColor(cr, Hex(0x7a1030));
                  cairo_set_line_width(cr, 3);
                  cairo_stroke(cr);
                  DrawStar(c, 524, 48, 22, true);
                  // Captions as large and outlined as the game's top bar, to read in a window
                  // of 612 by 816 (0.8 scale).
                  TextStyle cap;
                  cap.face = Face::Condensed;
                  cap.size = 21;
                  cap.fill = Hex(0xffffff);
                  cap.stroke = 2;
                  cap.strokeColor = Hex(0x16265e);
                  cap.shadowDy = 1;
                  // Captions sit at y = 13, above the wells that begin at 26, and use the same
                  // centres as the values except for LIVES, which lies between the heart and the
                  // timer.
                  DrawText(c, "COINS", 138, 13, cap);
                  DrawText(c, "LIVES", 350, 13, cap);
                  DrawText(c, "SCORE", 650, 13, cap);
              });
    cat.Button(kBtn + "btn_add", 64, 64, "add lives, in the map bar",
               [](Canvas& c)
               {
                   PaintRoundButton(c, Hex(0x2fbf4f),
                                    [](Canvas& cv, double cx, double cy, double r)
                                    {
                                        Stroke(
                                            cv.cr(),
                                            [=](cairo_t* p)
                                            {
                                                // Two separate lines in one path, so a single stroke
                                                // draws the whole plus sign; its size and thickness
                                                // follow the button's radius.
                                                cairo_move_to(p, cx, cy - r * 0.5);
                                                cairo_line_to(p, cx, cy + r * 0.5);
                                                cairo_move_to(p, cx - r * 0.5, cy);
                                                cairo_line_to(p, cx + r * 0.5, cy);
                                            },
                                            r * 0.28, pal::kWhite);
                                    });
               });

    // --- News picture of the reference content server (server/ serves it; the status
    // screen shows it as a popup). Not read from the game's assets.
    // The popup's go button of a linked news item covers the middle of the band below the
    // panel (about 170 to 390 across, 536 to 628 down): the words stay above it.
    cat.Image("server/news/news_001.png", 560, 700,
              "news picture of the reference server, status popup at (384, 512)",
              [](Canvas& c)
              {
                  GlossyPanel(c, 6, 6, 548, 688, 44, pal::kPurple, 5);
                  cairo_t* cr = c.cr();
                  FillVGrad(
                      cr, [](cairo_t* p) { PathRoundRect(p, 34, 150, 492, 360, 30); }, 150, 510,
                      Hex(0x2f7df6), Hex(0x6a46d6));
                  // The heading is painted on a canvas of its own and then placed. At 500 wide and
                  // x = 30 it leaves 30 units on the right as well, so it is centred in the 560
                  // picture.
                  Canvas head(500, 120);
                  DrawHeading(head, "DAILY CHALLENGE", 62, Hex(0xfff7a8), Hex(0xffb300));
                  c.Draw(head, 30, 24);
                  for (int i = 0; i < 6; ++i)
                      DrawTileShape(c, i, 95 + i * 74, 204, 58);
                  DrawOwl(c, 280, 340, 120, false);
                  TextStyle st;
                  st.face = Face::Display;
                  st.size = 34;
                  st.fill = pal::kWhite;
                  st.shadowDy = 2;
                  st.maxWidth = 470;
                  DrawText(c, "A new phrase every day\nfrom all thirteen categories", 280, 456, st);
                  // These two stars share the height of the go button but keep to its sides: they
                  // end at about 122 and begin at about 438, outside the 170 to 390 it covers. The
                  // third, with its top at about 638, lies below the button's 628.
                  DrawStar(c, 92, 584, 30, true);
                  DrawStar(c, 468, 584, 30, true);
                  DrawStar(c, 280, 660, 22, true);
              });
}

} // namespace ag
