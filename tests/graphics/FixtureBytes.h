// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A byte builder for the pictures the reader tests write by hand.

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

// Each writer appends to Data and returns the builder itself, so calls can be chained in file
// order.
struct TBytes {
    std::vector<std::uint8_t> Data;
    TBytes& U8(unsigned v) {
        Data.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    // Bits above the sixteenth are dropped: 0x1234 gives 34 12, and so does 0x51234.
    TBytes& U16LE(unsigned v) { return U8(v & 0xff).U8(v >> 8 & 0xff); }
    TBytes& U32LE(std::uint32_t v) { return U16LE(v & 0xffff).U16LE(v >> 16); }
    TBytes& U16BE(unsigned v) { return U8(v >> 8 & 0xff).U8(v & 0xff); }
    // The halves go out high first, each high byte first, so 0x01020304 gives 01 02 03 04.
    TBytes& U32BE(std::uint32_t v) { return U16BE(v >> 16).U16BE(v & 0xffff); }
    TBytes& Text(const std::string& s) {
        Data.insert(Data.end(), s.begin(), s.end());
        return *this;
    }
    TBytes& Fill(std::size_t n, unsigned v) {
        Data.insert(Data.end(), n, static_cast<std::uint8_t>(v));
        return *this;
    }
    TBytes& Append(const std::vector<std::uint8_t>& more) {
        Data.insert(Data.end(), more.begin(), more.end());
        return *this;
    }
    std::size_t Size() const { return Data.size(); }
};

} // namespace fixture
