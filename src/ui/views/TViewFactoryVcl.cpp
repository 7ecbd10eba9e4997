/*
 * Creates the form that holds a view and sets it up by the class of its view model, which decides
 * its role in the application and its title bar buttons.
 */
#include "ui/views/TViewFactoryVcl.h"

#include "foundation/TRtti.h"
#include "ui/TViewModel.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TViewForm.h"

#include <QCoreApplication>

namespace Tallowin {

QObject *TViewFactoryVcl::CreateViewContainer(TViewModel *viewModel) const
{
    const QMetaObject &viewModelClass = *viewModel->metaObject();
    auto *form = new TViewForm;
    // A splash form is neither offered as main form nor tied to the application's quit.
    if (!TViewModel::IsSplashScreen(viewModelClass)) {
        // An application form: the first becomes the main form; all are freed when the
        // application quits.
        SetApplicationMainForm(form);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, form, &QObject::deleteLater);
    }
    if (!TViewModel::IsMainViewModel(viewModelClass)) {
        // This replaces all window flags; CustomizeWindowHint turns off the default title bar, so
        // only the listed parts appear.
        form->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                             Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    }
    form->SetPersistPlacement(true);
    form->setObjectName(ClassNameOf(viewModelClass));
    return form;
}

} // namespace Tallowin
