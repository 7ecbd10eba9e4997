// The object-list property editor as a designer page shows it: a list of columns with the Move
// and Copy buttons and its context menu open.
#include "Gallery.h"
#include "foundation/TNotifyPropertyChanged.h"
#include "foundation/TQeltObjectList.h"
#include "objecteditor/TBaseObjectDataSet.h"
#include "objecteditor/TObjectEditorContext.h"
#include "objecteditor/TObjectEditorHelper.h"
#include "objecteditor/TPickListProperty.h"
#include "objecteditor/views/TVclObjectEditor.h"
#include "objecteditor/views/TVclObjectListPropertyEditor.h"
#include "platform/dataaccess/TDataSet.h"
#include "support/TestPropertyMacro.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QWidget>

namespace Tallowin::Gallery {

namespace {

// One row of the list; the four properties are the columns that TGalleryTableContext describes by
// name.
class TGalleryColumn : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString DeclaredType READ DeclaredType WRITE SetDeclaredType)
    Q_PROPERTY(bool NotNull READ NotNull WRITE SetNotNull)
    Q_PROPERTY(QString DefaultValue READ DefaultValue WRITE SetDefaultValue)
public:
    // Lets a column be created from its meta-object, with no values given.
    Q_INVOKABLE explicit TGalleryColumn(QObject *parent = nullptr) : TNotifyPropertyChanged(parent) {}
    // Takes no parent, because the columns made with it are handed to the list's Add in a
    // unique_ptr.
    TGalleryColumn(const QString &name, const QString &type, bool notNull, const QString &defaultValue)
        : FName(name), FDeclaredType(type), FNotNull(notNull), FDefaultValue(defaultValue)
    {}

    TALLOWIN_TEST_PROPERTY(QString, Name)
    TALLOWIN_TEST_PROPERTY(QString, DeclaredType)
    TALLOWIN_TEST_PROPERTY(bool, NotNull)
    TALLOWIN_TEST_PROPERTY(QString, DefaultValue)

private:
    QString FName;
    QString FDeclaredType;
    bool FNotNull = false;
    QString FDefaultValue;
};

// moc does not handle class templates, so a plain subclass carries Q_OBJECT and gives the list a
// meta-object of its own.
class TGalleryColumnList : public TQeltObjectList<TGalleryColumn>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TGalleryColumnList(QObject *parent = nullptr) : TQeltObjectList(parent) {}
};

// Shares its name with the class in GridGalleryData.h. The unnamed namespace keeps the two apart
// for the linker, but including that header here would make the name ambiguous.
class TGalleryTable : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(TGalleryColumnList *Columns READ Columns WRITE SetColumns)
public:
    Q_INVOKABLE explicit TGalleryTable(QObject *parent = nullptr)
        : TNotifyPropertyChanged(parent), FColumns(new TGalleryColumnList(this))
    {}
    TGalleryColumnList *Columns() const { return FColumns; }
    // Copies the contents into the existing list, so pointers handed out by Columns stay valid.
    // Null and the list itself are ignored.
    void SetColumns(TGalleryColumnList *value)
    {
        if (value && value != FColumns)
            FColumns->CopyProperties(*value);
    }

private:
    // Owned as a QObject child of the table, so there is no delete here.
    TGalleryColumnList *FColumns;
};

// Serves two classes with one context: the table, shown as nothing but its list, and the column
// objects inside that list.
class TGalleryTableContext : public TObjectEditorContext
{
public:
    std::unique_ptr<TObjectViewModel> CreateViewModel(const QMetaObject &sourceClass) override
    {
        auto model = std::make_unique<TObjectViewModel>();
        // Compares the addresses of the meta-objects, so just the exact class matches. Any other
        // class, a subclass of the table included, gets the column model below.
        if (&sourceClass == &TGalleryTable::staticMetaObject) {
            model->SetShowOkButton(false);
            model->SetShowCancelButton(false);
            model->SetShowApplyButton(false);
            // The table has a single property, and AlignToClient asks for the list to take the
            // whole panel.
            model->Add<TProperty>(QStringLiteral("Columns"),
                                  QStringLiteral("Label=Columns,AlignToClient=True,Sortable=True,AllowCopyPaste=True"));
            return model;
        }
        // Each property carries two texts: Label for a single editor and ColumnTitle for the
        // list's grid. They differ for DefaultValue only in that both are shortened to Default.
        model->Add<TProperty>(QStringLiteral("Name"), QStringLiteral("Label=Name,ColumnTitle=Name"));
        auto *type = model->Add<TPickListProperty>(QStringLiteral("DeclaredType"),
                                                   QStringLiteral("Label=Type,ColumnTitle=Type"));
        type->SetEditorType(TPickListProperty::TPickListEditorType::plDropDown);
        type->SetItems(
            {QStringLiteral("INTEGER"), QStringLiteral("TEXT"), QStringLiteral("REAL"), QStringLiteral("BLOB")});
        model->Add<TProperty>(QStringLiteral("NotNull"), QStringLiteral("Label=Not null,ColumnTitle=Not null"));
        model->Add<TProperty>(QStringLiteral("DefaultValue"), QStringLiteral("Label=Default,ColumnTitle=Default"));
        return model;
    }
};

} // namespace

