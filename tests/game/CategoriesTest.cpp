// The phrase lists: "categories.txt", phrase files, line splitting, item lookup and the
// limits of names and lines.

#include "GameTestSupport.h"

#include "Categories.h"
#include "Globals.h"

#include <cstring>

namespace
{

// Runs the phrase-list loader against small text files that each test writes, then checks the
// counts, names and split lines it gives back. A test writes its files first and calls Load
// afterwards, since the lookups answer from what the last Load read. The lists live in one shared
// singleton that outlives a test, so the fixture empties it at the end. The PhraseSplit tests do
// without the fixture, because splitting a phrase needs no loaded list.
class Categories : public tqtest::GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // The same relative directory that WriteData puts before each file name, so Load finds
        // what the test wrote.
        std::snprintf(g_szAppDataDir, sizeof(g_szAppDataDir), "%s", "assets/data");
    }
    void TearDown() override
    {
        // Leave the singleton empty for the next test.
        eng::FileUtils::getInstance()->setSearchRoots({m_base + "/none/"});
        // With search roots that hold no list, Load drops the categories of the test just run and
        // ends with none.
        CCategories::GetInstance()->Load();
        GameTest::TearDown();
    }
    void WriteData(const std::string& name, const std::string& text)
    {
        WriteAsset("assets/data/" + name, text);
    }
    CCategories* cats() { return CCategories::GetInstance(); }
};

TEST(PhraseSplit, ShortPhrasesStayOnOneLineLongOnesSplitNearTheMiddle)
{
    // The space nearest the middle wins. "ABCD EFGHIJKLM" has 14 characters and its only space 3
    // left of the middle; "THE LORD OF THE RINGS" has 21, so of the spaces at 3, 8, 11 and 15 the
    // one at 11 is nearest to 10.
    const struct
    {
        const char* text;
        const char* line1;
        const char* line2;
    } cases[] = {
        {"ABC DEFGH", "ABC DEFGH", ""},                    // 9 characters
        {"ABCDEFGHIJ", "ABCDEFGHIJ", ""},                  // 10: never split
        {"ABCDEFGHIJKL", "ABCDEFGHIJKL", ""},              // 12 without a space
        {"ABC DEFGH IJKLM NOP", "ABC DEFGH", "IJKLM NOP"}, // 19, spaces at 3, 9, 15: split at 9
        {"ABCD EFGHIJKLM", "ABCD", "EFGHIJKLM"},           // left of the middle first
        {"ABCDEFGHI JKLM", "ABCDEFGHI", "JKLM"},           // right when nearer
        {"ABCDEF GHIJKL", "ABCDEF", "GHIJKL"},
        {"THE LORD OF THE RINGS", "THE LORD OF", "THE RINGS"},
    };
    for (const auto& c : cases)
    {
        // Filled beforehand, so an empty second line shows that SplitPhrase wrote it.
        char l1[48] = "x";
        char l2[48] = "x";
        CCategories::SplitPhrase(c.text, l1, l2);
        EXPECT_STREQ(l1, c.line1) << c.text;
        EXPECT_STREQ(l2, c.line2) << c.text;
    }
}

TEST(PhraseSplit, LinesLongerThanTheDisplayAreCut)
{
    char l1[48];
    char l2[48];
    // Without a space the rest is dropped, not carried to the second line: 47 characters and the
    // terminator fill the 48 bytes.
    CCategories::SplitPhrase(std::string(80, 'B').c_str(), l1, l2);
    EXPECT_EQ(std::strlen(l1), 47u);
    EXPECT_STREQ(l2, "");
    // The space at 50 is the exact middle of 101 characters; each half of 50 is then cut to 47 on
    // its own.
    CCategories::SplitPhrase((std::string(50, 'C') + " " + std::string(50, 'D')).c_str(), l1, l2);
    EXPECT_EQ(std::string(l1), std::string(47, 'C'));
    EXPECT_EQ(std::string(l2), std::string(47, 'D'));
}

