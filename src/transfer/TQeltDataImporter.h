// The common base of the file importers (JSON, XML, HTML, spreadsheets): the tables a file
// holds, the columns of the selected one, field creation and the value-kind rules they share.
#pragma once

#include "transfer/ImportFromJSON.h"
#include "values/TFieldType.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QIODevice;

namespace Tallowin {

class TDataSet;
class TField;
class TQeltDataImporter;

/// One column of the selected table.
struct TQeltImportColumn
{
    QString Name;
    TFieldType DataType = TFieldType::ftUnknown;
    /// A type name CreateFieldForTypeName understands.
    QString TypeName;
    qint32 Size = 0;
    /// The type came from a declaration in the file, not from the values.
    bool Declared = false;
};
using TQeltImportColumns = std::vector<TQeltImportColumn>;

enum class TQeltImportFormat { ifJSON, ifXML, ifHTML, ifSpreadsheet };

/// What a column's values look like, in rising generality.
enum class TQeltValueKind { vkNone, vkBool, vkInt, vkFloat, vkBlob, vkText };

/// Progress of an import: the row done and the rows in all; setting cancel stops the import.
using TQeltImportProgress = std::function<void(TQeltDataImporter *sender, qint32 row, qint32 total, bool &cancel)>;

/// Lifecycle: created, loaded from a file or stream (which fills Tables and usually selects a
/// first table), optionally switched with SelectTable, CreateFields on the target, then Import.
/// Canceled, once set through OnProgress, stays set. Main thread.
class TQeltDataImporter
{
public:
    TQeltDataImporter() = default;
    virtual ~TQeltDataImporter() = default;
    TQeltDataImporter(const TQeltDataImporter &) = delete;
    TQeltDataImporter &operator=(const TQeltDataImporter &) = delete;

    const TQeltImportColumns &Columns() const { return FColumns; }
    bool DeclaredColumns() const { return FDeclaredColumns; }
    /// Lines about single records, collected by Import.
    const QStringList &Errors() const { return FErrors; }
    /// Names of the tables the file holds; empty when there is nothing to choose.
    const QStringList &Tables() const { return FTables; }
    const QString &SelectedTable() const { return FSelectedTable; }
    const TQeltJsonDocumentToBytes &DocumentToBytes() const { return FDocumentToBytes; }
    void SetDocumentToBytes(TQeltJsonDocumentToBytes value) { FDocumentToBytes = std::move(value); }
    const TQeltImportProgress &OnProgress() const { return FOnProgress; }
    void SetOnProgress(TQeltImportProgress value) { FOnProgress = std::move(value); }
    bool Canceled() const { return FCanceled; }
    /// Rows of the selected table.
    virtual qint32 Count() const = 0;

    /// Describes SelectedTable: fills Columns and DeclaredColumns; raises when the table cannot
    /// be imported.
    virtual void Analyze() = 0;
    virtual void LoadFromFile(const QString &fileName) = 0;
    virtual void LoadFromStream(QIODevice &stream) = 0;
    /// Copies the selected table's rows into the open dataset.
    virtual void Import(TDataSet &dataSet) = 0;

    /// Stores the name and analyses it when it differs from SelectedTable ignoring case.
    void SelectTable(const QString &name);
    /// Closes the dataset, replaces its definitions and fields by one field per column whose
    /// type name gives one (others are left out), then CallCreateTable.
    void CreateFields(TDataSet &dataSet);
    /// Fires OnProgress; false once cancelled.
    bool DoProgress(qint32 row, qint32 total);
    /// Appends a record, lets fill set its fields and posts it. A record that fails is cancelled
    /// and reported in Errors as "Row <number>: <message>"; the import goes on with the next.
    void AppendRecordOrReport(TDataSet &dataSet, qint32 number, const std::function<void()> &fill);

    /// The seven steps: empty none; true/false Boolean; x'..' Blob; then sign, digits and at most
    /// one "."; a leading zero before more digits is text; integers as 64-bit, decimals with ".".
    static TQeltValueKind DetectValueKind(const QString &text);
    /// None yields to anything, equal kinds stay, Int with Float is Float, other mixes Text.
    static TQeltValueKind MergeValueKind(TQeltValueKind kindSoFar, TQeltValueKind newKind);
    /// "boolean", "integer", "float", "blob", else "text".
    static QString ValueKindTypeName(TQeltValueKind kind);
    /// Boolean, Largeint, Float, Blob, else WideMemo.
    static TFieldType ValueKindFieldType(TQeltValueKind kind);
    /// x'..' texts as bytes for Bytes, VarBytes, Blob and Graphic fields; else the text.
    static void SetFieldFromText(TField &field, const QString &text);

protected:
    TQeltImportColumns FColumns;
    bool FDeclaredColumns = false;
    QStringList FErrors;
    QStringList FTables;
    QString FSelectedTable;
    TQeltJsonDocumentToBytes FDocumentToBytes;
    TQeltImportProgress FOnProgress;
    bool FCanceled = false;
};

} // namespace Tallowin
