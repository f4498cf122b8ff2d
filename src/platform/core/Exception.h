// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <exception>
#include <string>

// The general error class: an exception carrying a message text. Messages are UTF-8,
// reproduced exactly as the program states them; every more specific error of the program
// derives from this class.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}
    const std::string& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
};

// An operation the object's current state does not allow.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};
