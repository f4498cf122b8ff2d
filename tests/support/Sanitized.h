// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Whether the tests run under address or undefined-behaviour sanitizers, where exhaustive
// sweeps are cut down to stay quick and address-space limits cannot apply (the address
// sanitizer reserves terabytes of it).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif
