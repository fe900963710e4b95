// Checks the generated content against the manifest: every file the game can ask for is
// listed and exists after the build, and each one loads through the engine's own loaders
// (textures, bitmap fonts, sprite frames, property lists) with the sizes the manifest gives.
#include <gtest/gtest.h>

#include "engine/Label.h"
#include "engine/Ref.h"
#include "engine/PropertyList.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// One tab-separated line of the manifest, and the unit the tests loop over. The meaning of the
// numbers follows the kind: pixel size for pictures, size of an untrimmed frame plus frame count
// for a "sheet", and the em size in w for a "font". Paths are relative to the assets folder, so
// they double as the names the game asks for.
struct Row
{
    std::string path, kind, use;
    // Zero stands for "not given": LoadManifest gets 0 from an empty column, and the picture test
    // then skips its size comparison.
    int w = 0, h = 0, frames = 0;
};

// Ends in a slash so that a manifest path can be appended directly. The generated files sit in the
// build tree, while the manifest itself is read from the source tree.
const std::string kAssets = std::string(TQ_BINARY_DIR) + "/assets/";

// Reads the manifest into rows in file order. A file that cannot be opened gives an empty list
// rather than an error, which ManifestListsEveryFileTheGameAsksFor turns into a clear failure.
std::vector<Row> LoadManifest()
{
    std::vector<Row> rows;
    std::ifstream in(std::string(TQ_SOURCE_DIR) + "/tools/assetgen/manifest.tsv");
    std::string line;
    while (std::getline(in, line))
    {
        // The empty test must come first, since it is what keeps line[0] from being looked at on a
        // blank line.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream f(line);
        Row r;
        // Numbers are read as text first, so an empty column still uses up its tab and the later
        // columns stay in place.
        std::string w, h, fr;
        std::getline(f, r.path, '\t');
        std::getline(f, r.kind, '\t');
        std::getline(f, w, '\t');
        std::getline(f, h, '\t');
        std::getline(f, fr, '\t');
        // With no tab as delimiter this takes the rest of the line, so the last column may itself
        // contain tabs. A new column would have to go before this read.
        std::getline(f, r.use);
        // atoi gives 0 for empty or non-numeric text, so a dash or a blank in a number column
        // reads as "not given".
        r.w = std::atoi(w.c_str());
        r.h = std::atoi(h.c_str());
        r.frames = std::atoi(fr.c_str());
        rows.push_back(r);
    }
    return rows;
}

const std::vector<Row>& Manifest()
{
    // A function-local static: the file is read once, on the first call, and the returned
    // reference stays valid for the tests that follow.
    static const std::vector<Row> rows = LoadManifest();
    return rows;
}

// Builds a fresh map on each call, so a test may use operator[], which inserts an empty row for an
// unknown path, without affecting other tests. If a path is listed twice, the later row wins.
std::map<std::string, Row> ByPath()
{
    std::map<std::string, Row> m;
    for (const Row& r : Manifest())
        m[r.path] = r;
    return m;
}

bool Exists(const std::string& path)
{
    // Opening is the whole test, so a file of zero length also counts as existing; the loader
    // tests look at the contents.
    std::ifstream f(path, std::ios::binary);
    return f.good();
}

// The Fmt overloads wrap snprintf for the name patterns below. The format is passed at run time,
// so its conversions must match the overload's arguments in number and type. Results longer than
// 159 characters are cut off, not overrun.
std::string Fmt(const char* f, int a)
{
    char b[160];
    std::snprintf(b, sizeof b, f, a);
    return b;
}
std::string Fmt(const char* f, int a, int b2)
{
    char b[160];
    std::snprintf(b, sizeof b, f, a, b2);
    return b;
}
std::string Fmt(const char* f, const char* s, int a)
{
    char b[160];
    std::snprintf(b, sizeof b, f, s, a);
    return b;
}

