// The facts of a schema object's DDL that the schema queries need: which CREATE statement it is,
// a virtual table's module, WITHOUT ROWID and STRICT, the primary-key columns, a trigger's table.
#pragma once

#include "sql/TSQLBase.h"

#include <QString>
#include <QStringList>

namespace Tallowin {

/// Read from the tokens of one CREATE statement. A plain value. This is the schema queries' seam
/// for statement analysis: the grammar-based analysis takes it over once it exists, the fields
/// stay the same.
struct TSchemaDDLFacts
{
    /// scCreateTable, scCreateVirtualTable, scCreateView, scCreateIndex, scCreateTrigger, else scUnknown.
    TSQLCommand Command = TSQLCommand::scUnknown;
    /// CREATE VIRTUAL TABLE ... USING module: the module name, dequoted.
    QString ModuleName;
    bool WithoutRowID = false;
    bool Strict = false;
    /// CREATE TABLE: the primary-key columns, dequoted, in key order (a column constraint or a
    /// table constraint; empty for CREATE TABLE ... AS and tables without a key).
    QStringList PrimaryKeyColumns;
    /// CREATE TABLE of a rowid table whose one key column is declared exactly INTEGER: that
    /// column, which holds the row id itself; empty otherwise.
    QString RowIDAliasColumn;
    /// CREATE TRIGGER ... ON [schema.]table: both parts, dequoted (schema empty when not written).
    QString TriggerTableSchema;
    QString TriggerTable;

    /// Analyses the first statement of the text; anything that is no CREATE statement gives scUnknown.
    static TSchemaDDLFacts Analyze(const QString &ddl);
};

} // namespace Tallowin
