// The gallery's windows: each function builds one window with sample content; the caller shows
// it and saves it as an image.
#pragma once

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace Tallowin::Gallery {

struct TGalleryWindow
{
    QString FileName;
    std::function<QWidget *()> Create;
};

/// A form holding every control wrapper.
QWidget *CreateControlWrappersWindow();

/// Data grids over a sample table, with cell selection and an editor open, and deep in a
/// 10,000,000-row table.
QWidget *CreateDataGridWindow();
QWidget *CreateDataGridCellSelectWindow();
QWidget *CreateDeepDataGridWindow();

} // namespace Tallowin::Gallery
