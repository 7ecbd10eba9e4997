// Reading back what the spreadsheet writers wrote: entries of the zip archives, the cells of an
// XLSX file as python3-openpyxl reads them, and conversions by LibreOffice.
#pragma once

#include "platform/spreadsheet/ISpreadsheetWriter.h"
#include "platform/spreadsheet/TWorkbook.h"
#include "support/TTestEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

#include <zip.h>

namespace Tallowin::Test {

/// The names of an archive's entries in their order; empty when it cannot be opened.
inline QStringList ZipEntryNames(const QString &path)
{
    QStringList names;
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (zip == nullptr)
        return names;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names.push_back(QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), 0)));
    zip_discard(zip);
    return names;
}

/// The compression method of an entry (ZIP_CM_STORE, ZIP_CM_DEFLATE); -1 when missing.
inline int ZipEntryCompression(const QString &path, const QString &name)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (zip == nullptr)
        return -1;
    zip_stat_t stat;
    zip_stat_init(&stat);
    const int result = zip_stat(zip, name.toUtf8().constData(), 0, &stat) == 0 ? int(stat.comp_method) : -1;
    zip_discard(zip);
    return result;
}

/// The bytes of an entry; empty when missing.
inline QByteArray ZipEntry(const QString &path, const QString &name)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (zip == nullptr)
        return {};
    QByteArray bytes;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(zip, name.toUtf8().constData(), 0, &stat) == 0) {
        zip_file_t *file = zip_fopen(zip, name.toUtf8().constData(), 0);
        if (file != nullptr) {
            bytes.resize(qsizetype(stat.size));
            if (zip_fread(file, bytes.data(), stat.size) != zip_int64_t(stat.size))
                bytes.clear();
            zip_fclose(file);
        }
    }
    zip_discard(zip);
    return bytes;
}

/// The first sheet of an XLSX file as openpyxl reads it: {"sheets": [names], "rows": [[cell]]},
/// each cell {"value", "type", "format", "fill", "font", "wrap"} (colours as "RRGGBB").
inline QJsonObject ReadXlsxWithOpenpyxl(const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {TestSourceDir() + QStringLiteral("/platform/spreadsheet/data/read_xlsx.py"), path});
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        qWarning("openpyxl failed on %s: %s", qPrintable(path), python.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

/// The cell of a read sheet at row and column (0-based).
inline QJsonObject SheetCell(const QJsonObject &sheet, int row, int column)
{
    return sheet.value(QStringLiteral("rows")).toArray().at(row).toArray().at(column).toObject();
}

/// Converts files with LibreOffice in one run (soffice --headless --convert-to format), into
/// outDir; true when it ended well. HOME points at a temporary folder for its profile.
inline bool ConvertWithLibreOffice(const QStringList &files, const QString &format, const QString &outDir)
{
    QTemporaryDir home;
    QProcess soffice;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    soffice.setProcessEnvironment(environment);
    QStringList arguments{QStringLiteral("--headless"),   QStringLiteral("--norestore"),
                          QStringLiteral("--convert-to"), format,
                          QStringLiteral("--outdir"),     outDir};
    soffice.start(QStringLiteral("soffice"), arguments + files);
    if (!soffice.waitForFinished(240000)) {
        soffice.kill();
        soffice.waitForFinished();
        return false;
    }
    return soffice.exitCode() == 0;
}

/// Runs a fixture script of tests/platform/spreadsheet/data with /usr/bin/python3; true when it
/// ended well (its errors go to the test log otherwise).
inline bool RunFixtureScript(const QString &script, const QStringList &arguments)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{TestSourceDir() + QStringLiteral("/platform/spreadsheet/data/") + script} + arguments);
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(script), python.readAllStandardError().constData());
        return false;
    }
    return true;
}

/// A read cell's text, "<none>" for a missing cell.
inline QString CellOrNone(const TWorksheet &sheet, int column, int row)
{
    const QString *text = sheet.Cell(column, row);
    return text != nullptr ? *text : QStringLiteral("<none>");
}

/// One cell of the first row of the "Cells" sheet that write_xlsx_fixtures.py writes.
struct TFixtureCell
{
    const char *Name;
    int Column;
    QString Text;
};

