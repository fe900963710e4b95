// Screen previews: a few screens put together from the generated files with the game's own
// layout numbers, written beside the contact sheets so the art can be judged in place.
#include "Catalog.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace ag
{

namespace
{

// Gathers one screen on a 768 x 1024 canvas. Put and Dim paint straight onto it, so the call order
// is the stacking order, back to front. Loaded pictures stay in a cache until the composer goes,
// so a picture used many times is decoded once.
class Composer
{
public:
    Composer(const std::string& root) : m_root(root), m_c(768, 1024) {}
    ~Composer()
    {
        // An entry can be null for a picture that failed to load; cairo_surface_destroy ignores
        // null.
        for (auto& [k, s] : m_cache)
            cairo_surface_destroy(s);
    }
    Canvas& canvas() { return m_c; }
    // Draws a picture with its anchor (engine convention: y up) at design point (x, y).
    void Put(const std::string& rel, double x, double y, double ax, double ay, double sx = 1, double sy = 1,
             double alpha = 1, double rotDeg = 0)
    {
        // A missing picture is skipped, so the rest of the screen still gets drawn and the gap
        // shows in the preview.
        cairo_surface_t* s = Load(rel);
        if (!s)
            return;
        int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        cairo_t* cr = m_c.cr();
        cairo_save(cr);
        // Cairo applies the last transform to the points first: the picture is scaled about its
        // anchor, turned about it, and only then moved to (x, y). A negative sx therefore mirrors
        // it in place, and a positive rotDeg turns it clockwise because y runs down here.
        cairo_translate(cr, x, y);
        cairo_rotate(cr, rotDeg * M_PI / 180);
        cairo_scale(cr, sx, sy);
        // Shifts the picture so that its anchor falls on the origin. The anchor's y counts from
        // the bottom, hence 1 - ay: with ay = 1 the top edge sits at y, with ay = 0 the bottom
        // edge does, which is how a button put at y = 1024 rests on the lower border.
        cairo_set_source_surface(cr, s, -ax * w, -(1 - ay) * h);
        // The filter belongs to the pattern made by the call above, so it has to be set after the
        // source and again for each picture.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    }
    // Darkens whatever is already on the canvas, so it goes after the backdrop and before the
    // popup that should stay bright.
    void Dim(double alpha)
    {
        cairo_set_source_rgba(m_c.cr(), 0, 0, 0, alpha);
        cairo_paint(m_c.cr());
    }
    void Save(const std::string& path) { m_c.SavePng(path); }

private:
    cairo_surface_t* Load(const std::string& rel)
    {
        // Looks by relative name; a null entry counts as found, so a missing picture is tried and
        // reported once per composer rather than at each use.
        auto it = m_cache.find(rel);
        if (it != m_cache.end())
            return it->second;
        cairo_surface_t* s = cairo_image_surface_create_from_png((m_root + "/images/hi/" + rel).c_str());
        // Cairo hands back an error surface rather than null when reading fails, so the status has
        // to be asked. That surface is released here and null takes its place in the cache.
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
        {
            std::fprintf(stderr, "preview: missing %s\n", rel.c_str());
            cairo_surface_destroy(s);
            s = nullptr;
        }
        // The cache takes over the reference; callers of Load must not destroy what they get.
        m_cache[rel] = s;
        return s;
    }
    std::string m_root;
    Canvas m_c;
    std::map<std::string, cairo_surface_t*> m_cache;
};

// One-style shortcut for the short numbers and titles: display face, a 2 pixel shadow and no
// outline. The point is the centre of the text in canvas coordinates, y down.
void Label(Canvas& c, const std::string& text, double x, double y, double size,
           const Color& col = pal::kWhite)
{
    TextStyle st;
    st.face = Face::Display;
    st.size = size;
    st.fill = col;
    st.shadowDy = 2;
    DrawText(c, text, x, y, st);
}

// Paints the board screen in layers: backdrop with clouds, board tiles, blocks with letters, top
// bar, then the phrase box. The board needs two full passes because blocks must lie over the
// finished background.
void GameScreen(const std::string& root, const std::string& out)
{
    Composer p(root);
    p.Put("game_background_back.png", 0, 0, 0, 1);
    p.Put("menu_background_cloud.png", 339, 120, 0.5, 0.5, 0.2, 0.2);
    // The negative x scale flips the cloud, so the same picture does not look repeated.
    p.Put("menu_background_cloud.png", 240, 137, 0.5, 0.5, -0.4, 0.4);
    p.Put("menu_background_cloud.png", 152, 220, 0.5, 0.5, 0.6, 0.6);
    p.Put("game_background_fore.png", 0, 0, 0, 1);
    // A layout with a notch, to show corners and inner corners.
    auto open = [](int x, int y)
    {
        // Cells outside the 9 x 9 grid count as closed, which lets the neighbour tests below run
        // at the rim without bounds checks of their own.
        if (x < 0 || y < 0 || x > 8 || y > 8)
            return false;
        // Leaves out the four corner cells, so 77 of the 81 cells are open.
        if ((x == 0 || x == 8) && (y == 0 || y == 8))
            return false;
        return true;
    };
    // The order is fixed by the index k chosen below: 0 plain, 1 to 4 outer corners, 5 to 8 edges,
    // 9 to 12 inner corners.
    const char* pieces[13] = {
        "board_background.png",
        "board_background_corner_top_left.png",
        "board_background_corner_top_right.png",
        "board_background_corner_bottom_left.png",
        "board_background_corner_bottom_right.png",
        "board_background_edge_bottom.png",
        "board_background_edge_left.png",
        "board_background_edge_right.png",
        "board_background_edge_top.png",
        "board_background_inner_corner_top_left.png",
        "board_background_inner_corner_top_right.png",
        "board_background_inner_corner_bottom_left.png",
        "board_background_inner_corner_bottom_right.png",
    };
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
        {
            if (!open(x, y))
                continue;
            // Rows count downwards, so U is y - 1 and D is y + 1.
            bool L = open(x - 1, y), R = open(x + 1, y), U = open(x, y - 1), D = open(x, y + 1);
            // Stays 0, the plain middle, when no case fits. Cell (1, 0) has nothing to its left or
            // above it and gets 1, the top left corner; cell (4, 0) lacks only the cell above and
            // gets 8, the top edge.
            int k = 0;
            if (!L && !U && R && D)
                k = 1;
            else if (!R && !U && L && D)
                k = 2;
            else if (!L && !D && U && R)
                k = 3;
            else if (!R && !D && L && U)
                k = 4;
            else if (L && U && R && !D)
                k = 5;
            else if (!L && U && R && D)
                k = 6;
            else if (L && U && D && !R)
                k = 7;
            else if (L && R && D && !U)
                k = 8;
            else if (L && R && U && D)
            {
                // With all four sides open only a diagonal can be closed. Cell (1, 1) touches the
                // missing (0, 0) and gets 9, cell (7, 7) touches (8, 8) and gets 12. The first
                // closed diagonal wins, which is enough here since no cell has two.
                if (!open(x - 1, y - 1))
                    k = 9;
                else if (!open(x + 1, y - 1))
                    k = 10;
                else if (!open(x - 1, y + 1))
                    k = 11;
                else if (!open(x + 1, y + 1))
                    k = 12;
            }
            // Cells are 84 apart and placed by their centres: columns run from 48 to 720, leaving
            // the same 48 on both sides of the 768 wide canvas. The opacity of about 0.75 lets the
            // backdrop show through.
            p.Put(std::string("board/") + pieces[k], 4 + 84 * x + 44, 90 + 84 * y + 44, 0.5, 0.5, 1, 1,
                  192 / 255.0);
        }
    const char* colors[6] = {"blue", "green", "orange", "pink", "red", "yellow"};
    // A fixed start makes the board come out the same on each run, so two previews differ only
    // where the art does.
    unsigned seed = 7;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
        {
            if (!open(x, y))
                continue;
            // Advances once per open cell, with unsigned arithmetic that wraps by definition.
            // Colour, letter chance and letter are cut from different bits of the one value. The
            // first open cell, (1, 0), gets 3429651764: its upper half 52332 modulo 6 is 0, so
            // blue, and the two bits tested for a letter are 1, so none.
            seed = seed * 1103515245u + 12345u;
            int k = (seed >> 16) % 6;
            double cx = 4 + 84 * x + 44, cy = 90 + 84 * y + 44;
            std::string pic = std::string("blocks/block_") + colors[k] + ".png";
            // Four chosen cells swap the plain block for a special one. The random step has been
            // taken already, so changing these spots leaves the other cells as they were.
            if (x == 4 && y == 3)
                pic = "bombs/bomb_rainbow.png";
            if (x == 2 && y == 6)
                pic = std::string("bombs/bomb_") + colors[k] + ".png";
            if (x == 6 && y == 1)
                pic = "bombs/bomb_black.png";
            if (x == 7 && y == 5)
                pic = "blocks/block_black.png";
            p.Put(pic, cx, cy, 0.5, 0.5);
            // About one cell in four carries a letter, drawn over the block at the same centre.
            if (((seed >> 8) & 3) == 0)
            {
                char l = static_cast<char>('a' + (seed >> 20) % 26);
                p.Put(std::string("letters/letter_white_") + l + ".png", cx, cy, 0.5, 0.5);
            }
        }
    // Top bar.
    p.Put("dash_booster_window.png", 680, 0, 0, 1);
    p.Put("dash_booster_cannon.png", 716, 44, 0.5, 0.5);
    // Both bars are stretched sideways only, from the same left end. The back goes first; if the
    // two pictures are equally wide, the colour covers 200 / 346 of it, about 58 percent.
    p.Put("dash_pointbar_back.png", 314, 30, 0, 1, 346, 1);
    p.Put("dash_pointbar_color.png", 314, 30, 0, 1, 200, 1);
    p.Put("dash_nobars.png", 104, 4, 0, 1);
    p.Put("dash_star_1_light.png", 383, 32, 0.5, 1);
    p.Put("dash_star_2_dark.png", 487, 32, 0.5, 1);
    p.Put("dash_star_3_dark.png", 653, 32, 0.5, 1);
    p.Put("buttons/btn_menu_dash_up.png", 0, 0, 0, 1);
    Label(p.canvas(), "1/3", 154, 47, 34);
    Label(p.canvas(), "18", 254, 47, 34);
    Label(p.canvas(), "2450", 570, 47, 34);
    // Phrase box with slots for "GOOD LUCK".
    p.Put("window_category_box.png", 24, 852, 0, 1);
    Label(p.canvas(), "Phrases - Level 3", 384, 872, 26);
    const char* phrase = "GOOD LUCK";
    // Must match the length of the phrase with its space, since the loop and the centring both
    // rely on it.
    int n = 9;
    for (int j = 0; j < n; ++j)
    {
        if (phrase[j] == ' ')
            continue;
        // Centres the row on x = 384: nine slots 80 apart run from 64 to 704, with the space at j
        // = 4 in the very middle. All slots share y = 934.
        double x = 80 * j + 384 - 40 * (n - 1), y = 852 + 82;
        p.Put("blocks/block_window.png", x, y, 0.5, 0.5);
        // Only O and C count as found, so three of the eight slots show a white block with a
        // letter and the others stay empty windows.
        if (phrase[j] == 'O' || phrase[j] == 'C')
        {
            p.Put("blocks/block_white.png", x, y, 0.5, 0.5);
            p.Put(std::string("letters/letter_black_") + static_cast<char>(phrase[j] - 'A' + 'a') + ".png", x,
                  y, 0.5, 0.5);
        }
    }
    p.Save(out);
}

// Shows the out-of-moves popup over a dimmed empty board. Pictures go through box, which flips y
// and keeps the anchor, while text calls do the same flip by hand with 1024 - y.
void PopupScreen(const std::string& root, const std::string& out)
{
    Composer p(root);
    p.Put("game_background_back.png", 0, 0, 0, 1);
    p.Put("game_background_fore.png", 0, 0, 0, 1);
    p.Dim(160 / 255.0);
    // Out-of-moves popup, box units converted: design y = 1024 - box y.
    auto box = [&](const std::string& pic, double x, double y, double ax, double ay)
    { p.Put(pic, x, 1024 - y, ax, ay); };
    box("window_purple_large.png", 384, 512, 0.5, 0.5);
    box("window_text_out_of_moves.png", 384, 760, 0.5, 1);
    // Box y 1015 becomes canvas y 9, and the anchor at the top left hangs the picture down from
    // there.
    box("window_owl_sad.png", 270, 1015, 0, 1);
    box("window_your_coins.png", 384, 404, 0.5, 0.5);
    box("buttons/btn_buy_coins_up.png", 364, 332, 0, 1);
    box("buttons/btn_restart_up.png", 224, 276, 0.5, 0.5);
    box("buttons/btn_x_up.png", 593, 862, 0, 1);
    // Fields not set here keep the defaults of TextStyle: white fill, no outline, no shrinking to
    // a width.
    TextStyle st;
    st.face = Face::Condensed;
    st.size = 30;
    st.shadowDy = 2;
    DrawText(p.canvas(), "Puzzle not solved. Use a life to\nretry or buy 5 moves and play on.", 384,
             1024 - 528, st);
    // Both numbers come after the window and button pictures they sit on, otherwise those would
    // cover them.
    Label(p.canvas(), "125", 405, 1024 - 386, 40, pal::kGold);
    Label(p.canvas(), "10", 536, 1024 - 274, 56);
    p.Save(out);
}

// Stacks the title screen from the sky forward; the distant clouds come before the ground layers
// so that these can overlap them.
void TitleScreen(const std::string& root, const std::string& out)
{
    Composer p(root);
    p.Put("menu_background_sky.png", 384, 315, 0.5, 0.5);
    p.Put("menu_background_cloud.png", 339, 467, 0.5, 0.5);
    p.Put("menu_background_cloud.png", 240, 137, 0.5, 0.5, 0.6, 0.6);
    p.Put("menu_background_3.png", 384, 647, 0.5, 0.5);
    p.Put("menu_background_2.png", 384, 662, 0.5, 0.5);
    // Drawn before the body so that its root is covered. The anchor is the top right corner, so
    // the negative angle swings the wing counter-clockwise about (524, 706).
    p.Put("menu_background_1_wing.png", 524, 706, 1, 1, 1, 1, 1, -20);
    p.Put("menu_background_1.png", 384, 551, 0.5, 0.5);
    p.Put("tilequill_logo.png", 384, 165, 0.5, 0.5);
    p.Put("buttons/btn_play_large_up.png", 384, 456, 0.5, 0.5);
    p.Put("buttons/btn_menu_up.png", 0, 1024, 0, 0);
    p.Save(out);
}

// Lays out one page of four category buttons, the first one open with its progress and the other
// three locked.
void CategoryScreen(const std::string& root, const std::string& out)
{
    Composer p(root);
    p.Put("game_background_back.png", 0, 0, 0, 1);
    p.Put("game_background_fore.png", 0, 0, 0, 1);
    const char* names[4] = {"btn_category_actors", "btn_category_athletes", "btn_category_books",
                            "btn_category_events"};
    const double xs[4] = {240, 528, 240, 528}, ys[4] = {224, 224, 640, 640};
    for (int i = 0; i < 4; ++i)
    {
        p.Put(std::string("buttons/") + names[i] + "_up.png", xs[i], ys[i], 0.5, 0.5);
        // Children in the button's own units (y up from its bottom-left): 256 x 368.
        double bx = xs[i] - 128, by = ys[i] + 184;
        if (i == 0)
        {
            Label(p.canvas(), "3/60", bx + 202, by - 130, 26);
            p.Put("starburst_new_category.png", bx + 52, by - 150, 0.5, 0.5);
        }
        else
        {
            // Same height above the button's bottom as the starburst, but on the right side.
            p.Put("lock_icon.png", bx + 192, by - 150, 0.5, 0.5);
        }
    }
    p.Put("buttons/btn_arrow_left_disabled.png", 64, 416, 0.5, 0.5);
    p.Put("buttons/btn_arrow_right_up.png", 704, 416, 0.5, 0.5);
    p.Put("buttons/btn_daily_challenge_empty.png", 640, 924, 0.5, 0.5);
    p.Put("buttons/btn_menu_up.png", 0, 1024, 0, 0);
    p.Save(out);
}

// Draws the top of a tall map with its level marks, then lays the status bar over both.
void MapScreen(const std::string& root, const std::string& out)
{
    Composer p(root);
    p.Put("maps/map_screen_phrases_1.png", 0, 0, 0, 1);
    // Level centres in order of play, from the lowest upwards. Their y values lie 1024 below the
    // canvas coordinates used for drawing.
    const int pts[15][2] = {{68, 1869},  {188, 1842}, {304, 1810}, {420, 1769}, {524, 1716},
                            {604, 1646}, {609, 1547}, {536, 1469}, {445, 1412}, {340, 1360},
                            {246, 1306}, {165, 1233}, {150, 1128}, {241, 1056}, {350, 1003}};
    const char* cols[5] = {"red", "orange", "green", "blue", "pink"};
    for (int i = 0; i < 15; ++i)
    {
        // The first level, 1869, lands at y = 845; the last, 1003, at -21, so its centre is above
        // the canvas and cairo clips what sticks out.
        double x = pts[i][0], y = pts[i][1] - 1024;
        // The first six levels are unlocked. There are five colours, so the index wraps and level
        // 6 is red again.
        if (i < 6)
        {
            p.Put(std::string("buttons/btn_level_unlocked_") + cols[i % 5] + "_up.png", x, y, 0.5, 0.5);
            Label(p.canvas(), std::to_string(i + 1), x, y - 6, 22);
            // Level 6 is the current one and has no stars yet; level 3 shows a partial rating so
            // that both star pictures appear.
            if (i < 5)
                p.Put(i == 2 ? "map_level_stars_2_33.png" : "map_level_stars_3.png", x, y + 20, 0.5, 0.5);
        }
        else
        {
            p.Put("buttons/btn_level_dot_locked.png", x, y, 0.5, 0.5);
        }
    }
    // Comes after the marks because the topmost ones reach into the bar's area.
    p.Put("map_dash.png", 0, 0, 0, 1);
    p.Put("buttons/btn_add_up.png", 447, 48, 0.5, 0.5);
    Label(p.canvas(), "125", 118, 48, 26);
    Label(p.canvas(), "4", 286, 34, 26);
    Label(p.canvas(), "12:30", 376, 48, 26);
    Label(p.canvas(), "12,400", 640, 48, 26);
    p.Put("buttons/btn_menu_up.png", 0, 1024, 0, 0);
    p.Save(out);
}

// The menu rollout as the player sees it once the game layer has slid 680 units right.
void RolloutScreen(const std::string& root, const std::string& out, bool store)
{
    // With store false this is the plain menu; with store true the same menu is dimmed and the
    // booster shop is put on top.
    Composer p(root);
    // Pushed right by 680, so only the leftmost 88 columns of the backdrop remain in view.
    p.Put("game_background_back.png", 680, 0, 0, 1);
    p.Put("menu_rollout_background.png", 0, 0, 0, 1);
    p.Put("menu_rollout_background_front.png", 0, 0, 0, 1, 1, 1, 1);
    p.Put("tilequill_logo.png", 73, 0, 0, 1, 0.6666666, 0.6666666);
    p.Put("menu_rollout_owl.png", 0, 1024, 0, 0);
    p.Put("menu_rollout_coin_window.png", 298, 990, 0, 0);
    const char* round[4] = {"btn_home", "btn_help", "btn_music_on", "btn_sound_on"};
    for (int i = 0; i < 4; ++i)
        p.Put(std::string("buttons/") + round[i] + "_up.png", 69 + 144 * i, 216, 0, 1);
    // Top left corners, matched by index with the keys below. They form two rows of three, but not
    // in reading order: the bomb at index 0 sits at the right of the upper row.
    const int pos[6][2] = {{483, 352}, {67, 516}, {483, 516}, {67, 352}, {275, 352}, {275, 516}};
    const char* keys[6] = {"bomb", "cannon", "dynamite", "hammer", "mallet", "quad_cannon"};
    for (int t = 0; t < 6; ++t)
    {
        p.Put(std::string("buttons/btn_menu_booster_") + keys[t] + "_up.png", pos[t][0], pos[t][1], 0, 1);
        // Badge at (-20, 140) in the button's own units, y up from its bottom-left (152 high).
        double bx = pos[t][0], by = pos[t][1] + 152;
        // The button hangs from its top left corner, so its bottom is 152 lower. The bomb's badge
        // then lands at (463, 364). Index 2, the dynamite, stands for a booster the player has run
        // out of: it gets the add badge and no count.
        p.Put(t == 2 ? "booster_number_add.png" : "booster_number_blank.png", bx - 20, by - 140, 0, 1);
        if (t != 2)
            Label(p.canvas(), std::to_string(t + 1), bx + 6, by - 114, 24, Hex(0xffff00));
    }
    Label(p.canvas(), "125", 530, 820, 56, pal::kGold);
    if (store)
    {
        // Dims the whole menu, labels included, so it has to follow everything above.
        p.Dim(192 / 255.0);
        auto box = [&](const std::string& pic, double x, double y, double ax, double ay)
        { p.Put(pic, x, 1024 - y, ax, ay); };
        box("window_booster_store.png", 384, 512, 0.5, 0.5);
        TextStyle st;
        st.face = Face::Condensed;
        st.size = 32;
        st.shadowDy = 2;
        DrawText(p.canvas(), "CANNON", 384, 1024 - 840, st);
        DrawText(p.canvas(), "Use a cannon to remove an\nentire column of tiles!", 384, 1024 - 774, st);
        Label(p.canvas(), "125", 506, 1024 - 620, 56, pal::kGold);
        const int qty[4] = {1, 3, 6, 12}, price[4] = {16, 46, 87, 166};
        for (int k = 0; k < 4; ++k)
        {
            // Rows go down by 120 in box units, 490 to 130, which is 534 to 894 on the canvas.
            // Pictures take y through box; the labels flip it themselves.
            double y = 490 - 120 * k;
            box("dash_booster_cannon.png", 161, y, 0, 0.5);
            box("buttons/btn_buy_coins_up.png", 492, y, 0.5, 0.5);
            Label(p.canvas(), "x" + std::to_string(qty[k]), 300, 1024 - y, 40);
            Label(p.canvas(), std::to_string(price[k]), 532, 1024 - y, 40, pal::kBlack);
        }
        box("buttons/btn_x_up.png", 629, 984, 0.5, 0.5);
    }
    p.Save(out);
}

// Level popup of a started level over the map, and the help overlay over the title screen.
void LevelPopupScreen(const std::string& root, const std::string& out)
{
    // Uses the same flipped coordinates as the other popups. The constant o moves the upper items
    // up by 64 and the play button down by 64, to box y 276.
    Composer p(root);
    p.Put("maps/map_screen_books_2.png", 0, 0, 0, 1);
    p.Dim(160 / 255.0);
    auto box = [&](const std::string& pic, double x, double y, double ax, double ay)
    { p.Put(pic, x, 1024 - y, ax, ay); };
    const int o = 64;
    box("window_purple_large.png", 384, 512, 0.5, 0.5);
    box("stars_1_66.png", 384, o + 772, 0.5, 0.5);
    box("banners/level_text_12.png", 384, o + 662, 0.5, 0.5);
    Label(p.canvas(), "Books", 384, 1024 - (o + 552), 34, pal::kBlack);
    TextStyle st;
    st.face = Face::Condensed;
    st.size = 34;
    st.shadowDy = 3;
    DrawText(p.canvas(), "Solve 1 more puzzle to\ncomplete the level", 384, 1024 - (o + 466), st);
    for (int k = 0; k < 3; ++k)
    {
        // Builds names such as btn_puzzle_check_1_up.png: the first two puzzles are solved, the
        // third is not. The centres are 254, 384 and 514.
        box(std::string("buttons/btn_puzzle_") + (k < 2 ? "check_" : "nocheck_") + std::to_string(k + 1) +
                "_up.png",
            254 + 130 * k, 404, 0.5, 0.5);
        // Only solved puzzles get stars, three for the first and two for the second.
        if (k < 2)
            box(k ? "map_level_stars_2.png" : "map_level_stars_3.png", 254 + 130 * k, 364, 0.5, 0.5);
    }
    box("buttons/btn_play_all_up.png", 384, 340 - o, 0.5, 0.5);
    box("buttons/btn_x_up.png", 632, o + 798, 0.5, 1);
    p.Save(out);
}

void HelpScreen(const std::string& root, const std::string& out)
{
    // The help page picture shares its centre with the gold window and is drawn after it, so the
    // window acts as its frame.
    Composer p(root);
    p.Put("background.png", 0, 0, 0, 1);
    p.Dim(192 / 255.0);
    auto box = [&](const std::string& pic, double x, double y, double ax, double ay)
    { p.Put(pic, x, 1024 - y, ax, ay); };
    box("window_gold.png", 384, 690, 0.5, 0.5);
    box("helpscreen_2.png", 384, 690, 0.5, 0.5);
    box("buttons/btn_arrow_left_up.png", 18, 746, 0, 1);
    box("buttons/btn_arrow_right_up.png", 646, 746, 0, 1);
    box("buttons/btn_x_up.png", 605, 980, 0, 1);
    // The lower window holds the three link buttons, which therefore follow it.
    box("window_gold_small.png", 384, 250, 0.5, 0.5);
    box("buttons/btn_credits_up.png", 256, 154, 0.5, 0.5);
    box("buttons/btn_privacy_up.png", 512, 154, 0.5, 0.5);
    box("buttons/btn_support_up.png", 512, 346, 0.5, 0.5);
    p.Save(out);
}

// Settings overlay (with its back button) over the title screen.
void SettingsScreen(const std::string& root, const std::string& out)
{
    Composer p(root);
    p.Put("menu_background_sky.png", 384, 315, 0.5, 0.5);
    p.Put("menu_background_3.png", 384, 647, 0.5, 0.5);
    p.Put("menu_background_2.png", 384, 662, 0.5, 0.5);
    p.Put("menu_background_1.png", 384, 551, 0.5, 0.5);
    p.Put("tilequill_logo.png", 384, 165, 0.5, 0.5);
    // Everything before this line is the title screen in the background; the wheel and its buttons
    // after it keep full brightness.
    p.Dim(160 / 255.0);
    p.Put("menu_settings_wheel.png", 0, 1024, 0, 0);
    p.Put("buttons/btn_menu_up.png", 0, 1024, 0, 0);
    // These centres are plain canvas coordinates, y down, unlike the flipped ones of the popup
    // screens.
    p.Put("buttons/btn_music_on_up.png", 48, 746, 0.5, 0.5);
    p.Put("buttons/btn_sound_off_up.png", 160, 796, 0.5, 0.5);
    p.Put("buttons/btn_help_up.png", 240, 886, 0.5, 0.5);
    p.Put("buttons/btn_back_up.png", 272, 980, 0.5, 0.5);
    p.Save(out);
}

// Level-complete popup (a category level), the locked-category popup and the quit popup.
void EndPopups(const std::string& root, const std::string& prefix)
{
    // Shared backdrop of the three popups. Each block below owns its composer, so one canvas is
    // released before the next is made, and each has to call this first because its canvas starts
    // empty.
    auto base = [&](Composer& p)
    {
        p.Put("game_background_back.png", 0, 0, 0, 1);
        p.Put("game_background_fore.png", 0, 0, 0, 1);
        p.Dim(160 / 255.0);
    };
    TextStyle st;
    st.face = Face::Condensed;
    st.size = 34;
    st.shadowDy = 3;
    {
        Composer p(root);
        base(p);
        auto box = [&](const std::string& pic, double x, double y) { p.Put(pic, x, 1024 - y, 0.5, 0.5); };
        const int o = 64;
        box("window_purple_large.png", 384, 512);
        box("stars_2_33.png", 384, 836);
        box("banners/level_text_05.png", 384, 726);
        box("window_your_coins.png", 384, 404);
        // The sum gives (405, 638), the same place for the coin count as on the out-of-moves
        // popup, since the coin window is at the same spot.
        Label(p.canvas(), "130", 384 + 21, 1024 - (404 - 18), 40, pal::kGold);
        Label(p.canvas(), "Movies", 384, 1024 - 608, 34, pal::kBlack);
        DrawText(p.canvas(), "Congratulations\nYou earned 2 coins!", 384, 1024 - (o + 466), st);
        box("buttons/btn_share_up.png", 384, 276);
        box("buttons/btn_restart_up.png", 232, 276);
        box("buttons/btn_play_small_up.png", 536, 276);
        p.Save(prefix + "_level_complete.png");
    }
    {
        Composer p(root);
        base(p);
        // Anchors default to the centre here; only the close button passes its own, to hang from
        // its top edge.
        auto box = [&](const std::string& pic, double x, double y, double ax = 0.5, double ay = 0.5)
        { p.Put(pic, x, 1024 - y, ax, ay); };
        box("window_purple.png", 384, 512);
        box("window_text_category_locked.png", 384, 636);
        box("window_your_coins.png", 255, 340);
        DrawText(p.canvas(), "Movies is locked\nUnlock for 90 coins", 384, 1024 - 464, st);
        Label(p.canvas(), "42", 275, 1024 - 322, 40, pal::kGold);
        box("buttons/btn_buy_coins_up.png", 486, 340);
        // Measured from the button: 172 from its left edge, as on the out-of-moves popup, with 112
        // taken as half its width. The label comes out at (546, 678).
        Label(p.canvas(), "90", 486 - 112 + 172, 1024 - (340 - 52 + 58), 56);
        box("buttons/btn_x_up.png", 632, 798, 0.5, 1);
        p.Save(prefix + "_locked.png");
    }
    {
        Composer p(root);
        base(p);
        auto box = [&](const std::string& pic, double x, double y) { p.Put(pic, x, 1024 - y, 0.5, 0.5); };
        box("window_quit_puzzle.png", 384, 512);
        // A copy, so the larger navy text without shadow does not change the style shared by the
        // blocks.
        TextStyle q = st;
        q.size = 44;
        q.shadowDy = 0;
        q.fill = pal::kNavy;
        DrawText(p.canvas(), "Are you sure you want to\nreturn to the level map?\nYou will lose a life.", 384,
                 512, q);
        box("buttons/btn_okay_up.png", 384, 344);
        box("buttons/btn_x_up.png", 384 + 248, 764);
        p.Save(prefix + "_quit.png");
    }
}

} // namespace

// Reads the finished pictures under root, so it has to run after they are written; those not there
// yet leave gaps and a message on stderr. The prefix holds folder and name start, and EndPopups
// adds three files of its own to the one made by each other call.
void WritePreviews(const std::string& root, const std::string& prefix)
{
    GameScreen(root, prefix + "_game.png");
    PopupScreen(root, prefix + "_out_of_moves.png");
    TitleScreen(root, prefix + "_title.png");
    CategoryScreen(root, prefix + "_categories.png");
    MapScreen(root, prefix + "_map.png");
    RolloutScreen(root, prefix + "_rollout.png", false);
    LevelPopupScreen(root, prefix + "_level_popup.png");
    HelpScreen(root, prefix + "_help.png");
    SettingsScreen(root, prefix + "_settings.png");
    EndPopups(root, prefix);
    RolloutScreen(root, prefix + "_booster_store.png", true);
}

} // namespace ag
