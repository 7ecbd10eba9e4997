#include "Gallery.h"
#include "objecteditor/TObjectEditor.h"
#include "objecteditor/TObjectEditorHelper.h"
#include "objecteditor/views/TVclObjectEditor.h"
#include "schema/TDLSQLiteMetadata.h"
#include "shell/TExtensionOptions.h"
#include "shell/TTallowinExtensionsViewModel.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/views/TTallowinExtensionsViewFactory.h"
#include "sqlite/TDLSQLiteDatabaseExt.h"
#include "ui/views/TOpenDialogVcl.h"
#include "ui/views/TQeltForm.h"
#include "ui/views/TQeltPageControl.h"

#include <QTest>
#include <QVBoxLayout>

namespace Tallowin::Gallery {

namespace {

/// The Extensions tab of a main view model of its own, over an in-memory database with the test
/// extension loaded.
class TExtensionsWindow : public QWidget
{
public:
    TExtensionsWindow()
    {
        RegisterExtensionsTab();
        FMain.acFileNewMemoryExecute(nullptr);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *pages = new TQeltPageControl(this);
        layout->addWidget(pages);
        QWidget *container = pages->AddTab(QString());
        TViewModel *tab = FMain.FindTab(TTallowinExtensionsViewModel::staticMetaObject);
        TTallowinExtensionsViewFactory().BindViewModelToView(tab, &FMain, container);
        if (auto *database = qobject_cast<TDLSQLiteDatabaseExt *>(FMain.CurrentMetadata()->Database()))
            database->LoadExtension(QStringLiteral(TALLOWIN_TEST_EXTENSION_FILE),
                                    QStringLiteral("sqlite3_tallowintest_init"));
        resize(900, 560);
    }

private:
    TTallowinMainViewModel FMain;
};

} // namespace

QWidget *CreateExtensionsTabWindow()
{
    auto *window = new TExtensionsWindow;
    // The deferred refresh after the load.
    for (int i = 0; i < 6; ++i)
        QTest::qWait(5);
    return window;
}

QWidget *CreateExtensionOptionsDialog()
{
    RegisterVclObjectEditor();
    RegisterExtensionsTab();
    // The file name's editor asks for the open dialog when it is built.
    RegisterOpenDialogService();
    std::unique_ptr<QObject> container =
        ObjectEditorClass().CreateFormContainer(QStringLiteral("TExtensionOptions_Editor"));
    auto *form = static_cast<TQeltForm *>(container.release());
    TObjectEditorHelper *helper = ObjectEditorClass().MakeObjectView(TExtensionOptions::staticMetaObject, form,
                                                                     std::make_shared<TExtensionOptionsContext>());
    // Made after the build, which empties the form first. As the command gives it: an empty
    // source, then the file and the entry point typed into the buffer, so OK is enabled.
    helper->SetSource(new TExtensionOptions(form));
    if (auto *buffer = qobject_cast<TExtensionOptions *>(helper->Buffer())) {
        buffer->SetFileName(QStringLiteral(TALLOWIN_TEST_EXTENSION_FILE));
        buffer->SetEntryPoint(QStringLiteral("sqlite3_tallowintest_init"));
    }
    return form;
}

} // namespace Tallowin::Gallery
