/*
 * Edits one numeric field in a modal calculator that works in doubles. EditNumber turns away
 * integers a double cannot hold exactly, gives the start value to the edit and puts a range check
 * in front of OK, so that a value that does not fit keeps the dialog open. Only a value that
 * differs from the start is written, rounded for integer fields and as a double for the others.
 * RoundedInto serves both the check and the write, so the two agree.
 */
#include "values/views/TfrmCalcView.h"

#include "foundation/BusyCursor.h"
#include "platform/calcedit/TCalcEdit.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "ui/IMessageDialog.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TQeltButton.h"
#include "values/TFormatSettings.h"
#include "values/views/ValueEditorForms_p.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTimer>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace Tallowin {

namespace {

// Two to the power 53: from here on a double no longer holds every whole number.
constexpr double ExactIntegerLimit = 9007199254740992.0;

// Both ends belong to the range. The 64-bit members also hold the upper end of ftLongWord,
// 4294967295, which a 32-bit int could not.
struct TIntegerRange
{
    qint64 Min;
    qint64 Max;
};

TIntegerRange RangeOf(TFieldType type)
{
    switch (type) {
    case TFieldType::ftSmallint:
        return {-32768, 32767};
    case TFieldType::ftInteger:
        return {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    case TFieldType::ftWord:
        return {0, 65535};
    case TFieldType::ftLongWord:
        return {0, 4294967295LL};
    case TFieldType::ftShortint:
        return {-128, 127};
    case TFieldType::ftByte:
        return {0, 255};
    // Kinds not listed, ftLargeint among them, get the full 64-bit range.
    default:
        return {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
    }
}

bool IsNumericKind(TFieldType type)
{
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftLargeint:
    case TFieldType::ftFMTBcd:
    case TFieldType::ftLongWord:
    case TFieldType::ftShortint:
    case TFieldType::ftByte:
    case TFieldType::ftExtended:
    case TFieldType::ftSingle:
        return true;
    default:
        return false;
    }
}

// The rounded value for an integer field, or false when it lies outside the field's range.
bool RoundedInto(double value, TFieldType type, qint64 &result)
{
    // In the default rounding mode a half goes to the even neighbour: 2.5 becomes 2 and 3.5
    // becomes 4.
    const double rounded = std::nearbyint(value);
    // The tests below run in order: NaN, infinities and values beyond 64 bits drop out first,
    // because converting them to qint64 would be undefined. For ftByte 255.4 rounds to 255 and
    // fits, while 255.5 rounds to 256 and is refused.
    const TIntegerRange range = RangeOf(type);
    // 2^63 itself is out of range; every double below it converts exactly.
    if (!std::isfinite(rounded) || rounded < double(range.Min) || rounded >= 9223372036854775808.0 ||
        qint64(rounded) > range.Max)
        return false;
    result = qint64(rounded);
    return true;
}

} // namespace

TfrmCalcView::TfrmCalcView(QWidget *parent) : TViewForm(parent)
{
    setObjectName(QStringLiteral("Calculator"));
    PersistPlacementAs(QStringLiteral("Calculator"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(UxGuide().GetMainFont());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    FMainPanel = new QWidget(this);
    FMainPanel->setObjectName(QStringLiteral("MainPanel"));
    auto *main = new QHBoxLayout(FMainPanel);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    FEditPanel = new QWidget(FMainPanel);
    FEditPanel->setObjectName(QStringLiteral("EditPanel"));
    auto *editLayout = new QVBoxLayout(FEditPanel);
    IUxGuide &guide = UxGuide();
    const int horz = guide.GetSpacingDialogBoxMarginHorz();
    const int vert = guide.GetSpacingDialogBoxMarginVert();
    editLayout->setContentsMargins(horz, vert, 0, vert);
    FEdit = new TCalcEdit(FEditPanel);
    FEdit->setObjectName(QStringLiteral("CalcEdit"));
    FEdit->SetDecimalSeparator(UserFormatSettings().DecimalSeparator);
    editLayout->addWidget(FEdit);
    editLayout->addStretch(1);
    main->addWidget(FEditPanel, 1);

    TButtonColumn column = MakeButtonColumn(FMainPanel);
    FPanelRight = column.Panel;
    // Unlike Cancel, OK carries no modal result of its own; it closes the dialog only through its
    // click handler, which can therefore refuse.
    FOKButton = column.Add(QStringLiteral("btnOK"), QStringLiteral("OK"), QStringLiteral("Save changes and close"));
    FOKButton->SetDefault(true);
    FCancelButton = column.Add(QStringLiteral("btnCancel"), QStringLiteral("Cancel"),
                               QStringLiteral("Close without saving"), int(TModalResult::mrCancel));
    FCancelButton->SetCancel(true);
    column.Layout->addStretch(1);
    column.FitWidth();
    main->addWidget(FPanelRight);
    outer->addWidget(FMainPanel);
    // EditNumber puts its range check in front of this.
    FOKButton->SetOnClick(
        TNotifyEvent(this, "OKClick", [this](QObject *) { SetModalResult(int(TModalResult::mrOk)); }));
    // Comes after FitWidth, because the fixed width includes that of the button panel.
    FitSize();
    FInitialized = true;
}

TfrmCalcView::~TfrmCalcView() = default;

QString TfrmCalcView::CannotHoldMessage()
{
    return QStringLiteral("The calculator works in floating point and cannot hold this value exactly -- it loses "
                          "whole numbers above about 9,000,000,000,000,000.\r\n\r\nThe value has been left as it "
                          "was. Edit the cell directly.");
}

// A read-only field gives false whatever its kind.
bool TfrmCalcView::IsNumericField(const TField *field)
{
    return field && IsNumericKind(field->DataType()) && !field->ReadOnly();
}

// Currency and BCD kinds are not among the integers, so they skip the range check and are written
// as doubles.
bool TfrmCalcView::IsIntegerField(const TField *field)
{
    if (!field)
        return false;
    switch (field->DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftLargeint:
    case TFieldType::ftLongWord:
    case TFieldType::ftShortint:
    case TFieldType::ftByte:
        return true;
    default:
        return false;
    }
}

bool TfrmCalcView::CanEdit(const TField *field)
{
    if (!field)
        return false;
    // Non-integer kinds pass unchecked, and a null has no digits to lose: the editor starts it
    // from 0.
    if (!IsIntegerField(field) || field->IsNull())
        return true;
    // 9007199254740991 passes and 9007199254740992 does not: as a double, 9007199254740993 would
    // turn into that same number.
    const qint64 value = field->AsLargeInt();
    // The most negative value has no positive counterpart: compare without negating it.
    return value > -qint64(ExactIntegerLimit) && value < qint64(ExactIntegerLimit);
}

void TfrmCalcView::EditNumber(TField *field)
{
    if (!field)
        return;
    if (!CanEdit(field)) {
        if (IMessageDialog *messages = MessageDialog())
            messages->MessageDlg(CannotHoldMessage(), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, 0, std::nullopt);
        return;
    }
    auto *dataSet = field->DataSet();
    const auto form = std::make_unique<TfrmCalcView>(ApplicationMainForm());
    form->setWindowTitle(QStringLiteral("Numeric Editor: ") + field->FieldName());
    const bool readOnly = field->ReadOnly() || !dataSet || !dataSet->CanModify();
    form->SetReadOnly(readOnly);
    const double start = field->IsNull() ? 0 : field->AsFloat();
    form->Edit()->SetValue(start);
    const bool integer = IsIntegerField(field);
    const TFieldType type = field->DataType();
    // A value an integer field cannot take keeps the dialog open with the field's range error.
    form->FOKButton->SetOnClick(TNotifyEvent(form.get(), "OKClick", [&form, integer, type, field, start](QObject *) {
        // This handler replaces the one from the constructor. It holds the local form by
        // reference, which works because the form owns the button and is gone when this function
        // ends.
        qint64 rounded = 0;
        const double value = form->Edit()->Value();
        // An untouched value is not checked. For an ftByte field 300 brings up the message, while
        // 254.6 passes and is stored as 255.
        if (!form->ReadOnly() && integer && value != start && !RoundedInto(value, type, rounded)) {
            const TIntegerRange range = RangeOf(type);
            if (IMessageDialog *messages = MessageDialog())
                messages->MessageDlg(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 "
                                                    "to %4")
                                         .arg(TCalculator::FormatNumber(value), field->DisplayName())
                                         .arg(range.Min)
                                         .arg(range.Max),
                                     TMsgDlgType::mtError, TMsgDlgBtn::mbOK, 0, std::nullopt);
            // No modal result is set, so the dialog stays open with the value still in the edit.
            return;
        }
        form->SetModalResult(int(TModalResult::mrOk));
    }));
    if (form->ShowModal() != int(TModalResult::mrOk) || readOnly)
        return;
    const double value = form->Edit()->Value();
    // Skipping an unchanged value keeps the record out of edit mode and spares the stored number a
    // pass through double, which could cost a BCD field digits.
    if (value == start)
        return;
    BeginBusyCursor();
    // The cursor comes back also when Edit or a setter throws.
    const auto endBusy = qScopeGuard([] { EndBusyCursor(); });
    if (dataSet->State() != TDataSetState::dsEdit && dataSet->State() != TDataSetState::dsInsert)
        dataSet->Edit();
    // The handler does not hand over its rounded value, so the rounding is repeated here; the same
    // input gives the same result.
    qint64 rounded = 0;
    if (integer && RoundedInto(value, type, rounded))
        field->SetAsLargeInt(rounded);
    else if (!integer)
        field->SetAsFloat(value);
}

// With OK disabled the dialog can still be cancelled. EditNumber tests its own readOnly as well
// before it writes.
void TfrmCalcView::SetReadOnly(bool value)
{
    FReadOnly = value;
    FEdit->SetReadOnly(value);
    FOKButton->setEnabled(!value);
}

void TfrmCalcView::FitSize()
{
    IUxGuide &guide = UxGuide();
    const int vert = guide.GetSpacingDialogBoxMarginVert();
    // The taller of the edit and two stacked buttons decides, each with a margin above and below.
    const int clientHeight =
        std::max(FEdit->sizeHint().height() + 2 * vert,
                 2 * guide.GetCommandButtonHeight() + guide.GetSpacingBetweenButtonsVert() + 2 * vert);
    // 240 pixels at 96 dpi, scaled with the screen: 144 dpi gives 360, plus the button panel.
    const int clientWidth = int(240 * logicalDpiX() / 96.0) + FPanelRight->width();
    setFixedSize(clientWidth, clientHeight);
}

void TfrmCalcView::showEvent(QShowEvent *event)
{
    TViewForm::showEvent(event);
    FEdit->setFocus();
    // The drop-down opens from the event loop, after this show event has been handled. With FEdit
    // as the context object the call is dropped if the edit is destroyed first.
    if (!FReadOnly)
        QTimer::singleShot(0, FEdit, [edit = FEdit] {
            // The dialog may already have been closed by the time this runs.
            if (edit->isVisible())
                edit->SetDroppedDown(true);
        });
}

} // namespace Tallowin
