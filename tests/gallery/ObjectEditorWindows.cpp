/*
 * Shows one settings object in the object editor, once as a dialog with pages and once embedded
 * beside other controls. TSampleOptions holds the values and TSampleContext describes how to edit
 * them; MakeObjectView joins the class with the context, and SetSource then supplies the instance.
 * The property names in the context are plain strings and have to match the Q_PROPERTY names of
 * the options.
 */
#include "Gallery.h"
#include "foundation/TNotifyPropertyChanged.h"
#include "objecteditor/TCheckListProperty.h"
#include "objecteditor/TObjectEditorContext.h"
#include "objecteditor/TObjectEditorHelper.h"
#include "objecteditor/TPickListProperty.h"
#include "objecteditor/views/TVclHelper.h"
#include "objecteditor/views/TVclObjectEditor.h"
#include "support/TestPropertyMacro.h"
#include "ui/TColor.h"
#include "ui/TFont.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltForm.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltPanel.h"

#include <QPlainTextEdit>
#include <QWidget>

namespace Tallowin::Gallery {

namespace {

/// Options-like settings with a property of every simple kind.
class TSampleOptions : public TNotifyPropertyChanged
{
    Q_OBJECT
public:
    // The Journal pick list repeats these names as strings, so a renamed or added value has to be
    // changed there too.
    enum class TJournal { jmDelete, jmTruncate, jmPersist, jmMemory, jmWal, jmOff };
    // Gives the meta-object the names of the values, which lets text such as jmWal be turned into
    // the enum.
    Q_ENUM(TJournal)
    enum class TShow { swTables = 1, swViews = 2, swTriggers = 4 };
    // The values 1, 2 and 4 are single bits, so any mix of them fits in one TShows.
    Q_DECLARE_FLAGS(TShows, TShow)
    Q_FLAG(TShows)

private:
    // The editor model refers to these properties by name, and a renamed one would be missed only
    // at run time, not by the compiler.
    Q_PROPERTY(bool ConfirmDelete READ ConfirmDelete WRITE SetConfirmDelete)
    Q_PROPERTY(qint64 CacheSize READ CacheSize WRITE SetCacheSize)
    Q_PROPERTY(QString DefaultFolder READ DefaultFolder WRITE SetDefaultFolder)
    Q_PROPERTY(TJournal Journal READ Journal WRITE SetJournal)
    Q_PROPERTY(TShows Shows READ Shows WRITE SetShows)
    Q_PROPERTY(QString Library READ Library WRITE SetLibrary)
    Q_PROPERTY(QString Collation READ Collation WRITE SetCollation)
    Q_PROPERTY(Tallowin::TFont *EditorFont READ EditorFont WRITE SetEditorFont)

public:
    // Q_INVOKABLE lets an instance be made from the meta-object alone, through newInstance.
    Q_INVOKABLE explicit TSampleOptions(QObject *parent = nullptr) : TNotifyPropertyChanged(parent) {}

    TALLOWIN_TEST_PROPERTY(bool, ConfirmDelete)
    TALLOWIN_TEST_PROPERTY(qint64, CacheSize)
    TALLOWIN_TEST_PROPERTY(QString, DefaultFolder)
    TALLOWIN_TEST_PROPERTY(TJournal, Journal)
    TALLOWIN_TEST_PROPERTY(TShows, Shows)
    TALLOWIN_TEST_PROPERTY(QString, Library)
    TALLOWIN_TEST_PROPERTY(QString, Collation)
    TFont *EditorFont() const { return FEditorFont.get(); }
    // Copies the value into the font owned here and never keeps the caller's pointer. A null or an
    // equal font changes nothing and sends no notification.
    void SetEditorFont(TFont *value)
    {
        if (!value || *value == *FEditorFont)
            return;
        FEditorFont->Assign(*value);
        // Sent after the copy, so a listener that reads the property sees the new font.
        NotifyPropertyChanged(QStringLiteral("EditorFont"));
    }

private:
    bool FConfirmDelete = true;
    // Below the 5000 that Validate asks for, so the warning line has something to show from the
    // start.
    qint64 FCacheSize = 2000;
    QString FDefaultFolder = QStringLiteral("/home/user/databases");
    TJournal FJournal = TJournal::jmWal;
    // Tables and views, 1 | 2 = 3; triggers start switched off.
    TShows FShows = TShows(TShow::swTables) | TShow::swViews;
    QString FLibrary = QStringLiteral("libsqlite3.so.0");
    QString FCollation = QStringLiteral("NOCASE");
    // Exists from construction on, so the getter and the comparison in the setter have a font to
    // work with.
    std::unique_ptr<TFont> FEditorFont = std::make_unique<TFont>();
};

/// The model of the sample options, with one validation line.
class TSampleContext : public TObjectEditorContext
{
public:
    // The flag picks between the two layouts: a dialog with pages and buttons, or a single page
    // without them.
    explicit TSampleContext(bool embedded) : FEmbedded(embedded) {}

