/*
 * Draws and edits the grid's cells from the field type and the roles the model answers. Painting
 * layers the row, suspicious and conditional colours, then takes the first form that fits:
 * picture, check box or text. Editing goes through createEditor, setEditorData and setModelData;
 * the last two recognise the editor by its widget class, so a new kind of editor needs a branch in
 * each. The event filter commits and closes the editor on the keys that move between records or
 * cells. Decoded pictures stay in a small cache between repaints.
 */
#include "ui/views/TQeltGridCellDelegate.h"

#include "datasets/TSQLiteResultLoader.h"
#include "platform/dataaccess/TField.h"
#include "ui/GridDefaults.h"
#include "ui/TDataSetTableModel.h"
#include "ui/views/TImageTools.h"
#include "ui/views/TQeltDBGridDX.h"
#include "ui/views/TQeltEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>

namespace Tallowin {

namespace {

// Days since 1899-12-30, as the datasets keep dates and times.
const QDateTime DayZero(QDate(1899, 12, 30), QTime(0, 0));

// The half added before the cast rounds to the nearest millisecond on both sides of zero; the cast
// alone would drop the fraction. 1.5 becomes 129600000 ms, which is noon on 1899-12-31.
QDateTime FromDays(double days)
{
    return DayZero.addMSecs(static_cast<qint64>(days * 86400000.0 + (days >= 0 ? 0.5 : -0.5)));
}

// The inverse of FromDays, with the time of day as the fraction: 1900-01-01 06:00 gives 2.25.
double ToDays(const QDateTime &value)
{
    return DayZero.msecsTo(value) / 86400000.0;
}

bool IsBlobType(TFieldType type)
{
    return type == TFieldType::ftBytes || type == TFieldType::ftVarBytes || type == TFieldType::ftBlob ||
           type == TFieldType::ftGraphic;
}

bool IsDateType(TFieldType type)
{
    return type == TFieldType::ftDate || type == TFieldType::ftDateTime;
}

} // namespace

TQeltGridCellDelegate::TQeltGridCellDelegate(TQeltDBGridDX &grid) : QStyledItemDelegate(&grid), FGrid(grid)
{
    // Picture inserts at the default cost of 1, so the limit counts pictures and not bytes.
    FPictures.setMaxCost(64);
}

TField *TQeltGridCellDelegate::FieldOf(const QModelIndex &index) const
{
    return FGrid.Model()->ColumnField(index.column());
}

// A failed test gives ifUnknown, and paint goes on to its other ways of drawing. The size is
// checked before any bytes are asked for, and paint calls Picture only after this, so the limit
// also bounds what gets decoded.
TImageFormat TQeltGridCellDelegate::CellImageFormat(const QModelIndex &index) const
{
    if (!FGrid.ShowImages() || !index.data(BinaryRole).toBool() || index.data(BlobTextRole).toBool())
        return TImageFormat::ifUnknown;
    TField *field = FieldOf(index);
    if (!field || !IsBlobType(field->DataType()))
        return TImageFormat::ifUnknown;
    const qint64 size = index.data(BlobSizeRole).toLongLong();
    if (size <= 0 || size > MaxBlobSize())
        return TImageFormat::ifUnknown;
    return TImageTools::GetImageFormat(index.data(HeadBytesRole).toByteArray());
}

// createEditor repeats this condition to choose its editor, so the two must change together.
bool TQeltGridCellDelegate::ShowsCheckBox(const QModelIndex &index) const
{
    TField *field = FieldOf(index);
    return field && field->DataType() == TFieldType::ftBoolean && !index.data(SuspiciousRole).toBool();
}

bool TQeltGridCellDelegate::ShowsLink(const QModelIndex &index) const
{
    return FGrid.ShowHyperlinks() && index.data(HoldsLinkRole).toBool();
}

int TQeltGridCellDelegate::LineHeight() const
{
    return QFontMetrics(FGrid.View()->font()).boundingRect(QStringLiteral("Wg")).height();
}

// The key is the record number (window top plus row) and the column, so it still names the same
// cell after the window has moved: top 200, row 5, column 3 give "205:3". The bytes are not part
// of the key, so a changed value keeps its old picture until ClearPictures is called. The cache
// owns the returned image and a later insert may delete it, so it must be used at once and not
// kept.
const QImage *TQeltGridCellDelegate::Picture(const QModelIndex &index, TImageFormat format) const
{
    const QString key = QStringLiteral("%1:%2").arg(FGrid.Model()->WindowTop() + index.row()).arg(index.column());
    if (QImage *cached = FPictures.object(key))
        return cached;
    Q_UNUSED(format);
    TPicture picture;
    TImageTools::LoadPictureFromBytes(picture, index.data(BytesRole).toByteArray());
    if (picture.IsEmpty())
        return nullptr;
    auto *image = new QImage(picture.Image);
    FPictures.insert(key, image);
    return image;
}

// The order of the steps decides which colour wins: alternate rows, then suspicious values, then
// conditional formats, and last the link colour. Pictures and check boxes return early, so the
// link step applies to text cells only.
void TQeltGridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    FGrid.NoteCellOverheads(opt.rect.width() - textRect.width(), 0);
    if (FGrid.AlternateRowColor()) {
        // The parity comes from the record number and not the row, so a record keeps its colour
        // when the window moves by an odd number of rows. Record 0 takes the odd colour.
        const int record = FGrid.Model()->WindowTop() + index.row();
        opt.backgroundBrush = record % 2 == 0 ? FGrid.OddRowColor() : FGrid.EvenRowColor();
    }
    if (FGrid.HighlightSuspiciousValues() && index.data(SuspiciousRole).toBool()) {
        // The inactive colours: a value that does not fit its column stands apart.
        opt.backgroundBrush = opt.palette.color(QPalette::Inactive, QPalette::Window).darker(112);
        opt.palette.setColor(QPalette::Text, opt.palette.color(QPalette::Inactive, QPalette::PlaceholderText));
    }
    if (const TGridCellFormat format = FGrid.CellFormat(index.row(), index.column()); format.Any) {
        // The conditional formats, over the row colours.
        if (!(format.BackColor == NoColor))
            opt.backgroundBrush = ToQColor(format.BackColor, widget);
        // Set for selected text too, so the format's colour also holds in a selected cell; the
        // suspicious colour above changes unselected text only.
        if (!(format.TextColor == NoColor)) {
            opt.palette.setColor(QPalette::Text, ToQColor(format.TextColor, widget));
            opt.palette.setColor(QPalette::HighlightedText, ToQColor(format.TextColor, widget));
        }
        if (format.Bold)
            opt.font.setBold(true);
    }
    if (FGrid.CellAutoHeight())
        opt.features |= QStyleOptionViewItem::WrapText;

