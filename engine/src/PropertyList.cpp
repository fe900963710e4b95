// Property-list values parsed with libplist (XML and binary forms).
#include "engine/PropertyList.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Internal.h"
#include "engine/FileUtils.h"

namespace eng
{

namespace
{

// Turns property-list bytes into a tree of PlistValue nodes and reads typed values back from it.
// loadShared looks in a cache keyed by path and, on a miss, calls loadFile, which reads the file
// and hands the bytes to parse. parse screens the text objects of a binary list, lets libplist
// build its tree and copies that with convert. A lookup that finds nothing returns one static null
// value, so chained lookups end in the caller's fallback instead of an error.
const PlistValue& nullValue()
{
    static const PlistValue v;
    return v;
}

// Converts a libplist tree; a text value with a NUL inside (which libplist's own accessors
// abort on) or a tree nested deeper than 64 makes bad true.
PlistValue convert(plist_t node, int depth, bool& bad)
{
    // The root has depth 0, so a node at depth 65 is the first one refused, which bounds the
    // recursion.
    if (!node || depth > 64)
    {
        bad = true;
        return PlistValue();
    }
    switch (plist_get_node_type(node))
    {
    case PLIST_BOOLEAN:
    {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return PlistValue::makeBool(b != 0);
    }
    case PLIST_UINT:
    {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // The 64 bits are taken over as signed, so 0xFFFFFFFFFFFFFFFF becomes -1.
        return PlistValue::makeInt((int64_t)u);
    }
    case PLIST_REAL:
    {
        double d = 0;
        plist_get_real_val(node, &d);
        return PlistValue::makeReal(d);
    }
    case PLIST_STRING:
    {
        uint64_t length = 0;
        // This pointer stays owned by the node, so the text is copied and not freed, unlike the
        // key text below.
        const char* text = plist_get_string_ptr(node, &length);
        if (!text || std::memchr(text, '\0', (size_t)length))
        {
            bad = true;
            return PlistValue();
        }
        return PlistValue::makeString(std::string(text, (size_t)length));
    }
    case PLIST_KEY:
    {
        char* text = nullptr;
        plist_get_key_val(node, &text);
        PlistValue v = PlistValue::makeString(text ? text : "");
        std::free(text);
        return v;
    }
    case PLIST_ARRAY:
    {
        PlistValue v = PlistValue::makeArray();
        uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i)
            v.push(convert(plist_array_get_item(node, i), depth + 1, bad));
        return v;
    }
    case PLIST_DICT:
    {
        PlistValue v = PlistValue::makeDict();
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it)
            return v;
        for (;;)
        {
            char* key = nullptr;
            plist_t val = nullptr;
            plist_dict_next_item(node, it, &key, &val);
            if (!key)
                break;
            // set copies the key into a std::string, so libplist's buffer can be freed right
            // after. bad is checked last so that the key is freed on that way out too.
            v.set(key, convert(val, depth + 1, bad));
            std::free(key);
            if (bad)
                break;
        }
        std::free(it);
        return v;
    }
    // Kinds without a case, such as dates and raw data, become null values and do not set bad.
    default:
        return PlistValue();
    }
}

// Big-endian unsigned of n bytes (n at most 8).
uint64_t readBE(const unsigned char* p, size_t n)
{
    // Each step moves the earlier bytes up by 8 bits: 0x01 0x02 gives 1 * 256 + 2 = 258.
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

// libplist aborts when a key of a binary list holds a NUL, so the text objects of a binary
// list are checked here first, walking its offset table. False (with why) for a NUL inside a
// text, or for a table or object that lies outside the file.
bool binaryTextsAreClean(const unsigned char* data, size_t size, const char*& why)
{
    why = "a damaged binary property list";
    if (size < 8 + 32)
        return false;
    const unsigned char* trailer = data + size - 32;
    const size_t offsetSize = trailer[6];
    const uint64_t count = readBE(trailer + 8, 8);
    const uint64_t tableAt = readBE(trailer + 24, 8);
    // tableAt is checked before the subtraction, which could wrap otherwise, and dividing avoids
    // an overflow in count * offsetSize. With size 100, tableAt 60 and offsetSize 2, up to 20
    // entries fit.
    if (offsetSize < 1 || offsetSize > 8 || tableAt >= size || count > (size - tableAt) / offsetSize)
        return false;
    for (uint64_t i = 0; i < count; ++i)
    {
        const uint64_t at = readBE(data + tableAt + i * offsetSize, offsetSize);
        if (at >= size)
            return false;
        const unsigned char marker = data[at];
        const int type = marker >> 4;
        if (type != 0x5 && type != 0x6) // ASCII and UTF-16 text
            continue;
        uint64_t length = marker & 0x0F;
        uint64_t start = at + 1;
        if (length == 0x0F)
        {
            // The length follows as an integer object: 0x1N and 2^N bytes.
            if (start >= size || (data[start] >> 4) != 0x1 || (data[start] & 0x0F) > 3)
                return false;
            // 0x11 means 2^1 = 2 length bytes; the check above caps this at 8, the most readBE can
            // hold.
            const size_t bytes = size_t(1) << (data[start] & 0x0F);
            if (start + 1 + bytes > size)
                return false;
            length = readBE(data + start + 1, bytes);
            start += 1 + bytes;
        }
        // UTF-16 lengths count two-byte units, not bytes.
        const uint64_t unit = type == 0x6 ? 2 : 1;
        if (start > size || length > (size - start) / unit)
            return false;
        for (uint64_t k = 0; k < length; ++k)
        {
            const unsigned char* c = data + start + k * unit;
            // Both bytes of a UTF-16 unit must be 0: the letter A is 00 41 and passes.
            if (c[0] == 0 && (unit == 1 || c[1] == 0))
            {
                why = "a text value holds a NUL byte";
                return false;
            }
        }
    }
    return true;
}

} // namespace

