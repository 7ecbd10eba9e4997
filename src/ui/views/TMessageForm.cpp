/*
 * Builds a message box by hand from font metrics and runs it modally. CreateMessageDialog measures
 * the text and the requested buttons, sizes the form around them and places icon, label and
 * buttons; MessageDlgPosHelp then positions the form, shows it and translates its result, and the
 * MessageDlg overloads lead there. One button table drives measuring and creation, and a
 * process-wide cache of caption widths is indexed in step with it. The finished form can copy its
 * title, text and captions to the clipboard.
 */
#include "ui/views/TMessageForm.h"

#include "foundation/TServices.h"
#include "ui/Localization.h"
#include "ui/TFont.h"
#include "ui/views/ClipboardText.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltPanel.h"
#include "ui/views/TScreenList.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>

#include <algorithm>
#include <array>

namespace Tallowin {

namespace {

// The row order is the left-to-right order of the buttons in the box, and the row index also
// selects the entry in CaptionWidths. Help carries mrNone so that pressing it does not end the
// modal run.
const TMsgDlgButtonInfo Buttons[] = {
    {TMsgDlgBtn::mbYes, "Yes", "&Yes", TModalResult::mrYes},
    {TMsgDlgBtn::mbNo, "No", "&No", TModalResult::mrNo},
    {TMsgDlgBtn::mbOK, "OK", "OK", TModalResult::mrOk},
    {TMsgDlgBtn::mbCancel, "Cancel", "Cancel", TModalResult::mrCancel},
    {TMsgDlgBtn::mbAbort, "Abort", "&Abort", TModalResult::mrAbort},
    {TMsgDlgBtn::mbRetry, "Retry", "&Retry", TModalResult::mrRetry},
    {TMsgDlgBtn::mbIgnore, "Ignore", "&Ignore", TModalResult::mrIgnore},
    {TMsgDlgBtn::mbAll, "All", "&All", TModalResult::mrAll},
    {TMsgDlgBtn::mbNoToAll, "NoToAll", "N&o to All", TModalResult::mrNoToAll},
    {TMsgDlgBtn::mbYesToAll, "YesToAll", "Yes to &All", TModalResult::mrYesToAll},
    {TMsgDlgBtn::mbHelp, "Help", "&Help", TModalResult::mrNone},
    {TMsgDlgBtn::mbClose, "Close", "&Close", TModalResult::mrClose},
};

// The measured caption width + 8 of each button, 0 until first measured (for the process).
std::array<int, std::size(Buttons)> &CaptionWidths()
{
    static std::array<int, std::size(Buttons)> widths{};
    return widths;
}

QString TypeCaption(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning:
        return Localize(QStringLiteral("Warning"));
    case TMsgDlgType::mtError:
        return Localize(QStringLiteral("Error"));
    case TMsgDlgType::mtInformation:
        return Localize(QStringLiteral("Information"));
    case TMsgDlgType::mtConfirmation:
        return Localize(QStringLiteral("Confirm"));
    case TMsgDlgType::mtCustom:
        break;
    }
    // Reached for a custom box, which has no caption of its own.
    return QGuiApplication::applicationDisplayName();
}

/// The style's standard icon of the type; none for a custom box.
std::optional<QStyle::StandardPixmap> TypeIcon(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning:
        return QStyle::SP_MessageBoxWarning;
    case TMsgDlgType::mtError:
        return QStyle::SP_MessageBoxCritical;
    case TMsgDlgType::mtInformation:
        return QStyle::SP_MessageBoxInformation;
    case TMsgDlgType::mtConfirmation:
        return QStyle::SP_MessageBoxQuestion;
    case TMsgDlgType::mtCustom:
        break;
    }
    return std::nullopt;
}

QFont MainFont()
{
    // The box must come up even before the layout metrics are registered.
    if (const auto guide = GetService<IUxGuide>())
        return guide->GetMainFont();
    return QApplication::font();
}

