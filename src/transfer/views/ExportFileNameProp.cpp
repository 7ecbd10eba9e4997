/*
 * Supplies the rows and the closing check shared by export option dialogs. The check finds the
 * file name through Qt's meta-object by property name, so it works for any QObject that publishes
 * a QString FileName and needs no common base class.
 */
#include "transfer/views/ExportFileNameProp.h"

#include "objecteditor/TFileNameProperty.h"
#include "objecteditor/TObjectViewModel.h"
#include "objecteditor/TStringProperty.h"
#include "ui/Localization.h"

#include <QMetaProperty>

namespace Tallowin {

void TExportFileNameContext::Validate(QObject *source, QStringList &errors)
{
    // The base class adds its errors first, even for a null source; the file name error joins the
    // same list.
    TObjectEditorContext::Validate(source, errors);
    if (!source)
        return;
    // An object without such a property, or with one of another type, passes without an error.
    const QMetaObject *meta = source->metaObject();
    const int index = meta->indexOfProperty("FileName");
    if (index < 0 || meta->property(index).metaType() != QMetaType::fromType<QString>())
        return;
    if (meta->property(index).read(source).toString().isEmpty())
        errors.append(Localize(QStringLiteral("A file name is required")));
}

std::shared_ptr<IObjectEditorContext> CreateExportFileNameContext()
{
    auto context = std::make_shared<TExportFileNameContext>();
    context->SetAcceptSameValue(true);
    return context;
}

void AddExportSourceProperty(TObjectViewModel &viewModel)
{
    // The options are one comma-separated string, with the translated label placed inside it.
    viewModel.Add<TStringProperty>(QStringLiteral("Source"), QStringLiteral("Label=") +
                                                                 Localize(QStringLiteral("Source")) +
                                                                 QStringLiteral(",ReadOnly=True"));
}

void AddExportFileNameProperty(TObjectViewModel &viewModel, const QString &title, const QString &defaultExt,
                               const QString &filter, const QString &initialDir)
{
    auto *row = viewModel.Add<TFileNameProperty>(QStringLiteral("FileName"),
                                                 QStringLiteral("Label=") + Localize(QStringLiteral("File Name")));
    row->Title = title;
    row->DefaultExt = defaultExt;
    row->Filter = filter;
    row->InitialDir = initialDir;
    row->IsSaveDialog = true;
    // Adds the flag to the options the row already has instead of replacing them.
    row->Options |= TOpenOption::ofOverwritePrompt;
}

} // namespace Tallowin
