// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/JpegMarkers.h"

#include <algorithm>
#include <cstring>

#include "graphics/ByteReader.h"

namespace {

bool IsFrameMarker(std::uint8_t marker) {
    // SOF0..SOF15 without DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers without a length: SOI, EOI, RST0..RST7 and TEM.
bool StandsAlone(std::uint8_t marker) {
    return marker == 0xD8 || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01;
}

// A marker segment: its marker, and its payload after the two length bytes.
struct TSegment {
    std::uint8_t Marker = 0;
    std::size_t Payload = 0;
    std::size_t PayloadSize = 0;
};

// The segments from the start of the file up to and including the first scan header.
// Calls visit(segment) for each; stops when visit answers false. False when the headers
// end early or are not marker segments; cutShort, when given, tells the first from the
// second: the data ended before the headers did.
template <class TVisit>
bool WalkHeaders(const std::uint8_t* data, std::size_t size, TVisit&& visit,
                 bool* cutShort = nullptr) {
    if (cutShort) *cutShort = false;
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    std::size_t pos = 2;
    const auto ended = [cutShort] {
        if (cutShort) *cutShort = true;
        return false;
    };
    while (pos + 2 <= size) {
        if (data[pos] != 0xFF) return false;
        const std::uint8_t marker = data[pos + 1];
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        if (StandsAlone(marker)) {
            if (marker == 0xD9) return false; // the end before any scan
            pos += 2;
            continue;
        }
        if (pos + 4 > size) return ended();
        const std::size_t length = static_cast<std::size_t>(data[pos + 2]) << 8 | data[pos + 3];
        if (length < 2) return false;
        if (length > size - pos - 2) return ended();
        const TSegment segment{marker, pos + 4, length - 2};
        if (!visit(segment)) return true;
        if (marker == 0xDA) return true;
        pos += 2 + length;
    }
    return ended();
}

// Whether an end-of-picture marker follows from the offset: within entropy-coded data a
// 0xFF byte is always followed by 0x00 or a restart marker, so the first FF D9 is the end.
bool HasEndOfPicture(const std::uint8_t* data, std::size_t size, std::size_t from) {
    while (from + 1 < size) {
        const void* found = std::memchr(data + from, 0xFF, size - from - 1);
        if (!found) return false;
        const std::size_t at =
            static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - data);
        if (data[at + 1] == 0xD9) return true;
        from = at + 1;
    }
    return false;
}

} // namespace

std::size_t JpegKeepableScanStart(const std::uint8_t* data, std::size_t size) {
    bool frameFine = false;
    bool frameSeen = false;
    std::size_t scanEnd = 0;
    bool cutShort = false;
    const bool walked = WalkHeaders(
        data, size,
        [&](const TSegment& s) {
            if (IsFrameMarker(s.Marker)) {
                if (frameSeen) return false; // a second frame: hierarchical
                frameSeen = true;
                const std::uint8_t* f = data + s.Payload;
                if (s.PayloadSize < 6) return false;
                const int precision = f[0];
                const int height = f[1] << 8 | f[2];
                const int width = f[3] << 8 | f[4];
                const int components = f[5];
                frameFine = (s.Marker == 0xC0 || s.Marker == 0xC1 || s.Marker == 0xC2) &&
                            precision == 8 && height > 0 && width > 0 &&
                            (components == 1 || components == 3 || components == 4) &&
                            s.PayloadSize >= 6 + 3 * static_cast<std::size_t>(components);
                return frameFine;
            }
            if (s.Marker == 0xDA) scanEnd = s.Payload + s.PayloadSize;
            return true;
        },
        &cutShort);
    if (!walked && cutShort) return kMoreHeaders;
    return walked && frameFine ? scanEnd : 0;
}

bool JpegKeepableAsIs(const std::uint8_t* data, std::size_t size) {
    const std::size_t scanStart = JpegKeepableScanStart(data, size);
    return scanStart != kMoreHeaders && scanStart > 0 && HasEndOfPicture(data, size, scanStart);
}