// Every name the screens build, expanded from their patterns and tables.
std::vector<std::string> NamesTheGameAsksFor()
{
    // Names may repeat, as the whole-star pictures do, which is harmless because the list is only
    // used for lookups in the manifest map.
    std::vector<std::string> n;
    const std::string img = "images/hi/", btn = "images/hi/buttons/", sh = "sheets/hi/", fnt = "fonts/";
    const char* colors[6] = {"blue", "green", "orange", "pink", "red", "yellow"};
    // These keys are shared by the dash pictures, the effect sheets and the buttons, so one more
    // entry here asks for eight more files.
    const char* boosters[6] = {"bomb", "cannon", "dynamite", "hammer", "mallet", "quad_cannon"};
    for (const char* c : colors)
    {
        n.push_back(img + "blocks/block_" + c + ".png");
        n.push_back(img + "bombs/bomb_" + c + ".png");
        n.push_back(sh + "tile_disappear_" + c + ".plist");
    }
    for (const char* s : {"blocks/block_black.png", "blocks/block_white.png", "blocks/block_window.png",
                          "bombs/bomb_black.png", "bombs/bomb_rainbow.png"})
        n.push_back(img + s);
    // The chain starts with a std::string, so adding l appends one character. Adding a char to a
    // bare literal would move the pointer instead.
    for (char l = 'a'; l <= 'z'; ++l)
    {
        n.push_back(img + "letters/letter_white_" + l + ".png");
        n.push_back(img + "letters/letter_black_" + l + ".png");
    }
    // Averages: (sum of stars) x 100 / puzzles, for 3-puzzle levels and 5-puzzle challenges.
    for (int puzzles : {3, 5})
        for (int sum = 0; sum <= 3 * puzzles; ++sum)
        {
            // Integer division cuts the average down to whole hundredths: 1 star over 3 puzzles
            // gives 33 and "stars_0_33.png", 2 stars give 66, and 9 stars give 300 and
            // "stars_3.png". With 5 puzzles the steps are 20, so 7 stars give 140 and
            // "stars_1_40.png". The remainder is never a single digit, so the unpadded %d is
            // enough.
            int a = sum * 100 / puzzles;
            if (a % 100 == 0)
            {
                n.push_back(img + Fmt("stars_%d.png", a / 100));
                n.push_back(img + Fmt("map_level_stars_%d.png", a / 100));
            }
            else
            {
                n.push_back(img + Fmt("stars_%d_%d.png", a / 100, a % 100));
                n.push_back(img + Fmt("map_level_stars_%d_%d.png", a / 100, a % 100));
            }
        }
    // Two digits with a leading zero, level_text_01 to level_text_60, unlike the other numbered
    // pictures here, which are unpadded.
    for (int l = 1; l <= 60; ++l)
        n.push_back(img + Fmt("banners/level_text_%02d.png", l));
    for (int k = 1; k <= 4; ++k)
        n.push_back(img + Fmt("window_great_job_%d.png", k));
    for (int k = 1; k <= 7; ++k)
        n.push_back(img + Fmt("helpscreen_%d.png", k));
    for (int k = 1; k <= 4; ++k)
        n.push_back(img + Fmt("tutorials/tutorial_blank_%d.png", k));
    for (int i = 1; i <= 3; ++i)
    {
        n.push_back(img + Fmt("dash_star_%d_dark.png", i));
        n.push_back(img + Fmt("dash_star_%d_light.png", i));
    }
    // The position in this table is the category number. The spellings belong to the map pictures
    // alone: the buttons below say "food_and_drink" and "tv_shows" where this table has "foods"
    // and "tv", so the two lists cannot be merged.
    const char* maps[14] = {"random",      "actors",          "athletes",  "books",     "events",
                            "foods",       "historic_people", "locations", "movies",    "musicians",
                            "occupations", "phrases",         "tv",        "technology"};
    // Starts at 1 because entry 0, "random", has no map pictures in this list.
    for (int k = 1; k <= 13; ++k)
    {
        // One map screen covers 15 levels, so categories 1 to 5 with 60 levels have 4 screens and
        // the other eight with 30 have 2, which makes 36 pictures.
        int levels = k <= 5 ? 60 : 30;
        for (int s = 1; s <= levels / 15; ++s)
            n.push_back(img + Fmt("maps/map_screen_%s_%d.png", maps[k], s));
    }
    for (const char* b : boosters)
    {
        n.push_back(img + "dash_booster_" + b + ".png");
        n.push_back(sh + "fx_" + b + "_preview.plist");
        n.push_back(sh + "fx_" + b + "_action.plist");
        for (const char* v : {"_up.png", "_down.png", "_disabled.png"})
            n.push_back(btn + "btn_booster_" + b + v);
        for (const char* v : {"_up.png", "_down.png"})
            n.push_back(btn + "btn_menu_booster_" + b + v);
    }
    // Buttons with all three pictures, and those with up and down.
    for (const char* b :
         {"btn_menu_dash", "btn_booster_cancel", "btn_booster_activate", "btn_menu", "btn_arrow_left",
          "btn_arrow_right", "btn_play_large", "btn_x", "btn_restart", "btn_share", "btn_play_small"})
        for (const char* v : {"_up.png", "_down.png", "_disabled.png"})
            n.push_back(btn + b + v);
    // Only the up and down pictures are required for these. Should the manifest list a disabled
    // one as well, ButtonsHaveVisiblePressedAndDisabledStates still picks it up by its name.
    for (const char* b : {"btn_home",
                          "btn_help",
                          "btn_music_on",
                          "btn_music_off",
                          "btn_sound_on",
                          "btn_sound_off",
                          "btn_back",
                          "btn_okay",
                          "btn_skip",
                          "btn_buy_coins",
                          "btn_go",
                          "btn_add",
                          "btn_credits",
                          "btn_privacy",
                          "btn_support",
                          "btn_play_all",
                          "btn_level_unlocked_red",
                          "btn_level_unlocked_orange",
                          "btn_level_unlocked_green",
                          "btn_level_unlocked_blue",
                          "btn_level_unlocked_pink",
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
                          "btn_category_technology"})
        for (const char* v : {"_up.png", "_down.png"})
            n.push_back(btn + b + v);
    // Expands to names such as "btn_puzzle_nocheck_2_down.png", 12 in all.
    for (int k = 1; k <= 3; ++k)
        for (const char* c : {"check", "nocheck"})
            for (const char* v : {"_up.png", "_down.png"})
                n.push_back(btn + "btn_puzzle_" + c + "_" + std::to_string(k) + v);
    // These are whole file names with no state suffix added. None ends in "_up.png", so the
    // pressed and disabled comparison passes over them.
    for (const char* b : {"btn_level_dot_locked.png", "btn_daily_challenge_empty.png",
                          "btn_daily_challenge_disabled.png", "btn_okay_dowm.png"})
        n.push_back(btn + b);
    for (const char* s : {"board/board_background.png",
                          "board/board_background_corner_top_left.png",
                          "board/board_background_corner_top_right.png",
                          "board/board_background_corner_bottom_left.png",
                          "board/board_background_corner_bottom_right.png",
                          "board/board_background_edge_bottom.png",
                          "board/board_background_edge_left.png",
                          "board/board_background_edge_right.png",
                          "board/board_background_edge_top.png",
                          "board/board_background_inner_corner_top_left.png",
                          "board/board_background_inner_corner_top_right.png",
                          "board/board_background_inner_corner_bottom_left.png",
                          "board/board_background_inner_corner_bottom_right.png",
                          "game_background_back.png",
                          "game_background_fore.png",
                          "dash_booster_window.png",
                          "dash_pointbar_back.png",
                          "dash_pointbar_color.png",
                          "dash_nobars.png",
                          "window_no_moves.png",
                          "window_category_box.png",
                          "menu_background_cloud.png",
                          "menu_rollout_background.png",
                          "menu_rollout_background_front.png",
                          "tilequill_logo.png",
                          "menu_rollout_owl.png",
                          "menu_rollout_coin_window.png",
                          "booster_number_add.png",
                          "booster_number_blank.png",
                          "window_booster_store.png",
                          "window_quit_puzzle.png",
                          "tutorials/tutorial_first_level_select.png",
                          "tutorials/tutorial_first_level.png",
                          "tutorials/tutorial_first_level_complete.png",
                          "tutorials/tutorial_bubble_blank.png",
                          "tutorials/tile_corner.png",
                          "tutorials/tutorial_pointer.png",
                          "window_purple_large.png",
                          "window_text_out_of_moves.png",
                          "window_owl_sad.png",
                          "window_your_coins.png",
                          "window_purple.png",
                          "window_text_daily_challenge.png",
                          "window_gold.png",
                          "window_gold_small.png",
                          "checkmark_icon.png",
                          "lock_icon.png",
                          "starburst_new_category.png",
                          "window_text_category_locked.png",
                          "map_floater_bubble.png",
                          "map_floater_feather.png",
                          "map_floater_leaf1.png",
                          "map_floater_leaf2.png",
                          "map_dash.png",
                          "window_text_get_more_lives.png",
                          "window_text_category_complete.png",
                          "background.png",
                          "korvane_logo.png",
                          "load_bar.png",
                          "load_bar_bkgd.png",
                          "load_left.png",
                          "load_right.png",
                          "menu_background_sky.png",
                          "menu_background_3.png",
                          "menu_background_2.png",
                          "menu_background_1_wing.png",
                          "menu_background_1.png",
                          "ui_activity_indicator.png",
                          "window_blue.png",
                          "window_rate_app.png",
                          "menu_settings_wheel.png",
                          "menu_dash.png"})
        n.push_back(img + s);
    // The loading screen's preload list, the game's other sheets and the particle files.
    for (const char* s :
         {"fx_bomb", "fx_cannon_blast", "fx_cannon_rays", "fx_explode_black_tile", "fx_explode_caged_tile",
          "fx_explode_locked_tile", "fx_lightning", "fx_lightning_tile", "fx_particles", "fx_sparks",
          "fx_unlock", "fx_unlock_caged_tile", "tile_disappear", "level_complete",
          "btn_daily_challenge_animated", "rocket", "fireworks"})
        n.push_back(sh + s + ".plist");
    // Only the .fnt files are named here; the picture behind a font is reached through its page in
    // FontsParseWithEveryGlyphTheGamePrints.
    for (const char* f :
         {"futura_condensed_bold_white_32_shadow_black_2", "futura_condensed_bold_white_72_shadow_black_4",
          "futura_condensed_bold_white_36_shadow_black_4", "futura_condensed_bold_white_48_shadow_black_4",
          "futura_condensed_bold_white_48", "futura_condensed_bold_white_36",
          "futura_condensed_bold_white_28", "futura_condensed_bold_white_24_shadow_black_2",
          "cooper_white_40_shadow_black_2", "cooper_white_64_stroke_2_shadow_black_4",
          "cooper_white_32_shadow_black_2", "cooper_white_48_shadow_black_2"})
        n.push_back(fnt + f + ".fnt");
    // The same 23 sounds as kSoundFiles in SoundFiles.cpp, without the extension. A new sound has
    // to be added to both lists to get both the manifest check and the stream check.
    for (const char* s :
         {"music_01",         "music_02",         "button_01",        "button_02",      "button_03",
          "applause_01",      "explosion_01",     "explosion_02",     "glass_break_01", "swoosh_01",
          "swoosh_02",        "falling_tiles_01", "falling_tiles_02", "hammer_01",      "mallet_01",
          "cash_register_01", "coin_01",          "coin_02",          "coin_loop",      "lightning_01",
          "lightning_02",     "great_01",         "super_genius_01"})
        n.push_back(std::string("sounds/") + s + ".ogg");
    return n;
}

