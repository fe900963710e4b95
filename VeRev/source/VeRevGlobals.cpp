// Definitions of the framework library globals, with their values before start-up.

#include "VeRev.h"

namespace VeRev
{

int g_nOriginalWidth = 1024;
int g_nOriginalHeight = 768;
int g_nWidth = 1024;
int g_nHeight = 768;
int g_nContentWidth = 1024;
int g_nContentHeight = 768;
int g_nContentCenterX = 512;
int g_nContentCenterY = 384;
int g_nWidthLowRes = 480;
int g_nHeightLowRes = 320;

float g_fPosScaleX = 1.0f;
float g_fPosScaleY = 1.0f;
float g_fContentScaleX = 1.0f;
float g_fContentScaleY = 1.0f;
float g_fCommonScaleX = 1.0f;
float g_fCommonScaleY = 1.0f;

bool g_bIsLowRes = false;
char g_szPlatformName[64] = "";
char g_szDeviceModelName[64] = "";
char g_szModelName[64] = "";
unsigned int g_uModelName = 0;
bool g_bCurlValid = false;

int g_nLastErrorValue = 0;
char g_szLastErrorStr[256] = "";

// The values the game's start-up derives; set here too so that code running before
// start-up (tools, tests) finds the same folders.
char g_szAssetBaseDir[kAssetDirSize] = "assets";
char g_szResDir[5] = "hi";
char g_szAppFontDir[kAssetDirSize] = "assets/fonts";
char g_szAppImageCommonDir[kAssetDirSize] = "assets/images/co";
char g_szAppImageResDir[kAssetDirSize] = "assets/images/hi";
char g_szAppSheetCommonDir[kAssetDirSize] = "assets/sheets/co";
char g_szAppSheetResDir[kAssetDirSize] = "assets/sheets/hi";
char g_szAppSoundDir[kAssetDirSize] = "assets/sounds";
char g_szAppVideoCommonDir[kAssetDirSize] = "assets/videos";
char g_szAppVideoResDir[kAssetDirSize] = "assets/videos/hi";

} // namespace VeRev
