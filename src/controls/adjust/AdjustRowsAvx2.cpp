// SPDX-License-Identifier: GPL-2.0-or-later
// The adjustment pass in 16-bit lanes of AVX2, compiled for that instruction set alone
// (the rest of the library stays portable) and chosen at run time.
#include "controls/adjust/AdjustPlan.h"

#include <cstdint>

#include "controls/adjust/GreyLevel.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#define LUMIVEL_AVX2 __attribute__((target("avx2")))
#define LUMIVEL_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace {

// Byte shuffles between 48 bytes of blue-green-red pixels and three planes of 16 bytes,
// the same in both 128-bit lanes: gather[plane][vector] picks a plane's bytes out of one
// of the three input vectors, scatter[vector][plane] puts them back.
struct alignas(32) TShuffles {
    std::int8_t Gather[3][3][32];
    std::int8_t Scatter[3][3][32];
};

constexpr TShuffles MakeShuffles() {
    TShuffles s{};
    for (int lane = 0; lane < 2; ++lane)
        for (int plane = 0; plane < 3; ++plane)
            for (int vec = 0; vec < 3; ++vec)
                for (int i = 0; i < 16; ++i) {
                    int byte = 3 * i + plane;
                    bool inside = byte >= 16 * vec && byte < 16 * vec + 16;
                    s.Gather[plane][vec][16 * lane + i] =
                        static_cast<std::int8_t>(inside ? byte - 16 * vec : -128);
                    int out = 16 * vec + i;
                    s.Scatter[vec][plane][16 * lane + i] =
                        static_cast<std::int8_t>(out % 3 == plane ? out / 3 : -128);
                }
    return s;
}

constexpr TShuffles kShuffles = MakeShuffles();

LUMIVEL_AVX2_INLINE __m256i Mask(const std::int8_t* bytes) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes));
}

LUMIVEL_AVX2_INLINE __m256i Load2(const std::uint8_t* low, const std::uint8_t* high) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(low));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(high));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1);
}

LUMIVEL_AVX2_INLINE void Store2(std::uint8_t* low, std::uint8_t* high, __m256i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(low), _mm256_castsi256_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(high), _mm256_extracti128_si256(v, 1));
}

// 32 pixels at p: pixels 0..15 in the low lanes, 16..31 in the high lanes of the planes.
LUMIVEL_AVX2_INLINE void LoadPlanes(const std::uint8_t* p, __m256i planes[3]) {
    __m256i v0 = Load2(p, p + 48), v1 = Load2(p + 16, p + 64), v2 = Load2(p + 32, p + 80);
    for (int k = 0; k < 3; ++k)
        planes[k] =
            _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(v0, Mask(kShuffles.Gather[k][0])),
                                            _mm256_shuffle_epi8(v1, Mask(kShuffles.Gather[k][1]))),
                            _mm256_shuffle_epi8(v2, Mask(kShuffles.Gather[k][2])));
}

LUMIVEL_AVX2_INLINE void StorePlanes(std::uint8_t* p, const __m256i planes[3]) {
    for (int j = 0; j < 3; ++j) {
        __m256i v = _mm256_or_si256(
            _mm256_or_si256(_mm256_shuffle_epi8(planes[0], Mask(kShuffles.Scatter[j][0])),
                            _mm256_shuffle_epi8(planes[1], Mask(kShuffles.Scatter[j][1]))),
            _mm256_shuffle_epi8(planes[2], Mask(kShuffles.Scatter[j][2])));
        Store2(p + 16 * j, p + 48 + 16 * j, v);
    }
}

// p div 255 for 0 <= p <= 65535 (unsigned lanes): (p × 32897) >> 23.
LUMIVEL_AVX2_INLINE __m256i Div255(__m256i p) {
    return _mm256_srli_epi16(_mm256_mulhi_epu16(p, _mm256_set1_epi16(-32639)), 7);
}

// Stage 1 on sixteen channel values 0..255: c + n + t + l + k + brightness, unclamped.
// Which terms are present is fixed per row function, so the loops carry no tests.
enum class TTerms { None, Contrast, All };

struct TStage1 {
    __m256i Contrast, ContrastSign, Light, LightSign, Dark, DarkSign, Bright;
};

