// The OK and Cancel buttons of the small dialogs.
#pragma once

#include "ui/IMessageDialog.h"
#include "ui/Localization.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltButton.h"

namespace Tallowin {

struct TOkCancelButtons
{
    TQeltButton *Ok = nullptr;
    TQeltButton *Cancel = nullptr;
};

/// "OK" (default, result OK) and "Cancel" (Esc, result Cancel), right-aligned in row, whose
/// layout is a TAlignLayout, with Cancel at the edge; margins and widths are the dialog's.
inline TOkCancelButtons AddOkCancelButtons(QWidget *row)
{
    TOkCancelButtons buttons;
    buttons.Ok = new TQeltButton(row);
    buttons.Ok->setObjectName(QStringLiteral("btnOK"));
    buttons.Ok->SetCaption(Localize(QStringLiteral("OK")));
    buttons.Ok->SetDefault(true);
    buttons.Ok->SetModalResult(int(TModalResult::mrOk));
    buttons.Cancel = new TQeltButton(row);
    buttons.Cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons.Cancel->SetCaption(Localize(QStringLiteral("Cancel")));
    buttons.Cancel->SetCancel(true);
    buttons.Cancel->SetModalResult(int(TModalResult::mrCancel));
    // Right-aligned controls lie from the edge inwards by their left position: Cancel at the edge.
    auto *layout = static_cast<TAlignLayout *>(row->layout());
    layout->AddWidget(buttons.Ok, TAlign::alRight);
    SetControlLeft(buttons.Ok, 0);
    layout->AddWidget(buttons.Cancel, TAlign::alRight);
    SetControlLeft(buttons.Cancel, 1);
    return buttons;
}

} // namespace Tallowin
