// The colour combo box of the object editor: standard, extended and system colours, none,
// default and a custom colour, each shown by its pretty name.
#pragma once

#include "foundation/TEvent.h"
#include "ui/TColor.h"

#include <QComboBox>

namespace Tallowin {

/// A list-only combo box of colours. Choosing "Custom..." opens QColorDialog; a colour that is
/// not in the list is added as a custom entry. Selected changes raise OnChange. Owned by its
/// parent widget; main thread.
class TColorBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TColor Selected READ Selected WRITE SetSelected)
    Q_PROPERTY(Tallowin::TNotifyEvent OnChange READ OnChange WRITE SetOnChange)
public:
    explicit TColorBox(QWidget *parent = nullptr);

    TColor Selected() const { return FSelected; }
    void SetSelected(TColor value);
    const TNotifyEvent &OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent &value) { FOnChange = value; }

    /// The pretty name of a colour: "Red", "Money Green", "Window Text", "None", "Default", or
    /// "Custom (#RRGGBB)" for any other colour.
    static QString PrettyName(TColor color);
    /// Asks for a custom colour; replaceable so that tests answer it. Returns false on cancel.
    static std::function<bool(TColor &color, QWidget *parent)> &CustomColorDialog();

private:
    void Activated(int index);
    int IndexOfColor(TColor color) const;

    TColor FSelected = Black;
    TNotifyEvent FOnChange;
};

} // namespace Tallowin
