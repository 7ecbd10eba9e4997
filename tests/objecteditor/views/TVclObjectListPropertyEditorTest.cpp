// The object-list property editor as a user meets it: a holder of two lists of one item class and
// one of another is built by the real object editor offscreen, and the cases press its buttons
// and keys, answer its nested editor and the delete question, and copy and paste through the
// real clipboard.

#include "objecteditor/views/TVclObjectListPropertyEditor.h"

#include "foundation/TNotifyPropertyChanged.h"
#include "foundation/TQeltObjectList.h"
#include "objecteditor/TBaseObjectDataSet.h"
#include "objecteditor/TObjectEditorContext.h"
#include "objecteditor/TPickListProperty.h"
#include "objecteditor/views/TVclFileNamePropertyEditor.h"
#include "objecteditor/views/TVclHelper.h"
#include "objecteditor/views/TVclObjectEditor.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "support/TRecordingMessageDialog.h"
#include "support/TestPropertyMacro.h"
#include "support/views/ObjectEditorTestSupport.h"
#include "support/views/TFakeUISettings.h"
#include "support/views/TFakeViewServices.h"
#include "transfer/views/GridClipboard.h"
#include "ui/IMessageDialog.h"
#include "ui/TDataSetTableModel.h"
#include "ui/TFont.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltHintParts.h"
#include "ui/views/TQeltPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// The check constraint of a column: an object held by the column.
class TCheckRule : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)
public:
    // Q_INVOKABLE lets the constructor be called through the class's meta object, so code that
    // knows only the QMetaObject can make one with newInstance. The other item, list and design
    // classes mark their QObject-parent constructors the same way; a class without such a
    // constructor could not be made from its meta object alone.
    Q_INVOKABLE explicit TCheckRule(QObject *parent = nullptr) : TNotifyPropertyChanged(parent) {}
    // The Q_PROPERTY above names Expression and SetExpression, and the class writes neither out,
    // so the macro has to supply both. A name changed here must be changed in the Q_PROPERTY as
    // well, or the moc output no longer compiles.
    TALLOWIN_TEST_PROPERTY(QString, Expression)

private:
    QString FExpression;
};

/// A column of a table design: a published property of each kind the grid shows, and an object
/// no column shows.
class TColumnItem : public TNotifyPropertyChanged
{
    Q_OBJECT
public:
    // Q_ENUM puts the enumerator names into the meta object. The pick list in TDesignContext
    // offers the same three words in the same order, and the combo case counts on that: entry 1,
    // "Integer", must reach the item as TAffinity::Integer.
    enum class TAffinity { Text, Integer, Real };
    Q_ENUM(TAffinity)

private:
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(bool NotNull READ NotNull WRITE SetNotNull)
    Q_PROPERTY(TAffinity Affinity READ Affinity WRITE SetAffinity)
    Q_PROPERTY(double Weight READ Weight WRITE SetWeight)
    Q_PROPERTY(QString Collation READ Collation WRITE SetCollation)
    Q_PROPERTY(TCheckRule *Check READ Check WRITE SetCheck)

public:
    Q_INVOKABLE explicit TColumnItem(QObject *parent = nullptr) : TNotifyPropertyChanged(parent) {}
    // Used by Fill to make a named column in one step. It writes the two fields directly and so
    // bypasses the setters; the remaining properties keep the defaults given at their
    // declarations.
    TColumnItem(const QString &name, int size, QObject *parent = nullptr) : TNotifyPropertyChanged(parent)
    {
        FName = name;
        FSize = size;
    }

    TALLOWIN_TEST_PROPERTY(QString, Name)
    TALLOWIN_TEST_PROPERTY(int, Size)
    TALLOWIN_TEST_PROPERTY(bool, NotNull)
    TALLOWIN_TEST_PROPERTY(TAffinity, Affinity)
    TALLOWIN_TEST_PROPERTY(double, Weight)
    TALLOWIN_TEST_PROPERTY(QString, Collation)
    TCheckRule *Check() const { return FCheck; }
    // The column keeps its own rule for life, so assigning one copies the expression across and
    // leaves the passed object with its caller. Null is ignored, and so is the column's own rule.
    // A property added to TCheckRule must be copied here too, or it is lost whenever a rule is
    // assigned through this setter.
    void SetCheck(TCheckRule *value)
    {
        if (value && value != FCheck)
            FCheck->SetExpression(value->Expression());
    }

private:
    // Created with the column as parent, so it is deleted with the column, and made by the member
    // initializer, so Check() is non-null whichever constructor ran. SetCheck relies on that when
    // it dereferences FCheck without a test.
    TCheckRule *FCheck = new TCheckRule(this);
    QString FName;
    int FSize = 0;
    // Starts off, so the first click in the check box case has to turn it on, and a copied column
    // shows NotNull only if the value really travelled with it.
    bool FNotNull = false;
    // Starts at Text, which is entry 0 of the pick list, so choosing entry 1 in the combo case is
    // a real change and cannot pass by accident.
    TAffinity FAffinity = TAffinity::Text;
    double FWeight = 0;
    QString FCollation;
};

// A class of its own because moc does not handle templates with Q_OBJECT, and the list needs a
// meta object with a distinct name. That name matters to the cases: rows copied from it are
// expected on the clipboard as QELT_LIST_TColumnList, so renaming the class changes the expected
// format strings.
class TColumnList : public TQeltObjectList<TColumnItem>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TColumnList(QObject *parent = nullptr) : TQeltObjectList(parent) {}
};

/// An index: another item class.
class TIndexItem : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
public:
    Q_INVOKABLE explicit TIndexItem(QObject *parent = nullptr) : TNotifyPropertyChanged(parent) {}
    TALLOWIN_TEST_PROPERTY(QString, Title)

private:
    QString FTitle;
};

// Differs from TColumnList in its item class and its name, which gives it the format
// QELT_LIST_TIndexList. The paste case uses it as the list that must turn column rows away.
class TIndexList : public TQeltObjectList<TIndexItem>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TIndexList(QObject *parent = nullptr) : TQeltObjectList(parent) {}
};

/// Two lists of columns and one of indexes.
class TDesign : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(TColumnList *Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(TColumnList *Shadow READ Shadow WRITE SetShadow)
    Q_PROPERTY(TIndexList *Indexes READ Indexes WRITE SetIndexes)
public:
    Q_INVOKABLE explicit TDesign(QObject *parent = nullptr)
        : TNotifyPropertyChanged(parent), FColumns(new TColumnList(this)), FShadow(new TColumnList(this)),
          FIndexes(new TIndexList(this))
    {}

    TColumnList *Columns() const { return FColumns; }
    // Copies the contents into the design's own list and keeps the pointer, so whoever holds
    // Columns() goes on seeing the same object. Null and the design's own list are ignored;
    // without the second test the list would be copied onto itself. SetShadow and SetIndexes
    // follow the same rule.
    void SetColumns(TColumnList *value)
    {
        if (value && value != FColumns)
            FColumns->CopyProperties(*value);
    }
    TColumnList *Shadow() const { return FShadow; }
    void SetShadow(TColumnList *value)
    {
        if (value && value != FShadow)
            FShadow->CopyProperties(*value);
    }
    TIndexList *Indexes() const { return FIndexes; }
    void SetIndexes(TIndexList *value)
    {
        if (value && value != FIndexes)
            FIndexes->CopyProperties(*value);
    }

private:
    // The three lists are created in the constructor as children of the design and are never
    // replaced afterwards; the setters only copy into them. The getters therefore return the same
    // non-null pointers for as long as the design lives.
    TColumnList *FColumns;
    TColumnList *FShadow;
    TIndexList *FIndexes;
};

