// The SQL dataset whose SQL is a list of lines with named parameters: opens its statement,
// runs scripts with ExecSQL, and takes parameter values from the caller or a master dataset.
#pragma once

#include "datasets/TDLSQLDataSet.h"
#include "platform/dataaccess/TParams.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace Tallowin {

class TDLDataLink;

/// A query. A QObject owned by its creator; used on the connection's thread (the main thread).
/// Parameters are created from the SQL when it changes (for a SELECT) or on first demand and
/// are kept across opens. With a data source, every parameter without a value of its own takes
/// the master field of the same name when the query opens, whenever the master moves and before
/// each statement of ExecSQL; it stays marked as not bound so that the next master row fills it
/// again.
///
/// A filter goes into the statement as a WHERE clause when the SQL is one SELECT that can take
/// one and the filter converts into a condition; the query then opens "SQL\r\n WHERE condition"
/// while SQL keeps the text as written. Any other filter is evaluated in memory.
class TDLQuery : public TDLSQLDataSet
{
    Q_OBJECT
    Q_PROPERTY(QStringList SQL READ SQL WRITE SetSQL)
    Q_PROPERTY(bool ParamCheck READ ParamCheck WRITE SetParamCheck)

public:
    explicit TDLQuery(QObject *parent = nullptr);
    ~TDLQuery() override;

    const QStringList &SQL() const { return FSQL; }
    /// Closes, creates the parameters of a SELECT and sets SQLStr to the lines' text.
    void SetSQL(const QStringList &value);
    /// The SQL lines joined by line breaks.
    QString SQLText() const;
    TParams &Params();
    /// The values of the given parameters, assigned by name.
    void SetParams(const TParams &value);
    int ParamCount();
    TParam &ParamByName(const QString &name);
    bool ParamCheck() const { return FParamCheck; }
    void SetParamCheck(bool value) { FParamCheck = value; }
    TDataSource *DataSource() const;
    /// "Circular reference" when the query is linked to that source already.
    void SetDataSource(TDataSource *value);

    /// Runs every statement of the SQL, checking and binding its parameters first.
    void ExecSQL();

    TDataSource *GetDataSource() const override { return DataSource(); }
    void SetSQLStr(const QString &value) override;
    /// Opening sets SQLStr to the SQL, with the filter's WHERE clause when the filter goes into
    /// the statement.
    void SetActive(bool value) override;
    /// Filtered with a filter text that the opened statement carries as its WHERE clause.
    bool GetServerFilter() const override;

protected:
    void BindStatementParams(TSQLiteSQLHandle *handle) override;
    const TParams *GetPagerParams() override;
    void InternalOpen() override;

private:
    friend class TDLDataLink;

    void CreateParamsFrom(const QString &sql);
    void EnsureParams();
    /// Unbound parameters take the master's fields; with raiseUnknown an unknown field raises.
    void FillParamsFromMaster(bool raiseUnknown);
    void CheckParams(const QString &statement);
    void ReopenForMaster();
    /// Whether the SQL can take an appended WHERE clause; worked out once per SQL and data source.
    bool CanAddWhereClause() const;

    QStringList FSQL;
    TParams FParams;                        // owned
    std::unique_ptr<TDLDataLink> FDataLink; // owned
    bool FParamCheck = true;
    mutable std::optional<bool> FCanAddWhereClause; // unknown until first asked
};

} // namespace Tallowin
