// The server-data object: batches of downloads through the downloader, and the reading of
// status files, support files and news pictures into the state the screens poll.

#include "server/DataServer.h"

#include "Globals.h"
#include "KvAnalytics.h"
#include "KvBuildSettings.h"
#include "KvFile.h"
#include "KvLog.h"
#include "KvUtils.h"
#include "Settings.h"
#include "net/KvNet.h"
#include "net/KvNetDownload.h"
#include "server/DownloadBudget.h"
#include "server/NewsPicture.h"
#include "server/ServerFiles.h"

#include "engine/Scheduler.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Longest local path the file helpers take.
static const size_t kMaxLocalPath = 255;

// An errno of 0 means that no failing call left a reason. Both users set errno to 0 before their
// file work, so a code from some earlier, unrelated call is not reported as the cause.
static std::string ErrnoReason()
{
    return errno ? std::strerror(errno) : "unknown reason";
}

// Cuts the text to what fits: a size of 256 keeps 255 characters and the closing zero. Passing the
// text as an argument of "%s" matters, since server text may hold percent signs that must not be
// read as a format.
static void CopyText(char* dst, size_t size, const std::string& text)
{
    // With a size of 0 there is no room even for the closing zero, so dst is left untouched.
    if (size == 0)
        return;
    std::snprintf(dst, size, "%s", text.c_str());
}

// The part of a path from its last "/" (the whole path when it has none).
static std::string LastPart(const std::string& path)
{
    // The slash stays in the result, so it can be appended to a folder name directly: "pics/a.png"
    // gives "/a.png", while "a.png" comes back unchanged.
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash);
}

// Where a news picture lands: the download folder, its folder, its server file name.
static std::string NewsTarget(const std::string& picture, const std::string& folder)
{
    return std::string(CKvFile::GetDownloadContentPath()) + TrimServerFolder(folder) +
           LastPart(ServerLocalPart(picture));
}

CDataServer::CDataServer()
{
    // No download may write or delete the saved game or its copies.
    KvSetProtectedDownloadNames(GetSavedGameFileNames());
}

CDataServer::~CDataServer()
{
    // The completion listener is static and shared by the whole downloader class. It is cleared
    // when it still points here, so that no late download calls a dead object, and a listener set
    // by someone else stays.
    if (CKvNetDownload::GetDownloadCompleteObject() == this)
        CKvNetDownload::SetDownloadCompleteCallBack(nullptr, nullptr);
    if (m_pWaitingResponse)
        m_pWaitingResponse->release();
    // These are the copies of downloads that were never read or reported as failed; the others
    // were freed and taken out of the list by FreeFolderText.
    for (char* text : m_folderTexts)
        std::free(text);
    if (m_pDownloader)
        m_pDownloader->release();
}

void CDataServer::Init(int applicationBuild, int dataBuild)
{
    // The downloader doubles as the mark that Init has run. A later call changes nothing, not even
    // the two build numbers, so callers may start the server data more than once.
    if (m_pDownloader)
        return;
    m_pDownloader = CKvNetDownload::create();
    // Holds the downloader until the destructor's release.
    m_pDownloader->retain();
    m_nApplicationBuild = applicationBuild;
    m_nDataBuild = dataBuild;
    eng::Scheduler::getInstance()->scheduleUpdate(this, &CDataServer::update);
}

std::string CDataServer::StatusPath()
{
    return std::string("status/status.php?GK=") + KvSettingGameKey() + "&GC=TQ&MC=google";
}

// A null guid counts as empty: "abc" gives "support_files/abc.txt", null gives
// "support_files/.txt".
std::string CDataServer::SupportPath(const char* guid)
{
    return std::string("support_files/") + (guid ? guid : "") + ".txt";
}

// Ends the batch for the polling screens without touching the counters and without cancelling
// anything: downloads still under way are read when they arrive.
void CDataServer::Fail()
{
    m_bBusy = false;
    m_bOk = false;
}

// Both counters restart at 0 before the first Download, because the batch is over when they meet
// again in OnStateReadFile. Both flags are set first too, so a refusal inside Download can clear
// them through Fail and the caller sees the result on return.
void CDataServer::DownloadFile(const char* path, eFileType kind, const char* folder)
{
    m_bBusy = true;
    m_bOk = true;
    m_nRequested = 0;
    m_nProcessed = 0;
    if (!m_pDownloader)
    {
        // Before Init nothing is fetched; the batch ends at once so no screen waits for it.
        KvNetReport("server data: %s not downloaded, the server data is not started", path ? path : "");
        Fail();
        return;
    }
    Download(path, kind, folder);
}