TEST_F(Categories, LoadsListsUpperCasesAndNamesTheSourceCategory)
{
    // The blank line is skipped and does not end the list: Books still becomes category 2.
    WriteData("categories.txt", "Random,random.txt\r\nActors,actors.txt\r\n\r\nBooks,books.txt\r\n");
    // The number before the comma is the index of the category the phrase comes from, here 1 for
    // Actors and 2 for Books.
    WriteData("random.txt", "1,tom hanks\r\n2,moby dick\r\nno comma here\r\n");
    WriteData("actors.txt", "1,meryl streep\n1,denzel washington and friends\n");
    WriteData("books.txt", "");
    cats()->Load();

    ASSERT_EQ(cats()->GetNumCategories(), 3);
    EXPECT_STREQ(cats()->GetCategoryName(1), "Actors");
    EXPECT_STREQ(cats()->GetCategoryFile(2), "books.txt");
    EXPECT_EQ(cats()->GetNumItems(0), 2); // the line without a comma is skipped
    EXPECT_EQ(cats()->GetNumItems(1), 2);
    EXPECT_EQ(cats()->GetNumItems(2), 0);

    char name[64], l1[48], l2[48];
    cats()->GetItem(0, 1, name, l1, l2);
    EXPECT_STREQ(name, "Books"); // the daily list names where each phrase comes from
    EXPECT_STREQ(l1, "MOBY DICK");
    EXPECT_STREQ(l2, "");
    // The category asked for, neither the item (1) nor the phrase's source category (2).
    EXPECT_EQ(cats()->GetLastIndex(), 0);

    // Two items, so 3 wraps to 3 % 2 = 1. The phrase has 29 characters and splits at 17, the space
    // nearest to 14.
    cats()->GetItem(1, 2 + 1, name, l1, l2); // wraps: item 1
    EXPECT_STREQ(name, "Actors");
    EXPECT_STREQ(l1, "DENZEL WASHINGTON");
    EXPECT_STREQ(l2, "AND FRIENDS");
    EXPECT_EQ(cats()->GetLastIndex(), 1);

    EXPECT_EQ(cats()->GetCategoryName(-1), nullptr);
    EXPECT_EQ(cats()->GetCategoryName(3), nullptr);
    EXPECT_EQ(cats()->GetCategoryName(16), nullptr);
}

TEST_F(Categories, EmptyCategoryLeavesOutputsUntouched)
{
    WriteData("categories.txt", "Random,random.txt\nActors,actors.txt\n");
    WriteData("random.txt", "1,tom hanks\n");
    cats()->Load(); // actors.txt is missing
    ASSERT_EQ(cats()->GetNumCategories(), 2);
    char name[64] = "keep", l1[48] = "keep", l2[48] = "keep";
    // With no items there is no count to wrap the index 5 by, so nothing may be written.
    cats()->GetItem(1, 5, name, l1, l2);
    EXPECT_STREQ(name, "keep");
    EXPECT_STREQ(l1, "keep");
    EXPECT_STREQ(l2, "keep");
    cats()->GetItem(7, 0, name, l1, l2); // not a loaded category
    EXPECT_STREQ(l1, "keep");
}

TEST_F(Categories, ReadingStopsAtAFileNameWithoutADotOrAfterSixteen)
{
    // The entry without a dot ends the reading, rather than being skipped: E has a good file name
    // and is still not loaded.
    WriteData("categories.txt", "A,a.txt\nB,b.txt\nC,c.txt\nD,nodot\nE,e.txt\n");
    cats()->Load();
    EXPECT_EQ(cats()->GetNumCategories(), 3);

    std::string many;
    for (int i = 0; i < 20; ++i)
        many += "Cat" + std::to_string(i) + ",f" + std::to_string(i) + ".txt\n";
    WriteData("categories.txt", many);
    cats()->Load();
    EXPECT_EQ(cats()->GetNumCategories(), 16);

    // Missing list: no categories, and GetItem does nothing.
    eng::FileUtils::getInstance()->setSearchRoots({m_base + "/nowhere/"});
    cats()->Load();
    EXPECT_EQ(cats()->GetNumCategories(), 0);
    char l1[48] = "keep";
    // Null outputs do no harm here, as an unknown category returns before writing.
    cats()->GetItem(0, 0, nullptr, l1, nullptr);
    EXPECT_STREQ(l1, "keep");
}

