// Checks the shipped content (the category list, every phrase list and the thirty board
// layouts) through the game's own readers, so that a puzzle that could never be solved, a
// phrase that overflows its display lines or a board that gravity cannot fill is caught
// before a player meets it. Every failure names the file, the line and the reason.

#include "Categories.h"
#include "Globals.h"
#include "Rules.h"
#include "VeRev.h"

#include "engine/FileUtils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr int kNumLayouts = 30;
constexpr int kMinPlayableCells = 45;
constexpr int kMinOpeningCells = 72; // layouts 1 to 5 are full or nearly full boards
constexpr int kNumOpeningLayouts = 5;
constexpr int kMaxShownLine = 18; // what fits under the board at a readable slot size
constexpr int kMinDistinctLetters = 4;

const std::string kAssetDir = std::string(TQ_SOURCE_DIR) + "/assets";

struct SRawLine
{
    int number;       // 1-based line number in the file
    std::string text; // without its line break
};

std::string ReadWholeFile(const std::string& path, bool* ok)
{
    std::ifstream in(path, std::ios::binary);
    *ok = static_cast<bool>(in);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The non-empty lines of a file with their line numbers, split the way the phrase reader
// splits them ("\r\n" when the file holds one, else "\n"), so that entry i is item i.
std::vector<SRawLine> ReadRawLines(const std::string& path, bool* ok)
{
    std::string text = ReadWholeFile(path, ok);
    const std::string delimiter = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::vector<SRawLine> lines;
    size_t start = 0;
    int number = 1;
    while (start <= text.size())
    {
        size_t end = text.find(delimiter, start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            lines.push_back({number, text.substr(start, end - start)});
        start = end + delimiter.size();
        ++number;
    }
    return lines;
}

std::string Where(const std::string& file, int line)
{
    return file + ":" + std::to_string(line) + ": ";
}

// Capital letters with single spaces between words, nothing before or after.
bool IsCleanLine(const std::string& s)
{
    if (s.empty() || s.front() == ' ' || s.back() == ' ')
        return false;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const char c = s[i];
        if (c == ' ')
        {
            if (s[i - 1] == ' ')
                return false;
        }
        else if (c < 'A' || c > 'Z')
        {
            return false;
        }
    }
    return true;
}

int DistinctLetters(const std::string& s)
{
    std::set<char> letters;
    for (char c : s)
        if (c >= 'A' && c <= 'Z')
            letters.insert(c);
    return static_cast<int>(letters.size());
}

// Puzzles a category's levels draw from its list: enough that no level repeats a phrase.
int PuzzlesInCategory(int category)
{
    int total = 0;
    for (int level = 0; level < g_nMaxLevelPerCategory[category]; ++level)
        total += GetNumPuzzlesForLevel(category, level);
    return total;
}

class ContentTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        eng::FileUtils::getInstance()->setSearchRoots({TQ_SOURCE_DIR});
        std::snprintf(VeRev::g_szAssetBaseDir, sizeof(VeRev::g_szAssetBaseDir), "%s", "assets");
        std::snprintf(g_szAppDataDir, sizeof(g_szAppDataDir), "%s", "assets/data");
        CCategories::GetInstance()->Load();
    }
    static void TearDownTestSuite() { eng::FileUtils::getInstance()->resetSearchRoots(); }

    static CCategories* Categories() { return CCategories::GetInstance(); }

    // One phrase as the game shows it, with where it came from.
    struct SPhrase
    {
        std::string file;
        int line;
        std::string raw;   // the file's text after the comma
        std::string shown; // the game's display lines joined by one space
        std::string name;  // category name the game shows it under
        std::string line1;
        std::string line2;
    };

    // Every item of a category, paired with its line of the file. Fails (and returns what
    // it has) when the reader kept a different number of lines than the file holds.
    static std::vector<SPhrase> Phrases(int category)
    {
        std::vector<SPhrase> out;
        const char* file = Categories()->GetCategoryFile(category);
        if (!file)
        {
            ADD_FAILURE() << "categories.txt: no category " << category;
            return out;
        }
        bool ok = false;
        std::vector<SRawLine> raw = ReadRawLines(kAssetDir + "/data/" + file, &ok);
        if (!ok)
        {
            ADD_FAILURE() << "data/" << file << ": cannot be read";
            return out;
        }
        const int items = Categories()->GetNumItems(category);
        if (static_cast<int>(raw.size()) != items)
            ADD_FAILURE() << "data/" << file << ": " << raw.size() << " lines but the game kept " << items
                          << " phrases (a line without a comma, or over " << CCategories::kMaxItems
                          << " lines)";
        for (int i = 0; i < items && i < static_cast<int>(raw.size()); ++i)
        {
            char name[CCategories::kNameSize] = "";
            char line1[CCategories::kLineSize] = "";
            char line2[CCategories::kLineSize] = "";
            Categories()->GetItem(category, i, name, line1, line2);
            SPhrase p;
            p.file = std::string("data/") + file;
            p.line = raw[i].number;
            size_t comma = raw[i].text.find(',');
            p.raw = comma == std::string::npos ? raw[i].text : raw[i].text.substr(comma + 1);
            p.line1 = line1;
            p.line2 = line2;
            p.shown = p.line2.empty() ? p.line1 : p.line1 + " " + p.line2;
            p.name = name;
            out.push_back(p);
        }
        return out;
    }
};

