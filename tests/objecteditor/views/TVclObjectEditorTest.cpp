/*
 * Checks the object editor as a whole: it builds views from a context's model onto a panel, or
 * opens them as a modal window, and drives the real controls. With buttons, the view edits a
 * buffer that is a copy of the source, and OK carries the changes over; without buttons, it edits
 * the source directly. Controls are found by a prefix and the property name, such as "edtTitle" in
 * "rowTitle". Heights are computed from the installed UX guide, which has to be in place before a
 * view is built.
 */
#include "objecteditor/views/TVclObjectEditor.h"

#include "foundation/TNotifyPropertyChanged.h"
#include "objecteditor/TCheckListProperty.h"
#include "objecteditor/TObjectEditorContext.h"
#include "objecteditor/TPickListProperty.h"
#include "objecteditor/views/SimplePropertyEditors.h"
#include "objecteditor/views/TColorBox.h"
#include "objecteditor/views/TVclHelper.h"
#include "support/TestPropertyMacro.h"
#include "support/views/TFakeViewServices.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltCheckBox.h"
#include "ui/views/TQeltComboBox.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TQeltSpinEdit.h"
#include "ui/views/TQeltToggleSwitch.h"
#include "ui/views/TWindowPlacement.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// A settings-like class with a property of every simple kind.
class TAllKinds : public TNotifyPropertyChanged
{
    Q_OBJECT
public:
    enum class TMode { mdFast, mdSafe, mdOff };
    // Registers the enumerators' names with the meta-object, which lets the model's item "mdSafe"
    // stand for the value.
    Q_ENUM(TMode)
    enum class TOption { opA = 1, opB = 2, opC = 4 };
    // Each option is one bit, in the order of the check boxes: box 0 is opA (1), box 1 is opB (2),
    // box 2 is opC (4).
    Q_DECLARE_FLAGS(TOptions, TOption)
    Q_FLAG(TOptions)

private:
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(qint64 Count READ Count WRITE SetCount)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(TMode Mode READ Mode WRITE SetMode)
    Q_PROPERTY(TOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(QString Engine READ Engine WRITE SetEngine)
    Q_PROPERTY(QString Choice READ Choice WRITE SetChoice)

public:
    Q_INVOKABLE explicit TAllKinds(QObject *parent = nullptr) : TNotifyPropertyChanged(parent) {}

    // The macro supplies the getters and setters named by the Q_PROPERTY lines, over the F fields
    // below.
    TALLOWIN_TEST_PROPERTY(bool, Enabled)
    TALLOWIN_TEST_PROPERTY(qint64, Count)
    TALLOWIN_TEST_PROPERTY(QString, Title)
    TALLOWIN_TEST_PROPERTY(TMode, Mode)
    TALLOWIN_TEST_PROPERTY(TOptions, Options)
    TALLOWIN_TEST_PROPERTY(QString, Engine)
    TALLOWIN_TEST_PROPERTY(QString, Choice)

private:
    bool FEnabled = false;
    qint64 FCount = 0;
    QString FTitle;
    TMode FMode = TMode::mdFast;
    TOptions FOptions;
    QString FEngine;
    QString FChoice;
};

/// Builds the model of TAllKinds; validates "bad" titles.
class TAllKindsContext : public TObjectEditorContext
{
public:
    // Lays the seven properties out on General and a second page. The public fields below are read
    // here, so a test changes them before it builds the view.
    std::unique_ptr<TObjectViewModel> CreateViewModel(const QMetaObject &) override
    {
        auto model = std::make_unique<TObjectViewModel>();
        model->SetTitle("All kinds");
        model->SetShowTabs(ShowTabs);
        // EnabledExtra follows the caption directly and has to start with a comma, as in
        // ",ReadOnly=True".
        model->Add<TProperty>("Enabled", "Page=General,Label=Enabled,Caption=Switch on" + EnabledExtra);
        model->Add<TProperty>("Count", "Page=General,Label=Count,Min=0,Max=10000");
        // The longest label of the General page, which therefore sets the label width there.
        model->Add<TProperty>("Title", "Page=General,Group=Texts,Label=A much longer title");
        auto *mode = model->Add<TPickListProperty>("Mode", "Page=General,Label=Mode");
        mode->SetItems({"mdFast", "mdSafe", "mdOff"});
        mode->SetEditorType(TPickListProperty::TPickListEditorType::plDropDownList);
        // SecondPage starts the attribute string and must not end with a comma. Setting it to
        // "Page=General" puts every row on one page.
        auto *options = model->Add<TCheckListProperty>("Options", SecondPage + ",Label=Options");
        options->SetItems({"A", "B", "C"});
        auto *engine = model->Add<TPickListProperty>("Engine", SecondPage + ",Label=Engine");
        engine->SetEditorType(TPickListProperty::TPickListEditorType::plDropDownList);
        // The engines are not copied into the model but fetched when the event fires. The lambda
        // reads them through this, so the context has to outlive the model's use of it.
        engine->SetOnGetItems(
            TGetItemsEvent(&Owner, "engines", [this](QObject *, QObject *, QStringList &items) { items = Engines; }));
        // No editor type is set, and the row then shows radio buttons with a refresh button that
        // carries RefreshCaption.
        auto *choice = model->Add<TPickListProperty>("Choice", SecondPage + ",Label=Choice,RefreshCaption=Reload");
        choice->SetItems(Choices);
        // Captures the bare pointer to a property that the model owns, so the event must not fire
        // once the model is gone.
        choice->SetOnRefreshItems(
            TRefreshItemsEvent(&Owner, "refresh", [this, choice](QObject *) { choice->SetItems(RefreshedChoices); }));
        return model;
    }
    // An empty list means valid. The list is cleared first, so errors of an earlier call do not
    // pile up. The cast is unchecked: the source has to be a TAllKinds.
    void Validate(QObject *source, QStringList &errors) override
    {
        errors.clear();
        if (static_cast<TAllKinds *>(source)->Title() == "bad")
            errors.append("The title is bad.");
    }
    // The height of the validation memo in text boxes, as ValidationMemoShowsOnlyWithLines checks.
    int GetValidatorRows() override { return 2; }

