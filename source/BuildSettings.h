// Build settings of the game. Each is a compile definition of the same name when the build
// provides one, else empty; an environment variable of the same name overrides it at run time.
#pragma once

#ifndef TQ_ANALYTICS_API_KEY
#define TQ_ANALYTICS_API_KEY ""
#endif

// The analytics service key (20 upper-case letters and digits when set).
const char* GetAnalyticsApiKey();
