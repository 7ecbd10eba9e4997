// Stack traces of the running program: the provider that captures them (glibc's backtrace) and
// the exception that carries the trace of the place where it was made.
#pragma once

#include "foundation/ECustomException.h"

namespace Tallowin {

/// Captures the calling thread's stack, one line per frame (see FormatStackFrame), starting at
/// the frame that holds the return address caller; the frames before it (the capture's own)
/// are dropped. Empty when caller is not on the stack. Any thread.
using TStackTraceProvider = QString (*)(const void *caller);

/// Start-up: installs the glibc provider (CaptureBacktrace).
void InstallStackTraceProvider();
/// Replaces the provider; null removes it, and traces are empty from then on. Any thread.
void SetStackTraceProvider(TStackTraceProvider provider);
TStackTraceProvider StackTraceProvider();

/// The glibc provider.
QString CaptureBacktrace(const void *caller);

/// One frame as "<address> <module file name> <function>" from a line of backtrace_symbols
/// ("/path/module(symbol+0x1f) [0x...]"): the symbol demangled, its parameter list cut off and
/// its blanks removed, so that the line's last two blank-separated words are the module and the
/// function. "??" stands for a module or function that the line does not name.
QString FormatStackFrame(const void *address, const char *symbolLine);

/// An exception made to capture the stack where it is made ("Stack Trace Exception"); making it is
/// enough, it need not be thrown.
/// Its trace starts at the function that made it; empty without a provider.
class TStackException : public ECustomException
{
public:
    TStackException();
    const QString &StackTrace() const { return FStackTrace; }

private:
    QString FStackTrace;
};

} // namespace Tallowin
