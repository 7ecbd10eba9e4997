// What the two text dialogs share: the encoding choices, the delimiter group, the file filter,
// file-name helpers and the yes-or-no question.
#pragma once

#include "foundation/TEncoding.h"

#include <QChar>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QDialog;
class QGroupBox;
class QRadioButton;
class QWidget;

namespace Tallowin {

class IAsync;
class TQeltButton;
class TQeltEdit;
class TQeltLabel;
class TQeltMemo;

/// The five encodings in the order of their radio buttons.
enum class TTextEncodingChoice { Ansi, Ascii, Utf8, Utf16LE, Utf16BE };
TEncoding EncodingOfChoice(TTextEncodingChoice choice);
/// The choice of a detected encoding: ASCII, UTF-16 of either order and UTF-8 have their own
/// button, every other encoding is the ANSI code page's.
TTextEncodingChoice ChoiceOfEncoding(const TEncoding &encoding);

/// "CSV (comma, semicolon or custom delimited) (*.csv)|*.csv|TSV (tab delimited) (*.tsv)|*.tsv|All files (*.*)|*.*".
QString TextFileFilter();
/// The name with its extension (the part from the last dot of the file part) replaced by ext,
/// or ext appended; an empty name stays empty.
QString ChangeFileExt(const QString &fileName, const QString &ext);
/// The folder with a trailing "/", or empty for an empty folder.
QString WithTrailingSeparator(const QString &folder);

/// The warning with Yes and No of the application's message box; true for Yes.
bool AskWarningYesNo(const QString &text);

/// The "Encoding" group: five radio buttons named rbAnsi, rbAscii, rbUtf8, rbUtf16LE, rbUtf16BE.
class TEncodingGroup
{
public:
    explicit TEncodingGroup(QWidget *parent);

    QGroupBox *Box() const { return FBox; }
    /// Empty while no button is checked.
    std::optional<TTextEncodingChoice> Choice() const;
    void SetChoice(TTextEncodingChoice choice);
    std::optional<TEncoding> Encoding() const;

private:
    QGroupBox *FBox = nullptr;
    QList<QRadioButton *> FButtons;
};

/// The "Delimiter" group: "Comma", "Semicolon", "Tab", "Other" with a one-character edit
/// (rbComma, rbSemicolon, rbTab, rbOther, edOther). Extra rows may be added below them.
class TDelimiterGroup
{
public:
    TDelimiterGroup(QWidget *parent, const QString &otherSuffix);

    QGroupBox *Box() const { return FBox; }
    QRadioButton *Comma() const { return FComma; }
    QRadioButton *Semicolon() const { return FSemicolon; }
    QRadioButton *Tab() const { return FTab; }
    QRadioButton *Other() const { return FOther; }
    TQeltEdit *OtherEdit() const { return FOtherEdit; }
    /// ",", ";", TAB or the first character of the edit; character 0 when "Other" has an empty
    /// edit or nothing is chosen.
    QChar Delimiter() const;
    /// ",", ";" and TAB check their button; any other character checks "Other" with it in the
    /// edit (character 0 with an empty edit).
    void SetDelimiter(QChar value);
    /// Adds a widget below the buttons.
    void AddRow(QWidget *widget);

private:
    QGroupBox *FBox = nullptr;
    QRadioButton *FComma = nullptr;
    QRadioButton *FSemicolon = nullptr;
    QRadioButton *FTab = nullptr;
    QRadioButton *FOther = nullptr;
    TQeltEdit *FOtherEdit = nullptr;
};

/// A "Log" group with a read-only memo named memLog.
QGroupBox *CreateLogGroup(QWidget *parent, TQeltMemo *&memo);

/// The group of the file: "File Name" + labelSuffix, the edit edFileName and the button btnBrowse.
QGroupBox *CreateFileNameGroup(QWidget *parent, const QString &objectName, const QString &title,
                               const QString &labelSuffix, TQeltEdit *&edit, TQeltButton *&browse);
/// "Start" (btnStart, disabled) and "Close" (btnClose, the cancel button) at the right of a row
/// appended to layout.
void AddStartAndClose(QWidget *form, QBoxLayout *layout, TQeltButton *&start, TQeltButton *&close);
/// The client size in layout base units (at least the layout's minimum), then tick every 100 ms
/// for as long as the returned handle lives.
std::shared_ptr<IAsync> SizeAndTick(QDialog &form, int vertUnits, int horzUnits, std::function<void()> tick);

} // namespace Tallowin
