// The program's icon for the desktop's menus and task bars, at the freedesktop hicolor sizes:
// the game's glossy blue tile with a white letter T and a gold spark, drawn anew at each size
// (the small ones with fewer details) rather than scaled down from one picture.
#include "Catalog.h"

#include <cairo-svg.h>

#include <cmath>
#include <cstdio>

namespace ag
{

namespace
{

void DrawIcon(Canvas& c)
{
    const double s = c.w();
    const bool small = s < 32, large = s >= 48;
    // The tile fills the square, with room for its shadow.
    double m = small ? 0.5 : s * 0.06;
    double size = s - 2 * m - (small ? 0 : s * 0.03);
    GlossyPanel(c, m, m, size, size, size * 0.22, TileColor(0), small ? 1.0 : std::max(1.2, s * 0.035),
                !small);
    TextStyle st;
    st.face = Face::Display;
    st.size = size * 0.72;
    st.fill = pal::kWhite;
    st.fill2 = Hex(0xeef2ff);
    st.stroke = small ? 0 : size * 0.05;
    st.strokeColor = Hex(0x1d2340, 0.92);
    st.shadowDy = small ? 0 : size * 0.03;
    st.shadowColor = Hex(0x000000, 0.45);
    st.maxWidth = size * 0.8;
    DrawText(c, "T", m + size / 2.0, m + size / 2.0 + size * 0.02, st);
    if (large)
    {
        cairo_t* cr = c.cr();
        double cx = m + size * 0.80, cy = m + size * 0.20, r = size * 0.13;
        PathFn star = [=](cairo_t* p) { PathStar(p, cx, cy, r, r * 0.42, 4, 0); };
        Glow(c, star, r * 0.6, Hex(0xfff3b0, 0.9));
        cairo_new_path(cr);
        star(cr);
        SetColor(cr, Hex(0xffd84a));
        cairo_fill(cr);
    }
}

} // namespace

bool WriteIcons(const std::string& dir, const std::string& name)
{
    const int sizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
    for (int size : sizes)
    {
        std::string folder = dir + "/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        if (!EnsureDir(folder))
        {
            std::fprintf(stderr, "tq_assetgen: cannot make %s\n", folder.c_str());
            return false;
        }
        Canvas c(size, size);
        DrawIcon(c);
        std::string path = folder + "/" + name + ".png";
        if (!c.SavePng(path))
        {
            std::fprintf(stderr, "tq_assetgen: cannot write %s\n", path.c_str());
            return false;
        }
    }
    // The scalable icon: the same drawing as the large sizes, as vector shapes in an SVG file.
    const std::string folder = dir + "/hicolor/scalable/apps";
    if (!EnsureDir(folder))
    {
        std::fprintf(stderr, "tq_assetgen: cannot make %s\n", folder.c_str());
        return false;
    }
    const std::string path = folder + "/" + name + ".svg";
    const int units = 256;
    cairo_surface_t* svg = cairo_svg_surface_create(path.c_str(), units, units);
    cairo_svg_surface_set_document_unit(svg, CAIRO_SVG_UNIT_PX);
    Canvas c(svg, units, units);
    DrawIcon(c);
    if (!c.Finish())
    {
        std::fprintf(stderr, "tq_assetgen: cannot write %s: %s\n", path.c_str(),
                     cairo_status_to_string(cairo_surface_status(c.surface())));
        return false;
    }
    return true;
}

} // namespace ag