// These tests load through the engine's caches without a running director, so nothing
// drains the autorelease pool; empty it and the caches once all tests have run.
class EngineCacheCleanup : public ::testing::Environment
{
public:
    // The pool goes first, to drop the references the tests left in it, then the caches let go of
    // theirs. The pool is cleared once more at the end so that anything autoreleased during the
    // purges goes too.
    void TearDown() override
    {
        eng::AutoreleasePool::getInstance()->clear();
        eng::SpriteFrameCache::purgeSharedSpriteFrameCache();
        eng::BitmapLabel::purgeCachedData();
        eng::TextureCache::purgeSharedTextureCache();
        eng::AutoreleasePool::getInstance()->clear();
    }
};
// The variable exists only so that the registration runs during static initialization, before the
// tests start. GoogleTest takes ownership of the object, so it must not be deleted here.
const ::testing::Environment* const kEngineCacheCleanup =
    ::testing::AddGlobalTestEnvironment(new EngineCacheCleanup);

// Checks one direction only: the manifest may list files that NamesTheGameAsksFor does not name.
// The lookups use EXPECT, so one run reports the full set of missing names.
TEST(GeneratedAssets, ManifestListsEveryFileTheGameAsksFor)
{
    std::map<std::string, Row> rows = ByPath();
    ASSERT_FALSE(rows.empty()) << "manifest missing or empty";
    for (const std::string& name : NamesTheGameAsksFor())
        EXPECT_TRUE(rows.count(name)) << name << " not in the manifest";
}

