// tq_assetgen: draws every picture, bitmap font, sprite sheet and particle file of Tilequill into
// an assets folder, checks the list against the committed manifest and writes a contact sheet.
// Jobs are independent and run on worker threads.
#include "Catalog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace ag
{

// ---------------------------------------------------------------------------------------------
// Catalog

void Catalog::Image(const std::string& path, int w, int h, const std::string& use, Painter paint)
{
    // Only records the job; nothing is drawn until main's workers call make. By then this call's
    // arguments may be gone, so the lambda keeps its own copies of the path, the size and the
    // painter.
    Job j;
    // The fields are path, kind, width, height, frames and use. They feed the manifest, and the
    // path also drives the duplicate check and --only, so it must name the very file that make
    // writes.
    j.outputs.push_back(Output{path, "image", w, h, 0, use});
    j.make = [path, w, h, paint = std::move(paint)](const std::string& root, std::string* err)
    {
        Canvas c(w, h);
        paint(c);
        if (!c.SavePng(root + "/" + path))
        {
            *err = "cannot write " + path;
            return false;
        }
        return true;
    };
    m_jobs.push_back(std::move(j));
}

void Catalog::Button(const std::string& base, int w, int h, const std::string& use, Painter paint)
{
    // One painter gives three files: only the up state is painted, the other two are derived from
    // its pixels. Being a single job, the three are made together or not at all, also under
    // --only.
    Job j;
    for (const char* s : {"_up", "_down", "_disabled"})
        j.outputs.push_back(Output{base + s + ".png", "image", w, h, 0, use});
    j.make = [base, w, h, paint = std::move(paint)](const std::string& root, std::string* err)
    {
        Canvas up(w, h);
        paint(up);
        // Pressed: pushed in (a little smaller, lower) and shaded.
        Canvas down(w, h);
        {
            // Darken works on a whole canvas in place, so it runs on a copy; the up picture must
            // stay unchanged for its own file and for the disabled state below.
            Canvas shaded(w, h);
            shaded.Draw(up, 0, 0);
            shaded.Darken(0.82);
            double k = 0.95;
            // Centres the 95 % copy, then lowers it by 2 % of the height. For a 200 x 100 button
            // that is x = 5 and y = 2.5 + 2 = 4.5; the copy is 95 high and ends at 99.5, still
            // inside the canvas. A larger k or a larger drop would cut off the lower edge.
            down.Draw(shaded, w * (1 - k) / 2, h * (1 - k) / 2 + h * 0.02, k);
        }
        // Disabled: grey and faded, the same shape.
        Canvas dis(w, h);
        dis.Draw(up, 0, 0);
        dis.Desaturate(0.85, 0.72);
        // The chain stops at the first file that fails, so a failed button may leave some of its
        // files written. The message gives the base name, not the state.
        if (!up.SavePng(root + "/" + base + "_up.png") || !down.SavePng(root + "/" + base + "_down.png") ||
            !dis.SavePng(root + "/" + base + "_disabled.png"))
        {
            *err = "cannot write " + base;
            return false;
        }
        return true;
    };
    m_jobs.push_back(std::move(j));
}

void Catalog::Sheet(const std::string& dir, const std::string& name, int w, int h, int frames,
                    const std::string& use, FramePainter paint)
{
    Job j;
    j.outputs.push_back(Output{dir + "/" + name + ".plist", "sheet", w, h, frames, use});
    // The page's size follows from trimming and packing the frames, which happens only when the
    // job runs, so the manifest carries zeros here.
    j.outputs.push_back(
        Output{dir + "/" + name + ".png", "sheetpage", 0, 0, 0, "texture of " + name + ".plist"});
    j.make = [dir, name, w, h, frames, paint = std::move(paint)](const std::string& root, std::string* err)
    {
        Frames fr;
        // The painter gets the frame index from 0 to frames - 1 and the total, so it can place
        // each frame within the animation. The frames go to the writer in play order.
        for (int i = 0; i < frames; ++i)
        {
            fr.push_back(std::make_unique<Canvas>(w, h));
            paint(*fr.back(), i, frames);
        }
        return WriteSpriteSheet(root + "/" + dir, name, fr, err);
    };
    m_jobs.push_back(std::move(j));
}

void Catalog::Font(const FontSpec& spec, const std::string& use)
{
    Job j;
    // The glyph count comes from the shared character set, so a change to that set shows up as a
    // manifest difference for the fonts.
    int glyphs = static_cast<int>(FontCharset().size());
    // A font has no picture size, so the width column holds the em size and the height column
    // packs outline and shadow: an outline of 3 with a shadow of 2 gives 302. The two stay
    // distinguishable as long as the shadow is below 100.
    j.outputs.push_back(Output{"fonts/" + spec.name + ".fnt", "font", spec.size,
                               spec.stroke * 100 + spec.shadow, glyphs, use});
    j.outputs.push_back(Output{"fonts/" + spec.name + "_0.png", "fontpage", spec.pageW, spec.pageH, 0,
                               "glyph page of " + spec.name});
    j.make = [spec](const std::string& root, std::string* err)
    { return WriteBitmapFont(root + "/fonts", spec, err); };
    m_jobs.push_back(std::move(j));
}

void Catalog::Particles(const std::string& dir, const std::string& name,
                        const std::map<std::string, double>& values, int texSize, const std::string& use,
                        Painter texture)
{
    Job j;
    // Two outputs of one job: the system's property list and the square texture it names.
    j.outputs.push_back(Output{dir + "/" + name + ".plist", "particles", 0, 0, 0, use});
    j.outputs.push_back(
        Output{dir + "/" + name + ".png", "image", texSize, texSize, 0, "particle of " + name});
    j.make =
        [dir, name, values, texSize, texture = std::move(texture)](const std::string& root, std::string* err)
    {
        // The texture is written first; when that fails, no property list is written that would
        // point to it.
        Canvas c(texSize, texSize);
        texture(c);
        if (!c.SavePng(root + "/" + dir + "/" + name + ".png"))
        {
            *err = "cannot write particle texture " + name;
            return false;
        }
        // The texture is passed as a bare file name, without the folder, because both files lie in
        // the same one.
        return WriteParticlePlist(root + "/" + dir + "/" + name + ".plist", values, name + ".png", err);
    };
    m_jobs.push_back(std::move(j));
}

void Catalog::External(const Output& out)
{
    // A job without a make function: the file is produced elsewhere. It still counts for the
    // manifest and the duplicate check, but folder creation, the workers and the final count all
    // have to test make before using the job.
    Job j;
    j.outputs.push_back(out);
    m_jobs.push_back(std::move(j));
}

} // namespace ag

