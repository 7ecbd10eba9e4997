/*
 * Checks the property editor that puts a memo into an object editor's row, running against real
 * widgets on a panel. Each test picks a property and an attribute string in a TNotesContext, and
 * Build turns them into a view bound to a TNotes source, where the controls are found by object
 * name. Typing in the memo must reach the source, and setting the source must reach the memo. UI
 * settings, text popup and highlighter hook are process-wide, so tests install them before they
 * build and cleanup takes them out again.
 */
#include "objecteditor/views/TVclMemoPropertyEditor.h"

#include "foundation/ECustomException.h"
#include "foundation/TNotifyPropertyChanged.h"
#include "objecteditor/TObjectEditorContext.h"
#include "objecteditor/TStringProperty.h"
#include "objecteditor/views/TVclHelper.h"
#include "objecteditor/views/TVclObjectEditor.h"
#include "support/TestPropertyMacro.h"
#include "support/views/TFakeUISettings.h"
#include "support/views/TFakeViewServices.h"
#include "ui/TQeltSynSQLiteSyn.h"
#include "ui/TQeltSyntaxHighlighterList.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TQeltSynLexer.h"
#include "ui/views/TQeltSynMemo.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// Notes of a database object: a script, a text of many lines and a list of lines.
class TNotes : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(QString Script READ Script WRITE SetScript)
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
public:
    Q_INVOKABLE explicit TNotes(QObject *parent = nullptr) : TNotifyPropertyChanged(parent) {}

    // The macro supplies the getters and setters that the Q_PROPERTY lines name, backed by the F
    // fields below.
    TALLOWIN_TEST_PROPERTY(QString, Script)
    TALLOWIN_TEST_PROPERTY(QStringList, Lines)

private:
    QString FScript;
    QStringList FLines;
};

/// One row for the property, of kind TStringProperty for texts, with the given attributes.
class TNotesContext : public TObjectEditorContext
{
public:
    // Attributes is glued straight onto the label, so it has to be empty or begin with a comma:
    // ",Syntax=SQL" gives "Label=Script,Syntax=SQL".
    std::unique_ptr<TObjectViewModel> CreateViewModel(const QMetaObject &) override
    {
        auto model = std::make_unique<TObjectViewModel>();
        // With all three buttons off there is no buffered copy to confirm. The editors work on the
        // source itself, which is why tests can read the source right after typing.
        model->SetShowOkButton(false);
        model->SetShowCancelButton(false);
        model->SetShowApplyButton(false);
        // The list is added as a plain TProperty. Any other name falls to the TStringProperty
        // branch with the label Script.
        if (Property == "Lines")
            model->Add<TProperty>(Property, "Label=Lines" + Attributes);
        else
            model->Add<TStringProperty>(Property, "Label=Script" + Attributes);
        return model;
    }

    // Read when the view is built, so a test has to set both fields before it calls Build.
    QString Property = "Script";
    QString Attributes;
};

/// Counts the recolourings of each highlighter.
QHash<const TSynCustomHighlighter *, int> &Recoloured()
{
    // One table for the whole process, keyed by address. A later highlighter may get the address
    // of a destroyed one, so a test clears the table before it counts.
    static QHash<const TSynCustomHighlighter *, int> counts;
    return counts;
}

// Installed as the highlighter theme hook. The index operator starts a missing entry at 0, so the
// first call for a highlighter leaves 1.
void CountRecolouring(TSynCustomHighlighter &highlighter)
{
    ++Recoloured()[&highlighter];
}

} // namespace

class TVclMemoPropertyEditorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. The registration has to come before Build, which asks
    // ObjectEditorClass() for the view and casts the result to TVclHelper.
    void initTestCase()
    {
        UseUxGuide(std::make_shared<TFakeUxGuide>(8, 13));
        UsePersistedProperties(std::make_shared<TFakePersistedProperties>());
        UsePlacementSettings(std::make_shared<TFakePlacementSettings>());
        RegisterVclObjectEditor();
    }
    // Qt Test runs this after each test and each data row, also after a failed one, so a popup or
    // a hook left by one case cannot change the next.
    void cleanup()
    {
        UseUISettings({});
        UseTextPopup({});
        SetHighlighterThemeHook(nullptr);
    }

    void ChoosesTheMemoForItsRows_data();
    void ChoosesTheMemoForItsRows();
    void SqlMemoIsTenTextBoxesOrTheRestOfThePage_data();
    void SqlMemoIsTenTextBoxesOrTheRestOfThePage();
    void FollowsThePropertyBothWays_data();
    void FollowsThePropertyBothWays();
    void FollowsTheEditorSettingsWhileItHasASource();
    void SwitchingTheHighlighterListRecoloursAnOpenMemo();
    void RightButtonOpensTheTextPopupWhenThereIsOne_data();
    void RightButtonOpensTheTextPopupWhenThereIsOne();
    void RaisesAssertionFailuresForMisuse();