TEST_F(Categories, LongNamesFileNamesAndPhrasesAreCutToFit)
{
    const std::string longName(100, 'N');
    // The dot lies beyond the 63 characters kept, yet the category counts, so the dot is looked
    // for before the name is cut.
    const std::string longFile = std::string(70, 'f') + ".txt";
    WriteData("categories.txt", longName + "," + longFile + "\nShort,s.txt\n");
    WriteData("s.txt", "0," + std::string(200, 'x') + "\n1," + std::string(30, 'y') + " " +
                           std::string(90, 'z') + "\n");
    cats()->Load();
    ASSERT_EQ(cats()->GetNumCategories(), 2);
    EXPECT_EQ(std::string(cats()->GetCategoryName(0)), std::string(63, 'N'));
    EXPECT_EQ(std::strlen(cats()->GetCategoryFile(0)), 63u);

    // Exactly-sized buffers with guards after them.
    struct
    {
        // These sizes are the room GetItem counts on. Char arrays have no padding between them, so
        // a write one byte too long lands in a guard.
        char name[64];
        char guard1[8];
        char l1[48];
        char guard2[8];
        char l2[48];
        char guard3[8];
    } out;
    std::memset(&out, '#', sizeof(out));
    cats()->GetItem(1, 0, out.name, out.l1, out.l2);
    EXPECT_EQ(std::string(out.name), std::string(63, 'N'));
    EXPECT_EQ(std::string(out.l1), std::string(47, 'X'));
    // The only space is at 30, far from the middle of 121 characters, so the 90 z's go to the
    // second line and are cut there.
    cats()->GetItem(1, 1, out.name, out.l1, out.l2);
    EXPECT_STREQ(out.name, "Short");
    EXPECT_EQ(std::string(out.l2), std::string(47, 'Z'));
    for (char c : out.guard1)
        EXPECT_EQ(c, '#');
    for (char c : out.guard2)
        EXPECT_EQ(c, '#');
    for (char c : out.guard3)
        EXPECT_EQ(c, '#');
}

TEST_F(Categories, AtMost1024PhrasesAndNoPathsOutOfTheDataDirectory)
{
    std::string phrases;
    for (int i = 0; i < 1100; ++i)
        phrases += "1,phrase " + std::to_string(i) + "\n";
    WriteData("categories.txt", "Random,r.txt\nEscape,../secret.txt\n");
    WriteData("r.txt", phrases);
    // The file really exists one level above the data directory, so the zero count below comes
    // from the path being refused, not from a missing file.
    WriteAsset("assets/secret.txt", "1,do not read\n");
    cats()->Load();
    ASSERT_EQ(cats()->GetNumCategories(), 2);
    EXPECT_EQ(cats()->GetNumItems(0), 1024);
    EXPECT_EQ(cats()->GetNumItems(1), 0);
    char l1[48], l2[48];
    // The last phrase kept. "PHRASE 1023" has 11 characters, one more than stays on a single line,
    // so it splits. The name may be null when only the lines are wanted.
    cats()->GetItem(0, 1023, nullptr, l1, l2);
    EXPECT_STREQ(l1, "PHRASE");
    EXPECT_STREQ(l2, "1023");
}

} // namespace

TEST_F(Categories, APlayerNamesACategoryByNumberKeyWordOrShownNameInAnyCase)
{
    // Only six categories are loaded, yet 13, "TV" and "historic_people" are found below: numbers
    // and key words do not depend on the list, while shown names come from it.
    WriteData("categories.txt", "Daily Challenge,random.txt\nActors,actors.txt\nAthletes,athletes.txt\n"
                                "Books,books.txt\nEvents,events.txt\nFood and Drink,foods.txt\n");
    cats()->Load();
    // Case, '_', '-' and repeated spaces make no difference, but the whole name must match
    // ("actor" fails), and a number may not have leading zeros.
    const struct
    {
        const char* text;
        int category;
    } cases[] = {
        {"0", 0},
        {"5", 5},
        {"13", 13},
        {"14", -1},
        {"007", -1},
        {"daily", 0},
        {"Daily Challenge", 0},
        {"actors", 1},
        {"Actors", 1},
        {"ACTORS", 1},
        {"foods", 5},
        {"Food and Drink", 5},
        {"food_and_drink", 5},
        {"FOOD-AND  drink", 5},
        {"historic_people", 6},
        {"Historic People", 6}, // a key word with its '_' as a space
        {"TV", 12},
        {"technology", 13},
        {"actor", -1},
        {"", -1},
        {"_", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cats()->FindCategory(c.text), c.category) << '"' << c.text << '"';
    const std::string list = CCategories::ListCategoryKeyWords();
    // rfind from position 0 can only match at the very start, so this checks what the list begins
    // with.
    EXPECT_EQ(list.rfind("daily, actors, athletes", 0), 0u) << list;
    EXPECT_NE(list.find("tv, technology"), std::string::npos) << list;
}
