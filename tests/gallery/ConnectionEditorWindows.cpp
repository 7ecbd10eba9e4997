/*
 * Two factories show the same sample PostgreSQL connection string: the editor receives it through
 * Load after construction, the builder through its constructor.
 */
#include "Gallery.h"
#include "transfer/views/TfrmConnEdit.h"

#include <QWidget>

namespace Tallowin::Gallery {

namespace {

const QString SampleConnectionString =
    QStringLiteral("DRIVER={PostgreSQL Unicode};Servername=/run/postgresql;Port=5432;Database=sales;Username=clerk");

} // namespace

QWidget *CreateConnectionEditorWindow()
{
    auto *form = new TfrmConnEdit();
    form->Load(SampleConnectionString);
    return form;
}

QWidget *CreateDataSourceBuilderWindow()
{
    return new TfrmDataSourceBuilder(SampleConnectionString);
}

} // namespace Tallowin::Gallery
