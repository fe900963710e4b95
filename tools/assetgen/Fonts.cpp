// The bitmap fonts the game names, and the list of sounds the sound generator writes.
#include "Catalog.h"

namespace ag
{

void AddFonts(Catalog& cat)
{
    // Name: family, white fill, then the baked-in black outline and shadow the name describes.
    // "futura_condensed_bold": a condensed bold sans; "cooper": a heavy, friendly display face.
    const FontSpec specs[] = {
        {"futura_condensed_bold_white_24_shadow_black_2", Face::Condensed, 24, 0, 2, 512, 256},
        {"futura_condensed_bold_white_28", Face::Condensed, 28, 0, 0, 512, 256},
        {"futura_condensed_bold_white_32_shadow_black_2", Face::Condensed, 32, 0, 2, 512, 256},
        {"futura_condensed_bold_white_36", Face::Condensed, 36, 0, 0, 512, 256},
        {"futura_condensed_bold_white_36_shadow_black_4", Face::Condensed, 36, 0, 4, 512, 256},
        {"futura_condensed_bold_white_48", Face::Condensed, 48, 0, 0, 512, 512},
        {"futura_condensed_bold_white_48_shadow_black_4", Face::Condensed, 48, 0, 4, 512, 512},
        {"futura_condensed_bold_white_72_shadow_black_4", Face::Condensed, 72, 0, 4, 1024, 512},
        {"cooper_white_32_shadow_black_2", Face::Display, 32, 0, 2, 512, 256},
        {"cooper_white_40_shadow_black_2", Face::Display, 40, 0, 2, 512, 256},
        {"cooper_white_48_shadow_black_2", Face::Display, 48, 0, 2, 512, 512},
        {"cooper_white_64_stroke_2_shadow_black_4", Face::Display, 64, 2, 4, 1024, 512},
    };
    for (const FontSpec& s : specs)
        cat.Font(s, "bitmap font");
}

void AddSoundList(Catalog& cat)
{
    // Written by the sound generator (tools/assetgen/sound), listed here so the manifest is whole.
    const char* const sounds[23] = {
        "music_01.ogg",         "music_02.ogg",    "button_01.ogg",      "button_02.ogg",
        "button_03.ogg",        "applause_01.ogg", "explosion_01.ogg",   "explosion_02.ogg",
        "glass_break_01.ogg",   "swoosh_01.ogg",   "swoosh_02.ogg",      "falling_tiles_01.ogg",
        "falling_tiles_02.ogg", "hammer_01.ogg",   "mallet_01.ogg",      "cash_register_01.ogg",
        "coin_01.ogg",          "coin_02.ogg",     "coin_loop.ogg",      "lightning_01.ogg",
        "lightning_02.ogg",     "great_01.ogg",    "super_genius_01.ogg"};
    for (int i = 0; i < 23; ++i)
        cat.External(Output{std::string("sounds/") + sounds[i], "sound", 0, 0, 0,
                            i < 2 ? "music loop" : "sound effect"});
}

} // namespace ag
