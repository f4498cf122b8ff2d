// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/adjust/AdjustPlan.h"

#include <cstdlib>

#include "controls/adjust/GreyLevel.h"
#include "controls/adjust/PixelRules.h"
#include "controls/adjust/SplitLight.h"

namespace {

// Limits of the 16-bit vector forms: |127 − c| × |C| <= 128 × 511, (255 − c) × |L| and
// c × |D| <= 255 × 257, all below 65536; with |brightness| <= 4096 the sum stays within
// ±5500.
bool FitsVectorStage1(const TAdjustValues& v) {
    // Posterize and a positive Splitlight need lookups that the plain sum cannot express. A
    // negative Splitlight is ignored by BuildAdjustPlan too, so it may pass.
    return v.Posterize == 0 && v.Splitlight <= 0 && v.Contrast >= -511 && v.Contrast <= 511 &&
           v.Lightness >= -257 && v.Lightness <= 257 && v.Darkness >= -257 && v.Darkness <= 257 &&
           v.Brightness >= -4096 && v.Brightness <= 4096;
}

// c + t + l + k + brightness for the channel value c after the tone rule.
std::int64_t ChannelSum(std::int64_t c, const TAdjustValues& v) {
    // The terms below are all taken from c, not from the running sum, so their order does not
    // matter.
    std::int64_t sum = c + v.Brightness;
    if (v.Contrast != 0) {
        // Contrast pushes values away from 127: at 50, a value of 200 gains 73 × 50 / 255 = 14 and
        // 100 loses 27 × 50 / 255 = 5.
        std::int64_t t = (std::llabs(127 - c) * v.Contrast) / 255;
        sum += c <= 127 ? -t : t;
    }
    if (v.Lightness != 0) sum += ((255 - c) * v.Lightness) / 255;
    if (v.Darkness != 0) sum -= (c * v.Darkness) / 255;
    return sum;
}

} // namespace

