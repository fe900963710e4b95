// The credits: the list's layout and its endless scroll, the way back to the main menu, and
// the third-party list checked against the libraries the program really links.
#include "OverlayFixture.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

using scenefx::SceneFixture;

namespace
{

constexpr float kDt = scenefx::kDt;

// Returns null when the scene cannot be made or when no credits layer is found in the scene once
// it runs, so callers assert on the result before using it. Passing another table replaces the
// game's own list.
CSceneCredits* OpenCredits(SceneFixture& fx, const SCreditInfo* table = g_sCreditInfo)
{
    eng::Scene* scene = CSceneCredits::scene(table);
    if (!scene)
        return nullptr;
    fx.harness().run(scene);
    return overlayfx::Find<CSceneCredits>(fx.harness());
}

// Stops at the first entry with a null text or at kMaxCreditEntries, whichever comes first. An
// entry with an empty but non-null text stays in the result, which the licence checks below rely
// on to notice a name with nothing under it.
std::vector<std::string> CreditTexts()
{
    std::vector<std::string> texts;
    for (int i = 0; i < kMaxCreditEntries && g_sCreditInfo[i].szText; ++i)
        texts.push_back(g_sCreditInfo[i].szText);
    return texts;
}

// The shared libraries an ELF program names as needed (its link line, not what they pull in).
std::vector<std::string> NeededLibraries(const std::string& path)
{
    // A file that cannot be opened leaves bytes empty and falls into the size check below.
    // Unreadable or foreign files therefore give an empty list, not an error, and the caller has
    // to insist on a minimum count.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> needed;
    if (bytes.size() < sizeof(Elf64_Ehdr) || bytes.compare(0, 4, ELFMAG) != 0 ||
        bytes[EI_CLASS] != ELFCLASS64)
        return needed;
    // Copies a struct out of the file's bytes, or returns false when its end would lie past the
    // end of the file. The copy avoids casting a pointer into the buffer, where a file offset need
    // not suit the struct's alignment.
    auto at = [&](size_t offset, auto* out)
    {
        if (offset + sizeof(*out) > bytes.size())
            return false;
        std::memcpy(out, bytes.data() + offset, sizeof(*out));
        return true;
    };
    Elf64_Ehdr header;
    // The result can be ignored: the size check above already guarantees that a whole header is
    // there.
    at(0, &header);
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    for (size_t i = 0; i < sections.size(); ++i)
        if (!at(header.e_shoff + i * sizeof(Elf64_Shdr), &sections[i]))
            return needed;
    for (const Elf64_Shdr& s : sections)
    {
        // In a dynamic section sh_link is the index of the string table that holds its names, so
        // it must be a valid index before it is used.
        if (s.sh_type != SHT_DYNAMIC || s.sh_link >= sections.size())
            continue;
        const Elf64_Shdr& strings = sections[s.sh_link];
        for (size_t off = 0; off + sizeof(Elf64_Dyn) <= s.sh_size; off += sizeof(Elf64_Dyn))
        {
            Elf64_Dyn entry;
            // DT_NULL ends the table even when the section has room for more entries.
            if (!at(s.sh_offset + off, &entry) || entry.d_tag == DT_NULL)
                break;
            // d_val is an offset into the string table, not a file offset, so the table's own
            // position is added. The name runs to its terminating zero.
            if (entry.d_tag == DT_NEEDED && strings.sh_offset + entry.d_un.d_val < bytes.size())
                needed.emplace_back(bytes.c_str() + strings.sh_offset + entry.d_un.d_val);
        }
    }
    return needed;
}

} // namespace

