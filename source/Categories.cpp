// Reads "categories.txt" and the phrase files through the engine's file reader and hands
// out phrases split into their display lines.

#include "Categories.h"

#include "Globals.h"
#include "KvUtils.h"

#include "engine/FileUtils.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static void CopyCut(char* dst, size_t dstSize, const std::string& src)
{
    std::snprintf(dst, dstSize, "%s", src.c_str());
}

// The whole file "dir/name" as text; false with the reason when it cannot be read.
static bool ReadDataFile(const char* dir, const char* name, std::string& text, std::string& why)
{
    const std::string path = std::string(dir) + "/" + name;
    std::vector<unsigned char> data;
    text.clear();
    if (!eng::FileUtils::getInstance()->getFileData(path, data, &why))
        return false;
    text.assign(data.begin(), data.end());
    return true;
}

// The decimal number at the start of text, kept within int (atoi would overflow).
static int LeadingNumber(const std::string& text)
{
    long v = std::strtol(text.c_str(), nullptr, 10);
    return v < -1000000 ? -1000000 : v > 1000000 ? 1000000 : static_cast<int>(v);
}

// A phrase the board can spell holds at least one letter.
static bool HasLetter(const std::string& text)
{
    for (char c : text)
        if (c >= 'A' && c <= 'Z')
            return true;
    return false;
}

// Non-empty lines; "\r\n" separates them when the text holds one anywhere, else "\n".
static std::vector<std::string> SplitLines(const std::string& text)
{
    const std::string delimiter = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find(delimiter, start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + delimiter.size();
    }
    return lines;
}

// Text up to (not including) the first comma or apostrophe, from pos; pos moves past it.
static std::string ScanField(const std::string& line, size_t& pos)
{
    size_t end = line.find_first_of(",'", pos);
    if (end == std::string::npos)
        end = line.size();
    std::string field = line.substr(pos, end - pos);
    pos = end;
    return field;
}

CCategories* CCategories::GetInstance()
{
    static CCategories* s_instance = new CCategories();
    return s_instance;
}

void CCategories::Clear()
{
    for (SCategory& c : m_categories)
    {
        for (int i = 0; i < c.nNumItems; ++i)
        {
            std::free(c.items[i].szLine1);
            std::free(c.items[i].szLine2);
        }
        c.nNumItems = 0;
        c.szName[0] = '\0';
        c.szFile[0] = '\0';
    }
    m_nNumCategories = 0;
}

bool CCategories::Fail(const std::string& file, const std::string& reason)
{
    if (m_sLoadError.empty())
        m_sLoadError = std::string(g_szAppDataDir) + "/" + file + ": " + reason;
    return false;
}

bool CCategories::Load()
{
    Clear();
    m_sLoadError.clear();
    std::string text, why;
    if (!ReadDataFile(g_szAppDataDir, "categories.txt", text, why))
        return Fail("categories.txt", why);
    if (text.empty())
        return Fail("categories.txt", "the file is empty");
    for (const std::string& line : SplitLines(text))
    {
        if (m_nNumCategories >= kMaxCategories)
            break;
        size_t pos = 0;
        std::string name = ScanField(line, pos);
        std::string file;
        // Both fields need at least one character and a comma between them.
        if (!name.empty() && pos < line.size() && line[pos] == ',')
        {
            ++pos;
            file = ScanField(line, pos);
        }
        if (file.find('.') == std::string::npos)
            break;
        SCategory& c = m_categories[m_nNumCategories];
        CopyCut(c.szName, sizeof(c.szName), name);
        CopyCut(c.szFile, sizeof(c.szFile), file);
        c.nNumItems = 0;
        ++m_nNumCategories;
    }
    if (m_nNumCategories == 0)
        return Fail("categories.txt", "it lists no category");
    bool ok = true;
    for (int i = 0; i < m_nNumCategories; ++i)
        ok = LoadCategory(i) && ok;
    return ok;
}

void CCategories::SplitPhrase(const char* text, char* line1Out, char* line2Out)
{
    const int len = static_cast<int>(std::strlen(text));
    int split = -1;
    if (len > 10)
    {
        // Nearest space to the middle, left before right at each distance.
        const int h = len / 2;
        for (int d = 0; h + d <= 2 * h - 1; ++d)
        {
            if (text[h - d] == ' ')
            {
                split = h - d;
                break;
            }
            if (text[h + d] == ' ')
            {
                split = h + d;
                break;
            }
        }
    }
    if (split < 0)
    {
        std::snprintf(line1Out, kLineSize, "%s", text);
        line2Out[0] = '\0';
        return;
    }
    std::snprintf(line1Out, kLineSize, "%.*s", split, text);
    std::snprintf(line2Out, kLineSize, "%s", text + split + 1);
}

