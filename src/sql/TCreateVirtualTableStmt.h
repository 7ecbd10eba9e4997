// Node class of CREATE VIRTUAL TABLE.
#pragma once

#include "sql/TSQLBase.h"

#include <QStringList>

namespace Tallowin {

/// CREATE VIRTUAL TABLE ... USING module(arguments); the arguments are kept as written.
class TCreateVirtualTableStmt : public TSQLStmt
{
public:
    TCreateVirtualTableStmt() : TSQLStmt(TSQLCommand::scCreateVirtualTable) {}

    // Callers fill and edit the arguments in place through this reference; there is no setter.
    QStringList &Arguments() { return FArguments; }
    const QStringList &Arguments() const { return FArguments; }
    const QString &TableName() const { return FTableName; }
    void SetTableName(const QString &value) { FTableName = value; }
    const QString &ModuleName() const { return FModuleName; }
    void SetModuleName(const QString &value) { FModuleName = value; }
    const QString &DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &value) { FDatabaseName = value; }
    bool IfNotExists() const { return FIfNotExists; }
    void SetIfNotExists(bool value) { FIfNotExists = value; }

protected:
    QString GetText() const override;

private:
    // Written verbatim, one entry per argument, so quotes an argument needs must already be part
    // of its string.
    QStringList FArguments;
    QString FTableName;
    // Unlike the arguments, this is written as an identifier.
    QString FModuleName;
    QString FDatabaseName;
    // Off at creation, so IF NOT EXISTS appears only after SetIfNotExists(true).
    bool FIfNotExists = false;
};

} // namespace Tallowin