/// A design whose list is not there (yet).
class TDesignWithoutList : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(TColumnList *Columns READ Columns WRITE SetColumns)
public:
    Q_INVOKABLE explicit TDesignWithoutList(QObject *parent = nullptr) : TNotifyPropertyChanged(parent) {}
    // Returns null on every call, and the setter below drops what it is given, so an editor built
    // for this class has a list property with no list behind it, at the start and later.
    TColumnList *Columns() const { return nullptr; }
    void SetColumns(TColumnList *) {}
};

/// The models of the three classes; the list rows take Attributes.
class TDesignContext : public TObjectEditorContext
{
public:
    // Chooses the model by comparing meta object addresses, which works because each class has a
    // single staticMetaObject. The designs get embedded models, the two item classes get models
    // for their nested editors and grid columns, and other classes get null. An item class added
    // to a design needs a branch here before its editor can have rows.
    std::unique_ptr<TObjectViewModel> CreateViewModel(const QMetaObject &sourceClass) override
    {
        if (&sourceClass == &TDesign::staticMetaObject) {
            auto model = MakeEmbeddedModel();
            // Attributes is read at the moment the model is made, so a case must change it before
            // it calls Build. With the default, the string becomes
            // "Label=Columns,Sortable=True,AllowCopyPaste=True". All three lists receive the same
            // text, so a case cannot make just one of them read-only.
            model->Add<TProperty>(QStringLiteral("Columns"), QStringLiteral("Label=Columns") + Attributes);
            model->Add<TProperty>(QStringLiteral("Shadow"), QStringLiteral("Label=Shadow") + Attributes);
            model->Add<TProperty>(QStringLiteral("Indexes"), QStringLiteral("Label=Indexes") + Attributes);
            return model;
        }
        if (&sourceClass == &TDesignWithoutList::staticMetaObject) {
            auto model = MakeEmbeddedModel();
            model->Add<TProperty>(QStringLiteral("Columns"), QStringLiteral("Label=Columns") + Attributes);
            return model;
        }
        if (&sourceClass == &TColumnItem::staticMetaObject) {
            auto model = std::make_unique<TObjectViewModel>();
            model->SetShowApplyButton(false);
            // Label and ColumnTitle differ on purpose: the grid case expects the heading "Column
            // name", which shows that the title wins over the label there. Check has no row in
            // this model, and the paste case uses that to prove that a property without a visible
            // column is still copied.
            model->Add<TProperty>(QStringLiteral("Name"), QStringLiteral("Label=Name,ColumnTitle=Column name"));
            model->Add<TProperty>(QStringLiteral("Size"), QStringLiteral("Label=Size"));
            model->Add<TProperty>(QStringLiteral("NotNull"), QStringLiteral("Label=Not null"));
            auto *affinity =
                model->Add<TPickListProperty>(QStringLiteral("Affinity"), QStringLiteral("Label=Affinity"));
            // The two pick lists differ in the editor type alone: plDropDownList must give a combo
            // that takes listed values only, while plDropDown, used for Collation below, must give
            // one that can be typed into. The editor case tells them apart with isEditable().
            affinity->SetEditorType(TPickListProperty::TPickListEditorType::plDropDownList);
            affinity->SetItems({QStringLiteral("Text"), QStringLiteral("Integer"), QStringLiteral("Real")});
            model->Add<TProperty>(QStringLiteral("Weight"), QStringLiteral("Label=Weight,ReadOnly=True"));
            auto *collation =
                model->Add<TPickListProperty>(QStringLiteral("Collation"), QStringLiteral("Label=Collation"));
            collation->SetEditorType(TPickListProperty::TPickListEditorType::plDropDown);
            collation->SetItems({QStringLiteral("BINARY"), QStringLiteral("NOCASE")});
            return model;
        }
        if (&sourceClass == &TIndexItem::staticMetaObject) {
            auto model = std::make_unique<TObjectViewModel>();
            model->SetShowApplyButton(false);
            model->Add<TProperty>(QStringLiteral("Title"), QStringLiteral("Label=Title"));
            return model;
        }
        return nullptr;
    }

    // Begins with a comma because it is appended straight to a "Label=..." text. A replacement
    // must start with a comma too, or be empty; otherwise its first attribute would run into the
    // label. Each case gets a new context in init(), so a changed value does not reach the next
    // case.
    QString Attributes = QStringLiteral(",Sortable=True,AllowCopyPaste=True");
};

/// A window (as the main window is one, with a bar manager, or a plain form) and the panel the
/// editor is built in.
QWidget *MakeWindow(bool withBarManager, QWidget *&panel)
{
    // The window has no parent and is handed back as a raw pointer, so the caller must take
    // ownership; Build puts it into TBuilt::Window. The panel and the bar manager are children of
    // the window and are deleted with it.
    auto *window = new QWidget;
    if (withBarManager) {
        // A plain QObject carrying this name is all it takes for the context menu cases to get
        // their menu. Its name is the only thing that sets such a window apart from the plain
        // form.
        auto *barManager = new QObject(window);
        barManager->setObjectName(QStringLiteral("BarManager"));
    }
    panel = new QWidget(window);
    return window;
}

// What Build hands to a case. Window owns the widget tree, while Helper and Buffer are plain
// pointers that this struct does not delete. Keep the struct in a local variable for the whole
// case: when it goes, the window and the widgets reached through List and Grid go with it.
struct TBuilt
{
    std::unique_ptr<QWidget> Window;
    TVclHelper *Helper = nullptr;
    TDesign *Buffer = nullptr;

    // The helper is found by object name, "lph" followed by the property name, for example
    // "lphShadow". An unknown name gives null, and Grid calls through the result without a test,
    // so pass only list properties that the built editor has.
    TListPropertyHelper *List(const QString &property) const
    {
        return Window->findChild<TListPropertyHelper *>(QStringLiteral("lph") + property);
    }
    TQeltListGrid *Grid(const QString &property) const { return List(property)->Grid(); }
    TColumnList *Columns(const QString &property) const
    {
        return property == QLatin1String("Shadow") ? Buffer->Shadow() : Buffer->Columns();
    }
};

QStringList Names(const TColumnList &list)
{
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names.append(list.Items(i)->Name());
    return names;
}

// Sizes follow the position, counted from one: "a" gets 10, "b" 20 and "c" 30. The paste case
// relies on this when it expects the first pasted row, "b", to have size 20. Items are added after
// those already present, so Build clears the lists first.
void Fill(TColumnList &list, const QStringList &names)
{
    for (qsizetype i = 0; i < names.size(); ++i)
        list.Add(std::make_unique<TColumnItem>(names[i], static_cast<int>(i + 1) * 10));
}

// Turns the enabled flags into ones and zeros in the order of Buttons(), so that a case can
// compare all eight buttons at once and a failure prints the whole row.
QList<int> ButtonStates(TListPropertyHelper &list)
{
    QList<int> states;
    for (TQeltButton *button : list.Buttons())
        states.append(button->isEnabled() ? 1 : 0);
    return states;
}

/// Notes (and closes) every modal window that opens while it lives.
class TModalWatch
{
public:
    // Polls every 10 ms for a visible modal window, records it and closes it. The timer also runs
    // inside the event loop of the modal window itself, so a window that should not have opened
    // makes the case fail instead of leaving it stuck. Nothing is noticed unless events are
    // processed, which is why the cases wait with qWait before they read Opened.
    TModalWatch()
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (QWidget *window = QApplication::activeModalWidget(); window && window->isVisible()) {
                Opened = true;
                window->close();
            }
        });
        FTimer.start();
    }
    bool Opened = false;

private:
    QTimer FTimer;
};