LUMIVEL_AVX2_INLINE TStage1 MakeStage1(const TAdjustPlan& plan) {
    auto magnitude = [](std::int16_t v) { return static_cast<short>(v < 0 ? -v : v); };
    auto sign = [](std::int16_t v) { return static_cast<short>(v < 0 ? -1 : 1); };
    TStage1 s;
    s.Contrast = _mm256_set1_epi16(magnitude(plan.Contrast));
    s.ContrastSign = _mm256_set1_epi16(sign(plan.Contrast));
    s.Light = _mm256_set1_epi16(magnitude(plan.Lightness));
    s.LightSign = _mm256_set1_epi16(sign(plan.Lightness));
    s.Dark = _mm256_set1_epi16(magnitude(plan.Darkness));
    // k = −((c × D) div 255): negative for a positive darkness.
    s.DarkSign = _mm256_set1_epi16(static_cast<short>(-sign(plan.Darkness)));
    s.Bright = _mm256_set1_epi16(plan.Brightness);
    return s;
}

TTerms TermsOf(const TAdjustPlan& plan) {
    if (plan.Lightness != 0 || plan.Darkness != 0) return TTerms::All;
    if (plan.Contrast != 0) return TTerms::Contrast;
    return TTerms::None;
}

template <bool kNoise, TTerms kTerms>
LUMIVEL_AVX2_INLINE __m256i Stage1(__m256i c, __m256i n, const TStage1& s) {
    __m256i sum = kNoise ? _mm256_add_epi16(c, n) : c;
    if constexpr (kTerms != TTerms::None) {
        // t = ±(|127 − c| × |C|) div 255, signed as c − 127 for a positive contrast and as
        // 127 − c for a negative one; psign also zeroes c = 127.
        __m256i e = _mm256_sign_epi16(_mm256_sub_epi16(c, _mm256_set1_epi16(127)), s.ContrastSign);
        __m256i q = Div255(_mm256_mullo_epi16(_mm256_abs_epi16(e), s.Contrast));
        sum = _mm256_add_epi16(sum, _mm256_sign_epi16(q, e));
    }
    if constexpr (kTerms == TTerms::All) {
        __m256i l =
            Div255(_mm256_mullo_epi16(_mm256_sub_epi16(_mm256_set1_epi16(255), c), s.Light));
        __m256i k = Div255(_mm256_mullo_epi16(c, s.Dark));
        sum = _mm256_add_epi16(sum, _mm256_sign_epi16(l, s.LightSign));
        sum = _mm256_add_epi16(sum, _mm256_sign_epi16(k, s.DarkSign));
    }
    return _mm256_add_epi16(sum, s.Bright);
}

// Saturation on one plane of sixteen values with their pixels' means m:
// m + sign(v − m) × (q × |v − m| + (r × |v − m|) div 255), where q × 255 + r = S + 255.
// restV holds ceil(r × 65536 / 255), whose product's high half is (r × a) div 255 for
// a <= 170, and |v − m| is at most 170.
LUMIVEL_AVX2_INLINE __m256i Saturate(__m256i v, __m256i m, int whole, __m256i wholeV, int rest,
                                     __m256i restV) {
    __m256i d = _mm256_sub_epi16(v, m);
    __m256i a = _mm256_abs_epi16(d);
    __m256i x = whole == 0   ? _mm256_setzero_si256()
                : whole == 1 ? a
                             : _mm256_mullo_epi16(a, wholeV);
    if (rest != 0) x = _mm256_add_epi16(x, _mm256_mulhi_epu16(a, restV));
    return _mm256_add_epi16(_mm256_sign_epi16(x, d), m);
}

// Grey levels of sixteen pixels: (30r + 59g + 11b + 50) div 100, one lower where the exact
// sum is a half that the extended arithmetic rounds down.
LUMIVEL_AVX2_INLINE __m256i Grey(__m256i r, __m256i g, __m256i b, const std::uint8_t* ties) {
    __m256i s50 = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(r, _mm256_set1_epi16(30)),
                         _mm256_mullo_epi16(g, _mm256_set1_epi16(59))),
        _mm256_add_epi16(_mm256_mullo_epi16(b, _mm256_set1_epi16(11)), _mm256_set1_epi16(50)));
    // s50 <= 25550, where (s50 × 20972) >> 21 is s50 div 100.
    __m256i y = _mm256_srli_epi16(_mm256_mulhi_epu16(s50, _mm256_set1_epi16(20972)), 5);
    __m256i tie = _mm256_cmpeq_epi16(_mm256_mullo_epi16(y, _mm256_set1_epi16(100)), s50);
    if (_mm256_testz_si256(tie, tie)) return y;
    alignas(32) std::uint16_t yy[16], rr[16], gg[16], bb[16], tt[16];
    _mm256_store_si256(reinterpret_cast<__m256i*>(yy), y);
    _mm256_store_si256(reinterpret_cast<__m256i*>(rr), r);
    _mm256_store_si256(reinterpret_cast<__m256i*>(gg), g);
    _mm256_store_si256(reinterpret_cast<__m256i*>(bb), b);
    _mm256_store_si256(reinterpret_cast<__m256i*>(tt), tie);
    for (int i = 0; i < 16; ++i)
        if (tt[i]) yy[i] -= GreyTieDrop(ties, rr[i], gg[i], bb[i]);
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(yy));
}

