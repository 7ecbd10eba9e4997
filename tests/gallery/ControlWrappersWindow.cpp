/*
 * Builds a single form that shows the wrapped controls with sample captions and values. Three
 * strips for buttons, switches and inputs are stacked along the top, a status bar takes the bottom
 * edge and a page control fills what remains. Row makes a strip with its own align layout and puts
 * it into the form's layout; AddLeft then places controls in that strip. Both derive a starting
 * position from the layout's item count, so strips and controls keep the order of the calls.
 */
#include "Gallery.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltCheckBox.h"
#include "ui/views/TQeltComboBox.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TQeltPageControl.h"
#include "ui/views/TQeltPanel.h"
#include "ui/views/TQeltSpinEdit.h"
#include "ui/views/TQeltStatusBar.h"
#include "ui/views/TQeltToggleSwitch.h"
#include "ui/views/TQeltTreeList.h"
#include "ui/views/TUxGuide.h"
#include "ui/views/TViewForm.h"

#include <QHeaderView>
#include <QStandardItemModel>

namespace Tallowin::Gallery {

namespace {

/// A panel of controls laid out left to right with the related-controls gap.
TQeltPanel *Row(QWidget *parent, TAlignLayout *layout, int height)
{
    auto *row = new TQeltPanel(parent);
    // Constructing the layout with the row as parent installs it on the row, where AddLeft finds
    // it again through row->layout(); the local variable is not needed afterwards.
    auto *rowLayout = new TAlignLayout(row);
    Q_UNUSED(rowLayout);
    SetControlHeight(row, height);
    // The count is read before the row is added, so the three rows get tops 0, 2000 and 4000: each
    // starts below the ones before it.
    SetControlTop(row, layout->count() * 2000);
    layout->AddWidget(row, TAlign::alTop);
    SetControlMargins(row, 0, 0, 0, 6);
    return row;
}

// The row must come from Row, since its layout is cast to TAlignLayout without a check. The left
// edge follows the same scheme as the tops: in the inputs row the label gets 0, the combo box
// 2000, the spin box 4000 and the edit 6000.
void AddLeft(QWidget *row, QWidget *control, int width)
{
    SetControlWidth(control, width);
    SetControlLeft(control, static_cast<TAlignLayout *>(row->layout())->count() * 2000);
    static_cast<TAlignLayout *>(row->layout())->AddWidget(control, TAlign::alLeft);
    SetControlMargins(control, 0, 0, 6, 0);
}

} // namespace

QWidget *CreateControlWrappersWindow()
{
    auto *form = new TViewForm;
    form->setWindowTitle(QStringLiteral("Control wrappers"));
    form->resize(640, 560);
    auto *layout = new TAlignLayout(form);
    layout->setContentsMargins(10, 10, 10, 10);

    TQeltPanel *buttons = Row(form, layout, 28);
    for (const QString &caption : {QStringLiteral("&OK"), QStringLiteral("Cancel"), QStringLiteral("&Apply changes"),
                                   QStringLiteral("Export to spreadsheet...")}) {
        auto *button = new TQeltButton(buttons);
        // Set before the width is asked for, so that the button can be measured with its own
        // caption.
        button->SetCaption(caption);
        AddLeft(buttons, button, button->GetOptimalWidth());
    }

    TQeltPanel *switches = Row(form, layout, 24);
    const struct
    {
        const char *Caption;
        bool On;
        bool Enabled;
    } toggles[] = {{"On", true, true}, {"Off", false, true}, {"Disabled", true, false}};
    for (const auto &toggle : toggles) {
        auto *control = new TQeltToggleSwitch(switches);
        control->SetCaption(QString::fromLatin1(toggle.Caption));
        control->SetChecked(toggle.On);
        control->setEnabled(toggle.Enabled);
        AddLeft(switches, control, control->NaturalWidth() + 12);
    }
    auto *check = new TQeltCheckBox(switches);
    check->SetCaption(QStringLiteral("Check box"));
    check->SetChecked(true);
    AddLeft(switches, check, 110);
    auto *radio = new TQeltRadioButton(switches);
    radio->SetCaption(QStringLiteral("Radio"));
    radio->SetChecked(true);
    AddLeft(switches, radio, 80);

    TQeltPanel *inputs = Row(form, layout, 26);
    auto *label = new TQeltLabel(inputs);
    label->SetCaption(QStringLiteral("Journal mode:"));
    label->SetLayout(TQeltLabel::TTextLayout::tlCenter);
    AddLeft(inputs, label, 100);
    auto *combo = new TQeltComboBox(inputs);
    combo->SetStyle(TQeltComboBox::TComboBoxStyle::csDropDownList);
    combo->SetItems({QStringLiteral("WAL"), QStringLiteral("DELETE"), QStringLiteral("MEMORY")});
    AddLeft(inputs, combo, 120);
    auto *spin = new TQeltSpinEdit(inputs);
    // More than a signed 32-bit integer can hold (2,147,483,647), so the sample needs a 64-bit
    // value.
    spin->SetValue(5'000'000'000);
    AddLeft(inputs, spin, 130);
    auto *edit = new TQeltEdit(inputs);
    edit->SetText(QStringLiteral("main.db"));
    AddLeft(inputs, edit, 160);

    auto *status = new TQeltStatusBar(form);
    status->AddPanel(QStringLiteral("Ready"));
    status->AddPanel(QStringLiteral("3 tables"), 90);
    status->AddPanel(QStringLiteral("NUM"), 50)->SetStyle(TQeltStatusPanel::TPanelStyle::psKeyboardState);
    SetControlHeight(status, 24);
    layout->AddWidget(status, TAlign::alBottom);

    auto *pages = new TQeltPageControl(form);
    layout->AddWidget(pages, TAlign::alClient);
    // Only this first tab gets content; Schema and Options are there for their captions.
    TQeltTabSheet *memoPage = pages->AddTab(QStringLiteral("Memo"));
    pages->AddTab(QStringLiteral("Schema"));
    pages->AddTab(QStringLiteral("Options"));
    auto *memoLayout = new TAlignLayout(memoPage);
    memoLayout->setContentsMargins(6, 6, 6, 6);
    auto *tree = new TQeltTreeList(memoPage);
    auto *model = new QStandardItemModel(tree);
    model->setHorizontalHeaderLabels({QStringLiteral("Object")});
    auto *tables = new QStandardItem(QStringLiteral("Tables"));
    tables->appendRow(new QStandardItem(QStringLiteral("customers")));
    tables->appendRow(new QStandardItem(QStringLiteral("orders")));
    model->appendRow(tables);
    model->appendRow(new QStandardItem(QStringLiteral("Views")));
    model->appendRow(new QStandardItem(QStringLiteral("Triggers")));
    // The model is filled before this point and expandAll follows, because expanding acts on the
    // items present at that time; the two tables would otherwise stay hidden under their parent.
    tree->setModel(model);
    tree->expandAll();
    tree->SetItemIndex(0);
    SetControlWidth(tree, 200);
    memoLayout->AddWidget(tree, TAlign::alLeft);
    SetControlMargins(tree, 0, 0, 6, 0);
    auto *memo = new TQeltMemo(memoPage);
    memo->SetText(QStringLiteral("CREATE TABLE customers (\n  id INTEGER PRIMARY KEY,\n  name TEXT NOT NULL\n);"));
    memoLayout->AddWidget(memo, TAlign::alClient);
    return form;
}

} // namespace Tallowin::Gallery
