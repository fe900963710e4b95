// Build settings: the maker's server, keys and hosts the game needs. Each comes from the
// build (a CMake cache variable) and can be overridden at run time by an environment
// variable, so testers and packagers can point the game elsewhere without rebuilding.
// An environment variable that is set but empty overrides to empty.
#pragma once

// Server base URL (TILEQUILL_SERVER_URL), with a trailing "/" added when missing; "" means
// the game plays offline.
const char* KvSettingServerURL();
// Replaces the server base URL for this run (the --server-url option), ahead of the
// environment and the build; null clears the replacement.
void KvSettingOverrideServerURL(const char* url);
// True for an http:// or https:// URL with a host name (what a server base URL must be).
bool KvSettingIsWebURL(const char* url);
// True when no server base URL is configured.
bool KvSettingIsOffline();
// Game key sent to the server (TILEQUILL_GAME_KEY). Never log it.
const char* KvSettingGameKey();
// Analytics API key (TILEQUILL_ANALYTICS_KEY). Never log it.
const char* KvSettingAnalyticsKey();
// Sharing application id (TILEQUILL_SHARE_APP_ID).
const char* KvSettingShareAppId();
// Page the share button opens, the encoded share query appended after "?" (TILEQUILL_SHARE_URL).
const char* KvSettingShareDialogURL();
// Customer-support address (TILEQUILL_SUPPORT_EMAIL).
const char* KvSettingSupportEmail();
// Store host for rate and update links (TILEQUILL_STORE_HOST), with a trailing "/" when set.
const char* KvSettingStoreHost();
// Host of the privacy page (TILEQUILL_PRIVACY_HOST), trailing "/"; falls back to the server URL.
const char* KvSettingPrivacyHost();
// Application version ("1.5.9") and build identifier, fixed by the build.
const char* KvSettingVersion();
const char* KvSettingBuild();
// Application build number compared with the server's status file (TILEQUILL_APP_BUILD, a
// whole number; any other value is ignored with a log line). Never the build string, which
// names a commit.
int KvSettingApplicationBuild();
