// Fills an in-memory dataset with 1,000,000 records of five fields, scans it, filters it and
// locates its last record; in the same run does the same work on a std::vector of QVariant rows.
// Each side runs twice, alternating, and each phase counts its faster run: the first run of the
// process pays for touching fresh heap pages, which on a virtual machine costs more than the work
// itself, and the side run second would otherwise reuse the pages the first one freed.
// Prints each figure with its ratio, the heap the dataset's records take per record and, last,
// the speed ratio of the whole run (reference time / ours).

#include "datasets/TDLMemDataSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <vector>

using namespace Tallowin;

namespace {

// The default; a first argument gives another count (for profiling runs).
int RecordCount = 1000000;

struct TFigures
{
    double Fill = 0;
    double Scan = 0;
    double Filter = 0;
    double Locate = 0;
    double Total() const { return Fill + Scan + Filter + Locate; }
    /// Each phase's faster time of the two runs.
    static TFigures Faster(const TFigures &a, const TFigures &b)
    {
        return {std::min(a.Fill, b.Fill), std::min(a.Scan, b.Scan), std::min(a.Filter, b.Filter),
                std::min(a.Locate, b.Locate)};
    }
};

// Bytes the heap hands out at the moment.
qint64 HeapInUse()
{
    return static_cast<qint64>(mallinfo2().uordblks);
}

double Seconds(QElapsedTimer &timer)
{
    const double seconds = timer.nsecsElapsed() / 1e9;
    timer.restart();
    return seconds;
}

QString NameOf(int i)
{
    return QStringLiteral("name %1").arg(i);
}

TFigures RunDataSet(qint64 &checksum, qint64 &bytesPerRecord)
{
    TFigures figures;
    TDLMemDataSet dataSet;
    TField *id = dataSet.AddField(QStringLiteral("ID"), TFieldType::ftLargeint);
    TField *name = dataSet.AddField(QStringLiteral("NAME"), TFieldType::ftWideString, 20);
    TField *amount = dataSet.AddField(QStringLiteral("AMOUNT"), TFieldType::ftFloat);
    TField *code = dataSet.AddField(QStringLiteral("CODE"), TFieldType::ftInteger);
    TField *flag = dataSet.AddField(QStringLiteral("FLAG"), TFieldType::ftBoolean);
    dataSet.Open();
    const qint64 heapBefore = HeapInUse();
    QElapsedTimer timer;
    timer.start();
    dataSet.DisableControls();
    for (int i = 1; i <= RecordCount; ++i) {
        dataSet.Append();
        id->SetAsLargeInt(i);
        name->SetAsString(NameOf(i));
        amount->SetAsFloat(i * 0.5);
        code->SetAsInteger(i % 10);
        flag->SetAsBoolean(i % 2 == 0);
        dataSet.Post();
    }
    dataSet.EnableControls();
    figures.Fill = Seconds(timer);
    bytesPerRecord = (HeapInUse() - heapBefore) / RecordCount;
    timer.restart();

    dataSet.First();
    while (!dataSet.Eof()) {
        checksum += id->AsLargeInt() + name->AsString().size() + qint64(amount->AsFloat()) + code->AsInteger() +
                    (flag->AsBoolean() ? 1 : 0);
        dataSet.Next();
    }
    figures.Scan = Seconds(timer);

    dataSet.SetFilterText(QStringLiteral("(CODE = 7) AND (FLAG = FALSE)"));
    dataSet.SetFiltered(true);
    checksum += dataSet.RecordCount();
    dataSet.SetFiltered(false);
    figures.Filter = Seconds(timer);

    dataSet.First();
    if (dataSet.Locate(QStringLiteral("ID"), qint64(RecordCount), {}))
        checksum += id->AsLargeInt();
    figures.Locate = Seconds(timer);
    return figures;
}

TFigures RunReference(qint64 &checksum)
{
    TFigures figures;
    QElapsedTimer timer;
    timer.start();
    std::vector<std::vector<QVariant>> rows;
    for (int i = 1; i <= RecordCount; ++i)
        rows.push_back(
            {QVariant(qint64(i)), QVariant(NameOf(i)), QVariant(i * 0.5), QVariant(i % 10), QVariant(i % 2 == 0)});
    figures.Fill = Seconds(timer);

    for (const auto &row : rows)
        checksum += row[0].toLongLong() + row[1].toString().size() + qint64(row[2].toDouble()) + row[3].toInt() +
                    (row[4].toBool() ? 1 : 0);
    figures.Scan = Seconds(timer);

    qint64 passing = 0;
    for (const auto &row : rows)
        if (row[3].toInt() == 7 && !row[4].toBool())
            ++passing;
    checksum += passing;
    figures.Filter = Seconds(timer);

    for (const auto &row : rows)
        if (row[0].toLongLong() == RecordCount) {
            checksum += row[0].toLongLong();
            break;
        }
    figures.Locate = Seconds(timer);
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::atoi(argv[1]) > 0)
        RecordCount = std::atoi(argv[1]);
    qint64 oursChecksum = 0;
    qint64 referenceChecksum = 0;
    qint64 bytesPerRecord = 0;
    const TFigures oursFirst = RunDataSet(oursChecksum, bytesPerRecord);
    const TFigures referenceFirst = RunReference(referenceChecksum);
    const TFigures oursSecond = RunDataSet(oursChecksum, bytesPerRecord);
    const TFigures referenceSecond = RunReference(referenceChecksum);
    std::printf("first runs: dataset %.3f s, reference %.3f s; second runs: dataset %.3f s, reference %.3f s\n",
                oursFirst.Total(), referenceFirst.Total(), oursSecond.Total(), referenceSecond.Total());
    const TFigures ours = TFigures::Faster(oursFirst, oursSecond);
    const TFigures reference = TFigures::Faster(referenceFirst, referenceSecond);
    std::printf("records: %d, checksums: %lld (dataset) %lld (reference)\n", RecordCount,
                static_cast<long long>(oursChecksum), static_cast<long long>(referenceChecksum));
    const auto phase = [](const char *name, double dataset, double referenceTime) {
        std::printf("%-7s dataset %.3f s, reference %.3f s, ratio %.3f\n", name, dataset, referenceTime,
                    referenceTime / dataset);
    };
    phase("fill:", ours.Fill, reference.Fill);
    phase("scan:", ours.Scan, reference.Scan);
    phase("filter:", ours.Filter, reference.Filter);
    phase("locate:", ours.Locate, reference.Locate);
    std::printf("heap per record (five fields, name included): %lld bytes\n", static_cast<long long>(bytesPerRecord));
    std::printf("speed ratio: %.4f\n", reference.Total() / ours.Total());
    return oursChecksum == referenceChecksum ? 0 : 1;
}
