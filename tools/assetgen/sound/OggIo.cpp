// Ogg Vorbis encoder and decoder wrappers.
#include "OggIo.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <memory>

namespace snd
{
namespace
{

// Lets a unique_ptr own a C FILE, so WriteOgg's early returns close the stream without a call of
// their own.
struct FileCloser
{
    void operator()(FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};

// Succeeds only if both parts are written in full; a short count from fwrite is a failure. An
// empty body passes, since 0 bytes asked and 0 written compare equal. The page points into the
// stream's own buffers, so it must be written before the next call on that stream.
bool WritePage(FILE* f, const ogg_page& page)
{
    return std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), f) ==
               static_cast<size_t>(page.header_len) &&
           std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), f) ==
               static_cast<size_t>(page.body_len);
}

} // namespace

bool WriteOgg(const std::string& path, const Sound& s, float quality, int serial, const std::string& title,
              std::string& error)
{
    const int channels = s.Channels();
    if (channels < 1 || channels > 2 || s.Frames() == 0)
    {
        error = "nothing to encode";
        return false;
    }
    // Staying in the target's directory keeps the final rename within one filesystem, where it can
    // replace an older file in a single step.
    const std::string tmp = path + ".tmp";
    std::unique_ptr<FILE, FileCloser> f(std::fopen(tmp.c_str(), "wb"));
    if (!f)
    {
        error = "cannot create " + tmp;
        return false;
    }

    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, kRate, quality) != 0)
    {
        vorbis_info_clear(&vi);
        error = "encoder set-up failed";
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", title.c_str());
    vorbis_comment_add_tag(&vc, "ARTIST", "Tilequill");
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);

    // Once a write fails this stays false: no more pages are written and no more chunks are fed,
    // but control still reaches the clean-up below.
    bool ok = true;
    ogg_packet header, comments, codebooks;
    // A Vorbis stream must begin with these three packets in this order, or a decoder cannot set
    // itself up.
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    while (ok && ogg_stream_flush(&os, &page) != 0)
        ok = WritePage(f.get(), page); // audio starts on a fresh page

    // Moves all the finished work along: analysed blocks become packets, packets fill pages, and
    // full pages go to disk. It runs after each chunk and once more after the end marker. A partly
    // filled page stays in the stream for the next call.
    auto drain = [&]()
    {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&vd, &vb) == 1)
        {
            // The packet argument is null because packets come out of the bitrate manager in the
            // loop below.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &packet))
            {
                ogg_stream_packetin(&os, &packet);
                while (ok && ogg_stream_pageout(&os, &page) != 0)
                    ok = WritePage(f.get(), page);
            }
        }
    };
    const size_t total = s.Frames();
    const size_t chunk = 4096;
    // Feeds the encoder in pieces: 10000 frames go in as 4096, 4096 and 1808.
    for (size_t pos = 0; ok && pos < total; pos += chunk)
    {
        const size_t count = std::min(chunk, total - pos);
        float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(count));
        for (int c = 0; c < channels; ++c)
        {
            for (size_t i = 0; i < count; ++i)
                buffer[c][i] = s.ch[static_cast<size_t>(c)][pos + i];
        }
        vorbis_analysis_wrote(&vd, static_cast<int>(count));
        drain();
    }
    vorbis_analysis_wrote(&vd, 0); // end of stream: flushes the last block with the exact length
    drain();
    // Flush, unlike pageout, also releases a page that is not yet full, so the end of the sound
    // reaches the file.
    while (ok && ogg_stream_flush(&os, &page) != 0)
        ok = WritePage(f.get(), page);

    // The block and the DSP state refer to the objects set up before them, so vorbis_info is
    // cleared last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);

    // fwrite may only have filled the C buffer, so a full disk can first show up here.
    if (std::fflush(f.get()) != 0)
        ok = false;
    // Closed before the file is renamed or removed.
    f.reset();
    if (!ok)
    {
        std::remove(tmp.c_str());
        error = "write failed: " + tmp;
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0)
    {
        std::remove(tmp.c_str());
        error = "cannot rename into " + path;
        return false;
    }
    return true;
}

bool ReadOgg(const std::string& path, Sound& out, long& rate, std::string& error)
{
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0)
    {
        error = "not an Ogg Vorbis file";
        return false;
    }
    vorbis_info* vi = ov_info(&vf, -1);
    const int channels = vi ? vi->channels : 0;
    rate = vi ? vi->rate : 0;
    if (channels < 1 || channels > 8)
    {
        ov_clear(&vf);
        error = "bad channel count";
        return false;
    }
    // From here a failure leaves `out` with whatever was decoded so far, so callers must go by the
    // return value.
    out = Sound(channels, 0);
    // Only a hint for reserving memory; it is negative when the length cannot be known, and the
    // read loop does not depend on it.
    const ogg_int64_t expected = ov_pcm_total(&vf, -1);
    if (expected > 0)
    {
        for (auto& c : out.ch)
            c.reserve(static_cast<size_t>(expected));
    }
    int section = 0;
    for (;;)
    {
        float** pcm = nullptr;
        // May return fewer frames than asked for. Zero means the end and a negative value an
        // error, including a gap in the data.
        long got = ov_read_float(&vf, &pcm, 4096, &section);
        if (got == 0)
            break;
        if (got < 0)
        {
            ov_clear(&vf);
            error = "corrupt audio data";
            return false;
        }
        // The decoder reuses its buffers on the next read, so the samples are copied out now.
        for (int c = 0; c < channels; ++c)
            out.ch[static_cast<size_t>(c)].insert(out.ch[static_cast<size_t>(c)].end(), pcm[c], pcm[c] + got);
    }
    ov_clear(&vf);
    return true;
}

} // namespace snd
