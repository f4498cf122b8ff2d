// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/export/PageJpegQueue.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <iterator>
#include <tuple>
#include <unistd.h>
#include <utility>

#include "app/export/PictureExport.h"
#include "core/Processors.h"
#include "graphics/JpegMarkers.h"
#include "graphics/PictureFormats.h"

namespace {

// Pages made ahead of the one taken, per worker: enough to keep every worker busy while
// the document takes a page, or while the next one waits for decoding memory; the encoded
// pages made ahead are bounded in bytes too, to keep memory flat.
constexpr std::size_t kPagesAheadPerWorker = 3;
constexpr std::size_t kBytesAhead = std::size_t(24) << 20;

// The start of a file, where its headers are: what DecodeCost reads.
constexpr std::size_t kHeaderBytes = 256 * 1024;

// The encoded bytes a picture holds in memory: none for a kept file's, still in the file.
std::size_t BytesHeld(const TJPEGImage& jpeg) {
    return jpeg.DataFile() ? 0 : jpeg.Data().size();
}

} // namespace

TPageJpegQueue::TPageJpegQueue(TPageSources pages, int quality, int threads, bool keepJpeg,
                               std::size_t decodeBudget)
    : FPages(std::move(pages)), FQuality(quality), FKeepJpeg(keepJpeg), FDecodeBudget(decodeBudget),
      FSlots(FPages.size()) {
    if (threads < 1) threads = UsableProcessors();
    // More workers than pages would only wait.
    if (static_cast<std::size_t>(threads) > FPages.size())
        threads = static_cast<int>(std::max<std::size_t>(FPages.size(), 1));
    // The pages of one multi-page file share its content, read once.
    for (const TPageSource& page : FPages)
        if (IsPagedFileName(page.FileName)) {
            std::shared_ptr<TSharedFile>& shared = FSharedFiles[page.FileName];
            if (!shared) shared = std::make_shared<TSharedFile>();
            ++shared->PagesLeft;
        }
    for (auto it = FSharedFiles.begin(); it != FSharedFiles.end();)
        it = it->second->PagesLeft < 2 ? FSharedFiles.erase(it) : std::next(it);
    FThreadCount = threads;
    FWindow = kPagesAheadPerWorker * static_cast<std::size_t>(threads);
    // A JPEG file kept as it is needs only its headers read: the calling thread does that
    // itself, and the workers start with the first page that must be decoded.
    if (threads == 1 || FKeepJpeg) return;
    StartWorkers();
}

void TPageJpegQueue::StartWorkers() {
    FWorkers.reserve(static_cast<std::size_t>(FThreadCount));
    try {
        for (int i = 0; i < FThreadCount; ++i)
            FWorkers.emplace_back([this] { Work(); });
    } catch (...) {
        // Fewer threads than asked (the system refused more): the ones started do the work;
        // none at all means the calling thread does.
        if (FWorkers.empty()) FThreadCount = 1;
    }
}

TPageJpegQueue::~TPageJpegQueue() {
    Stop();
}

