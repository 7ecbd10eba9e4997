// Exports a 100,000-row table of a file database to XLSX with ExportDataSetToSpreadsheet from a
// keyset-paged table dataset and, in the same run, writes the same cells, formats and fills by
// reading the rows with one prepared statement and calling libxlsxwriter directly in its
// constant-memory mode. Checks that both files hold 100,001 rows (the row elements of the sheet
// part), prints both times (the best of three runs each) and peak resident memories above their
// start, then the time of the ODS export of the same table, and last the speed ratio (reference
// time / ours).
#include "BenchDatabase.h"
#include "datasets/TDLTable.h"
#include "support/ProcessMemory.h"
#include "transfer/TExportToSpreadsheet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <sqlite3.h>
#include <xlsxwriter.h>
#include <zip.h>

using namespace Tallowin;

namespace {

constexpr int DefaultRowCount = 100000;
constexpr int Runs = 3;

const char TableSQL[] = "create table t(id INTEGER, name TEXT, amount FLOAT, qty INTEGER, note TEXT, flag BOOLEAN);"
                        "insert into t with recursive s(n) as (select 1 union all select n + 1 from s where n < %1) "
                        "select n, 'name ' || n, n * 0.37 + 0.01, n % 1000, "
                        "case when n % 3 = 0 then null else 'a note on row ' || n end, n % 2 from s;";

/// The number of row elements in the first sheet part of an XLSX file; -1 when unreadable.
qint64 CountSheetRows(const QString &fileName)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
    if (zip == nullptr)
        return -1;
    zip_file_t *file = zip_fopen(zip, "xl/worksheets/sheet1.xml", 0);
    qint64 rows = -1;
    if (file != nullptr) {
        rows = 0;
        QByteArray carry;
        QByteArray block(1 << 20, Qt::Uninitialized);
        zip_int64_t read = 0;
        while ((read = zip_fread(file, block.data(), zip_uint64_t(block.size()))) > 0) {
            const QByteArray text = carry + block.left(read);
            rows += text.count("<row ");
            carry = text.right(4);
        }
        zip_fclose(file);
    }
    zip_discard(zip);
    return rows;
}

lxw_format *Format(lxw_workbook *workbook, const char *numberFormat, bool wrap, lxw_color_t fill, lxw_color_t font)
{
    lxw_format *format = workbook_add_format(workbook);
    if (numberFormat != nullptr)
        format_set_num_format(format, numberFormat);
    if (wrap)
        format_set_text_wrap(format);
    if (fill != 0) {
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_bg_color(format, fill);
    }
    if (font != 0)
        format_set_font_color(format, font);
    return format;
}

/// The same workbook written by hand: the heading, then each row's cells by the column's
/// storage class, every cell wrapped, even rows filled.
bool WriteReference(TDLSQLiteDatabase &db, TSQLite3Driver &d, const QString &fileName)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray name = QFile::encodeName(fileName);
    lxw_workbook *workbook = workbook_new_opt(name.constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "t");
    lxw_format *heading = Format(workbook, nullptr, false, 0x606060, 0xFFFFFF);
    lxw_format *text[2] = {Format(workbook, nullptr, true, 0, 0), Format(workbook, nullptr, true, 0xE0E0E0, 0)};
    lxw_format *whole[2] = {Format(workbook, "0", true, 0, 0), Format(workbook, "0", true, 0xE0E0E0, 0)};
    lxw_format *decimal[2] = {Format(workbook, "0.00", true, 0, 0), Format(workbook, "0.00", true, 0xE0E0E0, 0)};
    sqlite3_stmt *stmt = nullptr;
    if (d.sqlite3_prepare_v2(db.Handle(), "select id, name, amount, qty, note, flag from t", -1, &stmt, nullptr) !=
        SQLITE_OK)
        return false;
    for (int column = 0; column < 6; ++column)
        worksheet_write_string(sheet, 0, lxw_col_t(column), d.sqlite3_column_name(stmt, column), heading);
    lxw_row_t row = 1;
    while (d.sqlite3_step(stmt) == SQLITE_ROW) {
        const int even = row % 2 == 0 ? 1 : 0;
        worksheet_write_number(sheet, row, 0, double(d.sqlite3_column_int64(stmt, 0)), whole[even]);
        worksheet_write_string(sheet, row, 1, reinterpret_cast<const char *>(d.sqlite3_column_text(stmt, 1)),
                               text[even]);
        worksheet_write_number(sheet, row, 2, d.sqlite3_column_double(stmt, 2), decimal[even]);
        worksheet_write_number(sheet, row, 3, double(d.sqlite3_column_int64(stmt, 3)), whole[even]);
        if (d.sqlite3_column_type(stmt, 4) == SQLITE_NULL)
            worksheet_write_blank(sheet, row, 4, text[even]);
        else
            worksheet_write_string(sheet, row, 4, reinterpret_cast<const char *>(d.sqlite3_column_text(stmt, 4)),
                                   text[even]);
        worksheet_write_boolean(sheet, row, 5, d.sqlite3_column_int(stmt, 5), text[even]);
        ++row;
    }
    d.sqlite3_finalize(stmt);
    return workbook_close(workbook) == LXW_NO_ERROR;
}

