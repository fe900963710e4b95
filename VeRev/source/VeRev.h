// Framework library globals: the design and window sizes, the scale factors, the device
// facts, the last-error slot and the asset directories. VeRevInit (start-up) fills the
// sizes and factors once; the game's start-up fills the asset directories.
#pragma once

namespace VeRev
{

// Design size passed to VeRevInit.
extern int g_nOriginalWidth;
extern int g_nOriginalHeight;
// Window size in engine points after start-up.
extern int g_nWidth;
extern int g_nHeight;
// Window size in pixels after start-up, and half of it (integer division).
extern int g_nContentWidth;
extern int g_nContentHeight;
extern int g_nContentCenterX;
extern int g_nContentCenterY;
// Design size of low-resolution artwork; exchanged at start-up for a portrait design.
extern int g_nWidthLowRes;
extern int g_nHeightLowRes;

// Design units to window points (positions), artwork size, resolution-independent size.
extern float g_fPosScaleX;
extern float g_fPosScaleY;
extern float g_fContentScaleX;
extern float g_fContentScaleY;
extern float g_fCommonScaleX;
extern float g_fCommonScaleY;

extern bool g_bIsLowRes;
extern char g_szPlatformName[64];
extern char g_szDeviceModelName[64]; // the raw model string from the host
extern char g_szModelName[64];       // readable model name
extern unsigned int g_uModelName;    // model code
extern bool g_bCurlValid;            // the HTTP library initialised successfully

extern int g_nLastErrorValue;
extern char g_szLastErrorStr[256];

// Asset directories; every asset path is one of these, "/" and a file name.
constexpr int kAssetDirSize = 256;
extern char g_szAssetBaseDir[kAssetDirSize];      // "assets"
extern char g_szResDir[5];                        // "hi", or "lo" for low-resolution artwork
extern char g_szAppFontDir[kAssetDirSize];        // assets/fonts
extern char g_szAppImageCommonDir[kAssetDirSize]; // assets/images/co
extern char g_szAppImageResDir[kAssetDirSize];    // assets/images/hi
extern char g_szAppSheetCommonDir[kAssetDirSize]; // assets/sheets/co
extern char g_szAppSheetResDir[kAssetDirSize];    // assets/sheets/hi
extern char g_szAppSoundDir[kAssetDirSize];       // assets/sounds
extern char g_szAppVideoCommonDir[kAssetDirSize]; // assets/videos
extern char g_szAppVideoResDir[kAssetDirSize];    // assets/videos/hi

} // namespace VeRev