template <bool kNoise, TTerms kTerms>
LUMIVEL_AVX2 void ChannelRow(const std::uint8_t* base, const std::uint8_t* noise,
                             std::uint8_t* dest, int width, const TAdjustPlan& plan) {
    const TStage1 s1 = MakeStage1(plan);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i flip = _mm256_set1_epi8(plan.InvertChannels ? -1 : 0);
    __m256i nlo = zero, nhi = zero;
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        for (int j = 0; j < 3; ++j) {
            int at = 3 * x + 32 * j;
            __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + at));
            if constexpr (kNoise) {
                __m256i n = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(noise + at));
                nlo = _mm256_unpacklo_epi8(n, zero);
                nhi = _mm256_unpackhi_epi8(n, zero);
            }
            __m256i lo = Stage1<kNoise, kTerms>(_mm256_unpacklo_epi8(v, zero), nlo, s1);
            __m256i hi = Stage1<kNoise, kTerms>(_mm256_unpackhi_epi8(v, zero), nhi, s1);
            __m256i out = _mm256_xor_si256(_mm256_packus_epi16(lo, hi), flip);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + at), out);
        }
    }
    AdjustStage1Plain(base, noise, dest, x, width, plan);
}

template <bool kNoise, TTerms kTerms, TMix kMix>
LUMIVEL_AVX2 void PlanesRow(const std::uint8_t* base, const std::uint8_t* noise, std::uint8_t* dest,
                            int width, const TAdjustPlan& plan) {
    const TStage1 s1 = MakeStage1(plan);
    const bool solarize = plan.Solarize;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i k255 = _mm256_set1_epi16(255);
    const __m256i solarizeAbove = _mm256_set1_epi16(static_cast<short>(plan.SolarizeSum - 1));
    const __m256i flip = _mm256_set1_epi8(plan.Invert || plan.InvertChannels ? -1 : 0);
    const int whole = plan.SaturationWhole, rest = plan.SaturationRest;
    const __m256i wholeV = _mm256_set1_epi16(static_cast<short>(whole));
    const __m256i restV = _mm256_set1_epi16(static_cast<short>(plan.SaturationRestMagic));
    // m = sum div 3 for sums up to 765: (sum × 43691) >> 17.
    const __m256i third = _mm256_set1_epi16(-21845);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        __m256i planes[3], lo[3], hi[3];
        LoadPlanes(base + 3 * x, planes);
        for (int k = 0; k < 3; ++k) {
            lo[k] = _mm256_unpacklo_epi8(planes[k], zero);
            hi[k] = _mm256_unpackhi_epi8(planes[k], zero);
        }
        if (solarize) {
            __m256i slo = _mm256_add_epi16(_mm256_add_epi16(lo[0], lo[1]), lo[2]);
            __m256i shi = _mm256_add_epi16(_mm256_add_epi16(hi[0], hi[1]), hi[2]);
            __m256i mlo = _mm256_and_si256(_mm256_cmpgt_epi16(slo, solarizeAbove), k255);
            __m256i mhi = _mm256_and_si256(_mm256_cmpgt_epi16(shi, solarizeAbove), k255);
            for (int k = 0; k < 3; ++k) {
                lo[k] = _mm256_xor_si256(lo[k], mlo);
                hi[k] = _mm256_xor_si256(hi[k], mhi);
            }
        }
        __m256i nlo[3] = {zero, zero, zero}, nhi[3] = {zero, zero, zero};
        if constexpr (kNoise) {
            __m256i n[3];
            LoadPlanes(noise + 3 * x, n);
            for (int k = 0; k < 3; ++k) {
                nlo[k] = _mm256_unpacklo_epi8(n[k], zero);
                nhi[k] = _mm256_unpackhi_epi8(n[k], zero);
            }
        }
        for (int k = 0; k < 3; ++k) {
            lo[k] = Stage1<kNoise, kTerms>(lo[k], nlo[k], s1);
            hi[k] = Stage1<kNoise, kTerms>(hi[k], nhi[k], s1);
            if constexpr (kMix != TMix::None) {
                lo[k] = _mm256_min_epi16(_mm256_max_epi16(lo[k], zero), k255);
                hi[k] = _mm256_min_epi16(_mm256_max_epi16(hi[k], zero), k255);
            }
        }
        if constexpr (kMix == TMix::Grey) {
            __m256i ylo = Grey(lo[2], lo[1], lo[0], plan.GreyTies);
            __m256i yhi = Grey(hi[2], hi[1], hi[0], plan.GreyTies);
            planes[0] = planes[1] = planes[2] =
                _mm256_xor_si256(_mm256_packus_epi16(ylo, yhi), flip);
        } else {
            if constexpr (kMix == TMix::Saturation) {
                __m256i mlo = _mm256_srli_epi16(
                    _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_add_epi16(lo[0], lo[1]), lo[2]),
                                       third),
                    1);
                __m256i mhi = _mm256_srli_epi16(
                    _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_add_epi16(hi[0], hi[1]), hi[2]),
                                       third),
                    1);
                for (int k = 0; k < 3; ++k) {
                    lo[k] = Saturate(lo[k], mlo, whole, wholeV, rest, restV);
                    hi[k] = Saturate(hi[k], mhi, whole, wholeV, rest, restV);
                }
            }
            for (int k = 0; k < 3; ++k)
                planes[k] = _mm256_xor_si256(_mm256_packus_epi16(lo[k], hi[k]), flip);
        }
        StorePlanes(dest + 3 * x, planes);
    }
    AdjustStage1Plain(base, noise, dest, x, width, plan);
    AdjustStage2Plain(dest, x, width, plan);
}