QRect PrimaryScreen()
{
    // The first monitor listed is the one used. With an empty list the fixed rectangle still gives
    // the text limit and the centring a usable size.
    const std::vector<TMonitor> monitors = ScreenList().Monitors();
    return monitors.empty() ? QRect(0, 0, 640, 480) : monitors.front().Bounds;
}

} // namespace

std::span<const TMsgDlgButtonInfo> MessageDialogButtons()
{
    return Buttons;
}

// OK wins over Yes, so Yes, No and Cancel together give Yes. Retry is returned even when it is not
// in the set; for a box with only Close it matches no button, and none becomes the default.
TMsgDlgBtn DefaultMessageButton(TMsgDlgButtons buttons)
{
    if (buttons.testFlag(TMsgDlgBtn::mbOK))
        return TMsgDlgBtn::mbOK;
    if (buttons.testFlag(TMsgDlgBtn::mbYes))
        return TMsgDlgBtn::mbYes;
    return TMsgDlgBtn::mbRetry;
}

// Prefers Cancel, then No, then OK. A box with only OK therefore has one button that is both
// default and cancel, while Abort, Retry and Ignore leave the box without a cancel button, since
// OK is not among them.
TMsgDlgBtn CancelMessageButton(TMsgDlgButtons buttons)
{
    if (buttons.testFlag(TMsgDlgBtn::mbCancel))
        return TMsgDlgBtn::mbCancel;
    if (buttons.testFlag(TMsgDlgBtn::mbNo))
        return TMsgDlgBtn::mbNo;
    return TMsgDlgBtn::mbOK;
}

TMessageForm::TMessageForm(QWidget *parent) : TViewForm(parent) {}

QString TMessageForm::ClipboardText() const
{
    const QString lineBreak = QStringLiteral("\r\n");
    const QString divider = QString(27, QLatin1Char('-')) + lineBreak;
    QString captions;
    // The buttons are found as children of the form at any depth, because they sit on the panel.
    // Every ampersand is dropped and three spaces follow each caption, so untranslated Yes and No
    // give "Yes   No   ".
    for (const TQeltButton *button : findChildren<TQeltButton *>())
        captions += QString(button->Caption()).remove(QLatin1Char('&')) + QStringLiteral("   ");
    return divider + windowTitle() + lineBreak + divider + (FMessage ? FMessage->text() : QString()) + lineBreak +
           divider + captions + lineBreak + divider;
}

void TMessageForm::CopyToClipboard() const
{
    QApplication::beep();
    SetClipboardText(ClipboardText());
}

void TMessageForm::keyPressEvent(QKeyEvent *event)
{
    // The modifiers must be exactly Ctrl; Ctrl+Shift+C, like any other key, goes on to the base
    // class.
    if (event->key() == Qt::Key_C && event->modifiers() == Qt::ControlModifier) {
        CopyToClipboard();
        event->accept();
        return;
    }
    TViewForm::keyPressEvent(event);
}

