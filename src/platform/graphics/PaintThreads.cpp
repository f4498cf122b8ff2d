// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/PaintThreads.h"
#include "core/Processors.h"

#include <algorithm>
#include <memory>

#include <QSemaphore>
#include <QThreadPool>

namespace {

// Shared with the starting tasks, which may outlive the call that made them.
struct TStart {
    QSemaphore Started;
    QSemaphore Release;
};

} // namespace

bool PreparePaintThreads(int count) {
    static const bool ready = [count] {
        // No more workers than processors the process may use.
        const int workers = std::min(count, UsableProcessors());
        QThreadPool* pool = QThreadPool::globalInstance();
        // Workers never expire, and need little stack: fills and conversions keep their
        // buffers small.
        pool->setExpiryTimeout(-1);
        pool->setStackSize(1024 * 1024);
        pool->setMaxThreadCount(workers);
        auto start = std::make_shared<TStart>();
        // Each task waits until all have started, so that each one holds a thread of its own.
        for (int i = 0; i < workers; ++i)
            pool->start([start] {
                start->Started.release();
                start->Release.acquire();
            });
        int running = 0;
        while (running < workers && start->Started.tryAcquire(1, 2000))
            ++running;
        start->Release.release(workers);
        return running > 0;
    }();
    return ready;
}
