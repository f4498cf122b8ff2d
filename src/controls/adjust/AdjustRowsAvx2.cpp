// SPDX-License-Identifier: GPL-2.0-or-later
// The adjustment pass in 16-bit lanes of AVX2, compiled for that instruction set alone
// (the rest of the library stays portable) and chosen at run time.
#include "controls/adjust/AdjustPlan.h"

#include <cstdint>

#include "controls/adjust/GreyLevel.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

// Applies an adjustment plan to one row of three-byte pixels, 32 pixels at a time, widening bytes
// to 16-bit lanes and packing them back. The two exported functions turn the plan's terms, its
// mixing mode and the presence of noise into one template instance, so those choices are made once
// per row and not per pixel. ChannelRow treats all bytes alike and leaves them interleaved;
// PlanesRow splits blue, green and red apart because solarizing and mixing need a whole pixel.
// Both give the last width mod 32 pixels to the plain code, so vector and plain arithmetic must
// agree to the bit. On other processors the same two functions run the plain code for the whole
// row.
#define LUMIVEL_AVX2 __attribute__((target("avx2")))
// Helpers carry the same target as the row functions they are inlined into; a caller without it
// could not take them in.
#define LUMIVEL_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace {

// Byte shuffles between 48 bytes of blue-green-red pixels and three planes of 16 bytes,
// the same in both 128-bit lanes: gather[plane][vector] picks a plane's bytes out of one
// of the three input vectors, scatter[vector][plane] puts them back.
struct alignas(32) TShuffles {
    // An entry of -128 has its top bit set, which makes the byte shuffle write zero. The three
    // partial results can therefore simply be ORed together.
    std::int8_t Gather[3][3][32];
    std::int8_t Scatter[3][3][32];
};

constexpr TShuffles MakeShuffles() {
    TShuffles s{};
    for (int lane = 0; lane < 2; ++lane)
        for (int plane = 0; plane < 3; ++plane)
            for (int vec = 0; vec < 3; ++vec)
                for (int i = 0; i < 16; ++i) {
                    // Byte 3i + plane of the 48 belongs to pixel i. For green (plane 1) and i = 5
                    // that is byte 16, so it comes from vector 1 at index 0, and the masks for
                    // vectors 0 and 2 hold -128 there.
                    int byte = 3 * i + plane;
                    bool inside = byte >= 16 * vec && byte < 16 * vec + 16;
                    s.Gather[plane][vec][16 * lane + i] =
                        static_cast<std::int8_t>(inside ? byte - 16 * vec : -128);
                    // The inverse mapping: output byte 16 × vec + i belongs to plane out % 3 and
                    // pixel out / 3. Byte 16 gives plane 1, pixel 5, matching the gather example.
                    int out = 16 * vec + i;
                    s.Scatter[vec][plane][16 * lane + i] =
                        static_cast<std::int8_t>(out % 3 == plane ? out / 3 : -128);
                }
    return s;
}

constexpr TShuffles kShuffles = MakeShuffles();

// The aligned load needs a 32-byte boundary. The struct is aligned to 32 and each mask is 32 bytes
// long, so every mask starts on one.
LUMIVEL_AVX2_INLINE __m256i Mask(const std::int8_t* bytes) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes));
}

// Byte shuffles cannot cross the 128-bit lanes, so each lane gets its own group of 48 bytes: low
// and high lie 48 bytes apart in the callers.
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
    // Reads exactly 96 bytes, the last 16 of them at p + 80, so 32 whole pixels must remain in the
    // row.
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
    // -32639 is 32897 as a signed 16-bit value. The high half of the product is the shift by 16,
    // and 7 more make 23. At the upper end 65535 gives 257 and 65534 gives 256, as exact division
    // does.
    return _mm256_srli_epi16(_mm256_mulhi_epu16(p, _mm256_set1_epi16(-32639)), 7);
}