using namespace ag;

namespace
{

void PrintHelp()
{
    std::puts("usage: tq_assetgen --out DIR [options]\n"
              "Draws every picture, bitmap font, sprite sheet and particle file of Tilequill into DIR\n"
              "(DIR/images/hi, DIR/sheets/hi, DIR/fonts; sounds come from the sound generator).\n"
              "\n"
              "  --out DIR             assets folder to write (created when missing)\n"
              "  --manifest FILE       check the catalogue against this manifest; fail on any difference\n"
              "  --write-manifest FILE write the manifest of the current catalogue and exit\n"
              "  --contact PREFIX      write contact sheets PREFIX_1.png, PREFIX_2.png, ... of all pictures\n"
              "  --preview PREFIX      write screens put together from the files, PREFIX_game.png, ...\n"
              "  --stamp FILE          touch FILE after a complete, successful run\n"
              "  --jobs N              worker threads (default: TQ_JOBS, else the number of cores)\n"
              "  --only TEXT           make only the jobs with an output path containing TEXT\n"
              "  --icons DIR           write the program's icon as DIR/hicolor/NxN/apps/NAME.png\n"
              "  --icon-name NAME      the icon's name (default tilequill)\n"
              "  --help                this text");
}

std::string ManifestText(const std::vector<Job>& jobs)
{
    std::ostringstream m;
    // The order of the columns written below must match the order in which ManifestKey reads them.
    m << "# Tilequill content manifest: every file the game can ask for under assets/.\n"
         "# Written by tq_assetgen --write-manifest; checked by the build and by asset_tests.\n"
         "# path\tkind\twidth\theight\tframes\tuse\n"
         "# image: pixel size of the PNG. sheet: size of every source frame, frame count.\n"
         "# font: width = em size, height = 100 x outline + shadow, frames = glyph count.\n"
         "# fontpage: pixel size of the glyph page. 0 = decided at generation (sheet textures, sounds).\n";
    std::vector<Output> all;
    for (const Job& j : jobs)
        for (const Output& o : j.outputs)
            all.push_back(o);
    // Sorting by path makes the text independent of the order in which the catalogue was filled,
    // so moving an entry between or within the Add functions changes nothing. main has already
    // rejected equal paths, so the order is unambiguous.
    std::sort(all.begin(), all.end(), [](const Output& a, const Output& b) { return a.path < b.path; });
    for (const Output& o : all)
        m << o.path << '\t' << o.kind << '\t' << o.w << '\t' << o.h << '\t' << o.frames << '\t' << o.use
          << '\n';
    return m.str();
}

// Only the machine-checked columns take part in the comparison.
std::string ManifestKey(const std::string& text)
{
    // Reduces a manifest to its first five columns and drops comments and blank lines, so a
    // reworded use text does not fail the check. A line with the fields fonts/a.fnt, font, 32,
    // 302, 95 and a use becomes "fonts/a.fnt font 32 302 95". Line order is kept and therefore
    // does matter.
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream f(line);
        // Fresh strings for each line: fields missing from a short line stay empty instead of
        // carrying over values from the line before.
        std::string path, kind, w, h, fr;
        std::getline(f, path, '\t');
        std::getline(f, kind, '\t');
        std::getline(f, w, '\t');
        std::getline(f, h, '\t');
        std::getline(f, fr, '\t');
        out += path + ' ' + kind + ' ' + w + ' ' + h + ' ' + fr + '\n';
    }
    return out;
}

