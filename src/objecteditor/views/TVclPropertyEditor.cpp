/*
 * Helpers the widget property editors share to reach the row widget, its layout and the widget
 * helper behind the general interfaces, and to centre a control in its row. A wrong kind of
 * container or helper fails an assertion here, before an editor builds on it.
 */
#include "objecteditor/views/TVclPropertyEditor.h"

#include "objecteditor/ObjectEditorAssert.h"
#include "objecteditor/views/TVclHelper.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TAlignLayout.h"

#include <QWidget>

namespace Tallowin {

int TVclPropertyEditor::GetHeightUnits(TProperty &prop) const
{
    Q_UNUSED(prop);
    return 1;
}

QWidget *TVclPropertyEditor::RowWidget(QObject *container)
{
    auto *widget = qobject_cast<QWidget *>(container);
    TALLOWIN_REQUIRE(widget != nullptr);
    return widget;
}

TAlignLayout *RowLayout(QWidget *row)
{
    auto *layout = qobject_cast<TAlignLayout *>(row->layout());
    if (!layout) {
        layout = new TAlignLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    return layout;
}

TVclHelper &VclOf(TObjectEditorHelper &helper)
{
    auto *vcl = qobject_cast<TVclHelper *>(&helper);
    TALLOWIN_REQUIRE(vcl != nullptr);
    return *vcl;
}

// The height left over is split into a top and a bottom margin, with an odd pixel going below: a
// row of 50 with a text box of 21 gives 14 and 15. A valid "RowHeight" property on the row takes
// precedence over its actual height, and a row lower than the text box gets zero margins.
void CentreInRow(QObject *control)
{
    auto *widget = static_cast<QWidget *>(control);
    const QWidget *row = widget->parentWidget();
    if (!row)
        return;
    const int textBoxHeight = UxGuide().GetTextBoxHeight();
    const int clientHeight = row->property("RowHeight").isValid() ? row->property("RowHeight").toInt() : row->height();
    const int top = qMax(0, (clientHeight - textBoxHeight) / 2);
    SetControlMargins(widget, 0, top, 0, qMax(0, clientHeight - top - textBoxHeight));
}

} // namespace Tallowin