TAdjustPlan BuildAdjustPlan(const TAdjustValues& v, bool noise) {
    TAdjustPlan plan;
    plan.Noise = noise;
    plan.Solarize = v.Posterize == 0 && v.Solorize != 0;
    // (r + g + b) div 3 > 255 − S exactly when r + g + b >= 3 × (256 − S); a threshold
    // beyond 765 or below 0 makes the test constant.
    std::int64_t sum = 3 * (256 - static_cast<std::int64_t>(v.Solorize));
    // With S = 128 the limit is 384: that sum gives 128 > 127, while 383 gives 127 and fails.
    // Three channels reach 765 at most, so 766 is never met.
    plan.SolarizeSum = static_cast<int>(sum < 0 ? 0 : sum > 766 ? 766 : sum);

    // GrayScale takes precedence: Saturation has no effect while it is set.
    plan.Mix = v.GrayScale ? TMix::Grey : v.Saturation != 0 ? TMix::Saturation : TMix::None;
    plan.SaturationFactor = static_cast<std::int64_t>(v.Saturation) + 255;
    // Inversion has to follow the mixing stage when there is one; otherwise it is folded into
    // finish below. Invert and InvertChannels are never both set, so no pixel is inverted twice.
    plan.Invert = v.Invert && plan.Mix != TMix::None;
    for (int d = -255; d <= 255; ++d) {
        // d is a channel minus its pixel's mean. Saturation 255 gives the factor 510, so 10
        // becomes 20. Cutting at ±256 changes no result: added to a mean of 0 to 255, it already
        // leaves the byte range.
        std::int64_t term = d * plan.SaturationFactor / 255;
        plan.SaturationTerm[d + 255] = static_cast<std::int16_t>(term < -256  ? -256
                                                                 : term > 256 ? 256
                                                                              : term);
    }
    plan.SaturationReversed = plan.SaturationFactor < 0;
    for (std::int64_t a = 0; a < 256; ++a) {
        // The size of the term without its sign, which SaturationReversed accounts for. Stopping
        // at 255 is enough, as that reaches 0 or 255 from any mean.
        std::int64_t step = a * std::llabs(plan.SaturationFactor) / 255;
        plan.SaturationStep[a] = static_cast<std::uint8_t>(step < 255 ? step : 255);
    }
    plan.GreyTies = plan.Mix == TMix::Grey ? GreyTieTable() : nullptr;

    // What happens to a clamped channel value after the sum: split light, then invert when
    // no mixing stage comes between. The curve reaches its fixed points within 255 steps.
    std::uint8_t finish[256];
    for (int i = 0; i < 256; ++i)
        finish[i] = static_cast<std::uint8_t>(i);
    if (v.Splitlight > 0) {
        const std::uint8_t* curve = SplitLightCurve();
        int times = v.Splitlight < 256 ? v.Splitlight : 256;
        for (int i = 0; i < 256; ++i)
            for (int n = 0; n < times; ++n)
                finish[i] = curve[finish[i]];
    }
    plan.InvertChannels = v.Invert && plan.Mix == TMix::None;
    if (plan.InvertChannels)
        for (auto& f : finish)
            f = static_cast<std::uint8_t>(255 - f);

    std::int64_t step = std::llabs(static_cast<std::int64_t>(v.Posterize));
    bool identity = true;
    for (int c = 0; c < 256; ++c) {
        // A step of 50 takes 130 to 150. The result may exceed 255 (a step of 100 takes 255 to
        // 300) and enters the sum unclamped.
        std::int64_t toned = step != 0 ? DivRoundHalfEven(c, step) * step : c;
        std::int64_t s = ChannelSum(toned, v);
        plan.Lut[c] = finish[ClampByte(s)];
        // Noise adds 0 to 255, so a term cut at -255 still ends at 0 or below, and one cut at 255
        // still ends at 255 or above.
        plan.Term[c] = static_cast<std::int16_t>(s < -255 ? -255 : s > 255 ? 255 : s);
        // Term split into two unsigned bytes, at least one of them zero: Term = TermAbove -
        // TermBelow.
        plan.TermAbove[c] = static_cast<std::uint8_t>(plan.Term[c] > 0 ? plan.Term[c] : 0);
        plan.TermBelow[c] = static_cast<std::uint8_t>(plan.Term[c] < 0 ? -plan.Term[c] : 0);
        plan.Finish[c] = finish[c];
        if (plan.Lut[c] != c) identity = false;
    }
    plan.LutIdentity = identity;
    plan.FinishIdentity = true;
    for (int c = 0; c < 256; ++c)
        if (plan.Finish[c] != c) plan.FinishIdentity = false;
    // Invert needs no test here: without mixing it is already part of Lut.
    plan.Identity = identity && !plan.Noise && !plan.Solarize && plan.Mix == TMix::None;

    plan.ArithmeticStage1 = FitsVectorStage1(v);
    // The limits checked by FitsVectorStage1 also make these narrowing casts lossless.
    if (plan.ArithmeticStage1) {
        plan.Contrast = static_cast<std::int16_t>(v.Contrast);
        plan.Lightness = static_cast<std::int16_t>(v.Lightness);
        plan.Darkness = static_cast<std::int16_t>(v.Darkness);
        plan.Brightness = static_cast<std::int16_t>(v.Brightness);
    }
    // |v − m| <= 170 (a channel is at most 170 from its pixel's mean), so with q <= 128
    // q × |v − m| + (r × |v − m|) div 255 stays below 32768.
    plan.VectorStage2 = plan.Mix != TMix::Saturation ||
                        (plan.SaturationFactor >= 0 && plan.SaturationFactor <= 128 * 255 + 254);
    if (plan.Mix == TMix::Saturation && plan.VectorStage2) {
        // Splitting the factor keeps the result exact: 355 is 1 × 255 + 100, so a distance of 60
        // gives 60 + 6000 / 255 = 83, the same as 60 × 355 / 255.
        plan.SaturationWhole = static_cast<std::int16_t>(plan.SaturationFactor / 255);
        plan.SaturationRest = static_cast<std::int16_t>(plan.SaturationFactor % 255);
        plan.SaturationRestMagic = Div255Multiplier(plan.SaturationRest);
    }
    return plan;
}

