// The grammar base of the generated recursive-descent parsers: the parse cycle, the error list
// with its error distance, and the numbered listing of the source with the errors marked.
#pragma once

#include "sql/TCocoRScanner.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace Tallowin {

enum class TCocoStatusType { cstInvalid, cstBeginParse, cstEndParse, cstLineNum, cstString };

/// When a run writes its listing.
enum class TGenListType { glNever, glAlways, glOnError };

/// One recorded error: the grammar's error number, where it was found (0 and 0 when at no
/// symbol), extra text and its type (0 syntax, 1 semantic). A plain value owned by the error list.
class TCocoError
{
public:
    TCocoError(int errorCode, int line, int col, const QString &data, int errorType)
        : FErrorCode(errorCode), FCol(col), FLine(line), FData(data), FErrorType(errorType)
    {}

    int ErrorType() const { return FErrorType; }
    int ErrorCode() const { return FErrorCode; }
    int Line() const { return FLine; }
    int Col() const { return FCol; }
    const QString &Data() const { return FData; }

    friend bool operator==(const TCocoError &, const TCocoError &) = default;

private:
    int FErrorCode = 0;
    int FCol = 0;
    int FLine = 0;
    QString FData;
    int FErrorType = 0;
};

/// Base of the generated grammars: one method per production in the concrete class; errors are
/// recorded, never raised. Owns its scanner, error list and listing. Created once and run many
/// times, by one thread at a time.
class TCocoRGrammar
{
public:
    using TNotifyEvent = std::function<void(TCocoRGrammar &)>;
    using TAfterGrammarGetEvent = std::function<void(TCocoRGrammar &, int &currentInputSymbol)>;
    using TAfterGenListEvent = std::function<void(TCocoRGrammar &, bool &printErrorCount)>;
    using TCustomErrorEvent = std::function<QString(TCocoRGrammar &, int errorCode, const QString &data)>;
    using TErrorEvent = std::function<void(TCocoRGrammar &, const TCocoError &error)>;
    using TFailureEvent = std::function<void(TCocoRGrammar &, int numErrors)>;
    using TStatusUpdateProc =
        std::function<void(TCocoRGrammar &, TCocoStatusType statusType, const QString &status, int lineNum)>;

    TCocoRGrammar(const TCocoRGrammar &) = delete;
    TCocoRGrammar &operator=(const TCocoRGrammar &) = delete;
    virtual ~TCocoRGrammar();

    /// The look-ahead symbol's number, a blank, then the scanner's bookmark.
    virtual QString GetBookmark() const;
    /// Restores a state written by GetBookmark; throws ECocoBookmark on a malformed text.
    virtual void SetBookmark(const QString &bookmark);
    /// True when the last run recorded no error.
    virtual bool GetSuccessful() const { return FErrorList.empty(); }

    /// One run over the text in SourceStream: errors, listing, events (the parse cycle).
    void Execute();

    TCocoRScanner &Scanner() const { return *FScanner; }
    int LineCount() const { return FScanner->CurrLine(); }
    int CharacterCount() const { return FScanner->BufferPosition() / 2; }
    const QString &SourceStream() const { return FScanner->SourceStream(); }
    void SetSourceStream(const QString &text) { FScanner->SetSourceStream(text); }
    const std::vector<TCocoError> &ErrorList() const { return FErrorList; }
    /// The listing of the last run as text.
    const QString &ListText() const { return FListText; }
    /// The listing as its stream holds it: UTF-16LE without byte-order mark.
    QByteArray ListStream() const;
    bool Successful() const { return GetSuccessful(); }

    bool ClearSourceStream() const { return FClearSourceStream; }
    void SetClearSourceStream(bool value) { FClearSourceStream = value; }
    TGenListType GenListWhen() const { return FGenListWhen; }
    void SetGenListWhen(TGenListType value) { FGenListWhen = value; }

