/*
 * Builds each CSV line in FLine and hands it to BufferText once complete. WriteRecord visits the
 * fields in output order, AppendValue chooses the text by the stored value and field type, and
 * AppendText or AppendPlain decides on quoting. Header and records line up only while FieldNames
 * and ExportFields share the same order.
 */
#include "transfer/TCSVExporter.h"

#include "datasets/TDLDataSet.h"
#include "platform/dataaccess/TField.h"
#include "transfer/ExportFieldValues_p.h"
#include "transfer/ExportValues_p.h"
#include "values/SQLBlobLiterals.h"
#include "values/TDLTypeMappings.h"

namespace Tallowin {

using namespace ExportValues;

bool TCSVExporter::NeedsQuotes(QStringView value) const
{
    const char16_t delimiter = Delimiter().unicode();
    for (const QChar c : value) {
        // With ';' as delimiter, letters leave by the quick test, a space fails both tests, and
        // ';' reaches the second one and returns true.
        const char16_t u = c.unicode();
        // The double quote, CR, LF and character 0 all lie at or below the double quote.
        if (u > u'"' && u != delimiter)
            continue;
        if (u == u'"' || u == u'\r' || u == u'\n' || u == 0 || u == delimiter)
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
            // Each piece copied includes the quote it ends with, and one more quote follows. For
            // a"b this adds a"" and then b, giving "a""b" with the enclosing quotes.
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
    // Has to precede the first text, because a preamble is only valid at the very start of the
    // output.
    if (WriteEncodingPreamble())
        WritePreamble(stream);
    FLine.Clear();
    bool first = true;
    for (const QString &name : FieldNames()) {
        if (!first)
            FLine += Delimiter();
        first = false;
        AppendText(name);
    }
    FLine += QStringView(u"\r\n");
    BufferText(stream, FLine.View());
}

void TCSVExporter::AppendBinary(TField *field, const QByteArray &bytes)
{
    if (IncludeBlobs()) {
        FLine += BytesToBlobLiteral(bytes);
        return;
    }
    // FScratch is a reused buffer that receives the JSON text. JSON normally holds quotes and
    // commas, so it goes through the quoting rule.
    if (JsonbTexts()->TryJsonbAsText(field, bytes, FScratch))
        AppendPlain(FScratch);
    else
        AppendPlain(u"(BLOB)");
}

void TCSVExporter::AppendValue(size_t index, TField *field)
{
    const TFieldType type = field->DataType();
    TExportFieldValues &values = FieldValues();
    // Appending nothing leaves the cell empty; the separators come from WriteRecord, so the column
    // count still holds.
    if (!IsCSVSupportedType(type) || values.IsNull(index, field))
        return;
    TDLDataSet *dl = DLDataSet();
    if (dl != nullptr) {
        const QByteArray *bytes = nullptr;
        // Values stored against the column type are caught before the type branches, which would
        // otherwise convert them by the declared type. Only a TDLDataSet offers this check.
        if (values.SuspiciousBytes(index, field, bytes)) {
            AppendBinary(field, *bytes);
            return;
        }
        const QString *text = nullptr;
        if (values.SuspiciousText(index, field, text)) {
            AppendPlain(*text);
            return;
        }
    }
    if (IsStringFieldType(type)) {
        AppendText(values.AsString(index, field));
    } else if (IsBlobType(type)) {
        bool isNull = false;
        // The full read reports null separately, and such a value also leaves an empty cell.
        const QByteArray &bytes = values.FullBytes(index, field, isNull);
        if (!isNull)
            AppendBinary(field, bytes);
    } else if (type == TFieldType::ftGuid) {
        AppendPlain(dl != nullptr ? dl->GetGUIDFieldAsString(field, false) : field->AsString());
    } else if (IsDoubleType(type)) {
        // Lossless instead of the field's 15-digit text; no character of it needs quotes unless
        // the delimiter is one of its own.
        AppendPlain(values.ShortestDoubleText(index, field));
    } else {
        AppendPlain(values.AsString(index, field));
    }
}

void TCSVExporter::WriteRecord(QIODevice &stream, qint64 recordNumber)
{
    Q_UNUSED(recordNumber);
    FLine.Clear();
    const std::vector<TField *> &fields = ExportFields();
    // The separator goes before every field but the first. NULL, an empty text and 5 with a comma
    // give ,"",5 as the line.
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            FLine += Delimiter();
        AppendValue(i, fields[i]);
    }
    FLine += QStringView(u"\r\n");
    BufferText(stream, FLine.View());
}

} // namespace Tallowin