TJpegPart ExifThumbnail(const std::uint8_t* data, std::size_t size) {
    TJpegPart exif;
    WalkHeaders(data, size, [&](const TSegment& s) {
        if (s.Marker == 0xE1 && s.PayloadSize >= 14 &&
            std::memcmp(data + s.Payload, "Exif\0\0", 6) == 0) {
            exif = {s.Payload + 6, s.PayloadSize - 6};
            return false;
        }
        return !IsFrameMarker(s.Marker); // EXIF comes before the frame
    });
    if (exif.Size == 0) return {};
    // A damaged block has no preview: the reader's failure is caught here.
    try {
        const TByteReader tiff(data + exif.Offset, exif.Size, "EXIF");
        const bool bigEndian = tiff.U8(0) == 'M' && tiff.U8(1) == 'M';
        if (!bigEndian && !(tiff.U8(0) == 'I' && tiff.U8(1) == 'I')) return {};
        if (tiff.U16(2, bigEndian) != 42) return {};
        const std::uint64_t first = tiff.U32(4, bigEndian);
        const std::uint64_t second =
            tiff.U32(first + 2 + 12 * std::uint64_t(tiff.U16(first, bigEndian)), bigEndian);
        if (second == 0) return {};
        const unsigned count = tiff.U16(second, bigEndian);
        std::uint64_t offset = 0, length = 0;
        for (unsigned i = 0; i < count; ++i) {
            const std::uint64_t entry = second + 2 + 12 * std::uint64_t(i);
            const unsigned tag = tiff.U16(entry, bigEndian);
            if (tag == 0x0201) offset = tiff.U32(entry + 8, bigEndian);
            if (tag == 0x0202) length = tiff.U32(entry + 8, bigEndian);
        }
        if (length < 4 || !tiff.Has(offset, length)) return {};
        const std::uint8_t* start = tiff.Bytes(offset, 2);
        if (start[0] != 0xFF || start[1] != 0xD8) return {};
        return {exif.Offset + static_cast<std::size_t>(offset), static_cast<std::size_t>(length)};
    } catch (const EInvalidGraphic&) {
    }
    return {};
}

std::size_t JpegProgressiveCoefficientBytes(const std::uint8_t* data, std::size_t size) {
    std::size_t bytes = 0;
    WalkHeaders(data, size, [&](const TSegment& s) {
        if (!IsFrameMarker(s.Marker)) return true;
        // SOF2, SOF6, SOF10 and SOF14 are the progressive frames.
        const bool progressive = (s.Marker & 0x03) == 0x02;
        const std::uint8_t* f = data + s.Payload;
        const std::size_t components = s.PayloadSize >= 6 ? f[5] : 0;
        if (!progressive || s.PayloadSize < 6 + 3 * components) return false;
        const std::size_t height = std::size_t(f[1]) << 8 | f[2];
        const std::size_t width = std::size_t(f[3]) << 8 | f[4];
        int hMax = 1, vMax = 1;
        for (std::size_t c = 0; c < components; ++c) {
            hMax = std::max(hMax, f[7 + 3 * c] >> 4);
            vMax = std::max(vMax, f[7 + 3 * c] & 15);
        }
        for (std::size_t c = 0; c < components; ++c) {
            const std::size_t h = std::max(1, f[7 + 3 * c] >> 4);
            const std::size_t v = std::max(1, f[7 + 3 * c] & 15);
            // Blocks of whole MCUs, as the decoder allocates them.
            const std::size_t columns = (width * h + 8 * hMax - 1) / (8 * hMax) + h;
            const std::size_t rows = (height * v + 8 * vMax - 1) / (8 * vMax) + v;
            bytes += columns * rows * 64 * 2;
        }
        return false;
    });
    return bytes;
}