// The form has no parent, so the caller owns it and must delete it; MessageDlgPosHelp and AskYesNo
// hold it in a unique_ptr. It is returned complete but not yet shown, which leaves the caller free
// to change caption and position.
TMessageForm *CreateMessageDialog(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons,
                                  std::optional<TMsgDlgBtn> defaultButton)
{
    auto *form = new TMessageForm;
    form->setObjectName(QStringLiteral("MessageForm"));
    auto *layout = new TAlignLayout(form);
    auto *panel = new TQeltPanel(form);
    layout->AddWidget(panel, TAlign::alClient);

    // Must come before the metrics are taken from the form's font, since every size below depends
    // on them.
    form->setFont(MainFont());
    form->setLayoutDirection(QApplication::layoutDirection());
    form->setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The average character size from the 52 letters, and every measure in its units.
    const QFontMetrics metrics(form->font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int w = metrics.horizontalAdvance(letters) / 52;
    const int h = metrics.height();
    // The margins and sizes are in quarters of the average width and eighths of the height. With w
    // = 8 and h = 16 the margins are 16, the spacings 20, a button is at least 100 × 28 and the
    // gap between buttons is 8.
    const int horzMargin = MulDiv(8, w, 4);
    const int vertMargin = MulDiv(8, h, 8);
    const int horzSpacing = MulDiv(10, w, 4);
    const int vertSpacing = MulDiv(10, h, 8);
    int buttonWidth = MulDiv(50, w, 4);
    const int buttonHeight = MulDiv(14, h, 8);
    const int buttonSpacing = MulDiv(4, w, 4);

    int buttonCount = 0;
    for (size_t i = 0; i < std::size(Buttons); ++i) {
        if (!buttons.testFlag(Buttons[i].Button))
            continue;
        ++buttonCount;
        // A reference, so the measured width is stored for later boxes. The accelerator mark is
        // stripped first because it takes no room on the button.
        int &cached = CaptionWidths()[i];
        if (cached == 0)
            cached = metrics.horizontalAdvance(
                         TQeltButton::StripAccelerators(Localize(QString::fromLatin1(Buttons[i].Caption)))) +
                     8;
        // All buttons share the width of the widest requested caption: with a minimum of 100, a
        // caption of 120 pixels makes each of them 128 wide.
        buttonWidth = std::max(buttonWidth, cached);
    }

    const QRect screen = PrimaryScreen();
    // Text wraps at half the screen width, less the icon and its spacing: 1920 pixels give 960,
    // and a 32-pixel icon with a spacing of 20 leaves 908.
    int textLimit = screen.width() / 2;
    QSize iconSize(0, 0);
    if (const auto icon = TypeIcon(type)) {
        const int extent = form->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, form);
        iconSize = QSize(extent, extent);
        auto *image = new QLabel(panel);
        image->setObjectName(QStringLiteral("Image"));
        image->setPixmap(form->style()->standardIcon(*icon, nullptr, form).pixmap(iconSize));
        image->setGeometry(horzMargin, vertMargin, extent, extent);
        textLimit -= extent + horzSpacing;
    }
    // The height of 0 does not cut the text, as boundingRect returns the space needed. The lower
    // bound of 1 keeps the wrap width positive on a very narrow screen.
    const QRect textRect =
        metrics.boundingRect(QRect(0, 0, std::max(textLimit, 1), 0), Qt::TextWordWrap | Qt::TextExpandTabs, msg);
    // Gaps lie only between buttons, so three of 100 with gaps of 8 take 316. Without the test, an
    // empty set would give a negative width.
    const int groupWidth = buttonCount == 0 ? 0 : buttonWidth * buttonCount + buttonSpacing * (buttonCount - 1);

    form->setWindowTitle(TypeCaption(type));

    auto *label = new TQeltLabel(panel);
    label->setObjectName(QStringLiteral("Message"));
    // A message is never markup: database texts and file names show as they are.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setLayoutDirection(form->layoutDirection());
    label->SetAlignment(TQeltLabel::TAlignment::taLeftJustify);
    label->SetLayout(TQeltLabel::TTextLayout::tlTop);
    label->setText(msg);
    const int labelWidth = textRect.width() + 4;
    // The label may wrap differently from the measurement, so the larger of the two heights is
    // taken to keep the last line visible.
    const int labelHeight = std::max(textRect.height(), label->heightForWidth(labelWidth));
    // ClipboardText reads the message back through this pointer; the panel owns the label.
    form->FMessage = label;

    const int iconTextWidth = (iconSize.width() > 0 ? iconSize.width() + horzSpacing : 0) + labelWidth;
    const int iconTextHeight = std::max(iconSize.height(), labelHeight);
    // With text 48 high, buttons of 28, a spacing of 20 and margins of 16, the height is 48 + 28 +
    // 20 + 32 = 128. The buttons then start at 84 and end at 112, one margin above the bottom
    // edge.
    const int clientHeight = iconTextHeight + buttonHeight + vertSpacing + 2 * vertMargin;
    // The wider of the text row and the button row decides, but never below 120 quarter-widths,
    // which is 240 for w = 8.
    const int clientWidth = std::max(MulDiv(120, w, 4), std::max(iconTextWidth, groupWidth) + 2 * horzMargin);
    form->setFixedSize(clientWidth, clientHeight);
    form->move(screen.left() + screen.width() / 2 - clientWidth / 2,
               screen.top() + screen.height() / 2 - clientHeight / 2);

    // Beside the icon when there is one, else at the margin.
    int labelLeft = horzMargin + (iconSize.width() > 0 ? iconSize.width() + horzSpacing : 0);
    if (label->layoutDirection() == Qt::RightToLeft)
        labelLeft = clientWidth - labelLeft - labelWidth;
    label->setGeometry(labelLeft, vertMargin, labelWidth, labelHeight);

    // The caller's choice takes precedence over the rule. It is not checked against the set: a
    // button that was not requested simply matches nothing in the loop.
    const TMsgDlgBtn defaultOne = defaultButton.value_or(DefaultMessageButton(buttons));
    const TMsgDlgBtn cancelOne = CancelMessageButton(buttons);
    // Centres the button row: a group of 208 in a client width of 388 starts at 90, and its second
    // button, 100 + 8 further on, at 198.
    int x = (clientWidth - groupWidth) / 2;
    for (const TMsgDlgButtonInfo &info : Buttons) {
        if (!buttons.testFlag(info.Button))
            continue;
        auto *button = new TQeltButton(panel);
        button->setObjectName(QString::fromLatin1(info.Name));
        button->SetCaption(Localize(QString::fromLatin1(info.Caption)));
        button->SetModalResult(int(info.Result));
        if (info.Button == defaultOne) {
            button->SetDefault(true);
            button->setFocus();
        }
        if (info.Button == cancelOne)
            button->SetCancel(true);
        // There are no help files here: the help button keeps its place and result 0.
        button->setGeometry(x, iconTextHeight + vertMargin + vertSpacing, buttonWidth, buttonHeight);
        x += buttonWidth + buttonSpacing;
    }
    return form;
}

