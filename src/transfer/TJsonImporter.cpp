/*
 * Turns a JSON document into a list of columns and a run of appended records. Both load methods
 * reset the state, parse the bytes and call Analyze, which picks the array of records and then
 * takes its columns from declarations or, failing that, from the values. Import later walks the
 * same array through FRows, so the parsed documents have to stay alive until then. Selecting
 * another table runs Analyze again on the document already parsed, without reading the file a
 * second time.
 */
#include "transfer/TJsonImporter.h"

#include "foundation/ECustomException.h"
#include "foundation/TextFiles.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/json/TJsonDocument.h"
#include "transfer/ImportFromJSON_p.h"

#include <QHash>
#include <QIODevice>

namespace Tallowin {

namespace {

TQeltValueKind KindOfJsonValue(const TJsonValue &value)
{
    switch (value.Type()) {
    case TJsonType::Null:
        return TQeltValueKind::vkNone;
    case TJsonType::True:
    case TJsonType::False:
        return TQeltValueKind::vkBool;
    case TJsonType::Integer:
        return TQeltValueKind::vkInt;
    case TJsonType::Double: {
        // Typed by the text: 2e3 is a float, an integer beyond 64 bits is text.
        const std::string lexeme = value.NumberText();
        if (lexeme.find_first_of(".eE") != std::string::npos)
            return TQeltValueKind::vkFloat;
        // Text keeps every digit of a number such as 99999999999999999999, where a double would
        // round the last ones.
        return TQeltValueKind::vkText;
    }
    default:
        return TQeltValueKind::vkText;
    }
}

} // namespace

TJsonImporter::TJsonImporter() = default;

// Reset drops the FRows view first. Plain member destruction runs in reverse order of declaration
// and would free FOwnedRows before a view that may point into it.
TJsonImporter::~TJsonImporter()
{
    Reset();
}

void TJsonImporter::Reset()
{
    FRows.reset();
    FOwnedRows.reset();
    FRoot.reset();
    FRowsFromRowsKey = false;
    FTables.clear();
    FSelectedTable.clear();
    FColumns.clear();
    FDeclaredColumns = false;
    FCanceled = false;
}

qint32 TJsonImporter::Count() const
{
    return FRows ? qint32(FRows->Size()) : 0;
}

void TJsonImporter::LoadFromFile(const QString &fileName)
{
    // Resetting before the read means that a read that throws leaves the importer empty, not
    // holding the rows of the previous file.
    Reset();
    LoadUtf8(LoadUtf8FromFile(fileName));
}

void TJsonImporter::LoadFromStream(QIODevice &stream)
{
    Reset();
    stream.seek(0);
    LoadUtf8(stream.readAll());
}

void TJsonImporter::LoadUtf8(const QByteArray &utf8)
{
    FRoot = ParseUtf8Leniently(utf8);
    Analyze();
}

void TJsonImporter::Analyze()
{
    if (!FRoot)
        throw ECustomException(QStringLiteral("The file does not contain JSON"));
    FColumns.clear();
    FDeclaredColumns = false;
    FindRows();
    // Only the number of elements counts here. An array such as [1, 2] passes, gets no columns,
    // and has its elements reported one by one in Import.
    if (!FRows || FRows->Size() == 0)
        throw ECustomException(QStringLiteral("The file contains no rows to import"));
    if (FRowsFromRowsKey)
        ReadDeclaredColumns();
    // This also covers a "columns" array without a usable entry. InferColumns needs the list
    // empty, because it uses positions in FColumns as indexes into its own list of kinds.
    if (FColumns.empty())
        InferColumns();
}

void TJsonImporter::FindRows()
{
    FRows.reset();
    FOwnedRows.reset();
    FRowsFromRowsKey = false;
    const TJsonValue root = FRoot->Root();
    if (root.IsArray()) {
        FTables.clear();
        FRows = std::make_unique<TJsonValue>(root);
        return;
    }
    if (!root.IsObject()) {
        FTables.clear();
        return;
    }
    if (const TJsonValue rows = root.Find("rows"); rows.IsArray()) {
        FTables.clear();
        FRows = std::make_unique<TJsonValue>(rows);
        FRowsFromRowsKey = true;
        return;
    }
    FTables.clear();
    TJsonValue chosen;
    QString chosenName;
    for (qsizetype i = 0; i < root.Size(); ++i) {
        const TJsonValue member = root.At(i);
        if (!member.IsArray())
            continue;
        const QString name = QString::fromUtf8(root.MemberName(i));
        FTables.append(name);
        // The first array is the default and a later one replaces it only when its name matches
        // the selection. With arrays "a" and "b" and the selection "B", "a" is taken first and
        // then gives way to "b".
        if (!chosen.IsValid() || name.compare(FSelectedTable, Qt::CaseInsensitive) == 0) {
            chosen = member;
            chosenName = name;
        }
    }
    if (FTables.size() == 1)
        FTables.clear();
    if (chosen.IsValid()) {
        // Storing the name found also corrects a selection that matched no array: it becomes the
        // name of the first array, whose rows are the ones used.
        if (!FTables.isEmpty())
            FSelectedTable = chosenName;
        FRows = std::make_unique<TJsonValue>(chosen);
        return;
    }
    // No arrays: the object is the one record, copied into an array of its own.
    FOwnedRows = TJsonDocument::Parse(QByteArrayView("[" + root.CompactText() + "]"));
    FRows = std::make_unique<TJsonValue>(FOwnedRows->Root());
}

void TJsonImporter::ReadDeclaredColumns()
{
    const TJsonValue columns = FRoot->Root().Find("columns");
    if (!columns.IsArray())
        return;
    for (qsizetype i = 0; i < columns.Size(); ++i) {
        const TJsonValue column = columns.At(i);
        const TJsonValue name = column.Find("name");
        const TJsonValue typeName = column.Find("type");
        if (!name.IsValid() || !typeName.IsValid())
            continue;
        const TJsonValue size = column.Find("size");
        const qint32 columnSize = size.IsNumber() ? qint32(size.AsInt64()) : 0;
        // The field is built only to learn its data type and is freed at the end of each pass; a
        // type name that gives no field drops the column.
        const std::unique_ptr<TField> field = CreateFieldForTypeName(typeName.Text(), columnSize);
        if (!field)
            continue;
        FColumns.push_back({name.Text(), field->DataType(), typeName.Text(), columnSize, true});
    }
    // One usable declaration is enough to switch inference off, so record members without a
    // declaration get no column.
    FDeclaredColumns = !FColumns.empty();
}

void TJsonImporter::InferColumns()
{
    std::vector<int> columnOfName; // by the document's name id; -1 before the first sight
    QHash<QString, int> columnOfFoldedName;
    std::vector<TQeltValueKind> kinds;
    for (qsizetype r = 0; r < FRows->Size(); ++r) {
        const TJsonValue record = FRows->At(r);
        if (!record.IsObject())
            continue;
        for (qsizetype m = 0; m < record.Size(); ++m) {
            const std::uint32_t id = record.MemberNameId(m);
            if (id >= columnOfName.size())
                columnOfName.resize(id + 1, -1);
            // The reference is taken after the resize, which may move the elements. The slot
            // caches the column for this name id, so the name is converted and folded only at its
            // first sight.
            int &column = columnOfName[id];
            if (column < 0) {
                const QString name = QString::fromUtf8(record.MemberName(m));
                const auto found = columnOfFoldedName.constFind(name.toLower());
                if (found != columnOfFoldedName.constEnd()) {
                    // Names differing only in case share a column: after "Id", a member "ID" has
                    // its own name id but maps to the same column, which keeps the spelling "Id".
                    column = found.value();
                } else {
                    column = int(FColumns.size());
                    columnOfFoldedName.insert(name.toLower(), column);
                    FColumns.push_back({name, TFieldType::ftUnknown, QString(), 0, false});
                    kinds.push_back(TQeltValueKind::vkNone);
                }
            }
            // The values 1, 2.5 and null take a column from vkInt to vkFloat and leave it there; a
            // later true makes it vkText.
            kinds[size_t(column)] = MergeValueKind(kinds[size_t(column)], KindOfJsonValue(record.At(m)));
        }
    }
    // Types are set only after all records are merged, since the last one can still change a kind.
    // A column holding nothing but nulls ends as vkNone and becomes "text".
    for (size_t i = 0; i < FColumns.size(); ++i) {
        FColumns[i].TypeName = ValueKindTypeName(kinds[i]);
        FColumns[i].DataType = ValueKindFieldType(kinds[i]);
    }
}

void TJsonImporter::Import(TDataSet &dataSet)
{
    // A second run on the same loaded file starts without the cancellation and the error lines of
    // the first.
    FCanceled = false;
    FErrors.clear();
    if (!FRows)
        return;
    const qint32 total = Count();
    TJsonRecordReader reader(dataSet, FDocumentToBytes);
    // Nothing shows the records while they are appended: a table dataset need not re-read the
    // rows around each one it posts.
    const TControlsDisabled controlsDisabled(dataSet);
    for (qint32 i = 0; i < total; ++i) {
        const qint32 number = i + 1;
        const TJsonValue record = FRows->At(i);
        // Skipped elements keep their number: if the second of three is not an object, the third
        // is still reported as row 3.
        if (!record.IsObject()) {
            FErrors.append(QStringLiteral("Row %1 is not an object and was skipped").arg(number));
            continue;
        }
        AppendRecordOrReport(dataSet, number, [&reader, &record] { reader.Fill(record); });
        if (!DoProgress(number, total))
            break;
    }
}

} // namespace Tallowin
