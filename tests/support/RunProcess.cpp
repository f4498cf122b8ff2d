// SPDX-License-Identifier: GPL-2.0-or-later
#include "RunProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

// Starts a program with fork and execve, collects what it writes and reaps it with its exit status
// and peak memory. Standard input, output and error are memory files, so the program never waits
// for a reader; a pseudo-terminal can take the place of the two outputs and must then be drained
// while the program runs. The constructor prepares and starts the child, Running polls it, and
// Wait or Stop bring it to its end and build the result through Result. RunProcess adds a timeout
// and a delayed signal by polling the same object.
extern char** environ;

namespace {

// Seconds on the steady clock, so setting the system time disturbs neither deadlines nor
// durations.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The program's file: argv[0] itself when it names a path, else the first on PATH.
std::string FindProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    // The bound is <= so that an empty last entry counts: "/bin:" gives "/bin", then at start 5 an
    // empty folder, which stands for the current one.
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// The test's environment with the options' variables set on top.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& overrides) {
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> result;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        // Inherited entries with an overridden name are dropped, because a lookup in the child
        // would otherwise find the old value first.
        for (const std::string& o : overrides)
            replaced = replaced || nameOf(o) == nameOf(entry);
        if (!replaced) result.push_back(entry);
    }
    result.insert(result.end(), overrides.begin(), overrides.end());
    return result;
}

// The pointers lead into the strings themselves, so the vector must stay alive and unchanged until
// execve has used them. The closing null ends the list as execve requires.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// A file in memory without a name: it takes any amount of output without blocking the
// program, and is read at any time.
int MemoryFile(const char* name, const std::string& content = {}) {
    const int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd >= 0 && !content.empty()) {
        // pwrite leaves the file offset at 0. The child shares that offset, so it reads its input
        // from the beginning.
        if (pwrite(fd, content.data(), content.size(), 0) != static_cast<ssize_t>(content.size())) {
            close(fd);
            return -1;
        }
    }
    return fd;
}

std::string ReadMemoryFile(int fd) {
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) return {};
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        // The program writes through the same shared offset; pread does not move it, so reading
        // while the program runs cannot misplace its next output.
        const ssize_t n =
            pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    text.resize(done);
    return text;
}

// A pseudo-terminal's controlling side; the name of the side the program gets.
int OpenTerminal(std::string& name) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char buffer[128];
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, buffer, sizeof buffer) != 0) {
        if (master >= 0) close(master);
        return -1;
    }
    // Non-blocking, so that ReadTerminal can take what is there and return instead of waiting for
    // more.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    name = buffer;
    return master;
}

} // namespace

