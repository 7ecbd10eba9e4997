// The one-line text edit and the edit with a button.
#pragma once

#include "ui/TColor.h"
#include "ui/TFont.h"
#include "ui/views/TControlEvents.h"

#include <QFont>
#include <QLineEdit>

class QToolButton;

namespace Tallowin {

/// A line edit with Text, ReadOnly, Color, BorderStyle (stored only) and OnChange. Owned by its
/// parent widget; main thread.
class TQeltEdit : public QLineEdit
{
    Q_OBJECT
    Q_CLASSINFO("InputControl", "true")
    Q_PROPERTY(QString Text READ Text WRITE SetText NOTIFY TextChanged)
    Q_PROPERTY(bool ReadOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(Tallowin::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(Tallowin::TNotifyEvent OnChange READ OnChange WRITE SetOnChange)
public:
    explicit TQeltEdit(QWidget *parent = nullptr);

    QString Text() const { return text(); }
    void SetText(const QString &value) { setText(value); }
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    int BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(int value) { FBorderStyle = value; }
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnChange)

Q_SIGNALS:
    void TextChanged(const QString &text);

private:
    TColor FColor = SystemWindow;
    int FBorderStyle = 1;
};

/// An edit with a button at its right end; OnButtonClick fires when it is clicked.
class TQeltButtonEdit : public TQeltEdit
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TNotifyEvent OnButtonClick READ OnButtonClick WRITE SetOnButtonClick)
public:
    explicit TQeltButtonEdit(QWidget *parent = nullptr);
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnButtonClick)
};

/// The view's colour as Qt shows it: system colours through the palette of widget (a fixed table
/// of palette roles), NoColor and DefaultColor as invalid.
QColor ToQColor(TColor color, const QWidget *widget = nullptr);
TColor FromQColor(const QColor &color);
/// The Qt font of a stored font: family, pixel size from Height (a positive Height counts the
/// internal leading too, which Qt has no counterpart for), style flags, fixed pitch and
/// antialiasing; the colour is not part of a QFont (see ToQColor).
QFont ToQFont(const TFont &font);
/// Stores a Qt font (its colour kept) into font; the size is rounded to whole points.
void AssignQFont(TFont &font, const QFont &qfont);
/// Installs the palette-based system-colour resolver of TColor.
void InstallSystemColorResolver();

} // namespace Tallowin
