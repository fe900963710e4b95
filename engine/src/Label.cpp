// Bitmap fonts (text .fnt format), their cache, and the label that lays text out with them.
#include "engine/Label.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "Internal.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/LoadReport.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"

namespace eng
{

namespace
{

// Points per font pixel: a content scale of 2 gives 0.5. A scale of zero or less falls back to 1,
// which avoids dividing by zero.
float pxToPt()
{
    float s = Director::getInstance()->getContentScaleFactor();
    return s > 0.f ? 1.f / s : 1.f;
}

// key=value pairs of one .fnt line; values may be quoted.
std::map<std::string, std::string> parsePairs(const std::string& line, std::string& tag)
{
    // The first word becomes the tag and the rest become pairs, so "char id=65 x=10" gives tag
    // "char" with id and x. A repeated key keeps its last value.
    std::map<std::string, std::string> out;
    size_t i = 0, n = line.size();
    while (i < n && line[i] == ' ')
        ++i;
    size_t start = i;
    while (i < n && line[i] != ' ')
        ++i;
    tag = line.substr(start, i - start);
    while (i < n)
    {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        size_t ks = i;
        while (i < n && line[i] != '=' && line[i] != ' ')
            ++i;
        std::string key = line.substr(ks, i - ks);
        if (i >= n || line[i] != '=')
        {
            // A word without '=' is dropped, and scanning goes on after it.
            continue;
        }
        ++i;
        std::string value;
        if (i < n && line[i] == '"')
        {
            size_t q = line.find('"', i + 1);
            // An unclosed quote takes the rest of the line. i may then pass n, which the i < n
            // tests allow for.
            if (q == std::string::npos)
                q = n;
            value = line.substr(i + 1, q - i - 1);
            i = q + 1;
        }
        else
        {
            size_t vs = i;
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                ++i;
            value = line.substr(vs, i - vs);
        }
        if (!key.empty())
            out[key] = value;
    }
    return out;
}

// Numbers of a .fnt line are checked before use: a damaged or hostile file must not turn into
// a glyph thousands of pixels wide, or into an int that a float cannot become.
const double kMaxPixels = 16384.0;
const double kMaxCodepoint = 0x10FFFF;

// The value of key, or fallback when absent; false (with why) when it is not a number
// within lo..hi.
bool number(const std::map<std::string, std::string>& m, const char* key, double lo, double hi,
            double fallback, double& out, std::string& why)
{
    // An absent key is not an error, but a present one must parse. The fallback itself is not
    // checked against lo and hi.
    auto it = m.find(key);
    if (it == m.end())
    {
        out = fallback;
        return true;
    }
    const char* text = it->second.c_str();
    char* end = nullptr;
    double v = std::strtod(text, &end);
    // end == text means that strtod found no digits, as with an empty value. The isfinite test is
    // needed because NaN would slip through both range comparisons.
    if (end == text || !std::isfinite(v) || v < lo || v > hi)
    {
        why = std::string(key) + "=" + it->second.substr(0, 32) + " is not a number from " +
              std::to_string((long long)lo) + " to " + std::to_string((long long)hi);
        return false;
    }
    out = v;
    return true;
}

// Decodes UTF-8; invalid bytes come through as themselves (Latin-1 text stays readable).
std::vector<int> decodeUtf8(const std::string& s)
{
    std::vector<int> out;
    for (size_t i = 0; i < s.size();)
    {
        unsigned char c = (unsigned char)s[i];
        // The lead byte's high bits give the sequence length. 0 marks a byte that cannot start a
        // sequence, such as a stray continuation byte.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len <= 1 || i + len > s.size())
        {
            out.push_back(c);
            ++i;
            continue;
        }
        // The mask strips the length bits. For C3 A9, C3 & 1F is 3, and (3 << 6) | 29 gives E9,
        // which is é.
        int cp = c & (0xFF >> (len + 1));
        bool ok = true;
        for (int k = 1; k < len; ++k)
        {
            unsigned char d = (unsigned char)s[i + k];
            if ((d & 0xC0) != 0x80)
            {
                ok = false;
                break;
            }
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!ok)
        {
            // Only the lead byte is consumed, so the bytes after it are examined afresh and a
            // valid character among them is not lost.
            out.push_back(c);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

} // namespace

// --- BitmapFont -------------------------------------------------------------------------------

BitmapFont* BitmapFont::create(const std::string& fntFile, std::string* error)
{
    // resolvePath hands back the name itself when nothing is found, so a missing file is reported
    // by getFileData below.
    std::string full = detail::resolvePath(fntFile);
    std::vector<unsigned char> bytes;
    std::string why;
    if (!FileUtils::getInstance()->getFileData(full, bytes, &why) || bytes.empty())
    {
        if (error)
            *error = why.empty() ? "the file is empty" : why;
        return nullptr;
    }
    auto* f = new BitmapFont();
    bool ok = f->parse(std::string(bytes.begin(), bytes.end()), detail::directoryOf(full), true, why);
    if (!ok && error)
        *error = why;
    return autoreleaseIfInit(f, ok);
}

// The pages come from the caller and take their index from the vector; "page" lines in the text
// are ignored. The font takes its own reference to each page and the destructor drops it. A null
// entry keeps its slot, and parse then rejects it.
BitmapFont* BitmapFont::createWithText(const std::string& fntText, const std::vector<Texture2D*>& pages,
                                       std::string* error)
{
    auto* f = new BitmapFont();
    for (auto* p : pages)
    {
        if (p)
            p->retain();
        f->m_pages.push_back(p);
    }
    std::string why;
    bool ok = f->parse(fntText, "", false, why);
    if (!ok && error)
        *error = why;
    return autoreleaseIfInit(f, ok);
}

BitmapFont::~BitmapFont()
{
    for (auto* p : m_pages)
        if (p)
            p->release();
}

// Reads the lines in whatever order they come, then checks the font as a whole. After success the
// line height is positive, no page is null and each glyph lies inside an existing page, which
// layout and draw rely on. After a failure the font may be half filled and must not be used.
bool BitmapFont::parse(const std::string& text, const std::string& folder, bool loadPages, std::string& error)
{
    if (text.find('\0') != std::string::npos)
    {
        error = "not a text font file (it holds NUL bytes)";
        return false;
    }
    std::istringstream in(text);
    std::string line;
    bool sawCommon = false;
    int lineNo = 0;
    std::string why;
    auto fail = [&](const std::string& what)
    {
        error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (std::getline(in, line))
    {
        ++lineNo;
        std::string tag;
        auto kv = parsePairs(line, tag);
        if (tag == "common")
        {
            double lineHeight, base;
            if (!number(kv, "lineHeight", 0, kMaxPixels, 0, lineHeight, why) ||
                !number(kv, "base", -kMaxPixels, kMaxPixels, 0, base, why))
                return fail(why);
            m_lineHeight = (float)lineHeight;
            m_base = (float)base;
            sawCommon = true;
        }
        else if (tag == "page" && loadPages)
        {
            double id;
            if (!number(kv, "id", 0, 255, 0, id, why))
                return fail(why);
            std::string file = kv["file"];
            // Pages lie beside the .fnt; a name that climbs out keeps only its file name.
            if (!file.empty() && (file[0] == '/' || file.find("..") != std::string::npos))
                file = file.substr(file.find_last_of('/') + 1);
            if (file.empty())
                return fail("a page without a file name");
            Texture2D* tex = TextureCache::getInstance()->addImage(folder + file);
            if (!tex)
                return fail("its page " + file + " cannot be loaded");
            size_t index = (size_t)id;
            // Page lines may come out of order: if id=2 is first, slots 0 and 1 are null until
            // their own lines fill them. Any gap left is refused after the loop.
            if (m_pages.size() <= index)
                m_pages.resize(index + 1, nullptr);
            if (m_pages[index])
                m_pages[index]->release();
            tex->retain();
            m_pages[index] = tex;
        }
        else if (tag == "char")
        {
            double id, x, y, w, h, xo, yo, xa, page;
            if (!number(kv, "id", 0, kMaxCodepoint, 0, id, why) ||
                !number(kv, "x", 0, kMaxPixels, 0, x, why) || !number(kv, "y", 0, kMaxPixels, 0, y, why) ||
                !number(kv, "width", 0, kMaxPixels, 0, w, why) ||
                !number(kv, "height", 0, kMaxPixels, 0, h, why) ||
                !number(kv, "xoffset", -kMaxPixels, kMaxPixels, 0, xo, why) ||
                !number(kv, "yoffset", -kMaxPixels, kMaxPixels, 0, yo, why) ||
                !number(kv, "xadvance", -kMaxPixels, kMaxPixels, 0, xa, why) ||
                !number(kv, "page", 0, 255, 0, page, why))
                return fail(why);
            Glyph g;
            g.id = (int)id;
            g.rect = Rect((float)x, (float)y, (float)w, (float)h);
            g.xOffset = (float)xo;
            g.yOffset = (float)yo;
            g.xAdvance = (float)xa;
            g.page = (int)page;
            // A second char line with the same id replaces the first.
            m_glyphs[g.id] = g;
        }
        else if (tag == "kerning")
        {
            double first, second, amount;
            if (!number(kv, "first", 0, kMaxCodepoint, 0, first, why) ||
                !number(kv, "second", 0, kMaxCodepoint, 0, second, why) ||
                !number(kv, "amount", -kMaxPixels, kMaxPixels, 0, amount, why))
                return fail(why);
            m_kerning[{(int)first, (int)second}] = (float)amount;
        }
    }
    // These checks wait until the end because a char line may come before the page it names.
    if (!sawCommon)
        return fail("no common line: not a text font file");
    if (m_lineHeight <= 0.f)
        return fail("the line height is 0");
    if (m_pages.empty())
        return fail("no page");
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (!m_pages[i])
            return fail("page " + std::to_string(i) + " is missing");
    // Every glyph samples inside its own page.
    for (const auto& entry : m_glyphs)
    {
        const Glyph& g = entry.second;
        Texture2D* tex = page(g.page);
        if (!tex)
            return fail("glyph " + std::to_string(g.id) + " names page " + std::to_string(g.page) +
                        ", which is missing");
        // Only the far edges need testing, as the parser already refused negative x and y. On a
        // page 256 wide, x=250 with width=10 ends at 260 and is refused.
        if (g.rect.getMaxX() > (float)tex->getPixelsWide() || g.rect.getMaxY() > (float)tex->getPixelsHigh())
            return fail("glyph " + std::to_string(g.id) + " lies outside its page");
    }
    return true;
}

// Returns nullptr for a character the font lacks; measureLine and layout then treat it as a gap.
const Glyph* BitmapFont::glyph(int codepoint) const
{
    auto it = m_glyphs.find(codepoint);
    return it == m_glyphs.end() ? nullptr : &it->second;
}

// The pair is ordered: first is the character on the left. Pairs the font does not list give 0.
float BitmapFont::kerning(int first, int second) const
{
    if (m_kerning.empty())
        return 0.f;
    auto it = m_kerning.find({first, second});
    return it == m_kerning.end() ? 0.f : it->second;
}

Texture2D* BitmapFont::page(int index) const
{
    return index >= 0 && index < (int)m_pages.size() ? m_pages[index] : nullptr;
}

// Sums advances and kerning in font pixels and converts to points once at the end. layout moves
// its pen by the same rules, so a change here must be made there too, or wrapping and alignment
// will no longer match the glyphs drawn.
float BitmapFont::measureLine(const std::string& text) const
{
    std::vector<int> cps = decodeUtf8(text);
    float pen = 0.f;
    int prev = -1;
    for (int cp : cps)
    {
        const Glyph* g = glyph(cp);
        if (!g)
        {
            // A font without a space glyph still separates words, by a quarter of the line height:
            // 10 pixels for a height of 40. Other missing characters take no room.
            if (cp == ' ')
                pen += m_lineHeight * 0.25f;
            // After a gap there is no left neighbour, so the next glyph gets no kerning.
            prev = -1;
            continue;
        }
        if (prev >= 0)
            pen += kerning(prev, cp);
        pen += g->xAdvance;
        prev = cp;
    }
    return pen * pxToPt();
}

// --- FontCache ----------------------------------------------------------------------------

FontCache* FontCache::getInstance()
{
    static FontCache cache;
    return &cache;
}

// Looks in the live cache, then among the spares, and only then reads the file. The cache keeps
// its own reference to the font it returns, so a caller who needs it beyond a purge must retain
// it. Failures are reported but not remembered, so the next request tries again.
BitmapFont* FontCache::fontForFile(const std::string& fntFile)
{
    // Keyed by the resolved path, so different names for one file share a font.
    std::string key = detail::resolvePath(fntFile);
    auto it = m_fonts.find(key);
    // A live entry is returned without checking the file again; only spares have their stamp
    // compared.
    if (it != m_fonts.end())
        return it->second.font;
    // Taken before the file is read: if the file is rewritten in between, the older stamp makes
    // the entry look out of date and not wrongly current.
    const uint64_t stamp = detail::fileStamp(key);
    auto spare = m_spares.find(key);
    if (spare != m_spares.end())
    {
        Entry kept = spare->second;
        m_spares.erase(spare);
        // A stamp of 0 means the file could not be read, so two zeros do not count as a match. On
        // a real match the reference moves back with the entry, with no retain or release.
        if (kept.stamp != 0 && kept.stamp == stamp)
        {
            m_fonts[key] = kept;
            return kept.font;
        }
        kept.font->release();
    }
    std::string why;
    BitmapFont* f = BitmapFont::create(key, &why);
    if (!f)
    {
        reportLoadFailure("font", fntFile, why);
        return nullptr;
    }
    f->retain();
    m_fonts[key] = Entry{f, stamp};
    return f;
}

// While a scene runs, fonts are set aside and not freed, so those still in use can return to the
// cache without being read again. Otherwise the fonts and any earlier spares are released at once.
void FontCache::removeAll()
{
    if (!detail::sparesSettleLater())
    {
        for (auto& kv : m_fonts)
            kv.second.font->release();
        m_fonts.clear();
        releaseSpares();
        return;
    }
    for (auto& kv : m_fonts)
    {
        auto spare = m_spares.find(kv.first);
        // An earlier spare under the same key is about to be overwritten, so its reference has to
        // be dropped first or that font would leak.
        if (spare != m_spares.end())
            spare->second.font->release();
        m_spares[kv.first] = kv.second;
    }
    m_fonts.clear();
}

void FontCache::settleSpares()
{
    detail::settleSpareEntries(
        m_spares,
        [this](const std::string& key, const Entry& entry) { return m_fonts.emplace(key, entry).second; },
        [](const Entry& entry) { return entry.font; });
}

void FontCache::releaseSpares()
{
    detail::releaseSpareEntries(m_spares, [](const Entry& entry) { return entry.font; });
}

// --- BitmapLabel ----------------------------------------------------------------------------

BitmapLabel* BitmapLabel::create(const std::string& text, const std::string& fntFile)
{
    return create(text, fntFile, 0.f, TextAlignment::Left);
}

// Returns nullptr when the font cannot be loaded; the cache has then already reported why.
BitmapLabel* BitmapLabel::create(const std::string& text, const std::string& fntFile, float width,
                                 TextAlignment alignment)
{
    BitmapFont* font = FontCache::getInstance()->fontForFile(fntFile);
    if (!font)
        return nullptr;
    return createWithFont(text, font, width, alignment);
}

BitmapLabel* BitmapLabel::createWithFont(const std::string& text, BitmapFont* font, float width,
                                         TextAlignment alignment)
{
    if (!font)
        return nullptr;
    auto* l = new BitmapLabel();
    return autoreleaseIfInit(l, l->initWithFont(text, font, width, alignment));
}

bool BitmapLabel::initWithFont(const std::string& text, BitmapFont* font, float width,
                               TextAlignment alignment)
{
    if (!font)
        return false;
    // Retained before the old font is released, so passing the font the label already has cannot
    // destroy it in between.
    font->retain();
    if (m_font)
        m_font->release();
    m_font = font;
    m_anchor = Vec2(0.5f, 0.5f);
    m_text = text;
    // Zero means no wrapping; negative widths and NaN also end up here as 0.
    m_width = width > 0.f ? width : 0.f;
    m_alignment = alignment;
    layout();
    return true;
}

BitmapLabel::~BitmapLabel()
{
    if (m_font)
        m_font->release();
}

// Like the other setters, it does nothing when the value is unchanged, because layout rebuilds all
// the lines and glyphs.
void BitmapLabel::setString(const std::string& text)
{
    if (text == m_text)
        return;
    m_text = text;
    layout();
    markDirty();
}

void BitmapLabel::setAlignment(TextAlignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    layout();
    markDirty();
}

void BitmapLabel::setWidth(float width)
{
    // Clamped before the comparison, so setting -5 on an unwrapped label counts as no change.
    width = width > 0.f ? width : 0.f;
    if (width == m_width)
        return;
    m_width = width;
    layout();
    markDirty();
}

// Existing labels go on working, as each holds its own reference to its font.
void BitmapLabel::purgeCachedData()
{
    FontCache::getInstance()->removeAll();
}

// Turns the text into placed glyphs in three passes: break it into lines, measure them to size the
// box, then position the glyphs. Everything is rebuilt from m_text, so it must run after any
// change to text, font, width or alignment.
void BitmapLabel::layout()
{
    m_lines.clear();
    m_glyphs.clear();
    if (!m_font)
        return;
    // Break into lines: at '\n', and before words that would pass the width.
    std::vector<std::string> paragraphs;
    {
        std::string cur;
        for (char c : m_text)
        {
            if (c == '\n')
            {
                paragraphs.push_back(cur);
                cur.clear();
            }
            else if (c != '\r')
            {
                // '\r' is left out, so "\r\n" gives one break.
                cur += c;
            }
        }
        // Added even when empty, so "a\n" makes two lines and an empty text one.
        paragraphs.push_back(cur);
    }
    for (const std::string& para : paragraphs)
    {
        // A paragraph that fits keeps its spacing as written. One that has to wrap is split at
        // whitespace and rejoined with single spaces.
        if (m_width <= 0.f || m_font->measureLine(para) <= m_width)
        {
            m_lines.push_back(para);
            continue;
        }
        std::string line;
        std::istringstream words(para);
        std::string word;
        while (words >> word)
        {
            std::string candidate = line.empty() ? word : line + " " + word;
            if (m_font->measureLine(candidate) <= m_width)
            {
                line = candidate;
                continue;
            }
            if (!line.empty())
            {
                m_lines.push_back(line);
                line.clear();
            }
            // A word wider than the line breaks between letters.
            while (m_font->measureLine(word) > m_width && word.size() > 1)
            {
                size_t cut = 1;
                // With a width of 100 and unkerned letters 30 wide, 60 and 90 fit but 120 does
                // not, so cut stops at 3.
                while (cut < word.size() && m_font->measureLine(word.substr(0, cut + 1)) <= m_width)
                    ++cut;
                // Do not split inside a UTF-8 sequence.
                while (cut < word.size() && ((unsigned char)word[cut] & 0xC0) == 0x80)
                    ++cut;
                m_lines.push_back(word.substr(0, cut));
                word = word.substr(cut);
            }
            line = word;
        }
        // Holds the words still pending. A paragraph of nothing but spaces that is too wide comes
        // here with an empty line and still takes up a line's height.
        m_lines.push_back(line);
    }

    float k = pxToPt();
    float lineH = m_font->getLineHeight() * k;
    float widest = 0.f;
    std::vector<float> widths;
    for (const auto& l : m_lines)
    {
        widths.push_back(m_font->measureLine(l));
        widest = std::max(widest, widths.back());
    }
    bool empty = m_text.empty();
    // A wrapped label keeps its full width even if the lines are shorter, so alignment works
    // against the requested width. Without wrapping, the widest line sets the box.
    float boxW = m_width > 0.f ? m_width : widest;
    // Empty text still has one empty line in m_lines, so its height is set to 0 explicitly.
    float boxH = empty ? 0.f : lineH * (float)m_lines.size();
    setContentSize(Size(boxW, boxH));

    for (size_t i = 0; i < m_lines.size(); ++i)
    {
        // y grows upwards, so the first line starts at the top of the box. Three lines of height
        // 20 have their tops at 60, 40 and 20.
        float top = boxH - lineH * (float)i;
        float x = 0.f;
        if (m_alignment == TextAlignment::Center)
            x = (boxW - widths[i]) * 0.5f;
        else if (m_alignment == TextAlignment::Right)
            x = boxW - widths[i];
        float pen = 0.f; // pixels
        int prev = -1;
        for (int cp : decodeUtf8(m_lines[i]))
        {
            const Glyph* g = m_font->glyph(cp);
            if (!g)
            {
                if (cp == ' ')
                    pen += m_font->getLineHeight() * 0.25f;
                prev = -1;
                continue;
            }
            if (prev >= 0)
                pen += m_font->kerning(prev, cp);
            // A glyph without area, often the space, gets no quad but still moves the pen below.
            if (g->rect.size.width > 0.f && g->rect.size.height > 0.f)
            {
                PlacedGlyph pg;
                float gx = x + (pen + g->xOffset) * k;
                // yOffset counts down from the top of the line while the quad starts at its bottom
                // edge. With top 60, an offset of 4, a height of 12 and k of 1, the glyph's top is
                // at 56 and its quad begins at 44.
                float gyTop = top - g->yOffset * k;
                float gh = g->rect.size.height * k;
                pg.quad = Rect(gx, gyTop - gh, g->rect.size.width * k, gh);
                pg.texRect = g->rect;
                pg.page = g->page;
                m_glyphs.push_back(pg);
            }
            pen += g->xAdvance;
            prev = cp;
        }
    }
}

// Makes one drawQuads call for each page that has glyphs in this text, since a call takes a single
// texture. Nothing is drawn at opacity 0.
void BitmapLabel::draw(Renderer& renderer, const AffineTransform& world)
{
    if (m_glyphs.empty() || !m_font)
        return;
    uint8_t op = getDisplayedOpacity();
    if (op == 0)
        return;
    Color3B c = getDisplayedColor();
    Color4B col(c.r, c.g, c.b, op);
    // Static so that its storage is reused from one page, label and frame to the next. It must be
    // cleared for each page, or quads of the previous one would be drawn with the wrong texture.
    static std::vector<Quad> quads;
    for (size_t p = 0; p < m_font->pageCount(); ++p)
    {
        Texture2D* tex = m_font->page((int)p);
        if (!tex)
            continue;
        float tw = (float)tex->getPixelsWide(), th = (float)tex->getPixelsHigh();
        quads.clear();
        for (const PlacedGlyph& g : m_glyphs)
        {
            if (g.page != (int)p)
                continue;
            // Pixels become fractions of the page: on a page 256 wide, a glyph from 64 to 96 spans
            // 0.25 to 0.375.
            float u0 = g.texRect.getMinX() / tw, u1 = g.texRect.getMaxX() / tw;
            float v0 = g.texRect.getMinY() / th, v1 = g.texRect.getMaxY() / th;
            Quad q;
            // Texture rows run downwards and label coordinates upwards, so the bottom corners take
            // v1 and the top ones v0. Swapping them would turn each glyph upside down.
            q.bl = {world.apply(Vec2(g.quad.getMinX(), g.quad.getMinY())), col, u0, v1};
            q.br = {world.apply(Vec2(g.quad.getMaxX(), g.quad.getMinY())), col, u1, v1};
            q.tl = {world.apply(Vec2(g.quad.getMinX(), g.quad.getMaxY())), col, u0, v0};
            q.tr = {world.apply(Vec2(g.quad.getMaxX(), g.quad.getMaxY())), col, u1, v0};
            quads.push_back(q);
        }
        if (!quads.empty())
            renderer.drawQuads(tex, BlendMode::Normal, quads.data(), quads.size());
    }
}

} // namespace eng
