// Helpers of the file importer tests: loading from bytes, the columns an importer describes, the
// values and rows a dataset holds written so that tables of cases can name them.
#pragma once

#include "datasets/TDLMemDataSet.h"
#include "platform/dataaccess/TField.h"
#include "support/TTestEnvironment.h"
#include "transfer/TQeltDataImporter.h"
#include "values/DayCount.h"
#include "values/StoredDateTime.h"

#include <QBuffer>
#include <QStringList>

#include <charconv>

namespace Tallowin::Test {

/// A file of tests/transfer/data.
inline QString TransferDataFile(const QString &name)
{
    return TestSourceDir() + QStringLiteral("/transfer/data/") + name;
}

/// The day count of that moment; 0 when it is no valid date and time.
inline TDateTime MakeDateTime(int year, int month, int day, int hour, int minute, int second, int ms)
{
    TDateTime value = 0;
    TryEncodeDateTime({year, month, day, hour, minute, second, ms}, value);
    return value;
}

/// LoadFromStream over the bytes.
inline void LoadBytes(TQeltDataImporter &importer, const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    importer.LoadFromStream(buffer);
}

/// The importer's columns as "name:type name".
inline QStringList ColumnList(const TQeltDataImporter &importer)
{
    QStringList list;
    for (const TQeltImportColumn &column : importer.Columns())
        list << QStringLiteral("%1:%2").arg(column.Name, column.TypeName);
    return list;
}

/// What a field holds: nullText for NULL, emptyText for an empty text, bytes as "bytes:" and
/// spaced hexadecimal digits, doubles as their shortest exact text, dates and times as ISO text,
/// Booleans as true and false.
inline QString ShownValue(const TField &field, const QString &nullText = QStringLiteral("-"),
                          const QString &emptyText = QStringLiteral("''"))
{
    if (field.IsNull())
        return nullText;
    switch (field.DataType()) {
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
        return QStringLiteral("bytes:") + QString::fromLatin1(field.AsBytes().toHex(' '));
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency: {
        char buffer[64];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, field.AsFloat()).ptr;
        return QString::fromLatin1(buffer, end - buffer);
    }
    case TFieldType::ftDate:
        return DateToISOText(field.AsDateTime());
    case TFieldType::ftTime:
        return TimeToISOText(field.AsDateTime());
    case TFieldType::ftDateTime:
        return DateTimeToISOText(field.AsDateTime());
    case TFieldType::ftBoolean:
        return field.AsBoolean() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return field.AsString().isEmpty() ? emptyText : field.AsString();
    }
}

/// The rows of a dataset as "a|b|c" lines of ShownValue, visible fields only (a table's own
/// row-id field is hidden).
inline QStringList ShownRows(TDataSet &dataSet)
{
    QStringList rows;
    dataSet.First();
    while (!dataSet.Eof()) {
        QStringList values;
        for (const auto &field : dataSet.Fields()) {
            if (field->Visible())
                values << ShownValue(*field);
        }
        rows << values.join(u'|');
        dataSet.Next();
    }
    return rows;
}

/// CreateFields on the dataset, Open, Import; the progress events as "row/total".
inline QStringList ImportWithProgress(TQeltDataImporter &importer, TDLMemDataSet &dataSet)
{
    importer.CreateFields(dataSet);
    dataSet.Open();
    QStringList progress;
    importer.SetOnProgress([&progress](TQeltDataImporter *, qint32 row, qint32 total, bool &) {
        progress << QStringLiteral("%1/%2").arg(row).arg(total);
    });
    importer.Import(dataSet);
    importer.SetOnProgress({});
    return progress;
}

/// The rows of a dataset as "a|b|c" lines, NULL as "-", values as their display texts.
inline QStringList Rows(TDataSet &dataSet)
{
    QStringList rows;
    dataSet.First();
    while (!dataSet.Eof()) {
        QStringList values;
        for (const auto &field : dataSet.Fields())
            values << (field->IsNull() ? QStringLiteral("-") : field->AsString());
        rows << values.join(u'|');
        dataSet.Next();
    }
    return rows;
}

} // namespace Tallowin::Test
