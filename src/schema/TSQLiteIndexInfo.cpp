/*
 * Makes an index hold SQLite index columns, which may carry an expression in place of a name, and
 * builds the text that shows them.
 */
#include "schema/TSQLiteIndexInfo.h"

#include "sql/SQLQuoting.h"

namespace Tallowin {

TSQLiteIndexInfo::TSQLiteIndexInfo(QObject *parent) : TBaseIndexInfo(parent)
{
    IndexFields()->SetItemClass(&TSQLiteIndexFieldInfo::staticMetaObject);
}

QString TSQLiteIndexInfo::IndexFieldsDisplay() const
{
    QStringList parts;
    for (const TBaseIndexFieldInfo *field : *IndexFields()) {
        const auto *column = qobject_cast<const TSQLiteIndexFieldInfo *>(field);
        // The expression goes out as it is, because quoting it would turn it into an identifier.
        if (field->FieldName().isEmpty() && column)
            parts.append(column->Expression());
        else
            parts.append(QuoteIdentifierIfNeeded(field->FieldName()));
    }
    return parts.join(QStringLiteral(", "));
}

std::unique_ptr<TBaseIndexFieldInfo> TSQLiteIndexInfo::CreateIndexFieldInfo() const
{
    return std::make_unique<TSQLiteIndexFieldInfo>();
}

} // namespace Tallowin
