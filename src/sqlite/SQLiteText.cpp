#include "sqlite/SQLiteText.h"

#include "sqlite/TSQLite3Driver.h"

namespace Tallowin {

QString ColumnText16(const TSQLite3Driver &driver, sqlite3_stmt *statement, int column)
{
    const void *text = driver.sqlite3_column_text16(statement, column);
    if (text == nullptr)
        return {};
    return QString(reinterpret_cast<const QChar *>(text), driver.sqlite3_column_bytes16(statement, column) / 2);
}

} // namespace Tallowin
