// Hand-over of the exception being handled to the application's exception handler, for code
// that must report a failure and carry on.
#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <utility>

namespace Tallowin {

/// The application's exception handler (installed by the window framework): shows the failure.
using TApplicationExceptionHandler = std::function<void(std::exception_ptr)>;

/// Installs the handler (an empty one removes it). Safe from any thread.
void SetApplicationExceptionHandler(TApplicationExceptionHandler handler);
bool HasApplicationExceptionHandler();

/// Passes the handled exception to the handler; without one, logs it and writes it to the
/// standard error output. Only inside a catch block; never throws.
void HandleCurrentException();

/// Runs action at a boundary: a failure goes to HandleCurrentException instead of on. True when
/// action finished without one.
template <class TAction> bool RunReportingFailure(TAction &&action) noexcept
{
    try {
        std::forward<TAction>(action)();
        return true;
    } catch (...) {
        HandleCurrentException();
        return false;
    }
}

/// Passes exception to the handler when one is installed; returns false (nothing done) otherwise.
bool PassToApplicationExceptionHandler(std::exception_ptr exception);

/// The English text of an exception: the message of a system exception, what() of any other
/// standard exception, "Unknown exception" for anything else.
QString ExceptionMessage(std::exception_ptr exception);

} // namespace Tallowin