    QObject Owner;
    bool ShowTabs = true;
    QString EnabledExtra;
    QString SecondPage = "Page=More";
    QStringList Engines{"sqlite", "sqlcipher"};
    QStringList Choices{"one", "two"};
    // "two" stays among the choices, so the value survives a refresh, and four entries instead of
    // two force the row to grow.
    QStringList RefreshedChoices{"zero", "two", "three", "four"};
};

/// A designer-like object with a colour and a font, edited directly (no buttons).
class TLooks : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TColor Background READ Background WRITE SetBackground)
    Q_PROPERTY(Tallowin::TFont *Font READ Font WRITE SetFont)
public:
    Q_INVOKABLE explicit TLooks(QObject *parent = nullptr) : TNotifyPropertyChanged(parent) {}

    TColor Background() const { return FBackground; }
    void SetBackground(TColor value)
    {
        // Setting the same colour again returns early, so observers hear of real changes only.
        if (FBackground == value)
            return;
        FBackground = value;
        NotifyPropertyChanged(QStringLiteral("Background"));
    }
    TFont *Font() const { return FFont.get(); }
    // Copies the contents of the given font, so the caller keeps its object and the pointer
    // returned by Font() stays the same. Null and an equal font are ignored without a
    // notification.
    void SetFont(TFont *value)
    {
        if (!value || *value == *FFont)
            return;
        FFont->Assign(*value);
        NotifyPropertyChanged(QStringLiteral("Font"));
    }

private:
    TColor FBackground = White;
    // Created with the object and never replaced, so the accessors can dereference it without a
    // check.
    std::unique_ptr<TFont> FFont = std::make_unique<TFont>();
};

// Turns all three buttons off, which makes the view take the source itself as its buffer.
class TLooksContext : public TObjectEditorContext
{
public:
    std::unique_ptr<TObjectViewModel> CreateViewModel(const QMetaObject &) override
    {
        auto model = std::make_unique<TObjectViewModel>();
        model->SetShowOkButton(false);
        model->SetShowCancelButton(false);
        model->SetShowApplyButton(false);
        model->Add<TProperty>("Background", "Label=Background");
        model->Add<TProperty>("Font", "Label=Font");
        return model;
    }
};

/// Stands in for the grid of an object-list row: a plain item view, ten text-box heights tall.
class TTestGridEditor : public TVclPropertyEditor
{
    Q_OBJECT
public:
    // Invokable, so that the editor can be created through the meta-object that TGridContext hands
    // to SetEditorClass.
    Q_INVOKABLE explicit TTestGridEditor(QObject *parent = nullptr) : TVclPropertyEditor(parent) {}
    // Claims no property by itself. The editor is used only where a model names it with
    // SetEditorClass.
    bool HandlesProperty(const QMetaProperty &, TProperty &) const override { return false; }
    // Binds nothing to the property; it only puts a table into the row. Both casts are unchecked,
    // so the container has to be a widget with a TAlignLayout.
    void AddPropertyEditor(const QMetaObject &, const QString &, TObjectEditorHelper &, QObject *container,
                           TProperty &) const override
    {
        auto *row = static_cast<QWidget *>(container);
        auto *table = new QTableWidget(2, 2, row);
        table->setObjectName("grid");
        static_cast<TAlignLayout *>(row->layout())->AddWidget(table, TAlign::alClient);
    }
    // The row becomes ten text boxes high plus one spacing, unless it is aligned to the client.
    int GetHeightUnits(TProperty &) const override { return 10; }
};

