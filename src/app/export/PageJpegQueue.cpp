// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/export/PageJpegQueue.h"

#include <algorithm>
#include <chrono>

#include "app/export/PictureExport.h"
#include "core/Processors.h"
#include "graphics/PictureFormats.h"

namespace {

// Pages made ahead of the one taken, per worker: enough to keep every worker busy while
// the document takes a page, few enough to keep memory flat.
constexpr std::size_t kPagesAheadPerWorker = 2;

} // namespace

TPageJpegQueue::TPageJpegQueue(TPageSources pages, int quality, int threads, bool keepJpeg)
    : FPages(std::move(pages)), FQuality(quality), FKeepJpeg(keepJpeg), FSlots(FPages.size()) {
    if (threads < 1) threads = UsableProcessors();
    if (threads < 1) threads = 1;
    // More workers than pages would only wait.
    if (static_cast<std::size_t>(threads) > FPages.size())
        threads = static_cast<int>(std::max<std::size_t>(FPages.size(), 1));
    FThreadCount = threads;
    FWindow = kPagesAheadPerWorker * static_cast<std::size_t>(threads);
    if (threads == 1) return;
    FWorkers.reserve(static_cast<std::size_t>(threads));
    try {
        for (int i = 0; i < threads; ++i)
            FWorkers.emplace_back([this] { Work(); });
    } catch (...) {
        // Fewer threads than asked (the system refused more): the ones started do the work;
        // none at all means the calling thread does.
        if (FWorkers.empty()) FThreadCount = 1;
    }
}

TPageJpegQueue::~TPageJpegQueue() {
    {
        std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FRoom.notify_all();
    for (std::thread& worker : FWorkers)
        worker.join();
}

void TPageJpegQueue::Make(std::size_t index, TSlot& slot) const {
    const std::string& path = FPages[index].FileName;
    try {
        slot.Jpeg = MakeExportPicture(FPages[index], FQuality, FKeepJpeg);
    } catch (const std::bad_alloc&) {
        slot.Error =
            std::make_exception_ptr(EExportPictureError(path, EOutOfMemory::kOutOfMemoryText));
    } catch (...) {
        slot.Error = std::current_exception();
    }
}

void TPageJpegQueue::Work() {
    for (;;) {
        std::size_t index = 0;
        {
            std::unique_lock lock(FMutex);
            FRoom.wait(lock, [this] {
                return FStopping || (FNext < FPages.size() && FNext < FTaken + FWindow);
            });
            if (FStopping) return;
            index = FNext++;
        }
        TSlot made;
        Make(index, made);
        {
            std::lock_guard lock(FMutex);
            FSlots[index].Jpeg = std::move(made.Jpeg);
            FSlots[index].Error = made.Error;
            FSlots[index].Ready = true;
        }
        FMade.notify_all();
    }
}

std::unique_ptr<TJPEGImage> TPageJpegQueue::Take(std::size_t index,
                                                 const std::function<bool()>& stop) {
    TSlot& slot = FSlots.at(index);
    if (FWorkers.empty()) {
        Make(index, slot);
    } else {
        std::unique_lock lock(FMutex);
        while (!slot.Ready) {
            if (FMade.wait_for(lock, std::chrono::milliseconds(50)) == std::cv_status::timeout &&
                !slot.Ready && stop) {
                lock.unlock();
                const bool stopped = stop();
                lock.lock();
                if (stopped) return nullptr;
            }
        }
    }
    std::unique_ptr<TJPEGImage> jpeg = std::move(slot.Jpeg);
    std::exception_ptr error = slot.Error;
    slot.Error = nullptr;
    {
        std::lock_guard lock(FMutex);
        FTaken = index + 1;
    }
    FRoom.notify_all();
    if (error) std::rethrow_exception(error);
    return jpeg;
}
