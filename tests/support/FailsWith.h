// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

#include "core/Exception.h"

// Runs the call and checks that it fails with exactly that error class and message.
template <class TError>
::testing::AssertionResult FailsWith(const std::function<void()>& call,
                                     const std::string& message) {
    try {
        call();
    } catch (const Exception& e) {
        if (typeid(e) != typeid(TError))
            return ::testing::AssertionFailure()
                   << "wrong class " << typeid(e).name() << ": " << e.Message();
        if (e.Message() != message)
            return ::testing::AssertionFailure() << "message \"" << e.Message() << "\"";
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no error";
}
