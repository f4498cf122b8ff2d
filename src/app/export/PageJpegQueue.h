// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The pages of a multi-page export, read and re-encoded as JPEG on worker threads and
// handed over in list order. Workers run at most a window of pages ahead of the page
// taken last, so that memory holds one decoded picture per worker and a few encoded
// ones, whatever the length of the list. A progressive JPEG file needs all of its
// coefficients in memory while it is decoded (some 60 MiB for 20 megapixels): workers
// decode such files together only within a fixed budget, so that the peak stays the same
// whatever the number of processors.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/export/PageSource.h"
#include "graphics/JpegImage.h"

class TPageJpegQueue {
public:
    // threads < 1 takes one per processor the process may use; with one thread the pictures are
    // made on the calling thread, inside Take. With keepJpeg, JPEG files that can go into a
    // PDF as they are keep their own bytes (see MakeExportPicture).
    // decodeBudget bounds the coefficients of the progressive files decoded at once, whatever
    // the number of workers: four photographs of 20 megapixels; one file beyond it is
    // decoded alone.
    static constexpr std::size_t kDecodeBudget = std::size_t(240) << 20;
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

private:
    struct TSlot {
        std::unique_ptr<TJPEGImage> Jpeg;
        std::exception_ptr Error;
        bool Ready = false;
    };

    void Work();
    void Make(std::size_t index, TSlot& slot) const;
    // What decoding the page holds beyond a band of rows (see kDecodeBudget), from the
    // start of its file.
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
    bool FStopping = false;
    std::size_t FDecoding = 0; // the cost of the pictures being decoded
    // Pages put aside until decoding memory comes free, with their costs, in page order.
    std::vector<std::pair<std::size_t, std::size_t>> FDeferred;
    std::vector<std::thread> FWorkers;
};