private:
    // Makes the view in the panel, binds the source, then shows the panel at a fixed size. The
    // events are processed last so that the layout has run before a test reads heights or
    // geometry.
    TVclHelper *Build(QWidget &panel, const std::shared_ptr<TNotesContext> &context, TNotes *source)
    {
        auto *helper =
            static_cast<TVclHelper *>(ObjectEditorClass().MakeObjectView(TNotes::staticMetaObject, &panel, context));
        helper->SetSource(source);
        panel.resize(600, 700);
        panel.show();
        QApplication::processEvents();
        return helper;
    }
};

// The rows pin down the choice of control. A Script row needs MultiLine=True to get a memo at all,
// and a Syntax attribute of whatever value turns that memo into the code memo with a gutter.
void TVclMemoPropertyEditorTest::ChoosesTheMemoForItsRows_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("sqlHighlighter");
    QTest::addColumn<bool>("gutter");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("SQL") << "Script"
                         << ",MultiLine=True,Syntax=SQL,AlignToClient=True"
                         << "TQeltSynMemo" << true << true << false;
    // The syntax name is matched without regard to case, so "sql" has to give the same highlighter
    // as "SQL".
    QTest::newRow("SQL in other case") << "Script"
                                       << ",MultiLine=True,Syntax=sql"
                                       << "TQeltSynMemo" << true << true << false;
    // A syntax other than SQL still gives the code memo and its gutter, but no highlighter.
    QTest::newRow("other syntax") << "Script"
                                  << ",MultiLine=True,Syntax=Text"
                                  << "TQeltSynMemo" << false << true << false;
    QTest::newRow("without gutter") << "Script"
                                    << ",MultiLine=True,Syntax=Text,ShowGutter=False"
                                    << "TQeltSynMemo" << false << false << false;
    QTest::newRow("read-only code") << "Script"
                                    << ",MultiLine=True,Syntax=SQL,ReadOnly=True"
                                    << "TQeltSynMemo" << true << true << true;
    QTest::newRow("plain") << "Script"
                           << ",MultiLine=True"
                           << "TQeltMemo" << false << false << false;
    QTest::newRow("read-only plain") << "Script"
                                     << ",MultiLine=True,ReadOnly=true"
                                     << "TQeltMemo" << false << false << true;
    // A string list gets a memo without MultiLine, because its type already means several lines.
    QTest::newRow("string list") << "Lines"
                                 << ""
                                 << "TQeltMemo" << false << false << false;
    QTest::newRow("string list as code") << "Lines"
                                         << ",Syntax=Text"
                                         << "TQeltSynMemo" << false << true << false;
    // Syntax without MultiLine does not make a memo: the text keeps its one-line edit.
    QTest::newRow("one-line text") << "Script"
                                   << ",Syntax=SQL"
                                   << "TQeltEdit" << false << false << false;
}

