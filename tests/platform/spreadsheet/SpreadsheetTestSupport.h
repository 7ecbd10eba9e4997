// Reading back what the spreadsheet writers wrote: entries of the zip archives, the cells of an
// XLSX file as python3-openpyxl reads them, and conversions by LibreOffice.
#pragma once

#include "support/TTestEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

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

} // namespace Tallowin::Test
