#include "transfer/TJSONExporter.h"

#include "datasets/TDLDataSet.h"
#include "foundation/IJSONObjectSerializer.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "transfer/ExportFieldValues_p.h"
#include "transfer/ExportValues_p.h"
#include "values/StoredDateTime.h"

#include <QScopeGuard>
#include <QVariant>

#include <cmath>

namespace Tallowin {

namespace {

const auto ReplaceInvalid = TJSONValue::error_handler_t::replace;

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

/// Written rows gather up to this size before they go to the stream.
constexpr size_t FlushSize = 64 * 1024;

/// The blanks before a row's keys in indented output: the rows array's items sit at 4.
constexpr unsigned RowKeyIndent = 6;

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

/// The JSON library's own writer, kept for the whole export so that every value is written
/// exactly as a dump of the whole document would write it, without building the document.
struct TJSONExporter::TWriter
{
    explicit TWriter(std::string &out)
        : Serializer(nlohmann::detail::output_adapter<char, std::string>(out), ' ', ReplaceInvalid)
    {}

    nlohmann::detail::serializer<TJSONValue> Serializer;
    TJSONValue String = std::string(); // the text being written, its room reused
    TJSONValue Embedded;
};

TJSONExporter::TJSONExporter() = default;

TJSONExporter::~TJSONExporter() = default;

void TJSONExporter::BeginExport(QIODevice &stream)
{
    Q_UNUSED(stream);
    FColumns.clear();
    FSameNames = false;
    FOut.clear();
    FStarted = true;
    FHeaderWritten = false;
    FRowsWritten = 0;
    FMode = FJsonValues == JsonEmbedded || FJsonValues == JsonAsText ? FJsonValues : int(JsonNever);
    if (!FWriter)
        FWriter = std::make_unique<TWriter>(FOut);
}

void TJSONExporter::Flush(QIODevice &stream, bool all)
{
    if (FOut.empty() || (!all && FOut.size() < FlushSize))
        return;
    // Emptied also when the write fails, so the footer does not write the same bytes again.
    const auto emptied = qScopeGuard([this] { FOut.clear(); });
    WriteBytes(stream, QByteArray::fromRawData(FOut.data(), qsizetype(FOut.size())));
}

void TJSONExporter::WriteDocumentStart()
{
    TJSONValue columns = TJSONValue::array();
    for (const TColumn &column : FColumns) {
        TJSONValue item = TJSONValue::object();
        item["name"] = column.Field->FieldName().toStdString();
        item["type"] = TypeName(column.Field->DataType()).toStdString();
        item["size"] = column.Field->Size();
        columns.push_back(std::move(item));
    }
    TJSONValue document = TJSONValue::object();
    document["columns"] = std::move(columns);
    document["rows"] = TJSONValue::array();
    // The document with an empty "rows" array, cut before that array: rows follow one by one.
    std::string start;
    if (FIndented) {
        start = document.dump(2, ' ', false, ReplaceInvalid);
        start.resize(start.size() - std::char_traits<char>::length("[]\n}"));
    } else {
        start = document.dump(-1, ' ', true, ReplaceInvalid);
        start.resize(start.size() - std::char_traits<char>::length("[]}"));
    }
    FOut += start;
    FOut += '[';
    FHeaderWritten = true;
}

void TJSONExporter::WriteHeader(QIODevice &stream)
{
    // Looked up name by name: an unknown name leaves the columns before it for the footer's
    // document. Positions are those of ExportFields, which holds the same fields.
    const QStringList &names = FieldNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        TField *field = DataSet()->FieldByName(names[i]);
        const TFieldType type = field->DataType();
        if (TypeName(type).isEmpty() || (!IncludeBlobs() && ExportValues::IsBlobType(type)))
            continue;
        TColumn column;
        column.Field = field;
        column.Index = size_t(i);
        column.Key = TJSONValue(field->FieldName().toStdString()).dump(-1, ' ', !FIndented, ReplaceInvalid);
        column.Key += FIndented ? ": " : ":";
        column.Group = FColumns.size();
        // A name given twice is one key (see WriteRecord).
        for (size_t j = 0; j < FColumns.size(); ++j) {
            if (FColumns[j].Group == j && FColumns[j].Key == column.Key) {
                column.Group = j;
                FSameNames = true;
                break;
            }
        }
        FColumns.push_back(std::move(column));
        FColumns[FColumns.back().Group].Same.push_back(FColumns.size() - 1);
    }
    FGroupWritten.assign(FColumns.size(), 0);
    WriteDocumentStart();
    Flush(stream, false);
}

void TJSONExporter::WriteString(const QString &text)
{
    // Printable ASCII other than the quote and the backslash is written as it is, in either
    // output; anything else goes through the library's escaping.
    bool plain = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u >= 0x7F || u == u'"' || u == u'\\') {
            plain = false;
            break;
        }
    }
    if (plain) {
        const size_t at = FOut.size();
        FOut.resize(at + size_t(text.size()) + 2);
        char *out = FOut.data() + at;
        *out++ = '"';
        for (const QChar c : text)
            *out++ = char(c.unicode());
        *out = '"';
        return;
    }
    std::string &utf8 = FWriter->String.get_ref<std::string &>();
    const QByteArray bytes = text.toUtf8();
    utf8.assign(bytes.constData(), size_t(bytes.size()));
    FWriter->Serializer.dump(FWriter->String, false, !FIndented, 0);
}

