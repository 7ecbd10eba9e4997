// The base of the widget property editors: each row is a whole number of text-box heights tall.
#pragma once

#include "objecteditor/TPropertyEditor.h"

class QWidget;

namespace Tallowin {

class TAlignLayout;
class TVclHelper;

/// A property editor that builds widgets. Stateless, as every property editor.
class TVclPropertyEditor : public TPropertyEditor
{
    Q_OBJECT
public:
    using TPropertyEditor::TPropertyEditor;

    /// The row's height in text-box heights; 1 here.
    virtual int GetHeightUnits(TProperty &prop) const;

protected:
    /// The row container as a widget; raises an assertion failure for anything else.
    static QWidget *RowWidget(QObject *container);
};

/// The layout of a row (or of a panel inside it) that the editors add their controls to; made
/// without margins when the widget has none yet.
TAlignLayout *RowLayout(QWidget *row);
/// The widget helper of an editor built by TVclObjectEditor; raises an assertion failure for any
/// other helper.
TVclHelper &VclOf(TObjectEditorHelper &helper);

/// The row-centring rule: the control is one text-box height tall and centred in its row.
/// Registered as a relayout routine of the editor's helper.
void CentreInRow(QObject *control);

} // namespace Tallowin
