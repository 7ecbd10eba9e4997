// The scanner base of the generated recursive-descent parsers: symbol positions, the comment
// list, the bookmark text of the reading state and the UTF-16 source the automaton reads.
#pragma once

#include "foundation/ECustomException.h"

#include <QString>

#include <functional>
#include <vector>

namespace Tallowin {

/// Where a symbol stands in the source: byte offset of its first character (two bytes per
/// character), length in characters, line from 1 and column. A plain value.
struct TSymbolPosition
{
    int FLine = 0;
    int FCol = 0;
    int FLen = 0;
    int FPos = 0;

    int Line() const { return FLine; }
    int Col() const { return FCol; }
    int Len() const { return FLen; }
    int Pos() const { return FPos; }
    void Assign(const TSymbolPosition &source) { *this = source; }
    void Clear() { *this = TSymbolPosition(); }
};

/// One comment met by a scanner: its text (delimiters included), line and column.
struct TCommentItem
{
    QString FComment;
    int FLine = 0;
    int FColumn = 0;
};

/// The comments a scanner met since its list was last emptied. Owns its items; used by the
/// thread that runs the parser.
class TCommentList
{
public:
    int Count() const { return int(FList.size()); }
    /// All comments joined by CRLF, none after the last.
    QString Text() const;
    const QString &Comments(int index) const { return FList.at(std::size_t(index)).FComment; }
    void SetComments(int index, const QString &value) { FList.at(std::size_t(index)).FComment = value; }
    int Line(int index) const { return FList.at(std::size_t(index)).FLine; }
    void SetLine(int index, int value) { FList.at(std::size_t(index)).FLine = value; }
    int Column(int index) const { return FList.at(std::size_t(index)).FColumn; }
    void SetColumn(int index, int value) { FList.at(std::size_t(index)).FColumn = value; }

    /// Stores the comment with every trailing character below U+0020 removed.
    void Add(const QString &comment, int line, int column);
    void Clear() { FList.clear(); }

private:
    std::vector<TCommentItem> FList;
};

/// Raised when a bookmark text cannot be read back.
class ECocoBookmark : public ECustomException
{
public:
    explicit ECocoBookmark(const QString &msg) : ECustomException(msg) {}
};

/// The whole reading state of a scanner, as a bookmark saves it.
struct TScannerState
{
    int FbpCurrToken = 0;
    int FBufferPosition = 0;
    int FContextLen = 0;
    int FCurrLine = 0;
    int FNumEOLInComment = 0;
    int FStartOfLine = 0;
    TSymbolPosition FLastSymbol;
    TSymbolPosition FCurrentSymbol;
    TSymbolPosition FNextSymbol;
    char16_t FCurrInputCh = 0;
    char16_t FLastInputCh = 0;
};

/// Base of the generated scanners: turns the UTF-16 source into numbered symbols. Owned by its
/// grammar; used by the thread that runs the grammar. Positions are byte offsets into the source
/// (two bytes per character), as the listing and the bookmarks count them.
class TCocoRScanner
{
public:
    /// Where errors go: error code, symbol (null for none), data text, error type.
    using TErrorProc = std::function<void(int, const TSymbolPosition *, const QString &, int)>;

    TCocoRScanner() = default;
    TCocoRScanner(const TCocoRScanner &) = delete;
    TCocoRScanner &operator=(const TCocoRScanner &) = delete;
    virtual ~TCocoRScanner() = default;

    /// The scanner state as text: eighteen integers each followed by a blank, then the current
    /// and the previous input character.
    virtual QString GetBookmark() const;
    /// Restores a state written by GetBookmark; throws ECocoBookmark on a malformed text.
    virtual void SetBookmark(const QString &bookmark);
    /// Scans the next symbol and returns its number.
    virtual int Get() = 0;
    /// Advances one character.
    virtual void NextCh() = 0;

    /// Prepares a new run over the source: appends the terminator and reads the first character.
    void _Reset();
    /// The character at a byte position; 0 past the end and for U+001A.
    char16_t CharAt(int pos) const
    {
        if (pos < 0 || pos > FSourceLen - 2)
            return 0;
        const char16_t c = FSrcStream.at(pos / 2).unicode();
        return c == 0x1A ? char16_t(0) : c;
    }
    /// CharAt with "a" to "z" upper-cased.
    char16_t UpperCharAt(int pos) const
    {
        const char16_t c = CharAt(pos);
        return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    }
    /// The symbol's characters as the automaton reads them (through FCurrentCh).
    QString GetName(const TSymbolPosition &symbol) const;
    /// The symbol's characters as written.
    QString GetString(const TSymbolPosition &symbol) const;

    /// The source text (UTF-16); after _Reset it ends with the terminator.
    const QString &SourceStream() const { return FSrcStream; }
    void SetSourceStream(const QString &text) { FSrcStream = text; }

    const TSymbolPosition &LastSymbol() const { return FState.FLastSymbol; }
    const TSymbolPosition &CurrentSymbol() const { return FState.FCurrentSymbol; }
    const TSymbolPosition &NextSymbol() const { return FState.FNextSymbol; }
    int CurrLine() const { return FState.FCurrLine; }
    int BufferPosition() const { return FState.FBufferPosition; }
    int SourceLen() const { return FSourceLen; }

    /// The reading state as a value, for look-ahead that must restore it quickly.
    const TScannerState &State() const { return FState; }
    void SetState(const TScannerState &state) { FState = state; }

    void SetScannerError(TErrorProc proc) { FScannerError = std::move(proc); }
    const TErrorProc &ScannerError() const { return FScannerError; }
    void SetOnStatusUpdate(std::function<void(int line)> proc) { FOnStatusUpdate = std::move(proc); }

protected:
    /// Whether GetName reads upper-cased characters (the reader bound to FCurrentCh).
    void SetReadUpperCase(bool value) { FReadUpperCase = value; }
    char16_t CurrentCh(int pos) const { return FReadUpperCase ? UpperCharAt(pos) : CharAt(pos); }

    TScannerState FState;
    TErrorProc FScannerError;
    std::function<void(int line)> FOnStatusUpdate;
    int FSourceLen = 0;
    QString FSrcStream;

private:
    bool FReadUpperCase = false;
};

} // namespace Tallowin
