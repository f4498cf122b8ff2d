// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Bounded little-endian access to the bytes of one record. Metafile data is never read
// through casts: records and the structures in them need not be aligned.
namespace metafile {

static_assert(std::endian::native == std::endian::little, "metafile records are little-endian");

class TBytes {
public:
    TBytes() = default;
    TBytes(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}

    const std::uint8_t* Data() const { return FData; }
    std::size_t Size() const { return FSize; }

    // Whether [offset, offset + length) lies inside, without overflow.
    bool Has(std::size_t offset, std::size_t length) const {
        return offset <= FSize && length <= FSize - offset;
    }
    // Whether count elements of elemSize bytes fit from offset.
    bool HasArray(std::size_t offset, std::uint64_t count, std::size_t elemSize) const {
        if (offset > FSize) return false;
        return count <= (FSize - offset) / (elemSize ? elemSize : 1);
    }

    // Copies a trivially copyable value at offset; false (and value untouched) when it
    // does not fit.
    template <class T> bool Read(std::size_t offset, T& value) const {
        static_assert(std::is_trivially_copyable_v<T>);
        if (!Has(offset, sizeof(T))) return false;
        std::memcpy(&value, FData + offset, sizeof(T));
        return true;
    }
    // A value at offset known to fit (callers check with Has first).
    template <class T> T At(std::size_t offset) const {
        T value{};
        Read(offset, value);
        return value;
    }

    // The bytes from offset, length long; empty when they do not fit.
    TBytes Slice(std::size_t offset, std::size_t length) const {
        if (!Has(offset, length)) return {};
        return TBytes(FData + offset, length);
    }

private:
    const std::uint8_t* FData = nullptr;
    std::size_t FSize = 0;
};

} // namespace metafile
