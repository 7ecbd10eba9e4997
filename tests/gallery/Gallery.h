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

} // namespace Tallowin::Gallery
