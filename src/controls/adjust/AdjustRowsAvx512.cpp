// SPDX-License-Identifier: GPL-2.0-or-later
// The adjustment pass with AVX-512 byte permutes, compiled for that instruction set alone
// and chosen at run time. Stage 1 is made of the plan's 256-entry tables, each looked up 64
// bytes at a time by two two-register permutes and a select on the top bit; blocks of 64
// pixels are split into planes and merged back by permutes; stage 2 works on the planes in
// 16-bit lanes.
#include "controls/adjust/AdjustPlan.h"

#include <cstdint>

#include "controls/adjust/GreyLevel.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#define LUMIVEL_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi")))
#define LUMIVEL_AVX512_INLINE                                                                      \
    __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi"), always_inline)) inline

namespace {

// Permute indices between 192 bytes of blue-green-red pixels (three vectors) and three
// planes of 64 bytes. A two-register permute reaches 128 bytes, so the bytes of the third
// vector (or plane) come in by a masked one-register permute.
struct TPermutes {
    std::uint8_t Split[3][64];     // plane k's bytes from vectors 0 and 1
    std::uint8_t SplitLast[3][64]; // plane k's bytes from vector 2
    std::uint8_t Merge[3][64];     // vector j's bytes from planes 0 and 1
    std::uint8_t MergeLast[3][64]; // vector j's bytes from plane 2
    std::uint8_t Spread[3][64];    // vector j from one plane copied into all three channels
    std::uint64_t SplitMask[3], MergeMask[3];
};

constexpr TPermutes MakePermutes() {
    TPermutes p{};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 64; ++i) {
            int from = 3 * i + k;
            if (from < 128) {
                p.Split[k][i] = static_cast<std::uint8_t>(from);
            } else {
                p.SplitLast[k][i] = static_cast<std::uint8_t>(from - 128);
                p.SplitMask[k] |= std::uint64_t{1} << i;
            }
        }
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 64; ++i) {
            int out = 64 * j + i, plane = out % 3, at = out / 3;
            if (plane < 2) {
                p.Merge[j][i] = static_cast<std::uint8_t>(64 * plane + at);
            } else {
                p.MergeLast[j][i] = static_cast<std::uint8_t>(at);
                p.MergeMask[j] |= std::uint64_t{1} << i;
            }
            p.Spread[j][i] = static_cast<std::uint8_t>(at);
        }
    return p;
}

constexpr TPermutes kPermutes = MakePermutes();

LUMIVEL_AVX512_INLINE __m512i Bytes(const std::uint8_t* bytes) {
    return _mm512_loadu_si512(bytes);
}

// The 256-entry table in four registers.
struct TTable {
    __m512i Part[4];
};

LUMIVEL_AVX512_INLINE TTable LoadTable(const std::uint8_t* lut) {
    return {{Bytes(lut), Bytes(lut + 64), Bytes(lut + 128), Bytes(lut + 192)}};
}

