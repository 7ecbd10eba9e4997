/*
 * Supplies what the file importers share: switching tables, building dataset fields from the
 * analysed columns, appending records with error capture, and guessing types from values. An
 * importer detects a kind for each value, merges the kinds of a column, and turns the result into
 * a type name and a field type. CreateFields works from those type names, so the columns must have
 * been analysed before it is called. Failures of single records are collected as text while the
 * import continues.
 */
#include "transfer/TQeltDataImporter.h"

#include "foundation/ECustomException.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "values/NumberParsing.h"
#include "values/SQLBlobLiterals.h"

namespace Tallowin {

void TQeltDataImporter::SelectTable(const QString &name)
{
    if (name.compare(FSelectedTable, Qt::CaseInsensitive) == 0)
        return;
    // Stored before Analyze, which reads the selection and may replace it.
    FSelectedTable = name;
    Analyze();
}

void TQeltDataImporter::CreateFields(TDataSet &dataSet)
{
    dataSet.Close();
    dataSet.FieldDefs().Clear();
    dataSet.ClearFields();
    for (const TQeltImportColumn &column : FColumns) {
        std::unique_ptr<TField> field = CreateFieldForTypeName(column.TypeName, column.Size);
        if (!field)
            continue;
        field->SetFieldName(column.Name);
        field->SetFieldKind(TFieldKind::fkData);
        field->SetSize(column.Size);
        dataSet.AddField(std::move(field));
    }
    CallCreateTable(dataSet);
}

void TQeltDataImporter::AppendRecordOrReport(TDataSet &dataSet, qint32 number, const std::function<void()> &fill)
{
    try {
        dataSet.Append();
        fill();
        // Post is inside the try too, so a record refused on posting is cancelled and reported
        // like one whose values could not be set.
        dataSet.Post();
    } catch (const ECustomException &error) {
        dataSet.Cancel();
        FErrors.append(QStringLiteral("Row %1: %2").arg(number).arg(error.Message()));
    } catch (const std::exception &error) {
        dataSet.Cancel();
        FErrors.append(QStringLiteral("Row %1: %2").arg(number).arg(QString::fromUtf8(error.what())));
    }
}

bool TQeltDataImporter::DoProgress(qint32 row, qint32 total)
{
    // The handler receives FCanceled itself by reference, so setting its cancel argument is what
    // makes this call return false.
    if (FOnProgress)
        FOnProgress(this, row, total, FCanceled);
    return !FCanceled;
}

TQeltValueKind TQeltDataImporter::DetectValueKind(const QString &text)
{
    if (text.isEmpty())
        return TQeltValueKind::vkNone;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
        text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return TQeltValueKind::vkBool;
    if (IsBlobLiteral(text))
        return TQeltValueKind::vkBlob;
    int dots = 0;
    int digits = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'+' || c == u'-') {
            if (i != 0)
                return TQeltValueKind::vkText;
        } else if (c == u'.') {
            ++dots;
        } else if (c >= u'0' && c <= u'9') {
            ++digits;
        } else {
            // Exponents and spaces end here: "2e3" and " 5" are text, although a JSON number 2e3
            // counts as a float.
            return TQeltValueKind::vkText;
        }
    }
    // Catches what the loop lets through: "+", "." and "1.2.3" are text.
    if (digits == 0 || dots > 1)
        return TQeltValueKind::vkText;
    // Leading zeros mark codes (007, 0123), not numbers.
    const qsizetype first = text.front() == u'+' || text.front() == u'-' ? 1 : 0;
    // The test skips a sign: "-07" is text, while "0" has no further character and "-0.5" has a
    // point next, so both go on as numbers.
    if (first + 1 < text.size() && text.at(first) == u'0' && text.at(first + 1) != u'.')
        return TQeltValueKind::vkText;
    if (dots == 0) {
        qint64 integer = 0;
        // 9223372036854775808 is one above the 64-bit maximum, so it becomes text and keeps its
        // digits.
        return TryStrToInt64(text, integer) ? TQeltValueKind::vkInt : TQeltValueKind::vkText;
    }
    double number = 0;
    return TryStrToFloat(text, number, TFormatSettings::Invariant()) ? TQeltValueKind::vkFloat : TQeltValueKind::vkText;
}

TQeltValueKind TQeltDataImporter::MergeValueKind(TQeltValueKind kindSoFar, TQeltValueKind newKind)
{
    // The order of the values does not matter: vkNone changes nothing, and vkText, once reached,
    // stays.
    if (kindSoFar == TQeltValueKind::vkNone)
        return newKind;
    if (newKind == TQeltValueKind::vkNone || newKind == kindSoFar)
        return kindSoFar;
    // The order of the enumerators plays no part: vkBool with vkInt gives vkText, not vkInt.
    const bool intAndFloat = (kindSoFar == TQeltValueKind::vkInt && newKind == TQeltValueKind::vkFloat) ||
                             (kindSoFar == TQeltValueKind::vkFloat && newKind == TQeltValueKind::vkInt);
    return intAndFloat ? TQeltValueKind::vkFloat : TQeltValueKind::vkText;
}

QString TQeltDataImporter::ValueKindTypeName(TQeltValueKind kind)
{
    switch (kind) {
    case TQeltValueKind::vkBool:
        return QStringLiteral("boolean");
    case TQeltValueKind::vkInt:
        return QStringLiteral("integer");
    case TQeltValueKind::vkFloat:
        return QStringLiteral("float");
    case TQeltValueKind::vkBlob:
        return QStringLiteral("blob");
    default:
        return QStringLiteral("text");
    }
}

TFieldType TQeltDataImporter::ValueKindFieldType(TQeltValueKind kind)
{
    switch (kind) {
    case TQeltValueKind::vkBool:
        return TFieldType::ftBoolean;
    case TQeltValueKind::vkInt:
        return TFieldType::ftLargeint;
    case TQeltValueKind::vkFloat:
        return TFieldType::ftFloat;
    case TQeltValueKind::vkBlob:
        return TFieldType::ftBlob;
    default:
        return TFieldType::ftWideMemo;
    }
}

void TQeltDataImporter::SetFieldFromText(TField &field, const QString &text)
{
    switch (field.DataType()) {
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
        if (IsBlobLiteral(text)) {
            field.SetAsBytes(SQLLiteralToBytes(text));
            return;
        }
        break;
    default:
        break;
    }
    // Binary fields also come here when the text is not a blob literal.
    field.SetAsString(text);
}

} // namespace Tallowin
