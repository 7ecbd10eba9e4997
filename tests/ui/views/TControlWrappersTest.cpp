/*
 * Exercises the widget wrappers one by one: buttons and actions, switch, combo boxes, label,
 * editors, pages, status bar, tree list, fonts, tab outlines and colours. Most expected sizes are
 * computed from the widget's own font metrics, so they hold whichever font is installed. Some
 * tests touch state that outlives a widget, namely the UX guide, the property binder, the corner
 * radius hook, the system colour resolver and the list of page controls. The guide is set once for
 * the whole run; the tests that set a hook, a resolver or bindings take them away again at their
 * end.
 */
#include "support/views/TFakeViewServices.h"
#include "ui/TPropertyBinding.h"
#include "ui/TQeltAction.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltCheckBox.h"
#include "ui/views/TQeltComboBox.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltImageComboBox.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TQeltPageControl.h"
#include "ui/views/TQeltSpinEdit.h"
#include "ui/views/TQeltStatusBar.h"
#include "ui/views/TQeltToggleSwitch.h"
#include "ui/views/TQeltTreeList.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// What a view model holds for a switch.
class TOptions : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
public:
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value)
    {
        // Writing the value already held raises no notification, so a two-way binding that writes
        // a value back comes to rest here.
        if (FEnabled != value) {
            FEnabled = value;
            NotifyPropertyChanged(QStringLiteral("Enabled"));
        }
    }

private:
    bool FEnabled = false;
};

} // namespace

class TControlWrappersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test, so the widgets in all of them see the same fake guide.
    void initTestCase() { UseUxGuide(std::make_shared<TFakeUxGuide>(8, 13)); }

    void SizesACommandButtonToItsCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("commandButton");
        QTest::addColumn<bool>("atLeastCommandWidth");
        // The caption is short enough for the command button's minimum of 100 to decide the width.
        QTest::newRow("&OK is a command button") << "&OK" << true << true;
        // Forty wide letters need more than 100, so the minimum no longer matters and the text
        // sets the width.
        QTest::newRow("40 characters") << QString(40, QLatin1Char('W')) << true << false;
        // The same short caption without the command button setting gets just the width of its
        // text, which shows that the minimum belongs to that setting.
        QTest::newRow("&OK, no command button") << "&OK" << false << false;
    }
    void SizesACommandButtonToItsCaption()
    {
        QFETCH(QString, caption);
        QFETCH(bool, commandButton);
        QFETCH(bool, atLeastCommandWidth);
        QWidget form;
        auto *button = new TQeltButton(&form);
        button->SetCommandButton(commandButton);
        button->SetCaption(caption);
        button->SetAutoWidth(true);
        const QFontMetrics metrics(button->font());
        // The accelerator mark is not drawn, so only "OK" is measured for "&OK". Three times the
        // width of an R and 14 pixels are added: with a text of 20 and an R of 9 this gives 20 +
        // 27 + 14 = 61.
        const int textWidth = metrics.horizontalAdvance(TQeltButton::StripAccelerators(caption)) +
                              3 * metrics.horizontalAdvance(QLatin1Char('R')) + 14;
        QCOMPARE(button->width(), atLeastCommandWidth ? 100 : textWidth);
        // Matters for the row with the fixed 100, where the comparison above says nothing about
        // whether the text fits.
        QVERIFY(button->width() >= textWidth);
    }

    // A caption made shorter gives a narrower button again, also below the width a longer
    // caption had set as its minimum.
    void AShorterCaptionShrinksTheButton()
    {
        QWidget form;
        auto *button = new TQeltButton(&form);
        button->SetCommandButton(false);
        // Here the automatic width is on before the captions are set, so each SetCaption has to
        // resize the button by itself; the test above turns it on last.
        button->SetAutoWidth(true);
        button->SetCaption(QString(40, QLatin1Char('W')));
        const int wide = button->width();
        button->SetCaption(QStringLiteral("&OK"));
        const QFontMetrics metrics(button->font());
        const int textWidth =
            metrics.horizontalAdvance(QStringLiteral("OK")) + 3 * metrics.horizontalAdvance(QLatin1Char('R')) + 14;
        QCOMPARE(button->width(), textWidth);
        QCOMPARE(button->minimumWidth(), textWidth);
        QVERIFY(button->width() < wide);
    }

    void ShowsAndExecutesItsAction()
    {
        QWidget form;
        auto *button = new TQeltButton(&form);
        TQeltAction action;
        action.SetCaption(QStringLiteral("&Refresh"));
        int executed = 0;
        action.SetOnExecute(TNotifyEvent(&form, "execute", [&](QObject *sender) {
            // The handler gets the action as its sender, not the button that was clicked, so one
            // handler can serve several controls of the same action.
            QCOMPARE(sender, &action);
            ++executed;
        }));
        // Attaching copies the caption at once, with its accelerator mark; later changes of the
        // action follow through the link.
        button->SetAction(&action);
        QCOMPARE(button->Caption(), QStringLiteral("&Refresh"));
        form.show();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(executed, 1);
        action.SetEnabled(false);
        QVERIFY(!button->isEnabled());
        action.SetCaption(QStringLiteral("Reload"));
        QCOMPARE(button->Caption(), QStringLiteral("Reload"));
        action.SetVisible(false);
        // isHidden() tells whether the button itself was hidden, while isVisible() would also
        // depend on the form.
        QVERIFY(button->isHidden());
        // Detaching leaves the last caption in place. The action's next change to "Other" must not
        // reach the button, which still says "Reload".
        button->SetAction(nullptr);
        action.SetCaption(QStringLiteral("Other"));
        QCOMPARE(button->Caption(), QStringLiteral("Reload"));
    }

    void AnOwnCaptionOutlastsTheActionsChanges()
    {
        QWidget form;
        auto *button = new TQeltButton(&form);
        TQeltAction action;
        action.SetCaption(QStringLiteral("Execute SQL"));
        button->SetAction(&action);
        button->SetCaption(QStringLiteral("Execute"));
        // The action's state keeps coming through, its caption no longer does.
        action.SetEnabled(false);
        QVERIFY(!button->isEnabled());
        action.SetCaption(QStringLiteral("Run"));
        QCOMPARE(button->Caption(), QStringLiteral("Execute"));
        // Attaching an action again links the caption again.
        button->SetAction(nullptr);
        button->SetAction(&action);
        // The button takes the caption the action holds now, "Run", though that was set while the
        // button showed its own text.
        QCOMPARE(button->Caption(), QStringLiteral("Run"));
    }

    void StripsAcceleratorMarks_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        QTest::newRow("marked") << "&Open"
                                << "Open";
        // A doubled mark stands for one literal ampersand in the shown text.
        QTest::newRow("doubled") << "Save && close"
                                 << "Save & close";
        // A mark at the very end has no letter to underline and comes out as an underscore, not as
        // nothing.
        QTest::newRow("last") << "Next&"
                              << "Next_";
    }
    void StripsAcceleratorMarks()
    {
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        QCOMPARE(TQeltButton::StripAccelerators(caption), shown);
    }

    void SizesTheToggleSwitchFromTheFont()
    {
        QCOMPARE(TQeltToggleSwitch::SwitchSizeForHeight(15), QSize(27, 15));
        // With a height of 15 the padding is a tenth, 1.5, rounded to 2, which leaves a thumb of
        // 15 − 4 = 11. Switched on, it sits at the right end: 27 − 2 − 11 = 14.
        QCOMPARE(TQeltToggleSwitch::ThumbRect(QRect(0, 0, 27, 15), false), QRect(2, 2, 11, 11));
        QCOMPARE(TQeltToggleSwitch::ThumbRect(QRect(0, 0, 27, 15), true), QRect(14, 2, 11, 11));
        // 0.4 rounds to 0, and the padding is at least 1.
        QCOMPARE(TQeltToggleSwitch::ThumbRect(QRect(0, 0, 7, 4), false), QRect(1, 1, 2, 2));
        // The last argument is the percentage of the first colour. Red is 200 × 0.7 = 140, green
        // is 100 in both, and blue is 255 × 0.3 = 76.5, rounded to 77.
        QCOMPARE(TQeltToggleSwitch::Blend(QColor(200, 100, 0), QColor(0, 100, 255), 70), QColor(140, 100, 77));
    }

    void BindsTheSwitchThroughItsCheckedPropertyAndOnClick()
    {
        QWidget form;
        auto *toggle = new TQeltToggleSwitch(&form);
        toggle->SetCaption(QStringLiteral("Explain commands"));
        // No layout manages the switch, so it gets its preferred size by hand; otherwise the click
        // position below would depend on a default geometry.
        toggle->resize(toggle->sizeHint());
        form.show();
        TOptions options;
        // This binding carries the switch's state to the model and is triggered by OnClick. The
        // next one goes the other way, names no event and follows the model's change notification.
        PropertyBinder().Add(toggle, QStringLiteral("Checked"), &options, QStringLiteral("Enabled"),
                             QStringLiteral("OnClick"));
        PropertyBinder().Add(&options, QStringLiteral("Enabled"), toggle, QStringLiteral("Checked"));
        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(5, toggle->height() / 2));
        QVERIFY(options.Enabled());
        QVERIFY(toggle->Checked());
        // Only the model is changed here, so the switch can have gone off only through the second
        // binding.
        options.SetEnabled(false);
        QVERIFY(!toggle->Checked());
        // Switched off, the track is mixed from the palette, 70 percent button colour and 30
        // percent text colour, so it follows the theme. Switched on, it has a fixed colour.
        QCOMPARE(toggle->TrackColor(), TQeltToggleSwitch::Blend(toggle->palette().color(QPalette::Button),
                                                                toggle->palette().color(QPalette::Text), 70));
        toggle->SetChecked(true);
        QCOMPARE(toggle->TrackColor(), QColor(53, 132, 228));
        // Done while both ends still exist: options goes out of scope before the form and its
        // switch, and the binder must not keep entries for them.
        PropertyBinder().RemoveBindingsForObject(toggle);
    }

    void KeepsTheListOpenForTheKeyThatClosedIt()
    {
        QWidget form;
        auto *combo = new TQeltComboBox(&form);
        combo->SetItems({QStringLiteral("one"), QStringLiteral("two")});
        form.show();
        // The popup needs a window that is really on screen, so the test waits for the form to be
        // exposed first.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        int dropDowns = 0;
        combo->SetOnDropDown(TNotifyEvent(&form, "drop", [&](QObject *) { ++dropDowns; }));
        combo->showPopup();
        QVERIFY(combo->IsDroppedDown());
        QCOMPARE(dropDowns, 1);
        // The key goes to the list's view, which is what has to react to Escape while the popup is
        // open.
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        QVERIFY(!combo->view()->isVisible());
        QVERIFY(combo->IsDroppedDown()); // still, for handlers of this very key
        // QTRY_VERIFY keeps the event loop running until the condition holds. The flag therefore
        // falls some time after the key was handled, while the list itself is already hidden.
        QTRY_VERIFY(!combo->IsDroppedDown());
    }

    void SelectsImageComboItemsByValue()
    {
        TQeltImageComboBox combo;
        combo.AddItem(QStringLiteral("Text"), QStringLiteral("TEXT"), 3);
        combo.AddItem(QStringLiteral("Integer"), QStringLiteral("INTEGER"));
        int changes = 0;
        // Set after the items are added, so the count covers only what SetValue causes.
        combo.SetOnChange(TNotifyEvent(&combo, "change", [&](QObject *) { ++changes; }));
        combo.SetValue(QStringLiteral("INTEGER"));
        // The value selects the item, not the caption: "INTEGER" is the value of the second entry,
        // whose caption is "Integer".
        QCOMPARE(combo.currentIndex(), 1);
        QCOMPARE(combo.Value().toString(), QStringLiteral("INTEGER"));
        QCOMPARE(combo.ImageIndex(0), 3);
        // An item added without an image reports -1, which keeps it apart from image 0.
        QCOMPARE(combo.ImageIndex(1), -1);
        QCOMPARE(changes, 1);
        QVERIFY(!combo.IsDroppedDown());
    }

    void MapsTheLabelLayout_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("vertical");
        // The enum values travel through the table as int and are cast back in the test.
        QTest::newRow("top") << int(TQeltLabel::TTextLayout::tlTop) << int(Qt::AlignTop);
        QTest::newRow("centre") << int(TQeltLabel::TTextLayout::tlCenter) << int(Qt::AlignVCenter);
        QTest::newRow("bottom") << int(TQeltLabel::TTextLayout::tlBottom) << int(Qt::AlignBottom);
    }
    void MapsTheLabelLayout()
    {
        QFETCH(int, layout);
        QFETCH(int, vertical);
        TQeltLabel label;
        label.SetAlignment(TQeltLabel::TAlignment::taRightJustify);
        label.SetLayout(TQeltLabel::TTextLayout(layout));
        // Masked because alignment() also holds the horizontal part, which SetLayout must leave as
        // it was; the check of Alignment() below covers that half.
        QCOMPARE(int(label.alignment() & Qt::AlignVertical_Mask), vertical);
        QCOMPARE(label.Layout(), TQeltLabel::TTextLayout(layout));
        QCOMPARE(label.Alignment(), TQeltLabel::TAlignment::taRightJustify);
        // Baseline is none of the three layouts. It can be set only through Qt's own setter, and
        // reading it back falls to tlCenter.
        label.setAlignment(Qt::AlignRight | Qt::AlignBaseline);
        QCOMPARE(label.Layout(), TQeltLabel::TTextLayout::tlCenter);
    }

    void HoldsSixtyFourBitValuesInTheSpinEdit()
    {
        TQeltSpinEdit spin;
        QSignalSpy changes(&spin, &TQeltSpinEdit::ValueChanged);
        // Beyond the 32-bit limit of 2,147,483,647, so a value passing through an int anywhere on
        // the way would come back changed.
        spin.SetValue(5'000'000'000);
        QCOMPARE(spin.Value(), 5'000'000'000);
        QCOMPARE(spin.text(), QStringLiteral("5000000000"));
        spin.stepBy(1);
        QCOMPARE(spin.Value(), 5'000'000'001);
        // Lowering the maximum pulls the current value down to 10 at once; the minimum of -10 set
        // after it changes nothing, since 10 lies within the range.
        spin.SetMax(10);
        spin.SetMin(-10);
        QCOMPARE(spin.Value(), 10);
        spin.SetValue(10);
        // One signal each for the first value, the step and the clamp to 10. Setting 10 again is
        // no change and sends none.
        QCOMPARE(changes.count(), 3);
        spin.setFocus();
        // Select all and delete empty the field before typing, so the editor has to accept the
        // passing states of an empty text and a lone minus sign on the way to -7.
        QTest::keyClick(&spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&spin, Qt::Key_Delete);
        QTest::keyClicks(&spin, QStringLiteral("-7"));
        QCOMPARE(spin.Value(), -7);
    }

    void CountsCharactersForTheRichEditCaret()
    {
        TQeltRichEdit edit;
        QCOMPARE(edit.CharCaretPos(), QPoint(0, 0));
        edit.SetText(QStringLiteral("first\nä😀b"));
        edit.setCursorPosition(1, 0);
        edit.SendScintilla(QsciScintillaBase::SCI_LINEEND);
        // The x part counts characters, the y part lines from 0. The second line has three
        // characters, but takes 2 + 4 + 1 = 7 bytes in UTF-8 and 4 units in UTF-16, so neither of
        // those counts would give 3.
        QCOMPARE(edit.CharCaretPos(), QPoint(3, 1));
        // The widths are summed, so all three margins must be closed for the edit to look like a
        // plain text field.
        QCOMPARE(edit.marginWidth(0) + edit.marginWidth(1) + edit.marginWidth(2), 0);
    }

    void IgnoresWritesOfTheMemoTabSettings()
    {
        TQeltMemo memo;
        memo.SetTabWidth(8);
        memo.SetSmartTabs(true);
        // Both setters above are accepted without effect: the width stays 2 and smart tabs stay
        // off. Word wrap, in contrast, is a setting that can really be changed.
        QCOMPARE(memo.TabWidth(), 2);
        QVERIFY(!memo.SmartTabs());
        memo.SetWordWrap(false);
        QVERIFY(!memo.WordWrap());
    }

    void KeepsPagesAndTheSimplePanel()
    {
        // Created on the heap so that the test can delete it and see it leave the list of page
        // controls.
        auto *pages = new TQeltPageControl;
        QVERIFY(std::count(TQeltPageControl::PageControls().begin(), TQeltPageControl::PageControls().end(), pages));
        TQeltTabSheet *second = nullptr;
        pages->AddTab(QStringLiteral("One"));
        second = pages->AddTab(QStringLiteral("Two"));
        pages->SetTabIndex(1);
        QCOMPARE(pages->currentWidget(), second);
        QCOMPARE(second->Caption(), QStringLiteral("Two"));
        delete pages;
        // Expects an empty list, so no other page control may be alive at this point.
        QVERIFY(TQeltPageControl::PageControls().empty());

        TQeltStatusBar bar;
        QVERIFY(!bar.SimplePanel());
        QCOMPARE(bar.SimpleText(), QString());
        // Turning simple mode on creates the one panel it needs, as the bar starts without any.
        bar.SetSimplePanel(true);
        QCOMPARE(bar.PanelCount(), 1);
        bar.SetSimpleText(QStringLiteral("Ready"));
        QCOMPARE(bar.SimpleText(), QStringLiteral("Ready"));
        bar.AddPanel(QStringLiteral("NUM"), 40);
        // Simple mode means exactly one panel, so adding a second one ends it. Turning it off
        // again then changes nothing, and both panels stay.
        QVERIFY(!bar.SimplePanel());
        bar.SetSimplePanel(false);
        QCOMPARE(bar.PanelCount(), 2);
        bar.SetSimplePanel(true);
        // Going back to simple mode drops the extra panel.
        QCOMPARE(bar.PanelCount(), 1);
        QCOMPARE(bar.Panel(0)->palette().color(QPalette::WindowText), QColor(Qt::black));
    }

    void RoundsTheTreeListOnlyWhenTheCornersFit_data()
    {
        QTest::addColumn<int>("radius");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("rounded");
        QTest::newRow("no skin") << 0 << QSize(100, 100) << false;
        QTest::newRow("own skin") << 4 << QSize(100, 100) << true;
        // Two corners of radius 4 need 8 pixels side by side, more than the width of 6, so the
        // tree stays rectangular even though the height would do.
        QTest::newRow("6 wide: 8 does not fit") << 4 << QSize(6, 100) << false;
    }
    void RoundsTheTreeListOnlyWhenTheCornersFit()
    {
        QFETCH(int, radius);
        QFETCH(QSize, size);
        QFETCH(bool, rounded);
        // The hook is static and applies to every tree list; the empty one at the end restores the
        // state without a hook.
        TQeltTreeList::SetCornerRadiusHook([radius] { return radius; });
        TQeltTreeList tree;
        tree.resize(size);
        tree.UpdateRegion();
        // Rounding is done with a widget mask, so an empty mask means that the full rectangle is
        // shown.
        QCOMPARE(!tree.mask().isEmpty(), rounded);
        TQeltTreeList::SetCornerRadiusHook({});
    }

    void MovesTheTreeListFocusByItemIndex()
    {
        TQeltTreeList tree;
        QStandardItemModel model;
        model.appendRow(new QStandardItem(QStringLiteral("a")));
        model.appendRow(new QStandardItem(QStringLiteral("b")));
        tree.setModel(&model);
        QCOMPARE(tree.ItemIndex(), -1);
        tree.SetItemIndex(1);
        QCOMPARE(tree.ItemIndex(), 1);
        // The model has rows 0 and 1. An index outside them clears the focus and does not stay on
        // the last row.
        tree.SetItemIndex(2);
        QCOMPARE(tree.ItemIndex(), -1);
    }

    void ConvertsFontsBothWays()
    {
        TFont font;
        font.SetName(QStringLiteral("DejaVu Sans"));
        font.SetSize(12);
        font.SetStyle(TFont::TFontStyle::fsBold | TFont::TFontStyle::fsItalic);
        const QFont qfont = ToQFont(font);
        QCOMPARE(qfont.family(), QStringLiteral("DejaVu Sans"));
        // Points are converted at 96 dpi: 12 × 96 / 72 = 16 pixels. The way back reverses it to
        // 12.
        QCOMPARE(qfont.pixelSize(), 16);
        QVERIFY(qfont.bold());
        QVERIFY(qfont.italic());
        QVERIFY(!qfont.underline());
        TFont back;
        // A QFont carries no colour, so AssignQFont must leave the one the target already has.
        back.SetColor(TColor::FromRGB(1, 2, 3));
        AssignQFont(back, qfont);
        QCOMPARE(back.Size(), 12);
        QCOMPARE(back.Style(), font.Style());
        QCOMPARE(back.Color(), TColor::FromRGB(1, 2, 3));
    }

    void RoundsOnlyTheOuterCornersOfATab_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<QPointF>("outerCorner");
        QTest::addColumn<QPointF>("pageCorner");
        // The region is made longer by twice the radius towards the page, 20 + 8 = 28, so the
        // rounded corners on that side fall outside the tab and its own corners there stay square.
        // The other rows do the same in their direction.
        QTest::newRow("top tab grows down")
            << int(QTabWidget::North) << QRectF(10, 0, 52, 28) << QPointF(10.2, 0.2) << QPointF(10.2, 19.8);
        // Growing upwards moves the top edge to -8, while the bottom edge, now the outer one,
        // stays at 20.
        QTest::newRow("bottom tab grows up")
            << int(QTabWidget::South) << QRectF(10, -8, 52, 28) << QPointF(10.2, 19.8) << QPointF(10.2, 0.2);
        QTest::newRow("left tab grows right")
            << int(QTabWidget::West) << QRectF(10, 0, 60, 20) << QPointF(10.2, 0.2) << QPointF(61.8, 0.2);
        QTest::newRow("right tab grows left")
            << int(QTabWidget::East) << QRectF(2, 0, 60, 20) << QPointF(61.8, 0.2) << QPointF(10.2, 0.2);
    }
    void RoundsOnlyTheOuterCornersOfATab()
    {
        QFETCH(int, position);
        QFETCH(QRectF, bounds);
        QFETCH(QPointF, outerCorner);
        QFETCH(QPointF, pageCorner);
        const QPainterPath region = RoundedTabRegion(QRect(10, 0, 52, 20), QTabWidget::TabPosition(position), 4, 1.0);
        QCOMPARE(region.boundingRect(), bounds);
        // The probe lies 0.2 from both edges. The arc's centre is 4 from each, so the probe is
        // about 5.4 away from it, outside the radius of 4.
        QVERIFY(!region.contains(outerCorner));
        QVERIFY(region.contains(pageCorner));
        // Without a radius there is nothing to hide, so the region is the plain tab rectangle and
        // does not grow.
        const QPainterPath plain = RoundedTabRegion(QRect(10, 0, 52, 20), QTabWidget::North, 0, 1.0);
        QCOMPARE(plain.boundingRect(), QRectF(10, 0, 52, 20));
    }

    void ResolvesSystemColoursThroughThePalette()
    {
        QWidget widget;
        QCOMPARE(ToQColor(SystemWindow, &widget), widget.palette().color(QPalette::Base));
        // A plain RGB colour needs no palette, so the widget argument can be left out.
        QCOMPARE(ToQColor(TColor::FromRGB(1, 2, 3)), QColor(1, 2, 3));
        QVERIFY(!ToQColor(NoColor).isValid());
        // ColorToRGB takes no widget, so system colours reach it through this resolver, which
        // reads the application's palette. It is removed at the end so that it does not stay
        // installed for other code.
        InstallSystemColorResolver();
        QCOMPARE(ColorToRGB(SystemButtonFace),
                 quint32(FromQColor(QApplication::palette().color(QPalette::Button)).Value));
        SetSystemColorResolver({});
    }
};

QTEST_MAIN(TControlWrappersTest)
#include "TControlWrappersTest.moc"