TEST_F(ContentTest, CategoryListFollowsTheMapOrder)
{
    ASSERT_EQ(Categories()->GetNumCategories(), kNumCategories)
        << "categories.txt: expected one line for the daily challenge and one per category";
    std::set<std::string> names;
    for (int k = 0; k < kNumCategories; ++k)
    {
        const std::string where = Where("data/categories.txt", k + 1);
        const std::string name = Categories()->GetCategoryName(k);
        EXPECT_FALSE(name.empty()) << where << "empty display name";
        EXPECT_TRUE(names.insert(name).second) << where << "display name \"" << name << "\" used twice";
        // The file is named by the category's key word, which also names its map pictures.
        EXPECT_EQ(std::string(Categories()->GetCategoryFile(k)), std::string(g_pMapImageFiles[k]) + ".txt")
            << where << "category out of order";
        EXPECT_GT(Categories()->GetNumItems(k), 0) << where << "phrase file missing or empty";
    }
}

TEST_F(ContentTest, EveryLevelHasItsOwnPhrases)
{
    for (int k = 0; k < kNumCategories; ++k)
    {
        const char* file = Categories()->GetCategoryFile(k);
        ASSERT_NE(file, nullptr);
        EXPECT_GE(Categories()->GetNumItems(k), PuzzlesInCategory(k))
            << "data/" << file << ": too few phrases, so later levels would repeat earlier ones";
    }
}

TEST_F(ContentTest, PhrasesAreShownUnderTheirOwnCategory)
{
    for (int k = 1; k < kNumCategories; ++k)
        for (const SPhrase& p : Phrases(k))
            EXPECT_EQ(p.name, Categories()->GetCategoryName(k))
                << Where(p.file, p.line) << "line names another category";

    // The daily list names the category of each phrase, and draws on all of them.
    std::map<std::string, int> perCategory;
    const std::vector<SPhrase> daily = Phrases(0);
    for (const SPhrase& p : daily)
    {
        bool known = false;
        for (int k = 1; k < kNumCategories; ++k)
            known = known || p.name == Categories()->GetCategoryName(k);
        EXPECT_TRUE(known) << Where(p.file, p.line) << "category number must be 1 to " << kNumCategories - 1;
        ++perCategory[p.name];
    }
    const int fairShare = static_cast<int>(daily.size()) / (kNumCategories - 1);
    for (int k = 1; k < kNumCategories; ++k)
        EXPECT_GE(perCategory[Categories()->GetCategoryName(k)], fairShare / 2)
            << "data/" << Categories()->GetCategoryFile(0) << ": too few daily phrases from "
            << Categories()->GetCategoryName(k);
}

