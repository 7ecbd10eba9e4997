/*
 * Renders an ALTER TABLE node as SQL: the qualified table name first, then at most one action
 * chosen by an if chain over the flags. The setters do not clear each other's flags, so the order
 * of the branches settles which action wins, with rename first and the NOT NULL forms last. With
 * no flag set, the text ends after the table name.
 */
#include "sql/TAlterTableStmt.h"

#include "sql/TSQLBuilder.h"
#include "sql/TSQLBuilder_p.h"

namespace Tallowin {

using namespace SQLWriter;

TAlterTableStmt::TAlterTableStmt() : TSQLStmt(TSQLCommand::scAlterTable) {}

TAlterTableStmt::~TAlterTableStmt() = default;

QString TAlterTableStmt::GetText() const
{
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral("ALTER TABLE "));
    AppendQualified(builder, FDatabaseName, FTableName);
    // The word carries its own trailing blank, so " ADD " gives " ADD COLUMN " or plain " ADD "
    // without a doubled blank.
    const QString column = FUseColumn ? QStringLiteral("COLUMN ") : QString();
    if (FIsRename) {
        // A new table name takes precedence: the column names are written only when it is empty.
        if (!FNewTableName.isEmpty()) {
            builder.AppendKeyword(QStringLiteral(" RENAME TO "));
            builder.AppendIdentifier(FNewTableName);
        } else {
            builder.AppendKeyword(QStringLiteral(" RENAME ") + column);
            builder.AppendIdentifier(FOldColumnName);
            builder.AppendKeyword(QStringLiteral(" TO "));
            builder.AppendIdentifier(FNewColumnName);
        }
    } else if (FIsAddColumn) {
        if (FColumnDef) {
            builder.AppendKeyword(QStringLiteral(" ADD ") + column);
            builder.Append(FColumnDef->Text());
        }
    } else if (FIsDropColumn) {
        builder.AppendKeyword(QStringLiteral(" DROP ") + column);
        builder.Append(FColumnName);
    } else if (FIsAddConstraint) {
        if (FAddCheckConstraint) {
            builder.AppendKeyword(QStringLiteral(" ADD "));
            builder.Append(FAddCheckConstraint->Text());
        }
    } else if (FIsDropConstraint) {
        builder.AppendKeyword(QStringLiteral(" DROP CONSTRAINT "));
        builder.AppendIdentifier(FConstraintName);
    } else if (FIsSetNotNull || FIsDropNotNull) {
        builder.AppendKeyword(QStringLiteral(" ALTER ") + column);
        builder.AppendIdentifier(FColumnName);
        // SET wins if both flags are set, and only this form takes the conflict clause.
        if (FIsSetNotNull) {
            builder.AppendKeyword(QStringLiteral(" SET NOT NULL"));
            AppendConflictClause(builder, FNotNullConflictClause);
        } else {
            builder.AppendKeyword(QStringLiteral(" DROP NOT NULL"));
        }
    }
    return builder.ToString();
}

} // namespace Tallowin
