// Registers the desktop's implementations of the host methods the library calls by class
// path, method name and signature (the helper class, the ad class and the build facts).
#pragma once

namespace host
{

// Registers every method; safe to call again (registration replaces).
void RegisterDesktopHostMethods();

} // namespace host
