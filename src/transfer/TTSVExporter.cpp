/*
 * Builds each output line in one reused buffer and passes it to BufferText, first the field names
 * and then the records. Values are not quoted; each text is checked on its way into the line and
 * replaced whole by a marker if it would break the line apart. The header clears the two flags
 * that replacements set and the footer reports them, so header, records and footer must run in
 * that order.
 */
#include "transfer/TTSVExporter.h"

#include "datasets/TDLDataSet.h"
#include "platform/dataaccess/TField.h"
#include "transfer/ExportFieldValues_p.h"
#include "transfer/ExportValues_p.h"

namespace Tallowin {

using namespace ExportValues;

// The whole value is checked before anything is appended, so "a", TAB, "b" gives just the marker
// and no leading "a". Other control characters pass unchanged.
void TTSVExporter::AppendValue(QStringView value)
{
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        // TAB, CR and LF all lie below the blank.
        if (u >= u' ')
            continue;
        if (u == u'\t' || u == u'\r' || u == u'\n') {
            FLine += InvalidDataMarker();
            FInvalidData = true;
            return;
        }
    }
    FLine += value;
}

void TTSVExporter::WriteHeader(QIODevice &stream)
{
    FInvalidData = false;
    FBlobData = false;
    if (WriteEncodingPreamble())
        WritePreamble(stream);
    FLine.Clear();
    bool first = true;
    for (const QString &name : FieldNames()) {
        if (!first)
            FLine += u'\t';
        first = false;
        AppendValue(name);
    }
    FLine += QStringView(u"\r\n");
    BufferText(stream, FLine.View());
}

void TTSVExporter::AppendBinary(TField *field, const QByteArray &bytes)
{
    // The JSON text still goes through AppendValue, so it can itself end up as the invalid data
    // marker.
    if (JsonbTexts()->TryJsonbAsText(field, bytes, FScratch)) {
        AppendValue(FScratch);
        return;
    }
    FLine += BlobDataMarker();
    FBlobData = true;
}

void TTSVExporter::AppendField(size_t index, TField *field)
{
    const TFieldType type = field->DataType();
    TExportFieldValues &values = FieldValues();
    TDLDataSet *dl = DLDataSet();
    if (IsCSVSupportedType(type) && !IsBlobType(type)) {
        // Both checks come before the null test, and a returned pointer is read only when its call
        // gives true.
        if (dl != nullptr) {
            const QByteArray *bytes = nullptr;
            if (values.SuspiciousBytes(index, field, bytes)) {
                AppendBinary(field, *bytes);
                return;
            }
            const QString *text = nullptr;
            if (values.SuspiciousText(index, field, text)) {
                AppendValue(*text);
                return;
            }
        }
        if (values.IsNull(index, field))
            return;
        if (IsDoubleType(type)) {
            AppendValue(values.ShortestDoubleText(index, field));
        } else {
            AppendValue(values.AsString(index, field));
        }
        return;
    }
    if (values.IsNull(index, field))
        return;
    // Needed by the call only; null was ruled out just above.
    bool isNull = false;
    AppendBinary(field, values.FullBytes(index, field, isNull));
}

void TTSVExporter::WriteRecord(QIODevice &stream, qint64 recordNumber)
{
    Q_UNUSED(recordNumber);
    FLine.Clear();
    const std::vector<TField *> &fields = ExportFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        // The TAB does not depend on the value, so 1, null, 3 gives "1", two TABs and "3", and the
        // columns stay aligned.
        if (i > 0)
            FLine += u'\t';
        AppendField(i, fields[i]);
    }
    FLine += QStringView(u"\r\n");
    BufferText(stream, FLine.View());
}

void TTSVExporter::WriteFooter(QIODevice &stream)
{
    if (QStringList *log = ErrorLog()) {
        if (FInvalidData)
            log->push_back(
                QStringLiteral("Columns containing TAB, CR or LF characters have been saved as [INVALID_DATA]"));
        if (FBlobData)
            log->push_back(QStringLiteral("Columns containing BLOB data have been saved as [BLOB_DATA]"));
    }
    // Writes the lines still gathered in the buffer; without it the end of the output would be
    // missing.
    TTextExporter::WriteFooter(stream);
}

} // namespace Tallowin