// Stage 1 on sixteen channel values 0..255: c + n + t + l + k + brightness, unclamped.
// Which terms are present is fixed per row function, so the loops carry no tests.
enum class TTerms { None, Contrast, All };

// Factors are held as magnitude and sign because Div255 takes unsigned products, while the plain
// code's division rounds toward zero. Dividing the magnitude and putting the sign back afterwards
// gives the same rounding for negative factors.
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

// All also covers a plan with contrast, and a zero factor in it just adds zero. Leaving terms out
// only saves work; it never changes the result.
TTerms TermsOf(const TAdjustPlan& plan) {
    if (plan.Lightness != 0 || plan.Darkness != 0) return TTerms::All;
    if (plan.Contrast != 0) return TTerms::Contrast;
    return TTerms::None;
}

template <bool kNoise, TTerms kTerms>
LUMIVEL_AVX2_INLINE __m256i Stage1(__m256i c, __m256i n, const TStage1& s) {
    // Noise joins the sum before any clamping, as in the plain code, so a negative sum can still
    // be lifted back into range by it.
    __m256i sum = kNoise ? _mm256_add_epi16(c, n) : c;
    if constexpr (kTerms != TTerms::None) {
        // t = ±(|127 − c| × |C|) div 255, signed as c − 127 for a positive contrast and as
        // 127 − c for a negative one; psign also zeroes c = 127.
        __m256i e = _mm256_sign_epi16(_mm256_sub_epi16(c, _mm256_set1_epi16(127)), s.ContrastSign);
        // The low 16 bits hold the full product, read as unsigned, only within the limits
        // FitsVectorStage1 checks. Example: c = 27 with contrast 51 gives e = -100, 100 × 51 =
        // 5100, q = 20, and the sign of e makes the term -20.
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
    // The result may lie outside 0..255, and the caller must clamp it: ChannelRow by packing,
    // PlanesRow before mixing.
    return _mm256_add_epi16(sum, s.Bright);
}

// whole × a + (a × rest) div 255 on sixteen 16-bit values a <= 255; restV holds
// ceil(rest × 65536 / 255), whose product's high half is (a × rest) div 255 for those a.
LUMIVEL_AVX2_INLINE __m256i ScaleWords(__m256i x, int whole, __m256i wholeV, int rest,
                                       __m256i restV) {
    __m256i y = whole == 0   ? _mm256_setzero_si256()
                : whole == 1 ? x
                             : _mm256_mullo_epi16(x, wholeV);
    return rest != 0 ? _mm256_add_epi16(y, _mm256_mulhi_epu16(x, restV)) : y;
}

// Saturation on one plane of sixteen values with their pixels' means m:
// m + sign(v − m) × (q × |v − m| + (r × |v − m|) div 255), where q × 255 + r = S + 255
// and |v − m| is at most 170.
LUMIVEL_AVX2_INLINE __m256i Saturate(__m256i v, __m256i m, int whole, __m256i wholeV, int rest,
                                     __m256i restV) {
    __m256i d = _mm256_sub_epi16(v, m);
    __m256i x = ScaleWords(_mm256_abs_epi16(d), whole, wholeV, rest, restV);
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

// The rows below keep the pixels' bytes interleaved as they lie, 32 at a time: stage 1 is
// the same rule for every channel, and the saturation step too once each channel holds its
// pixel's mean.

// (a × (whole × 255 + rest)) div 255 on 32 bytes, limited to 255 (restV as for ScaleWords).
template <bool kNarrow>
LUMIVEL_AVX2_INLINE __m256i ScaleBytes(__m256i a, int whole, __m256i wholeV, int rest,
                                       __m256i restV) {
    const __m256i zero = _mm256_setzero_si256();
    if constexpr (kNarrow) {
        // The results stay below 256: each 16-bit lane takes its low byte as it is and its
        // high byte as a multiple of 256, whose product's high half has the result in its
        // high byte.
        const __m256i low = _mm256_set1_epi16(0xFF);
        __m256i even = _mm256_mulhi_epu16(_mm256_and_si256(a, low), restV);
        __m256i odd = _mm256_mulhi_epu16(_mm256_andnot_si256(low, a), restV);
        return _mm256_blendv_epi8(even, odd, _mm256_set1_epi16(static_cast<short>(0x8000)));
    }
    return _mm256_packus_epi16(
        ScaleWords(_mm256_unpacklo_epi8(a, zero), whole, wholeV, rest, restV),
        ScaleWords(_mm256_unpackhi_epi8(a, zero), whole, wholeV, rest, restV));
}

// Stage 1 in bytes for contrast and brightness alone, |C| <= 509 and |brightness| <= 255:
// c + t + brightness with t = ±(|127 − c| × |C|) div 255 <= 255, in one of three forms.
// Bright: no contrast. Centred, for |C| < 255 and −127 <= brightness <= 128: c + t is
// 127 ± G with G = |e| ± (|e| × |C|) div 255 <= 255 for e = c − 127, so the channel is
// (127 + brightness) ± G saturated, plus for c >= 128. Netted, the others: the two terms are
// netted before they meet c, so that the one saturating step limits the sum as the rule does
// (two terms of one sign may saturate when netted: their sum then reaches 255 alone).
enum class TByteForm { Bright, Centred, CentredReversed, Netted };

struct TByteStage1 {
    int Whole = 0, Rest = 0;
    __m256i WholeV, RestV;
    __m256i Reversed;     // all ones for a negative contrast
    __m256i Above, Below; // max(brightness, 0), max(−brightness, 0)
    __m256i Centre;       // 127 + brightness
};

bool FitsByteStage1(const TAdjustPlan& plan, bool noise) {
    return !noise && !plan.Solarize && plan.ArithmeticStage1 && plan.Lightness == 0 &&
           plan.Darkness == 0 && plan.Contrast >= -509 && plan.Contrast <= 509 &&
           plan.Brightness >= -255 && plan.Brightness <= 255;
}

TByteForm ByteFormOf(const TAdjustPlan& plan) {
    if (plan.Contrast == 0) return TByteForm::Bright;
    if (plan.Contrast > -255 && plan.Contrast < 255 && plan.Brightness >= -127 &&
        plan.Brightness <= 128)
        return plan.Contrast > 0 ? TByteForm::Centred : TByteForm::CentredReversed;
    return TByteForm::Netted;
}

LUMIVEL_AVX2_INLINE TByteStage1 MakeByteStage1(const TAdjustPlan& plan) {
    TByteStage1 s;
    const int magnitude = plan.Contrast < 0 ? -plan.Contrast : plan.Contrast;
    s.Whole = magnitude / 255;
    s.Rest = magnitude % 255;
    s.WholeV = _mm256_set1_epi16(static_cast<short>(s.Whole));
    s.RestV = _mm256_set1_epi16(static_cast<short>(Div255Multiplier(s.Rest)));
    s.Reversed = _mm256_set1_epi8(plan.Contrast < 0 ? -1 : 0);
    s.Above = _mm256_set1_epi8(static_cast<char>(plan.Brightness > 0 ? plan.Brightness : 0));
    s.Below = _mm256_set1_epi8(static_cast<char>(plan.Brightness < 0 ? -plan.Brightness : 0));
    s.Centre = _mm256_set1_epi8(static_cast<char>(127 + plan.Brightness));
    return s;
}

template <TByteForm kForm> LUMIVEL_AVX2_INLINE __m256i ByteStage1(__m256i c, const TByteStage1& s) {
    const __m256i k127 = _mm256_set1_epi8(127);
    if constexpr (kForm == TByteForm::Centred || kForm == TByteForm::CentredReversed) {
        // |c − 127| wraps to 0x80 for c = 255, which is 128 unsigned.
        const __m256i e = _mm256_abs_epi8(_mm256_sub_epi8(c, k127));
        const __m256i t = ScaleBytes<true>(e, 0, s.WholeV, s.Rest, s.RestV);
        // e + t <= 128 + 127; t <= e.
        const __m256i g =
            kForm == TByteForm::Centred ? _mm256_add_epi8(e, t) : _mm256_sub_epi8(e, t);
        return _mm256_blendv_epi8(_mm256_subs_epu8(s.Centre, g), _mm256_adds_epu8(s.Centre, g), c);
    }
    __m256i plus = s.Above, minus = s.Below;
    if constexpr (kForm == TByteForm::Netted) {
        const __m256i above = _mm256_subs_epu8(c, k127), below = _mm256_subs_epu8(k127, c);
        __m256i t =
            ScaleBytes<false>(_mm256_or_si256(above, below), s.Whole, s.WholeV, s.Rest, s.RestV);
        // Lanes where t is subtracted: c <= 127 for a positive contrast, c > 127 otherwise.
        __m256i lower =
            _mm256_xor_si256(_mm256_cmpeq_epi8(above, _mm256_setzero_si256()), s.Reversed);
        __m256i up = _mm256_adds_epu8(_mm256_andnot_si256(lower, t), plus);
        __m256i down = _mm256_adds_epu8(_mm256_and_si256(lower, t), minus);
        plus = _mm256_subs_epu8(up, down);
        minus = _mm256_subs_epu8(down, up);
    }
    return _mm256_subs_epu8(_mm256_adds_epu8(c, plus), minus);
}

// Byte shuffles that bring 16 pixels' channels into 16-bit lanes, the same in both 128-bit
// lanes (each holds one group of 16 pixels, 48 bytes over three vectors): Pairs[half][vec]
// puts blue and green of pixels 8 × half .. 8 × half + 7 side by side, Reds[half][vec] their
// red with a zero above, each taking what lies in vector 2 × half + vec. Spread[vec] gives
// every byte of vector vec its pixel's byte of a vector of 16 pixel values.
struct alignas(32) TMeanShuffles {
    std::int8_t Pairs[2][2][32];
    std::int8_t Reds[2][2][32];
    std::int8_t Spread[3][32];
};

constexpr TMeanShuffles MakeMeanShuffles() {
    TMeanShuffles s{};
    for (int lane = 0; lane < 2; ++lane)
        for (int i = 0; i < 16; ++i) {
            for (int half = 0; half < 2; ++half)
                for (int vec = 0; vec < 2; ++vec) {
                    const int pixel = 8 * half + i / 2, low = 16 * (half + vec);
                    auto pick = [low](int byte) {
                        return static_cast<std::int8_t>(byte >= low && byte < low + 16 ? byte - low
                                                                                       : -128);
                    };
                    s.Pairs[half][vec][16 * lane + i] = pick(3 * pixel + i % 2);
                    s.Reds[half][vec][16 * lane + i] = i % 2 ? -128 : pick(3 * pixel + 2);
                }
            for (int vec = 0; vec < 3; ++vec)
                s.Spread[vec][16 * lane + i] = static_cast<std::int8_t>((16 * vec + i) / 3);
        }
    return s;
}

constexpr TMeanShuffles kMeanShuffles = MakeMeanShuffles();

// The sums b + g + r of pixels 8 × half .. 8 × half + 7 of each group, in 16-bit lanes.
template <int kHalf> LUMIVEL_AVX2_INLINE __m256i PixelSums(const __m256i v[3]) {
    const __m256i a = v[kHalf], b = v[kHalf + 1];
    __m256i pairs = _mm256_or_si256(_mm256_shuffle_epi8(a, Mask(kMeanShuffles.Pairs[kHalf][0])),
                                    _mm256_shuffle_epi8(b, Mask(kMeanShuffles.Pairs[kHalf][1])));
    __m256i reds = _mm256_or_si256(_mm256_shuffle_epi8(a, Mask(kMeanShuffles.Reds[kHalf][0])),
                                   _mm256_shuffle_epi8(b, Mask(kMeanShuffles.Reds[kHalf][1])));
    return _mm256_add_epi16(_mm256_maddubs_epi16(pairs, _mm256_set1_epi8(1)), reds);
}

template <TByteForm kForm, bool kInvert>
LUMIVEL_AVX2 void ChannelBytesRow(const std::uint8_t* base, std::uint8_t* dest, int width,
                                  const TAdjustPlan& plan) {
    const TByteStage1 s1 = MakeByteStage1(plan);
    int x = 0;
    for (; x + 32 <= width; x += 32)
        for (int j = 0; j < 3; ++j) {
            const int at = 3 * x + 32 * j;
            __m256i v = ByteStage1<kForm>(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + at)), s1);
            if constexpr (kInvert) v = _mm256_xor_si256(v, _mm256_set1_epi8(-1));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + at), v);
        }
    AdjustStage1Plain(base, nullptr, dest, x, width, plan);
}

