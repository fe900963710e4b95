// What the player is told when the coins do not pay for something: a short notice with the
// price, the balance and the way on (how coins are earned; for lives, when the next one comes
// and that the daily challenge needs none). The screens' price checks stay as they are; this
// only says why nothing was bought. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// What a purchase is for: lives come back on their own, everything else waits for coins.
enum class eCoinsFor
{
    Unlock,
    Lives,
    Moves,
    Boosters,
};

// The notice's text for what the coins were to pay ("Movies", "5 lives", "3 cannons") at price
// coins, with the balance and the clock's time now: two lines.
std::string GetNotEnoughCoinsText(eCoinsFor kind, const char* what, int price, uint32_t now);
// Posts that text as a notice over the running screen (and logs it at the info level).
void PostNotEnoughCoins(eCoinsFor kind, const char* what, int price);
