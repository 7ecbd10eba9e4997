/*
 * Drives the modal text query from the outside, as a user would, and checks the view model behind
 * it. A test first hands OnNextModalWindow a handler and then calls the query, which blocks until
 * that handler has clicked a button. The handler copies what it sees into local variables, and
 * these are compared after the call, when the dialog is closed. Fake services and the editor
 * registration are installed once, before the first dialog.
 */
#include "objecteditor/TInputQuery.h"

#include "objecteditor/TProperty.h"
#include "objecteditor/views/TVclObjectEditor.h"
#include "support/views/TFakeViewServices.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltSynMemo.h"

#include <QApplication>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// What the dialog showed, read while it was open.
struct TSeen
{
    QString Name;
    QString Title;
    QString Text;
    bool OkEnabled = false;
    // In the cases here just one of Edit and CodeMemo is true, depending on multiline.
    bool Edit = false;
    bool CodeMemo = false;
};

/// The control the one row shows: the edit or the code memo.
QWidget *ValueControl(QWidget *window)
{
    // Child objects are found by a prefix and the row's name, "Value": edtValue, mmoValue,
    // lblValue and rowValue.
    if (auto *edit = window->findChild<TQeltEdit *>("edtValue"))
        return edit;
    return window->findChild<TQeltSynMemo *>("mmoValue");
}

QString TextOf(QWidget *control)
{
    // Read through the meta-object, so one function serves both the edit and the memo. No control
    // gives an empty string.
    return control ? control->property("Text").toString() : QString();
}

// Must be called while the dialog is open, and expects it to have a btnOK.
TSeen Look(QWidget *window)
{
    TSeen seen;
    seen.Name = window->objectName();
    seen.Title = window->windowTitle();
    seen.OkEnabled = window->findChild<TQeltButton *>("btnOK")->isEnabled();
    seen.Edit = window->findChild<TQeltEdit *>("edtValue") != nullptr;
    seen.CodeMemo = window->findChild<TQeltSynMemo *>("mmoValue") != nullptr;
    seen.Text = TextOf(ValueControl(window));
    return seen;
}

// The last step of each handler: the click closes the dialog, and without it the query would not
// return.
void Click(QWidget *window, const char *button)
{
    QTest::mouseClick(window->findChild<TQeltButton *>(button), Qt::LeftButton);
}

} // namespace

class TInputQueryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The services have to be in place before a dialog is built; the guide is also read by the
        // memo test for its tolerance.
        UseUxGuide(std::make_shared<TFakeUxGuide>(8, 13));
        UsePersistedProperties(std::make_shared<TFakePersistedProperties>());
        UsePlacementSettings(std::make_shared<TFakePlacementSettings>());
        RegisterVclObjectEditor();
    }

    void ContextBuildsTheOneRow_data();
    void ContextBuildsTheOneRow();
    void OkNeedsAChangedTextUnlessTheSameValueIsAccepted_data();
    void OkNeedsAChangedTextUnlessTheSameValueIsAccepted();
    void OpensWithTheDefaultValueAndReturnsIt_data();
    void OpensWithTheDefaultValueAndReturnsIt();
    void WithDefaultCancelKeepsTheInitialValue();
    void EmptyPromptGivesARowWithoutLabel_data();
    void EmptyPromptGivesARowWithoutLabel();
    void MultilineIsACodeMemoFillingThePage_data();
    void MultilineIsACodeMemoFillingThePage();
};

void TInputQueryTest::ContextBuildsTheOneRow_data()
{
    QTest::addColumn<bool>("multiline");
    QTest::addColumn<bool>("gutter");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QStringList>("attributes");
    // AlignToClient and Multiline both follow the multiline flag, and ShowGutter follows the
    // gutter flag.
    QTest::newRow("one line") << false << false << "Name:"
                              << QStringList{"Syntax=Text", "AlignToClient=False", "Label=Name:", "ShowGutter=False",
                                             "Multiline=False"};
    // With an empty prompt the Label item is left out altogether, which gives four items instead
    // of five.
    QTest::newRow("memo with gutter, no prompt")
        << true << true << "" << QStringList{"Syntax=Text", "AlignToClient=True", "ShowGutter=True", "Multiline=True"};
}

