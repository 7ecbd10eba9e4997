/*
 * A number editor: a line edit with a button that drops down a calculator. The current number is
 * held in FValue, and the text is only a view of it. Typing reaches it through ReadText, while
 * program code and an accepted calculator result go through SetValue; both emit ValueChanged only
 * when the number differs. Opening the drop-down loads the calculator from FValue, and clicked and
 * typed calculator keys alike pass through PressKey until "=" or Escape closes it.
 */
#include "platform/calcedit/TCalcEdit.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace Tallowin {

namespace {

// Key is the name passed to the calculator and, after "Key", the button's object name; Caption is
// only what the user sees. The division key, for example, sends "/" but shows the division sign.
struct TKeyButton
{
    const char *Key;
    const char16_t *Caption;
    int Row;
    int Column;
};

// The calculator's keys as they stand on the drop-down.
constexpr TKeyButton KeyButtons[] = {
    {"Back", u"Back", 0, 1},   {"CE", u"CE", 0, 2},    {"C", u"C", 0, 3}, {"MC", u"MC", 1, 0},
    {"7", u"7", 1, 1},         {"8", u"8", 1, 2},      {"9", u"9", 1, 3}, {"/", u"\u00f7", 1, 4},
    {"sqrt", u"\u221a", 1, 5}, {"MR", u"MR", 2, 0},    {"4", u"4", 2, 1}, {"5", u"5", 2, 2},
    {"6", u"6", 2, 3},         {"*", u"\u00d7", 2, 4}, {"%", u"%", 2, 5}, {"MS", u"MS", 3, 0},
    {"1", u"1", 3, 1},         {"2", u"2", 3, 2},      {"3", u"3", 3, 3}, {"-", u"\u2212", 3, 4},
    {"1/x", u"1/x", 3, 5},     {"M+", u"M+", 4, 0},    {"0", u"0", 4, 1}, {"+/-", u"+/\u2212", 4, 2},
    {".", u".", 4, 3},         {"+", u"+", 4, 4},      {"=", u"=", 4, 5},
};

} // namespace

TCalcEdit::TCalcEdit(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FEdit = new QLineEdit(this);
    FEdit->setObjectName(QStringLiteral("CalcEditText"));
    FEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FEdit->installEventFilter(this);
    layout->addWidget(FEdit, 1);
    FButton = new QToolButton(this);
    FButton->setObjectName(QStringLiteral("CalcEditDropDown"));
    FButton->setArrowType(Qt::DownArrow);
    FButton->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(FButton);
    setFocusProxy(FEdit);
    connect(FButton, &QToolButton::clicked, this, [this] { SetDroppedDown(!DroppedDown()); });
    // textEdited comes from the user's edits and not from setText, so ShowText can rewrite the
    // text without being read back as input.
    connect(FEdit, &QLineEdit::textEdited, this, [this] { ReadText(); });
    // When editing ends, text that is no number, or is written differently, gives way to the
    // formatted current value.
    connect(FEdit, &QLineEdit::editingFinished, this, [this] { ShowText(); });
    BuildPopup();
    ShowText();
}

TCalcEdit::~TCalcEdit()
{
    // The line edit loses the focus while QWidget's destructor takes the children down, and its
    // editing-finished signal must not reach this half-destroyed editor.
    FEdit->disconnect(this);
}

void TCalcEdit::BuildPopup()
{
    // As a Qt::Popup this is a window of its own that takes the keys while it is open, hence the
    // event filter on it. It is still this editor's child and is deleted with it.
    FPopup = new QFrame(this, Qt::Popup);
    FPopup->setObjectName(QStringLiteral("CalcEditPopup"));
    FPopup->setFrameShape(QFrame::StyledPanel);
    FPopup->installEventFilter(this);
    auto *layout = new QVBoxLayout(FPopup);
    FDisplay = new QLabel(FPopup);
    FDisplay->setObjectName(QStringLiteral("CalcEditDisplay"));
    FDisplay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FDisplay->setFrameShape(QFrame::Panel);
    FDisplay->setFrameShadow(QFrame::Sunken);
    layout->addWidget(FDisplay);
    auto *grid = new QGridLayout;
    grid->setSpacing(2);
    for (const TKeyButton &key : KeyButtons) {
        auto *button = new QToolButton(FPopup);
        const QString name = QString::fromLatin1(key.Key);
        button->setObjectName(QStringLiteral("Key") + name);
        // Only the caption follows the separator. The name stays ".", which is what the calculator
        // receives and how SetDecimalSeparator finds the button again.
        button->setText(name == QLatin1String(".") ? QString(FDecimalSeparator) : QString::fromUtf16(key.Caption));
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("MC")) + 12);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        grid->addWidget(button, key.Row, key.Column);
        connect(button, &QToolButton::clicked, this, [this, name] { PressKey(name); });
    }
    layout->addLayout(grid);
}