TEST(GeneratedAssets, EveryListedFileExistsAfterTheBuild)
{
    // Caps the output when the build produced nothing: the loop stops after the 21st missing file
    // instead of printing the whole manifest.
    int missing = 0;
    for (const Row& r : Manifest())
        if (!Exists(kAssets + r.path))
        {
            ADD_FAILURE() << r.path << " was not generated";
            if (++missing > 20)
                break;
        }
}

TEST(GeneratedAssets, PicturesLoadAtTheirListedSize)
{
    for (const Row& r : Manifest())
    {
        // Font and sheet pages are ordinary pictures too, so they go through the same check. The
        // .fnt and .plist files that refer to them have tests of their own.
        if (r.kind != "image" && r.kind != "fontpage" && r.kind != "sheetpage")
            continue;
        eng::Texture2D* t = eng::Texture2D::createWithFile(kAssets + r.path);
        ASSERT_NE(t, nullptr) << r.path;
        // A width of 0 means the manifest gives no size; such a picture must still load and show
        // something.
        if (r.w > 0)
        {
            EXPECT_EQ(t->getPixelsWide(), r.w) << r.path;
            EXPECT_EQ(t->getPixelsHigh(), r.h) << r.path;
        }
        // Nothing drawn is ever blank.
        bool visible = false;
        // Pixels are four bytes with alpha last, hence the start at 3 and the step of 4. A single
        // pixel with alpha above 16 of 255 is enough, and the scan ends there; fainter traces do
        // not count as drawn.
        const std::vector<uint8_t>& px = t->getPixels();
        for (size_t i = 3; i < px.size() && !visible; i += 4)
            visible = px[i] > 16;
        EXPECT_TRUE(visible) << r.path << " is fully transparent";
    }
}

