// The character reader against Qt's own decoder: a 256 MB UTF-8 file of mixed ASCII and
// multi-byte text read character by character through TBuffer::GetChar, and the same file
// decoded with QStringDecoder in 1 MiB chunks whose characters are walked. Prints the reader's
// peak resident memory above its start (goal: below 32 MB), both times and the speed ratio
// (goal: at least 0.5).
#include "foundation/TBuffer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>

using namespace Tallowin;

namespace {

constexpr qint64 FileSize = 256LL * 1024 * 1024;
constexpr qint64 ChunkSize = 1024 * 1024;

// Resident memory in kB: the current size ("VmRSS") or the peak since the last reset ("VmHWM").
long StatusKB(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

// Lets the peak ("VmHWM") start again from the current size.
void ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

bool WriteTestFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A line of ASCII, Latin, Greek, CJK and an emoji (1, 2, 3 and 4 bytes per character).
    const QByteArray line =
        QStringLiteral("select id, name from t where x = 'Grüße, καλημέρα, 你好 \U0001F600' -- 42\n").toUtf8();
    QByteArray chunk;
    while (chunk.size() < ChunkSize)
        chunk += line;
    qint64 written = 0;
    while (written < FileSize) {
        const qint64 count = std::min<qint64>(chunk.size(), FileSize - written);
        if (file.write(chunk.constData(), count) != count)
            return false;
        written += count;
    }
    return true;
}

struct TRun
{
    double Seconds = 0;
    qint64 Characters = 0;
    quint64 Sum = 0;
};

// Times readCharacters(file, visit) over the file, visit counting and summing every character.
template <class TReadCharacters> TRun TimedRead(const QString &fileName, TReadCharacters readCharacters)
{
    QFile file(fileName);
    TRun run;
    if (!file.open(QIODevice::ReadOnly))
        return run;
    QElapsedTimer clock;
    clock.start();
    readCharacters(file, [&run](QChar c) {
        ++run.Characters;
        run.Sum += c.unicode();
    });
    run.Seconds = double(clock.nsecsElapsed()) / 1e9;
    return run;
}

TRun ReadWithBuffer(const QString &fileName)
{
    return TimedRead(fileName, [](QFile &file, const auto &visit) {
        TBuffer reader(file, TEncoding::UTF8());
        QChar c;
        while (reader.GetChar(c))
            visit(c);
    });
}

TRun ReadWithDecoder(const QString &fileName)
{
    return TimedRead(fileName, [](QFile &file, const auto &visit) {
        QStringDecoder decoder(QStringConverter::Utf8);
        QByteArray bytes(ChunkSize, Qt::Uninitialized);
        for (;;) {
            const qint64 got = file.read(bytes.data(), ChunkSize);
            if (got <= 0)
                break;
            const QString text = decoder.decode(QByteArrayView(bytes.constData(), got));
            for (const QChar c : text)
                visit(c);
        }
    });
}

} // namespace

int main()
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("big.txt"));
    if (!WriteTestFile(fileName)) {
        std::printf("cannot write the test file\n");
        return 1;
    }
    // Both runs read from the page cache.
    ReadWithDecoder(fileName);

    ResetPeak();
    const long startKB = StatusKB("VmRSS");
    const TRun ours = ReadWithBuffer(fileName);
    const long peakKB = StatusKB("VmHWM");
    const TRun reference = ReadWithDecoder(fileName);

    const bool same = ours.Characters == reference.Characters && ours.Sum == reference.Sum;
    std::printf("file: %lld bytes, %lld characters%s\n", static_cast<long long>(FileSize),
                static_cast<long long>(ours.Characters), same ? "" : " (the two reads differ!)");
    std::printf("reader peak resident memory above its start: %.1f MB (goal below 32 MB)\n",
                double(peakKB - startKB) / 1024.0);
    std::printf("TBuffer.GetChar: %.3f s\n", ours.Seconds);
    std::printf("QStringDecoder in 1 MiB chunks: %.3f s\n", reference.Seconds);
    std::printf("speed ratio: %.4f\n", reference.Seconds / ours.Seconds);
    return same ? 0 : 1;
}
