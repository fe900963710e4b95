// The not-enough-coins notice: its words from the rules' prices and the clock.

#include "CoinsNotice.h"

#include <cstdio>

#include "Globals.h"
#include "KvLog.h"
#include "KvNotice.h"
#include "KvUtils.h"
#include "Rules.h"

// Builds two lines, the price and balance first and the way to more coins or lives second. The
// text function takes the time as an argument and changes no state; PostNotEnoughCoins reads the
// clock, logs the text and shows it.
std::string GetNotEnoughCoinsText(eCoinsFor kind, const char* what, int price, uint32_t now)
{
    char first[160];
    std::snprintf(first, sizeof(first), "Not enough coins: %d needed for %s, you have %d.", price,
                  what ? what : "this", g_nNumCoins);
    char second[160];
    if (kind == eCoinsFor::Lives)
    {
        // Zero means the lives are full or the next one is already due, so there is no countdown
        // and the general interval is given instead. 125 seconds reads 2:05.
        const uint32_t wait = GetSecondsToNextLife(now);
        if (wait > 0)
            std::snprintf(second, sizeof(second),
                          "Next free life in %u:%02u. The daily challenge needs no life.", wait / 60,
                          wait % 60);
        else
            std::snprintf(second, sizeof(second),
                          "A free life comes every %u minutes. The daily challenge needs no life.",
                          kSecondsPerLife / 60);
    }
    else
    {
        std::snprintf(second, sizeof(second),
                      "Earn a coin for each new star on a level, %d for the daily challenge.",
                      kDailyChallengeCoins);
    }
    return std::string(first) + "\n" + second;
}

void PostNotEnoughCoins(eCoinsFor kind, const char* what, int price)
{
    const std::string text = GetNotEnoughCoinsText(kind, what, price, KvGetTimeInSeconds());
    DebugLogInfo("%s\n", text.c_str());
    CKvNotice::Post(text.c_str());
}
