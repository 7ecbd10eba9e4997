#include "Gallery.h"
#include "datasets/TDLMemDataSet.h"
#include "shell/views/TfrmExtensionCatalog.h"

#include <QTimer>

namespace Tallowin::Gallery {

QWidget *CreateExtensionCatalogWindow()
{
    // The window reads the shipped catalogue (copied beside the gallery) when it shows; then the
    // second entry is selected, so that its details show.
    auto *form = new TfrmExtensionCatalog;
    QTimer::singleShot(0, form, [form] { form->DataSet()->Next(); });
    return form;
}

} // namespace Tallowin::Gallery
