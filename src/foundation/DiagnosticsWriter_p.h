// Async-signal-safe pieces of the diagnostics writer, shared by the guards of this subsystem:
// a fixed-size line buffer and a raw append that uses only open(2), write(2) and close(2).
#pragma once

#include <cstddef>
#include <cstdint>

namespace Tallowin::Diagnostics {

/// Appends bytes to the log file; safe inside a signal handler. Failures are swallowed.
void AppendRawToLog(const char *data, std::size_t length);

/// Re-reads the local time zone offset used by TRawLine::AddTimestamp (not signal-safe;
/// called while arming). The offset then stays fixed for the run.
void PrepareRawTimestamp();

/// A line built without allocating, for reports written from signal handlers. Text beyond
/// the buffer is cut. Lives on the stack of whoever writes the report.
class TRawLine
{
public:
    TRawLine &Add(const char *text);
    /// Upper-case hexadecimal, at least `digits` digits with leading zeros.
    TRawLine &AddHex(std::uint64_t value, int digits);
    TRawLine &AddDecimal(std::int64_t value);
    /// The local time as "yyyy-MM-dd HH:mm:ss.zzz" and two blanks.
    TRawLine &AddTimestamp();
    /// Appends the line and CR LF to the log in one write.
    void WriteLine();

    const char *Data() const { return FBuffer; }
    std::size_t Length() const { return FLength; }

private:
    void AddChar(char c);

    char FBuffer[2048] = {};
    std::size_t FLength = 0;
};

} // namespace Tallowin::Diagnostics
