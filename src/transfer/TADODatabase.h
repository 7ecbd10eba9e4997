// An ADO data source in the system's database hierarchy: its transactions, its statements as
// recordsets, identifier quoting with a fallback between quote styles, and the two table reads
// of the transfer (all rows, row count).
#pragma once

#include "sqlite/TBaseDatabase.h"

#include <functional>
#include <memory>

namespace Tallowin {

class IQeltDataSet;
class TADOConnection;
class TAdoRecordset;
class TDataSet;

/// A data source database. Owns its connection. Statements run with the current quote pair,
/// which starts as two double quotes; the table reads try the other pairs when a statement
/// fails and keep the pair that worked. Main thread only.
class TADODatabase : public TBaseDatabase
{
    Q_OBJECT
    Q_PROPERTY(QString QuoteChars READ QuoteChars WRITE SetQuoteChars)

public:
    explicit TADODatabase(QObject *parent = nullptr);
    ~TADODatabase() override;

    TADOConnection *Connection() const { return FConnection.get(); }
    /// The opening and the closing identifier quote.
    const QString &QuoteChars() const { return FQuoteChars; }
    void SetQuoteChars(const QString &value) { FQuoteChars = value; }

    bool GetInTransaction() const override;
    void BeginTransaction() override;
    void Commit() override;
    void Rollback() override;
    /// Always false: the transfer never asks a data source.
    bool TableExists(const QString &tableName) override;
    /// Do nothing: a data source is only read.
    void DropTable(const QString &tableName) override;
    void DropView(const QString &viewName) override;
    /// No dataset form: always null.
    TDataSet *OpenTable(const QString &tableName);

    /// Runs the statement and returns its forward-only recordset, the first row fetched; the
    /// driver's errors propagate.
    std::shared_ptr<TAdoRecordset> ExecuteQuery(const QString &sql);
    static std::shared_ptr<IQeltDataSet> WrapRecordset(std::shared_ptr<TAdoRecordset> recordset);

    /// The name between the current quote pair; a closing quote inside the name is doubled, so
    /// no name can end the quoting early.
    QString QuoteName(const QString &name) const;
    /// QuoteName(name), prefixed by the quoted schema and "." when the schema is not empty
    /// (compared as an identifier).
    QString QuoteSchemaName(const QString &schema, const QString &name) const;
    /// A possibly schema-qualified, possibly quoted name split into its dequoted parts, then
    /// QuoteSchemaName.
    QString QuoteObjectName(const QString &qualifiedName) const;
    /// Two double quotes become "[]", "[]" becomes "``", anything else two double quotes.
    static QString NextQuoteChars(const QString &quoteChars);

    /// "select * from " + the quoted table, with the quote fallback (three tries); the third
    /// failure propagates.
    std::shared_ptr<IQeltDataSet> OpenTableIntf(const QString &tableName);
    /// "select count(*) as C from " + the quoted table, with the quote fallback: field "C" of the
    /// first row; 0 when every try fails or the count cannot be read.
    qint64 GetRecordCount(const QString &tableName);
    /// The same for a table given as schema and name (QuoteSchemaName): a table of another schema
    /// or a dot inside a name cannot mislead them.
    std::shared_ptr<IQeltDataSet> OpenTableIntf(const QString &schema, const QString &tableName);
    qint64 GetRecordCount(const QString &schema, const QString &tableName);

protected:
    bool GetConnected() const override;
    void DoConnect() override;
    void DoDisconnect() override;

private:
    template <typename TRun> auto WithQuoteFallback(TRun run) -> decltype(run());
    // The two table reads over a name quoted anew with the current pair at every try.
    std::shared_ptr<IQeltDataSet> OpenQuotedTable(const std::function<QString()> &quotedName);
    qint64 CountQuotedTable(const std::function<QString()> &quotedName);

    std::unique_ptr<TADOConnection> FConnection; // owned
    QString FQuoteChars;
    bool FDestroying = false;
};

} // namespace Tallowin