void CDataServer::DownloadSupportFile(const char* path)
{
    DownloadFile(path, eFileType_Support, nullptr);
}

// Makes all its checks before it records anything: a refused download goes through Fail and leaves
// m_nRequested, the folder texts and the state of the last check as they were. ParseStatusFile
// also calls it, to add news pictures to the batch already running.
void CDataServer::Download(const char* path, eFileType kind, const char* folder)
{
    if (!m_pDownloader)
        return;
    const std::string base = KvSettingServerURL();
    const std::string relative = path ? path : "";
    // The query (which carries the game key) is never part of a local path or a log line.
    const std::string local = ServerLocalPart(relative);
    const std::string folderText = folder ? TrimServerFolder(folder) : "";
    const std::string downloadDir = CKvFile::GetDownloadContentPath();
    const std::string localPath = downloadDir + local;
    std::string why;
    if (base.empty())
    {
        KvNetReport("server data: %s not downloaded, no server URL is set (the game plays offline)",
                    local.c_str());
        Fail();
        return;
    }
    if (downloadDir.empty())
    {
        KvNetReport("server data: %s not downloaded, the documents directory's path is too long for the "
                    "download folder",
                    local.c_str());
        Fail();
        return;
    }
    // The folder is checked as the server gave it, before trimming, and the path without its
    // query. A null folder, as support files have, skips the folder check.
    if (!IsSafeServerPath(local, &why) || (folder && !IsSafeServerFolder(folder, &why)))
    {
        KvNetReport("server data: download of \"%s\" refused: %s", local.c_str(), why.c_str());
        Fail();
        return;
    }
    // A news picture has two local paths to measure, the one it is requested under and the one it
    // is stored under. With a download folder of 200 characters, a folder of 30 and a last part of
    // 25, the sum is 255 and passes; one more is refused. 255 characters also just fit
    // m_szNewsPath with its closing zero.
    if (localPath.size() > kMaxLocalPath ||
        (kind == eFileType_News &&
         downloadDir.size() + folderText.size() + LastPart(local).size() > kMaxLocalPath))
    {
        KvNetReport("server data: download of \"%s\" refused: its local path is longer than %zu characters",
                    local.c_str(), kMaxLocalPath);
        Fail();
        return;
    }

    // The request carries this pointer until the response is read, which may be frames later. The
    // caller's text can be gone by then: the folders of news pictures belong to a local of
    // ParseStatusFile. m_folderTexts owns the copy until FreeFolderText.
    char* text = VeRev::StrDup(folderText.c_str());
    m_folderTexts.push_back(text);
    // Clears what the previous file of this kind had set, so old coins or news are not taken for
    // the new answer. A news download must reset nothing here, as it starts while the status file
    // that named it is being applied. m_nNewsNumber and m_nDataBuild are kept from check to check.
    if (kind == eFileType_Support)
    {
        m_nSupportCoins = 0;
        m_nSupportAddedCoins = 0;
    }
    else if (kind == eFileType_Status)
    {
        m_bHasNews = false;
        m_bHasNewsLink = false;
        m_szNewsPath[0] = '\0';
        m_szNewsLink[0] = '\0';
        m_nForcedOSMajor = m_nForcedOSMinor = m_nForcedOSRevision = 0;
        m_nOptionalOSMajor = m_nOptionalOSMinor = m_nOptionalOSRevision = 0;
        m_nForcedBuild = -1;
        m_nOptionalBuild = -1;
    }
    // Counted before the request goes out, so the batch cannot look complete while this download
    // is pending.
    ++m_nRequested;
    CKvNetDownload::SetDownloadCompleteCallBack(this, &CDataServer::DownloadCompleteCallback);
    size_t cap = kind == eFileType_News ? kMaxNewsPictureBytes : kMaxServerTextFileBytes;
    // The URL keeps the query, the local path does not. The download is asked for in memory, yet a
    // redirect can turn it into a file download, which is why the readers look at the request type
    // of the response.
    m_pDownloader->DownloadFile((base + relative).c_str(), CKvNetDownload::kTypeMemory, localPath.c_str(),
                                text, kind, cap);
}

void CDataServer::DownloadCompleteCallback(void* server, bool succeeded, void* response)
{
    if (!server || !response)
        return;
    static_cast<CDataServer*>(server)->OnDownloadComplete(succeeded, static_cast<CKvHttpResponse*>(response));
}

