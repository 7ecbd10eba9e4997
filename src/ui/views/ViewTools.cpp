/*
 * Small helpers that connect widgets with datasets and layout metrics. They keep no state, and the
 * lookups through a dynamic cast or a parent chain end quietly when they find nothing. The
 * exception is ApplyControlMargins(), which throws on a negative margin.
 */
#include "ui/views/ViewTools.h"

#include "datasets/TDLSQLDataSet.h"
#include "foundation/ECustomException.h"
#include "ui/Localization.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TQeltDBGridDX.h"
#include "ui/views/TQeltHintParts.h"

#include <QLabel>
#include <QStringList>

namespace Tallowin {

void ShowResultInfo(QLabel *label, TDataSet *dataSet)
{
    if (!label)
        return;
    QStringList parts;
    QStringList hints;
    // A null or closed dataset skips all of this, so both lists stay empty and the label loses its
    // earlier caption and hint.
    if (dataSet && dataSet->Active()) {
        auto *sqlDataSet = dynamic_cast<TDLSQLDataSet *>(dataSet);
        if (dataSet->CanModify()) {
            parts << Localize(QStringLiteral("editable"));
            hints << Localize(QStringLiteral(
                "The rows in this result can be changed, and the changes are written back to the table."));
        } else {
            parts << Localize(QStringLiteral("read-only"));
            // A read-only result without a stated reason, or one that is no SQL dataset, gets the
            // caption part but no hint for it.
            if (sqlDataSet && !sqlDataSet->CannotModifyReason().isEmpty())
                hints << sqlDataSet->CannotModifyReason();
        }
        if (sqlDataSet) {
            switch (sqlDataSet->ScrollStrategy()) {
            case TDLScrollStrategy::ssSequential:
                parts << Localize(QStringLiteral("sequential scrolling"));
                hints << Localize(QStringLiteral("This result has no ordering key the grid can seek on, so reaching a "
                                                 "distant row means reading the rows before it. On a large table "
                                                 "that takes a while.")) +
                             QLatin1Char('\n') + sqlDataSet->ScrollStrategyDescription();
                break;
            case TDLScrollStrategy::ssKeyset:
                parts << Localize(QStringLiteral("fast scrolling"));
                hints << Localize(QStringLiteral(
                             "This result has an ordering key, so dragging the scrollbar seeks straight to a row.")) +
                             QLatin1Char('\n') + sqlDataSet->ScrollStrategyDescription();
                break;
            // An undetermined strategy adds nothing, leaving for example just "editable".
            case TDLScrollStrategy::ssUnknown:
                break;
            }
        }
    }
    const QString caption = parts.join(Localize(QStringLiteral(" · ")));
    if (label->text() != caption)
        label->setText(caption);
    // Set even when the caption is unchanged: two results can both read "read-only" for different
    // reasons.
    SetHintParts(label, QString(), hints.join(QStringLiteral("\n\n")));
}

QObject *FindViewBarManager(QWidget *panel)
{
    // A panel without a parent is no form of its own: the main form's bar manager serves it.
    QWidget *form = panel && panel->parentWidget() ? panel->window() : nullptr;
    if (!form)
        form = ApplicationMainForm();
    if (!form)
        return nullptr;
    // Searches the form's children at all depths, so the bar manager need not be a direct child.
    return form->findChild<QObject *>(QStringLiteral("BarManager"));
}

int ButtonRowHeight()
{
    IUxGuide &guide = UxGuide();
    // A row with both buttons and combo boxes fits the taller: heights of 23 and 21 give 23.
    return std::max(guide.GetCommandButtonHeight(), guide.GetComboBoxHeight());
}

int VerticalMargins(const QWidget *control)
{
    if (!control)
        return 0;
    const QMargins margins = ControlMargins(control);
    return margins.top() + margins.bottom();
}

void ApplyControlMargins(QWidget *control, int left, int top, int right, int bottom)
{
    // All four values are checked before the first is applied, so a failed call leaves the
    // control's margins untouched.
    if (left < 0 || top < 0 || right < 0 || bottom < 0)
        throw ECustomException(QStringLiteral("Range check error"));
    SetControlMargins(control, left, top, right, bottom);
}

void ApplyGridOrderClause(TQeltDBGridDX *grid)
{
    if (!grid)
        return;
    auto *sqlDataSet = dynamic_cast<TDLSQLDataSet *>(grid->DataSet());
    if (!sqlDataSet)
        return;
    // The order clause replaces the dataset's previous one, even when the grid's is empty. The
    // selection is cleared only after that.
    sqlDataSet->SetOrderClause(grid->OrderClause());
    grid->ClearSelection();
}

} // namespace Tallowin
