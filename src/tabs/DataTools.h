// The rows of an open dataset as plain text: cell texts (with a short description of binary
// values named by their leading bytes), aligned columns or one record after another, progress,
// and a size limit that ends the text with a message.
#pragma once

#include "values/TFieldType.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace Tallowin {

class TDataSet;
class TField;

/// The cell texts of the columns layout between its measuring and its writing pass: rows of
/// FieldCount strings. A value; any thread.
class TDataSetData
{
public:
    explicit TDataSetData(int fieldCount) : FFieldCount(fieldCount) {}

    int FieldCount() const { return FFieldCount; }
    int RowCount() const { return static_cast<int>(FRows.size()); }
    /// Stores a cell, appending empty rows until row exists. col in 0 .. FieldCount - 1 and row
    /// not negative (asserted).
    void SetValues(int col, int row, const QString &value);
    /// The stored text; both indexes inside the grid (asserted; empty otherwise).
    QString GetValues(int col, int row) const;

private:
    int FFieldCount = 0;
    std::vector<QStringList> FRows;
};

/// Progress of a text rendering: one message.
using TTextProgress = std::function<void(const QString &message)>;

/// Small and 32-bit integers, word, float, currency, BCD, auto-increment, 64-bit integer, FMT BCD.
bool IsNumericFieldType(TFieldType dataType);
/// The name of the content: an image format the image tools recognise, else PDF, ZIP, "SQLite
/// database", RTF, MP3 or GZIP by the leading bytes; empty when none matches.
QString BlobKindName(const QByteArray &bytes);
/// "(blob)" for a value not fully loaded, else "(<kind or blob>, <n> bytes)".
QString BlobCaption(const QByteArray &bytes, bool fullyLoaded);
/// The text of the field's current value: "(null)", JSONB as JSON text (indented when
/// multiline), other binary values by BlobCaption, else the display text; without multiline
/// compacted to one line of at most 60 characters.
QString CellText(TField *field, bool multiline);
/// Fills lines with the dataset's rows (visible fields only): aligned columns, or with
/// recordsLayout one block per record. Stops after the record that takes the text past maxSize
/// and ends with the truncation message. Walks the dataset with its controls disabled and goes
/// back to the first record. Nothing for no dataset or a closed one.
void DataSetToText(TDataSet *dataSet, QStringList &lines, bool recordsLayout, const TTextProgress &progress,
                   qint64 maxSize);

} // namespace Tallowin