bool PlistValue::parse(const std::vector<unsigned char>& bytes, PlistValue& out, std::string* error)
{
    auto fail = [error](const char* reason)
    {
        if (error)
            *error = reason;
        return false;
    };
    // Reset first, so out is null on each failure path.
    out = PlistValue();
    if (bytes.empty())
        return fail("the file is empty");
    if (bytes.size() > 0x7FFFFFFF)
        return fail("the file is too large");
    const char* why = nullptr;
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), "bplist00", 8) == 0 &&
        !binaryTextsAreClean(bytes.data(), bytes.size(), why))
        return fail(why);
    plist_t root = nullptr;
    plist_from_memory((const char*)bytes.data(), (uint32_t)bytes.size(), &root);
    if (!root)
        return fail("not a property list");
    bool bad = false;
    out = convert(root, 0, bad);
    // convert has copied all it needs, so the libplist tree can go before the result is checked.
    plist_free(root);
    if (bad)
    {
        out = PlistValue();
        return fail("a text value holds a NUL byte, or the values nest too deep");
    }
    return out.isNull() ? fail("the property list holds no value") : true;
}

bool PlistValue::loadFile(const std::string& path, PlistValue& out, std::string* error)
{
    std::vector<unsigned char> bytes;
    out = PlistValue();
    if (!FileUtils::getInstance()->getFileData(path, bytes, error))
        return false;
    return parse(bytes, out, error);
}

std::shared_ptr<const PlistValue> PlistValue::loadShared(const std::string& path, std::string* error)
{
    // Particle files and sheets are read again each time an effect starts: keep their trees.
    struct Entry
    {
        std::shared_ptr<const PlistValue> value;
        // Stamp of the file when it was loaded. 0 never counts as a match, so such a file is
        // parsed on each call.
        uint64_t stamp;
        // Value of s_clock at the last use; the smallest marks the least recently used entry.
        unsigned age;
    };
    static std::map<std::string, Entry> s_parsed;
    static unsigned s_clock = 0;
    constexpr size_t kKept = 48;

    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty())
        full = path;
    const uint64_t stamp = detail::fileStamp(full);
    auto it = s_parsed.find(full);
    if (it != s_parsed.end() && stamp != 0 && it->second.stamp == stamp)
    {
        it->second.age = ++s_clock;
        return it->second.value;
    }
    // A fresh tree, so callers still holding the old one see no change.
    auto value = std::make_shared<PlistValue>();
    if (!loadFile(full, *value, error))
    {
        // Without this, the outdated tree would stay in the cache after a failed reload.
        if (it != s_parsed.end())
            s_parsed.erase(it);
        return nullptr;
    }
    // Replacing a known path does not grow the map, so only a new path at 48 entries evicts one.
    // Callers holding the evicted tree keep it alive.
    if (s_parsed.size() >= kKept && it == s_parsed.end())
    {
        auto oldest = s_parsed.begin();
        for (auto e = s_parsed.begin(); e != s_parsed.end(); ++e)
            if (e->second.age < oldest->second.age)
                oldest = e;
        s_parsed.erase(oldest);
    }
    s_parsed[full] = Entry{value, stamp, ++s_clock};
    return value;
}

double PlistValue::asDouble(double fallback) const
{
    switch (m_type)
    {
    case Type::Real:
        return m_real;
    case Type::Integer:
        return (double)m_int;
    case Type::Bool:
        return m_bool ? 1.0 : 0.0;
    case Type::String:
    {
        char* end = nullptr;
        double d = std::strtod(m_string.c_str(), &end);
        // end equals the start when no number was read: "12px" gives 12, "abc" the fallback.
        return (end && end != m_string.c_str()) ? d : fallback;
    }
    default:
        return fallback;
    }
}