TEST(Credits, TheListScrollsFromBelowTheBottomToAboveTheTopAndAgain)
{
    for (const auto& size : {std::make_pair(768, 1024), std::make_pair(600, 1024), std::make_pair(768, 900)})
    {
        SceneFixture fx(1, 0, eng::Backend::Null, 99, size.first, size.second);
        CSceneCredits* credits = OpenCredits(fx);
        ASSERT_NE(credits, nullptr);
        // The list's height is 100 units plus the advance of each entry that has a text; entries
        // without one add nothing.
        int height = 100;
        for (const SCreditInfo& e : g_sCreditInfo)
            height += e.szText ? e.advance : 0;
        EXPECT_EQ(credits->GetHeight(), height);
        EXPECT_EQ(credits->GetEntryCount(), static_cast<int>(CreditTexts().size()));
        // The game's first 19 lines came to 1,110 units in 20 seconds: the list keeps that speed.
        EXPECT_NEAR(credits->GetScrollSeconds(), 20.f * (944 + height) / (944 + 1110), 1e-3f);
        fx.Frames();
        const float sy = VeRev::g_fPosScaleY;
        eng::Node* content = credits->GetContent();
        // The content travels from -944 to its own height, in scaled units, which is why the
        // scroll time above is computed from 944 + height. A height of 3,164 would give 4,108
        // units, twice the reference 2,054, and so 40 seconds.
        EXPECT_NEAR(content->getPositionY(), -KvRound(944 * sy), 2.f) << "starts below the bottom bar";
        const int frames = static_cast<int>(credits->GetScrollSeconds() / kDt);
        // One frame has already run, so this stops just short of the end of the pass.
        fx.Frames(frames - 2);
        EXPECT_EQ(credits->GetState(), CSceneCredits::eCreditsState::Scroll);
        EXPECT_NEAR(content->getPositionY(), KvRound(height * sy), 12.f * sy) << "nearly through";
        // Four more frames carry the list over the end of the pass, so it must be back near its
        // starting position. The tolerance covers the little it has scrolled since.
        fx.Frames(4);
        EXPECT_NEAR(content->getPositionY(), -KvRound(944 * sy), 4.f * sy) << "and again from the bottom";
        // Every line fits the window's width.
        for (eng::Node* n : fx.harness().findAll(
                 [](eng::Node* n) { return dynamic_cast<eng::BitmapLabel*>(n) != nullptr; }, content))
        {
            // The margin is 8 units on both sides: at scale 1 in a window 768 wide, a line must
            // lie between 8 and 760.
            const eng::Rect box = n->boundingBox();
            EXPECT_GE(box.getMinX(), 8.f * VeRev::g_fPosScaleX)
                << static_cast<eng::BitmapLabel*>(n)->getString();
            EXPECT_LE(box.getMaxX(), static_cast<float>(size.first) - 8.f * VeRev::g_fPosScaleX)
                << static_cast<eng::BitmapLabel*>(n)->getString();
        }
    }
}

TEST(Credits, BackButtonAndBackKeyLeadToTheMainMenuEvenWithAnEmptyList)
{
    // A single zeroed entry has a null text and so stands for a list without lines.
    const SCreditInfo empty[1] = {};
    for (const SCreditInfo* table : {static_cast<const SCreditInfo*>(g_sCreditInfo), empty})
        for (bool backKey : {false, true})
        {
            // Each combination needs a fresh fixture, because leaving replaces the credits with
            // the main menu.
            SceneFixture fx;
            CSceneCredits* credits = OpenCredits(fx, table);
            ASSERT_NE(credits, nullptr);
            fx.Seconds(1.f);
            EXPECT_TRUE(overlayfx::LeaveCredits(fx, credits, backKey)) << backKey;
        }
}

