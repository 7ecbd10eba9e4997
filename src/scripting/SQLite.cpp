/*
 * Fits the connection and query classes to scripts: default settings for a new database, checked
 * field indexes, a typed connection and SQL passed as one text.
 */
#include "scripting/SQLite.h"

#include "platform/dataaccess/TDataAccessTypes.h"
#include "platform/dataaccess/TField.h"

#include <QRegularExpression>

namespace Tallowin {

void TSQLiteDatabase::CreateDatabase()
{
    CreateDatabase(0, 1024, QStringLiteral("UTF-8"), QByteArray());
}

TField *TSQLiteQuery::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError(QStringLiteral("Field index out of range (%1)").arg(index));
    return Field(index);
}

TSQLiteDatabase *TSQLiteQuery::Database() const
{
    Tallowin::TDLSQLiteDatabase *database = TDLSQLiteQuery::Database();
    if (!database)
        return nullptr;
    auto *scriptDatabase = qobject_cast<TSQLiteDatabase *>(database);
    // A missing connection has already returned null above, so a null cast here can only mean a
    // connection of another class.
    if (!scriptDatabase)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return scriptDatabase;
}

void TSQLiteQuery::SetSQL(const QString &value)
{
    // CR LF comes first so the pair counts as one break; with CR tried before it, "a\r\nb" would
    // gain an empty line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = value.split(lineBreak);
    // A text ending in a line break has no empty last line, as a list of lines reads it.
    if (!lines.isEmpty() && lines.last().isEmpty() && value.size() > 0)
        lines.removeLast();
    TDLSQLiteQuery::SetSQL(lines);
}

TSQLiteDriver &SQLiteDriver()
{
    static TSQLiteDriver driver;
    return driver;
}

} // namespace Tallowin