void TInputQueryTest::ContextBuildsTheOneRow()
{
    QFETCH(bool, multiline);
    QFETCH(bool, gutter);
    QFETCH(QString, prompt);
    QFETCH(QStringList, attributes);
    TInputQueryContext context;
    context.SetCaption("Set cells");
    context.SetPrompt(prompt);
    context.SetMultiline(multiline);
    context.SetShowGutter(gutter);
    // The context answers only for the query class; asked with the view model's own class it
    // returns null.
    QVERIFY(!context.CreateViewModel(TInputQueryViewModel::staticMetaObject));
    std::unique_ptr<TObjectViewModel> model = context.CreateViewModel(TInputQuery::staticMetaObject);
    QVERIFY(qobject_cast<TInputQueryViewModel *>(model.get()));
    QCOMPARE(model->Title(), QString("Set cells"));
    QVERIFY(!model->ShowApplyButton());
    QVERIFY(model->ShowOkButton() && model->ShowCancelButton());
    QCOMPARE(model->Properties().Count(), 1);
    TProperty *row = model->Properties().Items(0);
    QCOMPARE(QString(row->metaObject()->className()), QString("Tallowin::TStringProperty"));
    QCOMPARE(row->Name(), QString("Value"));
    // Compared as a list, so the order of the attributes matters too.
    QCOMPARE(row->Properties(), attributes);
    // The model class is registered for the query class.
    QCOMPARE(FindViewModelClass(TInputQuery::staticMetaObject), &TInputQueryViewModel::staticMetaObject);
}

void TInputQueryTest::OkNeedsAChangedTextUnlessTheSameValueIsAccepted_data()
{
    QTest::addColumn<bool>("multiline");
    QTest::addColumn<bool>("acceptSameValue");
    QTest::newRow("one line") << false << false;
    QTest::newRow("memo") << true << false;
    // Here OK stays enabled throughout, since an unchanged text is allowed.
    QTest::newRow("one line, same value accepted") << false << true;
}

// The value and the default are the same: OK follows whether the text differs from the value.
void TInputQueryTest::OkNeedsAChangedTextUnlessTheSameValueIsAccepted()
{
    QFETCH(bool, multiline);
    QFETCH(bool, acceptSameValue);
    QString value = "orders";
    TSeen opened;
    // Starts as the opposite of what is expected, so a handler that never ran would fail the test.
    bool okAfterTyping = false;
    bool okAfterTypingBack = true;
    bool focused = false;
    QString focusedName;
    // Capturing locals by reference works because InputQuery returns only after the handler has
    // run.
    OnNextModalWindow([&](QWidget *window) {
        opened = Look(window);
        QWidget *control = ValueControl(window);
        // The window's focus child: the first window of a run may not be active yet.
        focused = window->focusWidget() == control;
        focusedName = window->focusWidget() ? window->focusWidget()->objectName() : QString("none");
        // End puts the caret behind the text and drops a selection, so "x" is appended and
        // Backspace removes just that: orders, ordersx, orders. Typing over a selection would lose
        // the value.
        QTest::keyClick(control, Qt::Key_End);
        QTest::keyClicks(control, "x");
        okAfterTyping = window->findChild<TQeltButton *>("btnOK")->isEnabled();
        QTest::keyClick(control, Qt::Key_Backspace);
        okAfterTypingBack = window->findChild<TQeltButton *>("btnOK")->isEnabled();
        Click(window, "btnCancel");
    });
    QVERIFY(!InputQuery("Rename", "Name:", value, "orders", acceptSameValue, false, multiline));
    QCOMPARE(opened.Name, QString("TInputQuery_Editor"));
    QCOMPARE(opened.Title, QString("Rename"));
    QCOMPARE(opened.Text, QString("orders"));
    QCOMPARE(opened.Edit, !multiline);
    QCOMPARE(opened.CodeMemo, multiline);
    QCOMPARE(opened.OkEnabled, acceptSameValue);
    // The row's control has the focus, so typing goes there.
    QVERIFY2(focused, qPrintable(focusedName));
    QVERIFY(okAfterTyping);
    QCOMPARE(okAfterTypingBack, acceptSameValue);
    // Cancel returns false and leaves the caller's variable as it was.
    QCOMPARE(value, QString("orders"));
}

void TInputQueryTest::OpensWithTheDefaultValueAndReturnsIt_data()
{
    QTest::addColumn<bool>("multiline");
    QTest::newRow("one line") << false;
    QTest::newRow("memo") << true;
}

void TInputQueryTest::OpensWithTheDefaultValueAndReturnsIt()
{
    QFETCH(bool, multiline);
    // The value and the default differ, which shows that the dialog opens with the default "0" and
    // that OK writes it over "NULL" without any typing.
    QString value = "NULL";
    TSeen opened;
    OnNextModalWindow([&](QWidget *window) {
        opened = Look(window);
        Click(window, "btnOK");
    });
    QVERIFY(InputQuery("Set cells", "Value:", value, "0", true, true, multiline));
    QCOMPARE(opened.Text, QString("0"));
    QVERIFY(opened.OkEnabled);
    QCOMPARE(value, QString("0"));
}

