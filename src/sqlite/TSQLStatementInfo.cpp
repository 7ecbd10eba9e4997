#include "sqlite/TSQLStatementInfo.h"

#include "foundation/ECustomException.h"
#include "sql/SQLQuoting.h"
#include "sql/TTokenizer.h"
#include "values/SQLBlobLiterals.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tallowin {

namespace {

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// The first few words of a text, skipping blanks and comments: enough to tell the kind of
// almost every statement without tokenizing all of it.
int LeadingWords(const QString &sql, std::array<QStringView, 4> &words)
{
    const qsizetype n = sql.size();
    qsizetype i = 0;
    int count = 0;
    while (i < n && count < int(words.size())) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (IsWordChar(c)) {
            const qsizetype start = i;
            while (i < n && IsWordChar(sql.at(i)))
                ++i;
            words[size_t(count++)] = QStringView(sql).mid(start, i - start);
        } else {
            break;
        }
    }
    return count;
}

bool Is(QStringView word, const char *keyword)
{
    return word.compare(QLatin1StringView(keyword), Qt::CaseInsensitive) == 0;
}

bool IsTokenWord(const TToken *token, const char *keyword)
{
    return token->FTokenType == TTokenType::ttUnknown && !token->FIsIdent && Is(token->FValue, keyword);
}

TSQLCommand CommandOfCreate(const std::array<QStringView, 4> &words, int count)
{
    int i = 1;
    if (i < count &&
        (Is(words[size_t(i)], "temp") || Is(words[size_t(i)], "temporary") || Is(words[size_t(i)], "unique")))
        ++i;
    if (i >= count)
        return TSQLCommand::scUnknown;
    const QStringView w = words[size_t(i)];
    if (Is(w, "table"))
        return TSQLCommand::scCreateTable;
    if (Is(w, "index"))
        return TSQLCommand::scCreateIndex;
    if (Is(w, "view"))
        return TSQLCommand::scCreateView;
    if (Is(w, "trigger"))
        return TSQLCommand::scCreateTrigger;
    if (Is(w, "virtual"))
        return TSQLCommand::scCreateVirtualTable;
    return TSQLCommand::scUnknown;
}

TSQLCommand CommandOfDrop(const std::array<QStringView, 4> &words, int count)
{
    if (count < 2)
        return TSQLCommand::scUnknown;
    const QStringView w = words[1];
    if (Is(w, "table"))
        return TSQLCommand::scDropTable;
    if (Is(w, "index"))
        return TSQLCommand::scDropIndex;
    if (Is(w, "view"))
        return TSQLCommand::scDropView;
    if (Is(w, "trigger"))
        return TSQLCommand::scDropTrigger;
    return TSQLCommand::scUnknown;
}

TSQLCommand CommandOfWord(QStringView w)
{
    struct Entry
    {
        const char *Word;
        TSQLCommand Command;
    };
    static const Entry entries[] = {
        {"select", TSQLCommand::scSelect},
        {"values", TSQLCommand::scSelect},
        {"insert", TSQLCommand::scInsert},
        {"replace", TSQLCommand::scInsert},
        {"update", TSQLCommand::scUpdate},
        {"delete", TSQLCommand::scDelete},
        {"alter", TSQLCommand::scAlterTable},
        {"analyze", TSQLCommand::scAnalyze},
        {"attach", TSQLCommand::scAttach},
        {"detach", TSQLCommand::scDetach},
        {"begin", TSQLCommand::scBegin},
        {"commit", TSQLCommand::scCommit},
        {"end", TSQLCommand::scEnd},
        {"explain", TSQLCommand::scExplain},
        {"pragma", TSQLCommand::scPragma},
        {"reindex", TSQLCommand::scReindex},
        {"release", TSQLCommand::scRelease},
        {"rollback", TSQLCommand::scRollback},
        {"savepoint", TSQLCommand::scSavepoint},
        {"vacuum", TSQLCommand::scVacuum},
        {"with", TSQLCommand::scWith},
    };
    for (const Entry &entry : entries) {
        if (Is(w, entry.Word))
            return entry.Command;
    }
    return TSQLCommand::scUnknown;
}

// The statement a WITH leads to: the first statement keyword outside parentheses.
TSQLCommand CommandAfterWith(TTokenizer &tokens, int end)
{
    int depth = 0;
    for (int i = 1; i < end; ++i) {
        const TToken *token = tokens.Tokens(i);
        if (token->FTokenType == TTokenType::ttOpenParen) {
            ++depth;
        } else if (token->FTokenType == TTokenType::ttCloseParen) {
            --depth;
        } else if (depth == 0 && token->FTokenType == TTokenType::ttUnknown && !token->FIsIdent) {
            const TSQLCommand command = CommandOfWord(token->FValue);
            if (command == TSQLCommand::scSelect || command == TSQLCommand::scInsert ||
                command == TSQLCommand::scUpdate || command == TSQLCommand::scDelete)
                return command;
        }
    }
    return TSQLCommand::scUnknown;
}