// Plan fields are read into locals first: byte stores may alias anything, and the
// compiler would otherwise read them again after every pixel.
void AdjustStage1Plain(const std::uint8_t* base, const std::uint8_t* noise, std::uint8_t* dest,
                       int x0, int x1, const TAdjustPlan& plan) {
    const std::uint8_t* lut = plan.Lut;
    const std::int16_t* term = plan.Term;
    const std::uint8_t* finish = plan.Finish;
    const bool solarize = plan.Solarize;
    const int solarizeSum = plan.SolarizeSum;
    const std::uint8_t* s = base + 3 * x0;
    std::uint8_t* d = dest + 3 * x0;
    if (noise) {
        const std::uint8_t* n = noise + 3 * x0;
        for (int x = x0; x < x1; ++x, s += 3, d += 3, n += 3) {
            // The test uses the source values, before any tone change, and flips the whole pixel:
            // x ^ 0xFF is 255 - x.
            const int flip = solarize && s[0] + s[1] + s[2] >= solarizeSum ? 0xFF : 0;
            // Noise must join before clamping, so Lut cannot serve here: a term of -20 with noise
            // 30 gives 10, not 30.
            const int b = finish[ClampByte(term[s[0] ^ flip] + n[0])];
            const int g = finish[ClampByte(term[s[1] ^ flip] + n[1])];
            const int r = finish[ClampByte(term[s[2] ^ flip] + n[2])];
            d[0] = static_cast<std::uint8_t>(b);
            d[1] = static_cast<std::uint8_t>(g);
            d[2] = static_cast<std::uint8_t>(r);
        }
    } else {
        for (int x = x0; x < x1; ++x, s += 3, d += 3) {
            const int flip = solarize && s[0] + s[1] + s[2] >= solarizeSum ? 0xFF : 0;
            const int b = lut[s[0] ^ flip], g = lut[s[1] ^ flip], r = lut[s[2] ^ flip];
            d[0] = static_cast<std::uint8_t>(b);
            d[1] = static_cast<std::uint8_t>(g);
            d[2] = static_cast<std::uint8_t>(r);
        }
    }
}

// Works in place on the rows stage 1 has written, so it must run after it; without a mixing stage
// it changes nothing.
void AdjustStage2Plain(std::uint8_t* dest, int x0, int x1, const TAdjustPlan& plan) {
    const int flip = plan.Invert ? 0xFF : 0;
    std::uint8_t* d = dest + 3 * x0;
    if (plan.Mix == TMix::Grey) {
        const std::uint8_t* ties = plan.GreyTies;
        for (int x = x0; x < x1; ++x, d += 3) {
            const int y = GreyLevel(ties, d[2], d[1], d[0]) ^ flip;
            d[0] = d[1] = d[2] = static_cast<std::uint8_t>(y);
        }
    } else if (plan.Mix == TMix::Saturation) {
        // Centred on the entry for zero, so that negative differences index it directly.
        const std::int16_t* term = plan.SaturationTerm + 255;
        for (int x = x0; x < x1; ++x, d += 3) {
            const int b = d[0], g = d[1], r = d[2];
            const int m = (r + g + b) / 3;
            // With the factor 510, channels 100, 150 and 200 have the mean 150 and become 50, 150
            // and 250.
            d[0] = static_cast<std::uint8_t>(ClampByte(term[b - m] + m) ^ flip);
            d[1] = static_cast<std::uint8_t>(ClampByte(term[g - m] + m) ^ flip);
            d[2] = static_cast<std::uint8_t>(ClampByte(term[r - m] + m) ^ flip);
        }
    }
}
