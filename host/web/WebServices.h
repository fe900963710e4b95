// The browser's side of the platform services the game asks its host for: links, mail and
// sharing through the page (window.open, mailto:), the browser's language and version, the
// network's state, identifiers and the local analytics journal (the desktop's, in the saved
// game's folder).
#pragma once

#include <string>

namespace host
{

// Registers the host method table for the library (the desktop's names and signatures).
void RegisterWebHostMethods();

// Opens an http, https or mailto address from the page; false when it is refused.
bool WebOpenUrl(const std::string& url);

} // namespace host
