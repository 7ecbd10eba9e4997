#include "transfer/TTSVExporter.h"

#include "datasets/TDLDataSet.h"
#include "platform/dataaccess/TField.h"
#include "transfer/ExportValues_p.h"

namespace Tallowin {

using namespace ExportValues;

void TTSVExporter::AppendValue(QStringView value)
{
    for (const QChar c : value) {
        if (c == u'\t' || c == u'\r' || c == u'\n') {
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
    FLine.clear();
    bool first = true;
    for (const QString &name : FieldNames()) {
        if (!first)
            FLine += u'\t';
        first = false;
        AppendValue(name);
    }
    FLine += QLatin1StringView("\r\n");
    WriteText(stream, FLine);
}

void TTSVExporter::AppendBinary(TField *field, const QByteArray &bytes)
{
    if (JsonbTexts()->TryJsonbAsText(field, bytes, FScratch)) {
        AppendValue(FScratch);
        return;
    }
    FLine += BlobDataMarker();
    FBlobData = true;
}

void TTSVExporter::AppendField(TField *field)
{
    const TFieldType type = field->DataType();
    TDLDataSet *dl = DLDataSet();
    if (IsCSVSupportedType(type) && !IsBlobType(type)) {
        if (dl != nullptr) {
            if (dl->SuspiciousValueAsBytes(field, FBytes)) {
                AppendBinary(field, FBytes);
                return;
            }
            if (dl->SuspiciousValueAsText(field, FScratch)) {
                AppendValue(FScratch);
                return;
            }
        }
        if (field->IsNull())
            return;
        if (IsDoubleType(type)) {
            FScratch.clear();
            AppendShortestDouble(FScratch, field->AsFloat());
            AppendValue(FScratch);
        } else {
            AppendValue(field->AsString());
        }
        return;
    }
    if (field->IsNull())
        return;
    if (dl != nullptr)
        dl->RequestFullData(field);
    AppendBinary(field, field->AsBytes());
}

void TTSVExporter::WriteRecord(QIODevice &stream, qint64 recordNumber)
{
    Q_UNUSED(recordNumber);
    FLine.clear();
    bool first = true;
    for (TField *field : ExportFields()) {
        if (!first)
            FLine += u'\t';
        first = false;
        AppendField(field);
    }
    FLine += QLatin1StringView("\r\n");
    WriteText(stream, FLine);
}

void TTSVExporter::WriteFooter(QIODevice &stream)
{
    Q_UNUSED(stream);
    QStringList *log = ErrorLog();
    if (log == nullptr)
        return;
    if (FInvalidData)
        log->push_back(QStringLiteral("Columns containing TAB, CR or LF characters have been saved as [INVALID_DATA]"));
    if (FBlobData)
        log->push_back(QStringLiteral("Columns containing BLOB data have been saved as [BLOB_DATA]"));
}

} // namespace Tallowin