TBackgroundProcess::TBackgroundProcess(const std::vector<std::string>& argv,
                                       const TProcessOptions& options) {
    FStart = FEnd = Now();
    if (argv.empty()) return;
    // Everything the child needs is made before fork: between fork and exec it only calls
    // what is safe in a copy of a process with several threads.
    const std::string program = FindProgram(argv[0]);
    FOut = MemoryFile("stdout");
    FErr = MemoryFile("stderr");
    const int in = MemoryFile("stdin", options.Input);
    std::string terminalName;
    if (options.Terminal) FTerminal = OpenTerminal(terminalName);
    // Tells the parent whether exec worked: the child writes errno into it on failure, and
    // close-on-exec shuts the child's end on success.
    int failed[2] = {-1, -1};
    if (program.empty() || FOut < 0 || FErr < 0 || in < 0 || (options.Terminal && FTerminal < 0) ||
        pipe2(failed, O_CLOEXEC) != 0) {
        if (in >= 0) close(in);
        FStartError = 127;
        return;
    }
    std::vector<std::string> args = argv;
    std::vector<std::string> environment = ChildEnvironment(options.Environment);
    std::vector<char*> argp = Pointers(args), envp = Pointers(environment);
    const std::string folder = options.WorkingFolder.string();
    const rlimit space{options.AddressSpaceBytes, options.AddressSpaceBytes};
    // An empty signal mask for the child, since a blocked signal would stay blocked across exec.
    sigset_t none;
    sigemptyset(&none);

    const pid_t pid = fork();
    if (pid == 0) {
        sigprocmask(SIG_SETMASK, &none, nullptr);
        int out = FOut, err = FErr;
        if (options.Terminal) {
            setsid(); // the terminal becomes the program's own
            // Opened after setsid, because a session leader without a terminal gains the first one
            // it opens as its controlling terminal.
            out = err = open(terminalName.c_str(), O_RDWR);
        }
        // The chain stops at the first step that fails, which leaves that step's errno to report.
        // The folder changes before exec, so a relative path in argv[0] is resolved from
        // WorkingFolder.
        const bool ready = out >= 0 && dup2(in, STDIN_FILENO) >= 0 &&
                           dup2(out, STDOUT_FILENO) >= 0 && dup2(err, STDERR_FILENO) >= 0 &&
                           (folder.empty() || chdir(folder.c_str()) == 0) &&
                           (!options.AddressSpaceBytes || setrlimit(RLIMIT_AS, &space) == 0);
        if (ready) execve(program.c_str(), argp.data(), envp.data());
        const int error = errno;
        if (write(failed[1], &error, sizeof error) < 0) {
        }
        // _exit skips the exit handlers and stdio buffers copied from the test process, which
        // would otherwise run or be written twice.
        _exit(127);
    }
    close(in);
    // Without this the parent would hold a writing end itself, and the read below would never see
    // the pipe close.
    close(failed[1]);
    if (pid < 0) {
        close(failed[0]);
        FStartError = 127;
        return;
    }
    FPid = pid;
    // The pipe closes without a word when exec succeeded.
    int error = 0;
    ssize_t n;
    while ((n = read(failed[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(failed[0]);
    if (n > 0) {
        // The forked child still has to be reaped; clearing FPid afterwards makes Started report
        // false.
        Reap(true);
        FPid = -1;
        FStartError = 127;
    }
}

TBackgroundProcess::~TBackgroundProcess() {
    Stop();
    for (int fd : {FOut, FErr, FTerminal})
        if (fd >= 0) close(fd);
}

// Returns true once there is nothing left to wait for, also when no program was started. The
// status is collected only once, as the process number may be reused after that.
bool TBackgroundProcess::Reap(bool block) {
    if (FEnded || FPid <= 0) return true;
    rusage usage{};
    pid_t done;
    while ((done = wait4(FPid, &FStatus, block ? 0 : WNOHANG, &usage)) < 0 && errno == EINTR) {
    }
    // With WNOHANG, 0 means that the child is still running.
    if (done == 0) return false;
    FEnded = true;
    FEnd = Now();
    FPeakRssKb = usage.ru_maxrss;
    return true;
}

void TBackgroundProcess::ReadTerminal() {
    if (FTerminal < 0) return;
    char buffer[4096];
    ssize_t n;
    // EIO: no program holds the terminal (yet, or any more).
    while ((n = read(FTerminal, buffer, sizeof buffer)) > 0)
        FTerminalText.append(buffer, static_cast<std::size_t>(n));
}

// Draining the terminal first lets a program that is blocked on a full one carry on.
bool TBackgroundProcess::Running() {
    ReadTerminal();
    return Started() && !Reap(false);
}

std::string TBackgroundProcess::Out() const {
    return FTerminal >= 0 ? FTerminalText : ReadMemoryFile(FOut);
}

bool TBackgroundProcess::AwaitOut(const std::string& text, double seconds) {
    const double until = Now() + seconds;
    for (;;) {
        // Asked before the output is searched, so that text a program leaves in its memory file
        // just before ending is still found.
        const bool running = Running();
        if (Out().find(text) != std::string::npos) return true;
        if (!running || Now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void TBackgroundProcess::Signal(int signal) {
    // A reaped process's number may already belong to another process, hence the check of FEnded.
    if (Started() && !FEnded) kill(FPid, signal);
}

TProcessResult TBackgroundProcess::Wait() {
    if (FTerminal < 0) {
        Reap(true);
    } else {
        // A terminal holds little: it is read while the program writes.
        while (Running()) {
            pollfd fd{FTerminal, POLLIN, 0};
            // Wakes as soon as there is output, and after 5 ms at the latest to check again for
            // the end.
            poll(&fd, 1, 5);
        }
    }
    // Running reads before it reaps, so output written between those two steps is picked up here.
    ReadTerminal();
    return Result();
}

TProcessResult TBackgroundProcess::Stop() {
    if (Running()) {
        Signal(SIGTERM);
        const double until = Now() + 2;
        while (Running() && Now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Does nothing when the program ended within the two seconds, since Running has then set
        // FEnded.
        Signal(SIGKILL);
    }
    return Wait();
}

TProcessResult TBackgroundProcess::Result() {
    TProcessResult result;
    if (FStartError) {
        result.ExitCode = FStartError;
        return result;
    }
    if (!Started()) return result;
    result.ExitCode = WIFEXITED(FStatus) ? WEXITSTATUS(FStatus) : -1;
    result.Signal = WIFSIGNALED(FStatus) ? WTERMSIG(FStatus) : 0;
    result.Out = Out();
    result.Err = ReadMemoryFile(FErr);
    result.PeakRssKb = FPeakRssKb;
    result.Seconds = FEnd - FStart;
    return result;
}

TProcessResult RunProcess(const std::vector<std::string>& argv, const TProcessOptions& options) {
    TBackgroundProcess process(argv, options);
    // With neither a timeout nor a signal to send, a plain wait replaces the polling.
    if (options.TimeoutSeconds <= 0 && options.SignalAfterMs < 0) return process.Wait();
    const double start = Now();
    bool signalled = false, timedOut = false;
    while (process.Running()) {
        const double ms = (Now() - start) * 1000;
        // Sent once, on the first pass at or after the delay. The timeout below is tracked
        // separately, so a program that survives this signal can still be killed.
        if (!signalled && options.SignalAfterMs >= 0 && ms >= options.SignalAfterMs) {
            process.Signal(options.SignalToSend);
            signalled = true;
        }
        if (!timedOut && options.TimeoutSeconds > 0 && ms >= options.TimeoutSeconds * 1000) {
            process.Signal(SIGKILL);
            timedOut = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    TProcessResult result = process.Wait();
    result.TimedOut = timedOut;
    return result;
}
