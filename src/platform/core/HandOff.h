// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Work handed from one thread to another through a queue whose lock the thread sanitizer
// cannot see (Qt's thread pool and its queued calls keep theirs inside Qt's own library):
// the sender calls HandOver(token) once the work is made and before it is queued, the
// receiver TakeOver(token) before it touches the work, with the same token. Both do
// nothing outside a thread-sanitizer build; the queue itself provides the ordering.

#if defined(__SANITIZE_THREAD__)
#define LUMIVEL_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LUMIVEL_TSAN 1
#endif
#endif

#ifdef LUMIVEL_TSAN
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

inline void HandOver([[maybe_unused]] const void* token) {
#ifdef LUMIVEL_TSAN
    __tsan_release(const_cast<void*>(token));
#endif
}

inline void TakeOver([[maybe_unused]] const void* token) {
#ifdef LUMIVEL_TSAN
    __tsan_acquire(const_cast<void*>(token));
#endif
}
