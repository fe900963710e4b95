// assetgen_sounds: synthesises the game's music and sound effects into Ogg Vorbis files, and
// verifies generated files. Output is reproducible: every file has its own fixed seed.
#include "Catalog.h"
#include "OggIo.h"
#include "Verify.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace
{

// Goes to standard output in both uses: main returns 0 after it for --help, but 2 when the command
// line names nothing to do.
void PrintHelp()
{
    std::printf("Usage: assetgen_sounds [options]\n"
                "Synthesises the game's music loops and sound effects as Ogg Vorbis files.\n"
                "\n"
                "  --out DIR       write every sound into DIR (created if missing)\n"
                "  --only NAMES    with --out: only these files (comma-separated, e.g. coin_02.ogg)\n"
                "  --jobs N        worker threads (default: TQ_JOBS, else the number of cores)\n"
                "  --verify DIR    decode every sound in DIR and check format, length, levels and loop\n"
                "                  seams; exits non-zero when any file fails\n"
                "  --self-test     check that the verifier catches faulty sounds\n"
                "  --list          list the sounds with what they are\n"
                "  --help          show this text\n");
}

// Works like mkdir -p by creating each prefix of the path in turn: "a/b/c" makes "a", then "a/b",
// then "a/b/c". Returns true only if the whole path ends up as a directory.
bool MakeDirs(const std::string& dir)
{
    std::string path;
    size_t pos = 0;
    while (pos != std::string::npos)
    {
        // Searching from pos + 1 steps over a leading slash, so "/tmp/x" starts with "/tmp" and
        // not an empty prefix. After the last slash find gives npos, substr then takes the whole
        // string, and the loop ends.
        pos = dir.find('/', pos + 1);
        path = dir.substr(0, pos);
        if (path.empty())
            continue;
        // A prefix that already exists is fine, which lets a second run write into the same
        // directory.
        if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is also what mkdir reports for a plain file of that name, so the final path still has
    // to prove it is a directory.
    struct stat st;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Empty pieces are dropped, so "a,,b" gives "a" and "b". An empty result means no filter to
// Generate, which then renders the whole catalog.
std::vector<std::string> SplitComma(const std::string& s)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= s.size())
    {
        size_t end = s.find(',', start);
        if (end == std::string::npos)
            end = s.size();
        if (end > start)
            out.push_back(s.substr(start, end - start));
        // On the last piece end equals s.size(), so start moves one past it and the loop condition
        // fails.
        start = end + 1;
    }
    return out;
}

// Returns 0 when every file was written, 1 when the directory or any file failed, and 2 for an
// unknown name in `only`. One failed file does not stop the others.
int Generate(const std::string& dir, const std::vector<std::string>& only, unsigned jobs)
{
    // Holds pointers to catalog entries, so those entries have to stay in place until the workers
    // are joined.
    std::vector<const snd::SoundSpec*> work;
    for (const snd::SoundSpec& spec : snd::Catalog())
    {
        if (only.empty() || std::find(only.begin(), only.end(), spec.file) != only.end())
            work.push_back(&spec);
    }
    // Runs before the directory is made, so a mistyped name leaves nothing behind on disk.
    for (const std::string& name : only)
    {
        if (!snd::FindSpec(name))
        {
            std::fprintf(stderr, "assetgen_sounds: unknown sound %s\n", name.c_str());
            return 2;
        }
    }
    if (!MakeDirs(dir))
    {
        std::fprintf(stderr, "assetgen_sounds: cannot create %s\n", dir.c_str());
        return 1;
    }
    // Longest first, so the two music loops do not end up last on a busy worker.
    std::stable_sort(work.begin(), work.end(),
                     [](const snd::SoundSpec* a, const snd::SoundSpec* b)
                     { return (a->kind == snd::Kind::Music) > (b->kind == snd::Kind::Music); });

    std::atomic<size_t> next{0};
    std::atomic<int> failures{0};
    std::mutex logLock;
    auto worker = [&]()
    {
        // fetch_add hands each index to exactly one worker. With three sounds and two workers, 0,
        // 1 and 2 are rendered, while 3 and 4 just end the two loops.
        for (size_t i; (i = next.fetch_add(1)) < work.size();)
        {
            const snd::SoundSpec& spec = *work[i];
            const auto t0 = std::chrono::steady_clock::now();
            // The seed depends on the file name alone, so neither --only, the thread count nor the
            // order of work changes a sound. Renaming a file does change its seed.
            const uint64_t seed = snd::HashName(spec.file);
            snd::Sound s = spec.render(seed);
            snd::Finish(s, spec);
            const float quality = spec.kind == snd::Kind::Music ? 0.4f : 0.5f;
            std::string error, title(spec.file);
            title = title.substr(0, title.rfind('.'));
            // The mask keeps the low 31 bits, so the stream serial is a non-negative int.
            bool ok = snd::WriteOgg(dir + "/" + spec.file, s, quality, static_cast<int>(seed & 0x7fffffff),
                                    title, error);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            // Taken only for the report: rendering and encoding run in parallel, and the time
            // above leaves out any wait for the lock.
            std::lock_guard<std::mutex> lock(logLock);
            if (ok)
            {
                std::printf("  %-22s %7.2f s  peak %6.2f dBFS  %6.0f ms\n", spec.file,
                            static_cast<double>(s.Frames()) / snd::kRate, snd::GainToDb(snd::Peak(s)), ms);
            }
            else
            {
                std::fprintf(stderr, "assetgen_sounds: %s: %s\n", spec.file, error.c_str());
                ++failures;
            }
        }
    };
    // No more threads than sounds, so --jobs 8 with one selected file starts one. The outer max
    // keeps at least one thread, even for an empty list.
    jobs = std::max(1u, std::min<unsigned>(jobs, static_cast<unsigned>(work.size())));
    std::vector<std::thread> pool;
    for (unsigned j = 0; j < jobs; ++j)
        pool.emplace_back(worker);
    // The workers use this function's locals by reference, so all must finish before it returns;
    // only then is the failure count final.
    for (auto& t : pool)
        t.join();
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string out, verify;
    std::vector<std::string> only;
    // Threads: --jobs, else the build's limit in TQ_JOBS (as the scripts pass it), else every core.
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    // Read before the arguments, so a later --jobs replaces it, and a malformed value ends the run
    // whatever the options are. An empty variable counts as unset.
    if (const char* env = std::getenv("TQ_JOBS"); env && *env)
    {
        char* end = nullptr;
        const long n = std::strtol(env, &end, 10);
        // end == env means no digits at all, and a leftover character rejects text such as "8x". A
        // number too big for long comes back as LONG_MAX and fails the upper limit.
        if (end == env || *end != '\0' || n < 1 || n > 1024)
        {
            std::fprintf(stderr,
                         "assetgen_sounds: TQ_JOBS needs a number of threads from 1 to 1024, not \"%s\"\n",
                         env);
            return 2;
        }
        jobs = static_cast<unsigned>(n);
    }
    bool list = false;
    for (int i = 1; i < argc; ++i)
    {
        const char* a = argv[i];
        // Advances the loop's own i, so the value is not parsed again as an option. It is taken as
        // it stands, even if it begins with a dash.
        auto value = [&](const char* name) -> const char*
        {
            if (i + 1 >= argc)
            {
                std::fprintf(stderr, "assetgen_sounds: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h"))
        {
            PrintHelp();
            return 0;
        }
        else if (!std::strcmp(a, "--out"))
        {
            out = value(a);
        }
        else if (!std::strcmp(a, "--only"))
        {
            only = SplitComma(value(a));
        }
        else if (!std::strcmp(a, "--jobs"))
        {
            int n = std::atoi(value(a));
            // atoi gives 0 for text without a leading number, so this also rejects words.
            if (n < 1)
            {
                std::fprintf(stderr, "assetgen_sounds: --jobs needs a positive number\n");
                return 2;
            }
            jobs = static_cast<unsigned>(n);
        }
        else if (!std::strcmp(a, "--verify"))
        {
            verify = value(a);
        }
        else if (!std::strcmp(a, "--self-test"))
        {
            // Runs at once, like --help, and ignores whatever follows; --list, --verify and --out
            // wait until the whole line is parsed.
            return snd::SelfTest() == 0 ? 0 : 1;
        }
        else if (!std::strcmp(a, "--list"))
        {
            list = true;
        }
        else
        {
            std::fprintf(stderr, "assetgen_sounds: unknown option %s (try --help)\n", a);
            return 2;
        }
    }
    // When several modes are given, --list wins over --verify, and --verify over --out.
    if (list)
    {
        for (const snd::SoundSpec& s : snd::Catalog())
            std::printf("%-22s %s\n", s.file, s.description);
        return 0;
    }
    // The count of bad files is reduced to 0 or 1 because an exit status keeps only its low eight
    // bits: 256 failures would otherwise read as success.
    if (!verify.empty())
        return snd::VerifyDirectory(verify) == 0 ? 0 : 1;
    if (out.empty())
    {
        PrintHelp();
        return 2;
    }
    return Generate(out, only, jobs);
}
