/*
 * Wraps a plain text edit and a Scintilla editor so that both report text changes through
 * OnChange. The memo keeps its own font object beside the widget's font, and SetFont brings the
 * two into line. The rich edit converts Scintilla's byte positions into a character column.
 */
#include "ui/views/TQeltMemo.h"

#include "ui/TFont.h"
#include "ui/TPropertyConverter.h"
#include "ui/views/TQeltEdit.h"

namespace Tallowin {

TQeltMemo::TQeltMemo(QWidget *parent) : QPlainTextEdit(parent), FFont(new TFont(this))
{
    AssignQFont(*FFont, font());
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        Q_EMIT TextChanged();
        FOnChange(this);
    });
}

void TQeltMemo::SetText(const QString &value)
{
    // setPlainText clears the undo history and moves the caret, so an equal text is left alone.
    if (toPlainText() != value)
        setPlainText(value);
}

QStringList TQeltMemo::Lines() const
{
    return TextToStrings(toPlainText());
}

void TQeltMemo::SetLines(const QStringList &value)
{
    SetText(value.join(QLatin1Char('\n')));
}

void TQeltMemo::SetFont(TFont *value)
{
    if (!value)
        return;
    // Passing the memo's own font, perhaps changed in place, skips the copy but still shows it.
    if (value != FFont)
        FFont->Assign(*value);
    setFont(ToQFont(*FFont));
}

TQeltRichEdit::TQeltRichEdit(QWidget *parent) : QsciScintilla(parent)
{
    setUtf8(true);
    for (int margin = 0; margin < 5; ++margin)
        setMarginWidth(margin, 0);
    connect(this, &QsciScintilla::textChanged, this, [this] { FOnChange(this); });
}

QPoint TQeltRichEdit::CharCaretPos() const
{
    if (length() == 0)
        return {0, 0};
    auto *self = const_cast<TQeltRichEdit *>(this);
    const long position = self->SendScintilla(SCI_GETCURRENTPOS);
    const long line = self->SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    const long lineStart = self->SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    // Scintilla positions are UTF-8 bytes; count the code points before the caret.
    const QByteArray lineBytes = text(int(line)).toUtf8().left(position - lineStart);
    const QString before = QString::fromUtf8(lineBytes);
    int column = 0;
    for (qsizetype i = 0; i < before.size(); ++i) {
        // With the caret after "a", "é" and an emoji, 7 bytes decode to 4 UTF-16 units and count
        // as column 3.
        if (before[i].isHighSurrogate() && i + 1 < before.size() && before[i + 1].isLowSurrogate())
            ++i;
        ++column;
    }
    return {column, int(line)};
}

} // namespace Tallowin