// Stage 1 in bytes, then saturation: m + sign(v − m) × ((|v − m| × F) div 255), limited to
// 0..255, where F = S + 255 = whole × 255 + rest with whole <= 128. For whole >= 1 that is
// v + sign(v − m) × ((whole − 1) × |v − m| + (rest × |v − m|) div 255).
template <TByteForm kForm, bool kInvert, bool kNarrowStep>
LUMIVEL_AVX2 void SaturationBytesRow(const std::uint8_t* base, std::uint8_t* dest, int width,
                                     const TAdjustPlan& plan) {
    const TByteStage1 s1 = MakeByteStage1(plan);
    const bool fromValue = plan.SaturationWhole >= 1;
    const int whole = fromValue ? plan.SaturationWhole - 1 : 0, rest = plan.SaturationRest;
    const __m256i wholeV = _mm256_set1_epi16(static_cast<short>(whole));
    const __m256i restV = _mm256_set1_epi16(static_cast<short>(plan.SaturationRestMagic));
    const __m256i zero = _mm256_setzero_si256();
    // m = sum div 3 for sums up to 765: (sum × 21846) >> 16.
    const __m256i third = _mm256_set1_epi16(21846);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const std::uint8_t* p = base + 3 * x;
        __m256i v[3] = {Load2(p, p + 48), Load2(p + 16, p + 64), Load2(p + 32, p + 80)};
        for (__m256i& w : v)
            w = ByteStage1<kForm>(w, s1);
        const __m256i means = _mm256_packus_epi16(_mm256_mulhi_epu16(PixelSums<0>(v), third),
                                                  _mm256_mulhi_epu16(PixelSums<1>(v), third));
        std::uint8_t* d = dest + 3 * x;
        for (int j = 0; j < 3; ++j) {
            const __m256i m = _mm256_shuffle_epi8(means, Mask(kMeanShuffles.Spread[j]));
            const __m256i above = _mm256_subs_epu8(v[j], m), below = _mm256_subs_epu8(m, v[j]);
            const __m256i step =
                ScaleBytes<kNarrowStep>(_mm256_or_si256(above, below), whole, wholeV, rest, restV);
            const __m256i from = fromValue ? v[j] : m;
            __m256i out =
                _mm256_blendv_epi8(_mm256_subs_epu8(from, step), _mm256_adds_epu8(from, step),
                                   _mm256_cmpeq_epi8(below, zero));
            if constexpr (kInvert) out = _mm256_xor_si256(out, _mm256_set1_epi8(-1));
            Store2(d + 16 * j, d + 48 + 16 * j, out);
        }
    }
    AdjustStage1Plain(base, nullptr, dest, x, width, plan);
    AdjustStage2Plain(dest, x, width, plan);
}

