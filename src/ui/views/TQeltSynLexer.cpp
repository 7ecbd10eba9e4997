/*
 * Bridges a line-based highlighter to Scintilla, which wants one style byte for each byte of text.
 * An attribute's position in the highlighter's list is its style number, and the default...
 * methods translate that attribute into colours and font. Refresh pushes these into the lexer base
 * whenever the highlighter or the defaults change. styleText then runs the scanner line by line,
 * resuming from the range stored with the line before, and sends the style bytes to the editor.
 */
#include "ui/views/TQeltSynLexer.h"

#include "ui/views/QsciScintilla_p.h"
#include "ui/views/TQeltEdit.h"

namespace Tallowin {

// The highlighter must not be null, as its language name is read here. The name is kept as a byte
// array because language() hands out a pointer into it.
TQeltSynLexer::TQeltSynLexer(TSynCustomHighlighter *highlighter, QObject *parent)
    : QsciLexerCustom(parent), FHighlighter(highlighter), FLanguage(highlighter->GetLanguageName().toUtf8())
{
    connect(highlighter, &TSynCustomHighlighter::HighlightChanged, this, &TQeltSynLexer::Refresh);
}

int TQeltSynLexer::StyleOf(const TSynHighlighterAttributes *attribute) const
{
    if (!FHighlighter)
        return -1;
    const auto &attributes = FHighlighter->Attributes();
    // Attributes are matched by address, not by caption. Null or a foreign attribute gives -1,
    // which callers must turn into a real style before writing it.
    const auto at = std::find(attributes.begin(), attributes.end(), attribute);
    return at == attributes.end() ? -1 : int(at - attributes.begin());
}

const char *TQeltSynLexer::language() const
{
    return FLanguage.constData();
}

QString TQeltSynLexer::description(int style) const
{
    // An empty description tells QScintilla that the style is not in use.
    if (!FHighlighter || style < 0 || size_t(style) >= FHighlighter->Attributes().size())
        return {};
    return FHighlighter->Attributes()[size_t(style)]->Caption();
}

QColor TQeltSynLexer::defaultColor(int style) const
{
    if (FHighlighter && style >= 0 && size_t(style) < FHighlighter->Attributes().size()) {
        const QColor color = ToQColor(FHighlighter->Attributes()[size_t(style)]->Foreground());
        // An attribute without a valid colour falls through to the default set by
        // SetDefaultColors.
        if (color.isValid())
            return color;
    }
    return QsciLexerCustom::defaultColor(style);
}

QColor TQeltSynLexer::defaultPaper(int style) const
{
    if (FHighlighter && style >= 0 && size_t(style) < FHighlighter->Attributes().size()) {
        const QColor color = ToQColor(FHighlighter->Attributes()[size_t(style)]->Background());
        if (color.isValid())
            return color;
    }
    return QsciLexerCustom::defaultPaper(style);
}

QFont TQeltSynLexer::defaultFont(int style) const
{
    // Starts from the base font, so family and size come from SetBaseFont and the attribute
    // decides just the four style flags.
    QFont font = QsciLexerCustom::defaultFont(style);
    if (FHighlighter && style >= 0 && size_t(style) < FHighlighter->Attributes().size()) {
        const TFont::TFontStyles fontStyle = FHighlighter->Attributes()[size_t(style)]->Style();
        font.setBold(fontStyle.testFlag(TFont::TFontStyle::fsBold));
        font.setItalic(fontStyle.testFlag(TFont::TFontStyle::fsItalic));
        font.setUnderline(fontStyle.testFlag(TFont::TFontStyle::fsUnderline));
        font.setStrikeOut(fontStyle.testFlag(TFont::TFontStyle::fsStrikeOut));
    }
    return font;
}

void TQeltSynLexer::SetDefaultColors(const QColor &paper, const QColor &text)
{
    setDefaultPaper(paper);
    setDefaultColor(text);
    Refresh();
}

void TQeltSynLexer::SetBaseFont(const QFont &font)
{
    setDefaultFont(font);
    Refresh();
}

void TQeltSynLexer::Refresh()
{
    if (!FHighlighter)
        return;
    // The lexer base keeps each style's colours and font once read; setting them again also
    // tells an attached editor.
    for (int style = 0; style < int(FHighlighter->Attributes().size()); ++style) {
        setColor(defaultColor(style), style);
        setPaper(defaultPaper(style), style);
        setFont(defaultFont(style), style);
    }
    if (QsciScintilla *owner = editor())
        owner->recolor();
}

namespace {

// The UTF-8 length of one UTF-16 unit: a surrogate pair counts four bytes on its high half.
int Utf8Length(char16_t unit)
{
    // For example, U+00E9 takes two bytes and U+20AC three; a surrogate pair adds up to 4 + 0.
    if (unit < 0x80)
        return 1;
    if (unit < 0x800)
        return 2;
    if (QChar::isHighSurrogate(unit))
        return 4;
    if (QChar::isLowSurrogate(unit))
        return 0;
    return 3;
}

} // namespace

// Styles whole lines from the line holding start through the line holding end. Each line is
// scanned without its line break, starting from the range the previous line ended with; the
// line break takes the style of blanks. All styles of the call go to Scintilla in one batch.
void TQeltSynLexer::styleText(int start, int end)
{
    QsciScintilla *owner = editor();
    if (!owner || !FHighlighter)
        return;
    using B = QsciScintillaBase;
    const int firstLine = int(owner->SendScintilla(B::SCI_LINEFROMPOSITION, ulong(start)));
    // end is exclusive. With lines starting at 0, 10 and 20, a request for 12 to 20 ends on the
    // line at 10, because position 19 is looked up. The maximum covers an empty request.
    const int lastLine = int(owner->SendScintilla(B::SCI_LINEFROMPOSITION, ulong(std::max(start, end - 1))));
    // Scanning goes back to the start of the line, since the scanner's range is known only at line
    // ends.
    const int from = int(owner->SendScintilla(B::SCI_POSITIONFROMLINE, ulong(firstLine)));
    const int documentEnd = int(owner->SendScintilla(B::SCI_GETLENGTH));
    const int batchEnd = lastLine + 1 < owner->lines()
                             ? int(owner->SendScintilla(B::SCI_POSITIONFROMLINE, ulong(lastLine + 1)))
                             : documentEnd;
    if (batchEnd <= from)
        return;
    // This points into Scintilla's own buffer without a copy, so nothing in the loop below may
    // change the text.
    const char *text = reinterpret_cast<const char *>(
        owner->SendScintilla(B::SCI_GETRANGEPOINTER, ulong(from), long(batchEnd - from)));
    if (!text)
        return;
    const bool utf8 = owner->isUtf8();
    const char spaceStyle =
        char(std::max(0, StyleOf(FHighlighter->GetDefaultAttribute(int(TSynDefaultAttribute::Whitespace)))));
    // Filling with the blank style first covers line breaks and bytes that no token reaches;
    // assign reuses the vector's memory between calls.
    FStyles.assign(size_t(batchEnd - from), spaceStyle);

    // The first line starts from the reset range; a later one takes up what the line above ended
    // with, such as an open block comment. This has to happen before SetLine.
    FHighlighter->ResetRange();
    if (firstLine > 0)
        FHighlighter->SetRange(int(owner->SendScintilla(B::SCI_GETLINESTATE, ulong(firstLine - 1))));
    QString line;
    int lineStart = from;
    for (int lineNo = firstLine; lineNo <= lastLine; ++lineNo) {
        const int lineEnd = int(owner->SendScintilla(B::SCI_GETLINEENDPOSITION, ulong(lineNo)));
        const char *bytes = text + (lineStart - from);
        const int byteCount = lineEnd - lineStart;
        line = utf8 ? QString::fromUtf8(bytes, byteCount) : QString::fromLatin1(bytes, byteCount);
        FHighlighter->SetLine(line);
        // Walk the tokens and their bytes together; a line whose bytes do not round-trip
        // (invalid UTF-8) keeps blank style for what the walk cannot place.
        qsizetype unit = 0;
        // The scanner counts UTF-16 units and Scintilla counts bytes, so both positions advance
        // together. A token made of U+00E9 alone moves unit by 1 and byte by 2 in a UTF-8
        // document.
        int byte = 0;
        while (!FHighlighter->GetEol()) {
            FHighlighter->Next();
            const qsizetype tokenEnd =
                std::min<qsizetype>(FHighlighter->GetTokenPos() + FHighlighter->GetTokenLength(), line.size());
            const int style = std::max(0, StyleOf(FHighlighter->GetTokenAttribute()));
            int tokenBytes = 0;
            for (; unit < tokenEnd; ++unit)
                tokenBytes += utf8 ? Utf8Length(line[unit].unicode()) : 1;
            // An invalid UTF-8 byte decodes to U+FFFD, which counts as three bytes although the
            // line holds one. The cap keeps the fill inside this line.
            const int stop = std::min(byte + tokenBytes, byteCount);
            // A token without an attribute keeps the blank style, but byte still moves past it so
            // that later tokens land correctly.
            if (FHighlighter->GetTokenAttribute())
                std::fill(FStyles.begin() + (lineStart - from) + byte, FStyles.begin() + (lineStart - from) + stop,
                          char(style));
            byte = stop;
        }
        // Stored for empty lines as well, so a range that spans them carries on, and a later call
        // can start at the following line.
        owner->SendScintilla(B::SCI_SETLINESTATE, ulong(lineNo), long(FHighlighter->GetRange()));
        // The next start is asked for rather than computed from lineEnd, because a line break can
        // be one byte or two.
        lineStart = lineNo + 1 < owner->lines() ? int(owner->SendScintilla(B::SCI_POSITIONFROMLINE, ulong(lineNo + 1)))
                                                : documentEnd;
    }
    // The start position must match the first byte of FStyles; SCI_SETSTYLINGEX then writes from
    // there and marks the batch as styled.
    owner->SendScintilla(B::SCI_STARTSTYLING, ulong(from));
    owner->SendScintilla(B::SCI_SETSTYLINGEX, ulong(FStyles.size()), FStyles.data());
    // Counts the whole batch, including line breaks and the bytes added by widening the request to
    // full lines.
    FStyledBytes += qint64(FStyles.size());
}

} // namespace Tallowin