TEST_F(ContentTest, PhrasesCanBeSolvedAndFitTheirLines)
{
    for (int k = 0; k < kNumCategories; ++k)
    {
        for (const SPhrase& p : Phrases(k))
        {
            const std::string where = Where(p.file, p.line);
            // A slot for anything but a letter could never be revealed.
            EXPECT_TRUE(IsCleanLine(p.raw))
                << where << "\"" << p.raw << "\" must be capital letters A to Z with single spaces";
            // What the game stores must be what the file says, only split in two.
            EXPECT_EQ(p.shown, p.raw) << where << "the game's display lines differ from the text";
            EXPECT_LE(p.line1.size(), static_cast<size_t>(kMaxShownLine))
                << where << "first display line \"" << p.line1 << "\" is too long";
            EXPECT_LE(p.line2.size(), static_cast<size_t>(kMaxShownLine))
                << where << "second display line \"" << p.line2 << "\" is too long";
            EXPECT_GE(DistinctLetters(p.shown), kMinDistinctLetters)
                << where << "\"" << p.shown << "\" needs at least " << kMinDistinctLetters
                << " different letters";
        }
    }
}

TEST_F(ContentTest, NoPhraseRepeatsWithinAList)
{
    for (int k = 0; k < kNumCategories; ++k)
    {
        std::map<std::string, int> firstLine;
        for (const SPhrase& p : Phrases(k))
        {
            auto found = firstLine.emplace(p.shown, p.line);
            EXPECT_TRUE(found.second)
                << Where(p.file, p.line) << "\"" << p.shown << "\" repeats line " << found.first->second;
        }
    }
}

// A layout file as written: its header and its rows of values.
struct SLayoutFile
{
    bool readable = false;
    int headerLine = 0;
    int columns = 0;
    int rows = 0;
    std::vector<SRawLine> rowLines; // the lines after the header that hold values
};

std::string CutComment(const std::string& s)
{
    size_t pos = s.find("//");
    return pos == std::string::npos ? s : s.substr(0, pos);
}

std::string TrimRight(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.pop_back();
    return s;
}

SLayoutFile ReadLayoutFile(const std::string& path)
{
    SLayoutFile layout;
    std::ifstream in(path);
    layout.readable = static_cast<bool>(in);
    std::string line;
    int number = 0;
    bool header = false;
    while (std::getline(in, line))
    {
        ++number;
        std::string body = TrimRight(CutComment(line));
        if (body.empty())
            continue;
        if (!header)
        {
            header = true;
            layout.headerLine = number;
            if (std::sscanf(body.c_str(), "%d,%d", &layout.columns, &layout.rows) != 2)
                layout.columns = layout.rows = 0;
            continue;
        }
        layout.rowLines.push_back({number, body});
    }
    return layout;
}

std::string LayoutName(int n)
{
    char name[32];
    std::snprintf(name, sizeof(name), "levels/level_%03d.txt", n);
    return name;
}

bool Playable(int row, int column)
{
    return g_nGameBoard[row * kBoardColumns + column] == 1;
}

// Length of the run of playable cells through (row, column) along one direction.
int RunThrough(int row, int column, int dRow, int dColumn)
{
    int length = 1;
    for (int sign : {-1, 1})
    {
        int r = row + sign * dRow;
        int c = column + sign * dColumn;
        while (r >= 0 && r < kBoardRows && c >= 0 && c < kBoardColumns && Playable(r, c))
        {
            ++length;
            r += sign * dRow;
            c += sign * dColumn;
        }
    }
    return length;
}

// Number of separate runs of playable cells in one row or column.
int CountRuns(int fixed, bool isRow)
{
    int runs = 0;
    bool inside = false;
    for (int i = 0; i < 9; ++i)
    {
        bool cell = isRow ? Playable(fixed, i) : Playable(i, fixed);
        if (cell && !inside)
            ++runs;
        inside = cell;
    }
    return runs;
}

