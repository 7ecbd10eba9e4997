// The gallery's data grids: a table holding NULLs, a picture, a long text, a link and a text in an
// INTEGER column; the same with cell selection and an editor open; a 10,000,000-row table
// scrolled to row 5,000,000.
#include "Gallery.h"
#include "GridGalleryData.h"
#include "datasets/TDLTable.h"
#include "ui/TDataSetTableModel.h"
#include "ui/views/TQeltDBGrid.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

namespace Tallowin::Gallery {

namespace {

// Draws a 48 by 32 image and encodes it as PNG in memory: the buffer writes straight into bytes,
// which the sample table then takes as a blob value.
QByteArray SamplePicture()
{
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(QColor(70, 130, 180));
    QPainter painter(&image);
    painter.setBrush(QColor(250, 200, 60));
    painter.drawEllipse(QRect(14, 6, 20, 20));
    // The painter must be finished before the image is saved, so that all drawing has reached it.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// A grid filling the window, over the table.
TQeltDBGrid *AddGrid(QWidget *window, TGalleryTable *data)
{
    auto *grid = new TQeltDBGrid(window);
    grid->SetDataSource(&data->Source());
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(grid);
    return grid;
}

struct TGridWindow
{
    QWidget *Window;
    TQeltDBGrid *Grid;
    TGalleryTable *Data;
};

TGridWindow MakeSampleGrid()
{
    auto *window = new QWidget;
    window->resize(900, 320);
    // The %1 in the second record becomes 300 x characters. That record's 'twelve' stays text
    // because SQLite's INTEGER affinity converts only text that looks like a number. The photos go
    // in through the update statement, whose one parameter gives records 1 and 3 the same PNG
    // bytes.
    auto *data = new TGalleryTable(
        window,
        QStringLiteral("create table customers(id integer primary key, name text, visits integer, photo blob,"
                       " site text, notes text);"
                       "insert into customers values(1, 'Ann Lee', 12, null, 'https://example.org/ann', 'short note');"
                       "insert into customers values(2, null, 'twelve', null, null, '%1');"
                       "insert into customers values(3, 'Cy Brown', 7, null, 'mailto:cy@example.org', null);"
                       "insert into customers values(4, 'Dee', null, null, 'plain text', 'line one');")
            .arg(QString(300, QLatin1Char('x'))),
        QStringLiteral("customers"), QStringLiteral("update customers set photo = ? where id in (1, 3)"),
        QVariantList{SamplePicture()});
    TQeltDBGrid *grid = AddGrid(window, data);
    grid->SetShowHyperlinks(true);
    grid->ProcessMessageLoop();
    return {window, grid, data};
}

} // namespace

QWidget *CreateDataGridWindow()
{
    return MakeSampleGrid().Window;
}

QWidget *CreateDataGridCellSelectWindow()
{
    TGridWindow sample = MakeSampleGrid();
    sample.Grid->SetCellSelect(true);
    TDataSetTableModel *model = sample.Grid->Model();
    // Shown and laid out first: a layout clears the selection.
    sample.Window->show();
    QTest::qWait(200);
    sample.Grid->ProcessMessageLoop();
    // Rows 0 to 1 and columns 1 to 2 make a block of four selected cells.
    sample.Grid->View()->selectionModel()->select(QItemSelection(model->index(0, 1), model->index(1, 2)),
                                                  QItemSelectionModel::ClearAndSelect);
    // This cell lies outside the block. NoUpdate below makes it current without touching the
    // selection, so the block stays selected beside the open editor.
    const QModelIndex cell = model->index(2, 1);
    // The immediate editor opens as the cell becomes current.
    sample.Grid->View()->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
    // If no editor is found, the window is returned without one. It is activated first because
    // keyboard focus only takes effect in the active window.
    if (auto *editor = sample.Grid->View()->findChild<QLineEdit *>()) {
        editor->activateWindow();
        editor->setFocus();
        editor->selectAll();
    }
    return sample.Window;
}

QWidget *CreateDeepDataGridWindow()
{
    auto *window = new QWidget;
    window->resize(900, 320);
    // The recursive query counts n from 1 to 10,000,000, so record 5,000,000 gets a = 0, b = 'row
    // 5000000' and c = 2500000.0. Turning off the journal and synchronous writes spares the bulk
    // insert their cost, at the price of rollback.
    auto *data = new TGalleryTable(
        window,
        QStringLiteral("pragma journal_mode = off; pragma synchronous = off;"
                       "create table t(id integer primary key, a integer, b text, c real);"
                       "with recursive r(n) as (select 1 union all select n + 1 from r where n < 10000000) "
                       "insert into t select n, n % 1000, 'row ' || n, n * 0.5 from r;"),
        QStringLiteral("t"));
    TQeltDBGrid *grid = AddGrid(window, data);
    window->show();
    grid->ProcessMessageLoop();
    // Polls up to 600 times at 50 ms, about 30 seconds, and stops as soon as the count is
    // complete; qWait runs the event loop meanwhile. After a timeout the code still goes on to
    // GoToRecord.
    for (int i = 0; i < 600 && grid->Model()->RecordCount() < 10000000; ++i)
        QTest::qWait(50);      // the background count
    grid->GoToRecord(4999999); // row 5,000,000
    return window;
}

} // namespace Tallowin::Gallery