/// A model of one grid row, aligned to the client or not.
class TGridContext : public TObjectEditorContext
{
public:
    std::unique_ptr<TObjectViewModel> CreateViewModel(const QMetaObject &) override
    {
        auto model = std::make_unique<TObjectViewModel>();
        // The grid takes the place of the editor that Title would normally get. Extra again needs
        // its leading comma.
        model->Add<TProperty>("Title", "Label=Grid" + Extra)->SetEditorClass(&TTestGridEditor::staticMetaObject);
        model->Add<TProperty>("Count", "Label=Count");
        return model;
    }
    QString Extra;
};

// Warns with the missing name and returns null. Many callers use the result unchecked, so the
// warning is what tells which control was absent.
template <class T> T *Find(QObject *root, const QString &name)
{
    T *found = root->findChild<T *>(name);
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

} // namespace

class TVclObjectEditorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. The guide, the fakes and the registration are needed by the
    // first view that is built.
    void initTestCase()
    {
        FGuide = std::make_shared<TFakeUxGuide>(8, 13);
        UseUxGuide(FGuide);
        UsePersistedProperties(std::make_shared<TFakePersistedProperties>());
        UsePlacementSettings(std::make_shared<TFakePlacementSettings>());
        RegisterVclObjectEditor();
    }
    void cleanupTestCase() { UseUxGuide({}); }

    void BindsEveryEditorBothWays();
    void ReadsTheRowsAttributes();
    void SizesRowsInTextBoxHeights();
    void AlignsLabelsPerPage();
    void ShowsTabsOnlyWithShowTabsAndSeveralPages_data();
    void ShowsTabsOnlyWithShowTabsAndSeveralPages();
    void ButtonsFollowTheBuffer();
    void ValidationMemoShowsOnlyWithLines();
    void RadioRefreshKeepsTheValueAndResizes();
    void EscClosesADroppedDownComboOnly();
    void EscInAnOpenCellEditorCancelsTheCellOnly();
    void RowsOfTenUnitsOrTheRestOfThePage_data();
    void RowsOfTenUnitsOrTheRestOfThePage();
    void ColourBoxShowsPrettyNamesAndEditsTheSource_data();
    void ColourBoxShowsPrettyNamesAndEditsTheSource();
    void FontDialogNeverChangesTheColour();
    void EditObjectAnswersOkAndCancel_data();
    void EditObjectAnswersOkAndCancel();
    void ARestoredPlacementKeepsItsBounds();

private:
    // Builds the view, binds the source, and only then shows the panel and processes events, so
    // that visibility and geometry are settled when a test reads them. The result is cast to
    // TVclHelper to reach its buttons, pages and buffer.
    TVclHelper *Build(QWidget &panel, const std::shared_ptr<TAllKindsContext> &context, TAllKinds *source)
    {
        auto *helper =
            static_cast<TVclHelper *>(ObjectEditorClass().MakeObjectView(TAllKinds::staticMetaObject, &panel, context));
        helper->SetSource(source);
        panel.resize(600, 500);
        panel.show();
        QApplication::processEvents();
        return helper;
    }

    std::shared_ptr<TFakeUxGuide> FGuide;
};