void TJSONExporter::WriteBinary(TField *field, const QByteArray &bytes)
{
    // Embedded JSONB (mode 0), its JSON text (mode 1), else Base64.
    QString text;
    if (FMode != JsonNever && JsonbTexts()->TryJsonbAsText(field, bytes, text)) {
        if (FMode == JsonAsText) {
            WriteString(text);
            return;
        }
        if (ParseEmbeddable(text, FWriter->Embedded, false)) {
            FWriter->Serializer.dump(FWriter->Embedded, FIndented, !FIndented, 2, RowKeyIndent);
            return;
        }
    }
    WriteString(ExportValues::Base64WithLineBreaks(bytes));
}

void TJSONExporter::WriteValue(const TColumn &column)
{
    TField *field = column.Field;
    const size_t index = column.Index;
    TExportFieldValues &values = FieldValues();
    auto &serializer = FWriter->Serializer;
    const auto number = [&](double value) {
        // JSON has no infinities or NaN.
        serializer.dump(std::isfinite(value) ? TJSONValue(value) : TJSONValue(), false, !FIndented, 0);
    };
    const QVariant *reported = nullptr;
    if (DLDataSet() != nullptr && values.SuspiciousVariant(index, field, reported)) {
        switch (reported->typeId()) {
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::Short:
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
            serializer.dump(TJSONValue(reported->toLongLong()), false, !FIndented, 0);
            break;
        case QMetaType::UChar:
        case QMetaType::UShort:
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            serializer.dump(TJSONValue(reported->toULongLong()), false, !FIndented, 0);
            break;
        case QMetaType::Float:
        case QMetaType::Double:
            number(reported->toDouble());
            break;
        case QMetaType::QByteArray:
            WriteBinary(field, reported->toByteArray());
            break;
        default:
            WriteString(reported->toString());
            break;
        }
        return;
    }
    const TFieldType type = field->DataType();
    if (ExportValues::IsIntegerType(type)) {
        serializer.dump(TJSONValue(values.AsLargeInt(index, field)), false, !FIndented, 0);
    } else if (type == TFieldType::ftBoolean) {
        serializer.dump(TJSONValue(field->AsBoolean()), false, !FIndented, 0);
    } else if (ExportValues::IsDoubleType(type)) {
        number(values.AsFloat(index, field));
    } else if (type == TFieldType::ftDate) {
        WriteString(DateToISOText(field->AsDateTime()));
    } else if (type == TFieldType::ftTime) {
        WriteString(TimeToISOText(field->AsDateTime()));
    } else if (type == TFieldType::ftDateTime) {
        WriteString(DateTimeToISOText(field->AsDateTime()));
    } else if (ExportValues::IsBlobType(type)) {
        bool isNull = false;
        WriteBinary(field, values.FullBytes(index, field, isNull));
    } else {
        const QString &string = values.AsString(index, field);
        if (FMode == JsonEmbedded && LooksLikeJsonContainer(string) && ParseEmbeddable(string, FWriter->Embedded, true))
            serializer.dump(FWriter->Embedded, FIndented, !FIndented, 2, RowKeyIndent);
        else
            WriteString(string);
    }
}

void TJSONExporter::WriteRecord(QIODevice &stream, qint64 recordNumber)
{
    Q_UNUSED(recordNumber);
    // A row is written whole or not at all: a failure inside it takes back what it wrote.
    const size_t rowStart = FOut.size();
    auto takeBack = qScopeGuard([this, rowStart] { FOut.resize(rowStart); });
    if (FIndented)
        FOut += FRowsWritten == 0 ? "\n    {" : ",\n    {";
    else
        FOut += FRowsWritten == 0 ? "{" : ",{";
    TExportFieldValues &values = FieldValues();
    bool empty = true;
    const quint64 row = quint64(FRowsWritten) + 1;
    for (const TColumn &column : FColumns) {
        // NULL leaves the key out. A name given twice is one key, placed where its first
        // value is and holding its last, as an object written key by key keeps it.
        if (values.IsNull(column.Index, column.Field))
            continue;
        const TColumn *last = &column;
        if (FSameNames) {
            if (FGroupWritten[column.Group] == row)
                continue;
            FGroupWritten[column.Group] = row;
            for (size_t same : FColumns[column.Group].Same) {
                const TColumn &other = FColumns[same];
                if (same > size_t(&column - FColumns.data()) && !values.IsNull(other.Index, other.Field))
                    last = &other;
            }
        }
        if (FIndented) {
            FOut += empty ? "\n" : ",\n";
            FOut.append(RowKeyIndent, ' ');
        } else if (!empty) {
            FOut += ',';
        }
        empty = false;
        FOut += column.Key;
        WriteValue(*last);
    }
    if (FIndented && !empty)
        FOut += "\n    }";
    else
        FOut += '}';
    takeBack.dismiss();
    ++FRowsWritten;
    Flush(stream, false);
}

void TJSONExporter::WriteFooter(QIODevice &stream)
{
    if (!FStarted)
        return;
    FStarted = false;
    if (!FHeaderWritten)
        WriteDocumentStart();
    if (FIndented)
        FOut += FRowsWritten == 0 ? "]\n}" : "\n  ]\n}";
    else
        FOut += "]}";
    FColumns.clear();
    Flush(stream, true);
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
