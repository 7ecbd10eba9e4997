/*
 * Builds a dialog that shows a given text in a read-only memo above a Close button. Everything is
 * set up in the constructor; the layout gives spare height to the memo and keeps the button at the
 * right.
 */
#include "maintenance/views/TfrmTextViewer.h"

#include "ui/Localization.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltMemo.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Tallowin {

TfrmTextViewer::TfrmTextViewer(const QString &caption, const QString &text, QWidget *parent) : TViewForm(parent)
{
    setObjectName(QStringLiteral("frmTextViewer"));
    IUxGuide &guide = UxGuide();
    setFont(guide.GetMainFont());
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    const int margin = guide.GetSpacingDialogBoxMarginHorz();
    layout->setContentsMargins(margin, guide.GetSpacingDialogBoxMarginVert(), margin,
                               guide.GetSpacingDialogBoxMarginVert());

    FMemo = new TQeltMemo(this);
    FMemo->setObjectName(QStringLiteral("memText"));
    FMemo->setReadOnly(true);
    // Without wrapping, one line of the text stays one row, so a list with one entry per line
    // remains readable.
    FMemo->SetWordWrap(false);
    FMemo->SetText(text);
    layout->addWidget(FMemo, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    FCloseButton = new TQeltButton(this);
    FCloseButton->setObjectName(QStringLiteral("btnClose"));
    FCloseButton->SetCaption(Localize(QStringLiteral("Close")));
    // As the default button it also answers Enter, which closes the dialog as accepted.
    FCloseButton->setDefault(true);
    connect(FCloseButton, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(FCloseButton);
    layout->addLayout(buttons);
}

} // namespace Tallowin
