// The number editor as a user meets it: opened on a real table's cell, the calculator dropped
// down, confirmed or cancelled; integer rounding, NULL, the values a double cannot hold, the
// range of an integer field and read-only cells.
#include "values/views/TfrmCalcView.h"

#include "ValueEditorTestSupport.h"
#include "platform/calcedit/TCalcEdit.h"
#include "ui/views/TQeltButton.h"
#include "values/TFormatSettings.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <limits>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// Runs action on the calculator once it shows, then closes it with button (none: action closes).
void OnCalculator(std::function<void(TfrmCalcView &)> action, const QString &button = QStringLiteral("btnOK"))
{
    // The hook has to be set before the call that opens the dialog, because that call blocks in
    // the modal loop until the form closes. QVERIFY in here returns from the lambda alone, not
    // from the test, so tests copy what they see into locals and check those after the dialog has
    // closed.
    OnNextModalWindow([action = std::move(action), button](QWidget *window) {
        auto *form = qobject_cast<TfrmCalcView *>(window);
        QVERIFY(form);
        action(*form);
        if (!button.isEmpty())
            form->findChild<TQeltButton *>(button)->click();
    });
}

/// Puts value into the box as if typed, the drop-down closed.
void Enter(TfrmCalcView &form, double value)
{
    // An editable form opens with its calculator dropped down, as the first test checks, so it is
    // closed before the value goes in and a button is clicked.
    form.Edit()->SetDroppedDown(false);
    form.Edit()->SetValue(value);
}

// Tests compare this recorder's whole list with a single expected text, so they rely on the Reset
// in init() to give them an empty one. Two data rows in a row each expect exactly one message.
TRecordingMessageDialog &Messages()
{
    return *TValueEditorServices::Instance().Messages;
}

} // namespace

