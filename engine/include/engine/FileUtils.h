// File access for the whole game: finds "assets/..." paths under a list of search roots
// (generated build assets, the source tree, an installed share directory) and owns the
// writable documents directory where the saved game, the log and downloads live.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng
{

// A process-wide singleton. Failures are reported as "" or false, never thrown.
class FileUtils
{
public:
    static FileUtils* getInstance();

    // Directories that contain "assets/". Searched in order; the first hit wins.
    void setSearchRoots(const std::vector<std::string>& roots);
    const std::vector<std::string>& getSearchRoots() const;
    // Restores the roots derived from the environment, the build and the executable.
    void resetSearchRoots();

    // First root/path that exists; an absolute path is returned unchanged if it exists;
    // "" when nothing matches. What a relative path resolved to (found or missing) is
    // remembered until the roots change or purgeCachedPaths; absolute paths are looked at
    // every time (the documents directory changes as the game runs).
    std::string fullPathForFilename(const std::string& path) const;
    // Forgets what relative paths resolved to (after writing into a search root).
    void purgeCachedPaths();
    bool isFileExist(const std::string& path) const;
    // Reads the whole file found by fullPathForFilename into out (cleared first). On failure
    // error (when given) says why: "no such file", or the system's reason.
    bool getFileData(const std::string& path, std::vector<unsigned char>& out,
                     std::string* error = nullptr) const;

    // Documents directory, always ends with '/', created (with parents) on first use.
    std::string getWritablePath() const;
    // Overrides the documents directory (tests, the command-line option). "" restores the
    // default from TILEQUILL_DATA_DIR, $XDG_DATA_HOME or ~/.local/share.
    void setWritablePath(const std::string& dir);
    // True once setWritablePath has chosen the documents directory (the program does at
    // start-up); until then nothing should be written there unasked, e.g. by error lines.
    bool isWritablePathChosen() const;

    // Creates dir and its parents; true when it exists afterwards.
    static bool createDirectories(const std::string& dir);
    static bool isAbsolutePath(const std::string& path);

    // Where a program at exePath reads "assets/...", in order: extraRoot (TILEQUILL_ASSET_ROOT)
    // first when given; then an installed game's <prefix>/share/tilequill beside its bin/,
    // and nothing else (an installed program never reads a build tree); else, for a program
    // inside the build tree, the build's generated tree and the source tree; else the
    // install prefix's share/tilequill this build was configured for.
    static std::vector<std::string> searchRootsFor(const std::string& exePath, const std::string& extraRoot);

private:
    FileUtils();
    static std::vector<std::string> defaultSearchRoots();
    static std::string defaultWritablePath();

    std::vector<std::string> m_roots;
    mutable std::unordered_map<std::string, std::string> m_resolved; // relative path -> full path, "" when missing
    std::string m_writablePath; // as set or derived, with trailing '/'
    mutable bool m_writableCreated = false;
    bool m_writableChosen = false;
    mutable std::mutex m_mutex;
};

} // namespace eng