bool CCategories::LoadCategory(int index)
{
    if (index < 0 || index >= m_nNumCategories)
        return false;
    SCategory& c = m_categories[index];
    // A phrase file is a plain name inside the data directory.
    if (std::strchr(c.szFile, '/') || std::strchr(c.szFile, '\\'))
        return Fail(c.szFile, "not a plain file name in the data folder");
    std::string text, why;
    if (!ReadDataFile(g_szAppDataDir, c.szFile, text, why))
        return Fail(c.szFile, why);
    for (std::string& line : SplitLines(text))
    {
        if (c.nNumItems >= kMaxItems)
            break;
        VeRev::Strupr(&line[0]);
        size_t comma = line.find(',');
        if (comma == std::string::npos)
            continue;
        int number = LeadingNumber(line.substr(0, comma));
        std::string phrase = line.substr(comma + 1);
        if (!HasLetter(phrase))
            continue;
        char line1[kLineSize];
        char line2[kLineSize];
        SplitPhrase(phrase.c_str(), line1, line2);
        SItem& item = c.items[c.nNumItems];
        item.nCategory = number;
        item.szLine1 = VeRev::StrDup(line1);
        item.szLine2 = VeRev::StrDup(line2);
        if (!item.szLine1 || !item.szLine2)
        {
            std::free(item.szLine1);
            std::free(item.szLine2);
            break;
        }
        ++c.nNumItems;
    }
    // A category without phrases would give puzzles with nothing to find.
    if (c.nNumItems == 0)
        return Fail(c.szFile, text.empty() ? "the file is empty" : "it holds no phrase");
    return true;
}

void CCategories::GetItem(int category, int n, char* nameOut, char* line1Out, char* line2Out)
{
    if (m_nNumCategories == 0 || category < 0 || category >= m_nNumCategories)
        return;
    m_nLastIndex = category;
    const SCategory& c = m_categories[category];
    if (c.nNumItems <= 0)
        return;
    int i = n % c.nNumItems;
    if (i < 0)
        i += c.nNumItems;
    const SItem& item = c.items[i];
    // The phrase is shown under the category its line names; a number outside the loaded
    // categories falls back to the category asked for.
    const SCategory& owner =
        (item.nCategory >= 0 && item.nCategory < m_nNumCategories) ? m_categories[item.nCategory] : c;
    if (nameOut)
        std::snprintf(nameOut, kNameSize, "%s", owner.szName);
    if (line1Out)
        std::snprintf(line1Out, kLineSize, "%s", item.szLine1);
    if (line2Out)
        std::snprintf(line2Out, kLineSize, "%s", item.szLine2);
}

// Lower case, with runs of spaces, '_' and '-' as one '_', for comparing names.
static std::string NameKey(const std::string& text)
{
    std::string key;
    for (char c : text)
    {
        if (c == ' ' || c == '_' || c == '-')
        {
            if (!key.empty() && key.back() != '_')
                key += '_';
        }
        else
            key += static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    }
    while (!key.empty() && key.back() == '_')
        key.pop_back();
    return key;
}

int CCategories::FindCategory(const std::string& text) const
{
    if (text.empty())
        return -1;
    if (text.find_first_not_of("0123456789") == std::string::npos)
    {
        const int n = text.size() <= 2 ? std::atoi(text.c_str()) : -1;
        return (n >= 0 && n < kNumCategories) ? n : -1;
    }
    const std::string key = NameKey(text);
    if (key == "daily")
        return 0;
    for (int i = 0; i < kNumCategories; ++i)
        if (key == NameKey(g_pMapImageFiles[i]))
            return i;
    for (int i = 0; i < m_nNumCategories && i < kNumCategories; ++i)
        if (key == NameKey(m_categories[i].szName))
            return i;
    return -1;
}

std::string CCategories::ListCategoryKeyWords()
{
    std::string list = "daily";
    for (int i = 1; i < kNumCategories; ++i)
        list += std::string(", ") + g_pMapImageFiles[i];
    return list;
}

const char* CCategories::GetCategoryName(int index) const
{
    if (index < 0 || index >= m_nNumCategories)
        return nullptr;
    return m_categories[index].szName;
}

int CCategories::GetNumItems(int index) const
{
    if (index < 0 || index >= m_nNumCategories)
        return 0;
    return m_categories[index].nNumItems;
}

const char* CCategories::GetCategoryFile(int index) const
{
    if (index < 0 || index >= m_nNumCategories)
        return nullptr;
    return m_categories[index].szFile;
}
