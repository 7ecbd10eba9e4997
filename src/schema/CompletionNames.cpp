/*
 * Fills the lists of names that SQL completion offers, from the schema model where it has them and
 * from the connection otherwise. Object names come from the cached DDL items: ModelNames filters
 * them by kind, writes them as SQL would need them and sorts them within each schema. Column names
 * come from the model's table or view, with a prepared statement as the fallback. The remaining
 * lists are passed on from the database object or its library catalogue. The functions keep no
 * state, and the metadata must have a database, as its pointer is used unchecked.
 */
#include "schema/CompletionNames.h"

#include "schema/TBaseTableInfo.h"
#include "schema/TBaseViewInfo.h"
#include "schema/TDDLCache.h"
#include "schema/TDLSQLiteMetadata.h"
#include "sql/SQLQuoting.h"
#include "sqlite/TDLSQLiteDatabase.h"

#include <algorithm>

namespace Tallowin {

namespace {

// An empty schema counts as main, so both spellings lead to the same cache entry and to
// unqualified names.
bool IsMain(const QString &schema)
{
    return schema.isEmpty() || SameIdentifier(schema, QStringLiteral("main"));
}

// SQLite reserves the prefix "sqlite_" for its own objects, such as sqlite_sequence or the
// sqlite_autoindex_ indexes behind UNIQUE constraints.
bool IsSystemName(const QString &name)
{
    return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

// As the connection writes a name of a schema: bare in main, qualified elsewhere, each part
// quoted where needed.
QString QualifiedName(const QString &schema, const QString &name)
{
    return QuoteObjectNameIfNeeded(IsMain(schema) ? QString() : schema, name);
}

// Folds case first and then compares by the user's locale. The texts are compared as they will be
// shown, with any quotes in them.
bool LessIgnoringCase(const QString &a, const QString &b)
{
    return QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded()) < 0;
}

bool DequotedLess(const QString &a, const QString &b)
{
    return CompareDequotedNames(a, b) < 0;
}

bool IsKind(const TDDLItem &item, TCompletionObjectKind kind)
{
    switch (kind) {
    case TCompletionObjectKind::Table:
        return item.IsTable();
    case TCompletionObjectKind::View:
        return item.IsView();
    case TCompletionObjectKind::Index:
        return item.ItemType().compare(QLatin1String("index"), Qt::CaseInsensitive) == 0;
    case TCompletionObjectKind::Trigger:
        return item.ItemType().compare(QLatin1String("trigger"), Qt::CaseInsensitive) == 0;
    }
    return false;
}

// The names of one kind, schema by schema in the connection's order, each schema's names in the
// order the connection's name query gives them.
void ModelNames(const TDLSQLiteMetadata &metadata, const QStringList &schemas, TCompletionObjectKind kind,
                QStringList &values)
{
    const TDDLInternalCache &cache = metadata.DDLCache().Current();
    for (const QString &schema : schemas) {
        // The cache is asked for main by the empty name. A schema that the connection lists but
        // the cache does not hold adds no names.
        const TDatabaseDDL *ddl = cache.FindSchema(IsMain(schema) ? QString() : schema);
        if (!ddl)
            continue;
        QStringList names;
        QStringList virtualNames;
        for (const std::unique_ptr<TDDLItem> &item : ddl->AllItems()) {
            if (!IsKind(*item, kind))
                continue;
            // Only tables and indexes are filtered by the reserved prefix; views and triggers are
            // taken as they are.
            if ((kind == TCompletionObjectKind::Table || kind == TCompletionObjectKind::Index) &&
                IsSystemName(item->Name()))
                continue;
            if (kind == TCompletionObjectKind::Table && item->IsShadow())
                continue;
            // Virtual tables come after the others.
            (kind == TCompletionObjectKind::Table && item->IsVirtual() ? virtualNames : names)
                .append(QualifiedName(schema, item->Name()));
        }
        // The order depends on the kind: tables and indexes compare the written text, views and
        // triggers the names without quotes. The names are already qualified here, but a pass
        // covers one schema, so the qualifier does not affect which name comes first.
        const auto less = kind == TCompletionObjectKind::Table || kind == TCompletionObjectKind::Index
                              ? &LessIgnoringCase
                              : &DequotedLess;
        std::sort(names.begin(), names.end(), less);
        std::sort(virtualNames.begin(), virtualNames.end(), less);
        // Appends and never clears, so the groups of earlier schemas and whatever the caller had
        // in the list stay in front.
        values << names << virtualNames;
    }
}

} // namespace

void CompletionDatabaseNames(TDLSQLiteMetadata &metadata, QStringList &values)
{
    metadata.Database()->GetDatabaseNames(values);
}

void CompletionSavepointNames(TDLSQLiteMetadata &metadata, QStringList &values)
{
    values.clear();
    const TDLSQLiteDatabase &database = *metadata.Database();
    for (int i = 0; i < database.GetSavepointCount(); ++i)
        values.append(database.GetSavepoint(i));
}

void CompletionCollationNames(TDLSQLiteMetadata &metadata, QStringList &values)
{
    metadata.Database()->LibraryCatalog().GetCollationNames(QString(), values);
}

void CompletionFunctionNames(TDLSQLiteMetadata &metadata, QStringList &values)
{
    metadata.Database()->LibraryCatalog().GetFunctionNames(QString(), values);
}

void CompletionPragmaNames(TDLSQLiteMetadata &metadata, QStringList &values)
{
    metadata.Database()->LibraryCatalog().GetPragmaNames(QString(), values);
}

void CompletionObjectNames(TDLSQLiteMetadata &metadata, TCompletionObjectKind kind, QStringList &values)
{
    // The schema names go to a list of their own, so that they do not end up among the object
    // names in values.
    QStringList schemas;
    metadata.Database()->GetDatabaseNames(schemas);
    ModelNames(metadata, schemas, kind, values);
}

void CompletionFieldNames(TDLSQLiteMetadata &metadata, const QString &tableName, QStringList &fieldNames)
{
    // The columns "select * from" the table or view gives, as the model holds them.
    const TBaseFieldInfoList *fields = nullptr;
    // A table is looked for before a view, and the view lookup runs only when no table was found.
    if (const TBaseTableInfo *table = metadata.FindTable(tableName))
        fields = table->Fields();
    else if (const TBaseViewInfo *view = metadata.FindView(tableName))
        fields = view->Fields();
    // A table or view that the model knows but holds no columns for counts as not answered and
    // goes on to the statement below. The list is cleared only once the model has columns to put
    // in it.
    if (fields && fields->Count() > 0) {
        fieldNames.clear();
        for (int i = 0; i < fields->Count(); ++i)
            fieldNames.append(fields->Items(i)->FieldName().Value);
        return;
    }
    // Virtual tables (their hidden columns left out) and names the model does not hold: the
    // statement is prepared, never stepped.
    metadata.Database()->SchemaQueries().GetFieldNamesFromSQL(QStringLiteral("select * from ") + tableName, fieldNames);
}

} // namespace Tallowin
