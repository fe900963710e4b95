// Start-up costs, each measured in a fresh process from its start (exec) to a first frame:
//   menu   a plain start: launch, the logo screen with its preloading, then the first frame
//          of the main menu (frames of 1/60 s run flat out, so the logo's 2.5 s of frame
//          time cost only what they compute)
//   game   a start straight onto the game screen (what --level does), to its first frame
// and the resident memory at that frame. Prints one `name: value unit` line per figure, the
// median of several runs. Off-screen at 768 x 1024, silent audio, a scratch documents folder.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AppDelegate.h"
#include "KvFile.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/TestHarness.h"
#include "game/SceneGame.h"
#include "screens/SceneMenu.h"
#include "screens/SceneTable.h"

namespace
{

using Clock = std::chrono::steady_clock;

long ResidentKilobytes()
{
    long pages = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return -1;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
        resident = -1;
    std::fclose(f);
    return resident < 0 ? -1 : resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The measured process: starts the game as the host does and reports on standard output,
// at the first frame that shows the target screen, the frames it took and its memory.
int RunChild(const char* mode)
{
    const bool menu = std::strcmp(mode, "menu") == 0;
    eng::TestHarness harness; // off-screen 768 x 1024, silent audio, scratch documents
    CKvFile::ResetPaths();
    if (!menu)
        AppDelegate::SetFirstSceneFactory([] { return CreatePlayersNextLevelScene(); });
    int frames = 0;
    {
        AppDelegate app;
        app.applicationDidFinishLaunching();
        while (frames < 2000)
        {
            eng::Director::getInstance()->stepFrame(1.f / 60.f);
            ++frames;
            if (menu ? eng::runningLayer<CSceneMenu>() != nullptr
                     : eng::runningLayer<CSceneGame>() != nullptr)
                break;
        }
        std::printf("%d %ld\n", frames, ResidentKilobytes());
        std::fflush(stdout);
    }
    AppDelegate::SetFirstSceneFactory(nullptr);
    return 0;
}

struct SRun
{
    double seconds = 0;
    int frames = 0;
    long residentKb = 0;
};

// Starts this program as a child in the given mode; the time runs from before the start to
// the child's report line.
bool Measure(const char* self, const char* mode, SRun& run)
{
    int out[2];
    if (pipe(out) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv = {const_cast<char*>(self), const_cast<char*>("--child"), const_cast<char*>(mode),
                               nullptr};
    pid_t pid = 0;
    const auto start = Clock::now();
    const int rc = posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0)
    {
        close(out[0]);
        return false;
    }
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    char rest[256];
    while (read(out[0], rest, sizeof(rest)) > 0)
    {
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return std::sscanf(line.c_str(), "%d %ld", &run.frames, &run.residentKb) == 2 && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

bool Report(const char* self, const char* mode, const char* label, int repeats)
{
    std::vector<SRun> runs;
    for (int i = 0; i < repeats; ++i)
    {
        SRun run;
        if (!Measure(self, mode, run))
        {
            std::fprintf(stderr, "bench_startup: the %s start did not report\n", mode);
            return false;
        }
        runs.push_back(run);
    }
    std::sort(runs.begin(), runs.end(), [](const SRun& a, const SRun& b) { return a.seconds < b.seconds; });
    const SRun& median = runs[runs.size() / 2];
    std::printf("%s: %.0f ms wall from start (%d frames)\n", label, median.seconds * 1000.0, median.frames);
    std::printf("%s resident: %.1f MB\n", label, static_cast<double>(median.residentKb) / 1024.0);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argv[2]);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0)
        return 1;
    self[n] = '\0';
    const bool ok = Report(self, "menu", "first menu frame", repeats) &&
                    Report(self, "game", "first game frame", repeats);
    return ok ? 0 : 1;
}
