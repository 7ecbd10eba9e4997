/*
 * Checks the box that CreateMessageDialog builds and the functions that run it modally, from
 * button roles and layout to clipboard text. initTestCase installs a fixed screen list and a fake
 * UX guide whose main form has a 13 point font, so expected pixels can be computed from that font
 * through TUnits. Tests of layout and state build a form with Create and inspect it directly.
 * Tests of results first register a handler for the next modal window and then make the blocking
 * call, because nothing after that call runs until the box has closed.
 */
#include "ui/views/TMessageForm.h"

#include "support/views/TFakeViewServices.h"
#include "ui/TFont.h"
#include "ui/views/TMessageBoxDialog.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TScreenList.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <memory>

using namespace Tallowin;
using namespace Tallowin::Test;

// QTest::addColumn and QFETCH carry the values of a data row through QVariant, which needs both
// types known to Qt's meta-type system.
Q_DECLARE_METATYPE(Tallowin::TMsgDlgType)
Q_DECLARE_METATYPE(Tallowin::TMsgDlgButtons)

namespace {

/// One 1280 × 800 monitor.
class TFixedScreen : public IScreenList
{
public:
    // The second rectangle is 40 pixels shorter than the first. The centre of (640, 400) expected
    // further down follows from the first; the second would give 380.
    std::vector<TMonitor> Monitors() const override { return {{QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 760)}}; }
};

/// The measures of the box in units of the average character size of font.
struct TUnits
{
    explicit TUnits(const QFont &font)
    {
        const QFontMetrics metrics(font);
        // Averages over the 52 letters with integer division, so a total of 400 pixels gives 7,
        // not 7.69. The exact comparisons of the tests rest on this rounding.
        W = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
        H = metrics.height();
    }
    // Horizontal measures count in quarters of W, vertical ones in eighths of H. With W = 8 and H
    // = 16 both margins are 16 pixels, both spacings 20, and a button is 28 high.
    int HorzMargin() const { return MulDiv(8, W, 4); }
    int VertMargin() const { return MulDiv(8, H, 8); }
    int HorzSpacing() const { return MulDiv(10, W, 4); }
    int VertSpacing() const { return MulDiv(10, H, 8); }
    int ButtonHeight() const { return MulDiv(14, H, 8); }
    int W = 0;
    int H = 0;
};

using TFormPtr = std::unique_ptr<TMessageForm>;

// Takes ownership of the raw pointer, so the form is destroyed at the end of the test, also when a
// failing QCOMPARE returns early.
TFormPtr Create(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons,
                std::optional<TMsgDlgBtn> defaultButton = std::nullopt)
{
    return TFormPtr(CreateMessageDialog(msg, type, buttons, defaultButton));
}

// Reports the first button whose Default() is set, by object name, which does not change with the
// caption's accelerator. Without such a button the result is empty.
QString DefaultName(const TMessageForm &form)
{
    for (const TQeltButton *button : form.findChildren<TQeltButton *>())
        if (button->Default())
            return button->objectName();
    return {};
}

// The empty result is an expected value here: the row with Abort, Retry and Ignore compares
// against it.
QString CancelName(const TMessageForm &form)
{
    for (const TQeltButton *button : form.findChildren<TQeltButton *>())
        if (button->Cancel())
            return button->objectName();
    return {};
}

// Has no line breaks of its own, so each wrap comes from the width limit, and is long enough for
// the three lines that the wrapping test asks for.
const QString LongMessage = QStringLiteral(
    "The table could not be rebuilt because another connection holds a lock on the database file. Close the "
    "other program or wait until its transaction ends, then try again. Nothing of the table was changed; the "
    "copy that was being filled has been removed again.");

} // namespace

