// The server data: fetches the maker's status file, a player's support file and the news
// pictures the status file names, and turns them into the state the status-base and help
// screens read. One instance (g_pDataServer) lives from start-up to shutdown; everything
// runs on the main thread, the transfers on the HTTP worker.
//
// A batch starts with DownloadFile or DownloadSupportFile (m_bBusy and m_bOk set) and ends
// when every download in it, including the news pictures a status file adds, has been read
// (m_bBusy cleared), or at once when one fails (m_bBusy and m_bOk cleared). Screens poll the
// two flags every frame. News pictures land in the download folder ("downloads/" of the
// documents directory) under the folder their status line names; HasNews and HasNewsLink
// give their local paths.
//
// A check fetches at most a few news pictures (the last the status file names), none already
// held whole, and the download folder stays within its byte budget: the files used longest
// ago are removed first.
//
// Files the server names never leave the download folder, so no download can reach the
// saved game, the log or the analytics journal beside it; a status line whose
// picture path or folder is absolute, holds "..", or names the saved game is refused and
// logged, like an unreadable line.
#pragma once

#include "engine/Ref.h"

#include <string>
#include <vector>

class CKvHttpResponse;
class CKvNetDownload;

class CDataServer : public eng::Ref
{
public:
    enum eFileType
    {
        eFileType_Support = 0,
        eFileType_Status = 1,
        eFileType_News = 2,
    };
    static constexpr size_t kTextSize = 256;

    CDataServer();
    ~CDataServer() override;

    // Once only: creates the downloader, keeps both numbers, and reads finished downloads
    // every frame from then on. Nothing is downloaded before it.
    void Init(int applicationBuild, int dataBuild);
    // Starts a batch and downloads path (relative to the server base URL).
    virtual void DownloadFile(const char* path, eFileType kind, const char* folder);
    // The same for a support file.
    void DownloadSupportFile(const char* path);
    void update(float dt);
    // Reads the waiting response.
    virtual void OnStateReadFile(float dt);

    void GetMinForcedOSVersion(int& major, int& minor, int& revision, int& build) const;
    void GetMinOptionalOSVersion(int& major, int& minor, int& revision, int& build) const;
    // When a news picture without a link is ready: its local path (at most pathSize - 1
    // characters) and number. Returns whether one is.
    bool HasNews(char* path, int& number, size_t pathSize = kTextSize) const;
    // The same for a picture with a link; link gets the URL it opens.
    bool HasNewsLink(char* path, char* link, int& number, size_t pathSize = kTextSize,
                     size_t linkSize = kTextSize) const;

    // The downloader's completion listener (server is the CDataServer).
    static void DownloadCompleteCallback(void* server, bool succeeded, void* response);

    // Request paths: the status file with the game key, game and market codes, and the
    // support file of a tracking identifier.
    static std::string StatusPath();
    static std::string SupportPath(const char* guid);

    CKvNetDownload* m_pDownloader = nullptr;
    bool m_bBusy = false;
    bool m_bOk = true;
    int m_nRequested = 0;
    int m_nProcessed = 0;
    int m_nSupportCoins = 0;
    int m_nSupportAddedCoins = 0;
    int m_nForcedOSMajor = 0, m_nForcedOSMinor = 0, m_nForcedOSRevision = 0;
    int m_nForcedBuild = -1;
    int m_nOptionalOSMajor = 0, m_nOptionalOSMinor = 0, m_nOptionalOSRevision = 0;
    int m_nOptionalBuild = -1;
    int m_nApplicationBuild = 0;
    int m_nDataBuild = 0;
    int m_nNewsNumber = 0;
    bool m_bHasNews = false;
    bool m_bHasNewsLink = false;
    char m_szNewsPath[kTextSize] = "";
    char m_szNewsLink[kTextSize] = "";
    int m_nReadState = 0;
    CKvHttpResponse* m_pWaitingResponse = nullptr;

protected:
    // One download of the current batch.
    void Download(const char* path, eFileType kind, const char* folder);
    void ParseStatusFile(const std::vector<char>& body);
    void ParseSupportResponse(const std::vector<char>& body);
    void CopyDataFile(const char* localPath, const char* folder);

private:
    void Fail();
    void OnDownloadComplete(bool succeeded, CKvHttpResponse* response);
    void FreeFolderText(char* text);
    // The oldest downloads go until the folder fits its budget; keep (the pictures of this
    // check) and the news picture are never removed.
    void KeepDownloadsWithinBudget(std::vector<std::string> keep);

    std::vector<char*> m_folderTexts; // the folder copy of every download not yet read
};