// Gives the view the focus first, because the menu's shortcuts belong to the grid and its children
// and do not fire while the focus is elsewhere. The key is then sent to the view, as it would be
// for a user working in the grid.
void PressKey(TQeltListGrid *grid, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    grid->View()->setFocus();
    QTest::keyClick(grid->View(), static_cast<Qt::Key>(key), modifiers);
}

} // namespace

// Cases follow one pattern: set Attributes if needed, call Build, drive the grid or a button, then
// check the item list in the buffer and the dataset next to it. A nested editor holds up the call
// that opened it, so its answer must be arranged with OnNextModalWindow before the key or click.
// Record numbers count from one, while selections and Items() count from zero.
class TVclObjectListPropertyEditorTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<TDesignContext> FContext;
    std::shared_ptr<TRecordingMessageDialog> FMessages;
    // One source object serves the whole fixture, so it outlives each editor built on it. Its
    // contents carry over from case to case until Build clears them.
    TDesign FSource;

    /// Builds the editor of FSource (columns a, b, c unless told) into a plain form or a window
    /// with a bar manager.
    TBuilt Build(bool inMainWindow = false, const QStringList &columns = {"a", "b", "c"})
    {
        // All three lists are emptied, not just the one that is filled, because FSource is shared
        // and anything left in it would turn up in the next editor.
        FSource.Columns()->Clear();
        FSource.Shadow()->Clear();
        FSource.Indexes()->Clear();
        Fill(*FSource.Columns(), columns);
        TBuilt built;
        QWidget *panel = nullptr;
        built.Window.reset(MakeWindow(inMainWindow, panel));
        built.Window->resize(700, 900);
        // isVisible() is true only when every ancestor is shown as well, so the window has to be
        // on screen for the cases that tell visible buttons from hidden ones.
        built.Window->show();
        built.Helper = BuildObjectEditor(*panel, TDesign::staticMetaObject, FContext, &FSource, QSize(700, 900));
        // Cases look at the helper's buffer rather than at FSource, because that is the object the
        // grid's commands work on. The cast gives null if the buffer is not a TDesign.
        built.Buffer = qobject_cast<TDesign *>(built.Helper->Buffer());
        return built;
    }