// Qt Test runs initTestCase first and cleanupTestCase last, and calls a test once for each row
// that the slot with the same name plus _data adds.
class TMessageFormTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // A box of type mtCustom shows this name as its title and copies it to the clipboard text,
        // so both expectations depend on it.
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Tallowin Test"));
        SetScreenList(std::make_shared<TFixedScreen>());
        FMainForm = std::make_unique<QWidget>();
        // The box is expected to take its font from the main form. A size set only there lets the
        // font comparison in CaptionsAndIconsByType tell it from the application's font.
        QFont font = QApplication::font();
        font.setPointSize(13);
        FMainForm->setFont(font);
        FGuide = std::make_shared<TFakeUxGuide>(7, 16);
        // The guide gets a plain pointer while FMainForm keeps the ownership, so the widget has to
        // live as long as the guide is in use.
        FGuide->SetMainForm(FMainForm.get());
        UseUxGuide(FGuide);
    }
    // Runs before the test object is destroyed, so the guide is uninstalled while the form it
    // points to still exists.
    void cleanupTestCase()
    {
        UseUxGuide({});
        SetScreenList({});
    }

    // Cancel takes the cancel role where it is present, No takes it in a Yes and No box, and a
    // lone OK holds both roles. An explicit default of No moves only the default mark; Cancel
    // still answers Esc.
    void MarksTheDefaultAndCancelButtons_data()
    {
        QTest::addColumn<TMsgDlgButtons>("buttons");
        QTest::addColumn<int>("explicitDefault");
        QTest::addColumn<QString>("defaultName");
        QTest::addColumn<QString>("cancelName");
        // The column is an int so that it can also say that no default is passed; the test turns a
        // negative number into std::nullopt.
        const int none = -1;
        QTest::newRow("OK and Cancel") << (TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel) << none << "OK"
                                       << "Cancel";
        QTest::newRow("Yes and No") << (TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) << none << "Yes"
                                    << "No";
        QTest::newRow("OK alone answers Esc too") << TMsgDlgButtons(TMsgDlgBtn::mbOK) << none << "OK"
                                                  << "OK";
        QTest::newRow("Yes, No and Cancel")
            << (TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel) << none << "Yes"
            << "Cancel";
        QTest::newRow("Abort, Retry and Ignore: Retry, no cancel button")
            << (TMsgDlgBtn::mbAbort | TMsgDlgBtn::mbRetry | TMsgDlgBtn::mbIgnore) << none << "Retry"
            << "";
        QTest::newRow("an explicit default")
            << (TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel) << int(TMsgDlgBtn::mbNo) << "No"
            << "Cancel";
    }
    void MarksTheDefaultAndCancelButtons()
    {
        QFETCH(TMsgDlgButtons, buttons);
        QFETCH(int, explicitDefault);
        QFETCH(QString, defaultName);
        QFETCH(QString, cancelName);
        const auto defaultButton =
            explicitDefault < 0 ? std::nullopt : std::optional<TMsgDlgBtn>(TMsgDlgBtn(explicitDefault));
        const TFormPtr form = Create(QStringLiteral("Go on?"), TMsgDlgType::mtConfirmation, buttons, defaultButton);
        QCOMPARE(DefaultName(*form), defaultName);
        QCOMPARE(CancelName(*form), cancelName);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The form's focus has to be on the default button. A null focus widget becomes an empty
        // name, so that case fails as a plain comparison instead of dereferencing null.
        QCOMPARE(form->focusWidget() ? form->focusWidget()->objectName() : QString(), defaultName);
    }

    void LaysOutTheTwelveButtonsInTableOrder()
    {
        // The set is gathered from the table itself, while the expected names, captions and
        // results are written out below. An entry added to the table therefore fails the check for
        // twelve buttons.
        TMsgDlgButtons all;
        for (const TMsgDlgButtonInfo &info : MessageDialogButtons())
            all |= info.Button;
        const TFormPtr form = Create(QStringLiteral("Every button"), TMsgDlgType::mtInformation, all);
        const QList<TQeltButton *> buttons = form->findChildren<TQeltButton *>();
        QCOMPARE(buttons.size(), 12);
        // Help has the result 0, and TheHelpButtonDoesNotCloseTheBox checks that clicking it
        // leaves the box open.
        const struct
        {
            const char *Name;
            const char *Caption;
            int Result;
        } expected[] = {{"Yes", "&Yes", 6},
                        {"No", "&No", 7},
                        {"OK", "OK", 1},
                        {"Cancel", "Cancel", 2},
                        {"Abort", "&Abort", 3},
                        {"Retry", "&Retry", 4},
                        {"Ignore", "&Ignore", 5},
                        {"All", "&All", 12},
                        {"NoToAll", "N&o to All", 13},
                        {"YesToAll", "Yes to &All", 14},
                        {"Help", "&Help", 0},
                        {"Close", "&Close", 8}};
        const TUnits units(FMainForm->font());
        // The loop below holds all the buttons to the width of the first. Only a lower bound of 50
        // quarters of W is fixed beforehand, 100 pixels for W = 8.
        const int width = buttons.first()->width();
        QVERIFY(width >= MulDiv(50, units.W, 4));
        const int spacing = MulDiv(4, units.W, 4);
        // Twelve buttons have eleven gaps. With W = 8 and buttons of 100 pixels the group takes
        // 1200 + 88 = 1288 and the form 1288 + 32 = 1320, so the button row may make the box wider
        // than the 1280 pixel screen.
        const int groupWidth = 12 * width + 11 * spacing;
        QCOMPARE(form->width(), groupWidth + 2 * units.HorzMargin());
        for (int i = 0; i < 12; ++i) {
            QCOMPARE(buttons[i]->objectName(), QString::fromLatin1(expected[i].Name));
            QCOMPARE(buttons[i]->Caption(), QString::fromLatin1(expected[i].Caption));
            QCOMPARE(buttons[i]->ModalResult(), expected[i].Result);
            // The row is centred, and as the form is just the group plus two margins, the first
            // button starts at the margin: (1320 - 1288) / 2 = 16. Vertically the row sits one
            // margin above the bottom edge.
            QCOMPARE(buttons[i]->geometry(),
                     QRect((form->width() - groupWidth) / 2 + i * (width + spacing),
                           form->height() - units.VertMargin() - units.ButtonHeight(), width, units.ButtonHeight()));
        }
    }

    void CaptionsAndIconsByType_data()
    {
        QTest::addColumn<TMsgDlgType>("type");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("hasIcon");
        QTest::newRow("warning") << TMsgDlgType::mtWarning << "Warning" << true;
        QTest::newRow("error") << TMsgDlgType::mtError << "Error" << true;
        QTest::newRow("information") << TMsgDlgType::mtInformation << "Information" << true;
        QTest::newRow("confirmation") << TMsgDlgType::mtConfirmation << "Confirm" << true;
        QTest::newRow("custom: the application's title") << TMsgDlgType::mtCustom << "Tallowin Test" << false;
    }
    void CaptionsAndIconsByType()
    {
        QFETCH(TMsgDlgType, type);
        QFETCH(QString, caption);
        QFETCH(bool, hasIcon);
        const TFormPtr form = Create(QStringLiteral("Short."), type, TMsgDlgBtn::mbOK);
        QCOMPARE(form->windowTitle(), caption);
        QCOMPARE(form->font(), FMainForm->font());
        const TUnits units(form->font());
        auto *image = form->findChild<QLabel *>(QStringLiteral("Image"));
        // A mismatch ends the test here, so image is not null wherever hasIcon is true below.
        QCOMPARE(image != nullptr, hasIcon);
        const int iconWidth = hasIcon ? form->style()->pixelMetric(QStyle::PM_MessageBoxIconSize) : 0;
        if (hasIcon) {
            QCOMPARE(image->geometry(), QRect(units.HorzMargin(), units.VertMargin(), iconWidth, iconWidth));
            QVERIFY(!image->pixmap().isNull());
        }
        // The text starts beside the icon, or at the margin without one.
        const int expectedLeft = units.HorzMargin() + (hasIcon ? iconWidth + units.HorzSpacing() : 0);
        // With W = 8 and an icon of 32 pixels the text starts at 16 + 32 + 20 = 68, without an
        // icon at 16.
        QCOMPARE(form->Message()->pos(), QPoint(expectedLeft, units.VertMargin()));
        QCOMPARE(form->Message()->text(), QStringLiteral("Short."));
    }

    void MirrorsTheTextRightToLeft()
    {
        // The direction applies to the whole application, so it is set only while the form is
        // built and put back before the first check; a check failing earlier would leave the later
        // tests right to left.
        QApplication::setLayoutDirection(Qt::RightToLeft);
        const TFormPtr form = Create(QStringLiteral("Short."), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK);
        QApplication::setLayoutDirection(Qt::LeftToRight);
        const TUnits units(form->font());
        const int iconWidth = form->style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
        TQeltLabel *label = form->Message();
        // The application is left to right again by now, so the label must have kept the direction
        // it was built with.
        QCOMPARE(label->layoutDirection(), Qt::RightToLeft);
        // The distance that is otherwise measured from the left edge counts from the right one
        // here, and the label's own width comes off as well: in a form of 400 pixels a label of 50
        // starts at 400 - 68 - 50 = 282.
        QCOMPARE(label->x(), form->width() - (units.HorzMargin() + iconWidth + units.HorzSpacing()) - label->width());
    }

    void AShortMessageKeepsTheMinimumWidth()
    {
        const TFormPtr form = Create(QStringLiteral("Done."), TMsgDlgType::mtCustom, TMsgDlgBtn::mbOK);
        const TUnits units(form->font());
        // Text and button need less than the minimum, so 120 quarters of W decide: 240 pixels for
        // W = 8.
        QCOMPARE(form->width(), MulDiv(120, units.W, 4));
        const int labelHeight = form->Message()->height();
        // Type mtCustom has no icon, so the label alone gives the height of the upper part. A
        // label of 16 pixels makes 16 + 28 + 20 + 32 = 96 for H = 16.
        QCOMPARE(form->height(), labelHeight + units.ButtonHeight() + units.VertSpacing() + 2 * units.VertMargin());
    }

    void ALongMessageWrapsAtHalfTheScreenLessTheIcon_data()
    {
        QTest::addColumn<TMsgDlgType>("type");
        QTest::newRow("with icon") << TMsgDlgType::mtError;
        QTest::newRow("without icon") << TMsgDlgType::mtCustom;
    }
    void ALongMessageWrapsAtHalfTheScreenLessTheIcon()
    {
        QFETCH(TMsgDlgType, type);
        const TFormPtr form = Create(LongMessage, type, TMsgDlgBtn::mbOK);
        const TUnits units(form->font());
        const bool hasIcon = form->findChild<QLabel *>(QStringLiteral("Image")) != nullptr;
        const int iconWidth = hasIcon ? form->style()->pixelMetric(QStyle::PM_MessageBoxIconSize) : 0;
        // Icon and gap come off the half screen: with 32 and 20 pixels the text may take 640 - 52
        // = 588.
        const int limit = 1280 / 2 - (hasIcon ? iconWidth + units.HorzSpacing() : 0);
        // The height of 0 does not cut the text off; boundingRect grows downwards and only the
        // width decides where lines break.
        const QRect wrapped =
            QFontMetrics(form->font()).boundingRect(QRect(0, 0, limit, 0), Qt::TextWordWrap, LongMessage);
        TQeltLabel *label = form->Message();
        // The label takes the width of the widest wrapped line plus 4 pixels, not the whole limit,
        // so the box shrinks to its text.
        QCOMPARE(label->width(), wrapped.width() + 4);
        QVERIFY(label->width() <= limit + 4);
        QVERIFY2(label->height() >= 3 * units.H, "the message wraps to several lines");
        const int iconTextWidth = (hasIcon ? iconWidth + units.HorzSpacing() : 0) + label->width();
        QCOMPARE(form->width(), iconTextWidth + 2 * units.HorzMargin());
        // The halves are truncated before they are subtracted: a width of 401 starts at 640 - 200
        // = 440, whereas (1280 - 401) / 2 would give 439.
        QCOMPARE(form->pos(), QPoint(640 - form->width() / 2, 400 - form->height() / 2));
    }

    void ShowsAtTheGivenPosition_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("keepsLeft");
        QTest::addColumn<bool>("keepsTop");
        QTest::newRow("neither: centred") << -1 << -1 << true << true;
        QTest::newRow("X alone keeps the vertical position") << 50 << -1 << false << true;
        QTest::newRow("Y alone keeps the horizontal position") << -1 << 60 << true << false;
        QTest::newRow("both") << 50 << 60 << false << false;
    }
    void ShowsAtTheGivenPosition()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(bool, keepsLeft);
        QFETCH(bool, keepsTop);
        // A box built from the same arguments but never shown supplies the position that a
        // coordinate of -1 has to keep.
        const QPoint designed = Create(QStringLiteral("Where?"), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK)->pos();
        QPoint shownAt;
        // Registered before the blocking call. shownAt is captured by reference, which holds
        // because the handler runs while MessageDlgPosHelp is still on the stack.
        OnNextModalWindow([&shownAt](QWidget *window) {
            shownAt = window->pos();
            // The only button is OK, which also answers Esc, hence the expected result mrOk rather
            // than mrCancel.
            QTest::keyClick(window, Qt::Key_Escape);
        });
        QSignalSpy modalBegins(&TModalNotifier::Instance(), &TModalNotifier::ModalBegin);
        const int result =
            MessageDlgPosHelp(QStringLiteral("Where?"), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, 0, x, y, QString());
        QCOMPARE(result, int(TModalResult::mrOk));
        QCOMPARE(modalBegins.count(), 1);
        QCOMPARE(shownAt, QPoint(keepsLeft ? designed.x() : x, keepsTop ? designed.y() : y));
    }

    void ReturnsTheModalResultOfThePressedButton_data()
    {
        QTest::addColumn<TMsgDlgButtons>("buttons");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        const TMsgDlgButtons yesNoCancel = TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel;
        QTest::newRow("click No") << yesNoCancel << "No" << 7;
        QTest::newRow("Enter presses the default") << yesNoCancel << "Enter" << 6;
        QTest::newRow("Esc presses Cancel") << yesNoCancel << "Esc" << 2;
        QTest::newRow("Esc presses No without Cancel") << (TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) << "Esc" << 7;
        QTest::newRow("Yes to all") << (TMsgDlgBtn::mbYesToAll | TMsgDlgBtn::mbNoToAll) << "YesToAll" << 14;
        QTest::newRow("Close") << (TMsgDlgBtn::mbClose | TMsgDlgBtn::mbHelp) << "Close" << 8;
        // The same two buttons give 7 on Esc, because Esc presses No, but 2 when the window is
        // closed, because that presses no button.
        QTest::newRow("closing the box gives Cancel") << (TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) << "close" << 2;
    }
    void ReturnsTheModalResultOfThePressedButton()
    {
        QFETCH(TMsgDlgButtons, buttons);
        QFETCH(QString, action);
        QFETCH(int, result);
        ActOnNextModalWindow(action);
        QCOMPARE(MessageDlg(QStringLiteral("Which?"), TMsgDlgType::mtConfirmation, buttons, 0), result);
    }

    void TheHelpButtonDoesNotCloseTheBox()
    {
        bool openAfterHelp = false;
        OnNextModalWindow([&openAfterHelp](QWidget *window) {
            QTest::mouseClick(window->findChild<TQeltButton *>(QStringLiteral("Help")), Qt::LeftButton);
            openAfterHelp = window->isVisible();
            // Without the click on OK the box would stay open and MessageDlg would not return. If
            // Help has closed the box already, there is nothing left to click.
            if (openAfterHelp)
                QTest::mouseClick(window->findChild<TQeltButton *>(QStringLiteral("OK")), Qt::LeftButton);
        });
        QCOMPARE(
            MessageDlg(QStringLiteral("Help?"), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK | TMsgDlgBtn::mbHelp, 12),
            int(TModalResult::mrOk));
        QVERIFY(openAfterHelp);
    }

    void CtrlCCopiesTheWholeBox()
    {
        // Known other text replaces whatever the clipboard held, so a match further down can only
        // come from the key press.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        const TFormPtr form = Create(QStringLiteral("The file is locked."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The key goes to the focused child, where a user's key press would arrive, and not to the
        // form itself.
        QTest::keyClick(form->focusWidget(), Qt::Key_C, Qt::ControlModifier);
        const QString d = QStringLiteral("---------------------------\r\n");
        // Each caption is followed by three blanks, the last one too, and each line ends in CR LF.
        const QString expected = d + QStringLiteral("Error\r\n") + d + QStringLiteral("The file is locked.\r\n") + d +
                                 QStringLiteral("OK   \r\n") + d;
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->text(), expected);
        QCOMPARE(data->data(QStringLiteral("text/plain")), expected.toUtf8());
        const QByteArray utf16 = data->data(QStringLiteral("text/plain;charset=utf-16le"));
        // Two bytes for each UTF-16 unit leave no room for a byte order mark or a terminating
        // zero.
        QCOMPARE(utf16.size(), expected.size() * 2);
        QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(utf16.constData()), utf16.size() / 2), expected);
        QVERIFY(form->isVisible());
    }

    void CopiesButtonCaptionsWithoutAccelerators()
    {
        const TFormPtr form = Create(QStringLiteral("Replace?"), TMsgDlgType::mtCustom,
                                     TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNoToAll | TMsgDlgBtn::mbCancel);
        const QString d = QStringLiteral("---------------------------\r\n");
        // A set of flags has no order, so the captions follow the button table: Cancel comes
        // before No to All although it is named last above. The accelerator in "N&o to All" is
        // dropped.
        QCOMPARE(form->ClipboardText(), d + QStringLiteral("Tallowin Test\r\n") + d + QStringLiteral("Replace?\r\n") +
                                            d + QStringLiteral("Yes   Cancel   No to All   \r\n") + d);
    }

    void AMessageIsNeverMarkup()
    {
        const TFormPtr form =
            Create(QStringLiteral("<b>main</b>.db & \"x\""), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
        // Qt's automatic text format would take the tags for rich text; with plain text the tags,
        // the ampersand and the quotes show as they are.
        QCOMPARE(form->Message()->textFormat(), Qt::PlainText);
        QCOMPARE(form->Message()->text(), QStringLiteral("<b>main</b>.db & \"x\""));
    }

    void TheInstalledBoxAsksYesOrNo_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        QTest::newRow("Yes") << "Yes" << int(TModalResult::mrYes);
        QTest::newRow("No") << "No" << int(TModalResult::mrNo);
        // AskYesNo knows only two answers, so closing the box counts as No, where MessageDlg gives
        // the result of Cancel.
        QTest::newRow("closed") << "close" << int(TModalResult::mrNo);
    }
    void TheInstalledBoxAsksYesOrNo()
    {
        QFETCH(QString, action);
        QFETCH(int, result);
        QString caption;
        OnNextModalWindow([&caption, action](QWidget *window) {
            caption = window->windowTitle();
            if (action == QLatin1String("close"))
                window->close();
            else
                QTest::mouseClick(window->findChild<TQeltButton *>(action), Qt::LeftButton);
        });
        TMessageBoxDialog dialog;
        QCOMPARE(
            int(dialog.AskYesNo(QStringLiteral("Tallowin"), QStringLiteral("Import?"), TMsgDlgType::mtConfirmation)),
            result);
        // The caption passed in replaces the "Confirm" that type mtConfirmation would otherwise
        // show.
        QCOMPARE(caption, QStringLiteral("Tallowin"));
    }

private:
    // Members are destroyed in reverse order, so FGuide lets go of the guide before this widget
    // goes.
    std::unique_ptr<QWidget> FMainForm;
    std::shared_ptr<TFakeUxGuide> FGuide;
};

QTEST_MAIN(TMessageFormTest)
#include "TMessageFormTest.moc"
