// The calculator edit box: the calculator's keys as a pocket calculator works them, and the box
// as a user types into it and drops its calculator down.
#include "platform/calcedit/TCalcEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace Tallowin;

namespace {

// Splitting on spaces keeps keys such as sqrt, +/- and MS whole. The calculator comes in by
// reference, so its entry, pending operation and memory outlive the call.
QString Run(TCalculator &calculator, const QString &keys)
{
    for (const QString &key : keys.split(u' ', Qt::SkipEmptyParts))
        calculator.Press(key);
    return calculator.Display();
}

} // namespace

// QtTest runs the private slots as tests and pairs each one with the slot of the same name plus
// _data, so both names must change together.
class TCalcEditTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void KeysCalculateInDoubles_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("display");
        QTest::newRow("digits") << "1 2 3"
                                << "123";
        QTest::newRow("leading zero replaced") << "0 0 7"
                                               << "7";
        QTest::newRow("decimal point once") << "1 . 5 . 2"
                                            << "1.52";
        QTest::newRow("point first") << ". 5"
                                     << "0.5";
        QTest::newRow("addition") << "2 + 3 ="
                                  << "5";
        // Keys work strictly left to right: 2 + 3 gives 5, then 5 * 4 gives 20. Operator
        // precedence would give 14.
        QTest::newRow("chained operations") << "2 + 3 * 4 ="
                                            << "20";
        QTest::newRow("subtraction below zero") << "2 - 5 ="
                                                << "-3";
        QTest::newRow("division") << "1 / 4 ="
                                  << "0.25";
        // The display must carry up to 17 significant digits. Rounding to 15 would show 0.3 and
        // hide the binary sum.
        QTest::newRow("doubles, not decimals") << "0 . 1 + 0 . 2 ="
                                               << "0.30000000000000004";
        QTest::newRow("division by zero") << "1 / 0 ="
                                          << "Error";
        QTest::newRow("key after error starts over") << "1 / 0 = 7"
                                                     << "7";
        QTest::newRow("sign") << "5 +/-"
                              << "-5";
        QTest::newRow("sign twice") << "5 +/- +/-"
                                    << "5";
        QTest::newRow("square root") << "1 6 sqrt"
                                     << "4";
        QTest::newRow("root of a negative") << "4 +/- sqrt"
                                            << "Error";
        QTest::newRow("reciprocal") << "8 1/x"
                                    << "0.125";
        // With an addition pending, percent turns the entry into a share of the first operand: 10%
        // of 200 is 20, and 200 + 20 is 220.
        QTest::newRow("percent of the first operand") << "2 0 0 + 1 0 % ="
                                                      << "220";
        // With no operation pending, the entry is just divided by 100.
        QTest::newRow("percent alone") << "5 0 %"
                                       << "0.5";
        QTest::newRow("back") << "1 2 3 Back"
                              << "12";
        QTest::newRow("back to zero") << "7 Back"
                                      << "0";
        // CE drops only the 9. The pending 2 + survives, so 3 completes it to 5, while C in the
        // next row discards that too.
        QTest::newRow("clear entry keeps the operation") << "2 + 9 CE 3 ="
                                                         << "5";
        QTest::newRow("clear") << "2 + 9 C 3 ="
                               << "3";
        QTest::newRow("memory store and recall") << "4 2 MS C MR"
                                                 << "42";
        // The 6 after MS must start a new entry. Appended to the 4 it would make 46, and memory
        // would end at 50 instead of 10.
        QTest::newRow("memory add") << "4 MS 6 M+ C MR"
                                    << "10";
        QTest::newRow("memory clear") << "4 MS MC C MR"
                                      << "0";
        // * followed by = without a second operand squares the display: 1e20 becomes 1e40, 1e80,
        // 1e160, and then 1e320, which is beyond the range of a double.
        QTest::newRow("overflow") << "1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 * = * = * = * ="
                                  << "Error";
    }
    void KeysCalculateInDoubles()
    {
        QFETCH(QString, keys);
        QFETCH(QString, display);
        // A new calculator for each row keeps memory and pending operations from leaking into the
        // next.
        TCalculator calculator;
        QCOMPARE(Run(calculator, keys), display);
    }

    void DisplayUsesTheGivenSeparator()
    {
        TCalculator calculator;
        calculator.SetValue(2.5);
        QCOMPARE(calculator.Display(u','), QStringLiteral("2,5"));
        // Negative zero compares equal to zero but would normally print with its sign, so the
        // formatter has to drop it.
        QCOMPARE(TCalculator::FormatNumber(-0.0), QStringLiteral("0"));
        QCOMPARE(TCalculator::FormatNumber(1e300), QStringLiteral("1e+300"));
    }

    void TypedTextReadsInTheUserFormatAndWithAPoint_data()
    {
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("point notation") << QChar(u'.') << "12.75" << 12.75 << "12.75";
        QTest::newRow("comma notation") << QChar(u',') << "12,75" << 12.75 << "12,75";
        // A point is accepted even when the separator is a comma, and the text is rewritten with
        // the comma once editing finishes.
        QTest::newRow("point typed in comma notation") << QChar(u',') << "12.75" << 12.75 << "12,75";
        QTest::newRow("negative") << QChar(u'.') << "-3" << -3.0 << "-3";
    }
    void TypedTextReadsInTheUserFormatAndWithAPoint()
    {
        QFETCH(QChar, separator);
        QFETCH(QString, typed);
        QFETCH(double, value);
        QFETCH(QString, shown);
        TCalcEdit edit;
        edit.SetDecimalSeparator(separator);
        edit.show();
        // The mask removes the vertical alignment bits, which would otherwise make the comparison
        // fail.
        QCOMPARE(edit.Edit()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        // Selecting everything lets the first typed character replace the text already in the box.
        edit.Edit()->selectAll();
        QTest::keyClicks(edit.Edit(), typed);
        // The value must follow the typing at once, before editing finishes.
        QCOMPARE(edit.Value(), value);
        QTest::keyClick(edit.Edit(), Qt::Key_Tab);
        // Emitting the signal directly triggers the reformatting even if Tab moved no focus. It
        // may therefore fire twice, and the second pass must leave the text unchanged.
        edit.Edit()->editingFinished();
        QCOMPARE(edit.Edit()->text(), shown);
    }

    void TheDropDownStartsAtTheValueAndEqualsPutsTheResultBack()
    {
        TCalcEdit edit;
        edit.SetDecimalSeparator(u',');
        edit.SetValue(1.5);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QTest::mouseClick(edit.DropDownButton(), Qt::LeftButton);
        QVERIFY(edit.DroppedDown());
        QCOMPARE(edit.PopupDisplay(), QStringLiteral("1,5"));
        // The button's object name keeps the point whatever the separator is; only its label
        // changes. The lookups here depend on these names, as findChild returns null for an
        // unknown one.
        QCOMPARE(edit.Popup()->findChild<QToolButton *>(QStringLiteral("Key."))->text(), QStringLiteral(","));
        QTest::mouseClick(edit.Popup()->findChild<QToolButton *>(QStringLiteral("Key*")), Qt::LeftButton);
        QTest::keyClick(edit.Popup(), Qt::Key_4);
        QCOMPARE(edit.PopupDisplay(), QStringLiteral("4"));
        // Return acts as equals: it completes 1.5 * 4, writes 6 to the box and closes the
        // drop-down.
        QTest::keyClick(edit.Popup(), Qt::Key_Return);
        QVERIFY(!edit.DroppedDown());
        QCOMPARE(edit.Value(), 6.0);
        QCOMPARE(edit.Edit()->text(), QStringLiteral("6"));
    }

    void EscapeClosesTheDropDownAndKeepsTheValue()
    {
        TCalcEdit edit;
        edit.SetValue(3);
        edit.show();
        edit.SetDroppedDown(true);
        // The 9 goes to the dropped-down calculator only, so Escape can discard it without
        // restoring anything in the box.
        edit.PressKey(QStringLiteral("9"));
        QTest::keyClick(edit.Popup(), Qt::Key_Escape);
        QVERIFY(!edit.DroppedDown());
        QCOMPARE(edit.Value(), 3.0);
    }

    void ReadOnlyKeepsTheDropDownClosed()
    {
        TCalcEdit edit;
        edit.SetValue(3);
        edit.SetReadOnly(true);
        edit.show();
        // Opening from code must be refused as well, not just the disabled button and the F4 key
        // checked below.
        edit.SetDroppedDown(true);
        QVERIFY(!edit.DroppedDown());
        QVERIFY(edit.Edit()->isReadOnly());
        QVERIFY(!edit.DropDownButton()->isEnabled());
        QTest::keyClick(edit.Edit(), Qt::Key_F4);
        QVERIFY(!edit.DroppedDown());
    }
};

// The macro supplies main with a QApplication, which the widgets need before they are constructed.
QTEST_MAIN(TCalcEditTest)
#include "TCalcEditTest.moc"