// Pictures must fit the place the layouts give them (one pixel per design unit).
TEST(GeneratedAssets, PicturesFitTheirPlaceOnTheDesignScreen)
{
    // A size limit for pictures whose path starts with the prefix. It is compared with the
    // manifest's numbers, not with the files; PicturesLoadAtTheirListedSize is what ties those
    // numbers to the real pixels.
    struct Fit
    {
        const char* prefix;
        int maxW, maxH, exactW, exactH; // exact 0: only the maximum applies
    };
    // No prefix here is the beginning of another, so a picture falls under at most one entry. The
    // trailing slash matters: "images/hi/board/" leaves out the board_cursor pictures, which have
    // a larger limit. Pictures that match nothing are not limited.
    const Fit fits[] = {
        {"images/hi/blocks/", 84, 84, 0, 0},
        {"images/hi/bombs/", 84, 84, 0, 0},
        {"images/hi/letters/", 84, 84, 0, 0},
        {"images/hi/board/", 84, 84, 84, 84},
        {"images/hi/board_cursor", 116, 116, 0, 0}, // the keyboard cursor reaches past its cell
        {"images/hi/maps/", 768, 1024, 768, 1024},
        {"images/hi/game_background", 768, 1024, 768, 1024},
        {"images/hi/background.png", 768, 1024, 768, 1024},
        {"images/hi/window_", 768, 1024, 0, 0},
        {"images/hi/helpscreen_", 506, 600, 0, 0},
        {"images/hi/menu_rollout_background", 680, 1024, 680, 1024},
        {"images/hi/dash_", 768, 88, 0, 0},
        {"images/hi/buttons/btn_menu_dash", 104, 88, 0, 0},
        {"images/hi/buttons/btn_booster_", 104, 88, 0, 0},
        {"images/hi/map_dash.png", 768, 120, 768, 0},
    };
    for (const Row& r : Manifest())
    {
        if (r.kind != "image")
            continue;
        for (const Fit& f : fits)
        {
            // rfind with position 0 can only match at the very start, so this is a starts-with
            // test that does not search the rest of the path.
            if (r.path.rfind(f.prefix, 0) != 0)
                continue;
            EXPECT_LE(r.w, f.maxW) << r.path;
            EXPECT_LE(r.h, f.maxH) << r.path;
            // Width and height are fixed separately: map_dash.png must be exactly 768 wide but may
            // have any height up to 120.
            if (f.exactW)
            {
                EXPECT_EQ(r.w, f.exactW) << r.path;
            }
            if (f.exactH)
            {
                EXPECT_EQ(r.h, f.exactH) << r.path;
            }
        }
    }
    // The help pages lie on the gold window and the first-booster notice uses both at one corner.
    std::map<std::string, Row> rows = ByPath();
    // The gold window leaves 131 pixels free on both sides of the 768 wide screen, so 506, which
    // is also the width limit for the help screens above. A path missing from the manifest reads
    // as width 0 here and fails.
    EXPECT_EQ(rows["images/hi/window_gold.png"].w, 768 - 2 * 131);
    EXPECT_EQ(rows["images/hi/helpscreen_6.png"].w, rows["images/hi/window_gold.png"].w);
}