// Runs when a download ends, well or badly. A success is parked for the next update, where
// OnStateReadFile does the reading; a failure ends the batch here.
void CDataServer::OnDownloadComplete(bool succeeded, CKvHttpResponse* response)
{
    CKvHttpRequest* request = response->getHttpRequest();
    // Only downloads this object started: their folder texts are its own.
    if (!request || !m_pDownloader || request->getResponseTarget() != m_pDownloader)
        return;
    if (succeeded)
    {
        // One download is read per frame; should two ever finish in one, none goes unread.
        if (m_pWaitingResponse)
            OnStateReadFile(0.0f);
        // The response must outlive this callback; OnStateReadFile releases it after reading.
        response->retain();
        m_pWaitingResponse = response;
        m_nReadState = 1;
        return;
    }
    Fail();
    // Only a download into a file leaves something behind: the part that arrived.
    if (request->getRequestType() == CKvHttpRequest::kTypeGetToFile)
        std::remove(request->getLocalPath().c_str());
    // A failed download never reaches OnStateReadFile, so its folder copy has to be freed here.
    FreeFolderText(request->getUserText());
}

void CDataServer::update(float dt)
{
    if (m_nReadState == 1)
        OnStateReadFile(dt);
}

// Takes the parked response, hands its body to the reader for its kind, then frees what the
// download held and checks whether the batch is complete. The readers raise m_nProcessed
// themselves; an unreadable file goes to Fail instead and is not counted.
void CDataServer::OnStateReadFile(float)
{
    m_nReadState = 0;
    if (!m_pWaitingResponse)
        return;
    CKvHttpRequest* request = m_pWaitingResponse->getHttpRequest();
    const int kind = request->getUserValue();
    // Copied, not referenced, as is usual for values taken from the request, which belongs to the
    // response released below.
    const std::string localPath = request->getLocalPath();
    const bool inFile = request->getRequestType() == CKvHttpRequest::kTypeGetToFile;
    char* folder = request->getUserText();

    std::vector<char> fileBody;
    // A body in memory is read in place. The pointer moves to fileBody when the text came as a
    // file.
    const std::vector<char>* body = &m_pWaitingResponse->getResponseData();
    bool readable = true;
    // News pictures are left out because CopyDataFile copies their file as a whole and needs no
    // body.
    if (inFile && kind != eFileType_News)
    {
        // Fetched through the file host's redirect: the text is in the downloaded file.
        errno = 0;
        FILE* f = std::fopen(localPath.c_str(), "rb");
        if (f)
        {
            char chunk[4096];
            size_t n = 0;
            // Reading stops once the text has passed the limit, so an oversized file costs at most
            // one chunk more than the limit in memory. A text of exactly the limit is still
            // accepted.
            while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0 &&
                   fileBody.size() <= kMaxServerTextFileBytes)
                fileBody.insert(fileBody.end(), chunk, chunk + n);
            readable = !std::ferror(f) && fileBody.size() <= kMaxServerTextFileBytes;
            std::fclose(f);
        }
        readable = readable && f;
        if (!readable)
            KvNetReport("server data: cannot read the downloaded %s: %s", localPath.c_str(),
                        ErrnoReason().c_str());
        // The file was just a carrier for the text, so it goes whether or not it could be read.
        std::remove(localPath.c_str());
        body = &fileBody;
    }

    if (!readable)
    {
        Fail();
    }
    else if (kind == eFileType_Support)
    {
        ParseSupportResponse(*body);
    }
    else if (kind == eFileType_Status)
    {
        ParseStatusFile(*body);
    }
    else if (kind == eFileType_News)
    {
        // The news path was set when the status file was read: it names the last line's
        // picture whichever picture of the check arrives last.
        std::string folderText = folder ? folder : "";
        CopyDataFile(localPath.c_str(), folderText.c_str());
    }
    else
    {
        // A kind without a reader is still counted, otherwise the batch would never end.
        ++m_nProcessed;
    }

    FreeFolderText(folder);
    m_pWaitingResponse->release();
    m_pWaitingResponse = nullptr;
    // With a status file that adds two pictures, 3 are requested: after the status file 1 is
    // processed, and m_bBusy clears when the second picture makes it 3.
    if (m_nProcessed == m_nRequested)
        m_bBusy = false;
}

