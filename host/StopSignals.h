// Ctrl+C (SIGINT), SIGTERM, SIGHUP (the terminal closed) and SIGQUIT: a request to quit like
// closing the window, so the game is saved first. The handler only notes the signal; the frame
// loop acts on it. While the game is still starting (nothing loaded yet that could be saved,
// and start-up may be blocked on a file) or when a stop is already pending, a signal ends the
// program at once with 128 + its number, as a shell reports it. SIGPIPE is ignored: a closed
// pipe on stdout or a socket is a failed write, not the end of the game. A SIGHUP ignored by
// whoever started the game (nohup) stays ignored.
#pragma once

namespace host
{

// Takes over the quit signals for one run (from SDL too, which must not install its own) and
// marks the run as starting. Undone by RestoreStopSignals.
void InstallStopSignals();
// Start-up is over: from now on a signal asks the loop to stop.
void MarkStopSignalsRunning();
// The signal that asked to stop, 0 when none came.
int StopSignal();
// How the message at the end names a stop signal ("Ctrl+C (SIGINT)", "SIGHUP (the terminal
// closed)"...).
const char* StopSignalName(int signalNumber);
// Puts back the handlers that were there before InstallStopSignals.
void RestoreStopSignals();

} // namespace host
