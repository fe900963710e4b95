// Random numbers: the POSIX 48-bit generator (srand48/lrand48) for every draw of the game,
// and an R250/521 generator kept beside it. Main thread only; not guarded.
#pragma once

#include <cstdint>

// Fills the R250/521 tables from lrand48; called once after srand48 at library start-up.
void KvRandInit();
// A draw in 0 to n - 1 from one lrand48 value. n below 1 gives 0 without drawing.
int KvRandomInt(int n);
// The same with an unsigned bound.
int KvRandom(unsigned long n);
// One R250/521 draw.
uint32_t KvRand();
// Shuffles n integers in place.
void KvShuffleArray(int n, int* values);

// Read-only view of the R250/521 state, for tests.
struct SKvRandState
{
    const uint32_t* pTable250; // 250 words
    const uint32_t* pTable521; // 521 words
    int nIndex250;
    int nIndex521;
};
SKvRandState KvRandGetState();
