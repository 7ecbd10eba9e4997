// Tables on SQLite files for the grid tests, kept apart from the widget code: the connection's
// headers and the event properties of the widgets do not meet in one file.
#pragma once

#include <QString>
#include <QVariantList>

#include <memory>

namespace Tallowin {
class TDLTable;
}

namespace Tallowin::Test {

/// A file database built from setupSQL and a table of it (keyset paging on), opened.
class TGridTestTable
{
public:
    TGridTestTable(const QString &setupSQL, const QString &tableName);
    ~TGridTestTable();

    TDLTable &Table();
    /// Runs SQL on the connection (values bound to its parameters).
    void Execute(const QString &sql, const QVariantList &values = QVariantList());
    /// The first column of the first row as text.
    QString Value(const QString &sql);

private:
    struct TData;
    std::unique_ptr<TData> FData;
};

} // namespace Tallowin::Test
