#include "shell/views/TTallowinExtensionsViewFactory.h"

#include "foundation/TServices.h"
#include "platform/dataaccess/TDataSource.h"
#include "shell/TSQLiteExtensionInfoViewModel.h"
#include "shell/TTallowinExtensionsViewModel.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/views/TTallowinExtensionsView.h"
#include "ui/TPropertyBinding.h"
#include "ui/TQeltActionList.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TQeltBarManager.h"

#include <QMainWindow>

#include <mutex>

namespace Tallowin {

namespace {

// The main form itself, or the main window inside it.
QMainWindow *MainWindowOf(QWidget *mainForm)
{
    if (!mainForm)
        return nullptr;
    if (auto *window = qobject_cast<QMainWindow *>(mainForm))
        return window;
    return mainForm->findChild<QMainWindow *>();
}

} // namespace

const QMetaObject &TTallowinExtensionsViewFactory::ViewModelClass() const
{
    return TTallowinExtensionsViewModel::staticMetaObject;
}

void TTallowinExtensionsViewFactory::BindViewModelToView(TViewModel *viewModel, TViewModel *mainViewModel,
                                                         QObject *view) const
{
    auto *container = qobject_cast<QWidget *>(view);
    auto *model = qobject_cast<TTallowinExtensionsViewModel *>(viewModel);
    if (!container || !model)
        return;
    TPropertyBinding &properties = PropertyBinder();
    properties.Add(model, QStringLiteral("Title"), container, QStringLiteral("Caption"));
    auto *extensionsView = new TTallowinExtensionsView(container);
    properties.Add(extensionsView, QStringLiteral("Selected"), model, QStringLiteral("Selected"),
                   QStringLiteral("OnSelectedChange"));
    properties.Add(model, QStringLiteral("Selected"), extensionsView, QStringLiteral("Selected"));
    // The datasets belong to the view model for its whole life.
    extensionsView->ExtensionsDataSource()->SetDataSet(model->ExtensionsDataSet());
    extensionsView->FunctionsDataSource()->SetDataSet(model->FunctionsDataSet());
    extensionsView->CollationsDataSource()->SetDataSet(model->CollationsDataSet());
    auto *main = qobject_cast<TTallowinMainViewModel *>(mainViewModel);
    if (!main)
        return;
    properties.Add(model, QStringLiteral("CurrentExtension"), main, QStringLiteral("CurrentExtension"));
    // The open-database list's current database, as the main view model publishes it.
    properties.Add(main, QStringLiteral("CurrentMetadata"), model, QStringLiteral("Metadata"));
    // The menu's items follow the commands through the main window's bar manager; without a main
    // window (a tab shown on its own) the popup stays empty.
    if (QMainWindow *window = MainWindowOf(UxGuide().GetMainForm());
        window && main->Actions() && main->ExtensionPopupMenu())
        FillPopupMenu(*main->Actions(), *main->ExtensionPopupMenu(), extensionsView->ExtensionPopupMenu(), window);
}

void RegisterExtensionsTab()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterExtensionViewModels();
        // The popup's font follows the menu font setting through this converter.
        RegisterFontPropertyConverter();
        TViewFactory::RegisterViewFactoryClass<TTallowinExtensionsViewFactory>();
    });
}

} // namespace Tallowin
