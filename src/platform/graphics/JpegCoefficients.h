// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The whole-picture coefficient arrays of a JPEG decoder (a progressive file holds every
// coefficient of the picture until its last scan is read), kept in mappings of their own
// instead of the library's pools. Large arrays sit in huge pages, which the system fills in
// a few hundred faults instead of tens of thousands; during the one output pass that follows
// the whole input, the rows the pass has left behind go back to the system as it moves down
// the picture, so that a decode holds less and less while its rows become pixels. What the
// decoder holds is told to the calling thread's meter (SetJpegCoefficientMeter).

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

class TJpegCoefficientStore {
public:
    TJpegCoefficientStore() = default;
    // Gives back the arrays that are still mapped.
    ~TJpegCoefficientStore();
    TJpegCoefficientStore(const TJpegCoefficientStore&) = delete;
    TJpegCoefficientStore& operator=(const TJpegCoefficientStore&) = delete;

    // Takes over the block arrays of the decoder (and its client_data), after
    // jpeg_create_decompress and before jpeg_start_decompress.
    void Attach(j_decompress_ptr cinfo);
    // jpeg_start_decompress has read the whole input (no buffered-image mode): the output
    // pass reads each array once more, top to bottom, and the rows it leaves go back.
    void StartLastPass() { FLastPass = true; }
    // The bytes mapped for the arrays now.
    std::size_t HeldBytes() const { return FHeld; }

private:
    // One block array: its rows one after the other in one mapping.
    struct TArray {
        JDIMENSION BlocksPerRow = 0;
        JDIMENSION Rows = 0;
        JBLOCKARRAY Table = nullptr; // the row pointers, in the decoder's image pool
        unsigned char* Map = nullptr;
        std::size_t MapSize = 0;
        std::size_t Granule = 0;  // what is given back at a time
        std::size_t Released = 0; // bytes from the start of Map given back
        JDIMENSION LiveFrom = 0;  // the rows below were given back
    };
    // As many arrays as a decoder may ask for at once (one per component); more go to the
    // library's own pools.
    static constexpr int kMaxArrays = 10;

    static TJpegCoefficientStore& Of(j_common_ptr cinfo);
    static jvirt_barray_ptr Request(j_common_ptr cinfo, int poolId, boolean preZero,
                                    JDIMENSION blocksPerRow, JDIMENSION rows, JDIMENSION maxAccess);
    static void Realize(j_common_ptr cinfo);
    static JBLOCKARRAY Access(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION startRow,
                              JDIMENSION rowCount, boolean writable);
    static void FreePool(j_common_ptr cinfo, int poolId);

    TArray* Find(jvirt_barray_ptr array);
    // Maps the array; false when the system has no memory for it.
    bool Map(j_common_ptr cinfo, TArray& array);
    void GiveBackRowsBefore(TArray& array, JDIMENSION row);
    void UnmapAll();
    void Tell(bool always);

    TArray FArrays[kMaxArrays];
    int FCount = 0;
    bool FLastPass = false;
    std::size_t FHeld = 0;
    std::size_t FTold = 0; // what the meter was last told
    decltype(jpeg_memory_mgr::request_virt_barray) FRequest = nullptr;
    decltype(jpeg_memory_mgr::realize_virt_arrays) FRealize = nullptr;
    decltype(jpeg_memory_mgr::access_virt_barray) FAccess = nullptr;
    decltype(jpeg_memory_mgr::free_pool) FFreePool = nullptr;
};
