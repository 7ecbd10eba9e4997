/*
 * Records the call stack as text when a TStackException is constructed. The constructor passes its
 * own return address to whichever provider the atomic slot holds; with none set, no trace is
 * taken. InstallStackTraceProvider puts CaptureBacktrace there, which drops the frames above that
 * address and turns each remaining one into a line of address, module and function. A provider
 * must therefore be set before the first exception whose trace matters.
 */
#include "foundation/StackTrace.h"

#include <QStringList>

#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

#include <execinfo.h>

namespace Tallowin {

namespace {

std::atomic<TStackTraceProvider> &ProviderSlot()
{
    // A function-local static is built on first use, so the slot works even during static
    // initialisation; being atomic, it may be replaced while other threads throw.
    static std::atomic<TStackTraceProvider> provider{nullptr};
    return provider;
}

QString Demangled(const QByteArray &name)
{
    int status = 0;
    // The demangler returns a malloc'd buffer, hence std::free as the deleter. Names it rejects,
    // such as plain C functions, come back unchanged.
    std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(name.constData(), nullptr, nullptr, &status),
                                                     &std::free);
    return status == 0 && text ? QString::fromUtf8(text.get()) : QString::fromUtf8(name);
}

// "ns::Class::Method(int, QString const&) const" -> "ns::Class::Method": the last balanced
// parenthesis group is the parameter list (templates and "(anonymous namespace)" come before it).
QString WithoutParameters(const QString &function)
{
    qsizetype end = function.lastIndexOf(QLatin1Char(')'));
    if (end < 0)
        return function;
    int depth = 0;
    // Scanning backwards makes nested groups balance: "f(void (*)(int))" yields "f". A group that
    // opens at index 0 is kept, since cutting there would leave nothing.
    for (qsizetype i = end; i >= 0; --i) {
        const QChar c = function.at(i);
        if (c == QLatin1Char(')'))
            ++depth;
        else if (c == QLatin1Char('(') && --depth == 0)
            return i > 0 ? function.left(i) : function;
    }
    return function;
}

} // namespace

void InstallStackTraceProvider()
{
    SetStackTraceProvider(&CaptureBacktrace);
    // The first backtrace loads the unwinder; pay that at start-up rather than at the first trace.
    void *frames[2];
    ::backtrace(frames, 2);
}

void SetStackTraceProvider(TStackTraceProvider provider)
{
    ProviderSlot().store(provider);
}

TStackTraceProvider StackTraceProvider()
{
    return ProviderSlot().load();
}

QString FormatStackFrame(const void *address, const char *symbolLine)
{
    const QByteArray line(symbolLine ? symbolLine : "");
    const qsizetype open = line.indexOf('(');
    const qsizetype close = open >= 0 ? line.indexOf(')', open) : -1;
    QByteArray path = open >= 0 ? line.left(open) : line.left(line.indexOf(' '));
    QByteArray symbol = close > open ? line.mid(open + 1, close - open - 1) : QByteArray();
    if (const qsizetype plus = symbol.lastIndexOf('+'); plus >= 0)
        symbol.truncate(plus);
    QString module = QString::fromLocal8Bit(path.mid(path.lastIndexOf('/') + 1)).trimmed();
    // Blanks separate the three fields, so none may remain inside a module or function name.
    module.remove(QLatin1Char(' '));
    QString function = symbol.isEmpty() ? QString() : WithoutParameters(Demangled(symbol));
    function.remove(QLatin1Char(' '));
    return QStringLiteral("0x%1 %2 %3")
        .arg(quintptr(address), 0, 16)
        .arg(module.isEmpty() ? QStringLiteral("??") : module, function.isEmpty() ? QStringLiteral("??") : function);
}

QString CaptureBacktrace(const void *caller)
{
    constexpr int MaxFrames = 64;
    void *frames[MaxFrames];
    const int count = ::backtrace(frames, MaxFrames);
    int first = 0;
    while (first < count && frames[first] != caller)
        ++first;
    // The caller is not among the captured frames, for instance when it lies deeper than
    // MaxFrames; the trace is then empty.
    if (first == count)
        return {};
    // One block holds the array and its strings, so a single free releases both. If it is null,
    // the lines still carry the addresses.
    std::unique_ptr<char *, decltype(&std::free)> symbols(::backtrace_symbols(frames + first, count - first),
                                                          &std::free);
    QStringList lines;
    lines.reserve(count - first);
    for (int i = first; i < count; ++i)
        lines.append(FormatStackFrame(frames[i], symbols ? symbols.get()[i - first] : nullptr));
    return lines.join(QLatin1Char('\n'));
}

// Not inlined: the return address must lie in the function that makes the exception.
__attribute__((noinline)) TStackException::TStackException() : ECustomException(QStringLiteral("Stack Trace Exception"))
{
    // Loaded once, so the pointer tested is the one called.
    if (const TStackTraceProvider provider = StackTraceProvider())
        FStackTrace = provider(__builtin_extract_return_addr(__builtin_return_address(0)));
}

} // namespace Tallowin