// A real as an integer when one can hold it (truncated), else the fallback.
static int64_t RealToInt(double d, int64_t fallback)
{
    // 2^63 is exact in a double; anything at or past it (and NaN) has no int64_t.
    if (!(d > -9223372036854775808.0 && d < 9223372036854775808.0))
        return fallback;
    return (int64_t)d;
}

int64_t PlistValue::asInt(int64_t fallback) const
{
    switch (m_type)
    {
    case Type::Integer:
        return m_int;
    case Type::Real:
        return RealToInt(m_real, fallback);
    case Type::Bool:
        return m_bool ? 1 : 0;
    case Type::String:
    {
        char* end = nullptr;
        double d = std::strtod(m_string.c_str(), &end);
        return (end && end != m_string.c_str()) ? RealToInt(d, fallback) : fallback;
    }
    default:
        return fallback;
    }
}

float PlistValue::asFloat(float fallback) const
{
    double d = asDouble(fallback);
    // strtod also accepts "inf" and "nan", and a double such as 1e39 does not fit a float.
    if (!std::isfinite(d) || d > 3.4e38 || d < -3.4e38)
        return fallback;
    return (float)d;
}

bool PlistValue::asBool(bool fallback) const
{
    switch (m_type)
    {
    case Type::Bool:
        return m_bool;
    case Type::Integer:
        return m_int != 0;
    case Type::Real:
        return m_real != 0.0;
    case Type::String:
        // Any other text is false, not the fallback, so "yes" gives false.
        return m_string == "true" || m_string == "YES" || m_string == "1";
    default:
        return fallback;
    }
}

std::string PlistValue::asString(const std::string& fallback) const
{
    // Numbers are not turned into text: an integer 5 gives the fallback.
    return m_type == Type::String ? m_string : fallback;
}

const PlistValue& PlistValue::operator[](const std::string& key) const
{
    if (m_type != Type::Dict)
        return nullValue();
    auto it = m_dict.find(key);
    // The reference points into this dictionary or at the static null value, so it must not be
    // kept longer than this object.
    return it == m_dict.end() ? nullValue() : it->second;
}

bool PlistValue::has(const std::string& key) const
{
    // A key whose value is null counts as present, which operator[] alone cannot tell.
    return m_type == Type::Dict && m_dict.count(key) != 0;
}

PlistValue PlistValue::makeBool(bool v)
{
    PlistValue p;
    p.m_type = Type::Bool;
    p.m_bool = v;
    return p;
}
PlistValue PlistValue::makeInt(int64_t v)
{
    PlistValue p;
    p.m_type = Type::Integer;
    p.m_int = v;
    return p;
}
PlistValue PlistValue::makeReal(double v)
{
    PlistValue p;
    p.m_type = Type::Real;
    p.m_real = v;
    return p;
}
PlistValue PlistValue::makeString(const std::string& v)
{
    PlistValue p;
    p.m_type = Type::String;
    p.m_string = v;
    return p;
}
PlistValue PlistValue::makeDict()
{
    PlistValue p;
    p.m_type = Type::Dict;
    return p;
}
PlistValue PlistValue::makeArray()
{
    PlistValue p;
    p.m_type = Type::Array;
    return p;
}

void PlistValue::set(const std::string& key, PlistValue v)
{
    // A null value turns into a dictionary on its first set; other types ignore the call, and an
    // existing key gets the new value.
    if (m_type == Type::Null)
        m_type = Type::Dict;
    if (m_type == Type::Dict)
        m_dict[key] = std::move(v);
}

void PlistValue::push(PlistValue v)
{
    if (m_type == Type::Null)
        m_type = Type::Array;
    if (m_type == Type::Array)
        m_array.push_back(std::move(v));
}

bool parsePointString(const std::string& text, float& x, float& y)
{
    // "{x,y}" with optional spaces.
    float a, b;
    char close = 0;
    // The space before %c skips blanks, and a count of 3 shows that a closing character was read.
    // x and y stay untouched on failure.
    if (std::sscanf(text.c_str(), " { %f , %f %c", &a, &b, &close) != 3 || close != '}')
        return false;
    x = a;
    y = b;
    return true;
}

bool parseRectString(const std::string& text, float& x, float& y, float& w, float& h)
{
    // "{{x,y},{w,h}}"
    float a, b, c, d;
    char close = 0;
    // The fifth conversion is the outer closing brace; "{{1,2},{3,4}}" gives x 1, y 2, w 3, h 4.
    if (std::sscanf(text.c_str(), " { { %f , %f } , { %f , %f } %c", &a, &b, &c, &d, &close) != 5 ||
        close != '}')
        return false;
    x = a;
    y = b;
    w = c;
    h = d;
    return true;
}

} // namespace eng