/// The texts of the "Cells" sheet's first row, as every reader gives them from a file that
/// keeps the values (the XLSX itself, and LibreOffice's XLSX and ODS of it).
inline std::vector<TFixtureCell> CellsFixtureTexts()
{
    return {{"text", 0, u"text"_qs},
            {"42", 1, u"42"_qs},
            {"4.25", 2, u"4.25"_qs},
            {"-0.5", 3, u"-0.5"_qs},
            {"0.0000001", 4, u"0.0000001"_qs},
            {"1e20", 5, u"100000000000000000000"_qs},
            {"true", 6, u"true"_qs},
            {"false", 7, u"false"_qs},
            {"date of format 14", 8, u"2024-03-05"_qs},
            {"date-time of a custom format", 9, u"2024-03-05 10:20:30.250"_qs},
            {"error", 10, u"#DIV/0!"_qs},
            {"time of format 21", 11, u"10:20:30"_qs},
            {"quoted letters are no date", 12, u"7"_qs},
            {"blanks kept", 13, u"  padded  "_qs},
            {"missing cell", 14, u"<none>"_qs},
            {"after the gap", 15, u"after a gap"_qs},
            {"formula's cached value", 16, u"84"_qs}};
}

/// The columns "column" and "text" and the rows of CellsFixtureTexts for the current _data
/// function, with the overrides (column -> text) a format needs.
inline void AddCellsFixtureRows(const std::vector<std::pair<int, QString>> &overrides = {})
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    for (TFixtureCell cell : CellsFixtureTexts()) {
        for (const auto &[column, text] : overrides) {
            if (column == cell.Column)
                cell.Text = text;
        }
        QTest::newRow(cell.Name) << cell.Column << cell.Text;
    }
}

/// A row of every kind of cell: the text, 1.5 with 2 decimals, true, 2024-03-05, 2024-03-05 12:00,
/// 18:00, the currency 12.5 and an empty cell.
inline TSpreadsheetRow TypedRow(const QString &text, const QString &currencyText = QString())
{
    const double day = 45356; // 2024-03-05
    TSpreadsheetRow row;
    row.AddString(text);
    row.AddNumber(1.5, 2);
    row.AddBoolean(true);
    row.AddDate(day);
    row.AddDateTime(day + 0.5);
    row.AddTime(0.75);
    row.AddCurrency(12.5, currencyText, TCurrencyPosition::BeforeValue, 2);
    row.AddEmpty();
    return row;
}

/// The texts the readers give for TypedRow's cells (the empty cell is none).
inline QStringList TypedRowTexts(const QString &text)
{
    return {text, u"1.5"_qs, u"true"_qs, u"2024-03-05"_qs, u"2024-03-05 12:00:00"_qs, u"18:00:00"_qs, u"12.5"_qs};
}

/// count rows of a text and a number with 2 decimals, wrapped, every second row on light grey.
inline std::vector<TSpreadsheetRow> BandedRows(int count)
{
    std::vector<TSpreadsheetRow> rows(static_cast<size_t>(count));
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].AddString(QStringLiteral("t"));
        rows[i].AddNumber(double(i), 2);
        for (TSpreadsheetCell &cell : rows[i].Cells()) {
            cell.WordWrap = true;
            if (i % 2 == 0)
                cell.Background = qRgb(224, 224, 224);
        }
    }
    return rows;
}

/// What every reader raises for a file it cannot read.
inline const QString UnreadableText = QStringLiteral("The file is not a spreadsheet this program can read");

/// A file holding these bytes (a text named like a workbook); its path.
inline QString WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

/// A workbook of one empty worksheet written by TWriter (an archive of the other format, named
/// like this one); its path.
template <class TWriter> QString WriteEmptyWorkbook(const QString &path)
{
    TWriter writer(path);
    writer.AddWorksheet(QStringLiteral("S"));
    writer.Close();
    return path;
}

/// True when a writer destroyed without Close leaves no file behind.
template <class TWriter> bool UnclosedWriterLeavesNoFile(const QString &path)
{
    {
        TWriter writer(path);
        writer.AddWorksheet(QStringLiteral("S"));
        TSpreadsheetRow row;
        row.AddString(QStringLiteral("x"));
        writer.WriteRow(row);
    }
    return !QFile::exists(path);
}

} // namespace Tallowin::Test
