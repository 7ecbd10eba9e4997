// Helpers of the schema-model tests: an announcement recorder and small item factories.
#pragma once

#include "foundation/TNotifyPropertyChanged.h"
#include "schema/SchemaRegistration.h"
#include "schema/TBaseIndexInfo.h"
#include "schema/TSQLiteConstraintInfo.h"
#include "schema/TSQLiteFieldInfo.h"
#include "schema/TSQLiteIndexInfo.h"
#include "schema/TSQLiteTableInfo.h"
#include "schema/TSQLiteTriggerInfo.h"
#include "sql/TSQLiteHelperParser.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace Tallowin::Test {

/// Records the property names an observable announces, in order.
class TAnnouncements : public QObject
{
public:
    // Starts recording at once. The recorder keeps only a reference, so the subject has to outlive
    // it; declaring the recorder after its subject ensures that.
    explicit TAnnouncements(TNotifyPropertyChanged &subject) : FSubject(subject)
    {
        FSubject.AddObserver(this, &TAnnouncements::Changed);
    }
    // Takes the recorder out of the subject's observers, so that no announcement reaches a
    // destroyed object.
    ~TAnnouncements() override { FSubject.RemoveObserver(this, &TAnnouncements::Changed); }

    // Grows by one entry per announcement, repeats included, and is never cleared here. Tests
    // compare the whole list where order matters.
    QStringList Names;
    int Count(const QString &name) const { return int(Names.count(name)); }

private:
    void Changed(QObject *sender, const QString &name)
    {
        Q_UNUSED(sender);
        Names.append(name);
    }

    TNotifyPropertyChanged &FSubject;
};

/// The registrations main makes for the schema model and the statement model's text setters.
inline void RegisterForSchemaTests()
{
    RegisterSQLiteFragmentParser();
    RegisterSchemaClasses();
}

/// Appends a column of that name and declared type.
inline TSQLiteFieldInfo *AddField(TSQLiteTableInfo &table, const QString &name, const QString &type = QString())
{
    auto field = std::make_unique<TSQLiteFieldInfo>();
    field->SetFieldName(name);
    field->SetSQLType(type);
    // Taken before release(), which leaves field null. From then on the list holds the column, and
    // the caller only borrows it.
    TSQLiteFieldInfo *raw = field.get();
    table.Fields()->Add(field.release());
    return raw;
}

/// Appends an index on the named columns (an entry starting with "=" is an expression).
inline TSQLiteIndexInfo *AddIndex(TSQLiteTableInfo &table, const QString &name, const QStringList &columns)
{
    auto index = std::make_unique<TSQLiteIndexInfo>();
    index->SetIndexName(name);
    for (const QString &column : columns) {
        auto field = std::make_unique<TSQLiteIndexFieldInfo>();
        // The sign is a marker of this helper and is cut off: "=lower(a)" becomes the expression
        // lower(a), while "a" is stored as a column name.
        if (column.startsWith(u'='))
            field->SetExpression(column.mid(1));
        else
            field->SetFieldName(column);
        index->IndexFields()->Add(field.release());
    }
    TSQLiteIndexInfo *raw = index.get();
    table.Indexes()->Add(index.release());
    return raw;
}

// Adds an entry to the primary key list only. The column itself is not created here, so a test
// that needs it calls AddField as well.
inline TSQLitePrimaryKeyFieldInfo *AddKeyColumn(TSQLiteTableInfo &table, const QString &name)
{
    auto column = std::make_unique<TSQLitePrimaryKeyFieldInfo>();
    column->SetFieldName(name);
    TSQLitePrimaryKeyFieldInfo *raw = column.get();
    table.PrimaryKeyColumns()->Add(std::move(column));
    return raw;
}

// Stores the key as given. Neither the parent table nor the length of the two column lists is
// checked, so a test may describe a key whose parent does not exist.
inline TSQLiteForeignKeyInfo *AddForeignKey(TSQLiteTableInfo &table, const QStringList &childKey,
                                            const QString &parentTable, const QStringList &parentKey)
{
    auto key = std::make_unique<TSQLiteForeignKeyInfo>();
    key->SetChildKey(childKey);
    key->SetParentTableName(parentTable);
    key->SetParentKey(parentKey);
    TSQLiteForeignKeyInfo *raw = key.get();
    table.ForeignKeys()->Add(std::move(key));
    return raw;
}

// Uses the same column class as an index, but without the "=" form of AddIndex: each entry is
// taken as a name.
inline TSQLiteUniqueConstraintInfo *AddUnique(TSQLiteTableInfo &table, const QStringList &columns)
{
    auto unique = std::make_unique<TSQLiteUniqueConstraintInfo>();
    for (const QString &column : columns) {
        auto field = std::make_unique<TSQLiteIndexFieldInfo>();
        field->SetFieldName(column);
        unique->Fields()->Add(std::move(field));
    }
    TSQLiteUniqueConstraintInfo *raw = unique.get();
    table.UniqueConstraints()->Add(std::move(unique));
    return raw;
}

// The timing, such as AFTER, goes into SetWhenClause, and the event, such as INSERT, into
// SetDatabaseEvent. The column list may be empty, as for a trigger on INSERT.
inline TSQLiteTriggerInfo *AddTrigger(TSQLiteTableInfo &table, const QString &name, const QString &timing,
                                      const QString &event, const QStringList &columns, const QString &body)
{
    auto trigger = std::make_unique<TSQLiteTriggerInfo>();
    trigger->SetTriggerName(name);
    trigger->SetWhenClause(timing);
    trigger->SetDatabaseEvent(event);
    trigger->SetColumns(columns);
    trigger->SetTriggerBody(body);
    TSQLiteTriggerInfo *raw = trigger.get();
    table.Triggers()->Add(trigger.release());
    return raw;
}

} // namespace Tallowin::Test