// Follows values from source to controls, from controls to the buffer, and from the buffer back to
// the controls.
void TVclObjectEditorTest::BindsEveryEditorBothWays()
{
    auto context = std::make_shared<TAllKindsContext>();
    QWidget panel;
    TAllKinds source;
    source.SetEnabled(true);
    source.SetCount(42);
    source.SetTitle("Hello");
    source.SetMode(TAllKinds::TMode::mdSafe);
    source.SetOptions(TAllKinds::TOption::opC);
    // Deliberately not one of the context's engines, for the check of the empty selection below.
    source.SetEngine("elsewhere");
    source.SetChoice("two");
    TVclHelper *helper = Build(panel, context, &source);
    auto *buffer = qobject_cast<TAllKinds *>(helper->Buffer());
    // This model keeps its buttons, so the buffer has to be a separate object of the same class.
    QVERIFY(buffer && buffer != &source);

    auto *toggle = Find<TQeltToggleSwitch>(&panel, "tglEnabled");
    auto *spin = Find<TQeltSpinEdit>(&panel, "spnCount");
    auto *edit = Find<TQeltEdit>(&panel, "edtTitle");
    auto *mode = Find<TQeltComboBox>(&panel, "cbxMode");
    auto *engine = Find<TQeltComboBox>(&panel, "cbxEngine");
    QVERIFY(toggle && spin && edit && mode && engine);
    QVERIFY(toggle->Checked());
    QCOMPARE(spin->Value(), 42);
    QCOMPARE(edit->Text(), QString("Hello"));
    QCOMPARE(mode->Text(), QString("mdSafe"));
    QVERIFY(Find<TQeltCheckBox>(&panel, "chkOptions2")->Checked());
    QVERIFY(!Find<TQeltCheckBox>(&panel, "chkOptions0")->Checked());
    // A value not among the choices of a list-only combo selects nothing.
    QCOMPARE(engine->ItemIndex(), -1);

    // Control to buffer.
    toggle->click();
    QVERIFY(!buffer->Enabled());
    spin->SetValue(7);
    QCOMPARE(buffer->Count(), 7);
    edit->SetText("World");
    QCOMPARE(buffer->Title(), QString("World"));
    Find<TQeltCheckBox>(&panel, "chkOptions1")->click();
    // The source began with opC (4). Ticking box 1 adds opB (2), so the buffer holds 6.
    QCOMPARE(int(buffer->Options()), 2 | 4);
    // The edits stay in the buffer: nothing has pressed OK or Apply, so the source keeps its
    // title.
    QCOMPARE(source.Title(), QString("Hello"));

    // Buffer to control.
    buffer->SetTitle("Again");
    QCOMPARE(edit->Text(), QString("Again"));
    // Replaces the whole set, 6 by 1, so box 0 has to become checked and box 1 unchecked.
    buffer->SetOptions(TAllKinds::TOption::opA);
    QVERIFY(Find<TQeltCheckBox>(&panel, "chkOptions0")->Checked());
    QVERIFY(!Find<TQeltCheckBox>(&panel, "chkOptions1")->Checked());

    // The drop-down asks OnGetItems for what it shows.
    engine->showPopup();
    QCOMPARE(engine->Items(), context->Engines);
    engine->hidePopup();
}

void TVclObjectEditorTest::ReadsTheRowsAttributes()
{
    auto context = std::make_shared<TAllKindsContext>();
    // Has to be set before Build, because the model reads it on creation.
    context->EnabledExtra = ",ReadOnly=True";
    QWidget panel;
    TAllKinds source;
    Build(panel, context, &source);
    auto *toggle = Find<TQeltToggleSwitch>(&panel, "tglEnabled");
    QVERIFY(!toggle->isEnabled());
    QCOMPARE(toggle->Caption(), QString("Switch on"));
    QCOMPARE(Find<TQeltLabel>(&panel, "lblEnabled")->Caption(), QString("Enabled"));
    auto *spin = Find<TQeltSpinEdit>(&panel, "spnCount");
    QCOMPARE(spin->Min(), 0);
    QCOMPARE(spin->Max(), 10000);
}

void TVclObjectEditorTest::SizesRowsInTextBoxHeights()
{
    auto context = std::make_shared<TAllKindsContext>();
    // Brings the rows of the second page onto the page that is shown, so that their heights are
    // laid out too.
    context->SecondPage = "Page=General";
    QWidget panel;
    TAllKinds source;
    Build(panel, context, &source);
    const int textBox = UxGuide().GetTextBoxHeight();
    const int related = UxGuide().GetSpacingRelatedControlsVert();
    QCOMPARE(Find<QWidget>(&panel, "rowCount")->height(), textBox + related);
    // One text box for each of the three check items, and one spacing for the whole row.
    QCOMPARE(Find<QWidget>(&panel, "rowOptions")->height(), 3 * textBox + related);
    // Two choices, and two more units for the rest of the row. After a refresh to four choices the
    // same sum gives six.
    QCOMPARE(Find<QWidget>(&panel, "rowChoice")->height(), 4 * textBox + related);
    QCOMPARE(Find<QWidget>(&panel, "chkOptions1")->height(), textBox);
    // One-line controls are one text-box height, centred in their row.
    auto *spin = Find<TQeltSpinEdit>(&panel, "spnCount");
    QCOMPARE(spin->height(), textBox);
    // The row is taller than the control by one spacing, and half of that lies above it. A spacing
    // of 7 would give a top of 3, as the division drops the remainder.
    QCOMPARE(spin->geometry().top(), related / 2);
    QVERIFY(spin->minimumWidth() >= 50 * UxGuide().GetHorzBaseUnits());
    // Check lists are set apart by separators, the first row of a group never.
    QVERIFY(!panel.findChildren<QWidget *>("separator").isEmpty());
}

