// The Options dialog as Tools > Options shows it, over a settings object of its own.
#include "Gallery.h"
#include "objecteditor/TObjectEditor.h"
#include "objecteditor/TObjectEditorHelper.h"
#include "objecteditor/views/TVclHelper.h"
#include "objecteditor/views/TVclObjectEditor.h"
#include "shell/SettingsTestSupport.h"
#include "shell/TFileAssociationViewModel.h"
#include "shell/TTallowinSettings.h"
#include "shell/TTallowinSettingsViewModel.h"
#include "shell/TTypeMappingViewModel.h"
#include "shell/views/TVclThemePropertyEditor.h"
#include "ui/views/TQeltForm.h"

#include <QStringList>

namespace Tallowin::Gallery {

QWidget *CreateOptionsDialog(const QString &page)
{
    RegisterVclObjectEditor(&RegisterThemePropertyEditor);
    RegisterThemePropertyEditor();
    RegisterTallowinSettingsViewModel();
    // The item models of the two list pages, as start-up registers them.
    RegisterTypeMappingViewModel();
    RegisterFileAssociationViewModel();
    Test::RegisterSettingsClasses();
    Test::InstallFakeSecretStore();
    std::unique_ptr<QObject> container = ObjectEditorClass().CreateFormContainer(QStringLiteral("Settings_Editor"));
    auto *form = static_cast<TQeltForm *>(container.release());
    TObjectEditorHelper *helper =
        ObjectEditorClass().MakeObjectView(TTallowinSettings::staticMetaObject, form, nullptr);
    // Made after the build, which empties the form first.
    auto *settings = new TTallowinSettings(form);
    settings->SetShowRecordCounts(true);
    helper->SetSource(settings);
    static_cast<TVclHelper *>(helper)->SetTabIndex(static_cast<int>(helper->Pages().indexOf(page)));
    form->resize(820, 600);
    return form;
}

} // namespace Tallowin::Gallery
