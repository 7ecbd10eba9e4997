/*
 * Loads a whole workbook into memory, chooses one worksheet and turns its rows into records.
 * LoadFromFile clears the old state, picks a reader by file extension and runs Analyze, which
 * settles the worksheet and its heading row before inferring columns, because the inference starts
 * from that row. Import then walks the rows below the heading and fills the dataset fields whose
 * names match the columns. The selected worksheet is a pointer into the loaded workbook, so the
 * two must be replaced together.
 */
#include "transfer/TSpreadsheetImporter.h"

#include "foundation/ECustomException.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"

#include <QFileInfo>

namespace Tallowin {

namespace {

const QString UnreadableText = QStringLiteral("The file is not a spreadsheet this program can read");

} // namespace

TSpreadsheetReader TSpreadsheetImporter::ExporterFor(const QString &fileName)
{
    return FindSpreadsheetReader(QFileInfo(fileName).suffix().toLower());
}

qint32 TSpreadsheetImporter::Count() const
{
    if (FSheet == nullptr)
        return 0;
    // 10 rows with the heading in row 2 give 10 - 2 - 1 = 7. When no row has a cell, the heading
    // row equals the row count and the sum is -1, which the max turns into 0.
    return std::max(0, FSheet->RowCount() - FHeadingRow - 1);
}

void TSpreadsheetImporter::Reset()
{
    // Cleared before the workbook it points into is freed.
    FSheet = nullptr;
    FExport.reset();
    FHeadingRow = 0;
    FColumns.clear();
    FDeclaredColumns = false;
    FCanceled = false;
    FErrors.clear();
    FTables.clear();
    FSelectedTable.clear();
}

void TSpreadsheetImporter::LoadFromFile(const QString &fileName)
{
    Reset();
    const TSpreadsheetReader reader = ExporterFor(fileName);
    if (reader == nullptr)
        throw ECustomException(UnreadableText);
    // The reader's own message is dropped in favour of the common one; exceptions of other types
    // pass through unchanged.
    try {
        FExport = std::make_unique<TWorkbook>(reader(fileName));
    } catch (const ECustomException &) {
        FExport.reset();
        throw ECustomException(UnreadableText);
    }
    Analyze();
}

void TSpreadsheetImporter::LoadFromStream(QIODevice &stream)
{
    Q_UNUSED(stream);
    throw ECustomException(UnreadableText);
}

QString TSpreadsheetImporter::CellText(int column, int row) const
{
    const QString *text = FSheet != nullptr ? FSheet->Cell(column, row) : nullptr;
    return text != nullptr ? text->trimmed() : QString();
}

void TSpreadsheetImporter::Analyze()
{
    FColumns.clear();
    FDeclaredColumns = false;
    FindSheets();
    if (FSheet == nullptr)
        throw ECustomException(QStringLiteral("The file contains no rows to import"));
    InferColumns();
}

void TSpreadsheetImporter::FindSheets()
{
    FTables.clear();
    FSheet = nullptr;
    if (!FExport || FExport->Sheets.empty())
        return;
    std::vector<const TWorksheet *> sheets;
    for (size_t i = 0; i < FExport->Sheets.size(); ++i) {
        const TWorksheet &sheet = FExport->Sheets[i];
        const int number = int(i) + 1;
        QString name = sheet.Title.isEmpty() ? QStringLiteral("Sheet%1").arg(number) : sheet.Title;
        // Names are compared without case: worksheets "Data" and "data" are listed as "Data" and
        // "data (2)", the number being the worksheet's position.
        if (FTables.contains(name, Qt::CaseInsensitive))
            name = QStringLiteral("%1 (%2)").arg(name).arg(number);
        FTables.push_back(name);
        sheets.push_back(&sheet);
    }
    qsizetype selected = 0;
    // The strict comparison keeps the first of several worksheets with equally many rows.
    for (qsizetype i = 1; i < qsizetype(sheets.size()); ++i) {
        if (sheets[size_t(i)]->RowCount() > sheets[size_t(selected)]->RowCount())
            selected = i;
    }
    // A selected name overrides the choice by size. An empty selection matches nothing, since
    // untitled worksheets were given a name above.
    for (qsizetype i = 0; i < FTables.size(); ++i) {
        if (FTables.at(i).compare(FSelectedTable, Qt::CaseInsensitive) == 0) {
            selected = i;
            break;
        }
    }
    FSheet = sheets[size_t(selected)];
    FSelectedTable = FTables.at(selected);
    // Emptied only after the selected name has been taken from the list.
    if (sheets.size() == 1)
        FTables.clear();
    FHeadingRow = 0;
    // Skips leading rows without cells. If there are no others, the heading row ends at the row
    // count and both loops of InferColumns have nothing to read.
    while (FHeadingRow < FSheet->RowCount() && FSheet->CellCount(FHeadingRow) == 0)
        ++FHeadingRow;
}

void TSpreadsheetImporter::InferColumns()
{
    int width = 0;
    // The widest row counts, not the heading: a heading of 2 cells above a row of 5 gives 5
    // columns, the last three named Column3 to Column5.
    for (int row = FHeadingRow; row < FSheet->RowCount(); ++row)
        width = std::max(width, FSheet->CellCount(row));
    QStringList names;
    for (int column = 0; column < width; ++column) {
        QString name = CellText(column, FHeadingRow);
        // Headings "Id" and "ID" become "Id" and "Column2".
        if (name.isEmpty() || names.contains(name, Qt::CaseInsensitive))
            name = QStringLiteral("Column%1").arg(column + 1);
        names.push_back(name);
        TQeltValueKind kind = TQeltValueKind::vkNone;
        for (int row = FHeadingRow + 1; row < FSheet->RowCount(); ++row)
            kind = MergeValueKind(kind, DetectValueKind(CellText(column, row)));
        TQeltImportColumn importColumn;
        importColumn.Name = name;
        importColumn.TypeName = ValueKindTypeName(kind);
        importColumn.DataType = ValueKindFieldType(kind);
        FColumns.push_back(importColumn);
    }
}

void TSpreadsheetImporter::Import(TDataSet &dataSet)
{
    FCanceled = false;
    FErrors.clear();
    if (FSheet == nullptr)
        return;
    const qint32 total = Count();
    std::vector<TField *> fields;
    for (const TQeltImportColumn &column : FColumns) {
        TField *field = dataSet.FindField(column.Name);
        // A null entry keeps the list aligned with the columns, so that an index still means the
        // same worksheet column.
        fields.push_back(field != nullptr && !field->ReadOnly() && field->FieldKind() == TFieldKind::fkData ? field
                                                                                                            : nullptr);
    }
    const TControlsDisabled controlsDisabled(dataSet);
    for (qint32 number = 1; number <= total; ++number) {
        // Record numbers start at 1, so with the heading in row 2 record 1 is row 3.
        const int row = FHeadingRow + number;
        AppendRecordOrReport(dataSet, number, [this, &fields, row] {
            for (size_t column = 0; column < fields.size(); ++column) {
                if (fields[column] == nullptr)
                    continue;
                const QString text = CellText(int(column), row);
                if (text.isEmpty())
                    fields[column]->Clear();
                else
                    SetFieldFromText(*fields[column], text);
            }
        });
        if (!DoProgress(number, total))
            break;
    }
}

} // namespace Tallowin