// The window has to be on screen before the menu can open at a real position, so this function
// shows it, waits, opens the menu, takes its picture and lays that picture over the list. The
// result is returned already visible.
QWidget *CreateObjectListWindow()
{
    RegisterVclObjectEditor();
    auto *window = new QWidget;
    window->setWindowTitle(QStringLiteral("Table designer"));
    // A window with a bar manager, as the main window is: the list gets its context menu.
    auto *barManager = new QObject(window);
    // A bare QObject with nothing but this name takes the place of a real bar manager.
    barManager->setObjectName(QStringLiteral("BarManager"));
    auto *panel = new QWidget(window);
    auto *table = new TGalleryTable(window);
    // The columns are added before SetSource, so the list is complete when the editor first reads
    // it.
    table->Columns()->Add(
        std::make_unique<TGalleryColumn>(QStringLiteral("id"), QStringLiteral("INTEGER"), true, QString()));
    table->Columns()->Add(
        std::make_unique<TGalleryColumn>(QStringLiteral("name"), QStringLiteral("TEXT"), true, QStringLiteral("''")));
    table->Columns()->Add(std::make_unique<TGalleryColumn>(QStringLiteral("price"), QStringLiteral("REAL"), false,
                                                           QStringLiteral("0.0")));
    table->Columns()->Add(
        std::make_unique<TGalleryColumn>(QStringLiteral("picture"), QStringLiteral("BLOB"), false, QString()));
    TObjectEditorHelper *helper = ObjectEditorClass().MakeObjectView(TGalleryTable::staticMetaObject, panel,
                                                                     std::make_shared<TGalleryTableContext>());
    helper->SetSource(table);
    window->resize(640, 330);
    panel->resize(640, 330);
    window->show();
    // If the window system does not report the window as exposed in time, a fixed wait of 200 ms
    // is used instead of giving up.
    if (!QTest::qWaitForWindowExposed(window))
        QTest::qWait(200);
    // The name is lph followed by the property name Columns, so renaming the property breaks this
    // lookup.
    auto *list = window->findChild<TListPropertyHelper *>(QStringLiteral("lphColumns"));
    list->ObjectDataSet()->SetRecNo(2);
    // Lets queued updates from the record change run before the picture is prepared.
    QApplication::processEvents();
    // The open menu is a window of its own: its picture is laid over the list where it opened.
    QMenu *menu = list->PopupMenu();
    QWidget *viewport = list->Grid()->View()->viewport();
    // Kept in window coordinates because it is used twice: mapped to the screen for the menu, and
    // as it is for the label that replaces the menu.
    const QPoint at = viewport->mapTo(window, QPoint(120, 40));
    // popup returns at once, whereas exec would block here until the menu was closed.
    menu->popup(window->mapToGlobal(at));
    QTest::qWait(100);
    // Taken while the menu is still open, after the wait has given it time to appear.
    const QPixmap picture = menu->grab();
    menu->close();
    auto *shown = new QLabel(window);
    shown->setPixmap(picture);
    shown->setGeometry(QRect(at, picture.size()));
    // Puts the label above its siblings; the panel would otherwise be free to cover it.
    shown->raise();
    // A child added to a window that is already visible stays hidden until it is shown.
    shown->show();
    return window;
}

} // namespace Tallowin::Gallery

#include "ObjectListWindows.moc"