    // Adds the same seven properties in both layouts; only the buttons and the page prefix differ.
    std::unique_ptr<TObjectViewModel> CreateViewModel(const QMetaObject &) override
    {
        auto model = std::make_unique<TObjectViewModel>();
        model->SetTitle(QStringLiteral("Options"));
        model->SetShowResetButton(!FEmbedded);
        if (FEmbedded) {
            model->SetShowOkButton(false);
            model->SetShowCancelButton(false);
        }
        // The comma belongs to the prefix, so an empty prefix still leaves a well-formed list. The
        // cache size gets Page=General,Group=Behaviour,... in the dialog and starts at
        // Group=Behaviour when embedded.
        const QString general = FEmbedded ? QString() : QStringLiteral("Page=General,");
        const QString editor = FEmbedded ? QString() : QStringLiteral("Page=Editor,");
        const QString advanced = FEmbedded ? QString() : QStringLiteral("Page=Advanced,");
        model->Add<TProperty>(QStringLiteral("ConfirmDelete"),
                              general +
                                  QStringLiteral("Group=Behaviour,Label=Confirm,Caption=Ask before deleting rows"));
        model->Add<TProperty>(QStringLiteral("CacheSize"),
                              general + QStringLiteral("Group=Behaviour,Label=Cache size (pages),Min=0,Max=100000"));
        model->Add<TProperty>(QStringLiteral("DefaultFolder"), general + QStringLiteral("Label=Default folder"));
        auto *journal = model->Add<TPickListProperty>(QStringLiteral("Journal"),
                                                      editor + QStringLiteral("Group=Journal,Label=Mode"));
        journal->SetItems({"jmDelete", "jmTruncate", "jmPersist", "jmMemory", "jmWal", "jmOff"});
        // Pairs with the items by position: jmWal is the fifth item and WAL the fifth text. Both
        // lists have to keep the same length and order.
        journal->SetDisplayValues({"DELETE", "TRUNCATE", "PERSIST", "MEMORY", "WAL", "OFF"});
        journal->SetEditorType(TPickListProperty::TPickListEditorType::plDropDownList);
        auto *shows =
            model->Add<TCheckListProperty>(QStringLiteral("Shows"), editor + QStringLiteral("Group=Tree,Label=Show"));
        // Listed in the order of the flag values 1, 2 and 4.
        shows->SetItems({"Tables", "Views", "Triggers"});
        model->Add<TProperty>(QStringLiteral("EditorFont"), editor + QStringLiteral("Group=Tree,Label=Font"));
        auto *library = model->Add<TPickListProperty>(QStringLiteral("Library"),
                                                      advanced + QStringLiteral("Group=SQLite,Label=Library"));
        library->SetItems({"libsqlite3.so.0", "libsqlcipher.so.0"});
        // A refresh puts a longer list in place, which makes its effect visible as a third entry.
        // The lambda holds a bare pointer to library, so it must not run after the model is gone.
        library->SetOnRefreshItems(TRefreshItemsEvent(&FOwner, "refresh", [library](QObject *) {
            library->SetItems({"libsqlite3.so.0", "libsqlcipher.so.0", "/opt/sqlite/libsqlite3.so"});
        }));
        auto *collation = model->Add<TPickListProperty>(QStringLiteral("Collation"),
                                                        advanced + QStringLiteral("Group=SQLite,Label=Collation"));
        collation->SetItems({"BINARY", "NOCASE", "RTRIM"});
        collation->SetEditorType(TPickListProperty::TPickListEditorType::plDropDown);
        return model;
    }
    // Clears the list first, so repeated checks do not pile up the same line. The cast is
    // unchecked: source must be a TSampleOptions.
    void Validate(QObject *source, QStringList &errors) override
    {
        errors.clear();
        // Exactly 5000 passes; the initial 2000 gives the warning.
        if (static_cast<TSampleOptions *>(source)->CacheSize() < 5000)
            errors.append(QStringLiteral("Warning: a cache of fewer than 5000 pages slows large queries."));
    }
    // One row is enough, as Validate adds at most one line.
    int GetValidatorRows() override { return 1; }

private:
    bool FEmbedded;
    QObject FOwner;
};

} // namespace

// The model names its pages in the order General, Editor, Advanced, and page is handed on as the
// tab index without a range check.
QWidget *CreateObjectEditorDialog(int page)
{
    RegisterVclObjectEditor();
    std::unique_ptr<QObject> container =
        ObjectEditorClass().CreateFormContainer(QStringLiteral("TSampleOptions_Editor"));
    auto *form = static_cast<TQeltForm *>(container.release());
    TObjectEditorHelper *helper = ObjectEditorClass().MakeObjectView(TSampleOptions::staticMetaObject, form,
                                                                     std::make_shared<TSampleContext>(false));
    // Made after the build, which empties the form first.
    auto *source = new TSampleOptions(form);
    helper->SetSource(source);
    // Comes last, when the view and its tabs have been built. The cast relies on the helper being
    // the kind that RegisterVclObjectEditor sets up.
    static_cast<TVclHelper *>(helper)->SetTabIndex(page);
    return form;
}

QWidget *CreateEmbeddedObjectEditor()
{
    RegisterVclObjectEditor();
    auto *window = new QWidget();
    window->setWindowTitle(QStringLiteral("Designer page"));
    auto *layout = new TAlignLayout(window);
    auto *other = new QPlainTextEdit(window);
    other->setPlainText(QStringLiteral("CREATE TABLE orders (\n  id INTEGER PRIMARY KEY,\n  customer TEXT\n);"));
    layout->AddWidget(other, TAlign::alLeft);
    // With the window 820 wide, the text keeps 260 and the panel takes the rest.
    SetControlWidth(other, 260);
    auto *panel = new TQeltPanel(window);
    layout->AddWidget(panel, TAlign::alClient);
    // Can be made before the build here, because its parent is the window and not the panel that
    // the build fills.
    auto *source = new TSampleOptions(window);
    TObjectEditorHelper *helper = ObjectEditorClass().MakeObjectView(TSampleOptions::staticMetaObject, panel,
                                                                     std::make_shared<TSampleContext>(true));
    helper->SetSource(source);
    window->resize(820, 780);
    return window;
}

} // namespace Tallowin::Gallery

#include "ObjectEditorWindows.moc"