using TRow = void (*)(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, int,
                      const TAdjustPlan&);

template <bool kNoise, TTerms kTerms> TRow PlanesFor(TMix mix) {
    switch (mix) {
    case TMix::Grey:
        return PlanesRow<kNoise, kTerms, TMix::Grey>;
    case TMix::Saturation:
        return PlanesRow<kNoise, kTerms, TMix::Saturation>;
    default:
        return PlanesRow<kNoise, kTerms, TMix::None>;
    }
}

template <bool kNoise> TRow PlanesFor(TTerms terms, TMix mix) {
    switch (terms) {
    case TTerms::None:
        return PlanesFor<kNoise, TTerms::None>(mix);
    case TTerms::Contrast:
        return PlanesFor<kNoise, TTerms::Contrast>(mix);
    default:
        return PlanesFor<kNoise, TTerms::All>(mix);
    }
}

template <bool kNoise> TRow ChannelsFor(TTerms terms) {
    switch (terms) {
    case TTerms::None:
        return ChannelRow<kNoise, TTerms::None>;
    case TTerms::Contrast:
        return ChannelRow<kNoise, TTerms::Contrast>;
    default:
        return ChannelRow<kNoise, TTerms::All>;
    }
}

} // namespace

void AdjustRowChannelsAvx2(const std::uint8_t* base, const std::uint8_t* noise, std::uint8_t* dest,
                           int width, const TAdjustPlan& plan) {
    TTerms terms = TermsOf(plan);
    (noise ? ChannelsFor<true>(terms) : ChannelsFor<false>(terms))(base, noise, dest, width, plan);
}

void AdjustRowPlanesAvx2(const std::uint8_t* base, const std::uint8_t* noise, std::uint8_t* dest,
                         int width, const TAdjustPlan& plan) {
    TTerms terms = TermsOf(plan);
    (noise ? PlanesFor<true>(terms, plan.Mix)
           : PlanesFor<false>(terms, plan.Mix))(base, noise, dest, width, plan);
}

#else

void AdjustRowChannelsAvx2(const std::uint8_t* base, const std::uint8_t* noise, std::uint8_t* dest,
                           int width, const TAdjustPlan& plan) {
    AdjustStage1Plain(base, noise, dest, 0, width, plan);
}

void AdjustRowPlanesAvx2(const std::uint8_t* base, const std::uint8_t* noise, std::uint8_t* dest,
                         int width, const TAdjustPlan& plan) {
    AdjustStage1Plain(base, noise, dest, 0, width, plan);
    AdjustStage2Plain(dest, 0, width, plan);
}

#endif
