// Bitmap-font text: fonts in the text .fnt format (pages, glyphs, kerning, line height) and
// the label node that lays them out.
//
// Layout: lines break at '\n' and, with a width set, before a word that would pass the width
// (a word longer than the width breaks between letters). Each line is aligned left, centre
// or right inside the label's width (the widest line when no width is set). The content size
// is (width or widest line, line count x line height); the first line's top is the top edge.
// Glyphs not in the font are skipped; a space without a glyph advances by a quarter of the
// line height. Tint and opacity multiply the glyph colours baked into the pages.
// Ownership: fonts live in FontCache until purged; a label retains its font and pages, so
// purging is safe while labels are on screen. Failure: create returns null when the .fnt or
// one of its pages cannot be read.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace eng
{

class Texture2D;

struct Glyph
{
    int id = 0;
    Rect rect;         // in the page, pixels
    float xOffset = 0; // from the pen to the glyph's left edge, pixels
    float yOffset = 0; // from the line top down to the glyph's top edge, pixels
    float xAdvance = 0;
    int page = 0;
};

class BitmapFont : public Ref
{
public:
    // Parses a .fnt file and loads its pages (relative to the .fnt's folder). Autoreleased;
    // null with the reason in error (the line and what is wrong with it) on failure.
    // Every number must lie in a sane range: a glyph inside its page, sizes and offsets
    // within 16384 pixels, ids within Unicode.
    static BitmapFont* create(const std::string& fntFile, std::string* error = nullptr);
    // Parses .fnt text with pages already given (tests). Autoreleased, null on bad text.
    static BitmapFont* createWithText(const std::string& fntText, const std::vector<Texture2D*>& pages,
                                      std::string* error = nullptr);
    ~BitmapFont() override;

    float getLineHeight() const { return m_lineHeight; } // pixels
    float getBase() const { return m_base; }
    const Glyph* glyph(int codepoint) const;
    // Kerning amount between two glyphs, pixels (0 when none).
    float kerning(int first, int second) const;
    Texture2D* page(int index) const;
    size_t pageCount() const { return m_pages.size(); }
    // Width in points of one line of text (no line breaks), as a label would lay it out.
    float measureLine(const std::string& text) const;

private:
    BitmapFont() = default;
    bool parse(const std::string& text, const std::string& folder, bool loadPages, std::string& error);

    float m_lineHeight = 0.f, m_base = 0.f;
    std::map<int, Glyph> m_glyphs;
    std::map<std::pair<int, int>, float> m_kerning;
    std::vector<Texture2D*> m_pages; // retained
    std::vector<std::string> m_pageFiles;
};

// Like the texture cache, a purge sets fonts aside: the same unchanged .fnt asked for again
// before the screen changes is not parsed again.
class FontCache
{
public:
    static FontCache* getInstance();
    // Cached font (owned by the cache), loading it on first use; null on failure.
    BitmapFont* fontForFile(const std::string& fntFile);
    void removeAll();
    size_t size() const { return m_fonts.size(); }
    size_t spareCount() const { return m_spares.size(); }
    // The screen changed: fonts still in use go back into the cache, the rest are freed.
    void settleSpares();
    // Frees every spare (shutdown).
    void releaseSpares();

private:
    struct Entry
    {
        BitmapFont* font; // retained
        uint64_t stamp;   // the .fnt file's size and time when read
    };
    std::map<std::string, Entry> m_fonts;
    std::map<std::string, Entry> m_spares;
};

class BitmapLabel : public Node
{
public:
    static BitmapLabel* create(const std::string& text, const std::string& fntFile);
    static BitmapLabel* create(const std::string& text, const std::string& fntFile, float width,
                               TextAlignment alignment = TextAlignment::Left);
    static BitmapLabel* createWithFont(const std::string& text, BitmapFont* font, float width = 0.f,
                                       TextAlignment alignment = TextAlignment::Left);
    bool initWithFont(const std::string& text, BitmapFont* font, float width, TextAlignment alignment);
    ~BitmapLabel() override;

    virtual void setString(const std::string& text);
    void setString(const char* text) { setString(std::string(text ? text : "")); }
    const std::string& getString() const { return m_text; }
    void setAlignment(TextAlignment alignment);
    TextAlignment getAlignment() const { return m_alignment; }
    // Line-break width in points; 0 = break only at '\n'.
    void setWidth(float width);
    float getWidth() const { return m_width; }
    // Lines after breaking (for tests and layout decisions).
    const std::vector<std::string>& getLines() const { return m_lines; }
    BitmapFont* getFont() const { return m_font; }

    // Drops every cached font (they stay alive for labels that use them).
    static void purgeCachedData();

    void draw(Renderer& renderer, const AffineTransform& world) override;
    const char* typeName() const override { return "BitmapLabel"; }

protected:
    BitmapLabel() = default;
    void layout();

    struct PlacedGlyph
    {
        Rect quad;    // in node space, points
        Rect texRect; // in the page, pixels
        int page;
    };
    BitmapFont* m_font = nullptr; // retained
    std::string m_text;
    float m_width = 0.f;
    TextAlignment m_alignment = TextAlignment::Left;
    std::vector<std::string> m_lines;
    std::vector<PlacedGlyph> m_glyphs;
};

} // namespace eng
