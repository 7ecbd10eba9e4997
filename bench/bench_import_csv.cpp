// Imports a 2,000,000-row CSV file (a header, quoted texts with commas and quotes, integers,
// reals) into a new table of a fresh file database the way the text import dialog does:
// delimiter and header detection, field detection over the whole file, the table created from
// the detected fields, "PRAGMA synchronous = NORMAL;", one transaction, SQLImport through the
// cached stream and the prepared-statement callback, progress every 1,024 rows. In the same run
// the sqlite3 shell imports the file into another fresh database (".import --csv FILE t"). Checks
// both tables hold 2,000,000 rows, prints both times, our peak resident memory above the start,
// and last the speed ratio (shell time / our time). An argument sets another row count.
#include "BenchDatabase.h"
#include "datasets/TDLMemDataSet.h"
#include "platform/dataaccess/TField.h"
#include "support/ProcessMemory.h"
#include "transfer/TReadOnlyCachedFileStream.h"
#include "transfer/TTextImporter.h"
#include "transfer/TextDetection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>

using namespace Tallowin;

namespace {

int RowCount = 2000000;

bool WriteFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block = "id,name,note,amount,qty\r\n";
    for (int n = 1; n <= RowCount; ++n) {
        block +=
            QByteArray::number(n) + ",\"name " + QByteArray::number(n) + (n % 3 == 0 ? ", with a comma\"" : "\"") +
            (n % 5 == 0 ? ",\"say \"\"" + QByteArray::number(n) + "\"\"\"" : ",plain" + QByteArray::number(n % 97)) +
            ',' + QByteArray::number(n * 0.37 + 0.01, 'g', 17) + ',' + QByteArray::number(n % 1000) + "\r\n";
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
    return true;
}

QString SQLType(TFieldType type)
{
    switch (type) {
    case TFieldType::ftLargeint:
        return QStringLiteral("INTEGER");
    case TFieldType::ftFloat:
        return QStringLiteral("FLOAT");
    case TFieldType::ftBoolean:
        return QStringLiteral("BOOLEAN");
    case TFieldType::ftBlob:
        return QStringLiteral("BLOB");
    default:
        return QStringLiteral("TEXT");
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        RowCount = std::max(1, QByteArray(argv[1]).toInt());
    Bench::TBenchDatabase ours;
    Bench::TBenchDatabase shellTarget;
    if (!ours.Open() || !shellTarget.Open())
        return 1;
    const QString csvFile = ours.Folder.filePath(QStringLiteral("data.csv"));
    std::printf("writing a %d-row CSV file...\n", RowCount);
    std::fflush(stdout);
    if (!WriteFile(csvFile))
        return 1;
    const QString shellDb = shellTarget.Database->FileName();
    shellTarget.Database->SetConnected(false);

    QElapsedTimer timer;
    timer.start();
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {shellDb, QStringLiteral(".import --csv %1 t").arg(csvFile)});
    if (!shell.waitForFinished(600000) || shell.exitCode() != 0) {
        std::fprintf(stderr, "the sqlite3 shell failed: %s\n", shell.readAllStandardError().constData());
        return 1;
    }
    const double shellSeconds = double(timer.nsecsElapsed()) / 1e9;

    Test::ResetPeakMemory();
    const qint64 startKB = Test::StatusKilobytes("VmRSS");
    timer.restart();
    qint64 progressCalls = 0;
    {
        const TEncoding encoding = TEncoding::UTF8();
        const QChar delimiter = DetectFileDelimiter(csvFile, encoding);
        const bool names = DetectFileFieldNamesOnFirstRow(csvFile, encoding, delimiter);
        TReadOnlyCachedFileStream stream(csvFile);
        TDLMemDataSet fields;
        TTextImporter importer;
        importer.SetOnProgress([&progressCalls](TTextImporter *, const QString &, bool &) { ++progressCalls; });
        importer.DetectFields(fields, stream, true, delimiter, u'.', encoding, names);
        QStringList columns;
        for (const auto &field : fields.Fields())
            columns.push_back(QStringLiteral("\"%1\" %2").arg(field->FieldName(), SQLType(field->DataType())));
        TDLSQLiteDatabase &db = *ours.Database;
        db.Execute(QStringLiteral("create table t(%1);").arg(columns.join(QStringLiteral(", "))));
        db.Execute(QStringLiteral("PRAGMA synchronous = NORMAL;"));
        db.BeginTransaction();
        TSQLImportStatements statements(db);
        importer.SetOnSQLCallback(statements.Callback());
        importer.SQLImport(&fields, stream, QStringLiteral("t"), delimiter, u'.', encoding, names);
        db.Commit();
        db.Execute(QStringLiteral("PRAGMA synchronous = FULL;"));
    }
    const double ourSeconds = double(timer.nsecsElapsed()) / 1e9;
    const qint64 peakKB = Test::StatusKilobytes("VmHWM");

    shellTarget.Database->SetConnected(true);
    const QString ourRows = ours.Database->GetStringValue(QStringLiteral("select count(*) from t"));
    const QString shellRows = shellTarget.Database->GetStringValue(QStringLiteral("select count(*) from t"));
    std::printf("rows: ours %s, shell %s; progress calls %lld\n", qPrintable(ourRows), qPrintable(shellRows),
                static_cast<long long>(progressCalls));
    if (ourRows.toInt() != RowCount || shellRows.toInt() != RowCount) {
        std::fprintf(stderr, "expected %d rows in both tables\n", RowCount);
        return 1;
    }
    std::printf("sqlite3 shell: %.3f s\n", shellSeconds);
    std::printf("TTextImporter: %.3f s\n", ourSeconds);
    std::printf("peak resident memory above the start: %.1f MB\n", double(peakKB - startKB) / 1024.0);
    std::printf("speed ratio: %.3f\n", ourSeconds > 0 ? shellSeconds / ourSeconds : 0.0);
    return 0;
}