int StatementEnd(TTokenizer &tokens, int from)
{
    const int count = tokens.TokenCount();
    for (int i = from; i < count; ++i) {
        if (tokens.Tokens(i)->FTokenType == TTokenType::ttSemicolon)
            return i;
    }
    return count;
}

QString NameAt(TTokenizer &tokens, int index, int end)
{
    if (index >= end)
        return {};
    return DequoteIdentifier(tokens.Tokens(index)->FValue);
}

// The stretch of tokens [first, last] of a pragma value or an ATTACH key, from the token after
// "=" or "(" up to ")" or the end of the statement.
struct TValueTokens
{
    int First = -1;
    int Last = -1;
};

TValueTokens ValueTokens(TTokenizer &tokens, int from, int end, bool parenthesised)
{
    TValueTokens result;
    for (int i = from; i < end; ++i) {
        const TToken *token = tokens.Tokens(i);
        if (parenthesised && token->FTokenType == TTokenType::ttCloseParen)
            break;
        if (result.First < 0)
            result.First = i;
        result.Last = i;
    }
    return result;
}

QString TextOf(TTokenizer &tokens, const TValueTokens &value)
{
    if (value.First < 0)
        return {};
    const TToken *first = tokens.Tokens(value.First);
    const TToken *last = tokens.Tokens(value.Last);
    return tokens.Text().mid(first->FStartPos - 1, last->FStartPos + last->FSize - first->FStartPos);
}

// PRAGMA [schema .] name [= value | ( value )] from the pragma keyword at start.
struct TPragmaParts
{
    QString Name;
    TValueTokens Value;
};

TPragmaParts ParsePragma(TTokenizer &tokens, int start, int end)
{
    TPragmaParts parts;
    int i = start + 1;
    if (i + 2 < end && tokens.Tokens(i + 1)->FTokenType == TTokenType::ttDot)
        i += 2;
    if (i >= end)
        return parts;
    parts.Name = DequoteIdentifier(tokens.Tokens(i)->FValue);
    ++i;
    if (i < end) {
        const TToken *op = tokens.Tokens(i);
        if (op->FTokenType == TTokenType::ttPredicate && op->FValue == u"=")
            parts.Value = ValueTokens(tokens, i + 1, end, false);
        else if (op->FTokenType == TTokenType::ttOpenParen)
            parts.Value = ValueTokens(tokens, i + 1, end, true);
    }
    return parts;
}

// ATTACH [DATABASE] expr AS name [KEY expr]: index of AS (outside parentheses), -1 when none.
int AttachAsIndex(TTokenizer &tokens, int start, int end)
{
    int depth = 0;
    for (int i = start + 1; i < end; ++i) {
        const TToken *token = tokens.Tokens(i);
        if (token->FTokenType == TTokenType::ttOpenParen)
            ++depth;
        else if (token->FTokenType == TTokenType::ttCloseParen)
            --depth;
        else if (depth == 0 && IsTokenWord(token, "as"))
            return i;
    }
    return -1;
}

bool IsKeyPragma(const QString &name)
{
    return name.compare(u"key", Qt::CaseInsensitive) == 0 || name.compare(u"rekey", Qt::CaseInsensitive) == 0 ||
           name.compare(u"hexkey", Qt::CaseInsensitive) == 0 || name.compare(u"hexrekey", Qt::CaseInsensitive) == 0;
}

} // namespace

namespace {

// The answer for the text asked last on this thread: a write is asked about several times
// around its run (before, after, by each listener), always with the same text. Only short
// texts are kept, so a large script is never held on to.
struct TLastMainCommand
{
    QString Text;
    TSQLCommand Command = TSQLCommand::scUnknown;
};

thread_local TLastMainCommand LastMainCommand;

constexpr qsizetype LongestRememberedCommandText = 4096;

TSQLCommand ReadMainCommand(const QString &sql);

} // namespace

TSQLCommand TSQLStatementInfo::MainCommand(const QString &sql)
{
    TLastMainCommand &last = LastMainCommand;
    if (!last.Text.isNull() && last.Text.size() == sql.size() &&
        (last.Text.constData() == sql.constData() || last.Text == sql))
        return last.Command;
    const TSQLCommand command = ReadMainCommand(sql);
    if (sql.size() <= LongestRememberedCommandText && !sql.isNull()) {
        last.Text = sql;
        last.Command = command;
    }
    return command;
}

