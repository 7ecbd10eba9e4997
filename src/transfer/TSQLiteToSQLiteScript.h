// The SQLite-to-SQLite transfer written as one SQL script: the same objects, passes and
// statements, with comments, transaction statements and one INSERT per row, in a chosen text
// encoding.
#pragma once

#include "foundation/TEncoding.h"
#include "transfer/SQLLiteralAppender.h"
#include "transfer/TSQLiteToSQLite.h"

#include <optional>
#include <vector>

class QIODevice;

namespace Tallowin {

/// The transfer's options and how the script is written. Owned by its service; main thread.
class TSQLiteToSQLiteScriptOptions : public TSQLiteToSQLiteOptions
{
    Q_OBJECT
    Q_PROPERTY(bool WriteEncodingPreamble READ WriteEncodingPreamble WRITE SetWriteEncodingPreamble)
    Q_PROPERTY(bool IncludeComments READ IncludeComments WRITE SetIncludeComments)
    Q_PROPERTY(bool IncludeColumnList READ IncludeColumnList WRITE SetIncludeColumnList)

public:
    Q_INVOKABLE explicit TSQLiteToSQLiteScriptOptions(QObject *parent = nullptr) : TSQLiteToSQLiteOptions(parent) {}

    /// Write the encoding's byte-order mark first.
    bool WriteEncodingPreamble() const { return FWriteEncodingPreamble; }
    void SetWriteEncodingPreamble(bool value) { FWriteEncodingPreamble = value; }
    /// Write the comment lines.
    bool IncludeComments() const { return FIncludeComments; }
    void SetIncludeComments(bool value) { FIncludeComments = value; }
    /// The encoding of every byte written; required.
    const std::optional<TEncoding> &Encoding() const { return FEncoding; }
    void SetEncoding(const std::optional<TEncoding> &value) { FEncoding = value; }
    /// Name the columns in each INSERT.
    bool IncludeColumnList() const { return FIncludeColumnList; }
    void SetIncludeColumnList(bool value) { FIncludeColumnList = value; }

private:
    bool FWriteEncodingPreamble = true;
    bool FIncludeComments = false;
    std::optional<TEncoding> FEncoding;
    bool FIncludeColumnList = false;
};

/// Writes the transfer to DestStream (not owned, open for writing). Reads the source and never
/// changes it. Every line ends with CR LF, every statement with ";". Main thread.
class TSQLiteToSQLiteScript : public TSQLiteToSQLite
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSQLiteToSQLiteScript(QObject *parent = nullptr);
    ~TSQLiteToSQLiteScript() override;

    const QMetaObject *GetOptionsClass() const override;
    const QMetaObject *DestClass() const override;
    TSQLiteToSQLiteScriptOptions *Options() const;
    QIODevice *DestStream() const;
    void SetDestStream(QIODevice *value);

    // --- writing ---
    /// The text's bytes in the options' encoding; nothing for an empty text. A failing write
    /// raises "Could not write the script: " and the stream's error.
    void WriteText(const QString &text);
    /// The text and CR LF.
    void WriteLine(const QString &text = QString());
    /// "/* text */" on a line of its own, with IncludeComments only.
    void WriteComment(const QString &text);
    /// The encoding's byte-order mark, if it has one.
    void WritePreamble();

    /// Writes the whole script; see the .cpp for the order of its blocks.
    void Execute() override;
    void ExecuteSQL(const QString &sql) override;
    /// One INSERT of the row's visible fields as literals.
    void InsertRecord(TDLDataSet &dataSet, const QString &tableName) override;

    void WriteDatabaseProperties() override;
    void EmptyTable(const TSQLiteTableInfo &table) override;
    void DropTable(const TSQLiteTableInfo &table) override;
    void CreateTable(const TSQLiteTableInfo &table, bool columnsOnly) override;
    void CreateTableTriggers(const TSQLiteTableInfo &table) override;
    void DropView(const TSQLiteViewInfo &view) override;
    void CreateView(const TSQLiteViewInfo &view) override;
    void CreateViewTriggers(const TSQLiteViewInfo &view) override;
    void EmptyVirtualTable(const TSQLiteVirtualTableInfo &table) override;
    void DropVirtualTable(const TSQLiteVirtualTableInfo &table) override;
    void CreateVirtualTable(const TSQLiteVirtualTableInfo &table) override;
    void CopyTableData(const QString &sourceTableName, const QString &destTableName) override;

private:
    // A blank line, then the comment of the block.
    void BeginBlock(const QString &comment);
    // The fields and the text before the values of the INSERTs into tableName, made again when
    // the table, the dataset, the INSERT form, the keyword case or the quote pair changes and for
    // each table copied.
    void PrepareInsert(TDLDataSet &dataSet, const QString &tableName);

    QString FInsertTable;
    const TDLDataSet *FInsertDataSet = nullptr;
    bool FInsertColumnList = false;
    int FInsertKeywordCase = -1; // a TSQLCase
    QString FInsertQuotePair;
    std::vector<TField *> FInsertFields;
    QString FInsertStart; // "INSERT INTO T VALUES(" or "INSERT INTO T(F1, ...) VALUES("
    QString FLine;        // the statement being written
    TSQLLiteralAppender FLiterals;
};

} // namespace Tallowin