LUMIVEL_AVX512_INLINE __m512i LookUp(const TTable& t, __m512i c) {
    __m512i low = _mm512_permutex2var_epi8(t.Part[0], c, t.Part[1]);
    __m512i high = _mm512_permutex2var_epi8(t.Part[2], c, t.Part[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(c), low, high);
}

// Stores are plain, or streamed past the caches to 64-byte aligned addresses.
template <bool kStream> LUMIVEL_AVX512_INLINE void Store(std::uint8_t* at, __m512i v) {
    if constexpr (kStream)
        _mm512_stream_si512(reinterpret_cast<__m512i*>(at), v);
    else
        _mm512_storeu_si512(at, v);
}

// The byte masks of a block of `bytes` (at most 192) bytes, one per vector.
struct TBlockMasks {
    __mmask64 Part[3];
};

LUMIVEL_AVX512_INLINE __mmask64 FirstBytes(int count) {
    return count >= 64 ? ~__mmask64{0} : count <= 0 ? 0 : (__mmask64{1} << count) - 1;
}

LUMIVEL_AVX512_INLINE TBlockMasks MasksOf(int bytes) {
    return {{FirstBytes(bytes), FirstBytes(bytes - 64), FirstBytes(bytes - 128)}};
}

// Stage 2 constants.
struct TMixing {
    __m512i Whole, RestMagic, Flip;
    bool Multiply, One, Rest;
    const std::uint8_t* Ties;
};

LUMIVEL_AVX512_INLINE TMixing MakeMixing(const TAdjustPlan& plan) {
    TMixing m;
    m.Whole = _mm512_set1_epi16(plan.SaturationWhole);
    m.RestMagic = _mm512_set1_epi16(static_cast<short>(plan.SaturationRestMagic));
    m.Flip = _mm512_set1_epi8(plan.Invert ? -1 : 0);
    m.Multiply = plan.SaturationWhole > 1;
    m.One = plan.SaturationWhole == 1;
    m.Rest = plan.SaturationRest != 0;
    m.Ties = plan.GreyTies;
    return m;
}

// Saturation of 32 values of one channel with their pixels' means m:
// m + sign(v − m) × (q × |v − m| + (r × |v − m|) div 255), where q × 255 + r = S + 255 and
// (r × a) div 255 is the high half of a × ceil(r × 65536 / 255), exact for a <= 170.
LUMIVEL_AVX512_INLINE __m512i Saturate(__m512i v, __m512i m, const TMixing& mix) {
    const __mmask32 below = _mm512_cmplt_epu16_mask(v, m);
    const __m512i a = _mm512_abs_epi16(_mm512_sub_epi16(v, m));
    __m512i x = mix.Multiply ? _mm512_mullo_epi16(a, mix.Whole)
                : mix.One    ? a
                             : _mm512_setzero_si512();
    if (mix.Rest) x = _mm512_add_epi16(x, _mm512_mulhi_epu16(a, mix.RestMagic));
    x = _mm512_mask_sub_epi16(x, below, _mm512_setzero_si512(), x);
    return _mm512_add_epi16(x, m);
}

// Grey levels of 32 pixels: (30r + 59g + 11b + 50) div 100, one lower where the exact sum
// is a half that the extended arithmetic rounds down.
LUMIVEL_AVX512_INLINE __m512i Grey(__m512i r, __m512i g, __m512i b, const std::uint8_t* ties) {
    __m512i s50 = _mm512_add_epi16(
        _mm512_add_epi16(_mm512_mullo_epi16(r, _mm512_set1_epi16(30)),
                         _mm512_mullo_epi16(g, _mm512_set1_epi16(59))),
        _mm512_add_epi16(_mm512_mullo_epi16(b, _mm512_set1_epi16(11)), _mm512_set1_epi16(50)));
    // s50 <= 25550, where (s50 × 20972) >> 21 is s50 div 100.
    __m512i y = _mm512_srli_epi16(_mm512_mulhi_epu16(s50, _mm512_set1_epi16(20972)), 5);
    __mmask32 tie = _mm512_cmpeq_epi16_mask(_mm512_mullo_epi16(y, _mm512_set1_epi16(100)), s50);
    if (tie == 0) return y;
    alignas(64) std::uint16_t level[32], red[32], green[32], blue[32];
    _mm512_store_si512(level, y);
    _mm512_store_si512(red, r);
    _mm512_store_si512(green, g);
    _mm512_store_si512(blue, b);
    for (std::uint32_t left = tie; left != 0; left &= left - 1) {
        const int i = __builtin_ctz(left);
        level[i] =
            static_cast<std::uint16_t>(level[i] - GreyTieDrop(ties, red[i], green[i], blue[i]));
    }
    return _mm512_load_si512(level);
}

// Stage 1 on 64 channel values c with their noise bytes n. Without noise it is the plan's
// table; with noise, the clamped c + t + l + k + brightness + n is
// (max(sum, 0) + n, saturated) − max(−sum, 0), saturated, since one of the two is 0, and
// the finishing table follows.
template <bool kNoise> struct TStage1 { TTable First, Below, Finish; };

template <bool kNoise> LUMIVEL_AVX512_INLINE TStage1<kNoise> MakeStage1(const TAdjustPlan& plan) {
    TStage1<kNoise> s;
    if constexpr (kNoise) {
        s.First = LoadTable(plan.TermAbove);
        s.Below = LoadTable(plan.TermBelow);
        s.Finish = LoadTable(plan.Finish);
    } else {
        s.First = LoadTable(plan.Lut);
    }
    return s;
}

template <bool kNoise>
LUMIVEL_AVX512_INLINE __m512i Stage1(const TStage1<kNoise>& s, __m512i c, __m512i n) {
    if constexpr (kNoise)
        return LookUp(s.Finish, _mm512_subs_epu8(_mm512_adds_epu8(LookUp(s.First, c), n),
                                                 LookUp(s.Below, c)));
    else
        return LookUp(s.First, c);
}

// Stage 1 on the `count` bytes at `at` (at most 64; whole vectors only when kWhole).
template <bool kNoise, bool kStream, bool kWhole>
LUMIVEL_AVX512_INLINE void ChannelBytes(const std::uint8_t* base, const std::uint8_t* noise,
                                        std::uint8_t* dest, int at, int count,
                                        const TStage1<kNoise>& s1) {
    if constexpr (kWhole) {
        const __m512i n = kNoise ? Bytes(noise + at) : _mm512_setzero_si512();
        Store<kStream>(dest + at, Stage1(s1, Bytes(base + at), n));
    } else {
        const __mmask64 mask = FirstBytes(count);
        const __m512i n =
            kNoise ? _mm512_maskz_loadu_epi8(mask, noise + at) : _mm512_setzero_si512();
        _mm512_mask_storeu_epi8(dest + at, mask,
                                Stage1(s1, _mm512_maskz_loadu_epi8(mask, base + at), n));
    }
}

// Stage 1 only, byte by byte, 64 bytes at a time.
template <bool kNoise, bool kStream>
LUMIVEL_AVX512 void ChannelRow(const std::uint8_t* base, const std::uint8_t* noise,
                               std::uint8_t* dest, int width, const TAdjustPlan& plan) {
    const TStage1<kNoise> s1 = MakeStage1<kNoise>(plan);
    const int bytes = 3 * width;
    int i = 0;
    if constexpr (kStream) {
        // Up to the first 64-byte boundary of the destination with a masked store.
        const int head =
            static_cast<int>((64 - (reinterpret_cast<std::uintptr_t>(dest) & 63)) & 63);
        i = head < bytes ? head : bytes;
        ChannelBytes<kNoise, false, false>(base, noise, dest, 0, i, s1);
    }
    for (; i + 128 <= bytes; i += 128) {
        ChannelBytes<kNoise, kStream, true>(base, noise, dest, i, 64, s1);
        ChannelBytes<kNoise, kStream, true>(base, noise, dest, i + 64, 64, s1);
    }
    for (; i < bytes; i += 64)
        ChannelBytes<kNoise, false, false>(base, noise, dest, i, bytes - i, s1);
    if constexpr (kStream) _mm_sfence();
}

LUMIVEL_AVX512_INLINE void Split(const __m512i v[3], __m512i planes[3]) {
    const TPermutes& p = kPermutes;
    for (int k = 0; k < 3; ++k)
        planes[k] =
            _mm512_mask_permutexvar_epi8(_mm512_permutex2var_epi8(v[0], Bytes(p.Split[k]), v[1]),
                                         p.SplitMask[k], Bytes(p.SplitLast[k]), v[2]);
}

// 64 pixels as three planes: from three whole vectors, or the first `bytes` bytes only.
template <bool kWhole>
LUMIVEL_AVX512_INLINE void LoadPlanes(const std::uint8_t* at, const TBlockMasks& masks,
                                      __m512i planes[3]) {
    __m512i v[3];
    for (int j = 0; j < 3; ++j)
        v[j] = kWhole ? Bytes(at + 64 * j) : _mm512_maskz_loadu_epi8(masks.Part[j], at + 64 * j);
    Split(v, planes);
}

struct TRowConstants {
    __m512i SolarizeAbove;
    TMixing Mix;
};

// Both stages on one block of up to 64 pixels, in planes.
template <TMix kMix, bool kSolarize, bool kNoise, bool kStream, bool kWhole>
LUMIVEL_AVX512_INLINE void PlanesBlock(const std::uint8_t* base, const std::uint8_t* noise,
                                       std::uint8_t* dest, int pixels, const TStage1<kNoise>& s1,
                                       const TRowConstants& constants) {
    const TPermutes& p = kPermutes;
    const TMixing& mix = constants.Mix;
    const TBlockMasks masks = MasksOf(kWhole ? 192 : 3 * pixels);
    __m512i planes[3];
    LoadPlanes<kWhole>(base, masks, planes);
    const __m512i zero = _mm512_setzero_si512();
    if constexpr (kSolarize) {
        // All three channels of a pixel flip when r + g + b >= the plan's sum.
        __m512i low = _mm512_add_epi16(_mm512_add_epi16(_mm512_unpacklo_epi8(planes[0], zero),
                                                        _mm512_unpacklo_epi8(planes[1], zero)),
                                       _mm512_unpacklo_epi8(planes[2], zero));
        __m512i high = _mm512_add_epi16(_mm512_add_epi16(_mm512_unpackhi_epi8(planes[0], zero),
                                                         _mm512_unpackhi_epi8(planes[1], zero)),
                                        _mm512_unpackhi_epi8(planes[2], zero));
        const __m512i k255 = _mm512_set1_epi16(255);
        __m512i flip = _mm512_packus_epi16(
            _mm512_maskz_mov_epi16(_mm512_cmpgt_epi16_mask(low, constants.SolarizeAbove), k255),
            _mm512_maskz_mov_epi16(_mm512_cmpgt_epi16_mask(high, constants.SolarizeAbove), k255));
        for (int k = 0; k < 3; ++k)
            planes[k] = _mm512_xor_si512(planes[k], flip);
    }
    __m512i grain[3] = {zero, zero, zero};
    if constexpr (kNoise) LoadPlanes<kWhole>(noise, masks, grain);
    for (int k = 0; k < 3; ++k)
        planes[k] = Stage1(s1, planes[k], grain[k]);

    __m512i out[3];
    if constexpr (kMix == TMix::Grey) {
        __m512i ylo =
            Grey(_mm512_unpacklo_epi8(planes[2], zero), _mm512_unpacklo_epi8(planes[1], zero),
                 _mm512_unpacklo_epi8(planes[0], zero), mix.Ties);
        __m512i yhi =
            Grey(_mm512_unpackhi_epi8(planes[2], zero), _mm512_unpackhi_epi8(planes[1], zero),
                 _mm512_unpackhi_epi8(planes[0], zero), mix.Ties);
        __m512i y = _mm512_xor_si512(_mm512_packus_epi16(ylo, yhi), mix.Flip);
        // The all-ones mask stands for no mask: the plain form trips a warning in the
        // compiler's own header.
        for (int j = 0; j < 3; ++j)
            out[j] = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, Bytes(p.Spread[j]), y);
    } else {
        if constexpr (kMix == TMix::Saturation) {
            __m512i lo[3], hi[3];
            for (int k = 0; k < 3; ++k) {
                lo[k] = _mm512_unpacklo_epi8(planes[k], zero);
                hi[k] = _mm512_unpackhi_epi8(planes[k], zero);
            }
            // m = sum div 3 for sums up to 765: (sum × 43691) >> 17.
            const __m512i third = _mm512_set1_epi16(-21845);
            __m512i mlo = _mm512_srli_epi16(
                _mm512_mulhi_epu16(_mm512_add_epi16(_mm512_add_epi16(lo[0], lo[1]), lo[2]), third),
                1);
            __m512i mhi = _mm512_srli_epi16(
                _mm512_mulhi_epu16(_mm512_add_epi16(_mm512_add_epi16(hi[0], hi[1]), hi[2]), third),
                1);
            for (int k = 0; k < 3; ++k)
                planes[k] = _mm512_xor_si512(
                    _mm512_packus_epi16(Saturate(lo[k], mlo, mix), Saturate(hi[k], mhi, mix)),
                    mix.Flip);
        }
        for (int j = 0; j < 3; ++j)
            out[j] = _mm512_mask_permutexvar_epi8(
                _mm512_permutex2var_epi8(planes[0], Bytes(p.Merge[j]), planes[1]), p.MergeMask[j],
                Bytes(p.MergeLast[j]), planes[2]);
    }
    for (int j = 0; j < 3; ++j) {
        if constexpr (kWhole)
            Store<kStream>(dest + 64 * j, out[j]);
        else
            _mm512_mask_storeu_epi8(dest + 64 * j, masks.Part[j], out[j]);
    }
}

