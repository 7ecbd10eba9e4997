// A data grid offscreen over a table of an SQLite file, for the grid tests.
#pragma once

#include "GridTestTables.h"
#include "datasets/TDLTable.h"
#include "platform/dataaccess/TDataSource.h"
#include "ui/TDataSetTableModel.h"
#include "ui/views/TQeltDBGrid.h"

#include <QTest>

namespace Tallowin::Test {

/// A grid over a table of a file database, shown offscreen.
struct TGridFixture
{
    explicit TGridFixture(const QString &setupSQL, const QString &tableName = QStringLiteral("t"),
                          QSize size = QSize(800, 400))
        : File(setupSQL, tableName), Table(File.Table())
    {
        Source.SetDataSet(&Table);
        Grid.resize(size);
        Grid.SetDataSource(&Source);
        Grid.show();
        QVERIFY2(QTest::qWaitForWindowExposed(&Grid), "not shown");
        Grid.ProcessMessageLoop();
    }
    int Column(const char *name) { return Grid.Model()->FieldColumn(Table.FieldByName(QString::fromLatin1(name))); }
    QModelIndex Index(int row, const char *name) { return Grid.Model()->index(row, Column(name)); }

    TGridTestTable File;
    TDLTable &Table;
    TDataSource Source;
    TQeltDBGrid Grid;
};

} // namespace Tallowin::Test