// Pressed and disabled faces must be told apart from the idle one at a glance.
TEST(GeneratedAssets, ButtonsHaveVisiblePressedAndDisabledStates)
{
    std::map<std::string, Row> rows = ByPath();
    int checked = 0;
    // Averages brightness and colourfulness over the solid pixels of a picture. Brightness is a
    // weighted sum of the channels and colourfulness the gap between the strongest and weakest
    // one, both on a 0 to 255 scale: (200, 100, 50) gives 124.5 and 150. A picture with no solid
    // pixel gives 0 for both.
    auto stats = [](eng::Texture2D* t, double* lum, double* sat)
    {
        double l = 0, s = 0, n = 0;
        const std::vector<uint8_t>& px = t->getPixels();
        for (size_t i = 0; i + 3 < px.size(); i += 4)
        {
            double a = px[i + 3] / 255.0;
            // Leaves out soft edges and shadows, whose colour would pull the average about: alpha
            // 127 is skipped, 128 counts.
            if (a < 0.5)
                continue;
            double r = px[i], g = px[i + 1], b = px[i + 2];
            l += 0.3 * r + 0.59 * g + 0.11 * b;
            s += std::max({r, g, b}) - std::min({r, g, b});
            n += 1;
        }
        *lum = n ? l / n : 0;
        *sat = n ? s / n : 0;
    };
    for (const auto& [path, row] : rows)
    {
        const std::string suffix = "_up.png";
        // The length test comes first because the subtraction is unsigned and would wrap around
        // for a path shorter than the suffix.
        if (path.size() < suffix.size() ||
            path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        // "images/hi/buttons/btn_x_up.png" becomes "images/hi/buttons/btn_x", from which the other
        // two names are built. Listing an "_up.png" picture therefore obliges the build to supply
        // its "_down.png".
        std::string base = path.substr(0, path.size() - suffix.size());
        eng::Texture2D* up = eng::Texture2D::createWithFile(kAssets + path);
        eng::Texture2D* down = eng::Texture2D::createWithFile(kAssets + base + "_down.png");
        ASSERT_TRUE(up && down) << base;
        double lu, su, ld, sd;
        stats(up, &lu, &su);
        stats(down, &ld, &sd);
        // The pressed face must be more than 8 levels darker on average: an idle face at 150 needs
        // a pressed one below 142.
        EXPECT_LT(ld, lu - 8) << base << ": pressed picture is not darker";
        if (rows.count(base + "_disabled.png"))
        {
            eng::Texture2D* dis = eng::Texture2D::createWithFile(kAssets + base + "_disabled.png");
            ASSERT_NE(dis, nullptr);
            double lx, sx;
            stats(dis, &lx, &sx);
            // At most about 60 percent of the idle colourfulness may remain: 100 allows anything
            // under 61. The extra 1 lets an idle face that is already grey pass, since with 0 on
            // both sides a strict comparison could not succeed.
            EXPECT_LT(sx, su * 0.6 + 1) << base << ": disabled picture is not greyed";
        }
        ++checked;
    }
    // Fails if no path matched the suffix, so that a renamed suffix cannot turn the test into an
    // empty loop.
    EXPECT_GT(checked, 0);
}

// The solve-another window's own drawing (its owl) keeps clear of the PLAY button laid over
// it (146 by 84 at (384, 338) of the popup box: 207..353 across, 372..456 down the picture):
// under the button the picture is the window's plain panel, as at the same height beside it.
TEST(GeneratedAssets, TheGreatJobWindowLeavesThePlayButtonsPlaceFree)
{
    for (int n = 1; n <= 4; ++n)
    {
        const std::string name = "images/hi/window_great_job_" + std::to_string(n) + ".png";
        eng::Texture2D* t = eng::Texture2D::createWithFile(kAssets + name);
        ASSERT_TRUE(t) << name;
        const int w = t->getPixelsWide();
        const std::vector<uint8_t>& px = t->getPixels();
        // Gives a pointer to the four bytes of pixel (x, y), rows being stored one after another.
        // It does no range check, so the picture must be more than 470 pixels wide and at least
        // 456 high for the reads below.
        auto at = [&px, w](int x, int y)
        { return &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + x) * 4]; };
        int differing = 0;
        // Both ranges leave out their end, which makes exactly 146 by 84 pixels, the size of the
        // button.
        for (int y = 372; y < 456; ++y)
            for (int x = 207; x < 353; ++x)
            {
                const uint8_t* p = at(x, y);
                // The reference pixel is taken from column 470 of the same row, so a panel shaded
                // from top to bottom does not count as a difference.
                const uint8_t* plain = at(470, y);
                int d = 0;
                // Keeps the largest difference among the four channels, alpha included. Up to 40
                // is tolerated as shading; one pixel beyond that fails the picture.
                for (int c = 0; c < 4; ++c)
                    d = std::max(d, std::abs(static_cast<int>(p[c]) - static_cast<int>(plain[c])));
                differing += d > 40;
            }
        EXPECT_EQ(differing, 0) << name << ": something is drawn where PLAY covers it";
    }
}

