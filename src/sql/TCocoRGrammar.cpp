/*
 * Drives one parser run from start to end: Execute clears the old results, routes scanner errors
 * into the error list, lets the concrete class parse, then writes the listing and reports success
 * or failure. Syntax and semantic errors take the same route through the scanner's error callback
 * to StoreError. The listing reads the source again through the scanner and sets the recorded
 * errors under their lines; an unchanged result is replayed from a cache.
 */
#include "sql/TCocoRGrammar.h"

namespace Tallowin {

namespace {

QString RightAligned(int value)
{
    return QStringLiteral("%1").arg(value, 5);
}

} // namespace

TCocoRGrammar::TCocoRGrammar(std::unique_ptr<TCocoRScanner> scanner) : FScanner(std::move(scanner)) {}

TCocoRGrammar::~TCocoRGrammar() = default;

QString TCocoRGrammar::GetBookmark() const
{
    // Only the look-ahead number and the scanner state are saved; the error list and the error
    // distance are not part of the text.
    return QString::number(fCurrentInputSymbol) + u' ' + FScanner->GetBookmark();
}

void TCocoRGrammar::SetBookmark(const QString &bookmark)
{
    const qsizetype blank = bookmark.indexOf(u' ');
    bool ok = false;
    const int symbol = blank < 0 ? 0 : QStringView(bookmark).left(blank).toInt(&ok);
    if (!ok)
        throw ECocoBookmark(QStringLiteral("The bookmark integer is invalid"));
    // The scanner throws on a malformed rest, so the look-ahead number is assigned only after it
    // has accepted the text.
    FScanner->SetBookmark(bookmark.mid(blank + 1));
    fCurrentInputSymbol = symbol;
}

void TCocoRGrammar::SetOnStatusUpdate(TStatusUpdateProc handler)
{
    FOnStatusUpdate = std::move(handler);
    if (!FOnStatusUpdate) {
        // Without a handler the scanner's callback is removed too, which spares a call for each
        // new line.
        FScanner->SetOnStatusUpdate(nullptr);
        return;
    }
    FScanner->SetOnStatusUpdate([this](int line) {
        if (FOnStatusUpdate)
            FOnStatusUpdate(*this, TCocoStatusType::cstLineNum, QString(), line);
    });
}

void TCocoRGrammar::Execute()
{
    ClearErrors();
    FListText.clear();
    fExtra = 1;
    FScanner->SetScannerError([this](int errorCode, const TSymbolPosition *symbol, const QString &data, int errorType) {
        StoreError(errorCode, symbol, data, errorType);
    });
    DoBeforeParse();
    Parse();
    DoAfterParse();
    // The listing must come before the source is cleared, because GetLine reads the source through
    // the scanner. The success and failure handlers run last and can use the finished listing.
    if (FGenListWhen == TGenListType::glAlways || (FGenListWhen == TGenListType::glOnError && !FErrorList.empty()))
        GenerateListing();
    if (FClearSourceStream)
        FScanner->SetSourceStream(QString());
    if (Successful()) {
        if (FOnSuccess)
            FOnSuccess(*this);
    } else if (FOnFailure) {
        FOnFailure(*this, int(FErrorList.size()));
    }
}

QByteArray TCocoRGrammar::ListStream() const
{
    QByteArray bytes;
    bytes.reserve(FListText.size() * 2);
    for (const QChar c : FListText) {
        // Low byte first: U+0416 becomes the bytes 16 and 04 (hex).
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

void TCocoRGrammar::DoAfterParse()
{
    if (FOnStatusUpdate)
        FOnStatusUpdate(*this, TCocoStatusType::cstEndParse, QString(), -1);
    if (FAfterParse)
        FAfterParse(*this);
}

void TCocoRGrammar::DoBeforeParse()
{
    if (FBeforeParse)
        FBeforeParse(*this);
    if (FOnStatusUpdate)
        FOnStatusUpdate(*this, TCocoStatusType::cstBeginParse, QString(), -1);
}

void TCocoRGrammar::StoreError(int errorCode, const TSymbolPosition *symbol, const QString &data, int errorType)
{
    FErrorList.emplace_back(errorCode, symbol ? symbol->FLine : 0, symbol ? symbol->FCol : 0, data, errorType);
    if (FOnError)
        FOnError(*this, FErrorList.back());
}

void TCocoRGrammar::SynError(int errorCode)
{
    // An error is reported only when at least two symbols were read since the last one. The
    // distance restarts even for a suppressed error, so a burst of follow-up errors yields just
    // the first.
    if (FErrDist >= 2 && FScanner->ScannerError())
        FScanner->ScannerError()(errorCode, &FScanner->NextSymbol(), QString(), 0);
    FErrDist = 0;
}

void TCocoRGrammar::SemError(int errorCode, const QString &data)
{
    // A semantic error is placed at the symbol already consumed, a syntax error at the look-ahead.
    if (FErrDist >= 2 && FScanner->ScannerError())
        FScanner->ScannerError()(errorCode, &FScanner->CurrentSymbol(), data, 1);
    FErrDist = 0;
}

void TCocoRGrammar::StreamToListFile(const QString &text, bool addEndOfLine)
{
    FListText += text;
    if (addEndOfLine)
        FListText += QStringLiteral("\r\n");
}

void TCocoRGrammar::GetLine(int &pos, QString &line, bool &eof)
{
    line.clear();
    eof = false;
    for (;;) {
        const char16_t c = FScanner->CharAt(pos);
        // Positions are byte offsets, two for each UTF-16 unit.
        pos += 2;
        if (c == 0) {
            // A last line without a line end is still delivered; only the next call, which finds
            // nothing before the terminator, reports the end.
            eof = line.isEmpty();
            return;
        }
        if (c == u'\n')
            return;
        if (c == u'\r') {
            if (FScanner->CharAt(pos) == u'\n') {
                pos += 2;
                fExtra = 0;
            }
            return;
        }
        line += QChar(c);
    }
}

void TCocoRGrammar::WriteErrorLine(const QString &line, const TCocoError &error)
{
    QString text = QStringLiteral("*****  ");
    // The prefix is as wide as the line number and its two blanks. With column 5 and fExtra 1,
    // four fillers put the caret under the fifth character; tabs are copied to keep the alignment.
    for (int p = 0; p < error.Col() + fExtra - 2; ++p)
        text += (p < line.size() && line.at(p) == u'\t') ? u'\t' : u' ';
    text += QStringLiteral("^ ");
    text += ErrorStr(error.ErrorCode(), error.Data());
    StreamToListFile(text, true);
}

void TCocoRGrammar::GenerateListing()
{
    // Handlers may write or change what the listing shows: with one, it is written anew.
    const bool cacheable = !FBeforeGenList && !FAfterGenList && !FOnCustomError;
    if (!cacheable) {
        FListingCache.Valid = false;
        WriteListing();
        return;
    }
    const QString source = FScanner->SourceStream();
    // fExtra is part of the key because it shifts the carets. The cached body also holds the
    // ErrorStr texts, so ErrorStr must give the same text for the same number and data.
    if (FListingCache.Valid && FListingCache.Extra == fExtra && FListingCache.Errors == FErrorList &&
        FListingCache.Source == source) {
        FListText += FListingCache.Body;
        fExtra = FListingCache.ExtraAfter;
        return;
    }
    // WriteListing may change fExtra, so the key needs the value from before it and a replay
    // restores the one from after it.
    const int extraBefore = fExtra;
    // Text already in the list stays out of the cached body.
    const qsizetype start = FListText.size();
    WriteListing();
    FListingCache = {source, FErrorList, extraBefore, FListText.mid(start), fExtra, true};
}

void TCocoRGrammar::WriteListing()
{
    if (FBeforeGenList)
        FBeforeGenList(*this);
    int pos = 0;
    int lineNumber = 0;
    int errorLines = 0;
    QString line;
    bool eof = false;
    for (;;) {
        GetLine(pos, line, eof);
        if (eof)
            break;
        ++lineNumber;
        StreamToListFile(RightAligned(lineNumber) + QStringLiteral("  ") + line, true);
        // The whole list is searched for each line, so errors need not be in line order.
        for (const TCocoError &error : FErrorList) {
            if (error.Line() == lineNumber) {
                WriteErrorLine(line, error);
                ++errorLines;
            }
        }
    }
    // Errors found at the end of the text stand on the line after the last one.
    for (const TCocoError &error : FErrorList) {
        if (error.Line() == lineNumber + 1) {
            WriteErrorLine(QString(), error);
            ++errorLines;
        }
    }
    bool printErrorCount = true;
    if (FAfterGenList)
        FAfterGenList(*this, printErrorCount);
    if (printErrorCount) {
        // The count covers the errors written above, not the size of the error list.
        QString footer = QStringLiteral("\r\n") + RightAligned(errorLines) + QStringLiteral(" error");
        if (errorLines != 1)
            footer += QStringLiteral("s\r\n");
        StreamToListFile(footer, false);
    }
}

bool TCocoRGrammar::CustomErrorText(int errorCode, const QString &data, QString &text) const
{
    if (!FOnCustomError)
        return false;
    // The handler takes a non-const grammar, hence the cast. Without a handler the caller's text
    // stays untouched.
    text = FOnCustomError(const_cast<TCocoRGrammar &>(*this), errorCode, data);
    return true;
}

} // namespace Tallowin
