// Game-network service (login, leaderboards, cloud saves). There is no such service on the
// desktop: calls log a line and report failure.
#pragma once

// Receives a cloud copy of the saved game (payload without checksum); returns the parse result.
using KvCloudLoadCallback = bool (*)(void* data, unsigned long size);

class CKvGameNetwork
{
public:
    CKvGameNetwork() = default;
    virtual ~CKvGameNetwork() = default;

    void Login();
    bool IsLoggedIn();
    void PostScore(int score, const char* leaderboard);
    // Both false without calling back: the player is never logged in.
    bool LoadGameDataFromCloud(KvCloudLoadCallback callback);
    bool SaveGameDataToCloud(const char* name, const void* data, unsigned long length);
};
