// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The pages of a multi-page export, read and re-encoded as JPEG on worker threads and
// handed over in list order. Workers run at most a window of pages ahead of the page
// taken last (and of encoded bytes not taken), so that memory holds one decoded picture
// per worker and a few encoded ones, whatever the length of the list. A progressive JPEG
// file needs all of its coefficients in memory while it is decoded (some 60 MiB for 20
// megapixels), less and less once its rows become pixels: workers decode such files
// together only within a fixed budget, counting what each decode holds as it goes, so
// that the peak stays the same whatever the number of processors. A page put aside for
// want of that memory lets its worker make later pages meanwhile. The pages of one
// multi-page file share its content, read once.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/export/PageSource.h"
#include "graphics/JpegCodec.h"
#include "graphics/JpegImage.h"

class TPageJpegQueue {
public:
    // threads < 1 takes one per processor the process may use; with one thread the pictures are
    // made on the calling thread, inside Take. With keepJpeg, JPEG files that can go into a
    // PDF as they are keep their own bytes (see MakeExportPicture).
    // decodeBudget bounds the coefficients of the progressive files decoded at once, whatever
    // the number of workers: four photographs of 20 megapixels at first, more as their rows
    // are turned into pixels and given back; one file beyond it is decoded alone.
    static constexpr std::size_t kDecodeBudget = std::size_t(248) << 20;
    TPageJpegQueue(TPageSources pages, int quality, int threads, bool keepJpeg = false,
                   std::size_t decodeBudget = kDecodeBudget);
    // Stops the workers after the picture each one is making.
    ~TPageJpegQueue();
    TPageJpegQueue(const TPageJpegQueue&) = delete;
    TPageJpegQueue& operator=(const TPageJpegQueue&) = delete;

    // The JPEG picture of entry index (taken once each, in order from 0), holding only its
    // encoded bytes. Waits for it, asking stop every 50 ms; when stop answers true, returns
    // nullptr. A picture that could not be read throws EExportPictureError naming the file.
    std::unique_ptr<TJPEGImage> Take(std::size_t index, const std::function<bool()>& stop);

    int ThreadCount() const { return FThreadCount; }
    // The most that the decodes under way counted against the budget at once so far.
    std::size_t PeakDecoding();

    // Stops the workers after the picture each one is making, as the destructor does; Take
    // must not be called after it.
    void Stop();
    // What became of an entry not taken: made by a worker (fine or failed) or not made.
    enum class TOutcome { NotMade, Made, Failed };
    TOutcome Outcome(std::size_t index);

private:
    struct TSlot {
        std::unique_ptr<TJPEGImage> Jpeg;
        std::exception_ptr Error;
        bool Ready = false;
    };

    // What one worker's decode counts against the budget: the estimate of its file until
    // the decoder tells what it holds, then that (less and less as the decode ends).
    class TWorkerMeter final : public TJpegCoefficientMeter {
    public:
        explicit TWorkerMeter(TPageJpegQueue& queue) : FQueue(queue) {}
        void Holding(std::size_t bytes) noexcept override;
        std::size_t Counted = 0; // under the queue's lock

    private:
        TPageJpegQueue& FQueue;
    };

    // Starts FThreadCount workers, or as many as the system allows; none leaves the count at 1.
    void StartWorkers();
    void Work();
    // The content of a file that several pages come from, read once by the first worker
    // that needs it and let go after its last page is made.
    struct TSharedFile {
        std::mutex Mutex;
        bool Read = false;
        std::vector<std::uint8_t> Bytes;
        std::size_t PagesLeft = 0; // under the queue's lock
    };

    // The page's picture or error into the slot, its JPEG file kept as it is where it can
    // be with keepJpeg.
    void Make(std::size_t index, TSlot& slot, bool keepJpeg);
    // The page's JPEG file kept as it is, or the error of trying; false, the slot empty,
    // when it cannot be kept.
    bool MakeKept(std::size_t index, TSlot& slot) const;
    // Hands the slot's outcome over to Take.
    void Publish(std::size_t index, TSlot& made);
    // What decoding the page holds beyond a band of rows (see kDecodeBudget), from the
    // start of its file: the estimate that stands until the decoder tells what it holds.
    std::size_t DecodeCost(const TPageSource& page) const;
    // Whether a page of that cost may be decoded now (under the lock).
    bool Fits(std::size_t cost) const;

    const TPageSources FPages;
    const int FQuality;
    const bool FKeepJpeg;
    const std::size_t FDecodeBudget;
    int FThreadCount = 1;
    std::size_t FWindow = 1;
    std::vector<TSlot> FSlots;
    std::mutex FMutex;
    std::condition_variable FMade; // a slot became ready
    std::condition_variable FRoom; // the window moved, memory came free, or stop
    std::size_t FNext = 0;         // the next entry a worker starts
    std::size_t FTaken = 0;        // entries handed over
    std::size_t FBytesAhead = 0;   // the encoded bytes of the pages made and not taken
    bool FStopping = false;
    std::size_t FDecoding = 0; // what the pictures being decoded count, see TWorkerMeter
    std::size_t FPeakDecoding = 0;
    // Pages put aside until decoding memory comes free, with their costs, in page order.
    std::vector<std::pair<std::size_t, std::size_t>> FDeferred;
    std::map<std::string, std::shared_ptr<TSharedFile>> FSharedFiles;
    std::vector<std::thread> FWorkers;
};
