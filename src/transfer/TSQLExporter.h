// The SQL script of a dataset: the table dropped and created again, then one INSERT per record,
// ready to run in another SQLite database.
#pragma once

#include "transfer/SQLLiteralAppender.h"
#include "transfer/TDataSetExporter.h"

#include <QString>

namespace Tallowin {

/// Writes UTF-8 without byte-order mark, lines ending in CR LF:
///   DROP TABLE IF EXISTS T;
///   CREATE TABLE T(F1 type1, F2, ...);
///   (empty line)
/// and per record "INSERT INTO T(F1, F2, ...)", "VALUES(v1, v2, ...);" and an empty line.
/// Keywords in the configured keyword case; T and the field names through QuoteIdentifier.
/// Declared types: those of the columns for an SQL dataset (none when the column has none), the
/// default declared type of the field type otherwise. Values are SQL literals of the full values;
/// a field without one stops the export with "Cannot export field %s: no SQL representation for
/// field type %s", what was written before staying. Main thread only.
class TSQLExporter : public TDataSetExporter
{
public:
    /// The table the script creates and fills.
    const QString &TableName() const { return FTableName; }
    void SetTableName(const QString &value) { FTableName = value; }

protected:
    void WriteHeader(QIODevice &stream) override;
    void WriteRecord(QIODevice &stream, qint64 recordNumber) override;
    void WriteFooter(QIODevice &stream) override;

private:
    /// The statements are gathered up to about this many characters and written in one piece.
    static constexpr qsizetype PendingTextLength = 1 << 17;

    QString DeclaredType(TField *field) const;
    void WritePending(QIODevice &stream);

    QString FTableName;
    QString FInsertStart; // "INSERT INTO T(...)\r\nVALUES(", made by the header
    QString FOut;         // the whole statements not yet written
    TSQLLiteralAppender FLiterals;
};

/// Every record and visible data field of the dataset into the file (created or replaced).
void ExportDataSetToSQL(TDataSet *dataSet, const QString &fileName, const QString &tableName);

} // namespace Tallowin
