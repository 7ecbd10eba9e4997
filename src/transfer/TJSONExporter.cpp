#include "transfer/TJSONExporter.h"

#include "datasets/TDLDataSet.h"
#include "foundation/IJSONObjectSerializer.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "transfer/ExportValues_p.h"
#include "values/StoredDateTime.h"

#include <QVariant>

#include <cmath>

namespace Tallowin {

namespace {

const auto ReplaceInvalid = TJSONValue::error_handler_t::replace;

TJSONValue JsonString(const QString &text)
{
    return TJSONValue(text.toStdString());
}

TJSONValue JsonNumber(double value)
{
    // JSON has no infinities or NaN.
    return std::isfinite(value) ? TJSONValue(value) : TJSONValue();
}

/// The parsed JSON text when it is an object, array, number or Boolean (the kinds worth
/// embedding); false for strings, null and text that does not parse.
bool ParseEmbeddable(const QString &text, TJSONValue &value, bool containersOnly)
{
    value = TJSONValue::parse(text.toStdString(), nullptr, false);
    if (value.is_discarded())
        return false;
    if (containersOnly)
        return value.is_object() || value.is_array();
    return value.is_object() || value.is_array() || value.is_number() || value.is_boolean();
}

/// A text worth trying as embedded JSON: trimmed, at least two characters, {..} or [..].
bool LooksLikeJsonContainer(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() < 2)
        return false;
    return (trimmed.front() == u'{' && trimmed.back() == u'}') || (trimmed.front() == u'[' && trimmed.back() == u']');
}

// Indents every line after the first of a dumped value by the blanks of its level.
void AppendIndented(std::string &out, const std::string &text, const char *indent)
{
    out += indent;
    std::string::size_type start = 0;
    for (;;) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos) {
            out.append(text, start, std::string::npos);
            return;
        }
        out.append(text, start, end - start + 1);
        out += indent;
        start = end + 1;
    }
}

} // namespace

QString TJSONExporter::TypeName(TFieldType type)
{
    if (ExportValues::IsTextType(type))
        return QStringLiteral("text");
    if (ExportValues::IsIntegerType(type))
        return QStringLiteral("integer");
    switch (type) {
    case TFieldType::ftBoolean:
        return QStringLiteral("boolean");
    case TFieldType::ftFloat:
    case TFieldType::ftSingle:
        return QStringLiteral("float");
    case TFieldType::ftCurrency:
        return QStringLiteral("currency");
    case TFieldType::ftDate:
        return QStringLiteral("date");
    case TFieldType::ftTime:
        return QStringLiteral("time");
    case TFieldType::ftDateTime:
        return QStringLiteral("datetime");
    case TFieldType::ftBlob:
        return QStringLiteral("blob");
    case TFieldType::ftGraphic:
        return QStringLiteral("graphic");
    case TFieldType::ftGuid:
        return QStringLiteral("guid");
    default:
        return QString();
    }
}

void TJSONExporter::BeginExport(QIODevice &stream)
{
    Q_UNUSED(stream);
    FColumns.clear();
    FColumnsText.clear();
    FStarted = true;
    FHeaderWritten = false;
    FRowsWritten = 0;
}

void TJSONExporter::Write(QIODevice &stream, const std::string &text)
{
    if (!text.empty())
        WriteBytes(stream, QByteArray(text.data(), qsizetype(text.size())));
}

void TJSONExporter::WriteDocumentStart(QIODevice &stream)
{
    TJSONValue columns = TJSONValue::array();
    for (const TColumn &column : FColumns) {
        TJSONValue item = TJSONValue::object();
        item["name"] = column.Name;
        item["type"] = TypeName(column.Field->DataType()).toStdString();
        item["size"] = column.Field->Size();
        columns.push_back(std::move(item));
    }
    TJSONValue document = TJSONValue::object();
    document["columns"] = std::move(columns);
    document["rows"] = TJSONValue::array();
    // The document with an empty "rows" array, cut before that array: rows follow one by one.
    if (FIndented) {
        FOut = document.dump(2, ' ', false, ReplaceInvalid);
        FOut.resize(FOut.size() - std::char_traits<char>::length("[]\n}"));
    } else {
        FOut = document.dump(-1, ' ', true, ReplaceInvalid);
        FOut.resize(FOut.size() - std::char_traits<char>::length("[]}"));
    }
    FOut += '[';
    Write(stream, FOut);
    FHeaderWritten = true;
}