    void SetAfterGet(TAfterGrammarGetEvent handler) { FAfterGet = std::move(handler); }
    void SetAfterGenList(TAfterGenListEvent handler) { FAfterGenList = std::move(handler); }
    void SetAfterParse(TNotifyEvent handler) { FAfterParse = std::move(handler); }
    void SetBeforeGenList(TNotifyEvent handler) { FBeforeGenList = std::move(handler); }
    void SetBeforeParse(TNotifyEvent handler) { FBeforeParse = std::move(handler); }
    void SetOnCustomError(TCustomErrorEvent handler) { FOnCustomError = std::move(handler); }
    void SetOnError(TErrorEvent handler) { FOnError = std::move(handler); }
    void SetOnFailure(TFailureEvent handler) { FOnFailure = std::move(handler); }
    /// Progress of a run; also reported by the scanner for every new line.
    void SetOnStatusUpdate(TStatusUpdateProc handler);
    void SetOnSuccess(TNotifyEvent handler) { FOnSuccess = std::move(handler); }

    /// Error number and data as text.
    virtual QString ErrorStr(int errorCode, const QString &data) const = 0;

protected:
    explicit TCocoRGrammar(std::unique_ptr<TCocoRScanner> scanner);

    /// Reads the next symbol into fCurrentInputSymbol.
    virtual void Get() = 0;
    /// The generated root: error distance, scanner reset, first symbol, root production.
    virtual void Parse() = 0;
    virtual void DoAfterParse();
    virtual void DoBeforeParse();

    QString LastName() const { return FScanner->GetName(FScanner->LastSymbol()); }
    QString LastString() const { return FScanner->GetString(FScanner->LastSymbol()); }
    QString LexName() const { return FScanner->GetName(FScanner->CurrentSymbol()); }
    QString LexString() const { return FScanner->GetString(FScanner->CurrentSymbol()); }
    QString LookAheadName() const { return FScanner->GetName(FScanner->NextSymbol()); }
    QString LookAheadString() const { return FScanner->GetString(FScanner->NextSymbol()); }

    void StoreError(int errorCode, const TSymbolPosition *symbol, const QString &data, int errorType);
    void SynError(int errorCode);
    void SemError(int errorCode, const QString &data);
    /// Consumes the symbol when it is the look-ahead; otherwise its "expected" error.
    void Expect(int symbol)
    {
        if (fCurrentInputSymbol == symbol)
            Get();
        else
            SynError(symbol);
    }
    void ClearErrors() { FErrorList.clear(); }
    void StreamToListFile(const QString &text, bool addEndOfLine);
    void GetLine(int &pos, QString &line, bool &eof);
    void GenerateListing();

    TAfterGrammarGetEvent FAfterGet;
    TStatusUpdateProc FOnStatusUpdate;
    /// Symbols read since the last recorded error.
    int FErrDist = 0;
    /// Number of the look-ahead symbol.
    int fCurrentInputSymbol = 0;
    /// Column correction of the listing: 1, or 0 once a CR LF line end was read.
    int fExtra = 1;

private:
    void WriteErrorLine(const QString &line, const TCocoError &error);
    void WriteListing();

    TAfterGenListEvent FAfterGenList;
    TNotifyEvent FAfterParse;
    TNotifyEvent FBeforeGenList;
    TNotifyEvent FBeforeParse;
    bool FClearSourceStream = true;
    std::vector<TCocoError> FErrorList;
    TGenListType FGenListWhen = TGenListType::glOnError;
    QString FListText;
    TCustomErrorEvent FOnCustomError;
    TErrorEvent FOnError;
    TFailureEvent FOnFailure;
    TNotifyEvent FOnSuccess;
    std::unique_ptr<TCocoRScanner> FScanner;
    // The listing of the last text and errors: a filter replayed for every record writes the
    // same listing again, which costs as much as the text has errors times its length.
    struct TListingCache
    {
        QString Source;
        std::vector<TCocoError> Errors;
        int Extra = 1;
        QString Body;
        int ExtraAfter = 1;
        bool Valid = false;
    } FListingCache;

protected:
    /// The text OnCustomError gives for an unknown error number; empty without a handler.
    bool CustomErrorText(int errorCode, const QString &data, QString &text) const;
};

} // namespace Tallowin