namespace {

TSQLCommand ReadMainCommand(const QString &sql)
{
    std::array<QStringView, 4> words;
    const int count = LeadingWords(sql, words);
    if (count == 0)
        return TSQLCommand::scUnknown;
    if (Is(words[0], "create"))
        return CommandOfCreate(words, count);
    if (Is(words[0], "drop"))
        return CommandOfDrop(words, count);
    const TSQLCommand command = CommandOfWord(words[0]);
    if (command != TSQLCommand::scWith)
        return command;
    TTokenizer tokens;
    tokens.SetText(sql);
    return CommandAfterWith(tokens, StatementEnd(tokens, 0));
}

} // namespace

TSQLStatementInfo TSQLStatementInfo::Analyze(const QString &sql)
{
    TSQLStatementInfo info;
    info.Command = MainCommand(sql);
    TTokenizer tokens;
    tokens.SetText(sql);
    const int end = StatementEnd(tokens, 0);
    info.TokenCount = end;
    if (end > 1)
        info.SecondToken = tokens.Tokens(1)->FValue;
    switch (info.Command) {
    case TSQLCommand::scSavepoint:
        info.SavepointName = NameAt(tokens, 1, end);
        break;
    case TSQLCommand::scRelease: {
        int i = 1;
        if (i < end && IsTokenWord(tokens.Tokens(i), "savepoint"))
            ++i;
        info.SavepointName = NameAt(tokens, i, end);
        break;
    }
    case TSQLCommand::scRollback: {
        int i = 1;
        if (i < end && IsTokenWord(tokens.Tokens(i), "transaction")) {
            ++i;
            // A transaction name may follow, which the engine ignores.
            if (i < end && !IsTokenWord(tokens.Tokens(i), "to"))
                ++i;
        }
        if (i < end && IsTokenWord(tokens.Tokens(i), "to")) {
            ++i;
            if (i < end && IsTokenWord(tokens.Tokens(i), "savepoint"))
                ++i;
            info.SavepointName = NameAt(tokens, i, end);
        }
        break;
    }
    case TSQLCommand::scDetach: {
        int i = 1;
        if (i < end && IsTokenWord(tokens.Tokens(i), "database"))
            ++i;
        // The schema may be any expression; only a lone name names it before the statement runs.
        if (i + 1 == end)
            info.DatabaseName = NameAt(tokens, i, end);
        break;
    }
    case TSQLCommand::scAttach: {
        const int as = AttachAsIndex(tokens, 0, end);
        if (as < 0)
            break;
        info.DatabaseName = NameAt(tokens, as + 1, end);
        if (as + 2 < end && IsTokenWord(tokens.Tokens(as + 2), "key")) {
            const QString key = TextOf(tokens, ValueTokens(tokens, as + 3, end, false));
            info.EncryptionKey = KeyValueToBytes(key, false);
        }
        break;
    }
    case TSQLCommand::scPragma: {
        if (end == 0)
            break;
        const TPragmaParts parts = ParsePragma(tokens, 0, end);
        info.PragmaName = parts.Name;
        info.PragmaValue = TextOf(tokens, parts.Value);
        break;
    }
    default:
        break;
    }
    return info;
}

QByteArray KeyValueToBytes(const QString &value, bool hex)
{
    const QString text = value.trimmed();
    QString inner = text;
    if (text.size() >= 2 && text.startsWith(u'\'') && text.endsWith(u'\''))
        inner = text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    else if (IsQuotedIdentifier(text))
        inner = DequoteIdentifier(text);
    if (hex)
        return HexToBytes(inner);
    if (IsBlobLiteral(inner))
        return SQLLiteralToBytes(inner);
    // A quoted text's key is what the engine was given: its doubled quotes stand for one.
    return inner.toUtf8();
}

namespace {

bool IsKeyAt(const char16_t *text, qsizetype i)
{
    return (text[i] | 0x20) == u'k' && (text[i + 1] | 0x20) == u'e' && (text[i + 2] | 0x20) == u'y';
}

// The letter k four 16-bit units at a time: a unit of the word is zero after the fold and the xor
// exactly when it was k or K, and (x - ones) & ~x has a unit's high bit set when the word has a
// zero unit (the classic zero-byte test, on 16-bit units).
constexpr quint64 FoldUnits = 0x0020002000200020ULL;
constexpr quint64 LetterKUnits = 0x006b006b006b006bULL;
constexpr quint64 OneUnits = 0x0001000100010001ULL;
constexpr quint64 HighBits = 0x8000800080008000ULL;

quint64 LetterKTest(const char16_t *text)
{
    quint64 word;
    std::memcpy(&word, text, sizeof word);
    word = (word | FoldUnits) ^ LetterKUnits;
    return (word - OneUnits) & ~word;
}

bool HoldsKeyFrom(const char16_t *text, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i)
        if (IsKeyAt(text, i))
            return true;
    return false;
}

