// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <csignal>
#include <functional>
#include <sys/resource.h>

// Runs call while the process's files may not grow past limit bytes, as on a full disk: a
// write beyond it fails (EFBIG) rather than ending the process. The limit and the signal's
// handling are restored afterwards, also when call throws.
inline void WithFileSizeLimit(rlim_t limit, const std::function<void()>& call) {
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &small);
    struct TRestore {
        rlimit Limit;
        struct sigaction Action;
        ~TRestore() {
            setrlimit(RLIMIT_FSIZE, &Limit);
            sigaction(SIGXFSZ, &Action, nullptr);
        }
    } restore{saved, previous};
    call();
}
