/*
 * Builds windows with a single tab, holding either the DDL view or the database properties view,
 * over the demo database. TTabWindow sets the palette, opens the database and has the factory bind
 * the view model to a new page. The palette belongs to the whole application, so a dark window
 * changes it for every widget until the window is destroyed.
 */
#include "Gallery.h"
#include "maintenance/TDbPropertiesItems.h"
#include "maintenance/TTallowinDbPropertiesViewModel.h"
#include "objecteditor/TObjectEditor.h"
#include "schema/TMetadataList.h"
#include "shell/TTallowinMainViewModel.h"
#include "tabs/TTallowinDDLViewModel.h"
#include "tabs/views/TTallowinDDLView.h"
#include "tabs/views/TTallowinDDLViewFactory.h"
#include "tabs/views/TTallowinDbPropertiesView.h"
#include "tabs/views/TTallowinDbPropertiesViewFactory.h"
#include "ui/TQeltSyntaxHighlighterList.h"
#include "ui/views/TQeltPageControl.h"

#include <QApplication>
#include <QPalette>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace Tallowin::Gallery {

namespace {

/// The main window's tab strip with one fixed tab over the demo database, in the light or the
/// dark palette.
class TTabWindow : public QWidget
{
public:
    // Takes ownership of tab. The factory is used only inside this constructor, so a temporary
    // will do.
    TTabWindow(TViewModel *tab, const TViewFactory &factory, int width, bool dark) : FTab(tab)
    {
        // Fills the global list only when it is empty, so later windows keep what is there.
        if (GlobalHighlighters().Count() == 0)
            ResetDefaultHighlighters(GlobalHighlighters());
        // Saved before the dark palette replaces it, and set before any view is created.
        FOriginal = QApplication::palette();
        if (dark)
            QApplication::setPalette(DarkGalleryPalette(FOriginal));
        FRestore = dark;
        QStringList failures;
        FMain.MetadataList()->OpenDatabase(QStringLiteral(TALLOWIN_DEMO_DATABASE_FILE), QStringLiteral("dbdemos"), true,
                                           {}, failures);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *pages = new TQeltPageControl(this);
        layout->addWidget(pages);
        QWidget *container = pages->AddTab(QString());
        factory.BindViewModelToView(FTab.get(), &FMain, container);
        resize(width, 560);
    }
    ~TTabWindow() override
    {
        // The view model goes while FMain and the views still exist, and before the palette change
        // reaches the widgets.
        FTab.reset();
        if (FRestore)
            QApplication::setPalette(FOriginal);
    }

    TTallowinMainViewModel FMain;

private:
    std::unique_ptr<TViewModel> FTab;
    QPalette FOriginal;
    bool FRestore = false;
};

} // namespace

QWidget *CreateDDLTabWindow(bool formatted, bool dark)
{
    auto *model = new TTallowinDDLViewModel;
    auto *window = new TTabWindow(model, TTallowinDDLViewFactory(), 900, dark);
    TMetadataList &databases = *window->FMain.MetadataList();
    // Null when no database is current; selecting the item is then skipped.
    if (TDLSQLiteMetadata *demo = databases.CurrentMetadata())
        databases.SetCurrentItem(demo);
    window->findChild<TTallowinDDLView *>()->SetShowFormatted(formatted);
    // Set on the view and on the model, so both hold the same state. The model belongs to the
    // window by now, and this pointer is only borrowed.
    model->SetShowFormatted(formatted);
    return window;
}

QWidget *CreateDbPropertiesTabWindow(int width, bool dark)
{
    // Both registrations come before the view model is created. The loop at the end then gives
    // timers at least 30 ms in six short waits.
    RegisterPropertyKinds();
    RegisterDbPropertiesViewModels();
    auto *window = new TTabWindow(new TTallowinDbPropertiesViewModel, TTallowinDbPropertiesViewFactory(), width, dark);
    // The delayed reloads of the lists.
    for (int i = 0; i < 6; ++i)
        QTest::qWait(5);
    return window;
}

} // namespace Tallowin::Gallery