// The loop neither solarizes nor mixes, so the plan must ask for neither. With kNoise false the
// noise pointer is not read.
template <bool kNoise, TTerms kTerms>
LUMIVEL_AVX2 void ChannelRow(const std::uint8_t* base, const std::uint8_t* noise,
                             std::uint8_t* dest, int width, const TAdjustPlan& plan) {
    const TStage1 s1 = MakeStage1(plan);
    const __m256i zero = _mm256_setzero_si256();
    // Inverting is an XOR with 0xFF on the packed byte, equal to 255 − c, and must come after
    // clamping.
    const __m256i flip = _mm256_set1_epi8(plan.InvertChannels ? -1 : 0);
    __m256i nlo = zero, nhi = zero;
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        // 32 pixels are 96 bytes, or three full vectors. Which colour a byte has does not matter,
        // as each goes through the same arithmetic.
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
            // Packing with unsigned saturation is the clamp to 0..255. Unpack and pack both work
            // within 128-bit lanes, so the bytes return to their original order.
            __m256i out = _mm256_xor_si256(_mm256_packus_epi16(lo, hi), flip);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + at), out);
        }
    }
    // Starts at the first pixel the loop left over; for a row narrower than 32 pixels that is the
    // whole row.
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

// Fixes the terms first, then passes on to the overload above, which fixes the mixing mode. The
// two are told apart by their arguments.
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