    const TImageFormat format = CellImageFormat(index);
    if (format != TImageFormat::ifUnknown) {
        if (const QImage *image = Picture(index, format)) {
            opt.text.clear();
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
            const QRect cell = opt.rect.adjusted(1, 1, -1, -1);
            painter->save();
            painter->setClipRect(cell);
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            // A bitmap keeps its own size from the top left corner and is cut by the clip, an icon
            // is stretched over the cell, and other formats are fitted in proportion and centred:
            // 200 by 100 in a 50 by 50 cell becomes 50 by 25.
            if (format == TImageFormat::ifBMP) {
                painter->drawImage(cell.topLeft(), *image);
            } else if (format == TImageFormat::ifICO) {
                painter->drawImage(cell, *image);
            } else {
                QRect target(QPoint(0, 0), image->size().scaled(cell.size(), Qt::KeepAspectRatio));
                target.moveCenter(cell.center());
                painter->drawImage(target, *image);
            }
            painter->restore();
            return;
        }
    }
    if (ShowsCheckBox(index)) {
        const QVariant value = index.data(Qt::EditRole);
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        QStyleOptionViewItem check = opt;
        check.features |= QStyleOptionViewItem::HasCheckIndicator;
        // An invalid value is a NULL and shows as partially checked. The focus flag is taken off
        // below because the cell itself has already been drawn with it.
        check.checkState = !value.isValid() ? Qt::PartiallyChecked : value.toBool() ? Qt::Checked : Qt::Unchecked;
        check.state = (check.state & ~QStyle::State_HasFocus) |
                      (check.checkState == Qt::Checked            ? QStyle::State_On
                       : check.checkState == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                                  : QStyle::State_Off);
        // Only the size of the style's box is used; its position is dropped so that the box can be
        // centred in the cell.
        const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &check, widget);
        check.rect = QRect(QPoint(0, 0), box.size());
        check.rect.moveCenter(opt.rect.center());
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
        return;
    }
    if (ShowsLink(index)) {
        opt.font.setUnderline(true);
        opt.palette.setColor(QPalette::Text, opt.palette.color(QPalette::Link));
    }
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

QSize TQeltGridCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // The column's default single-line cell height.
    const QSize single(QStyledItemDelegate::sizeHint(opt, index).width(),
                       FGrid.View()->verticalHeader()->defaultSectionSize());
    if (!FGrid.CellAutoHeight())
        return single;
    const int lineHeight = LineHeight();
    if (lineHeight <= 0)
        return single;
    const int width = std::max(1, FGrid.View()->columnWidth(index.column()) - 2);
    const QFontMetrics metrics(opt.font);
    int textHeight =
        metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap | Qt::TextExpandTabs, text).height();
    if (textHeight <= 0)
        textHeight = lineHeight * static_cast<int>(text.count(QLatin1Char('\n')) + 1);
    // The space a single row leaves around its line, at least 2 pixels, is kept around the wrapped
    // text: a 20 pixel row with 16 pixel lines leaves 4, so five lines (80) need 84.
    int height = std::max(single.height() - lineHeight, 2) + textHeight;
    // The line cap.
    const int lines = FGrid.MaxCellLines() < 0 ? DefaultMaxCellLines() : FGrid.MaxCellLines();
    // Zero lifts the cap. A capped cell gets one full row plus the further lines: with a cap of 3,
    // the 84 above exceeds 48 and becomes 20 + 2 * 16 = 52.
    if (lines > 0 && height > lines * lineHeight)
        height = std::min(height, std::max(single.height(), lineHeight) + (lines - 1) * lineHeight);
    return QSize(single.width(), std::max(height, single.height()));
}