void TJSONExporter::WriteHeader(QIODevice &stream)
{
    for (const QString &name : FieldNames()) {
        TField *field = DataSet()->FieldByName(name);
        const TFieldType type = field->DataType();
        if (TypeName(type).isEmpty() || (!IncludeBlobs() && ExportValues::IsBlobType(type)))
            continue;
        FColumns.push_back({field, field->FieldName().toStdString()});
    }
    WriteDocumentStart(stream);
}

void TJSONExporter::WriteRecord(QIODevice &stream, qint64 recordNumber)
{
    Q_UNUSED(recordNumber);
    const int mode = FJsonValues == JsonEmbedded || FJsonValues == JsonAsText ? FJsonValues : int(JsonNever);
    TDLDataSet *dl = DLDataSet();
    TJSONValue row = TJSONValue::object();
    QString text;
    TJSONValue embedded;
    // Binary values: embedded JSONB (mode 0), its JSON text (mode 1), else Base64.
    const auto binaryValue = [&](TField *field, const QByteArray &bytes) -> TJSONValue {
        if (mode != JsonNever && JsonbTexts()->TryJsonbAsText(field, bytes, text)) {
            if (mode == JsonAsText)
                return JsonString(text);
            if (ParseEmbeddable(text, embedded, false))
                return std::move(embedded);
        }
        return JsonString(ExportValues::Base64WithLineBreaks(bytes));
    };
    for (const TColumn &column : FColumns) {
        TField *field = column.Field;
        if (field->IsNull())
            continue;
        TJSONValue &value = row[column.Name];
        QVariant reported;
        if (dl != nullptr && dl->SuspiciousValueAsVariant(field, reported)) {
            switch (reported.typeId()) {
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::Short:
            case QMetaType::Int:
            case QMetaType::Long:
            case QMetaType::LongLong:
                value = reported.toLongLong();
                break;
            case QMetaType::UChar:
            case QMetaType::UShort:
            case QMetaType::UInt:
            case QMetaType::ULong:
            case QMetaType::ULongLong:
                value = reported.toULongLong();
                break;
            case QMetaType::Float:
            case QMetaType::Double:
                value = JsonNumber(reported.toDouble());
                break;
            case QMetaType::QByteArray:
                value = binaryValue(field, reported.toByteArray());
                break;
            default:
                value = JsonString(reported.toString());
                break;
            }
            continue;
        }
        const TFieldType type = field->DataType();
        if (ExportValues::IsIntegerType(type)) {
            value = field->AsLargeInt();
        } else if (type == TFieldType::ftBoolean) {
            value = field->AsBoolean();
        } else if (ExportValues::IsDoubleType(type)) {
            value = JsonNumber(field->AsFloat());
        } else if (type == TFieldType::ftDate) {
            value = JsonString(DateToISOText(field->AsDateTime()));
        } else if (type == TFieldType::ftTime) {
            value = JsonString(TimeToISOText(field->AsDateTime()));
        } else if (type == TFieldType::ftDateTime) {
            value = JsonString(DateTimeToISOText(field->AsDateTime()));
        } else if (ExportValues::IsBlobType(type)) {
            if (dl != nullptr)
                dl->RequestFullData(field);
            value = binaryValue(field, field->AsBytes());
        } else {
            const QString string = field->AsString();
            if (mode == JsonEmbedded && LooksLikeJsonContainer(string) && ParseEmbeddable(string, embedded, true))
                value = std::move(embedded);
            else
                value = JsonString(string);
        }
    }
    if (FIndented) {
        FOut = FRowsWritten == 0 ? "\n" : ",\n";
        AppendIndented(FOut, row.dump(2, ' ', false, ReplaceInvalid), "    ");
    } else {
        FOut = FRowsWritten == 0 ? "" : ",";
        FOut += row.dump(-1, ' ', true, ReplaceInvalid);
    }
    Write(stream, FOut);
    ++FRowsWritten;
}

void TJSONExporter::WriteFooter(QIODevice &stream)
{
    if (!FStarted)
        return;
    FStarted = false;
    if (!FHeaderWritten)
        WriteDocumentStart(stream);
    if (FIndented)
        FOut = FRowsWritten == 0 ? "]\n}" : "\n  ]\n}";
    else
        FOut = "]}";
    FColumns.clear();
    Write(stream, FOut);
}

void ExportDataSetToJSONFile(TDataSet *dataSet, const QString &fileName, bool includeBlobs, bool indented,
                             int jsonValues)
{
    TJSONExporter exporter;
    exporter.SetDataSet(dataSet);
    exporter.SetIncludeBlobs(includeBlobs);
    exporter.SetIndented(indented);
    exporter.SetJsonValues(jsonValues);
    exporter.Export(fileName);
}

} // namespace Tallowin
