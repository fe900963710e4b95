// Game network without a service: every call logs and reports failure.

#include "KvGameNetwork.h"

#include "KvLog.h"

void CKvGameNetwork::Login()
{
    DebugLog("Need to implement CKvGameNetwork::Login()\n");
}

bool CKvGameNetwork::IsLoggedIn()
{
    DebugLog("Need to implement CKvGameNetwork::IsLoggedIn()\n");
    return false;
}

void CKvGameNetwork::PostScore(int /*score*/, const char* /*leaderboard*/)
{
    DebugLog("Need to implement CKvGameNetwork::PostScore()\n");
}

bool CKvGameNetwork::LoadGameDataFromCloud(KvCloudLoadCallback /*callback*/)
{
    return false;
}

bool CKvGameNetwork::SaveGameDataToCloud(const char* /*name*/, const void* /*data*/, unsigned long /*length*/)
{
    return false;
}
