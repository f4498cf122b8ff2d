// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "graphics/ReaderLimits.h"

// A read-only view of a picture file's bytes, read at given offsets or from a cursor that
// moves on, in little- or big-endian order. Every read is checked against the end of the
// data; a read outside it fails with EInvalidGraphic "<format> image is not valid
// (truncated)", so the readers built on it never touch memory outside the file. Where a
// format lets short records leave fields out, LEOrZero and PartOrEmpty read what is there
// without failing.
class TByteReader {
public:
    TByteReader(const std::uint8_t* data, std::size_t size, const char* format)
        : FData(data), FSize(data ? size : 0), FFormat(format) {}

    const std::uint8_t* Data() const { return FData; }
    std::size_t Size() const { return FSize; }
    const char* Format() const { return FFormat; }

    // Whether [offset, offset + count) lies inside, without overflow.
    bool Has(std::uint64_t offset, std::uint64_t count) const {
        return offset <= FSize && count <= FSize - offset;
    }
    // Whether count items of itemSize bytes each lie inside from offset, without overflow.
    bool HasArray(std::uint64_t offset, std::uint64_t count, std::uint64_t itemSize) const {
        return offset <= FSize && count <= (FSize - offset) / (itemSize ? itemSize : 1);
    }
    // count bytes at offset, all inside the data.
    const std::uint8_t* Bytes(std::uint64_t offset, std::uint64_t count) const {
        if (!Has(offset, count)) Fail("tronqué");
        return FData + offset;
    }
    // The bytes [offset, offset + count) as a reader of their own, for the same format.
    TByteReader Part(std::uint64_t offset, std::uint64_t count) const {
        return TByteReader(Bytes(offset, count), static_cast<std::size_t>(count), FFormat);
    }
    // The same part, or an empty reader when it does not lie wholly inside.
    TByteReader PartOrEmpty(std::uint64_t offset, std::uint64_t count) const {
        return Has(offset, count) ? Part(offset, count) : TByteReader(nullptr, 0, FFormat);
    }

    std::uint8_t U8(std::uint64_t offset) const { return *Bytes(offset, 1); }
    std::uint16_t U16(std::uint64_t offset, bool bigEndian) const {
        const std::uint8_t* p = Bytes(offset, 2);
        return bigEndian ? static_cast<std::uint16_t>(p[0] << 8 | p[1])
                         : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
    }
    std::uint32_t U32(std::uint64_t offset, bool bigEndian) const {
        const std::uint8_t* p = Bytes(offset, 4);
        return bigEndian ? std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 |
                               std::uint32_t(p[2]) << 8 | p[3]
                         : std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 |
                               std::uint32_t(p[1]) << 8 | p[0];
    }
    std::uint16_t U16LE(std::uint64_t offset) const { return U16(offset, false); }
    std::uint32_t U32LE(std::uint64_t offset) const { return U32(offset, false); }
    std::int32_t I32LE(std::uint64_t offset) const {
        return static_cast<std::int32_t>(U32LE(offset));
    }
    std::uint16_t U16BE(std::uint64_t offset) const { return U16(offset, true); }
    std::uint32_t U32BE(std::uint64_t offset) const { return U32(offset, true); }

    // A little-endian value of 1, 2 or 4 bytes (an integer, char16_t or float) at offset;
    // zero when it does not lie wholly inside.
    template <class T> T LEOrZero(std::uint64_t offset) const {
        static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
        if (!Has(offset, sizeof(T))) return T{};
        if constexpr (sizeof(T) == 1)
            return std::bit_cast<T>(FData[offset]);
        else if constexpr (sizeof(T) == 2)
            return std::bit_cast<T>(U16LE(offset));
        else
            return std::bit_cast<T>(U32LE(offset));
    }

    // The cursor: where the Next and Take reads start.
    std::size_t Pos() const { return FPos; }
    std::size_t Remaining() const { return FSize - FPos; }
    void Seek(std::uint64_t pos) {
        if (pos > FSize) Fail("tronqué");
        FPos = static_cast<std::size_t>(pos);
    }
    void Skip(std::uint64_t count) {
        if (count > Remaining()) Fail("tronqué");
        FPos += static_cast<std::size_t>(count);
    }
    // The next count bytes, which are then passed over.
    const std::uint8_t* Take(std::uint64_t count) {
        const std::uint8_t* p = Bytes(FPos, count);
        FPos += static_cast<std::size_t>(count);
        return p;
    }
    // The next count bytes as a reader of their own, passed over.
    TByteReader TakePart(std::uint64_t count) {
        TByteReader part = Part(FPos, count);
        FPos += static_cast<std::size_t>(count);
        return part;
    }
    bool StartsWith(const char* text, std::size_t length) const {
        return Remaining() >= length && std::memcmp(FData + FPos, text, length) == 0;
    }
    std::uint8_t Next8() { return *Take(1); }
    std::uint16_t Next16BE() { return Advance(U16BE(FPos), 2); }
    std::uint32_t Next32BE() { return Advance(U32BE(FPos), 4); }
    std::uint64_t Next64BE() {
        std::uint64_t high = Next32BE();
        return high << 32 | Next32BE();
    }
    std::uint16_t Next16LE() { return Advance(U16LE(FPos), 2); }
    std::uint32_t Next32LE() { return Advance(U32LE(FPos), 4); }
    std::int32_t NextI32LE() { return static_cast<std::int32_t>(Next32LE()); }

    // "<format> image is not valid (<fault>)".
    [[noreturn]] void Fail(const char* fault) const { FailPicture(FFormat, fault); }

private:
    template <class T> T Advance(T value, std::size_t count) {
        FPos += count;
        return value;
    }

    const std::uint8_t* FData;
    std::size_t FSize;
    const char* FFormat;
    std::size_t FPos = 0;
};
