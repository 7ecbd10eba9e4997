/*
 * Loads a JSON object with "columns" and "rows" into a dataset. ImportJSONDataSet parses the
 * stream and hands the root to JSONObjectToDataSet, which builds fields if the dataset has none,
 * has the table created, opens the dataset and appends one record per row. TJsonRecordReader fills
 * each record, with SetField choosing the conversion by the field's type. A value that does not
 * fit raises an error, which ends the import and cancels the record being filled, while the rows
 * posted before it are not taken back here.
 */
#include "transfer/ImportFromJSON.h"

#include "datasets/DLFieldClasses.h"
#include "foundation/ECustomException.h"
#include "foundation/TUpdateScope.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "platform/json/TJsonDocument.h"
#include "transfer/ExportValues_p.h"
#include "transfer/ImportFromJSON_p.h"
#include "values/DayCount.h"

#include <QHash>
#include <QIODevice>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace Tallowin {

namespace {

[[noreturn]] void ThrowInvalidCast()
{
    // The platform's invalid-cast error, as the import's row messages show it.
    throw ECustomException(QStringLiteral("Invalid class typecast"));
}

/// The integer types other than Largeint: their values must fit in 32 bits.
bool Is32BitType(TFieldType type)
{
    return ExportValues::IsIntegerType(type) && type != TFieldType::ftLargeint;
}

/// A JSON number as a 64-bit integer: integer lexemes that fit, else the platform's conversion
/// error for the lexeme (a fraction, an exponent, a number beyond 64 bits).
qint64 NumberAsInt64(const TJsonValue &value)
{
    // A value that is no number, such as the string "5", is a wrong type and gets the cast error;
    // only numbers reach the conversion error below.
    if (!value.IsNumber())
        ThrowInvalidCast();
    if (!value.IsInteger())
        throw EConvertError(
            QStringLiteral("'%1' is not a valid integer value").arg(QString::fromStdString(value.NumberText())));
    return value.AsInt64();
}

double NumberAsDouble(const TJsonValue &value)
{
    if (!value.IsNumber())
        ThrowInvalidCast();
    return value.AsDouble();
}

/// Date and time text in the notation "yyyy-mm-dd", "-", ":", ".": a date, a time, or a date, blanks
/// and a time; hours and minutes with optional seconds and a fraction of up to three digits.
bool TryReadDateTime(const QString &text, TDateTime &value)
{
    // The lookbehind demands something other than a digit before the hour. Without it
    // "2024-01-123:45" could be read as day 12 and 3:45, or as day 1 and 23:45.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*(?:(\d{1,4})-(\d{1,2})-(\d{1,2}))?\s*(?:(?<![0-9])(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?)?\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    // Date and time are both optional in the pattern, so blank text matches it; the two group
    // tests refuse that.
    if (!match.hasMatch() || (!match.hasCaptured(1) && !match.hasCaptured(4)))
        return false;
    TDateTimeParts parts;
    if (match.hasCaptured(1)) {
        parts.Year = match.captured(1).toInt();
        parts.Month = match.captured(2).toInt();
        parts.Day = match.captured(3).toInt();
    } else {
        // A time alone is a time of day 0 (1899-12-30).
        parts.Year = 1899;
        parts.Month = 12;
        parts.Day = 30;
    }
    if (match.hasCaptured(4)) {
        parts.Hour = match.captured(4).toInt();
        parts.Minute = match.captured(5).toInt();
        parts.Second = match.hasCaptured(6) ? match.captured(6).toInt() : 0;
        // The digits are a decimal fraction, so they are padded on the right: ".5" becomes "500"
        // and 500 ms, ".05" becomes "050" and 50 ms.
        if (match.hasCaptured(7))
            parts.MilliSecond = match.captured(7).leftJustified(3, u'0').toInt();
    }
    // The pattern checks only the number of digits. A month of 13 gets this far, and the encoding
    // has the last word on ranges.
    return TryEncodeDateTime(parts, value);
}

/// Base64 as the document's blob values are: after at most two trailing "=", one or more
/// characters of the alphabet, CR or LF.
bool LooksLikeBase64(std::string_view text)
{
    // Two "=" at most are taken off, so "==" ends up empty and "===" keeps one that the alphabet
    // refuses; both give false.
    for (int i = 0; i < 2 && !text.empty() && text.back() == '='; ++i)
        text.remove_suffix(1);
    if (text.empty())
        return false;
    for (const char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                        c == '/' || c == '\r' || c == '\n';
        if (!ok)
            return false;
    }
    return true;
}

/// The bytes of a blob value; nullopt for none (the field is cleared).
std::optional<QByteArray> BytesFromJson(const TJsonValue &value, const TQeltJsonDocumentToBytes &converter)
{
    std::string json;
    if (value.IsString()) {
        const std::string_view text = value.StringUtf8();
        if (text.empty())
            return QByteArray(""); // an empty blob, not NULL
        // Base64 is tried before JSON, so a string like "true", made only of alphabet characters,
        // is decoded. Text with a brace, quote or blank, such as an object in a string, goes on to
        // the parser.
        if (LooksLikeBase64(text))
            return QByteArray::fromBase64(QByteArray(text.data(), qsizetype(text.size())));
        const auto parsed = TJsonDocument::Parse(QByteArrayView(text.data(), qsizetype(text.size())));
        if (!parsed)
            return std::nullopt;
        json = parsed->Root().CompactText();
    } else {
        json = value.CompactText();
    }
    // Without a converter the blob receives the compact JSON as UTF-8. An empty result from the
    // converter clears the field.
    QByteArray bytes =
        converter ? converter(QString::fromStdString(json)) : QByteArray(json.data(), qsizetype(json.size()));
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

} // namespace

std::unique_ptr<TJsonDocument> ParseUtf8Leniently(QByteArray bytes)
{
    // The round trip through QString puts U+FFFD in place of malformed sequences, so one stray
    // byte costs a character and not the document. Valid input skips both conversions.
    if (!QByteArrayView(bytes).isValidUtf8())
        bytes = QString::fromUtf8(bytes).toUtf8();
    return TJsonDocument::Parse(QByteArrayView(bytes));
}

// Collects the writable data fields once. The targets hold plain pointers to them, so the reader
// must not outlive the dataset's fields, and it is built after those are final.
TJsonRecordReader::TJsonRecordReader(TDataSet &dataSet, TQeltJsonDocumentToBytes converter)
    : FConverter(std::move(converter))
{
    for (const auto &field : dataSet.Fields())
        if (!field->ReadOnly() && field->FieldKind() == TFieldKind::fkData)
            FTargets.push_back({field.get(), field->FieldName().toStdString(), TJsonValue::NoName});
}

// Writes each target, so a name the row lacks clears its field just as a JSON null does. The
// caller has put the dataset into an appending or editing state. Name ids are looked up at the
// first row and again only when a row comes from another document.
void TJsonRecordReader::Fill(const TJsonValue &row)
{
    if (!FIdsOf.IsValid() || !FIdsOf.SameDocument(row)) {
        FIdsOf = row;
        for (TTarget &target : FTargets)
            target.NameId = row.NameId(target.Name);
    }
    for (const TTarget &target : FTargets) {
        const TJsonValue value = row.FindById(target.NameId);
        if (!value.IsValid() || value.IsNull())
            target.Field->Clear();
        else
            SetField(*target.Field, value);
    }
}

// Picks the setter by the field's type; a type without a branch, such as ftTimeStamp, leaves the
// field as it was. Currency keeps four decimals: 1.23456 becomes 12345.6, then 12346, and is
// stored as 1.2346.
void TJsonRecordReader::SetField(TField &field, const TJsonValue &value) const
{
    const TFieldType type = field.DataType();
    if (ExportValues::IsTextType(type)) {
        field.SetAsString(value.Text());
    } else if (Is32BitType(type)) {
        const qint64 number = NumberAsInt64(value);
        // Checked while still 64 bits wide: 3000000000 raises here, where the bare cast would
        // store -1294967296.
        if (number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
            throw ECustomException(QStringLiteral("Range check error"));
        field.SetAsInteger(qint32(number));
    } else if (type == TFieldType::ftLargeint) {
        field.SetAsLargeInt(NumberAsInt64(value));
    } else if (type == TFieldType::ftBoolean) {
        if (!value.IsBoolean())
            ThrowInvalidCast();
        field.SetAsBoolean(value.AsBoolean());
    } else if (type == TFieldType::ftFloat || type == TFieldType::ftSingle) {
        field.SetAsFloat(NumberAsDouble(value));
    } else if (type == TFieldType::ftCurrency) {
        // Ten-thousandths, rounded half to even (the default rounding mode).
        field.SetAsFloat(std::nearbyint(NumberAsDouble(value) * 10000.0) / 10000.0);
    } else if (type == TFieldType::ftDate || type == TFieldType::ftTime || type == TFieldType::ftDateTime) {
        const QString text = value.Text();
        TDateTime dateTime = 0;
        if (!TryReadDateTime(text, dateTime))
            throw EConvertError(QStringLiteral("Invalid date/time value: %1").arg(text));
        field.SetAsDateTime(dateTime);
    } else if (type == TFieldType::ftBlob || type == TFieldType::ftGraphic) {
        const std::optional<QByteArray> bytes = BytesFromJson(value, FConverter);
        if (bytes)
            field.SetAsBytes(*bytes);
        else
            field.Clear();
    } else if (type == TFieldType::ftGuid) {
        field.SetAsString(value.Text());
    }
}

// Collects the fields and looks up the names anew on each call. A loop over rows should keep one
// TJsonRecordReader instead, as JSONObjectToDataSet does.
void FillRecordFromJSON(TDataSet &dataSet, const TJsonValue &row, const TQeltJsonDocumentToBytes &converter)
{
    TJsonRecordReader(dataSet, converter).Fill(row);
}

// Maps the names, in any letter case, to fewer and wider types: "Smallint" gives ftLargeint and
// "Single" gives ftFloat. The result is null for an unknown name and for a type without a factory.
std::unique_ptr<TField> CreateFieldForTypeName(const QString &typeName, int size)
{
    static const QHash<QString, TFieldType> types = [] {
        QHash<QString, TFieldType> map;
        const auto add = [&map](std::initializer_list<const char *> names, TFieldType type) {
            for (const char *name : names)
                map.insert(QString::fromLatin1(name).toLower(), type);
        };
        add({"String", "WideString", "Memo", "WideMemo", "FixedChar", "FixedWideChar", "text"},
            TFieldType::ftWideString);
        add({"Currency"}, TFieldType::ftCurrency);
        add({"Float", "Single"}, TFieldType::ftFloat);
        add({"Integer", "Smallint", "Word", "AutoInc", "LongWord", "ShortInt", "Byte", "Largeint", "Int64"},
            TFieldType::ftLargeint);
        add({"Time"}, TFieldType::ftTime);
        add({"Date"}, TFieldType::ftDate);
        add({"DateTime"}, TFieldType::ftDateTime);
        add({"Boolean"}, TFieldType::ftBoolean);
        add({"Blob"}, TFieldType::ftBlob);
        add({"Graphic"}, TFieldType::ftGraphic);
        add({"GUID"}, TFieldType::ftGuid);
        return map;
    }();
    const auto found = types.constFind(typeName.toLower());
    if (found == types.constEnd())
        return nullptr;
    TFieldType type = found.value();
    // For text the size decides and not the name: "String" with size 0 becomes a memo, "Memo" with
    // size 20 a WideString.
    if (type == TFieldType::ftWideString && size == 0)
        type = TFieldType::ftWideMemo;
    RegisterDLFieldClasses();
    const TFieldFactory factory = FieldClass(type);
    return factory ? factory() : nullptr;
}

void CallCreateTable(TDataSet &dataSet)
{
    // A dataset whose class declares no invokable CreateTable() is left alone, without an error.
    const int index = dataSet.metaObject()->indexOfMethod("CreateTable()");
    if (index < 0)
        return;
    // Through the object's own qt_metacall rather than QMetaObject::invokeMethod: an error of
    // CreateTable then unwinds only through our own (moc-generated) frames, never through Qt's.
    void *arguments[] = {nullptr};
    // The first argument is the place for a return value; null discards it. The index counts from
    // the root of the class hierarchy, as qt_metacall expects.
    dataSet.qt_metacall(QMetaObject::InvokeMetaMethod, index, arguments);
}

void JSONObjectToDataSet(TDataSet &dataSet, const TJsonValue &object, const TQeltJsonDocumentToBytes &converter)
{
    const TJsonValue columns = object.Find("columns");
    // A dataset that already has fields keeps them, and "columns" is then ignored.
    if (dataSet.FieldCount() == 0 && columns.IsArray()) {
        dataSet.Close();
        dataSet.FieldDefs().Clear();
        dataSet.ClearFields();
        for (qsizetype i = 0; i < columns.Size(); ++i) {
            const TJsonValue column = columns.At(i);
            const TJsonValue name = column.Find("name");
            const TJsonValue typeName = column.Find("type");
            const TJsonValue size = column.Find("size");
            // An entry without a name, type or size is skipped, whereas a size that is no number
            // raises.
            if (!name.IsValid() || !typeName.IsValid() || !size.IsValid())
                continue;
            if (!size.IsNumber())
                ThrowInvalidCast();
            std::unique_ptr<TField> field = CreateFieldForTypeName(typeName.Text(), int(size.AsInt64()));
            if (!field)
                throw ECustomException(QStringLiteral("Unsupported data type ") + typeName.Text());
            field->SetFieldName(name.Text());
            field->SetFieldKind(TFieldKind::fkData);
            field->SetSize(int(size.AsInt64()));
            dataSet.AddField(std::move(field));
        }
    }
    // The fields are complete by now and the table has to exist before Open.
    CallCreateTable(dataSet);
    dataSet.Open();
    const TJsonValue rows = object.Find("rows");
    if (rows.IsArray()) {
        // One reader serves the loop, so the names are looked up once for the whole document.
        TJsonRecordReader reader(dataSet, converter);
        for (qsizetype i = 0; i < rows.Size(); ++i) {
            const TJsonValue row = rows.At(i);
            if (!row.IsObject())
                ThrowInvalidCast();
            dataSet.Append();
            // If Fill or Post raises, leaving the scope cancels the appended record. Dismiss
            // follows Post, so a posted record is not cancelled. With an error in the third row,
            // two rows are posted and First is not reached.
            TClosingScope cancel([&dataSet] { dataSet.Cancel(); });
            reader.Fill(row);
            dataSet.Post();
            cancel.Dismiss();
        }
    }
    dataSet.First();
}

void ImportJSONDataSet(TDataSet &dataSet, QIODevice &stream, const TQeltJsonDocumentToBytes &converter)
{
    // Reads from the start wherever the stream stood. The dataset is not touched until the root
    // has proved to be an object.
    stream.seek(0);
    const auto document = ParseUtf8Leniently(stream.readAll());
    if (!document || !document->Root().IsObject())
        throw ECustomException(QStringLiteral("The file does not contain a JSON object"));
    JSONObjectToDataSet(dataSet, document->Root(), converter);
}

} // namespace Tallowin