void CDataServer::ParseStatusFile(const std::vector<char>& body)
{
    // ApplyStatusText works on a copy of the members, which is written back below. A new field
    // needs both directions: left out here it would start from its default, left out below its
    // change would be lost.
    SStatusState state;
    state.newsNumber = m_nNewsNumber;
    state.hasNews = m_bHasNews;
    state.hasNewsLink = m_bHasNewsLink;
    state.newsLink = m_szNewsLink;
    state.forcedMajor = m_nForcedOSMajor;
    state.forcedMinor = m_nForcedOSMinor;
    state.forcedRevision = m_nForcedOSRevision;
    state.forcedBuild = m_nForcedBuild;
    state.optionalMajor = m_nOptionalOSMajor;
    state.optionalMinor = m_nOptionalOSMinor;
    state.optionalRevision = m_nOptionalOSRevision;
    state.optionalBuild = m_nOptionalBuild;
    state.dataBuild = m_nDataBuild;
    SStatusDevice device;
    device.osMajor = g_nOSMajor;
    device.osMinor = g_nOSMinor;
    device.osRevision = g_nOSRevision;
    device.applicationBuild = m_nApplicationBuild;

    SStatusOutcome outcome;
    ApplyStatusText(body.data(), body.size(), device, state, outcome);

    m_nNewsNumber = state.newsNumber;
    m_bHasNews = state.hasNews;
    m_bHasNewsLink = state.hasNewsLink;
    CopyText(m_szNewsLink, sizeof(m_szNewsLink), state.newsLink);
    m_nForcedOSMajor = state.forcedMajor;
    m_nForcedOSMinor = state.forcedMinor;
    m_nForcedOSRevision = state.forcedRevision;
    m_nForcedBuild = state.forcedBuild;
    m_nOptionalOSMajor = state.optionalMajor;
    m_nOptionalOSMinor = state.optionalMinor;
    m_nOptionalOSRevision = state.optionalRevision;
    m_nOptionalBuild = state.optionalBuild;
    m_nDataBuild = state.dataBuild;

    for (const std::string& refusal : outcome.refused)
        KvNetReport("server data: status file %s", refusal.c_str());
    if (outcome.picturesLeftOut > 0)
        KvNetReport("server data: the status file names %zu news pictures more than the %zu a check fetches; "
                    "only the last %zu are fetched",
                    outcome.picturesLeftOut, kMaxNewsPicturesPerCheck, kMaxNewsPicturesPerCheck);
    // Pictures found on disk, which the trimming at the end must not remove.
    std::vector<std::string> held;
    for (const SNewsPicture& picture : outcome.pictures)
    {
        const std::string target = NewsTarget(picture.picture, picture.folder);
        // A picture already held whole is not fetched again; it counts as just used.
        if (IsWholeNewsPicture(target))
        {
            MarkDownloadUsed(target);
            held.push_back(target);
        }
        else
        {
            Download(picture.picture.c_str(), eFileType_News, picture.folder.c_str());
        }
    }
    // Must come before the trimming, since KeepDownloadsWithinBudget protects the picture
    // m_szNewsPath names, even one still being fetched.
    if (!outcome.pictures.empty())
    {
        const SNewsPicture& last = outcome.pictures.back();
        CopyText(m_szNewsPath, sizeof(m_szNewsPath), NewsTarget(last.picture, last.folder));
    }
    // A folder over its budget (from an earlier version, or a budget lowered since) is trimmed
    // at every check, even when nothing new is fetched.
    KeepDownloadsWithinBudget(held);
    // Counted after the pictures were requested, so m_nRequested is already raised when
    // OnStateReadFile compares the two.
    ++m_nProcessed;
}

void CDataServer::ParseSupportResponse(const std::vector<char>& body)
{
    SSupportState state;
    ApplySupportText(body.data(), body.size(), state);
    m_nSupportCoins = state.coins;
    // The switch has the opposite sense of the file's setting, and it keeps its value when the
    // file says nothing about analytics.
    m_nSupportAddedCoins = state.addedCoins;
    if (state.analyticsSet)
        VeRev::g_bDisableAnalytics = !state.analyticsOn;
    ++m_nProcessed;
}

