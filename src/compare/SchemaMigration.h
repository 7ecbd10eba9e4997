// The statements that turn the right database's schema into the left one's: drops first,
// changed tables rebuilt through the table editor with their rows kept, new objects created
// from the left's stored SQL, triggers last. Errors of the schema layer and the table editor
// reach the caller. The functions only read the two models; the adapted table copy is private
// to one call.
#pragma once

#include "compare/TComparison.h"

#include <QString>
#include <QStringList>

namespace Tallowin {

class TDLSQLiteMetadata;
class TSQLiteTableInfo;

/// Appends sql right-trimmed and ended by ";"; an empty text adds nothing.
void AddMigrationStatement(QStringList &statements, const QString &sql);

void BuildMigrationScript(const TDLSQLiteMetadata &left, const TDLSQLiteMetadata &right, QStringList &statements);
/// For a comparison of one named object of each side; nothing for a pair that is the same, was
/// not compared or holds two kinds of object.
void BuildObjectMigrationScript(const TDLSQLiteMetadata &left, const TDLSQLiteMetadata &right,
                                const TComparedObject &object, QStringList &statements);
/// The table editor's statements that change the right table into the left one; nothing unless
/// both are given.
void RebuildTableScript(const TSQLiteTableInfo *leftTable, TSQLiteTableInfo *rightTable, QStringList &statements);
/// Makes destination, a copy of the right table's definition, describe leftTable while keeping
/// the right's order for the columns both have.
void AdaptTableDefinition(TSQLiteTableInfo &destination, const TSQLiteTableInfo &leftTable);

} // namespace Tallowin