// Finds the control by its prefix and property name, such as "mmoScript" or "edtScript", then
// compares class, frame, highlighter and gutter with the row's columns.
void TVclMemoPropertyEditorTest::ChoosesTheMemoForItsRows()
{
    QFETCH(QString, property);
    QFETCH(QString, attributes);
    QFETCH(QString, control);
    QFETCH(bool, sqlHighlighter);
    QFETCH(bool, gutter);
    QFETCH(bool, readOnly);
    auto context = std::make_shared<TNotesContext>();
    context->Property = property;
    context->Attributes = attributes;
    QWidget panel;
    TNotes source;
    Build(panel, context, &source);
    // The one-line case ends here, since the checks below need a memo. That no TMemoFrame exists
    // shows that no memo was made beside the edit.
    if (control == "TQeltEdit") {
        QVERIFY(panel.findChild<TQeltEdit *>("edt" + property));
        QVERIFY(!panel.findChild<TMemoFrame *>());
        return;
    }
    QWidget *memo = panel.findChild<QWidget *>("mmo" + property);
    QVERIFY(memo);
    // The meta-object's class name includes the namespace, hence the prefix.
    QCOMPARE(QString(memo->metaObject()->className()), "Tallowin::" + control);
    // Read through the meta-object, so the same line serves both memo classes.
    QCOMPARE(memo->property("ReadOnly").toBool(), readOnly);
    // The memo fills its frame, inside the two bevels.
    auto *frame = qobject_cast<TMemoFrame *>(memo->parentWidget());
    QVERIFY(frame);
    // Two pixels are left free on each side: a frame of 100 by 50 holds a memo of 96 by 46 at (2,
    // 2).
    QCOMPARE(memo->geometry(), frame->rect().adjusted(2, 2, -2, -2));
    if (auto *code = qobject_cast<TQeltSynMemo *>(memo)) {
        // The cast gives null for a missing highlighter and for one of another class. The next
        // line tells these apart: without SQL there must be none at all.
        QCOMPARE(qobject_cast<TQeltSynSQLiteSyn *>(code->Highlighter()) != nullptr, sqlHighlighter);
        QCOMPARE(code->Highlighter() != nullptr, sqlHighlighter);
        // The highlighter belongs to the widget around the frame, so Qt's parent ownership deletes
        // it with that widget.
        if (sqlHighlighter)
            QCOMPARE(code->Highlighter()->parent(), frame->parentWidget());
        QCOMPARE(code->ShowLineNumbers(), gutter);
        // Room for ten digits in the gutter.
        const long digit = code->SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH,
                                               static_cast<unsigned long>(QsciScintillaBase::STYLE_LINENUMBER), "0");
        if (gutter)
            QVERIFY2(code->marginWidth(TSynMemoDX::LineNumberMargin) >= 10 * digit,
                     qPrintable(QString("%1 for digits of %2").arg(code->marginWidth(0)).arg(digit)));
        // The ident joins class and property, for example "TNotes.Script".
        QCOMPARE(code->Ident(), "TNotes." + property);
        QCOMPARE(code->frameShape(), QFrame::NoFrame);
        QCOMPARE(code->SendScintilla(QsciScintillaBase::SCI_GETHSCROLLBAR), 0L);
        QCOMPARE(code->SendScintilla(QsciScintillaBase::SCI_GETVSCROLLBAR), 1L);
    } else {
        // Guards the data table: a row that expects a highlighter or a gutter must not end up with
        // the plain memo.
        QVERIFY(!sqlHighlighter && !gutter);
        QCOMPARE(qobject_cast<TQeltMemo *>(memo)->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
}

void TVclMemoPropertyEditorTest::SqlMemoIsTenTextBoxesOrTheRestOfThePage_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<bool>("client");
    QTest::newRow("ten text boxes") << ",MultiLine=True,Syntax=SQL" << false;
    QTest::newRow("rest of the page") << ",MultiLine=True,Syntax=SQL,AlignToClient=True" << true;
}

// Compares the height of a Script row of fixed size with that of one aligned to the client, on a
// panel 700 pixels high.
void TVclMemoPropertyEditorTest::SqlMemoIsTenTextBoxesOrTheRestOfThePage()
{
    QFETCH(QString, attributes);
    QFETCH(bool, client);
    auto context = std::make_shared<TNotesContext>();
    context->Attributes = attributes;
    QWidget panel;
    TNotes source;
    Build(panel, context, &source);
    const int tenBoxes = 10 * UxGuide().GetTextBoxHeight();
    // A row is its control units plus one vertical spacing. With a text box of 20 and a spacing of
    // 6 that would be 10 * 20 + 6 = 206.
    const int rowHeight = tenBoxes + UxGuide().GetSpacingRelatedControlsVert();
    auto *row = panel.findChild<QWidget *>("rowScript");
    auto *memo = panel.findChild<TQeltSynMemo *>("mmoScript");
    QVERIFY(row && memo);
    // The 4 pixels are the frame's bevels, two above the memo and two below.
    QVERIFY(memo->height() >= tenBoxes - 4);
    if (!client) {
        QCOMPARE(row->height(), rowHeight);
        return;
    }
    const int before = row->height();
    // The row must beat the fixed height by more than one text box, so a rounding difference
    // cannot pass for filling the page.
    QVERIFY2(before > rowHeight + UxGuide().GetTextBoxHeight(), qPrintable(QString::number(before)));
    // It keeps taking the rest of the page as the page grows.
    panel.resize(600, 900);
    QApplication::processEvents();
    // The panel grew by 200 pixels, from 700 to 900. Asking for 150 leaves room for the layout to
    // keep some of it.
    QVERIFY(row->height() >= before + 150);
}

void TVclMemoPropertyEditorTest::FollowsThePropertyBothWays_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("attributes");
    QTest::newRow("list in a memo") << "Lines"
                                    << "";
    QTest::newRow("list in a code memo") << "Lines"
                                         << ",Syntax=Text";
    QTest::newRow("text in a memo") << "Script"
                                    << ",MultiLine=True";
    QTest::newRow("text in a code memo") << "Script"
                                         << ",MultiLine=True,Syntax=SQL";
}

