// The registered service for a source of any connection class into a SQLite database.
#pragma once

#include "transfer/TDataMigrationService.h"

namespace Tallowin {

/// A registry entry only: its source is any TBaseDatabase, its destination a SQLite connection,
/// and it runs nothing. Main thread.
class TBaseDatabaseToSQLite : public TDataMigrationService
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBaseDatabaseToSQLite(QObject *parent = nullptr) : TDataMigrationService(parent) {}

    const QMetaObject *SourceClass() const override;
    const QMetaObject *DestClass() const override;
};

} // namespace Tallowin