// A negative x or y means that no position is given for that axis, which then keeps the centring
// from CreateMessageDialog. The form is destroyed on return, so only the result outlives the call.
int MessageDlgPosHelp(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx, int x, int y,
                      const QString &helpFileName, std::optional<TMsgDlgBtn> defaultButton)
{
    const std::unique_ptr<TMessageForm> form(CreateMessageDialog(msg, type, buttons, defaultButton));
    form->SetHelpContext(helpCtx);
    form->SetHelpFile(helpFileName);
    if (x >= 0)
        form->move(x, form->y());
    if (y >= 0)
        form->move(form->x(), y);
    // CreateMessageDialog centred by the client size alone. Here the frame, title bar included, is
    // centred by moving the form by the distance between the two centres: a frame centre 15 pixels
    // too low moves it up by 15.
    if (x < 0 && y < 0) {
        const QRect screen = PrimaryScreen();
        const QRect frame = form->frameGeometry();
        form->move(form->pos() + screen.center() - frame.center());
    }
    // Only closing the box ends it without a result (the help button keeps it open); that counts
    // as Cancel, as closing any modal window of the platform does.
    const int result = form->ShowModal();
    return result == int(TModalResult::mrNone) ? int(TModalResult::mrCancel) : result;
}

int MessageDlg(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx)
{
    // Without a default button, the choice falls to DefaultMessageButton; -1 for both coordinates
    // centres the box.
    return MessageDlgPosHelp(msg, type, buttons, helpCtx, -1, -1, QString());
}

int MessageDlg(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx, TMsgDlgBtn defaultButton)
{
    return MessageDlgPosHelp(msg, type, buttons, helpCtx, -1, -1, QString(), defaultButton);
}

} // namespace Tallowin
