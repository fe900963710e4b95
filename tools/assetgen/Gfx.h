// Drawing toolkit of the content generator: an RGBA canvas over cairo, colours, shape paths,
// soft shadows, glossy panels and text set in the game's display fonts.
// Depends on cairo (with its FreeType font backend) and FreeType.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace ag
{

struct Color
{
    double r = 0, g = 0, b = 0, a = 1;
};

Color Hex(unsigned rgb, double a = 1.0);
Color Mix(const Color& a, const Color& b, double t);
Color Lighten(const Color& c, double t);
Color Darken(const Color& c, double t);
Color WithAlpha(const Color& c, double a);
void SetColor(cairo_t* cr, const Color& c);

// The shared palette: one bright, friendly look across every screen.
namespace pal
{
extern const Color kWhite, kBlack, kInk, kNavy, kGold, kGoldDark, kPurple, kPurpleDark, kSky, kSkyDeep,
    kGrass, kGrassDark, kCream, kWood, kWoodDark, kCoral;
}

// An 8-bit RGBA picture being drawn (cairo premultiplied ARGB inside, straight alpha on save).
class Canvas
{
public:
    Canvas(int w, int h);
    // A vector picture on a surface made elsewhere (an SVG file), w by h units; owns it.
    Canvas(cairo_surface_t* vectorSurface, int w, int h);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return m_cr; }
    cairo_surface_t* surface() const { return m_surface; }
    int w() const { return m_w; }
    int h() const { return m_h; }

    bool SavePng(const std::string& path);
    // A vector picture: no pixels to blur or save as PNG.
    bool IsVector() const { return cairo_surface_get_type(m_surface) != CAIRO_SURFACE_TYPE_IMAGE; }
    // Ends a vector picture: finishes its surface, which writes the file; false on a failure.
    bool Finish();
    // Blits another canvas at (x, y) with optional uniform scale and opacity.
    void Draw(const Canvas& src, double x, double y, double scale = 1.0, double alpha = 1.0);
    // Turns the picture grey and flat (disabled buttons).
    void Desaturate(double amount, double dim);
    // Multiplies every channel of every pixel by the factor (pressed buttons).
    void Darken(double factor);

private:
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
    int m_w, m_h;
};

using PathFn = std::function<void(cairo_t*)>;

// Shape paths (added to the current path).
void PathRoundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void PathStar(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotDeg = -90);
void PathPolygon(cairo_t* cr, double cx, double cy, double radius, int sides, double rotDeg,
                 double round = 0);
void PathHeart(cairo_t* cr, double cx, double cy, double size);
void PathCircle(cairo_t* cr, double cx, double cy, double r);
void PathScallop(cairo_t* cr, double cx, double cy, double r, int bumps, double depth);

// A blurred silhouette of the path under what is drawn next: the soft drop shadow of the style.
// The path is filled; a path function that strokes by itself leaves nothing more to fill.
// On a vector canvas the blur is rings of the silhouette that fade outwards.
void SoftShadow(Canvas& c, const PathFn& path, double dx, double dy, double blur, const Color& color);
// Outer glow: the silhouette blurred without offset.
inline void Glow(Canvas& c, const PathFn& path, double blur, const Color& color)
{
    SoftShadow(c, path, 0, 0, blur, color);
}

// Fills the path with a vertical gradient from top to bottom colour, between y0 and y1.
void FillVGrad(cairo_t* cr, const PathFn& path, double y0, double y1, const Color& top, const Color& bottom);
void FillRadial(cairo_t* cr, const PathFn& path, double cx, double cy, double r, const Color& inner,
                const Color& outer);
void Stroke(cairo_t* cr, const PathFn& path, double width, const Color& color);

// The signature glossy element: shadow, dark rim, gradient body, light top sheen.
void GlossyShape(Canvas& c, const PathFn& path, double y0, double y1, const Color& base, double rim = 3.0,
                 bool shadow = true);
// Glossy rounded rectangle panel in one call.
void GlossyPanel(Canvas& c, double x, double y, double w, double h, double r, const Color& base,
                 double rim = 3.0, bool shadow = true);

// Fonts used in pictures (the same families as the bitmap fonts).
enum class Face
{
    Display,
    Condensed,
    Rounded,
    RoundedBold
};
const char* FacePath(Face f);

struct TextStyle
{
    Face face = Face::Display;
    double size = 32;
    Color fill = Hex(0xffffff);
    Color fill2 = Hex(0xffffff, 0); // second gradient colour (alpha 0: plain fill)
    double stroke = 0;              // outline width in pixels
    Color strokeColor = Hex(0x000000);
    double shadowDy = 0; // drop shadow offset in pixels
    Color shadowColor = Hex(0x000000, 0.45);
    double lineGap = 1.1; // line pitch in multiples of the size
    double maxWidth = 0;  // shrink to fit when non-zero
};

// Draws text (lines split at '\n') centred on (cx, cy). Returns the drawn width.
double DrawText(Canvas& c, const std::string& text, double cx, double cy, TextStyle style);
double MeasureText(const std::string& text, const TextStyle& style);

} // namespace ag
