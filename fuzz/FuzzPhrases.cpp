// Fuzzes the category list and the phrase lists. The input up to its first zero byte is
// "categories.txt" and the rest a phrase list written under every name a list may use; then
// the whole input is read again as the phrase list of a fixed category list. Every phrase is
// asked for, as the game screen does.

#include "FuzzCommon.h"

#include "Categories.h"
#include "Globals.h"

#include "engine/FileUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

static void AskForEveryPhrase()
{
    CCategories* lists = CCategories::GetInstance();
    char name[CCategories::kNameSize];
    char line1[CCategories::kLineSize];
    char line2[CCategories::kLineSize];
    for (int k = -1; k <= lists->GetNumCategories(); ++k)
    {
        lists->GetCategoryName(k);
        const int items = lists->GetNumItems(k);
        for (int n = -1; n <= items + 1; ++n)
            lists->GetItem(k, n, name, line1, line2);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string s_dataDir = []
    {
        const std::string root = fuzz::ScratchDir();
        eng::FileUtils::createDirectories(root + "assets/data");
        eng::FileUtils::getInstance()->setSearchRoots({root});
        std::snprintf(g_szAppDataDir, sizeof(g_szAppDataDir), "%s", "assets/data");
        return root + "assets/data/";
    }();

    const char* text = reinterpret_cast<const char*>(data);
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t listSize = zero ? static_cast<size_t>(zero - data) : size;
    const size_t phrasesSize = zero ? size - listSize - 1 : 0;
    fuzz::WriteFile(s_dataDir + "categories.txt", text, listSize);
    for (const char* file : {"random.txt", "movies.txt", "a.b", "p.txt"})
        fuzz::WriteFile(s_dataDir + file, text + size - phrasesSize, phrasesSize);
    CCategories::GetInstance()->Load();
    AskForEveryPhrase();

    const char kFixedList[] = "Daily,random.txt\r\nMovies,movies.txt\r\n";
    fuzz::WriteFile(s_dataDir + "categories.txt", kFixedList, sizeof(kFixedList) - 1);
    fuzz::WriteFile(s_dataDir + "random.txt", data, size);
    fuzz::WriteFile(s_dataDir + "movies.txt", data, size);
    CCategories::GetInstance()->Load();
    AskForEveryPhrase();

    // The line splitter on its own, on the text up to the first zero.
    std::string phrase(text, listSize);
    char line1[CCategories::kLineSize];
    char line2[CCategories::kLineSize];
    CCategories::SplitPhrase(phrase.c_str(), line1, line2);
    return 0;
}