TEST(GeneratedAssets, FontsParseWithEveryGlyphTheGamePrints)
{
    const std::string printed =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;!?'\"%$#-+/&()[]*=_@<>";
    for (const Row& r : Manifest())
    {
        if (r.kind != "font")
            continue;
        eng::BitmapFont* f = eng::BitmapFont::create(kAssets + r.path);
        ASSERT_NE(f, nullptr) << r.path;
        // The glyph bounds below are measured against page 0 alone, so a font spread over several
        // pages would make them meaningless.
        ASSERT_EQ(f->pageCount(), 1u) << r.path;
        eng::Texture2D* page = f->page(0);
        ASSERT_NE(page, nullptr) << r.path;
        EXPECT_GE(f->getLineHeight(), r.w) << r.path << ": line height below the em size";
        EXPECT_GT(f->getBase(), 0) << r.path;
        for (char ch : printed)
        {
            // The cast keeps the character code from turning negative on platforms where char is
            // signed.
            const eng::Glyph* g = f->glyph(static_cast<unsigned char>(ch));
            ASSERT_NE(g, nullptr) << r.path << " lacks '" << ch << "'";
            EXPECT_GT(g->xAdvance, 0) << r.path << " '" << ch << "'";
            // A space has to move the pen, which the advance check covers, but has nothing to
            // draw, so its rectangle may be empty.
            if (ch == ' ')
                continue;
            EXPECT_GT(g->rect.size.width, 0) << r.path << " '" << ch << "'";
            // The right and bottom edges may touch the border of the page but not pass it, or the
            // glyph would sample outside the texture.
            EXPECT_LE(g->rect.origin.x + g->rect.size.width, page->getPixelsWide())
                << r.path << " '" << ch << "'";
            EXPECT_LE(g->rect.origin.y + g->rect.size.height, page->getPixelsHigh())
                << r.path << " '" << ch << "'";
        }
        // "64" reads wider than "1": the layout uses real advances.
        EXPECT_GT(f->measureLine("HELLO 64"), f->measureLine("1"));
        // Kerning pairs written into the file reach the layout ("To" sits closer than "T" + "o").
        std::ifstream in(kAssets + r.path);
        std::string line;
        while (std::getline(in, line))
        {
            // The pair is found by character code, 84 for 'T' and 111 for 'o'. The closing space
            // keeps a longer code that begins with 111 from matching. The file is read as plain
            // text here, apart from the loader, so the two can be compared; a font without this
            // line gets no kerning check.
            if (line.rfind("kerning first=84 second=111 ", 0) != 0)
                continue;
            // Skips the seven characters of "amount=" and lets atoi stop at the end of the number,
            // sign included.
            int amount = std::atoi(line.substr(line.find("amount=") + 7).c_str());
            EXPECT_EQ(f->kerning('T', 'o'), amount) << r.path;
            EXPECT_LT(amount, 0) << r.path;
        }
    }
}

TEST(GeneratedAssets, SheetsListTheirFramesInPlayOrder)
{
    for (const Row& r : Manifest())
    {
        if (r.kind != "sheet")
            continue;
        std::string path = kAssets + r.path;
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(path)) << r.path;
        std::vector<std::string> names = eng::SpriteFrameCache::getInstance()->getFrameNamesOfFile(path);
        // Must be an ASSERT, because the loop below indexes names up to the manifest's frame
        // count.
        ASSERT_EQ(static_cast<int>(names.size()), r.frames) << r.path;
        // Cuts the folder and then the six characters of ".plist":
        // "sheets/hi/fx_bomb_action.plist" leaves "fx_bomb_action", whose first frame must be
        // "fx_bomb_action_0001.png". Frame names count from 1 while the list counts from 0.
        std::string stem = r.path.substr(r.path.rfind('/') + 1);
        stem = stem.substr(0, stem.size() - 6);
        for (int i = 0; i < r.frames; ++i)
        {
            EXPECT_EQ(names[i], stem + Fmt("_%04d.png", i + 1)) << r.path;
            eng::SpriteFrame* f = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(names[i]);
            ASSERT_NE(f, nullptr);
            // The manifest gives the size of the original frame, whereas the rectangle checked
            // next is the area the frame takes up on its page.
            EXPECT_EQ(f->getOriginalSizeInPixels().width, r.w) << names[i];
            EXPECT_EQ(f->getOriginalSizeInPixels().height, r.h) << names[i];
            const eng::Rect& rc = f->getRectInPixels();
            EXPECT_LE(rc.origin.x + rc.size.width, f->getTexture()->getPixelsWide()) << names[i];
            EXPECT_LE(rc.origin.y + rc.size.height, f->getTexture()->getPixelsHigh()) << names[i];
        }
    }
}

