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
// The signals that ask the game to quit, and what was installed for each before.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction s_previous[sizeof(kStopSignals) / sizeof(kStopSignals[0])];
struct sigaction s_previousPipe;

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
    for (size_t i = 0; i < sizeof(kStopSignals) / sizeof(kStopSignals[0]); ++i)
    {
        sigaction(kStopSignals[i], &action, &s_previous[i]);
        // Started under nohup, the player asked for the game to outlive the terminal.
        if (kStopSignals[i] == SIGHUP && s_previous[i].sa_handler == SIG_IGN)
            sigaction(SIGHUP, &s_previous[i], nullptr);
    }
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &s_previousPipe);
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

const char* StopSignalName(int signalNumber)
{
    switch (signalNumber)
    {
    case SIGINT:
        return "Ctrl+C (SIGINT)";
    case SIGHUP:
        return "SIGHUP (the terminal closed)";
    case SIGQUIT:
        return "SIGQUIT";
    default:
        return "SIGTERM";
    }
}

void RestoreStopSignals()
{
    if (!s_installed)
        return;
    for (size_t i = 0; i < sizeof(kStopSignals) / sizeof(kStopSignals[0]); ++i)
        sigaction(kStopSignals[i], &s_previous[i], nullptr);
    sigaction(SIGPIPE, &s_previousPipe, nullptr);
    s_installed = false;
    s_starting = 0;
}

} // namespace host