// Runs one sequence over both property types and both memo classes, reaching the memo only through
// its Text and Lines properties and key events.
void TVclMemoPropertyEditorTest::FollowsThePropertyBothWays()
{
    QFETCH(QString, property);
    QFETCH(QString, attributes);
    auto context = std::make_shared<TNotesContext>();
    context->Property = property;
    context->Attributes = attributes;
    QWidget panel;
    TNotes source;
    // Both properties are filled whichever one the row shows, so that one setup serves all data
    // rows.
    source.SetLines({"first", "second"});
    source.SetScript("select 1;\nselect 2;");
    Build(panel, context, &source);
    QWidget *memo = panel.findChild<QWidget *>("mmo" + property);
    QVERIFY(memo);
    const bool list = property == "Lines";
    // Carriage returns are dropped before comparing, so the check does not depend on the line
    // ending the memo uses.
    QCOMPARE(memo->property("Text").toString().remove('\r'),
             list ? QString("first\nsecond") : QString("select 1;\nselect 2;"));

    // Typing at the end changes the property.
    memo->setFocus();
    // Ctrl+End moves the caret behind the last line first. Without it the new line would go in
    // wherever the caret stood after the memo got the focus.
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "third");
    QApplication::processEvents();
    // The typed Return has to become a new list entry, not a line break inside "second".
    if (list)
        QCOMPARE(source.Lines(), QStringList({"first", "second", "third"}));
    else
        QCOMPARE(source.Script().remove('\r'), QString("select 1;\nselect 2;\nthird"));

    // Replacing the property from code refreshes the memo.
    source.SetLines({"only"});
    source.SetScript("pragma optimize;");
    // No events are processed between the setter and this check, so the memo has to refresh during
    // the change notification itself.
    QCOMPARE(memo->property("Text").toString(), list ? QString("only") : QString("pragma optimize;"));
    QCOMPARE(memo->property("Lines").toStringList(), list ? QStringList{"only"} : QStringList{"pragma optimize;"});
}

// The editor's font and tab options come from the UI settings one way, and only while the row
// has a source.
void TVclMemoPropertyEditorTest::FollowsTheEditorSettingsWhileItHasASource()
{
    // The values are set and the settings installed before Build, so the checks after it see what
    // the memo takes over when it gets its source.
    auto settings = std::make_shared<TFakeUISettings>();
    settings->SetTabWidth(3);
    settings->SetWordWrap(true);
    settings->SetSmartTabs(false);
    UseUISettings(settings);
    auto context = std::make_shared<TNotesContext>();
    context->Attributes = ",MultiLine=True,Syntax=SQL";
    QWidget panel;
    TNotes source;
    TVclHelper *helper = Build(panel, context, &source);
    auto *memo = panel.findChild<TQeltSynMemo *>("mmoScript");
    QVERIFY(memo);
    QCOMPARE(memo->tabWidth(), 3);
    QVERIFY(memo->WordWrap());
    QVERIFY(!memo->SmartTabs());
    // The test sets no font before this, so name and size are those the fake settings start with.
    QCOMPARE(memo->Font()->Name(), QString("DejaVu Sans Mono"));
    QCOMPARE(memo->Font()->Size(), 10);
    // The highlighter's styles are drawn in the editor font.
    QCOMPARE(memo->lexer()->font(0).family(), QString("DejaVu Sans Mono"));

    settings->SetTabWidth(8);
    TFont larger;
    // The change is made on a copy and handed to SetEditorFont. Altering the settings' own font in
    // place would not go through the setter.
    larger.Assign(*settings->EditorFont());
    larger.SetSize(14);
    settings->SetEditorFont(&larger);
    QCOMPARE(memo->tabWidth(), 8);
    QCOMPARE(memo->Font()->Size(), 14);
    // The memo does not write back.
    memo->setTabWidth(5);
    // Still the 8 set above, although the memo now has 5.
    QCOMPARE(settings->TabWidth(), 8);

    // Without a source the memo no longer follows.
    helper->SetBuffer(nullptr);
    settings->SetTabWidth(2);
    settings->SetWordWrap(false);
    // 5 is the memo's own value, neither the earlier 8 nor the new 2, so it proves that the change
    // did not arrive.
    QCOMPARE(memo->tabWidth(), 5);
    QVERIFY(memo->WordWrap());
}

