// What a grid shows, read as a user reads it: the captions of its visible columns.
#pragma once

#include "ui/views/TQeltDBGrid.h"

#include <QAbstractItemModel>
#include <QStringList>
#include <QTableView>

namespace Tallowin::Test {

/// The captions of the grid's visible columns, left to right.
inline QStringList Captions(TQeltDBGrid *grid)
{
    QStringList captions;
    QAbstractItemModel *model = grid->View()->model();
    for (int column = 0; model && column < model->columnCount(); ++column)
        if (!grid->View()->isColumnHidden(column))
            captions.append(model->headerData(column, Qt::Horizontal).toString());
    return captions;
}

} // namespace Tallowin::Test
