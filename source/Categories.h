// The category phrase lists: "categories.txt" and one phrase file per category in the data
// directory, read once at start-up. Each phrase is stored split into its display lines.
// Main thread only.
#pragma once

#include <string>

class CCategories
{
public:
    static constexpr int kMaxCategories = 16;
    static constexpr int kMaxItems = 1024;
    static constexpr int kNameSize = 64; // name and file name: 63 characters and the zero
    static constexpr int kLineSize = 48; // one display line: 47 characters and the zero

    struct SItem
    {
        int nCategory; // the category whose name the phrase is shown under
        char* szLine1;
        char* szLine2; // "" when the phrase fits on one line
    };
    struct SCategory
    {
        char szName[kNameSize];
        char szFile[kNameSize];
        int nNumItems;
        SItem items[kMaxItems];
    };

    static CCategories* GetInstance();

    // Reads "categories.txt", then every category's phrase file. Replaces earlier lists.
    // false when a list cannot be used (missing, unreadable, empty, or a phrase file with
    // no phrase); GetLoadError then names the first such file and the reason, and the
    // lists that could be read stay loaded.
    bool Load();
    bool LoadCategory(int index);
    const std::string& GetLoadError() const { return m_sLoadError; }
    // Copies the display name and both lines of item n (mod the item count). Outputs need
    // 64, 48 and 48 bytes; untouched when nothing is loaded or the category has no items.
    void GetItem(int category, int n, char* nameOut, char* line1Out, char* line2Out);
    // Display name, or null outside 0 to count - 1.
    const char* GetCategoryName(int index) const;
    // The category a player names: its number, its key word ("movies", "daily") or its
    // display name ("Food and Drink"), in any case, spaces, '_' and '-' alike. -1 when none.
    int FindCategory(const std::string& text) const;
    // The key words FindCategory takes, in category order, separated by ", ".
    static std::string ListCategoryKeyWords();

    int GetNumCategories() const { return m_nNumCategories; }
    int GetLastIndex() const { return m_nLastIndex; }
    // Item count of a category; 0 outside the loaded range.
    int GetNumItems(int index) const;
    // Phrase file name, or null outside the loaded range.
    const char* GetCategoryFile(int index) const;
    // Splits a phrase into its display lines (each cut to 47 characters).
    static void SplitPhrase(const char* text, char* line1Out, char* line2Out);

private:
    CCategories() = default;
    void Clear();

    bool Fail(const std::string& file, const std::string& reason);

    int m_nNumCategories = 0;
    int m_nLastIndex = -1;
    std::string m_sLoadError;
    SCategory m_categories[kMaxCategories];
};
