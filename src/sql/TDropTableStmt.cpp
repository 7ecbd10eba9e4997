/*
 * Builds the text of every DROP statement from the verb given at construction, an optional IF
 * EXISTS and the qualified name.
 */
#include "sql/TDropTableStmt.h"

#include "sql/TSQLBuilder.h"
#include "sql/TSQLBuilder_p.h"

namespace Tallowin {

QString TDropObjectStmt::GetText() const
{
    TSQLBuilder builder;
    builder.AppendKeyword(FVerb);
    if (FIfExists)
        builder.AppendKeyword(QStringLiteral("IF EXISTS "));
    SQLWriter::AppendQualified(builder, FDatabaseName, FObjectName);
    return builder.ToString();
}

} // namespace Tallowin