template <TMix kMix, bool kSolarize, bool kNoise, bool kStream>
LUMIVEL_AVX512 void PlanesRow(const std::uint8_t* base, const std::uint8_t* noise,
                              std::uint8_t* dest, int width, const TAdjustPlan& plan) {
    const TStage1<kNoise> s1 = MakeStage1<kNoise>(plan);
    const TRowConstants constants{_mm512_set1_epi16(static_cast<short>(plan.SolarizeSum - 1)),
                                  MakeMixing(plan)};
    auto grain = [noise](int x) { return kNoise ? noise + 3 * x : nullptr; };
    int x = 0;
    if constexpr (kStream) {
        // 3 × 43 = 1 modulo 64: the first x that puts dest + 3x on a 64-byte boundary.
        const int misalign = static_cast<int>(reinterpret_cast<std::uintptr_t>(dest) & 63);
        const int head = ((64 - misalign) & 63) * 43 & 63;
        x = head < width ? head : width;
        if (x > 0)
            PlanesBlock<kMix, kSolarize, kNoise, false, false>(base, grain(0), dest, x, s1,
                                                               constants);
    }
    for (; x + 64 <= width; x += 64)
        PlanesBlock<kMix, kSolarize, kNoise, kStream, true>(base + 3 * x, grain(x), dest + 3 * x,
                                                            64, s1, constants);
    if (x < width)
        PlanesBlock<kMix, kSolarize, kNoise, false, false>(base + 3 * x, grain(x), dest + 3 * x,
                                                           width - x, s1, constants);
    if constexpr (kStream) _mm_sfence();
}