void TInputQueryTest::WithDefaultCancelKeepsTheInitialValue()
{
    // The incoming content does not count: the variable takes the initial value "customers", and
    // keeps it when the dialog is cancelled after typing.
    QString value = "left over";
    TSeen opened;
    OnNextModalWindow([&](QWidget *window) {
        opened = Look(window);
        QTest::keyClicks(ValueControl(window), "_2");
        Click(window, "btnCancel");
    });
    QVERIFY(!InputQueryWithDefault("Rename table", "New name:", "customers", false, false, value));
    QVERIFY(opened.Edit);
    QVERIFY(!opened.CodeMemo);
    QCOMPARE(opened.Text, QString("customers"));
    // The text still equals the initial value, so there is nothing to confirm yet.
    QVERIFY(!opened.OkEnabled);
    QCOMPARE(value, QString("customers"));

    // Confirmed, the edited text comes back.
    OnNextModalWindow([&](QWidget *window) {
        // Moves the caret to the end, so that the typed text is appended and the result is
        // "customers_2".
        QTest::keyClick(ValueControl(window), Qt::Key_End);
        QTest::keyClicks(ValueControl(window), "_2");
        Click(window, "btnOK");
    });
    QVERIFY(InputQueryWithDefault("Rename table", "New name:", "customers", false, false, value));
    QCOMPARE(value, QString("customers_2"));
}

void TInputQueryTest::EmptyPromptGivesARowWithoutLabel_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<bool>("multiline");
    QTest::newRow("prompt") << "Parameter :id" << false;
    QTest::newRow("no prompt") << "" << false;
    QTest::newRow("memo, no prompt") << "" << true;
}

void TInputQueryTest::EmptyPromptGivesARowWithoutLabel()
{
    QFETCH(QString, prompt);
    QFETCH(bool, multiline);
    QString value;
    // Once the dialog has closed this pointer is only compared with null; the caption is copied
    // while the label exists.
    TQeltLabel *label = nullptr;
    QString caption;
    int controlLeft = -1;
    OnNextModalWindow([&](QWidget *window) {
        label = window->findChild<TQeltLabel *>("lblValue");
        caption = label ? label->Caption() : QString();
        QWidget *control = ValueControl(window);
        // mapTo gives the position within the row, however deeply the control is nested; the row
        // must be an ancestor of the control.
        controlLeft = control->mapTo(window->findChild<QWidget *>("rowValue"), QPoint(0, 0)).x();
        Click(window, "btnCancel");
    });
    InputQuery("Parameter", prompt, value, QString(), false, false, multiline);
    QCOMPARE(label != nullptr, !prompt.isEmpty());
    // Without a label the caption stays empty, which equals the empty prompt, so one comparison
    // serves all rows.
    QCOMPARE(caption, prompt);
    // Without a label the control starts at the row's left edge.
    if (prompt.isEmpty())
        QVERIFY2(controlLeft <= 2, qPrintable(QString::number(controlLeft)));
    else
        QVERIFY(controlLeft > 20);
}

void TInputQueryTest::MultilineIsACodeMemoFillingThePage_data()
{
    QTest::addColumn<bool>("gutter");
    QTest::newRow("with gutter") << true;
    QTest::newRow("without gutter") << false;
}

void TInputQueryTest::MultilineIsACodeMemoFillingThePage()
{
    QFETCH(bool, gutter);
    QString value = "line one\nline two";
    // Both flags start as the opposite of what is expected, so they pass only if the handler has
    // read them from the memo.
    bool lineNumbers = !gutter;
    bool highlighter = true;
    int rowBefore = 0;
    int rowAfter = 0;
    int pageAfter = 0;
    int buttonsTop = 0;
    OnNextModalWindow([&](QWidget *window) {
        auto *memo = window->findChild<TQeltSynMemo *>("mmoValue");
        lineNumbers = memo->ShowLineNumbers();
        highlighter = memo->Highlighter() != nullptr;
        auto *row = window->findChild<QWidget *>("rowValue");
        rowBefore = row->height();
        window->resize(window->width() + 100, window->height() + 200);
        // Layouts react to a resize through posted events, so these have to be handled before the
        // new heights are read.
        QApplication::processEvents();
        rowAfter = row->height();
        pageAfter = window->findChild<QWidget *>("pnlPage0")->height();
        buttonsTop = window->findChild<QWidget *>("pnlButtons")->geometry().top();
        Click(window, "btnCancel");
    });
    // The same text is value and default; only the layout matters here, and the dialog is
    // cancelled.
    QVERIFY(!InputQuery("SQL", "Statement:", value, value, false, gutter, true));
    QCOMPARE(lineNumbers, gutter);
    QVERIFY(!highlighter);
    // The memo row grows with the dialog and takes nearly all of its page.
    QVERIFY2(rowAfter >= rowBefore + 150, qPrintable(QString("%1 -> %2").arg(rowBefore).arg(rowAfter)));
    // The dialog grew by 200, of which the row must take at least 150. What it leaves free on its
    // page is limited to four text box heights as the installed guide gives them.
    QVERIFY2(rowAfter >= pageAfter - 4 * UxGuide().GetTextBoxHeight(),
             qPrintable(QString("row %1, page %2").arg(rowAfter).arg(pageAfter)));
    QVERIFY(buttonsTop > 0);
}

// Starts a full QApplication, which the widgets in these tests need.
QTEST_MAIN(TInputQueryTest)
#include "TInputQueryTest.moc"