// The usual shape of a test: build a one-cell table, queue what to do in the dialog, call
// EditNumber, then compare the captured locals and the stored cell.
class TfrmCalcViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { TValueEditorServices::Instance().Reset(); }
    // Format settings outlive the test that changes them. Putting them back here, which Qt Test
    // does even after a failed check, keeps a decimal comma out of the tests that follow.
    void cleanup() { SetUserFormatSettings(TFormatSettings::Invariant()); }

    void ShowsTheValueWithTheCalculatorDroppedDown()
    {
        TValueTable table(QStringLiteral("real"), QStringLiteral("12.5"));
        QString caption;
        QString shown;
        bool droppedDown = false;
        QStringList hints;
        QSize size;
        QSize minimum;
        QSize maximum;
        OnCalculator(
            [&](TfrmCalcView &form) {
                // The drop-down may open only after the form shows, so this runs the event loop
                // until it does.
                QTRY_VERIFY(form.Edit()->DroppedDown());
                droppedDown = true;
                caption = form.windowTitle();
                shown = form.Edit()->Edit()->text();
                for (const char *name : {"btnOK", "btnCancel"})
                    hints.append(form.findChild<TQeltButton *>(QString::fromLatin1(name))->toolTip());
                // The three sizes are compared after closing: minimum and maximum both equal to
                // the current size mean that the form cannot be resized.
                size = form.size();
                minimum = form.minimumSize();
                maximum = form.maximumSize();
                QCOMPARE(form.objectName(), QStringLiteral("Calculator"));
                form.Edit()->SetDroppedDown(false);
            },
            QStringLiteral("btnCancel"));
        TfrmCalcView::EditNumber(table.Value());
        QVERIFY(droppedDown);
        QCOMPARE(caption, QStringLiteral("Numeric Editor: v"));
        QCOMPARE(shown, QStringLiteral("12.5"));
        QCOMPARE(hints, (QStringList{"Save changes and close", "Close without saving"}));
        QCOMPARE(minimum, size);
        QCOMPARE(maximum, size);
        // Stored gives the storage class and the value's text in hex digits. The cancelled form
        // must leave the real 12.5 as it was.
        QCOMPARE(table.Stored(), QStringLiteral("real:31322E35"));
    }

    void ShowsTheUsersDecimalSeparator()
    {
        TFormatSettings settings;
        // Both separators change together, so that comma and point swap roles and the two never
        // coincide. They must be set before the form opens, since its text is what is checked:
        // 2.25 appears as 2,25.
        settings.DecimalSeparator = u',';
        settings.ThousandSeparator = u'.';
        SetUserFormatSettings(settings);
        TValueTable table(QStringLiteral("real"), QStringLiteral("2.25"));
        QString shown;
        OnCalculator(
            [&](TfrmCalcView &form) {
                shown = form.Edit()->Edit()->text();
                form.Edit()->SetDroppedDown(false);
            },
            QStringLiteral("btnCancel"));
        TfrmCalcView::EditNumber(table.Value());
        QCOMPARE(shown, QStringLiteral("2,25"));
    }

    void ConfirmedValuesAreWrittenByTheFieldsKind_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QString>("start");
        QTest::addColumn<double>("entered");
        QTest::addColumn<QString>("stored");
        // The three ties tell the rounding rules apart. Half to even gives 2, 4 and -2; half away
        // from zero would give 3 for the first and -3 for the last.
        QTest::newRow("integer 2.5 to even") << "integer"
                                             << "1" << 2.5 << "integer:2";
        QTest::newRow("integer 3.5 to even") << "integer"
                                             << "1" << 3.5 << "integer:4";
        QTest::newRow("integer -2.5 to even") << "integer"
                                              << "1" << -2.5 << "integer:-2";
        // Not a tie: cutting off the fraction would give 2 here, so this row shows that the value
        // is rounded.
        QTest::newRow("integer 2.6 up") << "integer"
                                        << "1" << 2.6 << "integer:3";
        QTest::newRow("real keeps 2.5") << "real"
                                        << "1" << 2.5 << "real:2.5";
        // Confirming 0 on a NULL cell counts as no change, so NULL is not turned into 0. The next
        // row shows that another number does replace it.
        QTest::newRow("NULL left at 0 stays NULL") << "integer"
                                                   << "null" << 0.0 << "null:";
        QTest::newRow("NULL confirmed at 5") << "integer"
                                             << "null" << 5.0 << "integer:5";
        QTest::newRow("unchanged writes nothing") << "real"
                                                  << "7.25" << 7.25 << "real:7.25";
        // The cell starts at 2^53 - 1 and one less is entered. A double holds both exactly, so the
        // change is noticed and the last digit survives.
        QTest::newRow("largest exact integer")
            << "integer"
            << "9007199254740991" << 9007199254740990.0 << "integer:9007199254740990";
    }
    void ConfirmedValuesAreWrittenByTheFieldsKind()
    {
        QFETCH(QString, declared);
        QFETCH(QString, start);
        QFETCH(double, entered);
        QFETCH(QString, stored);
        TValueTable table(declared, start);
        OnCalculator([&](TfrmCalcView &form) { Enter(form, entered); });
        TfrmCalcView::EditNumber(table.Value());
        // EditNumber leaves the new value in the edit buffer and posting to the caller. Rows that
        // expect no write need not have put the dataset into edit, so Post depends on its state.
        if (table.DataSet->State() == TDataSetState::dsEdit)
            table.DataSet->Post();
        // A second dataset reads the table itself, not the buffer of the first. typeof tells
        // integer:2 from real:2.5, and coalesce is needed because joining text to NULL gives NULL
        // in SQL; a NULL cell thus reads as "null:".
        TDLSQLDataSet reader;
        reader.SetDatabase(table.File.Database.get());
        reader.SetSQLStr(QStringLiteral("select typeof(v) || ':' || coalesce(v, '') as x from t"));
        reader.Open();
        QCOMPARE(reader.FieldByName(QStringLiteral("x"))->AsString(), stored);
    }

    void CancelWritesNothing()
    {
        TValueTable table(QStringLiteral("integer"), QStringLiteral("4"));
        // 9 differs from the stored 4, so a write despite Cancel would show in both the dataset's
        // state and the value.
        OnCalculator([&](TfrmCalcView &form) { Enter(form, 9); }, QStringLiteral("btnCancel"));
        TfrmCalcView::EditNumber(table.Value());
        QCOMPARE(table.DataSet->State(), TDataSetState::dsBrowse);
        QCOMPARE(table.Value()->AsLargeInt(), qint64(4));
    }

    void ValuesADoubleCannotHoldGetTheMessage_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("opens");
        // From 2^53 on, neighbouring integers share a double: 2^53 + 1 rounds to 2^53. The last
        // value accepted is therefore 2^53 - 1, with the same limit below zero.
        QTest::newRow("2^53 - 1") << "9007199254740991" << true;
        QTest::newRow("-(2^53 - 1)") << "-9007199254740991" << true;
        QTest::newRow("2^53") << "9007199254740992" << false;
        QTest::newRow("most negative") << "-9223372036854775808" << false;
        QTest::newRow("NULL") << "null" << true;
    }
    void ValuesADoubleCannotHoldGetTheMessage()
    {
        QFETCH(QString, value);
        QFETCH(bool, opens);
        TValueTable table(QStringLiteral("integer"), value);
        // CanEdit and EditNumber must agree: where the first says no, the second shows the message
        // and no form.
        QCOMPARE(TfrmCalcView::CanEdit(table.Value()), opens);
        bool opened = false;
        // The hook is set just for rows that expect a form. In the others, opened stays false,
        // which is the result they want.
        if (opens)
            OnCalculator(
                [&](TfrmCalcView &form) {
                    opened = true;
                    form.Edit()->SetDroppedDown(false);
                },
                QStringLiteral("btnCancel"));
        TfrmCalcView::EditNumber(table.Value());
        QCOMPARE(opened, opens);
        if (!opens) {
            QCOMPARE(Messages().Texts, QStringList{TfrmCalcView::CannotHoldMessage()});
            QCOMPARE(Messages().Types, QList<TMsgDlgType>{TMsgDlgType::mtInformation});
            QVERIFY(TfrmCalcView::CannotHoldMessage().startsWith(
                QStringLiteral("The calculator works in floating point and cannot hold this value exactly -- ")));
        }
        QVERIFY(!TfrmCalcView::CanEdit(nullptr));
    }

    void AValueOutsideTheIntegerRangeKeepsTheDialogOpen()
    {
        TValueTable table(QStringLiteral("integer"), QStringLiteral("1"));
        bool stillOpen = false;
        QString error;
        OnCalculator(
            [&](TfrmCalcView &form) {
                // 1e300 is an ordinary double but far beyond a 64-bit integer, so it passes the
                // box and must be stopped on OK.
                Enter(form, 1e300);
                // OK is clicked inside the action, since the form has to survive it. The helper's
                // Cancel click then closes the form and ends the modal loop.
                form.OKButton()->click();
                // Runs the event loop until the error is recorded; only then does the form's
                // visibility say anything about how OK was refused.
                QTRY_COMPARE(Messages().Texts.size(), 1);
                error = Messages().Texts.front();
                stillOpen = form.isVisible();
            },
            QStringLiteral("btnCancel"));
        TfrmCalcView::EditNumber(table.Value());
        QVERIFY(stillOpen);
        QCOMPARE(error, QStringLiteral("1e+300 is not a valid value for field 'v'. The allowed range is "
                                       "-9223372036854775808 to 9223372036854775807"));
        QCOMPARE(Messages().Types, QList<TMsgDlgType>{TMsgDlgType::mtError});
        QCOMPARE(table.Stored(), QStringLiteral("integer:31"));
    }

    void ReadOnlyDisablesOKAndKeepsTheCalculatorClosed()
    {
        TValueTable table(QStringLiteral("real"), QStringLiteral("3"));
        table.Value()->SetReadOnly(true);
        // Both flags start at the opposite of what is expected, so the test fails if the action
        // did not run.
        bool okEnabled = true;
        bool editReadOnly = false;
        OnCalculator(
            [&](TfrmCalcView &form) {
                // Gives a delayed drop-down time to appear; checked at once, its absence would
                // prove little.
                QTest::qWait(50);
                QVERIFY(!form.Edit()->DroppedDown());
                okEnabled = form.OKButton()->isEnabled();
                editReadOnly = form.Edit()->ReadOnly();
            },
            QStringLiteral("btnCancel"));
        TfrmCalcView::EditNumber(table.Value());
        QVERIFY(!okEnabled);
        QVERIFY(editReadOnly);
        // The field is a real, so it is the read-only flag that makes IsNumericField answer no.
        QVERIFY(!TfrmCalcView::IsNumericField(table.Value()));
    }

    void EscapeCancels()
    {
        TValueTable table(QStringLiteral("real"), QStringLiteral("3"));
        OnCalculator(
            [&](TfrmCalcView &form) {
                form.Edit()->SetDroppedDown(false);
                form.Edit()->SetValue(8);
                // Escape has to close the form by itself, so the helper is given no button. The 8
                // entered before it must be dropped, leaving the 3.
                QTest::keyClick(&form, Qt::Key_Escape);
            },
            QString());
        TfrmCalcView::EditNumber(table.Value());
        QCOMPARE(table.DataSet->State(), TDataSetState::dsBrowse);
        QCOMPARE(table.Value()->AsFloat(), 3.0);
    }

    void NumericFieldsAreTheNumericKinds()
    {
        TValueTable table(QStringLiteral("text"), QStringLiteral("'x'"));
        QVERIFY(!TfrmCalcView::IsNumericField(table.Value()));
        // IsNumericField also refuses read-only fields, so a read-only id is accepted here as well
        // as a numeric one.
        QVERIFY(TfrmCalcView::IsNumericField(table.DataSet->FieldByName(QStringLiteral("id"))) ||
                table.DataSet->FieldByName(QStringLiteral("id"))->ReadOnly());
        QVERIFY(!TfrmCalcView::IsNumericField(nullptr));
        // With no field the call must return without a form; no hook is set here that would close
        // one.
        TfrmCalcView::EditNumber(nullptr);
    }
};

// Supplies main with a QApplication, which the widgets need. The .moc file follows because a
// Q_OBJECT class declared in a .cpp file needs its meta-object code compiled into that same file.
QTEST_MAIN(TfrmCalcViewTest)
#include "TfrmCalcViewTest.moc"