double ExportOurs(TDLSQLiteDatabase &db, const QString &fileName, const QString &extension)
{
    QElapsedTimer timer;
    timer.start();
    TDLTable table;
    table.SetDatabase(&db);
    table.SetKeysetPaging(true);
    table.SetTableName(QStringLiteral("t"));
    table.Open();
    QStringList notes;
    ExportDataSetToSpreadsheet(&table, QStringLiteral("t"), fileName, extension, false, &notes);
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // An optional row count, for profiling on a smaller table; the default is the measured work.
    const int rowCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultRowCount;
    Bench::TBenchDatabase bench;
    if (!bench.Open())
        return 1;
    std::printf("creating a %d-row table...\n", rowCount);
    std::fflush(stdout);
    bench.Database->Execute(QString::fromLatin1(TableSQL).arg(rowCount));
    const QString ourFile = bench.Folder.filePath(QStringLiteral("ours.xlsx"));
    const QString referenceFile = bench.Folder.filePath(QStringLiteral("reference.xlsx"));

    // The machine is shared: each side runs three times, alternating, and its best time counts.
    // The reference goes first, which also brings the database into the page cache for both.
    double referenceSeconds = 0;
    double ourSeconds = 0;
    qint64 referencePeakKB = 0;
    qint64 ourPeakKB = 0;
    for (int run = 0; run < Runs; ++run) {
        Test::ResetPeakMemory();
        qint64 startKB = Test::StatusKilobytes("VmRSS");
        QElapsedTimer timer;
        timer.start();
        if (!WriteReference(*bench.Database, bench.Driver, referenceFile)) {
            std::fprintf(stderr, "the reference failed\n");
            return 1;
        }
        const double reference = double(timer.nsecsElapsed()) / 1e9;
        referencePeakKB = std::max(referencePeakKB, Test::StatusKilobytes("VmHWM") - startKB);

        Test::ResetPeakMemory();
        startKB = Test::StatusKilobytes("VmRSS");
        const double ours = ExportOurs(*bench.Database, ourFile, QStringLiteral("xlsx"));
        ourPeakKB = std::max(ourPeakKB, Test::StatusKilobytes("VmHWM") - startKB);
        referenceSeconds = run == 0 ? reference : std::min(referenceSeconds, reference);
        ourSeconds = run == 0 ? ours : std::min(ourSeconds, ours);
    }

    const qint64 ourRows = CountSheetRows(ourFile);
    const qint64 referenceRows = CountSheetRows(referenceFile);
    std::printf("rows: ours %lld, reference %lld\n", static_cast<long long>(ourRows),
                static_cast<long long>(referenceRows));
    if (ourRows != rowCount + 1 || referenceRows != rowCount + 1) {
        std::fprintf(stderr, "expected %d rows in both files\n", rowCount + 1);
        return 1;
    }
    const double odsSeconds =
        ExportOurs(*bench.Database, bench.Folder.filePath(QStringLiteral("ours.ods")), QStringLiteral("ods"));
    std::printf("libxlsxwriter alone: %.3f s, peak resident memory above the start %.1f MB\n", referenceSeconds,
                double(referencePeakKB) / 1024.0);
    std::printf("ExportDataSetToSpreadsheet (xlsx): %.3f s, peak resident memory above the start %.1f MB\n", ourSeconds,
                double(ourPeakKB) / 1024.0);
    std::printf("ExportDataSetToSpreadsheet (ods): %.3f s\n", odsSeconds);
    std::printf("speed ratio: %.3f\n", ourSeconds > 0 ? referenceSeconds / ourSeconds : 0.0);
    return 0;
}
