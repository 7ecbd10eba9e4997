// Fixtures of the data migration tests: a source file with its schema model, a destination file,
// a SQLite-to-SQLite service between them, and what the service and the destination report.
#pragma once

#include "schema/SchemaRegistration.h"
#include "schema/TDLSQLiteMetadata.h"
#include "sqlite/IRecordSet.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "support/TTestDatabase.h"
#include "transfer/TObjectOption.h"
#include "transfer/TSQLiteToSQLiteDb.h"

#include <QTemporaryDir>

#include <memory>

namespace Tallowin::Test {

/// Two database files in a folder of their own, the source's model, and a transfer service
/// between them with every event recorded. The destination's prepared statements are recorded
/// through its AfterPrepare event.
struct TTransferFixture
{
    explicit TTransferFixture(const QString &sourceSQL, const QString &destSQL = QString())
    {
        RegisterSchemaClasses();
        SourceFile = Folder.filePath(QStringLiteral("source.db"));
        DestFile = Folder.filePath(QStringLiteral("dest.db"));
        Source = OpenDatabase(SourceFile, sourceSQL);
        Dest = OpenDatabase(DestFile, destSQL);
        Model.SetDatabase(Source.get());
        Model.Refresh();
        Source->AfterPrepare = [this](TDLSQLiteDatabase *, const QString &sql, int) { SourceStatements << sql; };
        Dest->AfterPrepare = [this](TDLSQLiteDatabase *, const QString &sql, int) { DestStatements << sql; };
        Service.SetSourceMetadata(&Model);
        Service.SetDestDatabase(Dest.get());
        Service.InitGlobalOptions();
        Service.InitDetailOptions();
        Service.OnLog = [this](TDataMigrationService *, const QString &msg) { Log << msg; };
        Service.OnProgress = [this](TDataMigrationService *, int position, int max) {
            Progress << QStringLiteral("%1/%2").arg(position).arg(max);
        };
        Service.OnTableProgress = [this](TDataMigrationService *, const QString &table, qint64 records, qint64 total) {
            TableProgress << QStringLiteral("%1 %2/%3").arg(table).arg(records).arg(total);
        };
        Service.OnTransferComplete = [this](TDataMigrationService *) { ++Completed; };
        Service.OnTransferError = [this](TDataMigrationService *, const QString &error) { Errors << error; };
    }

    ~TTransferFixture()
    {
        // The connections outlive the recording lists (closing one still prepares a ROLLBACK).
        Source->AfterPrepare = nullptr;
        Dest->AfterPrepare = nullptr;
    }
    TTransferFixture(const TTransferFixture &) = delete;
    TTransferFixture &operator=(const TTransferFixture &) = delete;

    TSQLiteToSQLiteOptions &Options() { return *Service.Options(); }
    TObjectOption *Option(const QString &name) const
    {
        TObjectOptionList *list = Service.Options()->ObjectOptions();
        for (int index = 0; index < list->Count(); ++index) {
            if (MigrationObjectName(list->Items(index)->Source()) == name)
                return list->Items(index);
        }
        return nullptr;
    }
    /// Runs the transfer; the message of the exception it raised, empty when none.
    QString Run()
    {
        DestStatements.clear();
        SourceStatements.clear();
        try {
            Service.Execute();
        } catch (const ECustomException &error) {
            return error.Message().isEmpty() ? QStringLiteral("(exception)") : error.Message();
        }
        return {};
    }
    /// The destination statements whose text contains the part (case ignored).
    QStringList DestStatementsWith(const QString &part) const
    {
        QStringList found;
        for (const QString &sql : DestStatements) {
            if (sql.contains(part, Qt::CaseInsensitive))
                found << sql;
        }
        return found;
    }
    /// Every row of the query on a connection, one "a|b|c" line each.
    static QStringList Rows(TDLSQLiteDatabase &database, const QString &sql)
    {
        QStringList rows;
        const std::shared_ptr<IRecordSet> records = database.GetRecordSet(sql);
        for (const QStringList &values : records->GetRecords())
            rows << values.join(QLatin1Char('|'));
        return rows;
    }
    QStringList DestRows(const QString &sql) { return Rows(*Dest, sql); }

    QTemporaryDir Folder;
    QString SourceFile;
    QString DestFile;
    std::unique_ptr<TDLSQLiteDatabase> Source;
    std::unique_ptr<TDLSQLiteDatabase> Dest;
    TDLSQLiteMetadata Model;
    TSQLiteToSQLiteDb Service;
    QStringList SourceStatements;
    QStringList DestStatements;
    QStringList Log;
    QStringList Progress;
    QStringList TableProgress;
    QStringList Errors;
    int Completed = 0;
};

} // namespace Tallowin::Test