void TVclObjectEditorTest::AlignsLabelsPerPage()
{
    auto context = std::make_shared<TAllKindsContext>();
    QWidget panel;
    TAllKinds source;
    Build(panel, context, &source);
    auto *enabled = Find<TQeltLabel>(&panel, "lblEnabled");
    auto *count = Find<TQeltLabel>(&panel, "lblCount");
    auto *title = Find<TQeltLabel>(&panel, "lblTitle");
    auto *options = Find<TQeltLabel>(&panel, "lblOptions");
    auto *engine = Find<TQeltLabel>(&panel, "lblEngine");
    const QFontMetrics metrics = enabled->fontMetrics();
    // The widest caption of the page plus 4 pixels. The shorter labels must take this width as
    // well, so that the controls line up.
    const int generalWidth = metrics.horizontalAdvance("A much longer title") + 4;
    QCOMPARE(enabled->width(), generalWidth);
    QCOMPARE(count->width(), generalWidth);
    QCOMPARE(title->width(), generalWidth);
    const int moreWidth = qMax(metrics.horizontalAdvance("Options"),
                               qMax(metrics.horizontalAdvance("Engine"), metrics.horizontalAdvance("Choice"))) +
                          4;
    // The second page is not showing, so its labels are checked by the limits set on them and not
    // by a width that needs a layout pass.
    QCOMPARE(options->minimumWidth(), moreWidth);
    QCOMPARE(engine->maximumWidth(), moreWidth);
}

// The page list depends only on there being more than one page, while the tabs need ShowTabs as
// well.
void TVclObjectEditorTest::ShowsTabsOnlyWithShowTabsAndSeveralPages_data()
{
    QTest::addColumn<bool>("showTabs");
    QTest::addColumn<bool>("twoPages");
    QTest::addColumn<bool>("tabs");
    QTest::addColumn<bool>("list");
    QTest::newRow("two pages, tabs") << true << true << true << true;
    QTest::newRow("two pages, no tabs") << false << true << false << true;
    QTest::newRow("one page") << true << false << false << false;
}

void TVclObjectEditorTest::ShowsTabsOnlyWithShowTabsAndSeveralPages()
{
    QFETCH(bool, showTabs);
    QFETCH(bool, twoPages);
    QFETCH(bool, tabs);
    QFETCH(bool, list);
    auto context = std::make_shared<TAllKindsContext>();
    context->ShowTabs = showTabs;
    if (!twoPages)
        context->SecondPage = "Page=General";
    QWidget panel;
    TAllKinds source;
    TVclHelper *helper = Build(panel, context, &source);
    // Visibility also depends on the panel being shown, which Build has done.
    QCOMPARE(helper->PageControl()->tabBar()->isVisible(), tabs);
    QCOMPARE(helper->TreeList() != nullptr, list);
    if (list) {
        // Choosing an entry in the list has to turn the page, and the helper's own index has to
        // agree with the page control.
        helper->TreeList()->SetItemIndex(1);
        QCOMPARE(helper->PageControl()->TabIndex(), 1);
        QCOMPARE(helper->TabIndex(), 1);
    }
}

void TVclObjectEditorTest::ButtonsFollowTheBuffer()
{
    auto context = std::make_shared<TAllKindsContext>();
    QWidget panel;
    TAllKinds source;
    TVclHelper *helper = Build(panel, context, &source);
    QVERIFY(!helper->OkButton()->isEnabled());
    QVERIFY(!helper->ApplyButton()->isEnabled());
    QVERIFY(!helper->CancelButton()->isEnabled());
    auto *buffer = qobject_cast<TAllKinds *>(helper->Buffer());
    // The change goes directly to the buffer. No events are processed before the checks, so the
    // buttons must follow the notification itself.
    buffer->SetTitle("changed");
    QVERIFY(helper->OkButton()->isEnabled());
    QVERIFY(helper->ApplyButton()->isEnabled());
    QVERIFY(helper->CancelButton()->isEnabled());
    // The context rejects this title, so OK and Apply go off although the buffer differs from the
    // source.
    buffer->SetTitle("bad");
    QVERIFY(!helper->OkButton()->isEnabled());
    QVERIFY(!helper->ApplyButton()->isEnabled());
    // A click on a disabled button does nothing, so the reset title below also shows that Cancel
    // stays usable with an invalid buffer.
    helper->CancelButton()->click();
    // Cancel puts the source's value, an empty title, back into the same buffer object.
    QCOMPARE(buffer->Title(), QString());
    QVERIFY(!helper->CancelButton()->isEnabled());

    context->SetAcceptSameValue(true);
    // Changing the context's flag alters no property, so the update is called by hand. OK is then
    // enabled although nothing has changed.
    helper->UpdateButtons(nullptr, QString());
    QVERIFY(helper->OkButton()->isEnabled());
    QCOMPARE(helper->CancelButton()->Caption(), QString("Cancel"));
    QCOMPARE(helper->OkButton()->Caption(), QString("OK"));
    QCOMPARE(helper->ApplyButton()->Caption(), QString("Apply"));
    // From the left: OK, Apply, Cancel at the right edge.
    QVERIFY(helper->OkButton()->x() < helper->ApplyButton()->x());
    QVERIFY(helper->ApplyButton()->x() < helper->CancelButton()->x());
}

