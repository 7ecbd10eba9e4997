// The message of what a call raised, for tests that compare error texts.
#pragma once

#include "foundation/ECustomException.h"

#include <QString>

#include <functional>

namespace Tallowin::Test {

/// Runs action and returns the message of the ECustomException it raised; empty when it raised
/// none. Other exceptions pass through.
inline QString RaisedMessage(const std::function<void()> &action)
{
    try {
        action();
    } catch (const ECustomException &error) {
        return error.Message();
    }
    return QString();
}

} // namespace Tallowin::Test
