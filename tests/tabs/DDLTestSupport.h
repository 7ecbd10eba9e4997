// The fixture of the DDL tab's tests: a database file of a table, an index, a trigger, a view and
// an fts5 table, opened through the open-database list, and a counter of announcements.
#pragma once

#include "foundation/TNotifyPropertyChanged.h"
#include "schema/LiveSchemaTestSupport.h"
#include "schema/TMetadataBaseItem.h"
#include "schema/TMetadataList.h"

#include <QStringList>

namespace Tallowin::Test {

inline QString DDLFixtureSchema()
{
    return QStringLiteral("CREATE TABLE customer(id INTEGER PRIMARY KEY, name TEXT NOT NULL, city TEXT);"
                          "CREATE INDEX ix_customer_name ON customer(name);"
                          "CREATE TABLE audit(at TEXT, what TEXT);"
                          "CREATE TRIGGER tr_customer AFTER INSERT ON customer BEGIN "
                          "INSERT INTO audit VALUES (datetime('now'), new.name); END;"
                          "CREATE VIEW v_city AS SELECT city, count(*) AS n FROM customer GROUP BY city;"
                          "CREATE VIRTUAL TABLE notes USING fts5(body);");
}

/// One database of the fixture schema (or of setupSQL) in the open-database list.
struct TDDLFixture
{
    explicit TDDLFixture(const QString &setupSQL = DDLFixtureSchema()) : List(&LoadedDriver())
    {
        const QString fileName = Files.NewFile();
        OpenFileDatabase(fileName, setupSQL);
        QStringList failures;
        Metadata = List.OpenDatabase(fileName, QStringLiteral("fixture"), false, {}, failures);
    }

    TDatabaseFiles Files;
    TMetadataList List;
    TDLSQLiteMetadata *Metadata = nullptr;
};

/// A schema item whose stored text the grammar rejects (the engine keeps texts of its own
/// dialect, which the formatter may not read).
class TUnparsableItem : public TMetadataBaseItem
{
public:
    TUnparsableItem() { RefreshDDL(); }
    QString GetDDL() const override { return Text(); }
    static QString Text() { return QStringLiteral("CREATE VIEW v AS SELECT body FROM doc WHERE ("); }
};

/// Counts the announcements of one property name.
class TAnnouncementCounter : public QObject
{
public:
    TAnnouncementCounter(TNotifyPropertyChanged &source, const QString &name) : FName(name)
    {
        source.AddObserver(this, &TAnnouncementCounter::Changed);
    }
    void Changed(QObject *, const QString &name)
    {
        if (name == FName)
            ++Count;
    }
    int Count = 0;

private:
    QString FName;
};

} // namespace Tallowin::Test