void TVclObjectEditorTest::ValidationMemoShowsOnlyWithLines()
{
    auto context = std::make_shared<TAllKindsContext>();
    QWidget panel;
    TAllKinds source;
    TVclHelper *helper = Build(panel, context, &source);
    auto *memo = Find<TQeltMemo>(&panel, "mmoValidator");
    QVERIFY(memo);
    QVERIFY(!memo->isVisible());
    qobject_cast<TAllKinds *>(helper->Buffer())->SetTitle("bad");
    // Lets the layout place the memo that has just appeared, before its visibility and height are
    // read.
    QApplication::processEvents();
    QVERIFY(memo->isVisible());
    QCOMPARE(memo->Text(), QString("The title is bad."));
    QCOMPARE(memo->height(), 2 * UxGuide().GetTextBoxHeight());
}

void TVclObjectEditorTest::RadioRefreshKeepsTheValueAndResizes()
{
    auto context = std::make_shared<TAllKindsContext>();
    QWidget panel;
    TAllKinds source;
    source.SetChoice("two");
    TVclHelper *helper = Build(panel, context, &source);
    auto *buffer = qobject_cast<TAllKinds *>(helper->Buffer());
    auto *refresh = Find<TQeltButton>(&panel, "btnRefresh");
    QCOMPARE(refresh->Caption(), QString("Reload"));
    int changes = 0;
    // Added after the source is bound, so it counts only changes from here on. A refresh that
    // briefly cleared the choice and set it again would show up as a count above 0.
    buffer->AddObserver(TPropertyChangedEvent{&panel, "count", [&](QObject *, const QString &) { ++changes; }});
    refresh->click();
    QApplication::processEvents();
    QCOMPARE(buffer->Choice(), QString("two"));
    QCOMPARE(changes, 0);
    const int textBox = UxGuide().GetTextBoxHeight();
    // Four choices and the two further units, where the row had 2 + 2 before.
    QCOMPARE(Find<QWidget>(&panel, "rowChoice")->height(), 6 * textBox + UxGuide().GetSpacingRelatedControlsVert());
    // Searched inside the row, because the names rb0 and rb1 do not contain the property. "two"
    // has index 1 both before and after the refresh.
    auto *second = Find<TQeltRadioButton>(Find<QWidget>(&panel, "rowChoice"), "rb1");
    QVERIFY(second && second->Checked());
    // A value not among the choices checks the first.
    buffer->SetChoice("missing");
    QVERIFY(Find<TQeltRadioButton>(Find<QWidget>(&panel, "rowChoice"), "rb0")->Checked());
}

// The first CancelClick is used up by the open drop-down, and only the second one cancels the
// edit.
void TVclObjectEditorTest::EscClosesADroppedDownComboOnly()
{
    auto context = std::make_shared<TAllKindsContext>();
    QWidget panel;
    TAllKinds source;
    TVclHelper *helper = Build(panel, context, &source);
    int cancels = 0;
    helper->SetOnCancelChanges(TNotifyEvent(&panel, "cancel", [&](QObject *) { ++cancels; }));
    auto *mode = Find<TQeltComboBox>(&panel, "cbxMode");
    mode->showPopup();
    QVERIFY(mode->view()->isVisible());
    helper->CancelClick();
    QVERIFY(!mode->view()->isVisible());
    QCOMPARE(cancels, 0);
    helper->CancelClick();
    QCOMPARE(cancels, 1);
}

// One row for each kind of colour the box names. A colour without a name is shown by its red,
// green and blue in hexadecimal: 0x12, 0x34, 0x56 gives #123456.
void TVclObjectEditorTest::ColourBoxShowsPrettyNamesAndEditsTheSource_data()
{
    QTest::addColumn<qint32>("value");
    QTest::addColumn<QString>("name");
    QTest::newRow("standard") << TColor::FromRGB(255, 0, 0).Value << "Red";
    QTest::newRow("extended") << TColor::FromRGB(0xC0, 0xDC, 0xC0).Value << "Money Green";
    QTest::newRow("system") << SystemWindowText.Value << "Window Text";
    QTest::newRow("none") << NoColor.Value << "None";
    QTest::newRow("default") << DefaultColor.Value << "Default";
    QTest::newRow("custom") << TColor::FromRGB(0x12, 0x34, 0x56).Value << "Custom (#123456)";
}

