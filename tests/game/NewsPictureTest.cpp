// The checks a downloaded news picture passes before it is decoded: the header's type and
// size, the file's size, and the decode of a real picture.

#include "server/NewsPicture.h"
#include "server/ServerFiles.h"

#include "engine/Texture.h"
#include "engine/TestHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<unsigned char>;

// Builds the first 29 bytes of a PNG: 8 of signature, 4 of chunk length, 4 of chunk type, 8 of
// size and 5 more header fields. No checksum or image data follows, so the result can pass a
// header check but cannot be decoded.
Bytes Png(unsigned width, unsigned height, unsigned ihdrLength = 13, const char* chunk = "IHDR")
{
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // PNG stores numbers with the high byte first, so the shift runs from 24 down to 0: a length
    // of 13 becomes 0, 0, 0, 13.
    for (int i = 3; i >= 0; --i)
        b.push_back(static_cast<unsigned char>(ihdrLength >> (i * 8)));
    b.insert(b.end(), chunk, chunk + 4);
    for (unsigned v : {width, height})
        for (int i = 3; i >= 0; --i)
            b.push_back(static_cast<unsigned char>(v >> (i * 8)));
    // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace 0, which completes
    // the 13 bytes of IHDR.
    b.insert(b.end(), {8, 6, 0, 0, 0});
    return b;
}

// A JPEG start: SOI, an APP0 segment of the given length, then the frame header (or the
// scan when sof is false) with the size.
Bytes Jpeg(unsigned width, unsigned height, bool sof = true, unsigned app0Length = 16)
{
    Bytes b = {0xFF,
               0xD8,
               0xFF,
               0xE0,
               static_cast<unsigned char>(app0Length >> 8),
               static_cast<unsigned char>(app0Length & 0xFF)};
    // A segment's length counts its own two bytes, hence the minus 2; app0Length must be at least
    // 2 or the unsigned sum goes wrong.
    b.resize(b.size() + app0Length - 2, 0);
    // The doubled 0xFF is a fill byte, which JPEG allows before a marker, so the reader has to
    // skip it. Height precedes width here, the reverse of PNG.
    b.insert(b.end(), {0xFF, 0xFF, static_cast<unsigned char>(sof ? 0xC2 : 0xDA), 0, 17, 8,
                       static_cast<unsigned char>(height >> 8), static_cast<unsigned char>(height),
                       static_cast<unsigned char>(width >> 8), static_cast<unsigned char>(width), 3});
    // Three bytes for each of the 3 components; with the 8 bytes from the length on they make the
    // declared 17.
    b.resize(b.size() + 9, 0);
    return b;
}

// Takes a copy, so the caller's bytes stay whole; an n above the size would pad with zeros instead
// of cutting.
Bytes Cut(Bytes b, size_t n)
{
    b.resize(n);
    return b;
}

std::string Text(const Bytes& b)
{
    return std::string(b.begin(), b.end());
}

TEST(NewsPicture, HeadersGiveTypeAndSizeOrAReason)
{
    // A refused header must leave the type Unknown and the size 0 x 0. A width of 0xFFFFFFFF is
    // still a readable header and comes back as the largest int, not as a negative number. The cut
    // at 20 bytes falls between width and height.
    const struct
    {
        const char* what;
        Bytes bytes;
        bool ok;
        eNewsPictureType type;
        int width, height;
    } cases[] = {
        {"png", Png(560, 700), true, eNewsPictureType::Png, 560, 700},
        {"png claiming 4G", Png(0xFFFFFFFFu, 1), true, eNewsPictureType::Png, 0x7fffffff, 1},
        {"png without IHDR first", Png(10, 10, 13, "tEXt"), false, eNewsPictureType::Unknown, 0, 0},
        {"png with a bad IHDR length", Png(10, 10, 12), false, eNewsPictureType::Unknown, 0, 0},
        {"png cut in its header", Cut(Png(10, 10), 20), false, eNewsPictureType::Unknown, 0, 0},
        {"jpeg", Jpeg(640, 480), true, eNewsPictureType::Jpeg, 640, 480},
        {"jpeg after a large segment", Jpeg(300, 200, true, 5000), true, eNewsPictureType::Jpeg, 300, 200},
        {"jpeg whose scan comes first", Jpeg(300, 200, false), false, eNewsPictureType::Unknown, 0, 0},
        {"jpeg segment past the end", Cut(Jpeg(1, 1, true, 5000), 100), false, eNewsPictureType::Unknown, 0,
         0},
        {"gif", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0}, false, eNewsPictureType::Unknown, 0,
         0},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, false,
         eNewsPictureType::Unknown, 0, 0},
        {"short", Bytes{0x89, 'P'}, false, eNewsPictureType::Unknown, 0, 0},
    };
    for (const auto& c : cases)
    {
        SPictureHeader header;
        std::string why;
        EXPECT_EQ(ReadPictureHeader(c.bytes.data(), c.bytes.size(), header, &why), c.ok) << c.what;
        EXPECT_EQ(header.type, c.type) << c.what;
        EXPECT_EQ(header.width, c.width) << c.what;
        EXPECT_EQ(header.height, c.height) << c.what;
        EXPECT_EQ(why.empty(), c.ok) << c.what << ": " << why;
    }
}

class NewsPictureFiles : public ::testing::Test
{
protected:
    std::string Write(const std::string& name, const std::string& bytes)
    {
        std::string path = m_harness.documentsDir() + name;
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    eng::TestHarness m_harness{eng::TestHarness::Options()};
};

TEST_F(NewsPictureFiles, OnlyWholePicturesOfASaneSizeAreDecoded)
{
    const std::string real = std::string(TQ_BINARY_DIR) + "/assets/server/news/news_001.png";
    std::ifstream in(real, std::ios::binary);
    const std::string picture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing picture would read as an empty string; stopping here keeps that from looking like
    // a decoder failure.
    ASSERT_GT(picture.size(), 1000u);

    std::string why;
    eng::Texture2D* texture = LoadNewsPicture(Write("good.png", picture).c_str(), &why);
    ASSERT_TRUE(texture) << why;
    EXPECT_EQ(texture->getPixelsWide(), 560);

    // Each file has one fault. The oversized one starts with a good picture, and the wide and flat
    // ones hold no image data, so their reasons show that the limits are tested before decoding.
    const struct
    {
        const char* what;
        std::string path;
        const char* reason;
    } refused[] = {
        {"missing", m_harness.documentsDir() + "none.png", "cannot open"},
        {"too large", Write("big.png", picture + std::string(kMaxNewsPictureBytes, '\0')),
         "larger than 4 MB"},
        {"too wide", Write("wide.png", Text(Png(kMaxNewsPictureSide + 1, 10))), "outside 1 to 2048"},
        {"zero high", Write("flat.png", Text(Png(10, 0))), "outside 1 to 2048"},
        {"cut short", Write("cut.png", picture.substr(0, picture.size() / 2)), "cannot be decoded"},
        {"not a picture", Write("page.png", "<html>not found</html>"), "not a PNG or JPEG"},
    };
    for (const auto& c : refused)
    {
        // Cleared so that the reason of the previous case cannot satisfy this one.
        why.clear();
        EXPECT_EQ(LoadNewsPicture(c.path.c_str(), &why), nullptr) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
    EXPECT_EQ(LoadNewsPicture(nullptr, &why), nullptr);
}

} // namespace
