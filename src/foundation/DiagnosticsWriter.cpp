/*
 * Both writing routes end in AppendRawToLog, which opens, appends to and closes the log file on
 * every call. Ordinary code comes in through AppendLogLine or AppendToLog, which encode the text
 * first; signal handlers fill a TRawLine, whose fixed buffer needs no allocation.
 * SetDiagnosticsLogPath has to run before either: it fills the byte path and the cached UTC offset
 * that AddTimestamp adds. GPathLock covers setting and fetching the path, while the raw writer
 * reads the byte path without it, since a signal handler must not wait for a mutex.
 */
#include "DiagnosticsWriter.h"

#include "DiagnosticsWriter_p.h"

#include <QDateTime>
#include <QFile>

#include <atomic>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>

#include <unistd.h>

namespace Tallowin {

namespace {

// The path is kept twice: as text for callers, and as a NUL-terminated byte string that
// the signal-safe writer can hand to open(2) without converting anything.
// Set during start-up, before any other thread writes; tests set it between cases.
std::mutex GPathLock;
QString GLogPath;
char GRawPath[4096] = {};
std::atomic<long> GUtcOffsetSeconds{0};

// Seconds to add to UTC for local time, daylight saving included: two hours ahead gives 7200. A
// failed conversion gives 0, so timestamps then show UTC.
long CurrentUtcOffset()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return 0;
    }
    return local.tm_gmtoff;
}

} // namespace

void SetDiagnosticsLogPath(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    std::lock_guard<std::mutex> guard(GPathLock);
    GLogPath = path;
    // The terminator needs a byte too, so 4095 encoded bytes is the longest path that fits. A
    // longer one empties the raw path, which turns writing off, though GetDiagnosticsLogPath still
    // returns the text.
    if (static_cast<std::size_t>(encoded.size()) >= sizeof(GRawPath)) {
        GRawPath[0] = '\0';
        return;
    }
    std::memcpy(GRawPath, encoded.constData(), static_cast<std::size_t>(encoded.size()));
    GRawPath[encoded.size()] = '\0';
    Diagnostics::PrepareRawTimestamp();
}

QString GetDiagnosticsLogPath()
{
    std::lock_guard<std::mutex> guard(GPathLock);
    return GLogPath;
}

void AppendToLog(const QString &text)
{
    if (text.isEmpty()) {
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    Diagnostics::AppendRawToLog(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

void AppendLogLine(const QString &text)
{
    AppendToLog(text + QStringLiteral("\r\n"));
}

QString DiagnosticsTimestamp()
{
    // A fixed format with ":" separators, whatever the user's locale says.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("  ");
}

namespace Diagnostics {

void AppendRawToLog(const char *data, std::size_t length)
{
    if (GRawPath[0] == '\0' || data == nullptr || length == 0) {
        return;
    }
    // O_APPEND makes each write one append, so concurrent writers never mix inside a line.
    const int fd = ::open(GRawPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    std::size_t done = 0;
    // write(2) may take fewer bytes than offered, so the loop resumes at the first unwritten one.
    // A result of 0 or -1 gives up on the rest.
    while (done < length) {
        const ssize_t written = ::write(fd, data + done, length - done);
        if (written <= 0) {
            break;
        }
        done += static_cast<std::size_t>(written);
    }
    ::close(fd);
}

void PrepareRawTimestamp()
{
    GUtcOffsetSeconds.store(CurrentUtcOffset());
}

TRawLine &TRawLine::Add(const char *text)
{
    while (text != nullptr && *text != '\0') {
        AddChar(*text++);
    }
    return *this;
}

TRawLine &TRawLine::AddHex(std::uint64_t value, int digits)
{
    char buffer[17];
    int count = 0;
    // Digits come out lowest first and are emitted in reverse; do-while gives zero its one digit.
    // For 0x1F with digits 4, the buffer holds F then 1, two zeros go out first, and the result is
    // 001F.
    do {
        buffer[count++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0 && count < 16);
    for (int i = count; i < digits && i < 16; ++i) {
        AddChar('0');
    }
    while (count > 0) {
        AddChar(buffer[--count]);
    }
    return *this;
}

TRawLine &TRawLine::AddDecimal(std::int64_t value)
{
    char buffer[21];
    int count = 0;
    // Negating the smallest int64 would overflow, so 1 is added before the negation and again
    // after it, unsigned: -5 becomes 4, then 5.
    std::uint64_t magnitude =
        value < 0 ? static_cast<std::uint64_t>(-(value + 1)) + 1 : static_cast<std::uint64_t>(value);
    do {
        buffer[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        AddChar('-');
    }
    while (count > 0) {
        AddChar(buffer[--count]);
    }
    return *this;
}

TRawLine &TRawLine::AddTimestamp()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t local = static_cast<std::int64_t>(now.tv_sec) + GUtcOffsetSeconds.load();
    std::int64_t days = local / 86400;
    std::int64_t secondOfDay = local % 86400;
    // Division truncates toward zero, so a moment before 1970 leaves a negative remainder: -1
    // becomes second 86399 of day -1.
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    // Civil date from a day count since 1970-01-01 (proleptic Gregorian calendar);
    // localtime_r is not async-signal-safe, so the calendar arithmetic is done here.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const std::int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    auto addPadded = [this](std::int64_t value, int width) {
        char digits[8];
        for (int i = width - 1; i >= 0; --i) {
            digits[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        for (int i = 0; i < width; ++i) {
            AddChar(digits[i]);
        }
    };
    addPadded(year, 4);
    AddChar('-');
    addPadded(month, 2);
    AddChar('-');
    addPadded(day, 2);
    AddChar(' ');
    addPadded(secondOfDay / 3600, 2);
    AddChar(':');
    addPadded(secondOfDay / 60 % 60, 2);
    AddChar(':');
    addPadded(secondOfDay % 60, 2);
    AddChar('.');
    addPadded(now.tv_nsec / 1000000, 3);
    return Add("  ");
}

void TRawLine::WriteLine()
{
    // The buffer keeps two bytes back so that CR LF always fits.
    FBuffer[FLength++] = '\r';
    FBuffer[FLength++] = '\n';
    AppendRawToLog(FBuffer, FLength);
    // CR LF stops counting as part of the line, which restores the two reserved bytes for a
    // further Add or WriteLine.
    FLength -= 2;
}

void TRawLine::AddChar(char c)
{
    // Text stops at 2046 of the 2048 bytes; further characters are dropped silently.
    if (FLength + 2 < sizeof(FBuffer)) {
        FBuffer[FLength++] = c;
    }
}

} // namespace Diagnostics

} // namespace Tallowin