void TVclObjectEditorTest::ColourBoxShowsPrettyNamesAndEditsTheSource()
{
    QFETCH(qint32, value);
    QFETCH(QString, name);
    QWidget panel;
    TLooks source;
    source.SetBackground(TColor(value));
    TObjectEditorHelper *helper =
        ObjectEditorClass().MakeObjectView(TLooks::staticMetaObject, &panel, std::make_shared<TLooksContext>());
    helper->SetSource(&source);
    // Without buttons there is no copy, so the picks below can be checked on the source at once.
    QCOMPARE(helper->Buffer(), &source);
    auto *box = Find<TColorBox>(&panel, "clbBackground");
    QVERIFY(box);
    QCOMPARE(box->currentText(), name);

    // The custom entry asks the colour dialog; the chosen colour reaches the source.
    TColorBox::CustomColorDialog() = [](TColor &color, QWidget *) {
        color = TColor::FromRGB(1, 2, 3);
        return true;
    };
    // The last entry is the custom one. The signal is sent by hand, as if the user had chosen that
    // entry, and the function set above answers in place of a dialog.
    box->activated(box->count() - 1);
    QCOMPARE(source.Background(), TColor::FromRGB(1, 2, 3));
    QCOMPARE(box->currentText(), QString("Custom (#010203)"));
    // The first entry is black, so an ordinary pick has to replace the custom colour without
    // asking the dialog.
    box->activated(0);
    QCOMPARE(source.Background(), Black);
}

void TVclObjectEditorTest::FontDialogNeverChangesTheColour()
{
    QWidget panel;
    TLooks source;
    // Blue is not among the things the replaced dialog returns, so finding it again at the end
    // proves that it was kept.
    source.Font()->SetColor(TColor::FromRGB(0, 0, 255));
    TObjectEditorHelper *helper =
        ObjectEditorClass().MakeObjectView(TLooks::staticMetaObject, &panel, std::make_shared<TLooksContext>());
    helper->SetSource(&source);
    panel.show();
    QApplication::processEvents();
    auto *fontLabel = Find<TQeltLabel>(&panel, "lblFontFont");
    QCOMPARE(fontLabel->Caption(),
             QString::asprintf("%s, %d", qPrintable(source.Font()->Name()), source.Font()->Size()));
    QCOMPARE(Find<TQeltLabel>(&panel, "lblSampleFont")->Caption(), QString("AaBbYyZz"));
    QCOMPARE(Find<QWidget>(&panel, "rowFont")->height(),
             3 * UxGuide().GetTextBoxHeight() + UxGuide().GetSpacingRelatedControlsVert());

    // Answers with a new name, size and weight. A QFont holds no colour, so copying everything
    // from it blindly would have none to offer.
    TFontPropertyHelper::FontDialog() = [](QFont &font, QWidget *) {
        font = QFont("Courier", 14);
        font.setBold(true);
        return true;
    };
    Find<TQeltButton>(&panel, "btnModify")->click();
    QCOMPARE(source.Font()->Name(), QString("Courier"));
    QCOMPARE(source.Font()->Size(), 14);
    QCOMPARE(source.Font()->Color(), TColor::FromRGB(0, 0, 255));
    // The label has to follow the change with the same "name, size" text it had at the start.
    QCOMPARE(fontLabel->Caption(), QString("Courier, 14"));
}

// The counterpart of the drop-down test for a grid: the first CancelClick ends the cell's editing,
// the second one cancels the whole edit.
void TVclObjectEditorTest::EscInAnOpenCellEditorCancelsTheCellOnly()
{
    QWidget panel;
    TAllKinds source;
    auto *helper = static_cast<TVclHelper *>(
        ObjectEditorClass().MakeObjectView(TAllKinds::staticMetaObject, &panel, std::make_shared<TGridContext>()));
    helper->SetSource(&source);
    panel.show();
    QApplication::processEvents();
    int cancels = 0;
    helper->SetOnCancelChanges(TNotifyEvent(&panel, "cancel", [&](QObject *) { ++cancels; }));
    auto *grid = Find<QTableWidget>(&panel, "grid");
    // A new QTableWidget has no items, and editItem needs one. The table takes ownership of it.
    grid->setItem(0, 0, new QTableWidgetItem("cell"));
    grid->setCurrentCell(0, 0);
    grid->editItem(grid->item(0, 0));
    QApplication::processEvents();
    // An item view creates its cell editor as a child of the viewport, and for text that is a line
    // edit.
    QWidget *cellEditor = grid->viewport()->findChild<QLineEdit *>();
    QVERIFY(cellEditor);
    cellEditor->setFocus();
    QApplication::processEvents();
    // Makes sure that the cell really has the focus, as it would while a user types. Otherwise the
    // test below would start from the wrong state.
    QCOMPARE(QApplication::focusWidget(), cellEditor);
    helper->CancelClick();
    QApplication::processEvents();
    QCOMPARE(cancels, 0);
    // The view may delete the editor later than it closes it, so gone or hidden both count. The
    // pointer is looked at only if a line edit still exists.
    QVERIFY(grid->viewport()->findChildren<QLineEdit *>().isEmpty() || !cellEditor->isVisible());
    helper->CancelClick();
    QCOMPARE(cancels, 1);
}