TEST(Credits, EveryLibraryTheProgramLinksIsCreditedWithItsLicence)
{
    // Each library the program may name as needed, and the line of the credits that names it.
    const struct
    {
        const char* soname; // prefix of the library's file name
        const char* credit;
    } known[] = {
        {"libSDL2-2.0.so", "SDL2"},
        {"libSDL2_image-2.0.so", "SDL2_image"},
        {"libSDL2_mixer-2.0.so", "SDL2_mixer"},
        {"libcurl.so", "libcurl"},
        {"libplist-2.0.so", "libplist"},
        {"libplist.so", "libplist"},
        {"libz.so", "zlib"},
        {"libX11.so", "libX11"},
        {"libdeflate.so", "libdeflate"},
        {"libstdc++.so", "GCC runtime libraries"},
        {"libgcc_s.so", "GCC runtime libraries"},
        {"libc.so", "GNU C Library"},
        {"libm.so", "GNU C Library"},
        {"libpthread.so", "GNU C Library"},
        {"libdl.so", "GNU C Library"},
        {"ld-linux", "GNU C Library"},
        // The sanitizer builds' runtimes come with the compiler.
        {"libasan.so", "GCC runtime libraries"},
        {"libubsan.so", "GCC runtime libraries"},
        {"libtsan.so", "GCC runtime libraries"},
    };
    const std::vector<std::string> texts = CreditTexts();
    // Needs an exact match and a non-empty line right after it. The first match decides, so a name
    // on the last line or above an empty one counts as uncredited.
    auto credited = [&](const std::string& line)
    {
        for (size_t i = 0; i < texts.size(); ++i)
            if (texts[i] == line)
                return i + 1 < texts.size() && !texts[i + 1].empty();
        return false;
    };
    const std::vector<std::string> needed = NeededLibraries(TQ_PROGRAM);
    // Without this minimum, a program that could not be read would give an empty list and the loop
    // below would pass without checking anything.
    ASSERT_GE(needed.size(), 5u) << "could not read the program's libraries from " << TQ_PROGRAM;
    for (const std::string& library : needed)
    {
        const char* credit = nullptr;
        // Matching by prefix ignores the version suffix: "libm.so.6" starts with "libm.so" and so
        // needs the "GNU C Library" line. Several libraries may share one line.
        for (const auto& k : known)
            if (library.rfind(k.soname, 0) == 0)
                credit = k.credit;
        ASSERT_NE(credit, nullptr) << library << " is linked: give it a line and its licence in the credits, "
                                   << "and a row here";
        EXPECT_TRUE(credited(credit)) << library << ": no credits line \"" << credit << "\"";
    }
    // Compiled in, loaded when first needed or shipped, never linked: the JSON reader, libcurl,
    // the codecs of our pictures and sounds, and the fonts the bitmap fonts are drawn from.
    for (const char* line : {"RapidJSON", "libcurl", "libpng", "zlib", "Ogg Vorbis (libogg, libvorbis)",
                             "Open Sans", "Lato", "Comfortaa"})
        EXPECT_TRUE(credited(line)) << line;
    // Each component line is followed by its licence.
    const std::set<std::string> licences = {"zlib License",
                                            "curl License",
                                            "GNU LGPL 2.1",
                                            "MIT License",
                                            "libpng License",
                                            "BSD 3-Clause License",
                                            "GPL 3 with the GCC Runtime Exception",
                                            "Apache License 2.0",
                                            "SIL Open Font License 1.1"};
    for (size_t i = 0; i < texts.size(); ++i)
    {
        if (texts[i] != "THIRD-PARTY SOFTWARE" && texts[i] != "FONTS")
            continue;
        for (size_t j = i + 1;
             j + 1 < texts.size() && texts[j] != "FONTS" && texts[j].find('!') == std::string::npos; j += 2)
        {
            EXPECT_EQ(licences.count(texts[j + 1]), 1u) << texts[j] << " is followed by " << texts[j + 1];
        }
    }
}

TEST(Credits, PicturesAtTheStartAndInTheMiddle)
{
    if (!scenefx::HavePictures())
        GTEST_SKIP() << "generated pictures missing";
    // Screenshots need the offscreen backend; the scroll test runs on the null one.
    SceneFixture fx(1, 0, eng::Backend::Offscreen);
    CSceneCredits* credits = OpenCredits(fx);
    ASSERT_NE(credits, nullptr);
    fx.Seconds(5.f);
    EXPECT_TRUE(fx.Screenshot("credits_start.png"));
    // Five seconds have already passed, so this lands at half the scroll time: for a 40-second
    // scroll, 15 more seconds reach 20.
    fx.Seconds(credits->GetScrollSeconds() / 2.f - 5.f);
    EXPECT_TRUE(fx.Screenshot("credits_middle.png"));
}
