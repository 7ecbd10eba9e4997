// Node class of CREATE VIEW.
#pragma once

#include "sql/TSQLBase.h"

#include <QStringList>

namespace Tallowin {

/// CREATE [TEMP] VIEW over a query held as a node (a new empty SELECT at creation) or as raw
/// text. Owns the query node; setting one frees the old and clears the raw text, setting the
/// raw text frees the node.
class TCreateViewStmt : public TSQLStmt
{
public:
    TCreateViewStmt();
    ~TCreateViewStmt() override;

    bool Temporary() const { return FTemporary; }
    void SetTemporary(bool value) { FTemporary = value; }
    bool Temp() const { return FTemp; }
    void SetTemp(bool value) { FTemp = value; }
    bool IfNotExists() const { return FIfNotExists; }
    void SetIfNotExists(bool value) { FIfNotExists = value; }
    /// Null when the query is held as raw text.
    TSQLStmt *SelectStmt() const { return FSelectStmt.get(); }
    void SetSelectStmt(std::unique_ptr<TSQLStmt> value);
    const QString &ViewName() const { return FViewName; }
    void SetViewName(const QString &value) { FViewName = value; }
    const QString &DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &value) { FDatabaseName = value; }
    const QString &SelectSQL() const { return FSelectSQL; }
    void SetSelectSQL(const QString &value);
    const QStringList &Columns() const { return FColumns; }
    void SetColumns(const QStringList &value) { FColumns = value; }

protected:
    QString GetText() const override;

private:
    bool FTemporary = false;
    bool FTemp = false;
    bool FIfNotExists = false;
    std::unique_ptr<TSQLStmt> FSelectStmt;
    QString FViewName;
    QString FDatabaseName;
    QString FSelectSQL;
    QStringList FColumns;
};

} // namespace Tallowin