bool ReadFile(const std::string& path, std::string* text)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    std::ostringstream s;
    // An empty file only sets the fail bit of the string stream; the result is then an empty text
    // and still a success.
    s << f.rdbuf();
    *text = s.str();
    return true;
}

// Mosaic of every picture written, a few pages of labelled thumbnails.
// Worker threads from --jobs or TQ_JOBS: a whole number from 1 to 1024.
bool ReadJobs(const char* text, unsigned* jobs)
{
    // strtol leaves end at the first character it did not use. That tells apart "8" (accepted),
    // "8x" (rest left over) and an empty text (end still at the start). A number too big for long
    // is clamped to an extreme value and so falls outside 1 to 1024. On failure *jobs keeps its
    // old value.
    char* end = nullptr;
    long n = text ? std::strtol(text, &end, 10) : 0;
    if (!text || end == text || *end != '\0' || n < 1 || n > 1024)
        return false;
    *jobs = static_cast<unsigned>(n);
    return true;
}

void WriteContactSheets(const std::string& root, const std::vector<Job>& jobs, const std::string& prefix,
                        unsigned threads)
{
    // Works from the files on disk, not from the canvases, so it must run after the jobs have
    // finished. Sheet textures and glyph pages are included along with the plain images.
    std::vector<std::string> pics;
    for (const Job& j : jobs)
        for (const Output& o : j.outputs)
            if (o.kind == "image" || o.kind == "sheetpage" || o.kind == "fontpage")
                pics.push_back(o.path);
    std::sort(pics.begin(), pics.end());
    const int cols = 12, rows = 10, cell = 168, label = 28;
    const int perPage = cols * rows;
    // Rounds up: 250 pictures at 120 per page give (250 + 119) / 120 = 3 pages. With no pictures
    // there are 0 pages, and no thread is started below.
    int pages = static_cast<int>((pics.size() + perPage - 1) / perPage);
    std::atomic<int> nextPage{0};
    auto drawPages = [&]()
    {
        // Each fetch_add hands out one page number, so no page is drawn twice. The threads share
        // only this counter and the read-only list; each page has its own canvas.
        for (int p = nextPage.fetch_add(1); p < pages; p = nextPage.fetch_add(1))
        {
            Canvas sheet(cols * cell, rows * (cell + label));
            cairo_t* cr = sheet.cr();
            // Checkerboard so transparency and white art both show.
            for (int y = 0; y < sheet.h(); y += 16)
                for (int x = 0; x < sheet.w(); x += 16)
                {
                    // Neighbouring squares differ by one in the sum of column and row, so its
                    // parity alternates the two shades.
                    bool dark = ((x / 16) + (y / 16)) % 2;
                    cairo_set_source_rgb(cr, dark ? 0.62 : 0.72, dark ? 0.64 : 0.74, dark ? 0.70 : 0.80);
                    cairo_rectangle(cr, x, y, 16, 16);
                    cairo_fill(cr);
                }
            for (int i = 0; i < perPage; ++i)
            {
                // The index over all pages: cell 5 on the third page (p = 2) is picture 245. The
                // last page may end early.
                size_t idx = static_cast<size_t>(p) * perPage + i;
                if (idx >= pics.size())
                    break;
                int cx = (i % cols) * cell, cy = (i / cols) * (cell + label);
                cairo_surface_t* img = cairo_image_surface_create_from_png((root + "/" + pics[idx]).c_str());
                // A picture that cannot be read leaves its cell empty, but its label is still
                // drawn below, which shows which file it is.
                if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS)
                {
                    int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
                    // Shrinks to fit the cell with a 4 pixel margin and never enlarges. A 512 x
                    // 256 picture gets k = 160 / 512 = 0.3125, becomes 160 x 80 and is placed 4
                    // pixels from the left and 44 from the top of its cell.
                    double k = std::min(1.0, std::min((cell - 8.0) / w, (cell - 8.0) / h));
                    cairo_save(cr);
                    // The translation comes before the scale so that the offset counts in sheet
                    // pixels, not in shrunken ones.
                    cairo_translate(cr, cx + (cell - w * k) / 2, cy + (cell - h * k) / 2);
                    cairo_scale(cr, k, k);
                    cairo_set_source_surface(cr, img, 0, 0);
                    // The filter belongs to the source pattern, so it can only be set once the
                    // picture has been made the source.
                    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
                    cairo_paint(cr);
                    cairo_restore(cr);
                }
                // Also correct for a failed load: cairo then returns an error surface, not null,
                // and destroying that does nothing.
                cairo_surface_destroy(img);
                cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
                cairo_rectangle(cr, cx, cy + cell, cell, label);
                cairo_fill(cr);
                std::string name = std::filesystem::path(pics[idx]).filename().string();
                // Long names keep both ends, 12 + 2 + 12 = 26 characters, since the tail holds the
                // state or the frame number.
                if (name.size() > 26)
                    name = name.substr(0, 12) + ".." + name.substr(name.size() - 12);
                TextStyle st;
                st.face = Face::Condensed;
                st.size = 13;
                st.maxWidth = cell - 4;
                DrawText(sheet, name, cx + cell / 2.0, cy + cell + label / 2.0, st);
            }
            sheet.SavePng(prefix + "_" + std::to_string(p + 1) + ".png");
        }
    };
    std::vector<std::thread> workers;
    // No more threads than pages, as a further one would find nothing to draw.
    for (unsigned t = 0; t < std::min<unsigned>(threads, static_cast<unsigned>(pages)); ++t)
        workers.emplace_back(drawPages);
    // The lambda refers to local variables of this function, so the threads must end before it
    // returns.
    for (std::thread& t : workers)
        t.join();
}

} // namespace

