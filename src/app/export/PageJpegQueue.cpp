// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/export/PageJpegQueue.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <tuple>
#include <unistd.h>
#include <utility>

#include "app/export/PictureExport.h"
#include "core/Processors.h"
#include "graphics/JpegMarkers.h"
#include "graphics/PictureFormats.h"

namespace {

// Pages made ahead of the one taken, per worker: enough to keep every worker busy while
// the document takes a page, few enough to keep memory flat.
constexpr std::size_t kPagesAheadPerWorker = 2;

// The start of a file, where its headers are: what DecodeCost reads.
constexpr std::size_t kHeaderBytes = 256 * 1024;

} // namespace

TPageJpegQueue::TPageJpegQueue(TPageSources pages, int quality, int threads, bool keepJpeg,
                               std::size_t decodeBudget)
    : FPages(std::move(pages)), FQuality(quality), FKeepJpeg(keepJpeg), FDecodeBudget(decodeBudget),
      FSlots(FPages.size()) {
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

std::size_t TPageJpegQueue::DecodeCost(const TPageSource& page) const {
    if (!IsJpegFileName(page.FileName)) return 0;
    std::vector<std::uint8_t> start(kHeaderBytes);
    const int fd = open(page.FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0; // reading the picture reports it
    const ssize_t got = pread(fd, start.data(), start.size(), 0);
    close(fd);
    if (got <= 0) return 0;
    const std::size_t cost =
        JpegProgressiveCoefficientBytes(start.data(), static_cast<std::size_t>(got));
    // A file kept as it is is not decoded.
    if (cost && FKeepJpeg && page.Page == 0) return 0;
    return cost;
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

bool TPageJpegQueue::Fits(std::size_t cost) const {
    return FDecoding == 0 || FDecoding + cost <= FDecodeBudget;
}

void TPageJpegQueue::Work() {
    for (;;) {
        std::size_t index = 0;
        std::size_t cost = 0;
        {
            std::unique_lock lock(FMutex);
            // A page put aside for want of decoding memory comes first once it fits; else the
            // next page of the window, whose cost is learnt without the lock.
            for (;;) {
                FRoom.wait(lock, [this] {
                    return FStopping || (!FDeferred.empty() && Fits(FDeferred.front().second)) ||
                           (FNext < FPages.size() && FNext < FTaken + FWindow);
                });
                if (FStopping) return;
                if (!FDeferred.empty() && Fits(FDeferred.front().second)) {
                    std::tie(index, cost) = FDeferred.front();
                    FDeferred.erase(FDeferred.begin());
                    break;
                }
                index = FNext++;
                lock.unlock();
                cost = DecodeCost(FPages[index]);
                lock.lock();
                if (Fits(cost)) break;
                // Decoded later, when memory comes free; meanwhile this worker takes the
                // next page, which may need little.
                FDeferred.emplace(std::upper_bound(FDeferred.begin(), FDeferred.end(),
                                                   std::make_pair(index, cost)),
                                  index, cost);
            }
            FDecoding += cost;
        }
        TSlot made;
        Make(index, made);
        {
            std::lock_guard lock(FMutex);
            FDecoding -= cost;
            FSlots[index].Jpeg = std::move(made.Jpeg);
            FSlots[index].Error = made.Error;
            FSlots[index].Ready = true;
        }
        FMade.notify_all();
        FRoom.notify_all();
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
