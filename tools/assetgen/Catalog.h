// The catalogue of everything the content generator writes: one job per picture, font, sheet or
// particle file, each with the manifest lines of the files it produces. The art modules
// (Art*.cpp) fill it; main.cpp runs the jobs on worker threads and checks the manifest.
#pragma once

#include "Gfx.h"
#include "Writers.h"

#include <functional>
#include <string>
#include <vector>

namespace ag
{

// One line of the manifest. w and h: pixel size (pictures, font pages), source frame size
// (sheets) or 0 when the size is not fixed; frames: frame count of a sheet, glyph count of a font.
struct Output
{
    std::string path; // relative to the assets root, e.g. "images/hi/blocks/block_blue.png"
    std::string kind; // image, font, fontpage, sheet, sheetpage, particles, sound
    int w = 0, h = 0, frames = 0;
    std::string use; // where the game shows it / what it must fit
};

struct Job
{
    std::vector<Output> outputs;
    std::function<bool(const std::string& root, std::string* err)> make; // null: made elsewhere
};

using Painter = std::function<void(Canvas&)>;
using FramePainter = std::function<void(Canvas&, int frame, int count)>;

class Catalog
{
public:
    void Image(const std::string& path, int w, int h, const std::string& use, Painter paint);
    // A button: <dir>/<base>_up.png, _down.png and _disabled.png from one painter.
    void Button(const std::string& base, int w, int h, const std::string& use, Painter paint);
    void Sheet(const std::string& dir, const std::string& name, int w, int h, int frames,
               const std::string& use, FramePainter paint);
    void Font(const FontSpec& spec, const std::string& use);
    void Particles(const std::string& dir, const std::string& name,
                   const std::map<std::string, double>& values, int texSize, const std::string& use,
                   Painter texture);
    void External(const Output& out); // listed in the manifest, made by another generator

    std::vector<Job>& jobs() { return m_jobs; }

private:
    std::vector<Job> m_jobs;
};

// Art modules.
void AddBoardArt(Catalog& cat);  // tiles, letters, board frame, top bar, phrase box
void AddPopupArt(Catalog& cat);  // windows, headings, stars, banners, game popups, tutorials
void AddEffectArt(Catalog& cat); // sprite sheets and particle files
void AddScreenArt(Catalog& cat); // logo, menu, category select, maps, settings, help, credits
void AddFonts(Catalog& cat);     // bitmap fonts
void AddSoundList(Catalog& cat); // sounds written by the sound generator

// Names shared by several modules.
extern const char* const kColorNames[6];  // blue, green, orange, pink, red, yellow
extern const char* const kBoosterKeys[6]; // bomb, cannon, dynamite, hammer, mallet, quad_cannon
extern const char* const kMapKeys[14];    // category key words, 0 = random
Color TileColor(int slot);                // colour slot 0..5 in the blue..yellow order

// The program's icon at the hicolor sizes: DIR/hicolor/NxN/apps/NAME.png (Icons.cpp).
bool WriteIcons(const std::string& dir, const std::string& name);

// Screens put together from the written files (Preview.cpp): <prefix>_game.png and others.
void WritePreviews(const std::string& root, const std::string& prefix);

// Shared motifs (ArtCommon.cpp).
void DrawTileShape(Canvas& c, int slot, double cx, double cy, double size); // the six marked tiles
void DrawTileEmblem(Canvas& c, int slot, double cx, double cy, double s);   // small white silhouette
void DrawBomb(Canvas& c, double cx, double cy, double r, const Color& body,
              int style); // 0 plain, 1 black, 2 striped
void DrawCoin(Canvas& c, double cx, double cy, double r);
void DrawStar(Canvas& c, double cx, double cy, double r, bool lit, double fill = 1.0);
void DrawOwl(Canvas& c, double cx, double cy, double s, bool sad, bool withLeftWing = true);
void DrawCloud(Canvas& c, double cx, double cy, double w, double alpha = 1.0);
void DrawBoosterIcon(Canvas& c, int type, double cx, double cy, double s);
// Popup window frame with its soft inner panel; panelBottom, when given, is the picture y at
// which the panel ends (a window whose lower part holds rows of its own).
void DrawWindow(Canvas& c, const Color& base, double x, double y, double w, double h,
                double panelBottom = -1);
void DrawRibbon(Canvas& c, const std::string& text, double cx, double cy, double w, double h,
                const Color& base);
void DrawHeading(Canvas& c, const std::string& text, double size, const Color& fill, const Color& fill2);
void DrawSkyGradient(Canvas& c, double y0, double y1, const Color& top, const Color& bottom);
void DrawHills(Canvas& c, double baseY, double amp, double phase, const Color& top, const Color& bottom,
               int seed);
void DrawLock(Canvas& c, double cx, double cy, double s);
void DrawCheck(Canvas& c, double cx, double cy, double s, const Color& color);

// Standard button faces.
void PaintPillButton(Canvas& c, const Color& base, const std::string& label, double textSize);
void PaintRoundButton(Canvas& c, const Color& base,
                      const std::function<void(Canvas&, double, double, double)>& icon);

} // namespace ag