using TBytesRow = void (*)(const std::uint8_t*, std::uint8_t*, int, const TAdjustPlan&);

// stepWhole: the whole part of the saturation step, or −1 for no saturation.
template <TByteForm kForm, bool kInvert> TBytesRow BytesRowFor(int stepWhole) {
    if (stepWhole < 0) return ChannelBytesRow<kForm, kInvert>;
    return stepWhole == 0 ? SaturationBytesRow<kForm, kInvert, true>
                          : SaturationBytesRow<kForm, kInvert, false>;
}

template <TByteForm kForm> TBytesRow BytesRowFor(bool invert, int stepWhole) {
    return invert ? BytesRowFor<kForm, true>(stepWhole) : BytesRowFor<kForm, false>(stepWhole);
}

TBytesRow BytesRowFor(const TAdjustPlan& plan, bool invert, int stepWhole) {
    switch (ByteFormOf(plan)) {
    case TByteForm::Bright:
        return BytesRowFor<TByteForm::Bright>(invert, stepWhole);
    case TByteForm::Centred:
        return BytesRowFor<TByteForm::Centred>(invert, stepWhole);
    case TByteForm::CentredReversed:
        return BytesRowFor<TByteForm::CentredReversed>(invert, stepWhole);
    default:
        return BytesRowFor<TByteForm::Netted>(invert, stepWhole);
    }
}

} // namespace

void AdjustRowChannelsAvx2(const std::uint8_t* base, const std::uint8_t* noise, std::uint8_t* dest,
                           int width, const TAdjustPlan& plan) {
    TTerms terms = TermsOf(plan);
    if (FitsByteStage1(plan, noise != nullptr)) {
        BytesRowFor(plan, plan.InvertChannels, -1)(base, dest, width, plan);
        return;
    }
    (noise ? ChannelsFor<true>(terms) : ChannelsFor<false>(terms))(base, noise, dest, width, plan);
}

void AdjustRowPlanesAvx2(const std::uint8_t* base, const std::uint8_t* noise, std::uint8_t* dest,
                         int width, const TAdjustPlan& plan) {
    TTerms terms = TermsOf(plan);
    if (plan.Mix == TMix::Saturation && FitsByteStage1(plan, noise != nullptr)) {
        const int stepWhole = plan.SaturationWhole >= 1 ? plan.SaturationWhole - 1 : 0;
        BytesRowFor(plan, plan.Invert, stepWhole)(base, dest, width, plan);
        return;
    }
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
    // Stage 2 reads its input from dest, so stage 1 must have filled the row first.
    AdjustStage2Plain(dest, 0, width, plan);
}

#endif
