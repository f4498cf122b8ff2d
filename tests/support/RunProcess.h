// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Running other programs from a test: argv as it is (no shell; argv[0] looked up on PATH),
// standard output and error kept apart, the exit code or the signal that ended it.
//
//     TProcessResult run = RunProcess({"qpdf", "--check", pdf});
//     TProcessResult run = RunProcess({tool, "in"}, {.WorkingFolder = dir, .TimeoutSeconds = 60});
//
// RunProcess returns once the program has ended; a TBackgroundProcess runs beside the test
// (an X server, a window manager, a program the test talks to) until it is stopped. Both
// are safe to use from several threads at once.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// How a program is run.
struct TProcessOptions {
    std::string Input{};                    // its standard input (empty by default)
    std::filesystem::path WorkingFolder{};  // where it runs; empty: where the test runs
    std::vector<std::string> Environment{}; // "NAME=value", set on top of the test's own
    bool Terminal = false;                  // standard output and error on a pseudo-terminal,
                                            // what it shows read into Out
    std::uint64_t AddressSpaceBytes = 0;    // its address-space limit (RLIMIT_AS), or none
    double TimeoutSeconds = 0;              // RunProcess: SIGKILL after this long; 0: never
    int SignalAfterMs = -1;                 // RunProcess: SignalToSend this long after the
    int SignalToSend = 0;                   // start, or never
};

// What a program did.
struct TProcessResult {
    int ExitCode = -1;     // -1 when it could not start or did not exit normally (127: not found)
    std::string Out;       // standard output (with Terminal, all that the terminal showed)
    std::string Err;       // standard error
    int Signal = 0;        // the signal that ended it, or 0
    bool TimedOut = false; // killed for running past TimeoutSeconds
    long PeakRssKb = 0;    // its largest resident size
    double Seconds = 0;    // from its start to its end
};

// Runs the program to its end under the options.
TProcessResult RunProcess(const std::vector<std::string>& argv,
                          const TProcessOptions& options = {});

// A program started in the background. Dropping it stops it (SIGTERM, SIGKILL when it is
// still there two seconds later) and waits for its end.
class TBackgroundProcess {
public:
    explicit TBackgroundProcess(const std::vector<std::string>& argv,
                                const TProcessOptions& options = {});
    ~TBackgroundProcess();
    TBackgroundProcess(const TBackgroundProcess&) = delete;
    TBackgroundProcess& operator=(const TBackgroundProcess&) = delete;

    // Whether the program was found and started.
    bool Started() const { return FPid > 0; }
    // Whether it still runs (it is not waited for).
    bool Running();
    // Waits up to seconds until its standard output holds text; false when it ended or the
    // time ran out first.
    bool AwaitOut(const std::string& text, double seconds);
    // What it has written so far.
    std::string Out() const;
    void Signal(int signal);
    // Waits for its end.
    TProcessResult Wait();
    // Ends it as dropping it does, and returns what it did (at once when it has ended).
    TProcessResult Stop();

private:
    bool Reap(bool block);
    void ReadTerminal();
    TProcessResult Result();

    pid_t FPid = -1;
    bool FEnded = false;
    int FStatus = 0;
    long FPeakRssKb = 0;
    int FOut = -1, FErr = -1, FTerminal = -1;
    std::string FTerminalText;
    double FStart = 0, FEnd = 0;
    int FStartError = 0; // 127 when the program was not found or could not be run
};
