// The game screen: tiles, bombs, letters, phrase slots, the board frame, the game backgrounds,
// clouds and the top bar with its counters, point bar, stars and booster corner.
#include "Catalog.h"

#include <cmath>

namespace ag
{

namespace
{

// Registers the game screen's pictures and buttons in a catalog, each with a path, a size, a note
// on its use and a painter that draws it with cairo. AddBoardArt is the entry point; the painters
// above it serve entries that share a drawing and differ only in parameters such as a letter or a
// set of edges. Painters work in the picture's own coordinates, from its top-left corner with y
// growing downwards. Within a painter the order of calls is the stacking order, as later shapes
// cover earlier ones. Positions and sizes follow the layout named in the notes, so changing one
// here means checking the screen that uses it.
const std::string kImg = "images/hi/";

// Draws one capital letter in the middle of the canvas. The white style has a gradient, a thick
// dark outline and a shadow so that it stands out on coloured tiles; the dark style sets stroke
// and shadow offset to 0, as it sits on a white tile.
void LetterPainter(Canvas& c, char letter, bool white)
{
    TextStyle st;
    st.face = Face::Display;
    st.size = 50;
    // The letter must be in 'a' to 'z', because the capital is found by offset: 'c' is 2 past 'a',
    // which gives 'C'.
    std::string s(1, static_cast<char>(letter - 'a' + 'A'));
    if (white)
    {
        st.fill = pal::kWhite;
        st.fill2 = Hex(0xeef2ff);
        st.stroke = 4.2;
        st.strokeColor = Hex(0x1d2340, 0.92);
        st.shadowDy = 2.5;
        st.shadowColor = Hex(0x000000, 0.45);
    }
    else
    {
        st.fill = Hex(0x1d2340);
        st.stroke = 0;
        st.shadowDy = 0;
    }
    // On the 80-unit canvas a limit of 64 keeps 8 units free on each side, which matters for wide
    // letters such as W.
    st.maxWidth = 64;
    DrawText(c, s, c.w() / 2.0, c.h() / 2.0 + 1, st);
}

// The keyboard's cursor on the board: a gold ring with a dark rim around one cell's tile (92
// units); picked, the ring turns white and glows and four arrows point to the neighbours the
// tile can be swapped with (116 units).
void BoardCursor(Canvas& c, bool picked)
{
    cairo_t* cr = c.cr();
    // Taking the middle from the canvas keeps the ring at 80 units in both pictures: it runs from
    // 6 to 86 on the 92-unit canvas and from 18 to 98 on the 116-unit one.
    const double mid = c.w() / 2.0, half = 40, r = 16;
    PathFn ring = [=](cairo_t* p) { PathRoundRect(p, mid - half, mid - half, 2 * half, 2 * half, r); };
    if (picked)
        Stroke(cr, ring, 16, Hex(0xfff1a0, 0.45)); // the glow
    // The strokes share one path and get narrower, so each leaves a border of the one before: 9
    // under 5 shows 2 units of dark rim on both sides of the ring.
    Stroke(cr, ring, 9, Hex(0x141a46, 0.85));
    Stroke(cr, ring, 5, Hex(picked ? 0xffffff : 0xffd84a));
    if (!picked)
        return;
    for (int side = 0; side < 4; ++side)
    {
        cairo_save(cr);
        // With the origin moved to the middle, one arrow drawn pointing up serves all four sides;
        // each quarter turn gives up, right, down and left in that order.
        cairo_translate(cr, mid, mid);
        cairo_rotate(cr, side * M_PI / 2);
        PathFn arrow = [=](cairo_t* p)
        {
            cairo_move_to(p, -8, -half - 3);
            // The tip lies 52 units from the middle, at y 6 on the 116-unit canvas. On the 92-unit
            // canvas it would fall outside, so only the picked picture has room for arrows.
            cairo_line_to(p, 0, -half - 12);
            cairo_line_to(p, 8, -half - 3);
            cairo_close_path(p);
        };
        cairo_new_path(cr);
        arrow(cr);
        SetColor(cr, Hex(0xffd84a));
        // The path is kept after filling so that the stroke below can outline the same triangle.
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 2);
        SetColor(cr, Hex(0x141a46, 0.85));
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

// One board background piece: a soft translucent panel whose outer edges are rounded and
// rimmed according to the piece's position in the frame.
void BoardPiece(Canvas& c, bool L, bool R, bool U, bool D, int innerCorner)
{
    cairo_t* cr = c.cr();
    const double S = 84, rad = 20, rim = 4;
    // Which corners of the cell are outer (rounded) corners.
    bool tl = L && U, tr = R && U, bl = L && D, br = R && D;
    // Builds the cell outline clockwise from the top left. The inset moves only the sides flagged
    // as outer; the others stay on the cell's edge so that adjoining pieces meet without a gap.
    // For a top-left corner with inset 4 the box runs from (4, 4) to (84, 84).
    auto shape = [=](cairo_t* p, double inset)
    {
        double x0 = (L ? inset : 0), y0 = (U ? inset : 0), x1 = S - (R ? inset : 0), y1 = S - (D ? inset : 0);
        // Shrinking the radius with the inset keeps the arc's centre in place: 0 + 20 and 4 + 16
        // both give 20, so the rim stays equally wide round the corner.
        double r = rad - inset;
        // Starts without a current point; otherwise cairo would join the first arc to whatever
        // point came before it.
        cairo_new_sub_path(p);
        if (tl)
            cairo_arc(p, x0 + r, y0 + r, r, M_PI, 1.5 * M_PI);
        else
            cairo_move_to(p, x0, y0);
        if (tr)
            cairo_arc(p, x1 - r, y0 + r, r, 1.5 * M_PI, 2 * M_PI);
        else
            cairo_line_to(p, x1, y0);
        if (br)
            cairo_arc(p, x1 - r, y1 - r, r, 0, 0.5 * M_PI);
        else
            cairo_line_to(p, x1, y1);
        if (bl)
            cairo_arc(p, x0 + r, y1 - r, r, 0.5 * M_PI, M_PI);
        else
            cairo_line_to(p, x0, y1);
        cairo_close_path(p);
    };
    // Inner corners: a concave notch where the board's outline turns inward diagonally.
    auto notch = [=](cairo_t* p, double grow)
    {
        // The codes 1 to 4 mean top left, top right, bottom left and bottom right. Code 0 has to
        // leave here, because the tests below would otherwise place it at the bottom right.
        if (innerCorner == 0)
            return;
        double cx = (innerCorner == 1 || innerCorner == 3) ? 0 : S;
        double cy = (innerCorner == 1 || innerCorner == 2) ? 0 : S;
        cairo_new_sub_path(p);
        // The circle is centred on the cell's corner, so only a quarter of it falls inside the
        // picture.
        cairo_arc(p, cx, cy, rim * 0.9 + grow, 0, 2 * M_PI);
        cairo_close_path(p);
    };
    cairo_save(cr);
    // The piece is built in a separate group so that the clearing step further down cuts through
    // this piece alone and not through what the canvas already holds.
    cairo_push_group(cr);
    // Rim colour (edges), then the body inset by the rim.
    cairo_new_path(cr);
    // The full shape is filled in the rim colour and the inset body is laid over it, which leaves
    // a 4-unit band on outer sides only. With no side flagged both shapes are the same and no rim
    // shows.
    shape(cr, 0);
    SetColor(cr, Hex(0x1b2f6b));
    cairo_fill(cr);
    cairo_new_path(cr);
    shape(cr, rim);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, S, S);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.23, 0.36, 0.70, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.17, 0.27, 0.58, 1);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // A faint checker so rows and columns are easy to follow.
    cairo_new_path(cr);
    shape(cr, rim);
    // Clipping uses up the path, so the two rectangles start a new one. The clip keeps the tint
    // off the rim and the rounded corners.
    cairo_clip(cr);
    SetColor(cr, WithAlpha(pal::kWhite, 0.05));
    // Two 42-unit squares on the diagonal are lightened. Repeated from cell to cell they form a
    // continuous checker with half-cell squares.
    cairo_rectangle(cr, 0, 0, S / 2, S / 2);
    cairo_rectangle(cr, S / 2, S / 2, S / 2, S / 2);
    cairo_fill(cr);
    cairo_reset_clip(cr);
    if (innerCorner)
    {
        // Where the outline turns inward diagonally, a short rim arc carries the edge lines
        // of the two neighbours round the corner.
        double cx = (innerCorner == 1 || innerCorner == 3) ? 0 : S;
        double cy = (innerCorner == 1 || innerCorner == 2) ? 0 : S;
        cairo_new_path(cr);
        // The disc has a radius of 3.6 + 4 = 7.6; clearing the inner 3.6 afterwards leaves a
        // quarter ring 4 units wide, the same as the straight rims.
        notch(cr, rim);
        SetColor(cr, Hex(0x1b2f6b));
        cairo_fill(cr);
        cairo_new_path(cr);
        PathCircle(cr, cx, cy, rim * 0.9);
        // CLEAR ignores the source colour and makes the covered pixels transparent, so whatever
        // lies behind the board shows through the notch.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_restore(cr);
}

void TopBarFrame(Canvas& c)
{
    // Counter frame from x 104 to 680 of the top bar: puzzles and moves boxes, the point bar trough.
    cairo_t* cr = c.cr();
    // The panel ends 4 units above the bottom of the picture but only 2 from the other sides.
    GlossyPanel(c, 2, 2, c.w() - 4, c.h() - 6, 22, Hex(0x3b5bc2), 4);
    // Captions large and outlined enough to read in a window of 612 by 816 (0.8 scale).
    TextStyle cap;
    cap.face = Face::Condensed;
    cap.size = 21;
    cap.fill = Hex(0xffffff);
    cap.stroke = 2;
    cap.strokeColor = Hex(0x16265e);
    cap.shadowDy = 1;
    // Boxes for the counters (labels centred at x 154 and 254 of the screen = 50 and 150 here).
    for (int i = 0; i < 2; ++i)
    {
        // The centres come out at 50 and 150, so the boxes run from 6 to 94 and from 106 to 194
        // with 12 units between them.
        double bx = 50 + i * 100;
        PathFn box = [=](cairo_t* p) { PathRoundRect(p, bx - 44, 24, 88, 50, 12); };
        FillVGrad(cr, box, 24, 74, Hex(0x1c2f78), Hex(0x2a43a0));
        Stroke(cr, box, 2, WithAlpha(pal::kWhite, 0.25));
        DrawText(c, i == 0 ? "PUZZLE" : "MOVES", bx, 13, cap);
    }
    // Point bar trough: the bar itself starts at x 314 (210 here) and is 346 long, y 30..54.
    PathFn trough = [=](cairo_t* p) { PathRoundRect(p, 204, 24, 358, 36, 14); };
    // The trough runs from x 204 to 562 and the bar from 210 to 556, which leaves 6 units at each
    // end. Its middle, 204 + 179 = 383, is where the caption goes. Moving the bar means changing
    // all of these together.
    FillVGrad(cr, trough, 24, 60, Hex(0x12205a), Hex(0x22367f));
    Stroke(cr, trough, 2, WithAlpha(pal::kWhite, 0.3));
    DrawText(c, "SCORE", 383, 13, cap);
}

} // namespace

void AddBoardArt(Catalog& cat)
{
    // Tiles: 80 x 80 inside the 84-unit cell, so neighbours keep a small gap.
    for (int i = 0; i < 6; ++i)
    {
        // One index picks both the colour name in the path and the shape that is drawn, so the
        // name table and the drawing functions must keep the same order. Each painter holds its
        // own copy of the index and doesn't depend on the loop variable.
        cat.Image(kImg + "blocks/block_" + kColorNames[i] + ".png", 80, 80, "board tile, 84-unit cell",
                  [i](Canvas& c) { DrawTileShape(c, i, 40, 40, 74); });
        cat.Image(kImg + "bombs/bomb_" + kColorNames[i] + ".png", 80, 80, "regular bomb, 84-unit cell",
                  [i](Canvas& c)
                  {
                      // The last argument separates the kinds of bomb: 0 here, 1 for the black one
                      // and 2 for the striped one.
                      DrawBomb(c, 38, 42, 36, TileColor(i), 0);
                      DrawTileEmblem(c, i, 20, 62, 18);
                  });
    }
    cat.Image(kImg + "blocks/block_black.png", 80, 80, "black block, 84-unit cell",
              [](Canvas& c)
              {
                  GlossyPanel(c, 5, 5, 70, 70, 16, Hex(0x30323e), 3.5);
                  cairo_t* cr = c.cr();
                  // Cracks: a served letter that did not fit the phrase.
                  Stroke(
                      cr,
                      [](cairo_t* p)
                      {
                          // Each move_to lifts the pen: the first crack runs down three points,
                          // the second starts again at its bend (32, 30) as a branch, and the
                          // third stands alone at the lower right.
                          cairo_move_to(p, 22, 14);
                          cairo_line_to(p, 32, 30);
                          cairo_line_to(p, 26, 42);
                          cairo_move_to(p, 32, 30);
                          cairo_line_to(p, 46, 34);
                          cairo_move_to(p, 58, 62);
                          cairo_line_to(p, 50, 52);
                          cairo_line_to(p, 56, 44);
                      },
                      2.2, Hex(0x6b6f82));
              });
    // Drawn in white because a tint multiplies the picture's colours: white takes on the tint
    // itself, while any other base would shift it.
    cat.Image(kImg + "blocks/block_white.png", 80, 80, "phrase letter tile (tinted), 80-unit slot",
              [](Canvas& c) { GlossyPanel(c, 3, 3, 74, 74, 16, Hex(0xffffff), 3); });
    cat.Image(kImg + "blocks/block_window.png", 80, 80, "empty phrase slot, 80-unit pitch",
              [](Canvas& c)
              {
                  cairo_t* cr = c.cr();
                  PathFn p = [](cairo_t* x) { PathRoundRect(x, 5, 5, 70, 70, 15); };
                  FillVGrad(cr, p, 5, 75, Hex(0x1c2a66, 0.85), Hex(0x30458f, 0.85));
                  // Inner shadow at the top: the slot reads as a hollow waiting for its letter.
                  cairo_save(cr);
                  cairo_new_path(cr);
                  p(cr);
                  // The clip hides the part of the shadow outside the slot. The shadow's outline
                  // lies 3 units lower than the slot, so its bottom edge at y 78, 5 wide, starts
                  // at 75.5, just past the slot's end at 75, while the top edge stays visible.
                  cairo_clip(cr);
                  Stroke(
                      cr, [](cairo_t* x) { PathRoundRect(x, 5, 8, 70, 70, 15); }, 5, Hex(0x000000, 0.35));
                  // The clip must be gone before the border is drawn, or the outer half of its 2.5
                  // units would be cut off.
                  cairo_restore(cr);
                  Stroke(cr, p, 2.5, Hex(0xaec4ff, 0.8));
              });
    cat.Image(kImg + "bombs/bomb_black.png", 80, 80, "black bomb, 84-unit cell",
              [](Canvas& c) { DrawBomb(c, 38, 42, 36, Hex(0x2a2d3a), 1); });
    cat.Image(kImg + "bombs/bomb_rainbow.png", 80, 80, "striped bomb, 84-unit cell",
              [](Canvas& c) { DrawBomb(c, 38, 42, 36, pal::kWhite, 2); });
    // Makes 52 pictures, a white and a dark one per letter. Paths carry the lower-case letter,
    // while the painter draws the capital.
    for (char l = 'a'; l <= 'z'; ++l)
    {
        cat.Image(kImg + "letters/letter_white_" + std::string(1, l) + ".png", 80, 80, "letter over a tile",
                  [l](Canvas& c) { LetterPainter(c, l, true); });
        cat.Image(kImg + "letters/letter_black_" + std::string(1, l) + ".png", 80, 80,
                  "letter on a white tile", [l](Canvas& c) { LetterPainter(c, l, false); });
    }

    // Board frame pieces, one 84-unit cell each, drawn at opacity 192 by the game.
    struct Piece
    {
        // One row of the frame table. The flags mark the sides on the board's outer edge, and
        // inner is the corner code that BoardPiece takes, with 0 for none.
        const char* name;
        bool L, R, U, D;
        int inner;
    };
    // Corners set two neighbouring flags, edges one, and the plain cell none. Inner corners set no
    // flag either, since all their sides touch other cells; they differ only by their code.
    const Piece pieces[] = {
        {"board_background.png", false, false, false, false, 0},
        {"board_background_corner_top_left.png", true, false, true, false, 0},
        {"board_background_corner_top_right.png", false, true, true, false, 0},
        {"board_background_corner_bottom_left.png", true, false, false, true, 0},
        {"board_background_corner_bottom_right.png", false, true, false, true, 0},
        {"board_background_edge_bottom.png", false, false, false, true, 0},
        {"board_background_edge_left.png", true, false, false, false, 0},
        {"board_background_edge_right.png", false, true, false, false, 0},
        {"board_background_edge_top.png", false, false, true, false, 0},
        {"board_background_inner_corner_top_left.png", false, false, false, false, 1},
        {"board_background_inner_corner_top_right.png", false, false, false, false, 2},
        {"board_background_inner_corner_bottom_left.png", false, false, false, false, 3},
        {"board_background_inner_corner_bottom_right.png", false, false, false, false, 4},
    };
    cat.Image(kImg + "board_cursor.png", 92, 92, "keyboard cursor over a cell",
              [](Canvas& c) { BoardCursor(c, false); });
    cat.Image(kImg + "board_cursor_picked.png", 116, 116, "keyboard cursor over a picked tile",
              [](Canvas& c) { BoardCursor(c, true); });
    // The row is copied into the painter because the table is local to this function and is gone
    // once it returns.
    for (const Piece& p : pieces)
        cat.Image(kImg + "board/" + p.name, 84, 84, "board frame piece, one cell",
                  [p](Canvas& c) { BoardPiece(c, p.L, p.R, p.U, p.D, p.inner); });

    cat.Image(kImg + "game_background_back.png", 768, 1024, "full screen, behind the clouds",
              [](Canvas& c)
              {
                  DrawSkyGradient(c, 0, 1024, Hex(0x4fb4ff), Hex(0xc8f0ff));
                  // Sun glow in the upper right.
                  FillRadial(
                      c.cr(), [](cairo_t* p) { cairo_rectangle(p, 0, 0, 768, 1024); }, 640, 120, 420,
                      Hex(0xfff8d0, 0.8), Hex(0xfff8d0, 0));
              });
    cat.Image(kImg + "game_background_fore.png", 768, 1024, "full screen, in front of the clouds",
              [](Canvas& c)
              {
                  // Hills and a meadow at the bottom; the sky stays clear so the clouds show.
                  DrawHills(c, 700, 50, 0.4, Hex(0x9be27a), Hex(0x4fae4a), 1);
                  // The ranges go from back to front: each one starts 100 units lower than the
                  // last and covers its foot.
                  DrawHills(c, 800, 40, 2.0, Hex(0x7fd35a), Hex(0x3b9a3e), 3);
                  DrawHills(c, 900, 30, 4.1, Hex(0x68c24c), Hex(0x2f8a36), 5);
                  cairo_t* cr = c.cr();
                  // Flowers along the meadow.
                  for (int i = 0; i < 26; ++i)
                  {
                      // The positions are scattered by arithmetic, not by random numbers, so each
                      // run gives the same picture. Flower 4 lands at x 14 + 118 + 7 = 139 and y
                      // 960 + 148 % 50 = 1008. The last one, at x 758.5, reaches 767.5 with its
                      // petals and just fits the 768-unit width; check this before changing the
                      // count or the step.
                      double x = 14 + i * 29.5 + (i % 3) * 7, y = 960 + (i * 37 % 50);
                      const unsigned cols[4] = {0xffffff, 0xffd01f, 0xff7eb6, 0xa7c8ff};
                      for (int k = 0; k < 5; ++k)
                      {
                          // Five petals stand 72 degrees apart, 5 units from the centre. With a
                          // radius of 4 they overlap but leave a small hole in the middle, which
                          // the heart drawn afterwards covers.
                          double a = k * 2 * M_PI / 5;
                          cairo_new_path(cr);
                          PathCircle(cr, x + std::cos(a) * 5, y + std::sin(a) * 5, 4);
                          SetColor(cr, Hex(cols[i % 4]));
                          cairo_fill(cr);
                      }
                      cairo_new_path(cr);
                      PathCircle(cr, x, y, 3);
                      SetColor(cr, Hex(0xffa800));
                      cairo_fill(cr);
                  }
              });
    cat.Image(kImg + "menu_background_cloud.png", 420, 300, "cloud, drawn at 0.2 to 1.0 scale",
              [](Canvas& c) { DrawCloud(c, 210, 146, 380); });

    // Top bar (design y 0..88).
    cat.Image(kImg + "dash_nobars.png", 576, 84, "counter frame at (104, 4)", TopBarFrame);
    // One unit of width is enough, because the colour changes only from top to bottom and
    // stretching sideways can't distort it.
    cat.Image(kImg + "dash_pointbar_back.png", 1, 24, "point bar background, stretched to 346",
              [](Canvas& c) { DrawSkyGradient(c, 0, 24, Hex(0x0d1640), Hex(0x27387a)); });
    cat.Image(kImg + "dash_pointbar_color.png", 1, 24, "point bar fill, stretched with the score",
              [](Canvas& c)
              {
                  cairo_t* cr = c.cr();
                  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 24);
                  cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.95, 0.55);
                  // The middle stop sits at 0.45 * 24 = 10.8, so the pale shine fills a little
                  // less than the upper half.
                  cairo_pattern_add_color_stop_rgb(p, 0.45, 1.0, 0.78, 0.1);
                  cairo_pattern_add_color_stop_rgb(p, 1, 0.93, 0.45, 0.0);
                  cairo_set_source(cr, p);
                  cairo_paint(cr);
                  cairo_pattern_destroy(p);
              });
    for (int i = 1; i <= 3; ++i)
    {
        // The radii are 17, 19 and 21, so later stars are larger. The last leaves 1 unit around it
        // on the 44-unit canvas; a bigger step would cut its points.
        double r = 15 + i * 2;
        int size = 44;
        // Dark and light versions share centre and radius, so swapping one for the other doesn't
        // move or resize the star.
        cat.Image(kImg + "dash_star_" + std::to_string(i) + "_dark.png", size, size,
                  "star mark, hangs from y 32", [r](Canvas& c) { DrawStar(c, 22, 22, r, false); });
        cat.Image(kImg + "dash_star_" + std::to_string(i) + "_light.png", size, size,
                  "star mark, hangs from y 32", [r](Canvas& c) { DrawStar(c, 22, 22, r, true); });
    }
    cat.Image(kImg + "dash_booster_window.png", 88, 88, "booster corner at (680, 0)",
              [](Canvas& c)
              {
                  GlossyPanel(c, 3, 3, 82, 80, 20, Hex(0x3b5bc2), 4);
                  cairo_t* cr = c.cr();
                  PathFn well = [](cairo_t* p) { PathCircle(p, 44, 42, 30); };
                  // The gradient runs from 12 to 72, exactly the circle's extent (42 - 30 to 42 +
                  // 30), so both end colours are reached.
                  FillVGrad(cr, well, 12, 72, Hex(0x1c2f78), Hex(0x2a43a0));
                  Stroke(cr, well, 2, WithAlpha(pal::kWhite, 0.3));
                  // The empty slot says what comes here: a pale bolt that the booster earned by
                  // the meter covers once it is ready.
                  PathFn bolt = [](cairo_t* p)
                  {
                      // The points run clockwise or anticlockwise round a single closed zigzag,
                      // from y 18 to 66, the same span as the gradient that fills it.
                      cairo_move_to(p, 50, 18);
                      cairo_line_to(p, 32, 45);
                      cairo_line_to(p, 43, 45);
                      cairo_line_to(p, 37, 66);
                      cairo_line_to(p, 57, 37);
                      cairo_line_to(p, 46, 37);
                      cairo_close_path(p);
                  };
                  FillVGrad(cr, bolt, 18, 66, Hex(0xfff3b0, 0.75), Hex(0xffc703, 0.6));
                  Stroke(cr, bolt, 2, WithAlpha(Hex(0x16265e), 0.6));
                  TextStyle st;
                  st.face = Face::Condensed;
                  st.size = 13;
                  st.fill = Hex(0xdfe8ff);
                  DrawText(c, "BOOST", 44, 76, st);
              });
    // The index chooses both the key in the path and the icon, so the key table must stay in the
    // order DrawBoosterIcon expects.
    for (int t = 0; t < 6; ++t)
    {
        cat.Image(kImg + "dash_booster_" + std::string(kBoosterKeys[t]) + ".png", 84, 84,
                  "booster picture: top bar (716, 44) and store rows",
                  [t](Canvas& c) { DrawBoosterIcon(c, t, 42, 42, 76); });
        // Button names are given without ".png", unlike the Image paths.
        cat.Button(kImg + "buttons/btn_booster_" + std::string(kBoosterKeys[t]), 88, 88,
                   "free-booster button at the top-right corner",
                   [t](Canvas& c)
                   {
                       GlossyPanel(c, 3, 3, 82, 80, 22, Hex(0xffb21f), 4);
                       // The icon is 62 here instead of 76, so that it stays inside the 82 by 80
                       // panel and leaves an orange margin.
                       DrawBoosterIcon(c, t, 44, 42, 62);
                   });
    }
    cat.Button(kImg + "buttons/btn_menu_dash", 104, 88, "menu button at the top-left corner",
               [](Canvas& c)
               {
                   GlossyPanel(c, 3, 3, 98, 80, 22, Hex(0x2fbf4f), 4);
                   for (int i = 0; i < 3; ++i)
                       Stroke(
                           c.cr(),
                           [i](cairo_t* p)
                           {
                               // The bars lie at y 28, 43 and 58. The middle one falls on the
                               // panel's centre, 3 + 40 = 43, and with 8 units of thickness the
                               // gaps are 7.
                               cairo_move_to(p, 32, 28 + i * 15);
                               cairo_line_to(p, 72, 28 + i * 15);
                           },
                           8, pal::kWhite);
               });
    cat.Button(kImg + "buttons/btn_booster_cancel", 104, 88, "cancel booster, top-left corner",
               [](Canvas& c)
               {
                   GlossyPanel(c, 3, 3, 98, 80, 22, Hex(0xe8323c), 4);
                   Stroke(
                       c.cr(),
                       [](cairo_t* p)
                       {
                           // Two separate diagonals of a 32-unit square centred at (52, 42); 52 is
                           // half the button's width.
                           cairo_move_to(p, 36, 26);
                           cairo_line_to(p, 68, 58);
                           cairo_move_to(p, 68, 26);
                           cairo_line_to(p, 36, 58);
                       },
                       11, pal::kWhite);
               });
    cat.Button(kImg + "buttons/btn_booster_activate", 88, 88, "use booster, top-right corner",
               [](Canvas& c)
               {
                   GlossyPanel(c, 3, 3, 82, 80, 22, Hex(0x2fbf4f), 4);
                   DrawCheck(c, 44, 42, 50, pal::kWhite);
               });
    cat.Image(kImg + "window_category_box.png", 720, 168, "phrase box at (24, 852)",
              [](Canvas& c)
              {
                  GlossyPanel(c, 4, 4, 712, 158, 30, Hex(0x6a46d6), 5);
                  cairo_t* cr = c.cr();
                  // The inner field leaves 32 units of the purple panel above it and 10 below. Its
                  // fill is translucent, so the purple still shows through and colours it.
                  PathFn in = [](cairo_t* p) { PathRoundRect(p, 18, 36, 684, 116, 20); };
                  FillVGrad(cr, in, 36, 152, Hex(0x2b1a6e, 0.55), Hex(0x4a2fa6, 0.45));
                  Stroke(cr, in, 2, WithAlpha(pal::kWhite, 0.25));
              });
}

} // namespace ag
