// Progression rules: asset directories by kind, level layouts, puzzles, colours, moves,
// target scores, stars, boosters earned, lives and unlocking. Stateless free functions over
// the globals of Globals.h.
#pragma once

#include <cstddef>
#include <cstdint>

// Directory for an asset kind 1 to 14 (images, sounds, sheets, videos; common or
// resolution-specific); null for any other kind.
const char* GetAssetPath(int kind);
// Fills g_nGameBoard from layout file "assets/levels/level_%03d.txt"; a missing file gives a
// full board. Never writes outside the 81 cells. Always true.
bool LoadLevel(int n);
// Fills g_nGameBoard from the text of a layout file (size bytes; need not end in a zero).
void ParseLevelLayout(const char* text, size_t size);
// Layout file number for a level (level mod 30 + 1).
int GetLayoutForLevel(int level);
// Fills the board for a level about to start: a full board before the tutorial of the
// special tiles has been seen, else its layout file.
void LoadLevelLayout(int level);
// Cells with code 1 in g_nGameBoard.
int GetNumBoardCells();

int GetNumPuzzlesForLevel(int category, int level);
int GetMaxLevelColors(int category, int level);
// Moves for a puzzle, at most 99; 0 for a category without levels.
int GetMovesForLevel(int category, int level, int letters, int cells);
// Target score for a puzzle; 0 for a category without levels.
int GetPointsForPuzzle(int category, int level, int letters, int cells);
// Booster type the level hands out.
int GetEarnedBoosterType(int level);
// Star-threshold row of a level: min(level / 10, 2).
int GetPercentTableForLevel(int level);
// The star-threshold row in play: g_nWhichPercentTable kept within the table.
int GetCurrentPercentTable();
// Stars for a finished puzzle (1 to 3); raises *score to the one-star minimum when below.
int GetStarsForPuzzle(int target, int* score, int row);
// Keeps the better stars and score of a puzzle in its level record (not for category 0).
void StorePuzzleResult(int category, int level, int puzzle, int stars, int score);
// Unlocks level + 1 of a category when level is not the last one.
void UnlockNextLevel(int category, int level);

// Index of the last level before the first not fully solved; -1 when level 0 is unsolved.
int GetHighestLevelCompleted(int category);
// Best scores summed over the levels up to and including the first not fully solved.
int GetCategoryScore(int category);

// The game's prices and limits, the one home of each: every screen that shows or charges
// one reads it here (lives are capped at kMaxLives, Globals.h; boosters cost
// g_nBoosterCoinCost).
constexpr int kCategoryUnlockPrice = 90;          // coins to open a phrase category
constexpr int kBuyMovesPrice = 10;                // coins for more moves when a puzzle runs out
constexpr int kBuyMovesCount = 5;                 // moves those coins buy
constexpr int kLifePrice = 10;                    // coins per missing life in a refill
constexpr int kDailyChallengeCoins = 15;          // coins a solved daily challenge awards
constexpr uint32_t kSecondsPerLife = 900;         // a life comes back every 15 minutes
constexpr uint32_t kDailyChallengePeriod = 86400; // a daily challenge once every 24 hours

// Lives: regenerates one every kSecondsPerLife while below kMaxLives; true when lives changed.
// A stamp ahead of now is brought back to now, so no life waits longer than kSecondsPerLife.
bool UpdateLives(uint32_t now);
// "%d:%02d" to the next life (at most 15:00), "  Full" at 5 lives.
void FormatNextLifeTime(char* buffer, int size, uint32_t now);
// Coins to refill to kMaxLives (kLifePrice per missing life); 0 when full.
int GetLivesRefillCost();
// Lives are missing and the coins pay for the refill.
bool CanRefillLives();
// Seconds until the next life comes back (0 at full lives; at most kSecondsPerLife).
uint32_t GetSecondsToNextLife(uint32_t now);
// Refills when affordable; true when coins were spent.
bool RefillLives();

// Daily challenge: open once 86,400 s have passed since the last one was completed.
bool IsDailyChallengeAvailable(uint32_t now);
// Seconds until it opens again (0 when open).
uint32_t GetDailyChallengeWait(uint32_t now);
// Records a completed daily challenge of the given level at time now.
void CompleteDailyChallenge(int level, uint32_t now);

// Writes the saved game and refreshes its backup; true when the main file was written.
bool SaveGame();