void TCalcEdit::SetValue(double value)
{
    // Compared before FValue is overwritten. The text is rewritten even for an equal value, which
    // clears away unfinished typing.
    const bool changed = value != FValue;
    FValue = value;
    ShowText();
    if (changed)
        Q_EMIT ValueChanged(value);
}

void TCalcEdit::SetReadOnly(bool value)
{
    FReadOnly = value;
    FEdit->setReadOnly(value);
    FButton->setEnabled(!value);
    if (value)
        SetDroppedDown(false);
}

void TCalcEdit::SetDecimalSeparator(QChar value)
{
    FDecimalSeparator = value;
    if (auto *point = FPopup->findChild<QToolButton *>(QStringLiteral("Key.")))
        point->setText(QString(value));
    ShowText();
}

bool TCalcEdit::DroppedDown() const
{
    return FPopup->isVisible();
}

void TCalcEdit::SetDroppedDown(bool value)
{
    // Read-only blocks opening but not closing, so SetReadOnly can close an open drop-down after
    // it has set the flag.
    if (value == DroppedDown() || (value && FReadOnly))
        return;
    if (!value) {
        FPopup->hide();
        return;
    }
    // Takes up what stands in the edit, so the calculator starts from it; if that text is no
    // number, it starts from the last valid value.
    ReadText();
    FCalculator.SetValue(FValue);
    FDisplay->setText(FCalculator.Display(FDecimalSeparator));
    // The size must be settled before the position is worked out from the width and height.
    FPopup->adjustSize();
    // Right edges are aligned: an editor 100 wide with a popup 180 wide puts the popup's left edge
    // at -80 in editor coordinates. If it would pass the bottom of the screen area it goes above
    // the editor instead, and a popup wider than the area keeps its left edge visible.
    QPoint at = mapToGlobal(QPoint(width() - FPopup->width(), height()));
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        if (at.y() + FPopup->height() > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - FPopup->height());
        at.setX(std::max(area.left(), std::min(at.x(), area.right() - FPopup->width())));
    }
    FPopup->move(at);
    FPopup->show();
}

QString TCalcEdit::PopupDisplay() const
{
    return FDisplay->text();
}

void TCalcEdit::PressKey(const QString &key)
{
    if (FReadOnly)
        return;
    FCalculator.Press(key);
    FDisplay->setText(FCalculator.Display(FDecimalSeparator));
    if (key == QLatin1String("="))
        CloseUp(true);
}

// Accepting a result in error still closes the drop-down but leaves the value as it was, as
// cancelling does.
void TCalcEdit::CloseUp(bool accept)
{
    FPopup->hide();
    if (accept && !FCalculator.HasError())
        SetValue(FCalculator.Value());
    FEdit->setFocus();
}

void TCalcEdit::ShowText()
{
    FEdit->setText(TCalculator::FormatNumber(FValue, FDecimalSeparator));
}

void TCalcEdit::ReadText()
{
    QString text = FEdit->text().trimmed();
    text.replace(FDecimalSeparator, u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (ok && value != FValue) {
        FValue = value;
        Q_EMIT ValueChanged(value);
    }
}

bool TCalcEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (watched == FEdit) {
        const bool altDown = key->modifiers() & Qt::AltModifier;
        if (!FReadOnly && (key->key() == Qt::Key_F4 || (altDown && key->key() == Qt::Key_Down))) {
            SetDroppedDown(true);
            return true;
        }
        // A typed "." is the user's separator.
        if (!FReadOnly && key->text() == QLatin1String(".") && FDecimalSeparator != u'.') {
            FEdit->insert(QString(FDecimalSeparator));
            ReadText();
            return true;
        }
        // Other keys go on to the line edit, which handles them as usual.
        return false;
    }
    if (watched == FPopup) {
        // These keys have no character the calculator knows, so they are translated to its key
        // names. Enter counts as "=" and therefore also accepts the result and closes.
        switch (key->key()) {
        case Qt::Key_Escape:
            CloseUp(false);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            PressKey(QStringLiteral("="));
            return true;
        case Qt::Key_Backspace:
            PressKey(QStringLiteral("Back"));
            return true;
        case Qt::Key_Delete:
            PressKey(QStringLiteral("CE"));
            return true;
        default:
            break;
        }
        QString text = key->text();
        // Both the user's separator and a comma count as the decimal point, whatever separator is
        // set.
        if (text == QString(FDecimalSeparator) || text == QLatin1String(","))
            text = QStringLiteral(".");
        static const QString keys = QStringLiteral("0123456789.+-*/=%");
        // The length test matters because contains() is true for an empty string, which is the
        // text of keys such as the arrows.
        if (text.size() == 1 && keys.contains(text)) {
            PressKey(text);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Tallowin