void TPageJpegQueue::Stop() {
    {
        std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FRoom.notify_all();
    for (std::thread& worker : FWorkers)
        if (worker.joinable()) worker.join();
}

std::size_t TPageJpegQueue::PeakDecoding() {
    std::lock_guard lock(FMutex);
    return FPeakDecoding;
}

TPageJpegQueue::TOutcome TPageJpegQueue::Outcome(std::size_t index) {
    std::lock_guard lock(FMutex);
    const TSlot& slot = FSlots.at(index);
    if (!slot.Ready) return TOutcome::NotMade;
    return slot.Error ? TOutcome::Failed : TOutcome::Made;
}

std::size_t TPageJpegQueue::DecodeCost(const TPageSource& page) const {
    if (!IsJpegFileName(page.FileName)) return 0;
    std::vector<std::uint8_t> start(kHeaderBytes);
    const int fd = open(page.FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0; // reading the picture reports it
    const ssize_t got = pread(fd, start.data(), start.size(), 0);
    close(fd);
    if (got <= 0) return 0;
    return JpegProgressiveCoefficientBytes(start.data(), static_cast<std::size_t>(got));
}

void TPageJpegQueue::Make(std::size_t index, TSlot& slot, bool keepJpeg) {
    const std::string& path = FPages[index].FileName;
    std::shared_ptr<TSharedFile> shared;
    if (!FSharedFiles.empty()) {
        std::lock_guard lock(FMutex);
        if (auto found = FSharedFiles.find(path); found != FSharedFiles.end())
            shared = found->second;
    }
    try {
        const std::vector<std::uint8_t>* bytes = nullptr;
        if (shared) {
            std::lock_guard lock(shared->Mutex);
            // A file that cannot be read is left to the page's own reading, which says why.
            if (!shared->Read) try {
                    shared->Bytes = ReadPictureBytes(path);
                    shared->Read = true;
                } catch (const std::exception&) {
                }
            if (shared->Read) bytes = &shared->Bytes;
        }
        slot.Jpeg = MakeExportPicture(FPages[index], FQuality, keepJpeg, bytes);
    } catch (const std::bad_alloc&) {
        slot.Error =
            std::make_exception_ptr(EExportPictureError(path, EOutOfMemory::kOutOfMemoryText));
    } catch (...) {
        slot.Error = std::current_exception();
    }
    if (shared) {
        std::lock_guard lock(FMutex);
        if (--shared->PagesLeft == 0) FSharedFiles.erase(path);
    }
}

bool TPageJpegQueue::MakeKept(std::size_t index, TSlot& slot) const {
    const std::string& path = FPages[index].FileName;
    try {
        slot.Jpeg = KeptExportPicture(FPages[index]);
    } catch (const std::bad_alloc&) {
        slot.Error =
            std::make_exception_ptr(EExportPictureError(path, EOutOfMemory::kOutOfMemoryText));
    } catch (...) {
        slot.Error = std::current_exception();
    }
    return slot.Jpeg || slot.Error;
}

bool TPageJpegQueue::Fits(std::size_t cost) const {
    return FDecoding == 0 || FDecoding + cost <= FDecodeBudget;
}

void TPageJpegQueue::TWorkerMeter::Holding(std::size_t bytes) noexcept {
    bool fell = false;
    {
        std::lock_guard lock(FQueue.FMutex);
        fell = bytes < Counted;
        FQueue.FDecoding = FQueue.FDecoding - Counted + bytes;
        FQueue.FPeakDecoding = std::max(FQueue.FPeakDecoding, FQueue.FDecoding);
        Counted = bytes;
    }
    if (fell) FQueue.FRoom.notify_all();
}

void TPageJpegQueue::Publish(std::size_t index, TSlot& made) {
    {
        std::lock_guard lock(FMutex);
        if (made.Jpeg) FBytesAhead += BytesHeld(*made.Jpeg);
        FSlots[index].Jpeg = std::move(made.Jpeg);
        FSlots[index].Error = made.Error;
        FSlots[index].Ready = true;
    }
    FMade.notify_all();
    FRoom.notify_all();
}

void TPageJpegQueue::Work() {
    TWorkerMeter meter(*this);
    TJpegCoefficientMeter* const earlier = SetJpegCoefficientMeter(&meter);
    struct TRestore {
        TJpegCoefficientMeter* Meter;
        ~TRestore() { SetJpegCoefficientMeter(Meter); }
    } restore{earlier};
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
                           (FNext < FPages.size() && FNext < FTaken + FWindow &&
                            FBytesAhead < kBytesAhead);
                });
                if (FStopping) return;
                if (!FDeferred.empty() && Fits(FDeferred.front().second)) {
                    std::tie(index, cost) = FDeferred.front();
                    FDeferred.erase(FDeferred.begin());
                    break;
                }
                index = FNext++;
                lock.unlock();
                // A file kept as it is needs no decoding memory; one that cannot be kept is
                // decoded within the budget like any other.
                if (FKeepJpeg) {
                    TSlot kept;
                    if (MakeKept(index, kept)) {
                        Publish(index, kept);
                        lock.lock();
                        continue;
                    }
                }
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
            FPeakDecoding = std::max(FPeakDecoding, FDecoding);
            meter.Counted = cost;
        }
        TSlot made;
        Make(index, made, false);
        {
            std::lock_guard lock(FMutex);
            FDecoding -= meter.Counted;
            meter.Counted = 0;
        }
        Publish(index, made);
    }
}

std::unique_ptr<TJPEGImage> TPageJpegQueue::Take(std::size_t index,
                                                 const std::function<bool()>& stop) {
    TSlot& slot = FSlots.at(index);
    if (FWorkers.empty() && FKeepJpeg && FThreadCount > 1) {
        // No worker yet: a page kept as it is is made here; the first one that is not
        // starts the workers, from that page on.
        if (!MakeKept(index, slot)) {
            {
                std::lock_guard lock(FMutex);
                FNext = index;
            }
            StartWorkers();
            if (FWorkers.empty()) Make(index, slot, false);
        }
    } else if (FWorkers.empty()) {
        Make(index, slot, FKeepJpeg);
    }
    if (!FWorkers.empty()) {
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
        if (jpeg && !FWorkers.empty()) FBytesAhead -= BytesHeld(*jpeg);
    }
    FRoom.notify_all();
    if (error) std::rethrow_exception(error);
    return jpeg;
}