void TVclObjectEditorTest::RowsOfTenUnitsOrTheRestOfThePage_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<bool>("client");
    QTest::newRow("ten units") << QString() << false;
    QTest::newRow("AlignToClient") << ",AlignToClient=True" << true;
}

// Measures the grid row on a panel 700 pixels high, where a row aligned to the client has plenty
// of room beyond ten units.
void TVclObjectEditorTest::RowsOfTenUnitsOrTheRestOfThePage()
{
    QFETCH(QString, extra);
    QFETCH(bool, client);
    auto context = std::make_shared<TGridContext>();
    context->Extra = extra;
    QWidget panel;
    TAllKinds source;
    TObjectEditorHelper *helper = ObjectEditorClass().MakeObjectView(TAllKinds::staticMetaObject, &panel, context);
    helper->SetSource(&source);
    panel.resize(600, 700);
    panel.show();
    QApplication::processEvents();
    const int tenUnits = 10 * UxGuide().GetTextBoxHeight() + UxGuide().GetSpacingRelatedControlsVert();
    const int height = Find<QWidget>(&panel, "rowTitle")->height();
    // Asks for more than one extra text box, so that a few stray pixels do not pass for filling
    // the page.
    if (client)
        QVERIFY2(height > tenUnits + UxGuide().GetTextBoxHeight(), qPrintable(QString::number(height)));
    else
        QCOMPARE(height, tenUnits);
}

void TVclObjectEditorTest::EditObjectAnswersOkAndCancel_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("OK") << "btnOK" << true;
    QTest::newRow("Cancel") << "btnCancel" << false;
}

// Edits the title in the modal window and closes it with either button, then looks at the answer
// and at the source.
void TVclObjectEditorTest::EditObjectAnswersOkAndCancel()
{
    QFETCH(QString, button);
    QFETCH(bool, confirmed);
    auto context = std::make_shared<TAllKindsContext>();
    TAllKinds source;
    source.SetTitle("before");
    bool okWasDisabled = false;
    // Registered before EditObject, which returns only after the window has closed. The lambda
    // runs during that call, so it can use the local variables by reference.
    OnNextModalWindow([&](QWidget *window) {
        QCOMPARE(window->objectName(), QString("TAllKinds_Editor"));
        // Read before the title is edited, since that edit enables OK.
        okWasDisabled = !window->findChild<TQeltButton *>("btnOK")->isEnabled();
        window->findChild<TQeltEdit *>("edtTitle")->SetText("after");
        window->findChild<TQeltButton *>(button)->click();
    });
    QCOMPARE(ObjectEditorClass().EditObject(source, context), confirmed);
    QVERIFY(okWasDisabled);
    // Cancel has to leave the source untouched, which works because the window edited a copy.
    QCOMPARE(source.Title(), confirmed ? QString("after") : QString("before"));
}

// The editor's window remembered larger than its content: it opens at those bounds, not at the
// size its rows need.
void TVclObjectEditorTest::ARestoredPlacementKeepsItsBounds()
{
    const QRect remembered(10, 20, 785, 560);
    TWindowPlacement placement;
    placement.ShowCmd = 1;
    placement.SetNormalRect(remembered);
    auto placements = std::make_shared<TFakePlacementSettings>();
    // An entry is the window's object name, an equals sign and the encoded placement. The name has
    // to match the one EditObject gives its window.
    placements->Lines = {QStringLiteral("TAllKinds_Editor=") + EncodePlacement(placement)};
    // Installed before the window opens, because the placement is applied by the time the handler
    // below runs.
    UsePlacementSettings(placements);
    auto context = std::make_shared<TAllKindsContext>();
    TAllKinds source;
    QRect shown;
    bool applied = false;
    OnNextModalWindow([&](QWidget *window) {
        // Taken while the window is still open. The Cancel click at the end of the handler closes
        // it.
        shown = window->geometry();
        // False for a window that is no TQeltForm, so the check below also requires that class.
        applied = qobject_cast<TQeltForm *>(window) && qobject_cast<TQeltForm *>(window)->PlacementApplied();
        window->findChild<TQeltButton *>("btnCancel")->click();
    });
    QVERIFY(!ObjectEditorClass().EditObject(source, context));
    // Puts an empty fake back, so that the remembered bounds do not affect windows opened by later
    // tests.
    UsePlacementSettings(std::make_shared<TFakePlacementSettings>());
    // Shows that the bounds come from the stored placement and are not the content's own size by
    // chance.
    QVERIFY(applied);
    QCOMPARE(shown, remembered);
}

// Supplies main with a QApplication. The moc file follows because classes with Q_OBJECT are
// defined in this source file.
QTEST_MAIN(TVclObjectEditorTest)
#include "TVclObjectEditorTest.moc"
