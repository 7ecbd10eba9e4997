/*
 * Turns a dataset into an SQL script: the header writes the table's definition at once and
 * prepares the constant start of the INSERT statements, each record appends one statement to a
 * text buffer, and the footer writes what is left there. The header has to run first, because the
 * records reuse its prepared text and their values must follow its column order.
 */
#include "transfer/TSQLExporter.h"

#include "datasets/TDLSQLDataSet.h"
#include "foundation/ECustomException.h"
#include "platform/dataaccess/TField.h"
#include "sql/TSQLBuilder.h"
#include "values/TDLTypeMappings.h"

namespace Tallowin {

QString TSQLExporter::DeclaredType(TField *field) const
{
    if (const auto *sqlDataSet = qobject_cast<const TDLSQLDataSet *>(DataSet()))
        return sqlDataSet->GetDeclaredType(field);
    return TDLTypeMappings::DefaultDataTypeToSQLStr(field->DataType());
}

void TSQLExporter::WriteHeader(QIODevice &stream)
{
    TSQLBuilder header;
    header.AppendKeyword(QStringLiteral("DROP TABLE IF EXISTS "));
    header.AppendIdentifier(FTableName);
    header.Append(QStringLiteral(";\r\n"));
    header.AppendKeyword(QStringLiteral("CREATE TABLE "));
    header.AppendIdentifier(FTableName);
    header.Append(QStringLiteral("("));
    // Built in the same loop as the CREATE TABLE text, so both list the columns in one order.
    // Fields A (INTEGER) and B (no type) give "T(A INTEGER, B)" there and "T(A, B)" here.
    TSQLBuilder insert;
    insert.AppendKeyword(QStringLiteral("INSERT INTO "));
    insert.AppendIdentifier(FTableName);
    insert.Append(QStringLiteral("("));
    bool first = true;
    for (TField *field : ExportFields()) {
        if (!first) {
            header.Append(QStringLiteral(", "));
            insert.Append(QStringLiteral(", "));
        }
        first = false;
        header.AppendIdentifier(field->FieldName());
        insert.AppendIdentifier(field->FieldName());
        const QString type = DeclaredType(field);
        if (!type.isEmpty())
            header.Append(QLatin1Char(' ') + type);
    }
    header.Append(QStringLiteral(");\r\n\r\n"));
    insert.Append(QStringLiteral(")\r\n"));
    insert.AppendKeyword(QStringLiteral("VALUES"));
    insert.Append(QStringLiteral("("));
    FInsertStart = insert.ToString();
    // Drops statements an earlier export may have left behind, which would otherwise land in this
    // script.
    FOut.truncate(0);
    WriteBytes(stream, header.ToString().toUtf8());
}

void TSQLExporter::WriteRecord(QIODevice &stream, qint64 recordNumber)
{
    Q_UNUSED(recordNumber);
    TDLDataSet *dl = DLDataSet();
    const qsizetype recordStart = FOut.size();
    FOut += FInsertStart;
    bool first = true;
    for (TField *field : ExportFields()) {
        if (!first)
            FOut += QLatin1StringView(", ");
        first = false;
        // Must come before the literal is made, since the literal has to be built from the full
        // value.
        if (dl != nullptr)
            dl->RequestFullData(field);
        if (!FLiterals.Append(field, FOut)) {
            // The statements before this one stay; the footer writes them.
            FOut.truncate(recordStart);
            throw ECustomException(QStringLiteral("Cannot export field %1: no SQL representation for field type %2")
                                       .arg(field->FieldName(), FieldTypeName(field->DataType())));
        }
    }
    FOut += QLatin1StringView(");\r\n\r\n");
    // Checked only after a complete statement, so a written piece never ends inside one. The limit
    // counts characters, not UTF-8 bytes, and a long record can exceed it.
    if (FOut.size() >= PendingTextLength)
        WritePending(stream);
}

void TSQLExporter::WriteFooter(QIODevice &stream)
{
    WritePending(stream);
}

void TSQLExporter::WritePending(QIODevice &stream)
{
    if (FOut.isEmpty())
        return;
    const QByteArray bytes = FOut.toUtf8();
    // Emptied before the write, so if the write throws, a later call does not send the same
    // statements twice.
    FOut.truncate(0);
    WriteBytes(stream, bytes);
}

void ExportDataSetToSQL(TDataSet *dataSet, const QString &fileName, const QString &tableName)
{
    TSQLExporter exporter;
    exporter.SetDataSet(dataSet);
    exporter.SetTableName(tableName);
    exporter.Export(fileName);
}

} // namespace Tallowin
