// SPDX-License-Identifier: GPL-2.0-or-later
// The adjustment pass with AVX-512 byte permutes, compiled for that instruction set alone
// and chosen at run time. Everything is done in bytes, 64 at a time, on the channels as
// they lie: stage 1 and the saturation step are the plan's tables, each looked up by two
// two-register permutes and a select on the top bit. What needs a whole pixel is worked out
// on planes of 64 pixels split off by permutes, and spread back to the channels.
#include "controls/adjust/AdjustPlan.h"

#include <cstdint>

#include "controls/adjust/GreyLevel.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#define LUMIVEL_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi")))
#define LUMIVEL_AVX512_INLINE                                                                      \
    __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi"), always_inline)) inline

namespace {

// Permute indices between 192 bytes of blue-green-red pixels (three vectors) and planes of
// 64 bytes. A two-register permute reaches 128 bytes, so the bytes of the third vector come
// in by a masked one-register permute.
struct TPermutes {
    std::uint8_t Split[3][64];     // plane k's bytes from vectors 0 and 1
    std::uint8_t SplitLast[3][64]; // plane k's bytes from vector 2
    std::uint8_t Spread[3][64];    // vector j from one plane copied into all three channels
    std::uint64_t SplitMask[3];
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
        for (int i = 0; i < 64; ++i)
            p.Spread[j][i] = static_cast<std::uint8_t>((64 * j + i) / 3);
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
    TTable Step;
    bool Reversed;
    __m512i Flip;
    const std::uint8_t* Ties;
};

LUMIVEL_AVX512_INLINE TMixing MakeMixing(const TAdjustPlan& plan) {
    return {LoadTable(plan.SaturationStep), plan.SaturationReversed,
            _mm512_set1_epi8(plan.Invert ? -1 : 0), plan.GreyTies};
}

// Saturation of 64 values of one channel with their pixels' means m, in bytes: m plus or
// minus the plan's step for |v − m|, saturated (a step of 255 reaches either end from any
// m). |v − m| is at most 170, so the step's first 192 entries are enough.
LUMIVEL_AVX512_INLINE __m512i Saturate(__m512i v, __m512i m, const TMixing& mix) {
    const __m512i a = _mm512_sub_epi8(_mm512_max_epu8(v, m), _mm512_min_epu8(v, m));
    const __m512i step = _mm512_mask_permutexvar_epi8(
        _mm512_permutex2var_epi8(mix.Step.Part[0], a, mix.Step.Part[1]), _mm512_movepi8_mask(a), a,
        mix.Step.Part[2]);
    const __mmask64 down =
        mix.Reversed ? _mm512_cmpgt_epu8_mask(v, m) : _mm512_cmplt_epu8_mask(v, m);
    return _mm512_mask_subs_epu8(_mm512_adds_epu8(m, step), down, m, step);
}

// Of the ties among the 16-bit lanes 16 × kHalf .. 16 × kHalf + 15, those the extended
// arithmetic rounds down: bit `shift` of the tie table's 32-bit word that holds byte `index`
// is clear.
template <int kHalf>
LUMIVEL_AVX512_INLINE std::uint32_t TieDrops(__m512i index, __m512i shift, __mmask32 tie,
                                             const std::uint8_t* ties) {
    const __mmask16 lanes = static_cast<__mmask16>(tie >> (16 * kHalf));
    if (lanes == 0) return 0;
    const __m512i at =
        _mm512_maskz_cvtepu16_epi32(0xFFFF, _mm512_maskz_extracti64x4_epi64(0xFF, index, kHalf));
    const __m512i by =
        _mm512_maskz_cvtepu16_epi32(0xFFFF, _mm512_maskz_extracti64x4_epi64(0xFF, shift, kHalf));
    const __m512i word = _mm512_mask_i32gather_epi32(
        _mm512_setzero_si512(), lanes, _mm512_and_si512(at, _mm512_set1_epi32(~3)), ties, 1);
    return _mm512_mask_testn_epi32_mask(lanes, _mm512_maskz_srlv_epi32(lanes, word, by),
                                        _mm512_set1_epi32(1));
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
    // Bit b div 100 ((b × 656) >> 16 for b <= 255) of the tie table's byte (r << 8) | g,
    // gathered for the ties only as the aligned 32-bit word that holds the byte.
    const __m512i index = _mm512_or_si512(_mm512_slli_epi16(r, 8), g);
    const __m512i shift =
        _mm512_add_epi16(_mm512_slli_epi16(_mm512_and_si512(index, _mm512_set1_epi16(3)), 3),
                         _mm512_mulhi_epu16(b, _mm512_set1_epi16(656)));
    const std::uint32_t drop =
        TieDrops<0>(index, shift, tie, ties) | (TieDrops<1>(index, shift, tie, ties) << 16);
    return _mm512_mask_sub_epi16(y, drop, y, _mm512_set1_epi16(1));
}

// Stage 1 on 64 channel values c with their noise bytes n. Without noise it is the plan's
// table; with noise, the clamped c + t + l + k + brightness + n is
// (max(sum, 0) + n, saturated) − max(−sum, 0), saturated, since one of the two is 0, and
// the finishing table follows.
template <bool kNoise> struct TStage1 {
    TTable First, Below, Finish;
    bool Skip; // the last table looks every value up as itself
};

template <bool kNoise> LUMIVEL_AVX512_INLINE TStage1<kNoise> MakeStage1(const TAdjustPlan& plan) {
    TStage1<kNoise> s;
    if constexpr (kNoise) {
        s.First = LoadTable(plan.TermAbove);
        s.Below = LoadTable(plan.TermBelow);
        s.Finish = LoadTable(plan.Finish);
        s.Skip = plan.FinishIdentity;
    } else {
        s.First = LoadTable(plan.Lut);
        s.Skip = plan.LutIdentity;
    }
    return s;
}

template <bool kNoise>
LUMIVEL_AVX512_INLINE __m512i Stage1(const TStage1<kNoise>& s, __m512i c, __m512i n) {
    if constexpr (kNoise) {
        c = _mm512_subs_epu8(_mm512_adds_epu8(LookUp(s.First, c), n), LookUp(s.Below, c));
        return s.Skip ? c : LookUp(s.Finish, c);
    } else {
        return s.Skip ? c : LookUp(s.First, c);
    }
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

struct TRowConstants {
    __m512i SolarizeAbove;
    TMixing Mix;
};

// r + g + b of 64 pixels in 16-bit lanes: the low and high halves of each 128-bit lane.
LUMIVEL_AVX512_INLINE void PixelSums(const __m512i planes[3], __m512i& low, __m512i& high) {
    const __m512i zero = _mm512_setzero_si512();
    low = _mm512_add_epi16(_mm512_add_epi16(_mm512_unpacklo_epi8(planes[0], zero),
                                            _mm512_unpacklo_epi8(planes[1], zero)),
                           _mm512_unpacklo_epi8(planes[2], zero));
    high = _mm512_add_epi16(_mm512_add_epi16(_mm512_unpackhi_epi8(planes[0], zero),
                                             _mm512_unpackhi_epi8(planes[1], zero)),
                            _mm512_unpackhi_epi8(planes[2], zero));
}

// One byte per pixel copied into its three channels. The all-ones mask stands for no mask:
// the plain form trips a warning in the compiler's own header.
LUMIVEL_AVX512_INLINE void Spread(__m512i plane, __m512i out[3]) {
    for (int j = 0; j < 3; ++j)
        out[j] = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, Bytes(kPermutes.Spread[j]), plane);
}

// Both stages on one block of up to 64 pixels. The channels stay as they lie; what depends
// on the whole pixel (the solarize flip, the mean, the grey level) is worked out on planes
// and spread back.
template <TMix kMix, bool kSolarize, bool kNoise, bool kStream, bool kWhole>
LUMIVEL_AVX512_INLINE void PixelsBlock(const std::uint8_t* base, const std::uint8_t* noise,
                                       std::uint8_t* dest, int pixels, const TStage1<kNoise>& s1,
                                       const TRowConstants& constants) {
    const TMixing& mix = constants.Mix;
    const TBlockMasks masks = MasksOf(kWhole ? 192 : 3 * pixels);
    const __m512i zero = _mm512_setzero_si512();
    __m512i v[3], planes[3], spread[3];
    for (int j = 0; j < 3; ++j)
        v[j] =
            kWhole ? Bytes(base + 64 * j) : _mm512_maskz_loadu_epi8(masks.Part[j], base + 64 * j);
    if constexpr (kSolarize) {
        // All three channels of a pixel flip when r + g + b >= the plan's sum.
        Split(v, planes);
        __m512i low, high;
        PixelSums(planes, low, high);
        const __m512i k255 = _mm512_set1_epi16(255);
        Spread(
            _mm512_packus_epi16(
                _mm512_maskz_mov_epi16(_mm512_cmpgt_epi16_mask(low, constants.SolarizeAbove), k255),
                _mm512_maskz_mov_epi16(_mm512_cmpgt_epi16_mask(high, constants.SolarizeAbove),
                                       k255)),
            spread);
        for (int j = 0; j < 3; ++j)
            v[j] = _mm512_xor_si512(v[j], spread[j]);
    }
    for (int j = 0; j < 3; ++j) {
        __m512i n = zero;
        if constexpr (kNoise)
            n = kWhole ? Bytes(noise + 64 * j)
                       : _mm512_maskz_loadu_epi8(masks.Part[j], noise + 64 * j);
        v[j] = Stage1(s1, v[j], n);
    }

    if constexpr (kMix == TMix::Grey) {
        Split(v, planes);
        __m512i ylo =
            Grey(_mm512_unpacklo_epi8(planes[2], zero), _mm512_unpacklo_epi8(planes[1], zero),
                 _mm512_unpacklo_epi8(planes[0], zero), mix.Ties);
        __m512i yhi =
            Grey(_mm512_unpackhi_epi8(planes[2], zero), _mm512_unpackhi_epi8(planes[1], zero),
                 _mm512_unpackhi_epi8(planes[0], zero), mix.Ties);
        Spread(_mm512_xor_si512(_mm512_packus_epi16(ylo, yhi), mix.Flip), v);
    } else if constexpr (kMix == TMix::Saturation) {
        // m = sum div 3 for sums up to 765: (sum × 43691) >> 17.
        Split(v, planes);
        __m512i low, high;
        PixelSums(planes, low, high);
        const __m512i third = _mm512_set1_epi16(-21845);
        Spread(_mm512_packus_epi16(_mm512_srli_epi16(_mm512_mulhi_epu16(low, third), 1),
                                   _mm512_srli_epi16(_mm512_mulhi_epu16(high, third), 1)),
               spread);
        for (int j = 0; j < 3; ++j)
            v[j] = _mm512_xor_si512(Saturate(v[j], spread[j], mix), mix.Flip);
    }
    for (int j = 0; j < 3; ++j) {
        if constexpr (kWhole)
            Store<kStream>(dest + 64 * j, v[j]);
        else
            _mm512_mask_storeu_epi8(dest + 64 * j, masks.Part[j], v[j]);
    }
}

template <TMix kMix, bool kSolarize, bool kNoise, bool kStream>
LUMIVEL_AVX512 void PixelsRow(const std::uint8_t* base, const std::uint8_t* noise,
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
            PixelsBlock<kMix, kSolarize, kNoise, false, false>(base, grain(0), dest, x, s1,
                                                               constants);
    }
    for (; x + 64 <= width; x += 64)
        PixelsBlock<kMix, kSolarize, kNoise, kStream, true>(base + 3 * x, grain(x), dest + 3 * x,
                                                            64, s1, constants);
    if (x < width)
        PixelsBlock<kMix, kSolarize, kNoise, false, false>(base + 3 * x, grain(x), dest + 3 * x,
                                                           width - x, s1, constants);
    if constexpr (kStream) _mm_sfence();
}

using TRow = void (*)(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, int,
                      const TAdjustPlan&);

template <TMix kMix, bool kNoise, bool kStream> TRow PixelsFor(bool solarize) {
    return solarize ? PixelsRow<kMix, true, kNoise, kStream>
                    : PixelsRow<kMix, false, kNoise, kStream>;
}

template <bool kNoise, bool kStream> TRow RowFor(const TAdjustPlan& plan) {
    switch (plan.Mix) {
    case TMix::Grey:
        return PixelsFor<TMix::Grey, kNoise, kStream>(plan.Solarize);
    case TMix::Saturation:
        return PixelsFor<TMix::Saturation, kNoise, kStream>(plan.Solarize);
    default:
        return plan.Solarize ? PixelsRow<TMix::None, true, kNoise, kStream>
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