int main(int argc, char** argv)
{
    // Exit codes: 0 for success, 1 when work or a check fails, 2 for wrong usage.
    std::string out, manifest, writeManifest, contact, preview, stamp, only, icons, iconName = "tilequill";
    // Threads: --jobs, else the build's limit in TQ_JOBS (as the scripts pass it), else every core.
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    // Read before the options so that --jobs can override it. An empty TQ_JOBS counts as unset,
    // while an invalid one ends the run even if --jobs is given.
    if (const char* env = std::getenv("TQ_JOBS"); env && *env && !ReadJobs(env, &threads))
    {
        std::fprintf(stderr, "tq_assetgen: TQ_JOBS needs a number of threads from 1 to 1024, not \"%s\"\n",
                     env);
        return 2;
    }
    for (int i = 1; i < argc; ++i)
    {
        std::string a = argv[i];
        auto next = [&](std::string* v)
        {
            // Fetches the value of the current option and moves i past it, so the loop does not
            // take the value for an option itself. The value is used as it stands, even if it
            // starts with a dash.
            if (i + 1 >= argc)
            {
                std::fprintf(stderr, "tq_assetgen: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            *v = argv[++i];
        };
        if (a == "--help" || a == "-h")
        {
            PrintHelp();
            return 0;
        }
        else if (a == "--out")
            next(&out);
        else if (a == "--manifest")
            next(&manifest);
        else if (a == "--write-manifest")
            next(&writeManifest);
        else if (a == "--contact")
            next(&contact);
        else if (a == "--preview")
            next(&preview);
        else if (a == "--stamp")
            next(&stamp);
        else if (a == "--only")
            next(&only);
        else if (a == "--icons")
            next(&icons);
        else if (a == "--icon-name")
            next(&iconName);
        else if (a == "--jobs")
        {
            std::string v;
            next(&v);
            if (!ReadJobs(v.c_str(), &threads))
            {
                std::fprintf(stderr,
                             "tq_assetgen: --jobs needs a number of threads from 1 to 1024, not \"%s\"\n",
                             v.c_str());
                return 2;
            }
        }
        else
        {
            std::fprintf(stderr, "tq_assetgen: unknown option %s (see --help)\n", a.c_str());
            return 2;
        }
    }

    // Icons are outside the catalogue and the manifest. Without --out the run ends here, so the
    // manifest options have no effect in such a call.
    if (!icons.empty())
    {
        if (!WriteIcons(icons, iconName))
            return 1;
        if (out.empty())
            return 0;
    }

    Catalog cat;
    AddBoardArt(cat);
    AddPopupArt(cat);
    AddEffectArt(cat);
    AddScreenArt(cat);
    AddFonts(cat);
    AddSoundList(cat);
    // A reference into cat, which therefore has to outlive the workers. From here on the list is
    // only read, which lets the threads share it without a lock.
    std::vector<Job>& jobs = cat.jobs();

    // No two jobs may write the same file.
    std::set<std::string> seen;
    // Jobs run at the same time, so two of them with one path could write into the same file at
    // once. Entries made elsewhere take part too. The set also gives the file count printed below.
    for (const Job& j : jobs)
        for (const Output& o : j.outputs)
            if (!seen.insert(o.path).second)
            {
                std::fprintf(stderr, "tq_assetgen: %s is listed twice\n", o.path.c_str());
                return 1;
            }

    // Needs no --out and comes before the comparison, so a manifest that is out of date cannot
    // stop its own renewal.
    if (!writeManifest.empty())
    {
        if (!WriteTextFile(writeManifest, ManifestText(jobs)))
        {
            std::fprintf(stderr, "tq_assetgen: cannot write %s\n", writeManifest.c_str());
            return 1;
        }
        std::printf("tq_assetgen: wrote %s (%zu files)\n", writeManifest.c_str(), seen.size());
        return 0;
    }
    // Checked before anything is drawn, so a forgotten manifest update fails at once instead of
    // after a full run.
    if (!manifest.empty())
    {
        std::string text;
        if (!ReadFile(manifest, &text))
        {
            std::fprintf(stderr, "tq_assetgen: cannot read manifest %s\n", manifest.c_str());
            return 1;
        }
        // Both sides go through the same reduction, the fresh text included, so only the checked
        // columns and their order can differ.
        if (ManifestKey(text) != ManifestKey(ManifestText(jobs)))
        {
            std::fprintf(stderr,
                         "tq_assetgen: the catalogue differs from %s; after changing the art, run\n"
                         "  tq_assetgen --write-manifest %s\nand review the difference.\n",
                         manifest.c_str(), manifest.c_str());
            return 1;
        }
    }
    if (out.empty())
    {
        PrintHelp();
        return 2;
    }

    auto t0 = std::chrono::steady_clock::now();
    // All folders are made here on one thread, before the workers start to write into them. Files
    // that come from elsewhere get none.
    for (const Job& j : jobs)
        for (const Output& o : j.outputs)
            if (j.make)
                EnsureDir((std::filesystem::path(out) / o.path).parent_path().string());

    std::atomic<size_t> nextJob{0};
    std::atomic<int> failures{0};
    std::mutex logLock;
    auto worker = [&]()
    {
        for (;;)
        {
            // Jobs are handed out one by one instead of in fixed shares, so a slow one does not
            // hold up the rest. At the end each worker takes one index past the last job, hence
            // the test with >=.
            size_t i = nextJob.fetch_add(1);
            if (i >= jobs.size())
                return;
            const Job& j = jobs[i];
            if (!j.make)
                continue;
            // One matching output selects the whole job: "_down" also writes the _up and _disabled
            // files of each button.
            if (!only.empty())
            {
                bool match = false;
                for (const Output& o : j.outputs)
                    match = match || o.path.find(only) != std::string::npos;
                if (!match)
                    continue;
            }
            // Local to the job, so the job can fill it without a lock; only the printing below
            // needs one, to keep messages whole. A failure is counted and the worker goes on, so
            // one run reports all failing jobs.
            std::string err;
            if (!j.make(out, &err))
            {
                std::lock_guard<std::mutex> g(logLock);
                std::fprintf(stderr, "tq_assetgen: %s: %s\n", j.outputs[0].path.c_str(), err.c_str());
                ++failures;
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(worker);
    // After the joins no thread touches the shared state any more, and the files are complete for
    // the review pictures.
    for (std::thread& t : pool)
        t.join();
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Leaving here also skips the review pictures and, above all, the stamp, so a build that
    // depends on the stamp sees the run as not done.
    if (failures > 0)
    {
        std::fprintf(stderr, "tq_assetgen: %d job(s) failed\n", failures.load());
        return 1;
    }
    int made = 0;
    // Counts files, not jobs, by the same two tests the workers use; a change to the selection
    // there has to be repeated here.
    for (const Job& j : jobs)
    {
        if (!j.make)
            continue;
        bool match = only.empty();
        for (const Output& o : j.outputs)
            match = match || o.path.find(only) != std::string::npos;
        if (match)
            made += static_cast<int>(j.outputs.size());
    }
    std::printf("tq_assetgen: %d files in %.2f s on %u threads\n", made, secs, threads);
    // Review pictures: the previews on one thread beside the contact pages, within the limit.
    const bool drawPreviews = !preview.empty() && only.empty();
    // Contact sheets cover the whole catalogue, and a run with --only has renewed just a part of
    // it, so both kinds of review pictures are left out then.
    const bool drawContact = !contact.empty() && only.empty();
    // With a single thread the two run one after the other; the split below would leave threads -
    // 1 = 0 threads for the contact sheets, and none would be drawn.
    if (threads == 1 || !drawPreviews || !drawContact)
    {
        if (drawPreviews)
            WritePreviews(out, preview);
        if (drawContact)
            WriteContactSheets(out, jobs, contact, threads);
    }
    else
    {
        std::thread previews([&]() { WritePreviews(out, preview); });
        // One thread is taken by the previews, so of 8 threads 7 are left for the pages.
        WriteContactSheets(out, jobs, contact, threads - 1);
        previews.join();
    }
    // Comes last and only for a full run: after --only a stamp would claim files that were not
    // made.
    if (!stamp.empty() && only.empty())
        WriteTextFile(stamp, "ok\n");
    return 0;
}