// A null result leaves the cell without an editor. Suspicious booleans and dates drop through to
// the line edit, which can show a text that a check box or date editor could not hold.
QWidget *TQeltGridCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    TField *field = FieldOf(index);
    if (!field || IsBlobType(field->DataType()))
        return nullptr;
    QWidget *editor = nullptr;
    if (field->DataType() == TFieldType::ftBoolean && !index.data(SuspiciousRole).toBool()) {
        auto *check = new QCheckBox(parent);
        // The third state stands for NULL, so only a field that is not required offers it.
        check->setTristate(!field->Required());
        check->setAutoFillBackground(true);
        editor = check;
    } else if (IsDateType(field->DataType()) && !index.data(SuspiciousRole).toBool()) {
        // QDateEdit derives from QDateTimeEdit, so the casts in setEditorData and setModelData
        // find both.
        auto *edit = field->DataType() == TFieldType::ftDate ? new QDateEdit(parent) : new QDateTimeEdit(parent);
        edit->setDisplayFormat(field->DataType() == TFieldType::ftDate ? QStringLiteral("yyyy-MM-dd")
                                                                       : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        edit->setCalendarPopup(true);
        editor = edit;
    } else {
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        // Suspicious booleans and texts of binary values are shown, not edited.
        edit->setReadOnly(field->DataType() == TFieldType::ftBoolean || index.data(BlobTextRole).toBool());
        editor = edit;
    }
    Q_UNUSED(option);
    return editor;
}

void TQeltGridCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (auto *check = qobject_cast<QCheckBox *>(editor)) {
        check->setCheckState(!value.isValid() ? Qt::PartiallyChecked : value.toBool() ? Qt::Checked : Qt::Unchecked);
    } else if (auto *date = qobject_cast<QDateTimeEdit *>(editor)) {
        TField *field = FieldOf(index);
        date->setDateTime(value.isValid() && field ? FromDays(field->AsDateTime()) : QDateTime::currentDateTime());
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        // A NULL starts empty; other values as their text.
        edit->setText(index.data(IsNullRole).toBool() ? QString() : index.data(Qt::DisplayRole).toString());
        // The edit value replaces the display text, except for binary values. Setting the text
        // also clears the editor's modified flag, on which setModelData relies.
        if (!index.data(IsNullRole).toBool() && value.isValid() && !index.data(BinaryRole).toBool())
            edit->setText(value.toString());
    }
}

void TQeltGridCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *check = qobject_cast<QCheckBox *>(editor)) {
        const Qt::CheckState state = check->checkState();
        model->setData(index, state == Qt::PartiallyChecked ? QVariant() : QVariant(state == Qt::Checked));
    } else if (auto *date = qobject_cast<QDateTimeEdit *>(editor)) {
        model->setData(index, ToDays(date->dateTime()));
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        // Nothing is written unless the user changed the text; otherwise opening and leaving a
        // NULL cell would store an empty text in its place.
        if (edit->isReadOnly() || !edit->isModified())
            return;
        model->setData(index, edit->text());
    }
}

bool TQeltGridCellDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        int delta = 0;
        switch (key->key()) {
        case Qt::Key_PageUp:
            delta = -std::max(1, FGrid.VisibleRowCount());
            break;
        case Qt::Key_PageDown:
            delta = std::max(1, FGrid.VisibleRowCount());
            break;
        // Up and Down are taken from the date editors too, so there they change the record and not
        // the date.
        case Qt::Key_Up:
            delta = -1;
            break;
        case Qt::Key_Down:
            delta = 1;
            break;
        default:
            break;
        }
        if (delta != 0) {
            // These keys move the dataset and never reach the editor.
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
            // The move comes last, so that the edit is committed and its editor closed before the
            // current record changes.
            FGrid.MoveCurrentRecordBy(delta);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::EditNextItem);
            return true;
        }
        if (FGrid.AdjustColumnByText()) {
            if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
                const QModelIndex current = FGrid.View()->currentIndex();
                // The filter runs before the editor sees the key, so the typed text is added here,
                // at the end wherever the cursor stands. The two extra characters ask for some
                // spare width: "ab" and a typed c are measured as "abc1H".
                FGrid.FitColumnToText(current.column(), edit->text() + key->text() + QStringLiteral("1H"), false);
            }
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace Tallowin