// Stores the picture under the download folder, in the folder given. A failure to store clears
// m_bOk but is still counted, so the rest of the batch goes on and m_bBusy clears when the last
// download is read, unlike after Fail.
void CDataServer::CopyDataFile(const char* localPath, const char* folder)
{
    if (m_pWaitingResponse)
    {
        const std::string source = localPath ? localPath : "";
        const bool inFile =
            m_pWaitingResponse->getHttpRequest()->getRequestType() == CKvHttpRequest::kTypeGetToFile;
        std::string target = std::string(CKvFile::GetDownloadContentPath()) + (folder ? folder : "");
        errno = 0;
        bool stored = CKvFile::CreatePath(target.c_str());
        target += LastPart(source);
        if (stored)
        {
            // Copying a file onto itself is skipped: when both paths are equal, the picture is
            // already in place.
            if (inFile)
            {
                // The picture came through the redirect into a file of its own: that file
                // is the picture, copied to where the news path points.
                stored = target == source || CKvFile::copyFile(source.c_str(), target.c_str());
            }
            else
            {
                const std::vector<char>& data = m_pWaitingResponse->getResponseData();
                stored = CKvFile::copyMemToFile(target.c_str(),
                                                reinterpret_cast<const unsigned char*>(data.data()),
                                                static_cast<unsigned>(data.size()));
            }
        }
        if (!stored)
        {
            KvNetReport("server data: cannot store the news picture %s: %s", target.c_str(),
                        ErrnoReason().c_str());
            m_bOk = false;
        }
        else
        {
            // Trimmed again after storing, as this picture may have pushed the folder over its
            // budget. Naming it keeps it from being removed at once.
            KeepDownloadsWithinBudget({target});
        }
        // Only a file download wrote the local path; never delete the picture just stored.
        if (inFile && target != source)
            std::remove(source.c_str());
    }
    else
    {
        m_bOk = false;
    }
    ++m_nProcessed;
}

void CDataServer::KeepDownloadsWithinBudget(std::vector<std::string> keep)
{
    // The list is taken by value, so adding the current news picture does not change the caller's
    // list.
    keep.emplace_back(m_szNewsPath);
    const SDownloadTrim trim =
        TrimDownloadFolder(CKvFile::GetDownloadContentPath(), kDownloadFolderBudget, keep);
    // Routine upkeep, not a fault: an info line.
    if (!trim.removed.empty())
        DebugLogInfo(
            "server data: the download folder held %llu bytes, over its %llu; removed the %zu files used "
            "longest ago (%s first)\n",
            static_cast<unsigned long long>(trim.bytesBefore),
            static_cast<unsigned long long>(kDownloadFolderBudget), trim.removed.size(),
            trim.removed.front().c_str());
    // A file that cannot be removed is logged and nothing more: m_bOk stays, because the check
    // itself succeeded.
    for (const std::string& problem : trim.problems)
        KvNetReport("server data: cannot remove an old download to keep the folder within its budget: %s",
                    problem.c_str());
}

// Before a status file sets a minimum, the version is 0.0.0 and the build -1.
void CDataServer::GetMinForcedOSVersion(int& major, int& minor, int& revision, int& build) const
{
    major = m_nForcedOSMajor;
    minor = m_nForcedOSMinor;
    revision = m_nForcedOSRevision;
    build = m_nForcedBuild;
}

void CDataServer::GetMinOptionalOSVersion(int& major, int& minor, int& revision, int& build) const
{
    major = m_nOptionalOSMajor;
    minor = m_nOptionalOSMinor;
    revision = m_nOptionalOSRevision;
    build = m_nOptionalBuild;
}

bool CDataServer::HasNews(char* path, int& number, size_t pathSize) const
{
    // Without news, path and number keep what the caller had in them, so the return value must be
    // checked first. A null path is allowed when just the number is wanted.
    if (m_bHasNews)
    {
        if (path)
            CopyText(path, pathSize, m_szNewsPath);
        number = m_nNewsNumber;
    }
    return m_bHasNews;
}

bool CDataServer::HasNewsLink(char* path, char* link, int& number, size_t pathSize, size_t linkSize) const
{
    // As in HasNews, nothing is written when the answer is false; path and link may each be null.
    if (m_bHasNewsLink)
    {
        if (path)
            CopyText(path, pathSize, m_szNewsPath);
        if (link)
            CopyText(link, linkSize, m_szNewsLink);
        number = m_nNewsNumber;
    }
    return m_bHasNewsLink;
}

void CDataServer::FreeFolderText(char* text)
{
    // Compares pointers, not text, because two downloads may have equal folders. A pointer that is
    // not in the list is not freed.
    for (size_t i = 0; i < m_folderTexts.size(); ++i)
    {
        if (m_folderTexts[i] == text)
        {
            std::free(text);
            m_folderTexts.erase(m_folderTexts.begin() + static_cast<long>(i));
            return;
        }
    }
}
