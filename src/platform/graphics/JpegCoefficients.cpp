// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/JpegCoefficients.h"

#include <cstdint>
#include <jerror.h>
#include <sys/mman.h>
#include <unistd.h>

#include "graphics/JpegCodec.h"

// The library calls the methods below from its own frames, under the setjmp of the step
// that called it: they hold no object with a destructor, and report every failure through
// the library's error_exit.

namespace {

// The programs hold this code themselves (it is never loaded later as a library): the
// variable sits at a fixed place beside each thread, without asking the loader for it.
[[gnu::tls_model("initial-exec")]] thread_local TJpegCoefficientMeter* tMeter = nullptr;

// Arrays from this size are mapped in huge pages and given back by whole huge pages.
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kHugeFrom = 2 * kHugePage;
// The meter hears of every change of at least this much, and of the end.
constexpr std::size_t kTellStep = std::size_t(1) << 20;

std::size_t RoundUp(std::size_t value, std::size_t unit) {
    return (value + unit - 1) / unit * unit;
}

std::size_t RowBytes(JDIMENSION blocksPerRow) {
    return std::size_t(blocksPerRow) * sizeof(JBLOCK);
}

} // namespace

TJpegCoefficientMeter* SetJpegCoefficientMeter(TJpegCoefficientMeter* meter) {
    TJpegCoefficientMeter* previous = tMeter;
    tMeter = meter;
    return previous;
}

TJpegCoefficientStore::~TJpegCoefficientStore() {
    UnmapAll();
}

void TJpegCoefficientStore::Attach(j_decompress_ptr cinfo) {
    cinfo->client_data = this;
    jpeg_memory_mgr& mem = *cinfo->mem;
    FRequest = mem.request_virt_barray;
    FRealize = mem.realize_virt_arrays;
    FAccess = mem.access_virt_barray;
    FFreePool = mem.free_pool;
    mem.request_virt_barray = Request;
    mem.realize_virt_arrays = Realize;
    mem.access_virt_barray = Access;
    mem.free_pool = FreePool;
}

TJpegCoefficientStore& TJpegCoefficientStore::Of(j_common_ptr cinfo) {
    return *static_cast<TJpegCoefficientStore*>(cinfo->client_data);
}

TJpegCoefficientStore::TArray* TJpegCoefficientStore::Find(jvirt_barray_ptr array) {
    for (int i = 0; i < FCount; ++i)
        if (reinterpret_cast<jvirt_barray_ptr>(&FArrays[i]) == array) return &FArrays[i];
    return nullptr;
}

jvirt_barray_ptr TJpegCoefficientStore::Request(j_common_ptr cinfo, int poolId, boolean preZero,
                                                JDIMENSION blocksPerRow, JDIMENSION rows,
                                                JDIMENSION maxAccess) {
    TJpegCoefficientStore& store = Of(cinfo);
    // Fresh mappings read as zeros: every array is as if pre-zeroed.
    if (poolId != JPOOL_IMAGE || store.FCount == kMaxArrays || blocksPerRow == 0 || rows == 0)
        return store.FRequest(cinfo, poolId, preZero, blocksPerRow, rows, maxAccess);
    TArray& array = store.FArrays[store.FCount++];
    array = TArray{};
    array.BlocksPerRow = blocksPerRow;
    array.Rows = rows;
    return reinterpret_cast<jvirt_barray_ptr>(&array);
}