void TVclMemoPropertyEditorTest::SwitchingTheHighlighterListRecoloursAnOpenMemo()
{
    Recoloured().clear();
    // The hook is in place before the build, so it also sees the recolouring of a highlighter made
    // there.
    SetHighlighterThemeHook(&CountRecolouring);
    auto context = std::make_shared<TNotesContext>();
    context->Attributes = ",MultiLine=True,Syntax=SQL";
    QWidget panel;
    TNotes source;
    Build(panel, context, &source);
    auto *memo = panel.findChild<TQeltSynMemo *>("mmoScript");
    QVERIFY(memo && memo->Highlighter());
    // The build may already have recoloured the highlighter, so the checks below count from this
    // number. A highlighter not yet in the table counts as 0.
    const int before = Recoloured().value(memo->Highlighter());

    TQeltSyntaxHighlighterList other;
    other.FromJSON(TJSONValue::parse(
        R"({"Type":"TQeltSyntaxHighlighterList","Items":[{"Type":"TQeltSynSQLiteSyn","Value":{}}]})"));
    GlobalHighlighters().Assign(other);
    QCOMPARE(Recoloured().value(memo->Highlighter()), before + 1);
    // Clear and Changed together must add one recolouring, not two. They also leave the global
    // list empty for the tests that follow.
    GlobalHighlighters().Clear();
    GlobalHighlighters().Changed();
    QCOMPARE(Recoloured().value(memo->Highlighter()), before + 2);
}

void TVclMemoPropertyEditorTest::RightButtonOpensTheTextPopupWhenThereIsOne_data()
{
    QTest::addColumn<bool>("registered");
    QTest::newRow("popup registered") << true;
    QTest::newRow("no popup") << false;
}

void TVclMemoPropertyEditorTest::RightButtonOpensTheTextPopupWhenThereIsOne()
{
    QFETCH(bool, registered);
    // Made in both data rows, so that its count can be read, and must stay 0, when it is not
    // registered.
    auto popup = std::make_shared<TFakeTextPopup>();
    if (registered)
        UseTextPopup(popup);
    auto context = std::make_shared<TNotesContext>();
    context->Attributes = ",MultiLine=True,Syntax=SQL";
    QWidget panel;
    TNotes source;
    Build(panel, context, &source);
    // Made after the build, which empties the panel first.
    auto *other = new TQeltEdit(&panel);
    other->show();
    auto *memo = panel.findChild<TQeltSynMemo *>("mmoScript");
    QVERIFY(memo);
    panel.activateWindow();
    // The focus starts on another control. Only then does focus on the memo at the end show that
    // the click moved it there.
    other->setFocus();
    // Mouse events of a scroll area arrive at its viewport, so press and release are sent there
    // and not to the memo.
    QTest::mousePress(memo->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(40, 10));
    QTest::mouseRelease(memo->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(40, 10));
    QCOMPARE(popup->Count, registered ? 1 : 0);
    // Either way the memo has the focus, so the popup's commands act on it.
    QVERIFY(memo->hasFocus() || QApplication::focusWidget() == memo);
}

// Breaks two preconditions by hand, without Build: a container that is no widget, and a source set
// before the memo.
void TVclMemoPropertyEditorTest::RaisesAssertionFailuresForMisuse()
{
    TVclMemoPropertyEditor editor;
    TNotesContext context;
    std::unique_ptr<TObjectViewModel> model = context.CreateViewModel(TNotes::staticMetaObject);
    QWidget panel;
    // Owned by the panel, which deletes it at the end of the test.
    auto *helper = new TVclHelper(&panel);
    QObject notWindowed;
    try {
        editor.AddPropertyEditor(TNotes::staticMetaObject, "Script", *helper, &notWindowed,
                                 *model->Properties().Items(0));
        // QFAIL leaves the test, so it is reached only if the call above did not throw.
        QFAIL("no assertion for a container that is not windowed");
    } catch (const ECustomException &error) {
        // The message prefix tells an assertion from another error that is also raised as
        // ECustomException.
        QVERIFY2(error.Message().startsWith("Assertion failure"), qPrintable(error.Message()));
    }
    TMemoPropertyHelper memoHelper;
    memoHelper.SetPropertyName("Script");
    TNotes source;
    try {
        memoHelper.SetSource(&source);
        QFAIL("no assertion for a source before the memo");
    } catch (const ECustomException &error) {
        QVERIFY2(error.Message().startsWith("Assertion failure"), qPrintable(error.Message()));
    }
}

// Supplies main with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT classes are defined in this source file.
QTEST_MAIN(TVclMemoPropertyEditorTest)
#include "TVclMemoPropertyEditorTest.moc"
