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

// Lives: regenerates one every 900 s while below 5; returns true when lives changed. A stamp
// ahead of now is brought back to now, so no life waits longer than 900 s.
bool UpdateLives(uint32_t now);
// "%d:%02d" to the next life (at most 15:00), "  Full" at 5 lives.
void FormatNextLifeTime(char* buffer, int size, uint32_t now);
// Coins to refill to 5 lives (10 per missing life); 0 when full.
int GetLivesRefillCost();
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