bool TJpegCoefficientStore::Map(j_common_ptr cinfo, TArray& array) {
    const std::size_t bytes = RowBytes(array.BlocksPerRow) * array.Rows;
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* start = MAP_FAILED;
    array.MapSize = RoundUp(bytes, page);
    if (bytes >= kHugeFrom) {
        // Aligned on a huge page: a larger mapping, trimmed at both ends. The end that does
        // not fill a huge page takes ordinary ones.
        const std::size_t mapped = array.MapSize + kHugePage;
        start = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (start == MAP_FAILED) return false;
        auto* raw = static_cast<unsigned char*>(start);
        const std::size_t lead = RoundUp(reinterpret_cast<std::uintptr_t>(raw), kHugePage) -
                                 reinterpret_cast<std::uintptr_t>(raw);
        if (lead) munmap(raw, lead);
        munmap(raw + lead + array.MapSize, mapped - lead - array.MapSize);
        array.Map = raw + lead;
        array.Granule = kHugePage;
        // Where the system does not make huge pages, ordinary ones serve.
        madvise(array.Map, array.MapSize, MADV_HUGEPAGE);
    } else {
        start = mmap(nullptr, array.MapSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                     -1, 0);
        if (start == MAP_FAILED) return false;
        array.Map = static_cast<unsigned char*>(start);
        array.Granule = page;
    }
    array.Table = static_cast<JBLOCKARRAY>(
        cinfo->mem->alloc_small(cinfo, JPOOL_IMAGE, sizeof(JBLOCKROW) * array.Rows));
    const std::size_t rowBytes = RowBytes(array.BlocksPerRow);
    for (JDIMENSION r = 0; r < array.Rows; ++r)
        array.Table[r] = reinterpret_cast<JBLOCKROW>(array.Map + rowBytes * r);
    FHeld += array.MapSize;
    return true;
}

void TJpegCoefficientStore::Realize(j_common_ptr cinfo) {
    TJpegCoefficientStore& store = Of(cinfo);
    store.FRealize(cinfo); // the library's own arrays, if any
    // The library refuses arrays beyond its limit (it would need a backing store).
    std::size_t total = 0;
    for (int i = 0; i < store.FCount; ++i)
        total += RowBytes(store.FArrays[i].BlocksPerRow) * store.FArrays[i].Rows;
    const long limit = cinfo->mem->max_memory_to_use;
    if (limit > 0 && total > static_cast<std::size_t>(limit)) ERREXIT(cinfo, JERR_NO_BACKING_STORE);
    for (int i = 0; i < store.FCount; ++i) {
        TArray& array = store.FArrays[i];
        if (array.Map) continue;
        if (!store.Map(cinfo, array)) {
            store.UnmapAll();
            ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 4);
        }
    }
    if (store.FHeld) store.Tell(true);
}

JBLOCKARRAY TJpegCoefficientStore::Access(j_common_ptr cinfo, jvirt_barray_ptr ptr,
                                          JDIMENSION startRow, JDIMENSION rowCount,
                                          boolean writable) {
    TJpegCoefficientStore& store = Of(cinfo);
    TArray* array = store.Find(ptr);
    if (!array) return store.FAccess(cinfo, ptr, startRow, rowCount, writable);
    // Rows given back are never asked for again: the last pass moves down the picture.
    if (!array->Map || startRow < array->LiveFrom || rowCount > array->Rows ||
        startRow > array->Rows - rowCount)
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    if (store.FLastPass && !writable && startRow > array->LiveFrom)
        store.GiveBackRowsBefore(*array, startRow);
    return array->Table + startRow;
}

void TJpegCoefficientStore::GiveBackRowsBefore(TArray& array, JDIMENSION row) {
    array.LiveFrom = row;
    const std::size_t end = RowBytes(array.BlocksPerRow) * row / array.Granule * array.Granule;
    if (end <= array.Released) return;
    madvise(array.Map + array.Released, end - array.Released, MADV_DONTNEED);
    FHeld -= end - array.Released;
    array.Released = end;
    Tell(false);
}

void TJpegCoefficientStore::FreePool(j_common_ptr cinfo, int poolId) {
    TJpegCoefficientStore& store = Of(cinfo);
    if (poolId == JPOOL_IMAGE) {
        store.UnmapAll();
        store.FLastPass = false;
    }
    store.FFreePool(cinfo, poolId);
}

void TJpegCoefficientStore::UnmapAll() {
    for (int i = 0; i < FCount; ++i)
        if (FArrays[i].Map) munmap(FArrays[i].Map, FArrays[i].MapSize);
    const bool held = FHeld != 0 || FTold != 0;
    FCount = 0;
    FHeld = 0;
    if (held) Tell(true);
}

void TJpegCoefficientStore::Tell(bool always) {
    if (!tMeter) return;
    if (!always && FTold - FHeld < kTellStep && FHeld != 0) return;
    FTold = FHeld;
    tMeter->Holding(FHeld);
}
