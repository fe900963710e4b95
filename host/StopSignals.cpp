// The quit signals of the desktop program, shared between a signal handler and the frame
// loop through two flags of sig_atomic_t.

#include "StopSignals.h"

#include <SDL.h>

#include <csignal>

#include <unistd.h>

namespace host
{

namespace
{

volatile std::sig_atomic_t s_stopSignal = 0;
volatile std::sig_atomic_t s_starting = 0;
bool s_installed = false;
struct sigaction s_previousInt;
struct sigaction s_previousTerm;

void onStopSignal(int signalNumber)
{
    if (s_starting || s_stopSignal)
        ::_exit(128 + signalNumber); // nothing to save yet, or asked twice: leave at once
    s_stopSignal = signalNumber;
}

} // namespace

void InstallStopSignals()
{
    s_stopSignal = 0;
    s_starting = 1;
    // SDL would otherwise turn the signals into a quit event only once it runs, and leave
    // an inherited "ignore" in place.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &s_previousInt);
    sigaction(SIGTERM, &action, &s_previousTerm);
    s_installed = true;
}

void MarkStopSignalsRunning()
{
    s_starting = 0;
}

int StopSignal()
{
    return s_stopSignal;
}

void RestoreStopSignals()
{
    if (!s_installed)
        return;
    sigaction(SIGINT, &s_previousInt, nullptr);
    sigaction(SIGTERM, &s_previousTerm, nullptr);
    s_installed = false;
    s_starting = 0;
}

} // namespace host
