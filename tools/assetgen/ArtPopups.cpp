// Popup windows, headings, stars, level banners, the in-game menu rollout and booster store,
// the puzzle-end popups, the help pages and the tutorial bubbles.
#include "Catalog.h"

#include <cmath>
#include <cstdio>

namespace ag
{

namespace
{

// Both prefixes end in a slash because file names are appended by plain concatenation; without it
// the folder and the name would run together.
const std::string kImg = "images/hi/";
const std::string kBtn = "images/hi/buttons/";

// Returned by value, so each caller can change its own copy (a wrap width, a shadow, another face)
// without touching the shared look.
TextStyle Body(double size, const Color& fill = pal::kInk)
{
    TextStyle st;
    st.face = Face::Condensed;
    st.size = size;
    st.fill = fill;
    st.lineGap = 1.18;
    return st;
}

// The painter holds its own copy of the words, since the string passed in is usually a temporary
// that dies when this call returns. The letter size follows the height alone: at the default 84 it
// is about 52.
void TextPicture(Catalog& cat, const std::string& name, const std::string& words, int w = 480, int h = 84)
{
    cat.Image(kImg + name, w, h, "heading drawn in: " + words,
              [words](Canvas& c) { DrawHeading(c, words, c.h() * 0.62, Hex(0xfff7a8), Hex(0xffb300)); });
}

// Three stars on a gentle arc; value from 0 to 3 in thirds or fifths, the last star partly lit.
void StarsPainter(Canvas& c, double value, double scale)
{
    for (int i = 0; i < 3; ++i)
    {
        // Each star takes the part of the value above its own index. A value of 1.66 gives 1, 0.66
        // and 0: one full star, one two-thirds lit and one dark.
        double f = std::clamp(value - i, 0.0, 1.0);
        // On the 300 wide star pictures the centres fall at 57, 150 and 243.
        double cx = c.w() / 2.0 + (i - 1) * c.w() * 0.31;
        // The middle star is lifted by a tenth of the height and drawn larger below, which makes
        // the arc. At 110 high it sits at row 49.5 and the outer two at 60.5.
        double cy = c.h() * 0.55 - (i == 1 ? c.h() * 0.1 : 0);
        double r = (i == 1 ? 0.42 : 0.36) * c.h() * scale;
        DrawStar(c, cx, cy, r, f > 0, f);
    }
}

// The body takes the rows from bodyTop for bodyH, and the tail uses whatever height is left. With
// bodyTop 6 and bodyH 284 in a 520 high picture, the body ends at 290 and a downward tail runs on
// to 516. Callers must leave that room on the side the tail points to.
void BubblePainter(Canvas& c, double bodyTop, double bodyH, int tail, const std::string& text)
{
    // tail: 0 none, 1 down-left, 2 down-right, 3 up-left, 4 up-right
    cairo_t* cr = c.cr();
    double w = c.w(), ch = c.h();
    // The 6 unit inset leaves room for the 10 wide outline, half of which falls outside the path.
    PathFn rect = [=](cairo_t* p) { PathRoundRect(p, 6, bodyTop, w - 12, bodyH, 36); };
    PathFn tailP = [=](cairo_t* p)
    {
        // Adds nothing to the path, so the strokes and fills of the tail below need no case of
        // their own for a plain bubble.
        if (tail == 0)
            return;
        double tx = (tail == 1 || tail == 3) ? w * 0.28 : w * 0.72;
        // Rows grow downward, so +1 sends the tail down and -1 mirrors the same curves upward.
        double dir = tail <= 2 ? 1 : -1;
        // The base starts 4 units inside the body. If it sat exactly on the edge, a thin line
        // could show between the two shapes.
        double by = tail <= 2 ? bodyTop + bodyH - 4 : bodyTop + 4;
        double tipY = tail <= 2 ? ch - 4.0 : 4.0;
        // The tip leans outward from the base. At 300 wide a left tail has its base centred on 84
        // and its tip at 42; a right tail has 216 and 258.
        double tipX = (tail == 1 || tail == 3) ? w * 0.14 : w * 0.86;
        cairo_new_sub_path(p);
        cairo_move_to(p, tx - 30, by);
        cairo_curve_to(p, tx - 20, by + dir * 20, tipX, tipY - dir * 20, tipX, tipY);
        cairo_curve_to(p, tx + 10, by + dir * 30, tx + 30, by + dir * 10, tx + 30, by);
        cairo_close_path(p);
    };
    PathFn body = [=](cairo_t* p)
    {
        rect(p);
        tailP(p);
    };
    // The shadow is cast from body and tail as one path. Two separate shadows would darken each
    // other where they overlap.
    SoftShadow(c, body, 0, 6, 12, Hex(0x10143a, 0.4));
    // Outline first, then each part filled over it: tail and body read as one shape.
    Stroke(cr, rect, 10, Hex(0x2f7df6));
    Stroke(cr, tailP, 10, Hex(0x2f7df6));
    // The tail's fill wipes out the body's outline across the base, then the body's fill covers
    // the end of the tail's outline that lies inside it. Both use the same gradient rows, so their
    // colours agree where they meet.
    FillVGrad(cr, tailP, bodyTop, bodyTop + bodyH, Hex(0xffffff), Hex(0xe4f0ff));
    FillVGrad(cr, rect, bodyTop, bodyTop + bodyH, Hex(0xffffff), Hex(0xe4f0ff));
    // The blank tutorial bubbles pass an empty text and get only the shape.
    if (!text.empty())
    {
        TextStyle st = Body(30, Hex(0x000b4d));
        // Wrapping at 50 less than the width keeps 25 units clear on each side.
        st.maxWidth = w - 50;
        DrawText(c, text, w / 2, bodyTop + bodyH / 2, st);
    }
}

// A tip bubble whose body lies anywhere in a larger, otherwise clear picture, with a tail from
// one of its edges (down from its bottom, or right from its right side) to a point in the
// picture: the tip points at a button of the screen it is laid over.
struct STipBubble
{
    // The x and y are the body's top-left corner in the picture. Callers fill this struct with
    // positional braces and nearly every field is a double, so reordering fields would still
    // compile but move the bubble or its tail.
    double x, y, w, h; // the body
    bool tailRight;    // the tail leaves the right side (else the bottom)
    // Measured in picture coordinates, not from the body's corner: a row when the tail leaves the
    // right side, a column when it leaves the bottom. It should stay half a base (26) or more
    // inside the body's ends.
    double tailAt;     // the middle of the tail's base along that side
    double tipX, tipY; // where it points
    double textSize;
};

// Works in the same layers as BubblePainter (one shadow, both outlines, tail fill, body fill), but
// the body may lie anywhere and the tail may reach any point. The struct is copied into the path
// functions.
void TipBubblePainter(Canvas& c, const STipBubble& b, const std::string& text)
{
    cairo_t* cr = c.cr();
    PathFn rect = [b](cairo_t* p) { PathRoundRect(p, b.x, b.y, b.w, b.h, 30); };
    PathFn tail = [b](cairo_t* p)
    {
        // Base on the edge (a little inside, so body and tail join), curving to the tip.
        const double half = 26;
        // The two ends of the tail's base: the outline runs from a to the tip and back to b.
        double ax, ay, bx, by;
        if (b.tailRight)
        {
            // For a body at x 6, 156 wide, with tailAt 212, the base stands at x 158 from row 186
            // to row 238.
            ax = bx = b.x + b.w - 4;
            ay = b.tailAt - half;
            by = b.tailAt + half;
        }
        else
        {
            // For a body at y 6, 186 high, with tailAt 120, the base lies on row 188 from x 94 to
            // x 146.
            ay = by = b.y + b.h - 4;
            ax = b.tailAt - half;
            bx = b.tailAt + half;
        }
        cairo_new_sub_path(p);
        cairo_move_to(p, ax, ay);
        // Control points are shares of the way from the base to the tip, so the curve scales with
        // the distance. From (94, 188) to a tip at (96, 262) they come to about (94.6, 225) and
        // (95.7, 247).
        cairo_curve_to(p, ax + (b.tipX - ax) * 0.3, ay + (b.tipY - ay) * 0.5, b.tipX - (b.tipX - ax) * 0.15,
                       b.tipY - (b.tipY - ay) * 0.2, b.tipX, b.tipY);
        // The way back uses other shares than the way out, so the two sides are not mirror images
        // and the tail looks bent. For the same tip and b at (146, 188) the control points are
        // about (111, 229) and (136, 214).
        cairo_curve_to(p, b.tipX - (b.tipX - bx) * 0.3, b.tipY - (b.tipY - by) * 0.45,
                       bx + (b.tipX - bx) * 0.2, by + (b.tipY - by) * 0.35, bx, by);
        cairo_close_path(p);
    };
    PathFn body = [rect, tail](cairo_t* p)
    {
        rect(p);
        tail(p);
    };
    SoftShadow(c, body, 0, 6, 12, Hex(0x10143a, 0.4));
    Stroke(cr, rect, 10, Hex(0x2f7df6));
    Stroke(cr, tail, 10, Hex(0x2f7df6));
    FillVGrad(cr, tail, b.y, b.y + b.h, Hex(0xffffff), Hex(0xe4f0ff));
    FillVGrad(cr, rect, b.y, b.y + b.h, Hex(0xffffff), Hex(0xe4f0ff));
    TextStyle st = Body(b.textSize, Hex(0x000b4d));
    // Leaves 18 units on each side of the text; a body 206 wide wraps at 170.
    st.maxWidth = b.w - 36;
    DrawText(c, text, b.x + b.w / 2, b.y + b.h / 2, st);
}

// One help page: a title, a small illustration drawn with the game's own pieces, and text.
void HelpPage(Canvas& c, int page)
{
    cairo_t* cr = c.cr();
    // The page number indexes this list unchecked, so it must be 0 to 6. Adding a page takes a
    // title here, a case in the switch below (the default draws the last page) and a longer loop
    // in AddPopupArt.
    const char* titles[7] = {"HOW TO PLAY",     "SOLVE THE PUZZLE", "BOMBS",        "MOVES AND STARS",
                             "LIVES AND COINS", "BOOSTERS",         "YOUR BOOSTERS"};
    TextStyle title;
    title.face = Face::Display;
    title.size = 44;
    title.fill = Hex(0xfff7a8);
    title.fill2 = Hex(0xffb300);
    title.stroke = 4;
    title.strokeColor = Hex(0x7a3c00);
    title.shadowDy = 3;
    title.maxWidth = 460;
    DrawText(c, titles[page], 253, 62, title);
    // The card spans x 28 to 478 and rows 104 to 354, centred on 253 like the title. Each page's
    // illustration has to fit in it, since nothing clips the drawing to the card.
    PathFn card = [](cairo_t* p) { PathRoundRect(p, 28, 104, 450, 250, 24); };
    FillVGrad(cr, card, 104, 354, Hex(0x3b5bc2), Hex(0x2a43a0));
    Stroke(cr, card, 3, WithAlpha(pal::kWhite, 0.5));
    // The position is the tile's centre, and a letter of 0 means a bare tile.
    auto tile = [&](int slot, double x, double y, char letter)
    {
        DrawTileShape(c, slot, x, y, 58);
        if (letter)
        {
            TextStyle l;
            l.size = 34;
            l.stroke = 3;
            l.strokeColor = pal::kInk;
            DrawText(c, std::string(1, letter), x, y, l);
        }
    };
    // The head is drawn past the end of the line, so (x1, y1) is where the shaft stops and not
    // where the point lies.
    auto arrow = [&](double x0, double y0, double x1, double y1)
    {
        Stroke(
            cr,
            [=](cairo_t* p)
            {
                cairo_move_to(p, x0, y0);
                cairo_line_to(p, x1, y1);
            },
            8, pal::kWhite);
        // The head is placed by the line's angle: its point is 14 beyond the end, its back corners
        // 16 away at 2.3 radians (about 132 degrees) to either side. For a line up from (300, 262)
        // to (300, 200) the point is at (300, 186) and the corners near (312, 211) and (288, 211).
        double a = std::atan2(y1 - y0, x1 - x0);
        // Clears the context's current path first, so that nothing left from earlier drawing is
        // filled along with the head.
        cairo_new_path(cr);
        cairo_move_to(cr, x1 + std::cos(a) * 14, y1 + std::sin(a) * 14);
        cairo_line_to(cr, x1 + std::cos(a + 2.3) * 16, y1 + std::sin(a + 2.3) * 16);
        cairo_line_to(cr, x1 + std::cos(a - 2.3) * 16, y1 + std::sin(a - 2.3) * 16);
        cairo_close_path(cr);
        SetColor(cr, pal::kWhite);
        cairo_fill(cr);
    };
    std::string text;
    switch (page)
    {
    case 0:
        // The picture shows one winning swap: two tiles of slot 0 with a slot 2 tile at the end of
        // the row and another slot 0 below it. Moving that one up, as the arrow shows, makes three
        // in a row.
        tile(0, 120, 190, 0);
        tile(0, 186, 190, 0);
        tile(2, 252, 190, 0);
        tile(0, 252, 262, 0);
        arrow(300, 262, 300, 200);
        tile(3, 380, 226, 0);
        text = "Swipe a tile onto its neighbour to swap them.\nLine up three or more tiles of one "
               "colour\nand they vanish. Every swap uses one move.";
        break;
    case 1:
        tile(1, 110, 170, 'C');
        tile(1, 176, 170, 'A');
        tile(1, 242, 170, 'T');
        // Five phrase boxes with centres from x 120 to 368. Only the second is lit and filled,
        // with the A that also stands on a tile above.
        for (int i = 0; i < 5; ++i)
        {
            double x = 120 + i * 62, y = 290;
            PathFn slot = [=](cairo_t* p) { PathRoundRect(p, x - 26, y - 26, 52, 52, 10); };
            FillVGrad(cr, slot, y - 26, y + 26, i == 1 ? Hex(0xffffff) : Hex(0x1c2a66),
                      i == 1 ? Hex(0xe4ecff) : Hex(0x30458f));
            Stroke(cr, slot, 2, Hex(0xaec4ff));
            if (i == 1)
            {
                TextStyle l;
                l.size = 30;
                l.fill = pal::kInk;
                DrawText(c, "A", x, y, l);
            }
        }
        tile(6, 400, 200, 0);
        text = "Tiles with letters fill the hidden phrase.\nA letter the phrase doesn't have turns\nits tile "
               "black. Reveal every letter to win!";
        break;
    case 2:
        DrawBomb(c, 110, 200, 40, TileColor(4), 0);
        DrawBomb(c, 253, 200, 40, Hex(0x2a2d3a), 1);
        DrawBomb(c, 396, 200, 40, pal::kWhite, 2);
        {
            // The captions reuse the bombs' centres (110, 253 and 396), so moving a bomb means
            // moving its two lines as well.
            TextStyle cap = Body(22, pal::kWhite);
            DrawText(c, "MATCH 4", 110, 275, cap);
            DrawText(c, "L OR T SHAPE", 253, 275, cap);
            DrawText(c, "MATCH 5", 396, 275, cap);
            DrawText(c, "clears a line", 110, 305, cap);
            DrawText(c, "clears black tiles", 253, 305, cap);
            DrawText(c, "clears a colour", 396, 305, cap);
        }
        text = "Match a bomb with its colour to set it off.\nMatch a striped bomb with any tile to "
               "clear\nevery tile of that colour.";
        break;
    case 3:
        for (int i = 0; i < 3; ++i)
            DrawStar(c, 170 + i * 84, 190, 34, i < 2, 1);
        {
            PathFn bar = [](cairo_t* p) { PathRoundRect(p, 80, 260, 346, 30, 14); };
            FillVGrad(cr, bar, 260, 290, Hex(0x0d1640), Hex(0x27387a));
            // The score part starts at the same corner with the same rounding as the bar, so their
            // left ends coincide. It is 240 of 346 wide, about 69 percent, in keeping with the two
            // lit stars above.
            FillVGrad(
                cr, [](cairo_t* p) { PathRoundRect(p, 80, 260, 240, 30, 14); }, 260, 290, Hex(0xfff38c),
                Hex(0xff9d00));
            Stroke(cr, bar, 3, pal::kWhite);
        }
        text = "Each puzzle has a number of moves. Score\npoints with matches and cascades to fill\nthe bar "
               "and earn up to three stars.";
        break;
    case 4:
        // Four hearts are red and the fifth is grey, to show a life that has been spent.
        for (int i = 0; i < 5; ++i)
        {
            cairo_new_path(cr);
            PathHeart(cr, 90 + i * 56, 200, 56);
            SetColor(cr, i < 4 ? Hex(0xff4d6d) : Hex(0x5a5f82));
            // The fill keeps the path, so the stroke below outlines the same heart; a plain
            // cairo_fill would clear it and leave nothing to stroke.
            cairo_fill_preserve(cr);
            SetColor(cr, Hex(0x7a1030));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
        DrawCoin(c, 400, 200, 42);
        text = "Playing a level costs a life; a new life\ncomes every 15 minutes, up to five.\nEarn coins "
               "for stars and spend them on boosters.";
        break;
    case 5:
        for (int t = 0; t < 3; ++t)
            DrawBoosterIcon(c, t, 120 + t * 133, 200, 96);
        {
            PathFn bar = [](cairo_t* p) { PathRoundRect(p, 80, 282, 346, 26, 12); };
            FillVGrad(cr, bar, 282, 308, Hex(0x0d1640), Hex(0x27387a));
            // The blue part covers the whole bar: the meter is shown full, the moment at which the
            // text promises a free booster.
            FillVGrad(
                cr, [](cairo_t* p) { PathRoundRect(p, 80, 282, 346, 26, 12); }, 282, 308, Hex(0x8cf0ff),
                Hex(0x2f7df6));
            Stroke(cr, bar, 3, pal::kWhite);
        }
        text = "Score points to fill the booster meter and\nget a free booster. Tap it, aim at the "
               "board\nand press the green check to use it.";
        break;
    default:
        // Three columns well inside the card, so the longest name keeps clear of its edge.
        for (int t = 0; t < 6; ++t)
            DrawBoosterIcon(c, t, 103 + (t % 3) * 150, 170 + (t / 3) * 110, 74);
        {
            // The order must match the booster index given to DrawBoosterIcon above, and the equal
            // list for the rollout shortcuts in AddPopupArt. Column is t % 3 and row t / 3, so t =
            // 4 puts MALLET at (253, 332), 52 below the middle of its icon.
            const char* names[6] = {"STRIPED BOMB", "CANNON", "DYNAMITE", "HAMMER", "MALLET", "QUAD CANNON"};
            TextStyle cap = Body(20, pal::kWhite);
            for (int t = 0; t < 6; ++t)
                DrawText(c, names[t], 103 + (t % 3) * 150, 222 + (t / 3) * 110, cap);
        }
        text = "Bomb: a colour. Cannon: a column.\nDynamite: 25 tiles. Hammer: one tile.\nMallet: 9 tiles. "
               "Quad cannon:\na whole row and column.";
        break;
    }
    // The text keeps inside the window's inner frame (x 47 to 459).
    TextStyle st = Body(page == 6 ? 25 : 26, Hex(0x3a1d00));
    // Centred on 253, a width of 408 covers x 49 to 457, just within the inner frame.
    st.maxWidth = 408;
    DrawText(c, text, 253, 460, st);
}

} // namespace

// Registers each picture with its path, size, a note and a painter. The painters handed to the
// catalog capture copies only, never the loop variables or locals by reference, so they stay valid
// however long the catalog holds them. Keep to that when adding one.
void AddPopupArt(Catalog& cat)
{
    // --- Windows (popup boxes are 768 x 1024 design units; windows sit in their middle).
    cat.Image(kImg + "window_purple.png", 580, 640, "popup window, centred (384, 512)",
              [](Canvas& c) { DrawWindow(c, pal::kPurple, 4, 4, 572, 628); });
    cat.Image(kImg + "window_purple_large.png", 620, 760, "large popup window, centred (384, 512)",
              [](Canvas& c) { DrawWindow(c, pal::kPurple, 4, 4, 612, 748); });
    cat.Image(kImg + "window_blue.png", 560, 600, "message and update window",
              [](Canvas& c) { DrawWindow(c, Hex(0x2f7df6), 4, 4, 552, 588); });
    // The help pages are drawn on the same 506 by 600 and laid over this frame, so a change of
    // size here must be made there too, along with the positions inside HelpPage.
    cat.Image(kImg + "window_gold.png", 506, 600, "help page frame (131..637 wide)",
              [](Canvas& c) { DrawWindow(c, Hex(0xffb21f), 2, 2, 502, 594); });
    cat.Image(kImg + "window_gold_small.png", 560, 280, "help button panel at (384, 250)",
              [](Canvas& c)
              {
                  DrawWindow(c, Hex(0xffb21f), 4, 4, 552, 270);
                  // Beside the support button (box x 402 to 622, the top row); the game writes its
                  // version in the middle band.
                  TextStyle st = Body(26, Hex(0x3a1d00));
                  st.maxWidth = 240;
                  // The panel's left edge is at box x 104 (384 less half of 560), so the support
                  // button begins at 298 in this picture. Centred on 162 and at most 240 wide, the
                  // words end by 282.
                  DrawText(c, "Need a hand?\nWrite to us!", 162, 50, st);
              });
    cat.Image(kImg + "window_booster_store.png", 600, 940, "booster store window",
              [](Canvas& c)
              {
                  // Box units to picture rows: the window is centred at box y 512.
                  auto rowOf = [](double boxY) { return 940 / 2 + (512 - boxY); };
                  // The soft panel holds the title, the description and the coins; the four
                  // pack rows below are panels of their own, inside the frame.
                  DrawWindow(c, Hex(0x2f7df6), 4, 4, 592, 928, rowOf(490) - 64);
                  cairo_t* cr = c.cr();
                  // The window's left edge is at box x 84, so the balance is centred at 422 here
                  // and the coin stands to its left. Box y 620 becomes row 362.
                  DrawCoin(c, 326, rowOf(620) + 2, 30); // beside the balance at box (506, 620)
                  for (int p = 0; p < 4; ++p)
                  {
                      // The four centres come to rows 492, 612, 732 and 852, with 28 clear between
                      // panels. The first begins at 446, below the 428 passed to DrawWindow, and
                      // the last ends at 898, inside the frame. The 490 and 120 have to follow the
                      // store's own layout.
                      const double y = rowOf(490 - 120 * p); // the row's centre, as the store lays it out
                      PathFn row = [=](cairo_t* x) { PathRoundRect(x, 40, y - 46, 520, 92, 24); };
                      FillVGrad(cr, row, y - 46, y + 46, WithAlpha(pal::kWhite, 0.3),
                                WithAlpha(pal::kWhite, 0.12));
                      Stroke(cr, row, 2, WithAlpha(pal::kWhite, 0.4));
                  }
              });
    cat.Image(kImg + "window_quit_puzzle.png", 560, 480, "quit confirmation window",
              [](Canvas& c) { DrawWindow(c, Hex(0x2f7df6), 4, 4, 552, 470); });
    // The number is the count of puzzles still to solve, and it goes into both the file name and
    // the words. In a level of five puzzles the first solved one leaves 4, the highest needed.
    for (int n = 1; n <= 4; ++n)
    {
        char name[64];
        std::snprintf(name, sizeof name, "window_great_job_%d.png", n);
        cat.Image(kImg + name, 560, 480, "solve-another popup, says GREAT JOB",
                  [n](Canvas& c)
                  {
                      DrawWindow(c, pal::kPurple, 4, 4, 552, 470);
                      // DrawHeading takes no position across the canvas, so the heading is drawn
                      // on a canvas of its own and then placed. 500 wide at x 30 puts its middle
                      // on 280, the middle of the window.
                      Canvas head(500, 110);
                      DrawHeading(head, "GREAT JOB!", 70, Hex(0xfff7a8), Hex(0xffb300));
                      c.Draw(head, 30, 28);
                      char words[64];
                      // Gives "1 more puzzle to go" for one and "3 more puzzles to go" for three.
                      std::snprintf(words, sizeof words, "Puzzle solved!\n%d more puzzle%s to go", n,
                                    n == 1 ? "" : "s");
                      TextStyle st = Body(38, pal::kWhite);
                      st.shadowDy = 2;
                      DrawText(c, words, 280, 228, st);
                      // The stars keep clear of the heading above and the words below.
                      for (int i = 0; i < 3; ++i)
                          DrawStar(c, 170 + i * 110, 162 + (i == 1 ? -5 : 0), 17, true);
                      // Left of the PLAY button (146 by 84 at 280, 414 here), which would cover it.
                      DrawOwl(c, 108, 372, 92, false);
                  });
    }
    TextPicture(cat, "window_text_out_of_moves.png", "OUT OF MOVES");
    TextPicture(cat, "window_text_daily_challenge.png", "DAILY CHALLENGE");
    TextPicture(cat, "window_text_category_locked.png", "CATEGORY LOCKED");
    TextPicture(cat, "window_text_get_more_lives.png", "GET MORE LIVES");
    TextPicture(cat, "window_text_category_complete.png", "CATEGORY COMPLETE!");
    // The last argument is true here and false for the other owls in these pictures; it selects
    // the sad one.
    cat.Image(kImg + "window_owl_sad.png", 228, 180, "sad owl peeking over the out-of-moves window",
              [](Canvas& c) { DrawOwl(c, 114, 98, 150, true); });
    cat.Image(kImg + "window_your_coins.png", 260, 110, "coin balance box, value at +21, -18",
              [](Canvas& c)
              {
                  GlossyPanel(c, 4, 4, 252, 100, 24, Hex(0x4a2fa6), 3);
                  cairo_t* cr = c.cr();
                  // The dark well is where the balance appears. An offset of +21, -18 from the
                  // picture's centre (130, 55), with y upward, is (151, 73) here, close to the
                  // well's middle at (157, 71).
                  PathFn well = [](cairo_t* p) { PathRoundRect(p, 70, 44, 174, 54, 16); };
                  FillVGrad(cr, well, 44, 98, Hex(0x1d0f4a), Hex(0x33207a));
                  DrawCoin(c, 40, 62, 28);
                  TextStyle st = Body(20, Hex(0xffe69a));
                  DrawText(c, "YOUR COINS", 157, 24, st);
              });
    cat.Image(kImg + "ui_activity_indicator.png", 96, 96, "busy spinner",
              [](Canvas& c)
              {
                  for (int i = 0; i < 12; ++i)
                  {
                      // Twelve spokes, 30 degrees apart and running clockwise because rows grow
                      // downward. Their opacity climbs from 0.25 for the first to 1 for the last,
                      // so the brightest stands next to the faintest and a turn has a visible head
                      // and trail.
                      double a = i * M_PI / 6;
                      Stroke(
                          c.cr(),
                          [=](cairo_t* p)
                          {
                              cairo_move_to(p, 48 + std::cos(a) * 22, 48 + std::sin(a) * 22);
                              cairo_line_to(p, 48 + std::cos(a) * 40, 48 + std::sin(a) * 40);
                          },
                          9, WithAlpha(pal::kWhite, 0.25 + 0.75 * i / 11.0));
                  }
              });
    cat.Image(kImg + "window_rate_app.png", 540, 620, "rate prompt, words drawn in",
              [](Canvas& c)
              {
                  DrawWindow(c, pal::kPurple, 4, 4, 532, 610);
                  // A canvas of its own again, to place the heading: 480 wide at x 30 is centred
                  // on 270.
                  Canvas head(480, 90);
                  DrawHeading(head, "ENJOYING TILEQUILL?", 54, Hex(0xfff7a8), Hex(0xffb300));
                  c.Draw(head, 30, 40);
                  for (int i = 0; i < 5; ++i)
                      DrawStar(c, 110 + i * 80, 200, 32, true);
                  DrawOwl(c, 270, 330, 120, false);
                  TextStyle st = Body(32, pal::kWhite);
                  st.shadowDy = 2;
                  DrawText(c, "Please take a moment to rate it.\nThank you for playing!", 270, 460, st);
              });
    cat.Image(kImg + "window_no_moves.png", 540, 200, "shuffle notice over the board",
              [](Canvas& c)
              {
                  GlossyPanel(c, 6, 6, 528, 184, 40, pal::kPurple, 5);
                  Canvas head(500, 90);
                  DrawHeading(head, "NO MORE MOVES", 56, Hex(0xfff7a8), Hex(0xffb300));
                  c.Draw(head, 20, 20);
                  TextStyle st = Body(34, pal::kWhite);
                  st.shadowDy = 2;
                  DrawText(c, "Shuffling the board...", 270, 140, st);
              });

    // --- Stars: every average the rules can produce (3 puzzles: thirds; 5 puzzles: fifths).
    const int fractions[] = {0, 20, 33, 40, 60, 66, 80};
    // Produces 22 pictures: three whole values with seven fractions each, and 3 alone. Thirds are
    // cut to two digits, not rounded, so two thirds is 66 in the file name as well as in the
    // value.
    for (int whole = 0; whole <= 3; ++whole)
        for (int f : fractions)
        {
            // Three stars is the highest average, so nothing above it is made.
            if (whole == 3 && f)
                continue;
            // A whole value has no second number: 2 gives stars_2.png, while 2 and a third gives
            // stars_2_33.png.
            char name[64];
            if (f)
                std::snprintf(name, sizeof name, "stars_%d_%d.png", whole, f);
            else
                std::snprintf(name, sizeof name, "stars_%d.png", whole);
            double v = whole + f / 100.0;
            cat.Image(kImg + name, 300, 110, "stars of a level's average",
                      [v](Canvas& c) { StarsPainter(c, v, 1.0); });
        }
    for (int l = 1; l <= 60; ++l)
    {
        char name[64], words[32];
        // The file name pads the level to two digits but the words do not: level 7 is
        // level_text_07.png and reads LEVEL 7.
        std::snprintf(name, sizeof name, "banners/level_text_%02d.png", l);
        std::snprintf(words, sizeof words, "LEVEL %d", l);
        std::string w = words;
        cat.Image(kImg + name, 420, 96, "level banner: " + w,
                  [w](Canvas& c) { DrawRibbon(c, w, 210, 50, 360, 80, Hex(0xff5a8a)); });
    }

    // --- Buttons of the popups.
    auto pill =
        [&](const std::string& base, int w, int h, unsigned col, const std::string& label, double size)
    {
        // Names given to Button carry no extension, unlike those given to Image. The label serves
        // both as the note and as the words on the face.
        cat.Button(kBtn + base, w, h, "button: " + label,
                   [col, label, size](Canvas& c) { PaintPillButton(c, Hex(col), label, size); });
    };
    pill("btn_okay", 220, 92, 0x2fbf4f, "OKAY", 40);
    pill("btn_skip", 200, 84, 0xff8c1a, "SKIP", 36);
    pill("btn_go", 220, 92, 0x2fbf4f, "GO!", 42);
    // Replay, share and next stand 152 units apart on the level-complete popup.
    pill("btn_restart", 146, 84, 0xff8c1a, "RETRY", 32);
    // At 146 wide and 152 apart, neighbours keep a gap of 6 units; a wider face would make them
    // touch.
    pill("btn_share", 146, 84, 0x2f7df6, "SHARE", 32);
    pill("btn_play_small", 146, 84, 0x2fbf4f, "PLAY", 36);
    pill("btn_play_all", 300, 110, 0x2fbf4f, "PLAY ALL", 46);
    pill("btn_credits", 220, 84, 0x8a4fe0, "CREDITS", 34);
    pill("btn_privacy", 220, 84, 0x8a4fe0, "PRIVACY", 34);
    pill("btn_support", 220, 84, 0x8a4fe0, "SUPPORT", 34);
    // The message box names its pressed picture "btn_okay_dowm.png"; it gets the pressed okay face.
    cat.Image(kBtn + "btn_okay_dowm.png", 220, 92, "pressed okay (message box name)",
              [](Canvas& c)
              {
                  // Drawn on a canvas of its own so the whole face can be darkened and shrunk at
                  // once. The colour, label and size must stay equal to those of btn_okay, or the
                  // button would change its look when pressed.
                  Canvas up(220, 92);
                  PaintPillButton(up, Hex(0x2fbf4f), "OKAY", 40);
                  up.Darken(0.82);
                  // Scaled to 0.95, the face is moved in by 2.5 percent of each side (5.5 across)
                  // to stay centred, then 2 further down so it seems pushed in.
                  c.Draw(up, 220 * 0.025, 92 * 0.025 + 2, 0.95);
              });
    cat.Button(kBtn + "btn_buy_coins", 224, 104, "buy button, price label at (172, 58)",
               [](Canvas& c)
               {
                   // The label's 58 from the bottom is row 46 in this 104 high picture. The coin
                   // keeps to the left half so that the price does not run over it.
                   GlossyPanel(c, 6, 6, 212, 90, 30, Hex(0x2fbf4f), 4);
                   // The price is a label over the right half (at 172, 58 from the bottom-left).
                   DrawCoin(c, 54, 50, 30);
               });
    cat.Button(kBtn + "btn_x", 84, 84, "close button",
               [](Canvas& c)
               {
                   PaintRoundButton(c, Hex(0xe8323c),
                                    [](Canvas& cv, double cx, double cy, double r)
                                    {
                                        Stroke(
                                            cv.cr(),
                                            [=](cairo_t* p)
                                            {
                                                // Both bars of the cross lie in one path and are
                                                // stroked together. Measuring from the centre in
                                                // parts of r keeps the icon in proportion at any
                                                // button size.
                                                cairo_move_to(p, cx - r * 0.36, cy - r * 0.36);
                                                cairo_line_to(p, cx + r * 0.36, cy + r * 0.36);
                                                cairo_move_to(p, cx + r * 0.36, cy - r * 0.36);
                                                cairo_line_to(p, cx - r * 0.36, cy + r * 0.36);
                                            },
                                            r * 0.26, pal::kWhite);
                                    });
               });
    // Six buttons in all, a checked and an unchecked face for each puzzle number, such as
    // btn_puzzle_check_2 and btn_puzzle_nocheck_2.
    for (int k = 1; k <= 3; ++k)
        for (int check = 0; check <= 1; ++check)
        {
            std::string base =
                std::string("btn_puzzle_") + (check ? "check_" : "nocheck_") + std::to_string(k);
            cat.Button(kBtn + base, 112, 112, "replay one puzzle",
                       [k, check](Canvas& c)
                       {
                           GlossyPanel(c, 6, 6, 100, 100, 24, check ? Hex(0x2fbf4f) : Hex(0x2f7df6), 4);
                           TextStyle st;
                           st.size = 50;
                           st.stroke = 4;
                           st.strokeColor = pal::kInk;
                           DrawText(c, std::to_string(k), 56, 48, st);
                           // Drawn last, so the mark lies over the panel's top-right corner and
                           // over the number if they touch.
                           if (check)
                               DrawCheck(c, 88, 24, 34, Hex(0xffe34a));
                       });
        }

    // --- In-game menu rollout (left of the board).
    // The starry night of the rollout's panel.
    auto rolloutPanel = [](Canvas& c)
    {
        DrawSkyGradient(c, 0, 1024, Hex(0x6a46d6), Hex(0x2b1a6e));
        cairo_t* cr = c.cr();
        for (int i = 0; i < 40; ++i)
        {
            // The remainders scatter the stars without any random numbers: star 10 is at (290, 62)
            // with r 2.5. The field is therefore the same on each run, and the same in the back
            // and front pictures, which lie over each other.
            double x = (i * 97) % 680, y = (i * 211) % 1024, r = 1.5 + (i % 3);
            cairo_new_path(cr);
            PathStar(cr, x, y, r * 2, r * 0.8, 4, 0);
            SetColor(cr, WithAlpha(pal::kWhite, 0.35));
            cairo_fill(cr);
        }
    };
    cat.Image(kImg + "menu_rollout_background.png", 680, 1024, "rollout panel at (-680, 0)", rolloutPanel);
    // The front repeats the panel, opaque: the game's clouds drift between the back and the
    // front pictures, and must not show over the rollout when it slides in.
    cat.Image(kImg + "menu_rollout_background_front.png", 680, 1024, "rollout frame over the panel",
              [rolloutPanel](Canvas& c)
              {
                  // The panel has to come first: it is opaque and would hide the rail and shelf
                  // drawn after it.
                  rolloutPanel(c);
                  // The rail below is made larger than the picture: x 652 to 692 in a width of
                  // 680, rows -20 to 1044 in a height of 1024. Its rounded corners fall outside,
                  // leaving a straight edge from top to bottom.
                  cairo_t* cr = c.cr();
                  // Right edge: a wooden rail where the panel meets the board.
                  GlossyPanel(c, 652, -20, 40, 1064, 14, pal::kWood, 4);
                  // Shelf under the four round buttons and the booster area.
                  PathFn shelf = [](cairo_t* p) { PathRoundRect(p, 44, 336, 604, 346, 30); };
                  // Faint white, so the sky and its stars still show through. The shelf ends at x
                  // 648, 4 short of the rail.
                  FillVGrad(cr, shelf, 336, 682, WithAlpha(pal::kWhite, 0.16), WithAlpha(pal::kWhite, 0.06));
                  Stroke(cr, shelf, 3, WithAlpha(pal::kWhite, 0.3));
              });
    cat.Image(kImg + "menu_rollout_owl.png", 260, 300, "owl in the rollout's bottom-left corner",
              [](Canvas& c) { DrawOwl(c, 130, 150, 230, false); });
    cat.Image(kImg + "menu_rollout_coin_window.png", 360, 220, "coin balance panel",
              [](Canvas& c)
              {
                  GlossyPanel(c, 6, 6, 348, 206, 34, Hex(0xffb21f), 5);
                  cairo_t* cr = c.cr();
                  // The well at the top right of the coin is left empty for the balance; only the
                  // coin and the word COINS are part of the picture.
                  PathFn well = [](cairo_t* p) { PathRoundRect(p, 110, 16, 230, 74, 20); };
                  FillVGrad(cr, well, 16, 90, Hex(0x7a3c00), Hex(0xa35a10));
                  DrawCoin(c, 62, 54, 40);
                  TextStyle st = Body(34, Hex(0x5a2a00));
                  st.face = Face::Display;
                  DrawText(c, "COINS", 180, 140, st);
              });
    // Takes an icon painter that is called with the button's centre and radius, and moves it into
    // the face's painter, which then owns it. Icons should size themselves from the radius only.
    auto round =
        [&](const std::string& base, unsigned col, std::function<void(Canvas&, double, double, double)> icon)
    {
        cat.Button(kBtn + base, 112, 112, "round button",
                   [col, icon = std::move(icon)](Canvas& c) { PaintRoundButton(c, Hex(col), icon); });
    };
    auto speaker = [](bool music, bool on)
    {
        // Returns the icon painter with copies of both flags, as the arguments are gone by the
        // time it runs. One function makes all four music and sound icons.
        return [music, on](Canvas& c, double cx, double cy, double r)
        {
            cairo_t* cr = c.cr();
            cairo_new_path(cr);
            if (music)
            {
                // Two beamed notes.
                PathCircle(cr, cx - r * 0.3, cy + r * 0.3, r * 0.16);
                PathCircle(cr, cx + r * 0.25, cy + r * 0.2, r * 0.16);
                SetColor(cr, pal::kWhite);
                cairo_fill(cr);
                // One line goes up the left stem, along the beam and down the right stem. The
                // stems stand just inside the right edge of each note head (0.16 against 0.14, and
                // 0.39 against 0.41 of r), so stem and head join.
                Stroke(
                    cr,
                    [=](cairo_t* p)
                    {
                        cairo_move_to(p, cx - r * 0.16, cy + r * 0.3);
                        cairo_line_to(p, cx - r * 0.16, cy - r * 0.4);
                        cairo_line_to(p, cx + r * 0.39, cy - r * 0.5);
                        cairo_line_to(p, cx + r * 0.39, cy + r * 0.2);
                    },
                    r * 0.1, pal::kWhite);
            }
            else
            {
                // The outline begins at the back of the speaker's box, widens into the cone and
                // returns along the lower half, which mirrors the upper one.
                cairo_move_to(cr, cx - r * 0.5, cy - r * 0.16);
                cairo_line_to(cr, cx - r * 0.25, cy - r * 0.16);
                cairo_line_to(cr, cx + r * 0.05, cy - r * 0.45);
                cairo_line_to(cr, cx + r * 0.05, cy + r * 0.45);
                cairo_line_to(cr, cx - r * 0.25, cy + r * 0.16);
                cairo_line_to(cr, cx - r * 0.5, cy + r * 0.16);
                cairo_close_path(cr);
                SetColor(cr, pal::kWhite);
                cairo_fill(cr);
                // Two sound waves to the right of the cone, with radii 0.32 and 0.54 of r, each
                // spanning 0.8 radians above and below the middle. They are left out when the
                // sound is off.
                if (on)
                    for (int i = 1; i <= 2; ++i)
                        Stroke(
                            cr,
                            [=](cairo_t* p)
                            { cairo_arc(p, cx + r * 0.05, cy, r * 0.22 * i + r * 0.1, -0.8, 0.8); },
                            r * 0.09, pal::kWhite);
            }
            // Drawn last so that it crosses the notes or the speaker. The off buttons also get a
            // grey face, so the state does not hang on the slash alone.
            if (!on)
                Stroke(
                    cr,
                    [=](cairo_t* p)
                    {
                        cairo_move_to(p, cx - r * 0.55, cy - r * 0.55);
                        cairo_line_to(p, cx + r * 0.55, cy + r * 0.55);
                    },
                    r * 0.14, Hex(0xe8323c));
        };
    };
    round("btn_music_on", 0x2f7df6, speaker(true, true));
    round("btn_music_off", 0x7a84a8, speaker(true, false));
    round("btn_sound_on", 0x2f7df6, speaker(false, true));
    round("btn_sound_off", 0x7a84a8, speaker(false, false));
    round("btn_help", 0xff8c1a,
          [](Canvas& c, double cx, double cy, double r)
          {
              TextStyle st;
              st.size = r * 1.2;
              st.stroke = r * 0.06;
              st.strokeColor = Hex(0x7a3c00);
              DrawText(c, "?", cx, cy, st);
          });
    round("btn_home", 0x2fbf4f,
          [](Canvas& c, double cx, double cy, double r)
          {
              cairo_t* cr = c.cr();
              cairo_new_path(cr);
              cairo_move_to(cr, cx, cy - r * 0.55);
              cairo_line_to(cr, cx + r * 0.55, cy - r * 0.02);
              cairo_line_to(cr, cx + r * 0.38, cy - r * 0.02);
              cairo_line_to(cr, cx + r * 0.38, cy + r * 0.45);
              // The door is a notch in the outline, 0.2 of r wide, not a shape of its own. The
              // button's colour shows through it whatever that colour is.
              cairo_line_to(cr, cx + r * 0.1, cy + r * 0.45);
              cairo_line_to(cr, cx + r * 0.1, cy + r * 0.15);
              cairo_line_to(cr, cx - r * 0.1, cy + r * 0.15);
              cairo_line_to(cr, cx - r * 0.1, cy + r * 0.45);
              cairo_line_to(cr, cx - r * 0.38, cy + r * 0.45);
              cairo_line_to(cr, cx - r * 0.38, cy - r * 0.02);
              cairo_line_to(cr, cx - r * 0.55, cy - r * 0.02);
              cairo_close_path(cr);
              SetColor(cr, pal::kWhite);
              cairo_fill(cr);
          });
    round("btn_back", 0xff8c1a,
          [](Canvas& c, double cx, double cy, double r)
          {
              cairo_t* cr = c.cr();
              cairo_new_path(cr);
              // Starts at the arrow's point on the left and goes round clockwise; upper and lower
              // halves mirror each other about cy.
              cairo_move_to(cr, cx - r * 0.5, cy);
              cairo_line_to(cr, cx, cy - r * 0.45);
              cairo_line_to(cr, cx, cy - r * 0.18);
              cairo_line_to(cr, cx + r * 0.45, cy - r * 0.18);
              cairo_line_to(cr, cx + r * 0.45, cy + r * 0.18);
              cairo_line_to(cr, cx, cy + r * 0.18);
              cairo_line_to(cr, cx, cy + r * 0.45);
              cairo_close_path(cr);
              SetColor(cr, pal::kWhite);
              cairo_fill(cr);
          });
    for (int t = 0; t < 6; ++t)
    {
        // The same index picks the name, the file key from kBoosterKeys and the icon, so the three
        // lists must keep one order. HelpPage has this list of names too.
        const char* names[6] = {"STRIPED BOMB", "CANNON", "DYNAMITE", "HAMMER", "MALLET", "QUAD CANNON"};
        std::string name = names[t];
        cat.Button(kBtn + "btn_menu_booster_" + std::string(kBoosterKeys[t]), 192, 152,
                   "rollout booster shortcut",
                   [t, name](Canvas& c)
                   {
                       GlossyPanel(c, 8, 6, 176, 138, 28, Hex(0x2f7df6), 4);
                       DrawBoosterIcon(c, t, 96, 62, 92);
                       TextStyle st = Body(22, pal::kWhite);
                       st.stroke = 2;
                       st.strokeColor = Hex(0x0b2a6b);
                       st.maxWidth = 168;
                       DrawText(c, name, 96, 124, st);
                   });
    }
    cat.Image(kImg + "booster_number_blank.png", 56, 56, "booster count badge",
              [](Canvas& c)
              {
                  // The circle of radius 24 about row 27 spans rows 3 to 51, which are the two
                  // numbers passed after it. Both badges use the same circle, so one can replace
                  // the other without a shift.
                  GlossyShape(
                      c, [](cairo_t* p) { PathCircle(p, 28, 27, 24); }, 3, 51, Hex(0xe8323c), 3);
              });
    cat.Image(kImg + "booster_number_add.png", 56, 56, "buy-more badge",
              [](Canvas& c)
              {
                  GlossyShape(
                      c, [](cairo_t* p) { PathCircle(p, 28, 27, 24); }, 3, 51, Hex(0x2fbf4f), 3);
                  // Both bars are 26 long and cross at (28, 27), the centre of the circle.
                  Stroke(
                      c.cr(),
                      [](cairo_t* p)
                      {
                          cairo_move_to(p, 28, 14);
                          cairo_line_to(p, 28, 40);
                          cairo_move_to(p, 15, 27);
                          cairo_line_to(p, 41, 27);
                      },
                      7, pal::kWhite);
              });

    // --- Help pages (over window_gold) and the first-booster notice.
    for (int i = 0; i < 7; ++i)
    {
        char name[64];
        // Files count from 1 while pages count from 0: helpscreen_1.png is page 0.
        std::snprintf(name, sizeof name, "helpscreen_%d.png", i + 1);
        cat.Image(kImg + name, 506, 600, "help page over the gold window",
                  [i](Canvas& c) { HelpPage(c, i); });
    }

    // --- Tutorials.
    const std::string kTut = kImg + "tutorials/";
    // The body covers rows 6 to 266, so its middle is row 136, which is 154 from the bottom of the
    // 290 high picture: the text position in the note.
    cat.Image(kTut + "tutorial_bubble_blank.png", 300, 290, "plain text bubble, text at (150, 154)",
              [](Canvas& c) { BubblePainter(c, 6, 260, 0, ""); });
    // A bubble's tail on its own, pointing right from its base (the left edge, 48 high) to its
    // tip at (152, 32): the lessons lay it under a plain bubble, turned toward what the words
    // explain and stretched to reach it.
    cat.Image(kTut + "tutorial_bubble_tail.png", 160, 64, "bubble tail, base left, tip at (152, 32)",
              [](Canvas& c)
              {
                  cairo_t* cr = c.cr();
                  PathFn tail = [](cairo_t* p)
                  {
                      cairo_new_sub_path(p);
                      // The upper and lower curves mirror each other about row 32, so the tail
                      // looks right whichever way it is turned.
                      cairo_move_to(p, 0, 8);
                      cairo_curve_to(p, 60, 10, 116, 22, 152, 32);
                      cairo_curve_to(p, 116, 42, 60, 54, 0, 56);
                      cairo_close_path(p);
                  };
                  SoftShadow(c, tail, 0, 4, 6, Hex(0x10143a, 0.35));
                  // Outline and fill use the bubble's colours so that the two match. The outline
                  // also runs across the base, where the bubble laid on top covers it.
                  Stroke(cr, tail, 10, Hex(0x2f7df6));
                  FillVGrad(cr, tail, 8, 56, Hex(0xffffff), Hex(0xe4f0ff));
              });
    // Shapes 1 and 2 carry their text high (y 372 from the bottom) with the tail below;
    // shapes 3 and 4 carry it low (y 148) with the tail above.
    cat.Image(kTut + "tutorial_blank_1.png", 300, 520, "bubble, tail down-left",
              [](Canvas& c) { BubblePainter(c, 6, 284, 1, ""); });
    // The body covers rows 6 to 290, with its middle at 148; in a 520 high picture that is the 372
    // from the bottom at which the text is set. Changing the height or the body means changing the
    // text's position.
    cat.Image(kTut + "tutorial_blank_2.png", 300, 520, "bubble, tail down-right",
              [](Canvas& c) { BubblePainter(c, 6, 284, 2, ""); });
    // Here the body covers rows 124 to 414 and the 124 above it hold the tail, whose tip is at row
    // 4. The body's middle, 269, is 151 from the bottom, close to the text's 148.
    cat.Image(kTut + "tutorial_blank_3.png", 300, 420, "bubble, tail up-left",
              [](Canvas& c) { BubblePainter(c, 124, 290, 3, ""); });
    cat.Image(kTut + "tutorial_blank_4.png", 300, 420, "bubble, tail up-right",
              [](Canvas& c) { BubblePainter(c, 124, 290, 4, ""); });
    // The map's tip is centred at map point (360, -696): the picture spans the map's width from
    // its left edge, and the bubble sits over levels 2 and 3 with its tail down to level 1
    // (at (68..82, 845..858) from the top of the first screen).
    cat.Image(kTut + "tutorial_first_level_select.png", 720, 280, "tip on the level map",
              [](Canvas& c)
              {
                  // Centred on row 696 and 280 high, the picture starts at row 556 of the screen.
                  // The tip at (96, 262) therefore lands on (96, 818), just above level 1.
                  TipBubblePainter(c, {8, 6, 336, 186, false, 120, 96, 262, 30},
                                   "Tap the glowing level\nto play your first puzzle!");
              });
    // The level popup's tip is centred at (150, 578) from the top-left: the bubble stands in
    // the popup's left margin, clear of its words, and points right at puzzle 1's button
    // (whose left edge is at x 198, its middle at y 620).
    cat.Image(kTut + "tutorial_first_level.png", 300, 360, "tip on the level popup",
              [](Canvas& c)
              {
                  // The picture's top-left corner falls at (0, 398) on the popup, so the tip at
                  // (196, 222) lands on (196, 620): level with the middle of the button and 2
                  // short of its left edge.
                  TipBubblePainter(c, {6, 8, 156, 240, true, 212, 196, 222, 27},
                                   "PLAY ALL\nplays them\nin order.\nA number\nreplays\njust one.");
              });
    // The level-complete popup's tip is centred at (644, 556) from the top-left: the bubble
    // stands in the free room right of the popup's words and coin count, and its tail comes
    // down to the top of PLAY (whose picture spans x 463..609 from y 706).
    cat.Image(kTut + "tutorial_first_level_complete.png", 244, 324, "tip on the level-complete popup",
              [](Canvas& c)
              {
                  // The picture's corner falls at (522, 394) on the popup, so the tip at (14, 314)
                  // lands on (536, 708): the middle of PLAY, 2 below its top edge. If that button
                  // moves, these numbers must follow.
                  TipBubblePainter(c, {28, 30, 206, 200, false, 86, 14, 314, 28},
                                   "Better stars\nearn coins.\nPLAY opens\nthe level map.");
              });
    cat.Image(kTut + "tile_corner.png", 84, 84, "tutorial mask corner (top-left, rotated for the others)",
              [](Canvas& c)
              {
                  // Black cell whose outer (top-left) corner follows the board's rounded frame.
                  cairo_t* cr = c.cr();
                  cairo_new_path(cr);
                  // Twice the picture's size, so the other three corners fall outside it and only
                  // the top-left one shows its rounding of 22.
                  PathRoundRect(cr, 0, 0, 168, 168, 22);
                  SetColor(cr, pal::kBlack);
                  cairo_fill(cr);
              });
    cat.Image(kTut + "tutorial_pointer.png", 100, 120, "pointing hand",
              [](Canvas& c)
              {
                  cairo_t* cr = c.cr();
                  PathFn hand = [](cairo_t* p)
                  {
                      PathRoundRect(p, 38, 6, 24, 70, 12);  // finger
                      PathRoundRect(p, 22, 52, 60, 58, 20); // palm
                      PathRoundRect(p, 12, 60, 22, 36, 11); // thumb
                  };
                  // The finger, thumb and palm overlap within one path. The winding rule fills the
                  // overlaps; the even-odd rule would leave holes there.
                  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
                  SoftShadow(c, hand, 3, 5, 8, Hex(0, 0.4));
                  FillVGrad(cr, hand, 6, 110, Hex(0xffffff), Hex(0xdde6ff));
                  // Stroked after the fill, so the edges of the finger and thumb remain visible
                  // where they cross the palm and set them apart from it.
                  Stroke(cr, hand, 4, pal::kInk);
                  // The cuff comes last to cover the lower end of the palm and its outline. It is
                  // a little wider than the palm, x 20 to 84 against 22 to 82.
                  FillVGrad(
                      cr, [](cairo_t* p) { PathRoundRect(p, 20, 96, 64, 20, 6); }, 96, 116, Hex(0x2f7df6),
                      Hex(0x1c4fb0));
              });
}

} // namespace ag
