// File access for the whole game: finds "assets/..." paths under a list of search roots
// (generated build assets, the source tree, an installed share directory) and owns the
// writable documents directory where the saved game, the log and downloads live.
#pragma once

#include <cstdint>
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
    // "" when nothing matches. What a path in the content (relative, or absolute inside a
    // search root) resolved to, found or missing, is remembered until the roots or the
    // documents directory change or purgeCachedPaths; paths in the documents directory (it
    // changes as the game runs) and elsewhere are looked at every time.
    std::string fullPathForFilename(const std::string& path) const;
    // A number that changes when the file at a full path is rewritten (its time and size; 0
    // when it cannot be read); remembered for content files like fullPathForFilename.
    uint64_t getFileStamp(const std::string& path) const;
    // Forgets what content paths resolved to (after writing into a search root).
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
    // The account's home folder: $HOME when set and not empty, else the password database's
    // entry for this user; "" when neither names one.
    static std::string homeDirectory();

    // Writing the game's own files safely against what may have been planted in their place:
    // a symbolic link is never followed, nothing waits on a FIFO or a device, and only regular
    // files are written. Each gives -1 or false with the reason in error (when given).
    //
    // Opens path for appending (created 0644 when missing): the day's log, a journal. Refused
    // when it is a link, not a regular file, or a file with other names (a planted hard link).
    static int openForAppend(const std::string& path, std::string* error);
    // Opens a fresh, empty file at path: a regular file already there is removed first (its
    // other names, if any, keep their content); a link or anything else is refused.
    static int openReplacing(const std::string& path, std::string* error);
    // Creates a side file for target, named target + ".<process>-<n>.new" and created
    // exclusively, so no two writers (or a planted file) ever share one. Its path goes to
    // sidePath (assigned in place: a kept string that has grown allocates nothing).
    static int createSideFile(const std::string& target, std::string& sidePath, std::string* error);
    // Ends a side file: syncs it to disk, closes fd (always) and renames it over target; on
    // any failure the side file is removed and target is left as it was.
    static bool commitSideFile(int fd, const std::string& sidePath, const std::string& target,
                               std::string* error);
    // Replaces path (absent or a regular file) with size bytes, through a side file, so a
    // failed write (a full disk) never leaves a cut or empty file in its place.
    static bool writeFileAtomically(const std::string& path, const void* data, size_t size,
                                    std::string* error);
    // Opens path for reading without following a link or waiting on a FIFO; regular files only.
    static int openForReading(const std::string& path, std::string* error);
    // Whether name is a side file of target's name as createSideFile makes them (or the single
    // "<target>.new" of earlier versions).
    static bool isSideFileName(const std::string& name, const std::string& target);

    // Where a program at exePath reads "assets/...", in order: extraRoot (TILEQUILL_ASSET_ROOT)
    // first when given; then an installed game's <prefix>/share/games/tilequill for a program
    // in <prefix>/games, and nothing else (an installed program never reads a build tree);
    // else, for a program inside the build tree, the build's generated tree and the source
    // tree; else the content folder of the install prefix this build was configured for.
    static std::vector<std::string> searchRootsFor(const std::string& exePath, const std::string& extraRoot);

private:
    FileUtils();
    static std::vector<std::string> defaultSearchRoots();
    static std::string defaultWritablePath();
    bool isContentPathLocked(const std::string& path) const;

    std::vector<std::string> m_roots;
    mutable std::unordered_map<std::string, std::string>
        m_resolved;                                             // content path -> full path, "" when missing
    mutable std::unordered_map<std::string, uint64_t> m_stamps; // content file -> stamp
    std::string m_writablePath;                                 // as set or derived, with trailing '/'
    mutable bool m_writableCreated = false;
    bool m_writableChosen = false;
    mutable std::mutex m_mutex;
};

} // namespace eng
