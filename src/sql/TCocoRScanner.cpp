/*
 * Keeps the comments found in a source, saves and restores the scanner state as a bookmark text,
 * and cuts the text of a symbol out of the source. The scanning position lives in FState, which
 * _Reset prepares for a new run and the bookmark methods write and read as a whole. Buffer and
 * symbol positions are byte offsets, two for each UTF-16 unit, while symbol lengths count units;
 * this is why offsets are halved before they index FSrcStream.
 */
#include "sql/TCocoRScanner.h"

#include <algorithm>

namespace Tallowin {

// --- TCommentList ---

QString TCommentList::Text() const
{
    QString result;
    for (std::size_t i = 0; i < FList.size(); ++i) {
        if (i > 0)
            result += QStringLiteral("\r\n");
        result += FList[i].FComment;
    }
    return result;
}

void TCommentList::Add(const QString &comment, int line, int column)
{
    // Trailing control characters such as CR, LF and tab are dropped, but blanks stay: a comment
    // read with its CR LF is stored without it.
    qsizetype length = comment.size();
    while (length > 0 && comment.at(length - 1).unicode() < 0x20)
        --length;
    FList.push_back(TCommentItem{comment.left(length), line, column});
}

// --- TCocoRScanner ---

namespace {

void AppendInt(QString &text, int value)
{
    text += QString::number(value);
    // The blank ends the number and is required by ReadInt, even after the last one.
    text += u' ';
}

void AppendPosition(QString &text, const TSymbolPosition &symbol)
{
    AppendInt(text, symbol.FLine);
    AppendInt(text, symbol.FCol);
    AppendInt(text, symbol.FLen);
    AppendInt(text, symbol.FPos);
}

// Reads the fields of a bookmark text in order.
class TBookmarkReader
{
public:
    explicit TBookmarkReader(const QString &text) : FText(text) {}

    int ReadInt()
    {
        const qsizetype blank = FText.indexOf(u' ', FPos);
        bool ok = false;
        // A missing blank, an empty field and a non-number all end in the exception. From "12 -4 "
        // the first call returns 12 and moves to offset 3, the second returns -4.
        const int value = blank < 0 ? 0 : QStringView(FText).mid(FPos, blank - FPos).toInt(&ok);
        if (!ok)
            throw ECocoBookmark(QStringLiteral("The bookmark integer is invalid"));
        FPos = blank + 1;
        return value;
    }

    void ReadPosition(TSymbolPosition &symbol)
    {
        symbol.FLine = ReadInt();
        symbol.FCol = ReadInt();
        symbol.FLen = ReadInt();
        symbol.FPos = ReadInt();
    }

    char16_t ReadChar()
    {
        if (FPos >= FText.size())
            throw ECocoBookmark(QStringLiteral("The bookmark character is invalid"));
        return FText.at(FPos++).unicode();
    }

    /// The text after the fields read so far.
    QString Rest() const { return FText.mid(FPos); }

private:
    // Only a reference is held, so the text must outlive the reader.
    const QString &FText;
    qsizetype FPos = 0;
};

} // namespace

QString TCocoRScanner::GetBookmark() const
{
    QString text;
    // The order of the fields is the format: SetBookmark has to read them in the same sequence.
    // Positions are stored but not the source, so a bookmark fits only the text it was taken from.
    AppendInt(text, FState.FbpCurrToken);
    AppendInt(text, FState.FBufferPosition);
    AppendInt(text, FState.FContextLen);
    AppendInt(text, FState.FCurrLine);
    AppendInt(text, FState.FNumEOLInComment);
    AppendInt(text, FState.FStartOfLine);
    AppendPosition(text, FState.FLastSymbol);
    AppendPosition(text, FState.FCurrentSymbol);
    AppendPosition(text, FState.FNextSymbol);
    // The two characters stand last and without separators, since either may itself be a blank.
    text += QChar(FState.FCurrInputCh);
    text += QChar(FState.FLastInputCh);
    return text;
}

void TCocoRScanner::SetBookmark(const QString &bookmark)
{
    // Read into a copy first, so that a malformed text leaves the scanner as it was.
    TScannerState state;
    TBookmarkReader reader(bookmark);
    state.FbpCurrToken = reader.ReadInt();
    state.FBufferPosition = reader.ReadInt();
    state.FContextLen = reader.ReadInt();
    state.FCurrLine = reader.ReadInt();
    state.FNumEOLInComment = reader.ReadInt();
    state.FStartOfLine = reader.ReadInt();
    reader.ReadPosition(state.FLastSymbol);
    reader.ReadPosition(state.FCurrentSymbol);
    reader.ReadPosition(state.FNextSymbol);
    state.FCurrInputCh = reader.ReadChar();
    state.FLastInputCh = reader.ReadChar();
    FState = state;
}

void TCocoRScanner::_Reset()
{
    FState.FCurrInputCh = 0;
    // The appended U+0000 ends the source and must be there before the length is taken. "ab"
    // becomes three units, so FSourceLen is 6, and the getters subtract one unit to leave the
    // terminator out.
    FSrcStream.append(QChar(0));
    FState.FLastInputCh = 0;
    FSourceLen = int(FSrcStream.size()) * 2;
    FState.FCurrLine = 1;
    FState.FStartOfLine = -4;
    // One unit before the first character, at offset 0.
    FState.FBufferPosition = -2;
    FState.FLastSymbol.Clear();
    FState.FCurrentSymbol.Clear();
    FState.FNextSymbol.Clear();
    FState.FNumEOLInComment = 0;
    FState.FContextLen = 0;
    FState.FbpCurrToken = 0;
    NextCh();
}

QString TCocoRScanner::GetName(const TSymbolPosition &symbol) const
{
    QString text;
    text.reserve(symbol.FLen);
    // As GetString: a U+0000 or U+001A inside the token is kept as written.
    const int available = FSourceLen / 2 - 1 - symbol.FPos / 2;
    // A symbol reaching past the end is cut. With FSourceLen 22 and FPos 16, 22 / 2 - 1 - 8 leaves
    // 2 units, even if FLen is 5.
    const int count = std::min(symbol.FLen, available);
    if (count <= 0 || CharAt(symbol.FPos) == 0)
        return text;
    for (int i = 0; i < count; ++i) {
        const int pos = symbol.FPos + 2 * i;
        // Characters come through CurrentCh here, while GetString copies them raw; where it gives
        // 0, the source character is taken instead.
        const char16_t c = CurrentCh(pos);
        text += c == 0 ? FSrcStream.at(pos / 2) : QChar(c);
    }
    return text;
}

QString TCocoRScanner::GetString(const TSymbolPosition &symbol) const
{
    // The characters as written, up to the terminator at the end of the source.
    const int first = symbol.FPos / 2;
    qsizetype count = symbol.FLen;
    if (first < 0 || count <= 0)
        return QString();
    // This is negative when the symbol starts beyond the terminator; the count then becomes 0 and
    // the method returns before any character is read.
    const qsizetype available = FSourceLen / 2 - 1 - first;
    if (count > available)
        count = available < 0 ? 0 : available;
    if (count == 0)
        return QString();
    const QChar *chars = FSrcStream.constData() + first;
    // A U+0000 or U+001A inside a quoted token belongs to it; one that is the symbol itself is
    // where the input ends.
    if (chars[0].unicode() == 0 || chars[0].unicode() == 0x1A)
        return QString();
    return QString(chars, count);
}

} // namespace Tallowin
