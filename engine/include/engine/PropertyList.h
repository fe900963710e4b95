// Read-only property-list values (XML or binary), used for sprite sheets and particle
// files and available to the game for reading a sheet's frame names.
// Failure: load returns false and leaves the value Null.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng
{

class PlistValue
{
public:
    enum class Type
    {
        Null,
        Bool,
        Integer,
        Real,
        String,
        Data,
        Date,
        Array,
        Dict
    };

    PlistValue() = default;
    // Reads and parses a file found through FileUtils; false with the reason in error.
    static bool loadFile(const std::string& path, PlistValue& out, std::string* error = nullptr);
    // The same, parsed once and shared: the last few dozen files read are kept (a file
    // changed on disk is read again). Null, with the reason in error, when it cannot be read
    // or parsed.
    static std::shared_ptr<const PlistValue> loadShared(const std::string& path,
                                                        std::string* error = nullptr);
    // XML or binary text. A text value holding a NUL byte is refused (the file is damaged).
    static bool parse(const std::vector<unsigned char>& bytes, PlistValue& out, std::string* error = nullptr);

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isDict() const { return m_type == Type::Dict; }
    bool isArray() const { return m_type == Type::Array; }

    // Numbers convert between integer, real and bool; strings convert to numbers when
    // they parse. Anything else gives the fallback, as does a real that no integer can
    // hold (asInt) or that is not finite (asInt, and asFloat beyond the float range).
    double asDouble(double fallback = 0.0) const;
    float asFloat(float fallback = 0.f) const;
    int64_t asInt(int64_t fallback = 0) const;
    bool asBool(bool fallback = false) const;
    std::string asString(const std::string& fallback = "") const;

    // Dictionary access: a Null value for a missing key or a non-dictionary.
    const PlistValue& operator[](const std::string& key) const;
    bool has(const std::string& key) const;
    // Keys in byte-wise order.
    const std::map<std::string, PlistValue>& dict() const { return m_dict; }
    const std::vector<PlistValue>& array() const { return m_array; }

    // Builders (parser and tests).
    static PlistValue makeBool(bool v);
    static PlistValue makeInt(int64_t v);
    static PlistValue makeReal(double v);
    static PlistValue makeString(const std::string& v);
    static PlistValue makeDict();
    static PlistValue makeArray();
    void set(const std::string& key, PlistValue v);
    void push(PlistValue v);

private:
    Type m_type = Type::Null;
    bool m_bool = false;
    int64_t m_int = 0;
    double m_real = 0.0;
    std::string m_string;
    std::map<std::string, PlistValue> m_dict;
    std::vector<PlistValue> m_array;
};

// "{x,y}" and "{{x,y},{w,h}}" as sprite sheets write them. false on a malformed text.
bool parsePointString(const std::string& text, float& x, float& y);
bool parseRectString(const std::string& text, float& x, float& y, float& w, float& h);

} // namespace eng