int ConnectedCells()
{
    bool seen[kBoardCells] = {};
    std::vector<int> stack;
    for (int i = 0; i < kBoardCells && stack.empty(); ++i)
        if (g_nGameBoard[i] == 1)
        {
            stack.push_back(i);
            seen[i] = true;
        }
    int count = 0;
    while (!stack.empty())
    {
        int cell = stack.back();
        stack.pop_back();
        ++count;
        const int r = cell / kBoardColumns;
        const int c = cell % kBoardColumns;
        const int next[4][2] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
        for (const auto& n : next)
        {
            if (n[0] < 0 || n[0] >= kBoardRows || n[1] < 0 || n[1] >= kBoardColumns)
                continue;
            const int i = n[0] * kBoardColumns + n[1];
            if (!seen[i] && g_nGameBoard[i] == 1)
            {
                seen[i] = true;
                stack.push_back(i);
            }
        }
    }
    return count;
}

TEST_F(ContentTest, LayoutFilesDeclareANineByNineBoard)
{
    for (int n = 1; n <= kNumLayouts; ++n)
    {
        const std::string name = LayoutName(n);
        const SLayoutFile layout = ReadLayoutFile(kAssetDir + "/" + name);
        // A missing layout would silently give a full board.
        ASSERT_TRUE(layout.readable) << name << ": missing";
        EXPECT_TRUE(layout.columns == kBoardColumns && layout.rows == kBoardRows)
            << Where(name, layout.headerLine) << "header must read 9,9";
        EXPECT_EQ(layout.rowLines.size(), static_cast<size_t>(kBoardRows))
            << name << ": expected " << kBoardRows << " rows of cells";
        for (const SRawLine& row : layout.rowLines)
        {
            std::vector<std::string> values;
            std::stringstream cells(row.text);
            for (std::string v; std::getline(cells, v, ',');)
                values.push_back(v);
            EXPECT_EQ(values.size(), static_cast<size_t>(kBoardColumns))
                << Where(name, row.number) << "expected " << kBoardColumns << " values";
            for (const std::string& v : values)
                EXPECT_TRUE(v == "0" || v == "1")
                    << Where(name, row.number) << "value \"" << v << "\" must be 0 or 1";
        }
    }
}

TEST_F(ContentTest, LayoutsKeepGravityAndMatchingWorking)
{
    for (int n = 1; n <= kNumLayouts; ++n)
    {
        const std::string name = LayoutName(n);
        const SLayoutFile layout = ReadLayoutFile(kAssetDir + "/" + name);
        ASSERT_TRUE(LoadLevel(n));

        // The game's reader must see what the file says.
        for (size_t r = 0; r < layout.rowLines.size() && r < static_cast<size_t>(kBoardRows); ++r)
        {
            std::stringstream cells(layout.rowLines[r].text);
            int c = 0;
            for (std::string v; std::getline(cells, v, ',') && c < kBoardColumns; ++c)
                EXPECT_EQ(Playable(static_cast<int>(r), c), v == "1")
                    << Where(name, layout.rowLines[r].number) << "column " << c + 1
                    << " read differently by the game";
        }

        // Tiles fall and refill along columns and match along rows, each one unbroken run.
        for (int i = 0; i < 9; ++i)
        {
            const int rowLine = i < static_cast<int>(layout.rowLines.size()) ? layout.rowLines[i].number : 0;
            EXPECT_EQ(CountRuns(i, true), 1)
                << Where(name, rowLine) << "row " << i + 1 << " must hold one unbroken run of playable cells";
            EXPECT_EQ(CountRuns(i, false), 1)
                << name << ": column " << i + 1 << " must hold one unbroken run of playable cells";
        }

        const int cells = GetNumBoardCells();
        EXPECT_GE(cells, n <= kNumOpeningLayouts ? kMinOpeningCells : kMinPlayableCells)
            << name << ": only " << cells << " playable cells";
        EXPECT_EQ(ConnectedCells(), cells) << name << ": the board falls apart into pieces";

        // A tile that can line up with two others neither across nor down could never be
        // matched, and its letter never revealed.
        for (int r = 0; r < kBoardRows; ++r)
            for (int c = 0; c < kBoardColumns; ++c)
                if (Playable(r, c))
                {
                    EXPECT_TRUE(RunThrough(r, c, 0, 1) >= 3 || RunThrough(r, c, 1, 0) >= 3)
                        << name << ": cell at row " << r + 1 << ", column " << c + 1
                        << " can never be matched";
                }
    }
}

} // namespace