private Q_SLOTS:
    void initTestCase()
    {
        UseObjectEditorTestServices();
        RegisterVclObjectEditor();
        RegisterGridClipboard();
        FMessages = std::make_shared<TRecordingMessageDialog>();
        SetMessageDialog(FMessages);
    }
    // Qt Test calls this before each case and again before each data row. The new context restores
    // the default attributes, the answer goes back to Yes, and the emptied clipboard is what lets
    // cases expect Paste to be off until something is copied.
    void init()
    {
        FContext = std::make_shared<TDesignContext>();
        FMessages->Texts.clear();
        FMessages->Answer = TModalResult::mrYes;
        QApplication::clipboard()->clear();
    }
    void cleanupTestCase()
    {
        SetMessageDialog({});
        UseUxGuide({});
    }

    // --- registration and building ---

    void IsRegisteredAfterTheFileNameEditorAndBeforeTheRadioGroup()
    {
        const QList<const QMetaObject *> editors = RegisteredPropertyEditors();
        const qsizetype list = editors.indexOf(&TVclObjectListPropertyEditor::staticMetaObject);
        // Greater than zero, rather than not -1, because the next line reads the entry before this
        // one. The check therefore covers both a missing editor and one registered first in the
        // list.
        QVERIFY(list > 0);
        QCOMPARE(editors.at(list - 1), &TVclFileNamePropertyEditor::staticMetaObject);
        QCOMPARE(editors.at(list + 1), &TVclRadioPropertyEditor::staticMetaObject);

        const QMetaProperty columns =
            TDesign::staticMetaObject.property(TDesign::staticMetaObject.indexOfProperty("Columns"));
        // The row is left blank, so the choice of editor has to come from the meta property, whose
        // type is a list, and not from a name or an attribute.
        TProperty row;
        QCOMPARE(FindPropertyEditor(columns, row)->metaObject(), &TVclObjectListPropertyEditor::staticMetaObject);
        const TVclObjectListPropertyEditor editor;
        QCOMPARE(editor.GetHeightUnits(row), 11);
        QVERIFY(editor.RequiresSeparators());
    }

    void RefusesAnEmptyNameOrAContainerThatIsNoWidget()
    {
        // The three calls change one thing at a time: a widget with no name in the row, then a
        // name with a plain QObject as container, then both in order. The last must give an empty
        // error, which shows that the first two failures came from the precondition being tested
        // and nothing else.
        const TVclObjectListPropertyEditor editor;
        TProperty row;
        QWidget container;
        QVERIFY(AddPropertyEditorError(editor, TDesign::staticMetaObject, row, &container)
                    .startsWith(QStringLiteral("Assertion failure")));
        row.SetName(QStringLiteral("Columns"));
        QObject notAWidget;
        QVERIFY(AddPropertyEditorError(editor, TDesign::staticMetaObject, row, &notAWidget)
                    .startsWith(QStringLiteral("Assertion failure")));
        QVERIFY(AddPropertyEditorError(editor, TDesign::staticMetaObject, row, &container).isEmpty());
    }

    void ShowsOneRowPerItemAndAColumnPerModelRow()
    {
        TBuilt built = Build();
        TQeltListGrid *grid = built.Grid(QStringLiteral("Columns"));
        QVERIFY(grid);
        QVERIFY(!grid->ShowFilter());
        QVERIFY(!grid->ShowNullValues());
        QCOMPARE(grid->DataSet()->RecordCount(), 3);
        QCOMPARE(grid->DataSet()->FieldByName(QStringLiteral("Name"))->DisplayName(), QStringLiteral("Column name"));
        QCOMPARE(grid->DataSet()->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("a"));
        QVERIFY(grid->ViewModel());
        QCOMPARE(built.Grid(QStringLiteral("Indexes"))->DataSet()->RecordCount(), 0);
    }

    void LaysTheButtonsOutWithTheirCaptionsAndHints()
    {
        TBuilt built = Build();
        TListPropertyHelper *list = built.List(QStringLiteral("Columns"));
        QStringList captions;
        // Starts at -1 so that a first button at y = 0 still counts as lower than the one before
        // it. The loop then proves that the buttons stand in one column in the order of Buttons().
        int previousTop = -1;
        for (TQeltButton *button : list->Buttons()) {
            captions.append(button->Caption());
            QVERIFY(button->isVisible());
            QCOMPARE(button->height(), UxGuide().GetCommandButtonHeight());
            QVERIFY(button->y() > previousTop);
            previousTop = button->y();
        }
        QCOMPARE(captions, QStringList({"Add", "Insert", "Delete", "Modify", "Move Up", "Move Down", "Copy", "Paste"}));
        auto *addParts = list->AddButton()->findChild<TQeltHintParts *>();
        auto *insertParts = list->InsertButton()->findChild<TQeltHintParts *>();
        QVERIFY(addParts && insertParts);
        QCOMPARE(addParts->Description, QStringLiteral("Add a row at the end."));
        QCOMPARE(insertParts->Description, QStringLiteral("Add a row above the current one."));
        QVERIFY(addParts->HintName.isEmpty());

        // Base units 8 and 13: the command-button width against the widest caption.
        QWidget *panel = list->AddButton()->parentWidget();
        const int gap = UxGuide().GetSpacingUnrelatedControlsHorz();
        int widest = 0;
        for (TQeltButton *button : list->Buttons())
            widest = std::max(widest, button->fontMetrics().horizontalAdvance(button->Caption()));
        // The button is as wide as the standard command button or the widest caption with a gap on
        // each side, whichever is more, and the panel adds one gap to the left of it. With a gap
        // of 10, a widest caption of 60 and a standard width of 75, that is max(75, 80) + 10 = 90.
        QCOMPARE(panel->width(), std::max(UxGuide().GetCommandButtonWidth(), widest + 2 * gap) + gap);
        QCOMPARE(list->AddButton()->x(), gap);
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1. A button at y =
        // 0 with height 25 has its bottom at 24; if the next starts at 30, the distance is 30 - 24
        // - 1 = 5. The right() + 1 below follows the same rule.
        QCOMPARE(list->InsertButton()->y() - list->AddButton()->geometry().bottom() - 1,
                 UxGuide().GetSpacingBetweenButtonsVert());
        // The grid fills the rest of the row, without margins.
        QCOMPARE(ControlMargins(list->Grid()), QMargins());
        QCOMPARE(list->Grid()->parentWidget(), panel->parentWidget());
        QCOMPARE(list->Grid()->y(), 0);
        QCOMPARE(list->Grid()->geometry().right() + 1, panel->x());
        QCOMPARE(panel->geometry().right() + 1, panel->parentWidget()->width());
    }

    void TheAttributesShowAndHideTheButtons_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<bool>("moves");
        QTest::addColumn<bool>("clipboard");
        QTest::addColumn<QString>("format");
        // Each row gives the attributes, whether the Move buttons show, whether Copy and Paste
        // show, and the expected clipboard format. The four combinations prove that the two
        // attributes work independently, and that the format is empty when copying is not allowed.
        QTest::newRow("sortable, copy and paste")
            << ",Sortable=True,AllowCopyPaste=True" << true << true << "QELT_LIST_TColumnList";
        QTest::newRow("neither") << "" << false << false << "";
        QTest::newRow("copy and paste only") << ",AllowCopyPaste=True" << false << true << "QELT_LIST_TColumnList";
        QTest::newRow("sortable only") << ",Sortable=True" << true << false << "";
    }
    void TheAttributesShowAndHideTheButtons()
    {
        QFETCH(QString, attributes);
        QFETCH(bool, moves);
        QFETCH(bool, clipboard);
        QFETCH(QString, format);
        // Has to come before Build, since the attributes are read when the context makes the model
        // for the editor.
        FContext->Attributes = attributes;
        TBuilt built = Build();
        TListPropertyHelper *list = built.List(QStringLiteral("Columns"));
        QCOMPARE(list->MoveUpButton()->isVisible(), moves);
        QCOMPARE(list->MoveDownButton()->isVisible(), moves);
        QCOMPARE(list->CopyButton()->isVisible(), clipboard);
        QCOMPARE(list->PasteButton()->isVisible(), clipboard);
        QCOMPARE(list->Grid()->HandlesClipboardKeys(), clipboard);
        QCOMPARE(list->ClipboardFormat(), format);
        QCOMPARE(built.List(QStringLiteral("Indexes"))->ClipboardFormat(),
                 clipboard ? QStringLiteral("QELT_LIST_TIndexList") : QString());
    }

    // --- button states and commands ---

    void AnEmptyListDisablesWhatNeedsARecordAndDownAddsARow()
    {
        TBuilt built = Build(false, {});
        TListPropertyHelper *list = built.List(QStringLiteral("Columns"));
        // Called directly because the regular refresh comes later on the event loop, and the
        // states below are compared at once.
        list->RefreshButtons();
        // Add, Insert, Delete, Modify, Move Up, Move Down, Copy, Paste.
        QCOMPARE(ButtonStates(*list), QList<int>({1, 1, 0, 0, 0, 0, 0, 0}));

        bool nested = false;
        // Registered before the key press, which does not return until the nested editor is
        // closed. The flag is captured by reference and read afterwards, so it also proves that an
        // editor opened at all and that it was the one for TColumnItem.
        OnNextModalWindow([&nested](QWidget *window) {
            nested = window->objectName() == QLatin1String("TColumnItem_Editor");
            window->findChild<TQeltEdit *>(QStringLiteral("edtName"))->SetText(QStringLiteral("id"));
            QTest::mouseClick(window->findChild<TQeltButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        PressKey(list->Grid(), Qt::Key_Down);
        QVERIFY(nested);
        QCOMPARE(Names(*built.Buffer->Columns()), QStringList({"id"}));
        QCOMPARE(list->Grid()->DataSet()->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("id"));
        list->RefreshButtons();
        // With a single record both Move buttons stay off, since the row is first and last at
        // once. Copy is now on because there is a record to copy, and Paste is still off because
        // init() emptied the clipboard.
        QCOMPARE(ButtonStates(*list), QList<int>({1, 1, 1, 1, 0, 0, 1, 0}));
    }

    void AddAndInsertPostTheItemAndCancelTakesItBack_data()
    {
        // "how" is either the object name of a button or one of the words "Insert" and "Down",
        // which stand for keys. "current" is the record the grid stands on first: inserting at 2
        // gives a, new, b, c, while Add at 2 still appends at the end. Down is tried on record 3,
        // the last, where it adds a row.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Add, OK") << "btnAdd" << 2 << "btnOK" << QStringList({"a", "b", "c", "new"});
        QTest::newRow("Add, Cancel") << "btnAdd" << 2 << "btnCancel" << QStringList({"a", "b", "c"});
        QTest::newRow("Insert, OK") << "btnInsert" << 2 << "btnOK" << QStringList({"a", "new", "b", "c"});
        QTest::newRow("Insert, Cancel") << "btnInsert" << 2 << "btnCancel" << QStringList({"a", "b", "c"});
        QTest::newRow("Insert key, OK") << "Insert" << 1 << "btnOK" << QStringList({"new", "a", "b", "c"});
        QTest::newRow("Down on the last, OK") << "Down" << 3 << "btnOK" << QStringList({"a", "b", "c", "new"});
        QTest::newRow("Down on the last, Cancel") << "Down" << 3 << "btnCancel" << QStringList({"a", "b", "c"});
    }
    void AddAndInsertPostTheItemAndCancelTakesItBack()
    {
        QFETCH(QString, how);
        QFETCH(int, current);
        QFETCH(QString, answer);
        QFETCH(QStringList, expected);
        TBuilt built = Build();
        TListPropertyHelper *list = built.List(QStringLiteral("Columns"));
        TDataSet *ds = list->Grid()->DataSet();
        ds->SetRecNo(current);
        // Stays at -1 if no editor opens, so the comparison with 4 below fails in that case too.
        // Four is the three columns from Build plus the new item, which is already in the list
        // while its editor is open and must be gone again after Cancel.
        int countWhileOpen = -1;
        bool closed = false;
        OnNextModalWindow([&](QWidget *window) {
            // The new item is in the list before its editor opens.
            countWhileOpen = built.Buffer->Columns()->Count();
            window->findChild<TQeltEdit *>(QStringLiteral("edtName"))->SetText(QStringLiteral("new"));
            QTest::mouseClick(window->findChild<TQeltButton *>(answer), Qt::LeftButton);
            closed = !window->isVisible();
            // If the button did not close the editor, it is closed here so that the call that
            // opened it can return. The case then fails on the closed check instead of hanging.
            if (!closed)
                window->close();
        });
        if (how == QLatin1String("Insert"))
            PressKey(list->Grid(), Qt::Key_Insert);
        else if (how == QLatin1String("Down"))
            PressKey(list->Grid(), Qt::Key_Down);
        else
            QTest::mouseClick(built.Window->findChild<TQeltButton *>(how), Qt::LeftButton);
        QCOMPARE(countWhileOpen, 4);
        QVERIFY(closed);
        QCOMPARE(Names(*built.Buffer->Columns()), expected);
        QCOMPARE(ds->RecordCount(), expected.size());
        QCOMPARE(ds->State(), TDataSetState::dsBrowse);
    }

    void EnterAndDoubleClickModifyTheCurrentItem_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Enter, OK") << false << "btnOK" << QStringList({"a", "renamed", "c"});
        QTest::newRow("Enter, Cancel") << false << "btnCancel" << QStringList({"a", "b", "c"});
        QTest::newRow("double click, OK") << true << "btnOK" << QStringList({"a", "renamed", "c"});
    }
    void EnterAndDoubleClickModifyTheCurrentItem()
    {
        QFETCH(bool, doubleClick);
        QFETCH(QString, answer);
        QFETCH(QStringList, expected);
        TBuilt built = Build();
        TListPropertyHelper *list = built.List(QStringLiteral("Columns"));
        TQeltListGrid *grid = list->Grid();
        // Stands on "b", the middle row, so that an edit which went to the first or last item
        // would show up in the expected names.
        grid->DataSet()->SetRecNo(2);
        QString shown;
        OnNextModalWindow([&](QWidget *window) {
            auto *edit = window->findChild<TQeltEdit *>(QStringLiteral("edtName"));
            shown = edit->Text();
            edit->SetText(QStringLiteral("renamed"));
            QTest::mouseClick(window->findChild<TQeltButton *>(answer), Qt::LeftButton);
        });
        if (doubleClick)
            grid->OnDblClick()(grid);
        else
            PressKey(grid, Qt::Key_Return);
        QCOMPARE(shown, QStringLiteral("b"));
        QCOMPARE(Names(*built.Buffer->Columns()), expected);
        QCOMPARE(grid->DataSet()->RecordCount(), 3);
        // The field is checked beside the item list because the two could drift apart: after OK
        // both must show "renamed", and after Cancel both must still show "b".
        QCOMPARE(grid->DataSet()->FieldByName(QStringLiteral("Name"))->AsString(), expected.at(1));
    }

    void ModifyOnAnEmptyListOpensNothing()
    {
        TBuilt built = Build(false, {});
        TListPropertyHelper *list = built.List(QStringLiteral("Columns"));
        // Must exist before the two attempts, because a modal window would hold up the call that
        // opened it, and only a watch already running could close it. The wait afterwards catches
        // a window that opens late through the event loop.
        const TModalWatch watch;
        list->ModifyClick(nullptr);
        PressKey(list->Grid(), Qt::Key_Return);
        QTest::qWait(50);
        QVERIFY(!watch.Opened);
    }

    void MovesTheSelectedRowsAndKeepsThemSelected_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QList<int>>("selection"); // 0-based, in the order picked
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("current"); // record number
        // Rows "b" and "c" move up as one block past "a", which gives b, c, a, d with rows 0 and 1
        // selected and record 2 current. The next data row picks the same two in reverse and must
        // end in the same state, so the order of picking may not affect the move.
        QTest::newRow("rows 2 and 3 up") << "btnMoveUp" << QList<int>({1, 2}) << QStringList({"b", "c", "a", "d"})
                                         << QList<int>({0, 1}) << 2;
        QTest::newRow("rows 3 and 2 up, picked bottom up")
            << "btnMoveUp" << QList<int>({2, 1}) << QStringList({"b", "c", "a", "d"}) << QList<int>({0, 1}) << 2;
        QTest::newRow("row 4 up") << "btnMoveUp" << QList<int>({3}) << QStringList({"a", "b", "d", "c"})
                                  << QList<int>({2}) << 3;
        QTest::newRow("rows 1 and 2 down")
            << "btnMoveDown" << QList<int>({0, 1}) << QStringList({"c", "a", "b", "d"}) << QList<int>({1, 2}) << 3;
        // A current record of 0 marks the cases where the button must be disabled and nothing may
        // move. Here row 4 is already last, so row 2 stays as well although it has room: a
        // selection moves as a whole or not at all.
        QTest::newRow("rows 2 and 4 down, last already at the end")
            << "btnMoveDown" << QList<int>({1, 3}) << QStringList({"a", "b", "c", "d"}) << QList<int>({1, 3}) << 0;
        QTest::newRow("row 1 up, already at the top")
            << "btnMoveUp" << QList<int>({0}) << QStringList({"a", "b", "c", "d"}) << QList<int>({0}) << 0;
    }
    void MovesTheSelectedRowsAndKeepsThemSelected()
    {
        QFETCH(QString, button);
        QFETCH(QList<int>, selection);
        QFETCH(QStringList, expected);
        QFETCH(QList<int>, selected);
        QFETCH(int, current);
        TBuilt built = Build(false, {"a", "b", "c", "d"});
        TListPropertyHelper *list = built.List(QStringLiteral("Columns"));
        TQeltListGrid *grid = list->Grid();
        TDataSet *ds = grid->DataSet();
        ds->SetRecNo(selection.last() + 1);
        grid->SelectRows(selection);
        // Read after SelectRows, so that if selecting moves the current record, the new position
        // is the one compared. The enabled flag below is likewise read before the click, because a
        // move can bring the rows to an end of the list and change the button's state.
        const int before = ds->RecNo();
        list->RefreshButtons();
        auto *target = built.Window->findChild<TQeltButton *>(button);
        const bool enabled = target->isEnabled();
        QTest::mouseClick(target, Qt::LeftButton);
        QCOMPARE(Names(*built.Buffer->Columns()), expected);
        // Record numbers count from one and the list from zero, hence the minus one. For "row 4
        // up" the current record becomes 3 and expected[2] is "d", the moved row, so the current
        // record has followed its item. With 0 the old record number is used instead.
        QCOMPARE(ds->FieldByName(QStringLiteral("Name"))->AsString(),
                 expected.at((current == 0 ? before : current) - 1));
        // Sorted because only the set of selected rows matters here, not the order in which the
        // grid reports them.
        QList<int> nowSelected = grid->SelectedRowIndexes();
        std::sort(nowSelected.begin(), nowSelected.end());
        QCOMPARE(nowSelected, selected);
        if (current == 0) {
            QVERIFY(!enabled);
            QCOMPARE(ds->RecNo(), before);
        } else {
            QVERIFY(enabled);
            QCOMPARE(ds->RecNo(), current);
        }
    }

    void MoveUpIsDisabledOnTheFirstRowAndMoveDownOnTheLast()
    {
        TBuilt built = Build();
        TListPropertyHelper *list = built.List(QStringLiteral("Columns"));
        TDataSet *ds = list->Grid()->DataSet();
        ds->SetRecNo(1);
        list->RefreshButtons();
        QVERIFY(!list->MoveUpButton()->isEnabled());
        QVERIFY(list->MoveDownButton()->isEnabled());
        ds->SetRecNo(3);
        // The dataset's move asks for a refresh; it comes on the event loop.
        QTRY_VERIFY(list->MoveUpButton()->isEnabled());
        QVERIFY(!list->MoveDownButton()->isEnabled());
    }

    void DeleteAsksAndDeletesTheSelectedRows_data()
    {
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("expected");
        // An empty selection stands for the current record, which is set to 2 below, so "b" is the
        // one that goes.
        QTest::newRow("current row, Yes")
            << QList<int>() << false << true << "Delete record?" << QStringList({"a", "c"});
        QTest::newRow("current row, No") << QList<int>() << false << false << "Delete record?"
                                         << QStringList({"a", "b", "c"});
        // Rows 0 and 2 are selected while the grid was put on record 2 before. Only "b" may
        // remain, which shows that the selection decides what is deleted, and the question must
        // name the count.
        QTest::newRow("two rows, Yes") << QList<int>({0, 2}) << false << true << "Delete the 2 selected records?"
                                       << QStringList({"b"});
        QTest::newRow("Delete key, Yes") << QList<int>() << true << true << "Delete record?" << QStringList({"a", "c"});
    }
    void DeleteAsksAndDeletesTheSelectedRows()
    {
        QFETCH(QList<int>, selection);
        QFETCH(bool, byKey);
        QFETCH(bool, yes);
        QFETCH(QString, question);
        QFETCH(QStringList, expected);
        TBuilt built = Build();
        TListPropertyHelper *list = built.List(QStringLiteral("Columns"));
        list->Grid()->DataSet()->SetRecNo(2);
        list->Grid()->SelectRows(selection);
        // Set before the command, because the question is asked and answered while the click or
        // key press is still being handled. Comparing the recorded texts with a list of one also
        // proves that the question comes once, not once per row.
        FMessages->Answer = yes ? TModalResult::mrYes : TModalResult::mrNo;
        if (byKey)
            PressKey(list->Grid(), Qt::Key_Delete);
        else
            QTest::mouseClick(list->DeleteButton(), Qt::LeftButton);
        QCOMPARE(FMessages->Texts, QStringList({question}));
        QCOMPARE(Names(*built.Buffer->Columns()), expected);
    }

    // --- copy and paste ---

    void RowsTravelBetweenListsOfTheSameKindOnly()
    {
        TBuilt built = Build();
        TListPropertyHelper *columns = built.List(QStringLiteral("Columns"));
        TListPropertyHelper *shadow = built.List(QStringLiteral("Shadow"));
        TListPropertyHelper *indexes = built.List(QStringLiteral("Indexes"));
        // These values are set on the item itself and not through the dataset, so the records are
        // refreshed afterwards to bring the dataset in step. The paste below can then be checked
        // for a visible value, NotNull, and one that no column shows, the rule's expression.
        built.Buffer->Columns()->Items(2)->SetNotNull(true);
        built.Buffer->Columns()->Items(2)->Check()->SetExpression(QStringLiteral("c > 0"));
        columns->ObjectDataSet()->RefreshRecords();
        // The rule has no column; it travels with the row all the same.
        QVERIFY(!columns->ObjectDataSet()->FieldByName(QStringLiteral("Check"))->Visible());
        columns->Grid()->DataSet()->SetRecNo(3);
        columns->Grid()->SelectRows({1, 2});
        PressKey(columns->Grid(), Qt::Key_C, Qt::ControlModifier);
        QVERIFY(QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("QELT_LIST_TColumnList")));

        // All three lists are refreshed or checked after one copy: Paste must come on where the
        // items are columns, the source list included, and stay off for the indexes.
        shadow->RefreshButtons();
        indexes->RefreshButtons();
        QVERIFY(shadow->PasteButton()->isEnabled());
        QVERIFY(!indexes->PasteButton()->isEnabled());
        QVERIFY(columns->PasteButton()->isEnabled());

        QTest::mouseClick(shadow->PasteButton(), Qt::LeftButton);
        QCOMPARE(Names(*built.Buffer->Shadow()), QStringList({"b", "c"}));
        QCOMPARE(built.Buffer->Shadow()->Items(0)->Size(), 20);
        QVERIFY(built.Buffer->Shadow()->Items(1)->NotNull());
        QCOMPARE(built.Buffer->Shadow()->Items(1)->Check()->Expression(), QStringLiteral("c > 0"));
        QVERIFY(!shadow->Pasting());
        // Ctrl+V in the indexes' grid finds no rows of its kind.
        PressKey(indexes->Grid(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(built.Buffer->Indexes()->Count(), 0);
        // And Ctrl+V in the columns' own grid appends the copies.
        PressKey(columns->Grid(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Names(*built.Buffer->Columns()), QStringList({"a", "b", "c", "b", "c"}));
    }

    void WithoutCopyAndPasteTheKeysCopyNothing_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<int>("modifiers");
        // Each row removes one condition: the attribute, the right to edit, and the exact key
        // combination. Modifiers travel as int in the table and are turned back into
        // Qt::KeyboardModifiers at the key press.
        QTest::newRow("AllowCopyPaste off, Ctrl+C") << ",Sortable=True" << int(Qt::ControlModifier);
        QTest::newRow("read-only list, Ctrl+C") << ",AllowCopyPaste=True,ReadOnly=True" << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+Shift+C") << ",AllowCopyPaste=True" << int(Qt::ControlModifier | Qt::ShiftModifier);
    }
    void WithoutCopyAndPasteTheKeysCopyNothing()
    {
        QFETCH(QString, attributes);
        QFETCH(int, modifiers);
        FContext->Attributes = attributes;
        TBuilt built = Build();
        TListPropertyHelper *list = built.List(QStringLiteral("Columns"));
        // The text is a marker. If it is still there after the key press, nothing was put on the
        // clipboard, which says more than the mere absence of the list format.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        PressKey(list->Grid(), Qt::Key_C, Qt::KeyboardModifiers(modifiers));
        const QMimeData *data = QApplication::clipboard()->mimeData();
        QVERIFY(!data->hasFormat(QStringLiteral("QELT_LIST_TColumnList")));
        QCOMPARE(data->text(), QStringLiteral("before"));
    }

    // --- editing in the grid ---

    void ABooleanCheckBoxPostsAtOnceAndNullBecomesTrue()
    {
        TBuilt built = Build();
        TListPropertyHelper *list = built.List(QStringLiteral("Columns"));
        TQeltListGrid *grid = list->Grid();
        TDataSet *ds = grid->DataSet();
        ds->SetRecNo(1);
        TDataSetTableModel *model = grid->Model();
        // The column is looked up by field name, so the case does not depend on the order of the
        // rows in the item model. If the field has no column, -1 remains and the check below stops
        // the case.
        int column = -1;
        for (int i = 0; i < model->columnCount(); ++i)
            if (model->ColumnField(i)->FieldName() == QLatin1String("NotNull"))
                column = i;
        QVERIFY(column >= 0);
        const QModelIndex cell = model->index(0, column);

        grid->View()->setCurrentIndex(cell);
        grid->View()->edit(cell);
        auto *check = grid->View()->findChild<QCheckBox *>();
        QVERIFY(check);
        check->click();
        // Nobody calls Post here, so finding the dataset back in browse state proves that the
        // click alone ended the edit. The item is checked as well, because the state by itself
        // does not show that the value arrived.
        QCOMPARE(ds->State(), TDataSetState::dsBrowse);
        QVERIFY(built.Buffer->Columns()->Items(0)->NotNull());

        // Off, then cleared: a cleared Boolean is on.
        grid->View()->closePersistentEditor(cell);
        QVERIFY(model->setData(cell, false));
        QCOMPARE(ds->State(), TDataSetState::dsBrowse);
        QVERIFY(!built.Buffer->Columns()->Items(0)->NotNull());
        QVERIFY(model->setData(model->index(0, column), QVariant()));
        QCOMPARE(ds->State(), TDataSetState::dsBrowse);
        QVERIFY(built.Buffer->Columns()->Items(0)->NotNull());
        QCOMPARE(ds->FieldByName(QStringLiteral("NotNull"))->AsBoolean(), true);
    }

    void ATextCellPostsWhenChangedAndEscCancels()
    {
        TBuilt built = Build();
        TListPropertyHelper *list = built.List(QStringLiteral("Columns"));
        TQeltListGrid *grid = list->Grid();
        TDataSet *ds = grid->DataSet();
        ds->SetRecNo(2);
        // Setting the field is enough: the record is posted without a Post call and the item holds
        // 77. The second Edit below changes nothing, so Escape alone has to bring the dataset back
        // to browse state.
        ds->Edit();
        ds->FieldByName(QStringLiteral("Size"))->SetAsInteger(77);
        QCOMPARE(ds->State(), TDataSetState::dsBrowse);
        QCOMPARE(built.Buffer->Columns()->Items(1)->Size(), 77);

        ds->Edit();
        PressKey(grid, Qt::Key_Escape);
        QCOMPARE(ds->State(), TDataSetState::dsBrowse);
    }

    void ColumnsTakeTheirEditorsFromTheItemModel_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("editor"); // "combo list", "combo text", "none", "line"
        QTest::newRow("fixed pick list") << "Affinity"
                                         << "combo list";
        QTest::newRow("free pick list") << "Collation"
                                        << "combo text";
        QTest::newRow("read-only row") << "Weight"
                                       << "none";
        QTest::newRow("plain row") << "Name"
                                   << "line";
    }
    void ColumnsTakeTheirEditorsFromTheItemModel()
    {
        QFETCH(QString, field);
        QFETCH(QString, editor);
        TBuilt built = Build();
        TQeltListGrid *grid = built.Grid(QStringLiteral("Columns"));
        TDataSetTableModel *model = grid->Model();
        int column = -1;
        for (int i = 0; i < model->columnCount(); ++i)
            if (model->ColumnField(i)->FieldName() == field)
                column = i;
        QVERIFY(column >= 0);
        const QModelIndex cell = model->index(0, column);
        QAbstractItemDelegate *delegate = grid->View()->itemDelegateForIndex(cell);
        QStyleOptionViewItem option;
        // The delegate is asked for the editor directly, so its type can be examined without
        // opening it in the view. The viewport is its parent, yet the unique_ptr deletes it first,
        // since it is declared after the window and locals go in reverse order. A null result is
        // the expected answer for the read-only row.
        std::unique_ptr<QWidget> widget(delegate->createEditor(grid->View()->viewport(), option, cell));
        if (editor == QLatin1String("none")) {
            QVERIFY(!widget);
            return;
        }
        QVERIFY(widget);
        auto *combo = qobject_cast<QComboBox *>(widget.get());
        if (editor == QLatin1String("line")) {
            QVERIFY(!combo);
            return;
        }
        QVERIFY(combo);
        QCOMPARE(combo->isEditable(), editor == QLatin1String("combo text"));
        QCOMPARE(combo->maxVisibleItems(), 20);
        if (field == QLatin1String("Affinity"))
            QCOMPARE(combo->itemText(1), QStringLiteral("Integer"));
        else
            QCOMPARE(combo->itemText(1), QStringLiteral("NOCASE"));
        // A choice made in the combo reaches the item through the field.
        delegate->setEditorData(combo, cell);
        // The steps follow the view's own order: load the cell's value into the combo, change it,
        // then write it back through the model. Loading it after the choice would put the old
        // value back and undo the choice.
        combo->setCurrentIndex(1);
        delegate->setModelData(combo, model, cell);
        TColumnItem *item = qobject_cast<TDesign *>(built.Helper->Buffer())->Columns()->Items(0);
        if (field == QLatin1String("Affinity"))
            QCOMPARE(item->Affinity(), TColumnItem::TAffinity::Integer);
        else
            QCOMPARE(item->Collation(), QStringLiteral("NOCASE"));
    }

    void APickListAsksForItemsWithTheCurrentObject()
    {
        TBuilt built = Build();
        TQeltListGrid *grid = built.Grid(QStringLiteral("Columns"));
        auto *row =
            qobject_cast<TPickListProperty *>(grid->ViewModel()->GetPropertyByName(QStringLiteral("Collation")));
        QStringList askedFor;
        // Stands in for the owner of a pick list. It notes the name of the object it is asked
        // about, or "none" for a null or foreign one, and puts that name into the second entry.
        // For "b" the list becomes RTRIM, "for b", so both the call and its result can be checked.
        struct TAsker : QObject
        {
            QStringList *Asked = nullptr;
            void GetItems(QObject *, QObject *source, QStringList &items)
            {
                auto *item = qobject_cast<TColumnItem *>(source);
                Asked->append(item ? item->Name() : QStringLiteral("none"));
                items = {QStringLiteral("RTRIM"), QStringLiteral("for ") + (item ? item->Name() : QString())};
            }
        } asker;
        asker.Asked = &askedFor;
        row->SetOnGetItems(TGetItemsEvent::FromMethod(&asker, &TAsker::GetItems));
        grid->DataSet()->SetRecNo(2);
        TDataSetTableModel *model = grid->Model();
        int column = -1;
        for (int i = 0; i < model->columnCount(); ++i)
            if (model->ColumnField(i)->FieldName() == QLatin1String("Collation"))
                column = i;
        // Model row 1 is record 2, the one made current above, so the object handed to the handler
        // should be "b".
        const QModelIndex cell = model->index(1, column);
        QStyleOptionViewItem option;
        std::unique_ptr<QWidget> widget(
            grid->View()->itemDelegateForIndex(cell)->createEditor(grid->View()->viewport(), option, cell));
        auto *combo = qobject_cast<QComboBox *>(widget.get());
        QVERIFY(combo);
        // Opening the list is what triggers the question. It is closed again at once, and askedFor
        // must then hold exactly one name, so creating the editor may not have asked as well.
        combo->showPopup();
        combo->hidePopup();
        QCOMPARE(askedFor, QStringList({"b"}));
        QCOMPARE(combo->itemText(1), QStringLiteral("for b"));

        // While a record is being typed, a copy of it answers (the list has no such item yet).
        grid->DataSet()->Edit();
        grid->DataSet()->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("typed"));
        // Setting a field posts the record, as the Size case shows, so Edit is called again to
        // have the record in edit state while the list opens.
        grid->DataSet()->Edit();
        combo->showPopup();
        combo->hidePopup();
        QCOMPARE(askedFor.last(), QStringLiteral("typed"));
    }

    // --- read-only and the context menu ---

    void AReadOnlyListShowsNoButtonsNoMenuAndRefusesEdits()
    {
        FContext->Attributes = QStringLiteral(",Sortable=True,AllowCopyPaste=True,ReadOnly=True");
        // Built with a bar manager on purpose: the menu would normally be there, so its absence
        // can only come from the list being read-only.
        TBuilt built = Build(true);
        TListPropertyHelper *list = built.List(QStringLiteral("Columns"));
        QVERIFY(list->ReadOnly());
        QVERIFY(!list->AddButton()->parentWidget()->isVisible());
        QVERIFY(!list->PopupMenu());
        QVERIFY(list->Grid()->ReadOnly());
        QVERIFY(!(list->Grid()->Model()->flags(list->Grid()->Model()->index(0, 1)) & Qt::ItemIsEditable));
        const TModalWatch watch;
        PressKey(list->Grid(), Qt::Key_Insert);
        // Down adds a row only on the last record, so the grid is put there first; elsewhere the
        // key would just move on and the check would prove nothing. The click handlers are called
        // directly afterwards, since the buttons are hidden and must refuse even when reached
        // another way.
        list->Grid()->DataSet()->SetRecNo(3);
        PressKey(list->Grid(), Qt::Key_Down);
        list->AddClick(nullptr);
        list->DeleteClick(nullptr);
        QTest::qWait(50);
        QVERIFY(!watch.Opened);
        QVERIFY(FMessages->Texts.isEmpty());
        QCOMPARE(Names(*built.Buffer->Columns()), QStringList({"a", "b", "c"}));
    }

    void AReadOnlyListShowsItsItemsReadOnly()
    {
        FContext->Attributes = QStringLiteral(",ReadOnly=True");
        TBuilt built = Build();
        TListPropertyHelper *list = built.List(QStringLiteral("Columns"));
        list->Grid()->DataSet()->SetRecNo(2);
        bool shown = false;
        bool readOnly = false;
        OnNextModalWindow([&](QWidget *window) {
            auto *edit = window->findChild<TQeltEdit *>(QStringLiteral("edtName"));
            shown = edit && edit->Text() == QLatin1String("b");
            readOnly = edit && edit->isReadOnly();
            window->close();
        });
        PressKey(list->Grid(), Qt::Key_Return);
        QVERIFY(shown);
        QVERIFY(readOnly);
        // The nested editor was read-only, but the context is shared with the rest of the form. It
        // must not be left read-only after the editor closes.
        QVERIFY(!FContext->GetReadOnly());
        QCOMPARE(Names(*built.Buffer->Columns()), QStringList({"a", "b", "c"}));
    }

    void TheContextMenuComesOnlyWithABarManager_data()
    {
        QTest::addColumn<bool>("inMainWindow");
        QTest::newRow("inside a main window") << true;
        QTest::newRow("in a plain form") << false;
    }
    void TheContextMenuComesOnlyWithABarManager()
    {
        QFETCH(bool, inMainWindow);
        TBuilt built = Build(inMainWindow);
        TListPropertyHelper *list = built.List(QStringLiteral("Columns"));
        QCOMPARE(list->PopupMenu() != nullptr, inMainWindow);
        QCOMPARE(list->Grid()->View()->viewport()->contextMenuPolicy() == Qt::CustomContextMenu, inMainWindow);
        if (!inMainWindow)
            return;
        QMenu *menu = list->PopupMenu();
        QStringList entries;
        // Each entry is written as caption, image name and shortcut, with the empty parts left
        // out, for example "Copy pngCopy Ctrl+C". PortableText keeps the shortcut's spelling the
        // same on every platform and in every language.
        for (QAction *action : menu->actions()) {
            if (action->isSeparator()) {
                entries.append(QStringLiteral("-"));
                continue;
            }
            QString entry = action->text();
            if (!action->property("ImageName").toString().isEmpty())
                entry += QLatin1Char(' ') + action->property("ImageName").toString();
            if (!action->shortcut().isEmpty())
                entry += QLatin1Char(' ') + action->shortcut().toString(QKeySequence::PortableText);
            entries.append(entry);
            // Together with the next check this keeps the shortcuts local: the action belongs to
            // the grid and fires only while the grid or a child of it has the focus. Several lists
            // can therefore share one form, each with its own Ctrl+C.
            QCOMPARE(action->shortcutContext(), Qt::WidgetWithChildrenShortcut);
            QVERIFY(list->Grid()->actions().contains(action));
        }
        QCOMPARE(entries, QStringList({"Add", "Insert", "Delete pngDeleteItem", "Modify", "-", "Move Up", "Move Down",
                                       "-", "Copy pngCopy Ctrl+C", "Paste pngPaste Ctrl+V"}));
    }

    void TheMenuFollowsTheButtonsWhenItOpens()
    {
        FContext->Attributes = QStringLiteral(",AllowCopyPaste=True");
        TBuilt built = Build(true);
        TListPropertyHelper *list = built.List(QStringLiteral("Columns"));
        QMenu *menu = list->PopupMenu();
        QVERIFY(menu);
        // Without Move buttons their items hide; without rows on the clipboard Paste is off.
        list->Grid()->DataSet()->SetRecNo(1);
        // exec() does not return until the menu closes, so the closing is queued beforehand and
        // runs in the menu's own event loop. Opening the menu is the point of the step, as that is
        // when its items take over the state of the buttons.
        QTimer::singleShot(0, menu, [menu] { menu->close(); });
        menu->exec(QPoint(0, 0));
        QStringList states;
        // Visibility is tested before the enabled state, so a hidden Move item reads "hidden"
        // whether or not it is enabled.
        for (TListClipboardAction *item : list->PopupItems())
            states.append(item->text() + QLatin1Char(':') +
                          (!item->isVisible()  ? QStringLiteral("hidden")
                           : item->isEnabled() ? QStringLiteral("on")
                                               : QStringLiteral("off")));
        QCOMPARE(states, QStringList({"Add:on", "Insert:on", "Delete:on", "Modify:on", "Move Up:hidden",
                                      "Move Down:hidden", "Copy:on", "Paste:off"}));
        // The Copy item's shortcut copies while the grid has the focus.
        list->Grid()->View()->setFocus();
        QTest::keyClick(list->Grid()->View(), Qt::Key_C, Qt::ControlModifier);
        QVERIFY(QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("QELT_LIST_TColumnList")));
    }

    void TheGridAndTheMenuFollowTheUISettings()
    {
        auto settings = std::make_shared<TFakeUISettings>();
        UseUISettings(settings);
        // Removes the fake settings also when a failed check returns early. It is declared before
        // the editor, so the editor is destroyed first and still finds the settings in place while
        // it goes.
        const auto cleared = qScopeGuard([] { UseUISettings({}); });
        settings->SetImmediateEditor(false);
        TFont menuFont;
        menuFont.SetName(QStringLiteral("DejaVu Serif"));
        menuFont.SetSize(15);
        settings->SetMenuFont(&menuFont);
        TBuilt built = Build(true);
        TListPropertyHelper *list = built.List(QStringLiteral("Columns"));
        QVERIFY(!list->Grid()->ImmediateEditor());
        QCOMPARE(list->PopupMenu()->font().family(), QStringLiteral("DejaVu Serif"));
        // The first checks show that the settings are read while the editor is built. These
        // changes come afterwards, so the grid and the menu must react while they exist, without
        // being built again.
        settings->SetImmediateEditor(true);
        QVERIFY(list->Grid()->ImmediateEditor());
        menuFont.SetName(QStringLiteral("DejaVu Sans Mono"));
        settings->SetMenuFont(&menuFont);
        QCOMPARE(list->PopupMenu()->font().family(), QStringLiteral("DejaVu Sans Mono"));
    }

    void APropertyWithoutAListShowsAnEmptyGrid()
    {
        TDesignWithoutList source;
        QWidget panel;
        TVclHelper *helper =
            BuildObjectEditor(panel, TDesignWithoutList::staticMetaObject, FContext, &source, QSize(500, 400));
        auto *list = panel.findChild<TListPropertyHelper *>(QStringLiteral("lphColumns"));
        QVERIFY(helper && list);
        // With no list to show, the dataset stays closed. The commands called below must cope with
        // that and open no window, and Delete must be off.
        QVERIFY(!list->ObjectDataSet()->Active());
        const TModalWatch watch;
        list->AddClick(nullptr);
        list->ModifyClick(nullptr);
        list->MoveDownClick(nullptr);
        QTest::qWait(50);
        QVERIFY(!watch.Opened);
        QVERIFY(!list->DeleteButton()->isEnabled());
    }

    void ADestroyedGridIsForgotten()
    {
        TBuilt built = Build();
        TListPropertyHelper *list = built.List(QStringLiteral("Columns"));
        QVERIFY(list->ButtonsTimer().isActive());
        // Deletes the grid while its helper lives on, as can happen when a form is torn down. The
        // helper must then return null from Grid() and stop its timer, which would otherwise go on
        // refreshing the buttons for a grid that is gone. The three calls at the end have no check
        // of their own; returning normally is the result.
        delete list->Grid();
        QVERIFY(!list->Grid());
        QVERIFY(!list->ButtonsTimer().isActive());
        list->RefreshButtons();
        list->MoveUpClick(nullptr);
        list->CopyClick(nullptr);
    }
};

// Provides main() with a QApplication, which the widgets and the clipboard need. The .moc file is
// included after it because the classes with Q_OBJECT are defined in this source file and not in a
// header, and their meta objects have to be compiled where the definitions are visible.
QTEST_MAIN(TVclObjectListPropertyEditorTest)
#include "TVclObjectListPropertyEditorTest.moc"
