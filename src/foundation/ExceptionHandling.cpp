/*
 * Routes a caught exception to the one installed handler, or to the log and standard error when
 * there is none. HandlerLock guards only the stored handler, not the call to it.
 */
#include "ExceptionHandling.h"

#include "ECustomException.h"
#include "TLogging.h"

#include <QtGlobal>

#include <mutex>

namespace Tallowin {

namespace {

std::mutex HandlerLock;
TApplicationExceptionHandler &Handler()
{
    static TApplicationExceptionHandler handler;
    return handler;
}

// Returns a copy so that the handler runs without the lock held; it may then install or query a
// handler itself without deadlocking.
TApplicationExceptionHandler CurrentHandler()
{
    std::lock_guard lock(HandlerLock);
    return Handler();
}

} // namespace

void SetApplicationExceptionHandler(TApplicationExceptionHandler handler)
{
    std::lock_guard lock(HandlerLock);
    Handler() = std::move(handler);
}

bool HasApplicationExceptionHandler()
{
    std::lock_guard lock(HandlerLock);
    return static_cast<bool>(Handler());
}

bool PassToApplicationExceptionHandler(std::exception_ptr exception)
{
    const TApplicationExceptionHandler handler = CurrentHandler();
    if (!handler || !exception)
        return false;
    try {
        handler(exception);
    } catch (...) {
        // A failing handler must not turn a reported error into a crash.
    }
    // True even when the handler threw, so HandleCurrentException does not report the exception a
    // second time.
    return true;
}

void HandleCurrentException()
{
    const std::exception_ptr exception = std::current_exception();
    if (!exception || PassToApplicationExceptionHandler(exception))
        return;
    const QString message = ExceptionMessage(exception);
    TLogging::Log(QStringLiteral("Unhandled exception"), message);
    qWarning("%s", qPrintable(message));
}

QString ExceptionMessage(std::exception_ptr exception)
{
    if (!exception)
        return QString();
    try {
        // Rethrowing is how the type behind the pointer is found. ECustomException has to be
        // caught before its base std::exception.
        std::rethrow_exception(exception);
    } catch (const ECustomException &ex) {
        return ex.Message();
    } catch (const std::exception &ex) {
        return QString::fromUtf8(ex.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

} // namespace Tallowin