// The booster actions remove tiles when a given frame shows; each sheet must reach it.
TEST(GeneratedAssets, BoosterActionsReachTheirHitFrames)
{
    std::map<std::string, Row> rows = ByPath();
    // Booster keys with the frame at which their tiles go. A change of timing in the game's
    // actions has to be repeated here.
    const std::pair<const char*, int> hit[] = {{"cannon", 5}, {"dynamite", 5},    {"hammer", 3},
                                               {"mallet", 3}, {"quad_cannon", 5}, {"bomb", 1}};
    for (const auto& [key, frame] : hit)
    {
        std::string p = std::string("sheets/hi/fx_") + key + "_action.plist";
        ASSERT_TRUE(rows.count(p)) << p;
        // Strictly greater, so a hit at frame 5 needs a sheet of at least 6 frames. The count
        // comes from the manifest; SheetsListTheirFramesInPlayOrder compares it with the sheet
        // itself.
        EXPECT_GT(rows[p].frames, frame) << p << " ends on or before its hit frame";
    }
}

TEST(GeneratedAssets, ParticleFilesHaveTheEmitterKeys)
{
    // Only the presence of these keys is tested, apart from the particle count, the lifespan and
    // the texture name, whose values are looked at below.
    const char* keys[] = {"maxParticles",
                          "duration",
                          "angle",
                          "angleVariance",
                          "speed",
                          "speedVariance",
                          "particleLifespan",
                          "particleLifespanVariance",
                          "sourcePositionx",
                          "sourcePositiony",
                          "sourcePositionVariancex",
                          "sourcePositionVariancey",
                          "emitterType",
                          "gravityx",
                          "gravityy",
                          "radialAcceleration",
                          "tangentialAcceleration",
                          "startParticleSize",
                          "finishParticleSize",
                          "startColorRed",
                          "startColorGreen",
                          "startColorBlue",
                          "startColorAlpha",
                          "finishColorRed",
                          "finishColorAlpha",
                          "blendFuncSource",
                          "blendFuncDestination",
                          "textureFileName"};
    int files = 0;
    for (const Row& r : Manifest())
    {
        if (r.kind != "particles")
            continue;
        ++files;
        eng::PlistValue v;
        ASSERT_TRUE(eng::PlistValue::loadFile(kAssets + r.path, v)) << r.path;
        ASSERT_TRUE(v.isDict()) << r.path;
        for (const char* k : keys)
            EXPECT_TRUE(v.has(k)) << r.path << " lacks " << k;
        EXPECT_GT(v["maxParticles"].asInt(), 0) << r.path;
        EXPECT_GT(v["particleLifespan"].asDouble(), 0) << r.path;
        // Keeps the final slash, so the texture name is taken relative to the folder of the
        // particle file.
        std::string dir = r.path.substr(0, r.path.rfind('/') + 1);
        EXPECT_TRUE(Exists(kAssets + dir + v["textureFileName"].asString())) << r.path;
    }
    EXPECT_GE(files, 9); // seven tile disappearances, the rocket and the burst
}

TEST(GeneratedAssets, SoundsAreOggStreams)
{
    for (const Row& r : Manifest())
    {
        if (r.kind != "sound")
            continue;
        std::ifstream f(kAssets + r.path, std::ios::binary);
        ASSERT_TRUE(f.good()) << r.path;
        // Filled with zeros so that a file shorter than four bytes compares as different from
        // "OggS". Only this opening mark is read here; pages, checksums and lengths are the
        // business of SoundFiles.cpp.
        char magic[4] = {};
        f.read(magic, 4);
        EXPECT_EQ(std::string(magic, 4), "OggS") << r.path;
    }
}

} // namespace
