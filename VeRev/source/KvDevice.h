// Device facts from the host: version and build texts, country, operating-system version,
// a fresh identifier. Each returns its fallback when the host lacks the method.
#pragma once

// Application version text (at most size - 1 characters); buffer unchanged on fallback.
void KvGetVersionString(char* buffer, int size);
void KvGetBuildString(char* buffer, int size);
// Library-owned text overwritten by each call; "" on fallback.
const char* KvGetCountryCode();
// 4, 0, 0 unless the host text "%d.%d.%d" gives fields.
void KvGetOSVersion(int* major, int* minor, int* revision);
// The host's identifier without "-", upper-cased (32 hexadecimal digits for a GUID);
// "" on fallback. At most size - 1 characters are written.
void KvGenerateGUID(char* buffer, int size = 33);
// Nothing to ask for on the desktop.
void KvRequestNotificationPermission();
