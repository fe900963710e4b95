// What the window's display can do, asked of the windowing system. Kept apart from the
// drawing code: the X11 headers define macros (None, Bool, Status) that clash with it.
#include <SDL.h>
#include <SDL_syswm.h>

#include "Internal.h"

namespace eng
{
namespace detail
{

bool displayHasHardwareGL(SDL_Window* window)
{
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!window || !SDL_GetWindowWMInfo(window, &wm))
        return true;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (wm.subsystem == SDL_SYSWM_X11)
    {
        // An X server without the direct rendering extensions (a virtual display, a remote
        // session) can only rasterise OpenGL on the CPU.
        int opcode = 0, event = 0, error = 0;
        Display* display = wm.info.x11.display;
        return XQueryExtension(display, "DRI3", &opcode, &event, &error) ||
               XQueryExtension(display, "DRI2", &opcode, &event, &error);
    }
#endif
    return true; // Wayland and the rest: trust the accelerated renderer
}

} // namespace detail
} // namespace eng
