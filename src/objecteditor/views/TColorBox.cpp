/*
 * Fills a combo box with named colours, each entry carrying its colour value as item data, and
 * tracks the selected one. User picks arrive in Activated, which takes the value from the entry or
 * asks the replaceable dialog for one; both paths end in SetSelected, which adds an entry for an
 * unlisted colour and raises FOnChange only on a real change. The "Custom..." entry has no data
 * and must stay last, since new colours are inserted just before it.
 */
#include "objecteditor/views/TColorBox.h"

#include <QColorDialog>

#include <array>

namespace Tallowin {

namespace {

struct TNamedColor
{
    // Red sits in the lowest byte and blue in the third, so 0x0000FF is Red and 0xFF0000 is Blue.
    qint32 Value;
    const char *Name;
};

// The standard and extended colours, then the system colours (index in the low byte).
constexpr std::array<TNamedColor, 20> PlainColors{{
    {0x000000, "Black"},       {0x000080, "Maroon"},   {0x008000, "Green"}, {0x008080, "Olive"},
    {0x800000, "Navy"},        {0x800080, "Purple"},   {0x808000, "Teal"},  {0x808080, "Gray"},
    {0xC0C0C0, "Silver"},      {0x0000FF, "Red"},      {0x00FF00, "Lime"},  {0x00FFFF, "Yellow"},
    {0xFF0000, "Blue"},        {0xFF00FF, "Fuchsia"},  {0xFFFF00, "Aqua"},  {0xFFFFFF, "White"},
    {0xC0DCC0, "Money Green"}, {0xF0CAA6, "Sky Blue"}, {0xF0FBFF, "Cream"}, {0xA4A0A0, "Medium Gray"},
}};

// The position in this array is the system colour index. The null at 25 holds a gap open so that
// "Hot Light" stays at 26; removing it would shift the names after it.
constexpr std::array<const char *, 31> SystemColorNames{"Scroll Bar",
                                                        "Background",
                                                        "Active Caption",
                                                        "Inactive Caption",
                                                        "Menu",
                                                        "Window",
                                                        "Window Frame",
                                                        "Menu Text",
                                                        "Window Text",
                                                        "Caption Text",
                                                        "Active Border",
                                                        "Inactive Border",
                                                        "Application Workspace",
                                                        "Highlight",
                                                        "Highlight Text",
                                                        "Button Face",
                                                        "Button Shadow",
                                                        "Gray Text",
                                                        "Button Text",
                                                        "Inactive Caption Text",
                                                        "Button Highlight",
                                                        "3D Dark Shadow",
                                                        "3D Light",
                                                        "Info Text",
                                                        "Info Background",
                                                        nullptr,
                                                        "Hot Light",
                                                        "Gradient Active Caption",
                                                        "Gradient Inactive Caption",
                                                        "Menu Highlight",
                                                        "Menu Bar"};

const QString CustomEntry = QStringLiteral("Custom...");

} // namespace

TColorBox::TColorBox(QWidget *parent) : QComboBox(parent)
{
    for (const TNamedColor &color : PlainColors)
        addItem(QString::fromLatin1(color.Name), color.Value);
    for (int i = 0; i < static_cast<int>(SystemColorNames.size()); ++i) {
        // Gaps get no entry. Index 5, "Window", is stored as 0xFF000005, which is negative as a
        // qint32.
        if (SystemColorNames.at(i))
            addItem(QString::fromLatin1(SystemColorNames.at(i)), static_cast<qint32>(0xFF000000u | quint32(i)));
    }
    addItem(PrettyName(NoColor), NoColor.Value);
    addItem(PrettyName(DefaultColor), DefaultColor.Value);
    // Added without data, which is how IndexOfColor and Activated tell it from a colour.
    addItem(CustomEntry);
    setCurrentIndex(IndexOfColor(FSelected));
    connect(this, &QComboBox::activated, this, &TColorBox::Activated);
}

// Returns a reference to one static function shared by all boxes, so assigning to it replaces the
// dialog everywhere.
std::function<bool(TColor &, QWidget *)> &TColorBox::CustomColorDialog()
{
    static std::function<bool(TColor &, QWidget *)> dialog = [](TColor &color, QWidget *parent) {
        // A colour that yields no RGB value opens the dialog on black.
        const quint32 rgb = ColorToRGB(color).value_or(0);
        const QColor chosen = QColorDialog::getColor(QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF), parent);
        // Cancelling gives an invalid QColor; the caller's colour is then left untouched.
        if (!chosen.isValid())
            return false;
        color = TColor::FromRGB(chosen.red(), chosen.green(), chosen.blue());
        return true;
    };
    return dialog;
}

QString TColorBox::PrettyName(TColor color)
{
    if (color == NoColor)
        return QStringLiteral("None");
    if (color == DefaultColor)
        return QStringLiteral("Default");
    if (color.IsSystemColor()) {
        const int index = color.SystemColorIndex();
        // An index past the table or in its gap has no name and falls through to the steps below.
        if (index < static_cast<int>(SystemColorNames.size()) && SystemColorNames.at(index))
            return QString::fromLatin1(SystemColorNames.at(index));
    }
    for (const TNamedColor &named : PlainColors) {
        if (named.Value == color.Value)
            return QString::fromLatin1(named.Name);
    }
    // Bytes are written red first, the reverse of their order in the value: 0x563412 gives "Custom
    // (#123456)".
    const quint32 rgb = quint32(color.Value);
    const QString hex = QStringLiteral("%1%2%3")
                            .arg(rgb & 0xFF, 2, 16, QLatin1Char('0'))
                            .arg((rgb >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                            .arg((rgb >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
                            .toUpper();
    return QStringLiteral("Custom (#%1)").arg(hex);
}

int TColorBox::IndexOfColor(TColor color) const
{
    for (int i = 0; i < count(); ++i) {
        // An invalid QVariant converts to 0, the value of Black, so entries without data are ruled
        // out first.
        if (itemData(i).isValid() && itemData(i).toInt() == color.Value)
            return i;
    }
    return -1;
}

void TColorBox::SetSelected(TColor value)
{
    // The new entry stays in the list, so selecting the same colour again finds it instead of
    // adding a duplicate.
    if (IndexOfColor(value) < 0)
        insertItem(count() - 1, PrettyName(value), value.Value);
    // Done even when the colour is unchanged: after the dialog returns the current colour, the box
    // still shows "Custom..." and must move back to the colour's entry.
    setCurrentIndex(IndexOfColor(value));
    if (FSelected == value)
        return;
    // Stored before the event is raised, so a handler that reads the selection sees the new
    // colour.
    FSelected = value;
    if (FOnChange)
        FOnChange(this);
}

void TColorBox::Activated(int index)
{
    if (itemText(index) == CustomEntry && !itemData(index).isValid()) {
        TColor color = FSelected;
        // An empty dialog function counts as a cancel, and the box returns to the entry of the
        // colour still selected.
        if (CustomColorDialog() && CustomColorDialog()(color, this))
            SetSelected(color);
        else
            setCurrentIndex(IndexOfColor(FSelected));
        return;
    }
    SetSelected(TColor(itemData(index).toInt()));
}

} // namespace Tallowin
