// The name lists of SQL code completion over an open schema model: tables, views, indexes,
// triggers and the columns of tables and views from the model, so that typing queries nothing;
// databases, savepoints, collations, functions and pragmas, the columns of virtual tables and of
// names the model does not hold from the connection. Each list has the texts, in the order, of
// the connection's own name queries.
#pragma once

#include <QString>
#include <QStringList>

namespace Tallowin {

class TDLSQLiteMetadata;

enum class TCompletionObjectKind { Table, View, Index, Trigger };

// Each needs the model's connection; the lists are appended to unless said otherwise.
void CompletionDatabaseNames(TDLSQLiteMetadata &metadata, QStringList &values);
/// Replaces the list with the open savepoints in index order.
void CompletionSavepointNames(TDLSQLiteMetadata &metadata, QStringList &values);
void CompletionCollationNames(TDLSQLiteMetadata &metadata, QStringList &values);
void CompletionFunctionNames(TDLSQLiteMetadata &metadata, QStringList &values);
void CompletionPragmaNames(TDLSQLiteMetadata &metadata, QStringList &values);
/// Qualified names of every schema (bare in main), without system tables, shadow tables and
/// system indexes; virtual tables after the other tables of their schema.
void CompletionObjectNames(TDLSQLiteMetadata &metadata, TCompletionObjectKind kind, QStringList &values);
/// The column names "select * from " + tableName gives (tableName inserted as given); replaces
/// the list. Raises the engine's error for a statement that does not prepare.
void CompletionFieldNames(TDLSQLiteMetadata &metadata, const QString &tableName, QStringList &fieldNames);

} // namespace Tallowin