using TRow = void (*)(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, int,
                      const TAdjustPlan&);

template <TMix kMix, bool kNoise, bool kStream> TRow PlanesFor(bool solarize) {
    return solarize ? PlanesRow<kMix, true, kNoise, kStream>
                    : PlanesRow<kMix, false, kNoise, kStream>;
}

template <bool kNoise, bool kStream> TRow RowFor(const TAdjustPlan& plan) {
    switch (plan.Mix) {
    case TMix::Grey:
        return PlanesFor<TMix::Grey, kNoise, kStream>(plan.Solarize);
    case TMix::Saturation:
        return PlanesFor<TMix::Saturation, kNoise, kStream>(plan.Solarize);
    default:
        return plan.Solarize ? PlanesRow<TMix::None, true, kNoise, kStream>
                             : ChannelRow<kNoise, kStream>;
    }
}

} // namespace

void AdjustRowAvx512(const std::uint8_t* base, const std::uint8_t* noise, std::uint8_t* dest,
                     int width, const TAdjustPlan& plan, bool stream) {
    TRow row = noise ? (stream ? RowFor<true, true>(plan) : RowFor<true, false>(plan))
                     : (stream ? RowFor<false, true>(plan) : RowFor<false, false>(plan));
    row(base, noise, dest, width, plan);
}

#else

void AdjustRowAvx512(const std::uint8_t* base, const std::uint8_t* noise, std::uint8_t* dest,
                     int width, const TAdjustPlan& plan, bool) {
    AdjustStage1Plain(base, noise, dest, 0, width, plan);
    AdjustStage2Plain(dest, 0, width, plan);
}

#endif