#if defined(__SSE2__)
// Whether one of the 16 units from text is k or K, eight units to a vector.
bool HasLetterKIn16(const char16_t *text)
{
    const __m128i fold = _mm_set1_epi16(0x20);
    const __m128i k = _mm_set1_epi16(u'k');
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + 8));
    const __m128i found =
        _mm_or_si128(_mm_cmpeq_epi16(_mm_or_si128(low, fold), k), _mm_cmpeq_epi16(_mm_or_si128(high, fold), k));
    return _mm_movemask_epi8(found) != 0;
}
#else
bool HasLetterKIn16(const char16_t *text)
{
    const quint64 test = LetterKTest(text) | LetterKTest(text + 4) | LetterKTest(text + 8) | LetterKTest(text + 12);
    return (test & HighBits) != 0;
}
#endif

// Whether the text holds the letters "key" in any ASCII case (the engine folds ASCII only): the
// quick test that keeps nearly every statement away from the tokenizer. It runs several times for
// each statement of a connection whose events are hooked, so it looks for the letter k in blocks
// of 16 units (two vectors of eight where the processor has them), then 4, and checks the other
// two letters only in a block that has one.
bool MayHoldKey(const QString &sql)
{
    const char16_t *text = reinterpret_cast<const char16_t *>(sql.utf16());
    // Where a "key" may start.
    const qsizetype starts = sql.size() - 2;
    qsizetype i = 0;
    for (; i + 16 <= starts; i += 16)
        if (HasLetterKIn16(text + i) && HoldsKeyFrom(text, i, i + 16))
            return true;
    for (; i + 4 <= starts; i += 4)
        if ((LetterKTest(text + i) & HighBits) != 0 && HoldsKeyFrom(text, i, i + 4))
            return true;
    return HoldsKeyFrom(text, i, starts);
}

} // namespace

QString MaskEncryptionKeys(const QString &sql, QList<TMaskedSpan> *spans)
{
    if (spans != nullptr)
        spans->clear();
    if (!MayHoldKey(sql))
        return sql;
    TTokenizer tokens;
    tokens.SetText(sql);
    const int count = tokens.TokenCount();
    QList<TMaskedSpan> found;
    int start = 0;
    while (start < count) {
        const int end = StatementEnd(tokens, start);
        if (start < end) {
            const TToken *first = tokens.Tokens(start);
            TValueTokens value;
            if (IsTokenWord(first, "pragma")) {
                const TPragmaParts parts = ParsePragma(tokens, start, end);
                if (IsKeyPragma(parts.Name))
                    value = parts.Value;
            } else if (IsTokenWord(first, "attach")) {
                const int as = AttachAsIndex(tokens, start, end);
                if (as >= 0 && as + 2 < end && IsTokenWord(tokens.Tokens(as + 2), "key"))
                    value = ValueTokens(tokens, as + 3, end, false);
            }
            if (value.First >= 0) {
                const TToken *a = tokens.Tokens(value.First);
                const TToken *b = tokens.Tokens(value.Last);
                const int spanStart = a->FStartPos - 1;
                found.append({spanStart, b->FStartPos - 1 + b->FSize - spanStart, int(sizeof(MaskedKeyText) - 1)});
            }
        }
        start = end + 1;
    }
    if (found.isEmpty())
        return sql;
    QString masked;
    masked.reserve(sql.size());
    int at = 0;
    for (const TMaskedSpan &span : found) {
        masked += QStringView(sql).mid(at, span.Start - at);
        masked += QLatin1StringView(MaskedKeyText);
        at = span.Start + span.Length;
    }
    masked += QStringView(sql).mid(at);
    if (spans != nullptr)
        *spans = found;
    return masked;
}

int MapToMaskedPosition(const QList<TMaskedSpan> &spans, int position)
{
    int shift = 0;
    for (const TMaskedSpan &span : spans) {
        if (position < span.Start)
            break;
        if (position < span.Start + span.Length)
            return span.Start + shift;
        shift += span.MaskedLength - span.Length;
    }
    return position + shift;
}

} // namespace Tallowin
