// Node classes of the four DROP statements: table, index, trigger and view.
#pragma once

#include "sql/TSQLBase.h"

namespace Tallowin {

/// Shared shape of the DROP statements: schema, the object's name and IF EXISTS.
class TDropObjectStmt : public TSQLStmt
{
public:
    const QString &DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &value) { FDatabaseName = value; }
    bool IfExists() const { return FIfExists; }
    void SetIfExists(bool value) { FIfExists = value; }

protected:
    // The verb must end with a blank, because GetText appends IF EXISTS or the name right after
    // it: "DROP TABLE " and "IF EXISTS " join without further spacing. Being protected, the
    // constructor leaves creation to the derived classes.
    TDropObjectStmt(TSQLCommand sqlCommand, const QString &verb) : TSQLStmt(sqlCommand), FVerb(verb) {}

    // Protected so that each derived class can offer the name under its own term, such as
    // TableName or IndexName, while it is stored once here.
    const QString &ObjectName() const { return FObjectName; }
    void SetObjectName(const QString &value) { FObjectName = value; }
    QString GetText() const override;

private:
    // Set at construction and without a setter, so it stays in step with the command passed to
    // TSQLStmt.
    QString FVerb;
    QString FObjectName;
    QString FDatabaseName;
    bool FIfExists = false;
};

/// DROP TABLE.
class TDropTableStmt : public TDropObjectStmt
{
public:
    // Command and verb are given separately and must name the same kind of object; nothing checks
    // that they agree.
    TDropTableStmt() : TDropObjectStmt(TSQLCommand::scDropTable, QStringLiteral("DROP TABLE ")) {}
    const QString &TableName() const { return ObjectName(); }
    void SetTableName(const QString &value) { SetObjectName(value); }
};

/// DROP INDEX.
class TDropIndexStmt : public TDropObjectStmt
{
public:
    TDropIndexStmt() : TDropObjectStmt(TSQLCommand::scDropIndex, QStringLiteral("DROP INDEX ")) {}
    const QString &IndexName() const { return ObjectName(); }
    void SetIndexName(const QString &value) { SetObjectName(value); }
};

/// DROP TRIGGER.
class TDropTriggerStmt : public TDropObjectStmt
{
public:
    TDropTriggerStmt() : TDropObjectStmt(TSQLCommand::scDropTrigger, QStringLiteral("DROP TRIGGER ")) {}
    const QString &TriggerName() const { return ObjectName(); }
    void SetTriggerName(const QString &value) { SetObjectName(value); }
};

/// DROP VIEW.
class TDropViewStmt : public TDropObjectStmt
{
public:
    TDropViewStmt() : TDropObjectStmt(TSQLCommand::scDropView, QStringLiteral("DROP VIEW ")) {}
    const QString &ViewName() const { return ObjectName(); }
    void SetViewName(const QString &value) { SetObjectName(value); }
};

} // namespace Tallowin
