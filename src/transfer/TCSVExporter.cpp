#include "transfer/TCSVExporter.h"

#include "datasets/TDLDataSet.h"
#include "platform/dataaccess/TField.h"
#include "transfer/ExportValues_p.h"
#include "values/SQLBlobLiterals.h"
#include "values/TDLTypeMappings.h"

namespace Tallowin {

using namespace ExportValues;

bool TCSVExporter::NeedsQuotes(QStringView value) const
{
    const QChar delimiter = Delimiter();
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\r' || u == u'\n' || u == 0 || c == delimiter)
            return true;
    }
    return false;
}

void TCSVExporter::AppendQuoted(QStringView value)
{
    FLine += u'"';
    qsizetype start = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'"') {
            FLine += value.mid(start, i - start + 1);
            FLine += u'"';
            start = i + 1;
        }
    }
    FLine += value.mid(start);
    FLine += u'"';
}

void TCSVExporter::AppendText(QStringView value)
{
    if (FAlwaysQuoteTextValues || value.isEmpty() || NeedsQuotes(value))
        AppendQuoted(value);
    else
        FLine += value;
}

void TCSVExporter::AppendPlain(QStringView value)
{
    if (NeedsQuotes(value))
        AppendQuoted(value);
    else
        FLine += value;
}

void TCSVExporter::WriteHeader(QIODevice &stream)
{
    if (WriteEncodingPreamble())
        WritePreamble(stream);
    FLine.clear();
    bool first = true;
    for (const QString &name : FieldNames()) {
        if (!first)
            FLine += Delimiter();
        first = false;
        AppendText(name);
    }
    FLine += QLatin1StringView("\r\n");
    WriteText(stream, FLine);
}

void TCSVExporter::AppendBinary(TField *field, const QByteArray &bytes)
{
    if (IncludeBlobs()) {
        FLine += BytesToBlobLiteral(bytes);
        return;
    }
    if (JsonbTexts()->TryJsonbAsText(field, bytes, FScratch))
        AppendPlain(FScratch);
    else
        AppendPlain(u"(BLOB)");
}

void TCSVExporter::AppendValue(TField *field)
{
    const TFieldType type = field->DataType();
    if (!IsCSVSupportedType(type) || field->IsNull())
        return;
    TDLDataSet *dl = DLDataSet();
    if (dl != nullptr) {
        if (dl->SuspiciousValueAsBytes(field, FBytes)) {
            AppendBinary(field, FBytes);
            return;
        }
        if (dl->SuspiciousValueAsText(field, FScratch)) {
            AppendPlain(FScratch);
            return;
        }
    }
    if (IsStringFieldType(type)) {
        AppendText(field->AsString());
    } else if (IsBlobType(type)) {
        if (dl != nullptr)
            dl->RequestFullData(field);
        if (!field->IsNull())
            AppendBinary(field, field->AsBytes());
    } else if (type == TFieldType::ftGuid) {
        AppendPlain(dl != nullptr ? dl->GetGUIDFieldAsString(field, false) : field->AsString());
    } else if (IsDoubleType(type)) {
        // Lossless instead of the field's 15-digit text.
        FScratch.clear();
        AppendShortestDouble(FScratch, field->AsFloat());
        AppendPlain(FScratch);
    } else {
        AppendPlain(field->AsString());
    }
}

void TCSVExporter::WriteRecord(QIODevice &stream, qint64 recordNumber)
{
    Q_UNUSED(recordNumber);
    FLine.clear();
    bool first = true;
    for (TField *field : ExportFields()) {
        if (!first)
            FLine += Delimiter();
        first = false;
        AppendValue(field);
    }
    FLine += QLatin1StringView("\r\n");
    WriteText(stream, FLine);
}

} // namespace Tallowin
