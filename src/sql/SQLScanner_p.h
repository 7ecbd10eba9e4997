// The tokenizer's single scan over SQL text, shared by TTokenizer, the trigger splitter and the
// re-layout. Private to src/sql: it reports token positions and never builds strings itself.
#pragma once

#include "sql/TTokenizer.h"

#include <QStringView>

namespace Tallowin::Detail {

inline bool IsSpaceChar(char16_t c)
{
    // Other blanks, such as a form feed, are not separators here and become part of a word.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

inline bool IsDigitChar(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

inline bool IsPredicateChar(char16_t c)
{
    return c == u'<' || c == u'=' || c == u'>' || c == u'|';
}

inline bool IsHexNumberChar(char16_t c)
{
    // The dot is included, so a hexadecimal number runs on through dots just as a decimal one does
    // in takeDigits.
    return c == u'.' || IsDigitChar(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

/// Scans the text once and calls sink(start, length, type, enclosed) for every token, in order;
/// start is 0-based. Scanning ends at the end of the text or at the first character with code 0.
///
/// State: the current position i, the pending word (its start, or -1) and the parameter flag
/// (set when the pending word began with "$", ":", "?" or "@"). A token always ends the pending word.
template <typename Sink> void ScanSQLText(QStringView text, Sink &&sink)
{
    // QStringView need not be zero-terminated, so every read below has to stay under n.
    const char16_t *s = reinterpret_cast<const char16_t *>(text.utf16());
    qsizetype n = text.size();
    for (qsizetype k = 0; k < n; ++k) {
        if (s[k] == 0) {
            n = k;
            break;
        }
    }

    qsizetype i = 0;
    qsizetype pending = -1;
    bool param = false;

    // Look-ahead that may go past the end. It returns 0 there, which cannot be confused with a
    // character because n was cut at the first 0.
    auto at = [&](qsizetype k) -> char16_t { return k < n ? s[k] : char16_t(0); };
    auto startWord = [&] {
        // A word already begun keeps its start and its parameter flag.
        if (pending < 0) {
            pending = i;
            param = false;
        }
    };
    // The parameter flag overrides the type passed in. This does not move i, so callers advance it
    // themselves.
    auto addToken = [&](qsizetype start, qsizetype length, TTokenType type, bool enclosed) {
        sink(start, length, param ? TTokenType::ttParam : type, enclosed);
        pending = -1;
        param = false;
    };
    // Ends the word just before i, so it must run before i moves over the separator.
    auto flush = [&] {
        if (pending >= 0)
            addToken(pending, i - pending, TTokenType::ttUnknown, false);
    };
    auto takeDigits = [&] {
        // Takes any number of dots, so 1.2.3 is a single number token.
        while (i < n && (s[i] == u'.' || IsDigitChar(s[i])))
            ++i;
    };
    auto takeExponent = [&] {
        if (i < n && (s[i] == u'E' || s[i] == u'e')) {
            ++i;
            if (i < n && (s[i] == u'+' || s[i] == u'-'))
                ++i;
            while (i < n && IsDigitChar(s[i]))
                ++i;
        }
    };
    // An enclosed stretch from the opening character at i; false when it is never closed.
    auto enclosed = [&](char16_t close, bool allowDoubling, TTokenType type) {
        // For 'it''s' the doubled quote at 3 and 4 is skipped and the quote at 6 closes, giving
        // one token of length 7. On failure neither i nor the pending word has changed, so the
        // caller can carry on from the opening character.
        qsizetype j = i + 1;
        for (;;) {
            while (j < n && s[j] != close)
                ++j;
            if (j >= n)
                return false;
            if (allowDoubling && j + 1 < n && s[j + 1] == close) {
                j += 2;
                continue;
            }
            break;
        }
        addToken(i, j - i + 1, type, true);
        i = j + 1;
        return true;
    };

    // Each round either advances i or clears the pending word and looks at the same character
    // again, so the loop ends. In f(1) the "(" first ends f without moving, then is reported
    // itself, followed by 1 and ")".
    while (i < n) {
        const char16_t c = s[i];
        switch (c) {
        case u' ':
        case u'\t':
        case u'\n':
        case u'\r':
            flush();
            ++i;
            while (i < n && IsSpaceChar(s[i]))
                ++i;
            break;
        case u'"':
        case u'`':
        case u'\'':
        case u'[': {
            flush();
            startWord();
            const bool closed = c == u'['
                                    ? enclosed(u']', false, TTokenType::ttUnknown)
                                    : enclosed(c, true, c == u'\'' ? TTokenType::ttLiteral : TTokenType::ttUnknown);
            if (!closed)
                ++i; // never closed: the quote is an ordinary character of the pending word
            break;
        }
        case u'$':
        case u':':
        case u'?':
        case u'@':
            // Only at the start of a word do these mark a parameter: :id is one, while a$b remains
            // an ordinary word.
            if (pending < 0) {
                startWord();
                param = true;
            }
            ++i;
            break;
        case u'(':
        case u')':
        case u',':
        case u';':
            if (pending >= 0) {
                // Leaves i in place; the next round finds no pending word and reports the
                // character as its own token.
                flush();
                break;
            }
            addToken(i, 1,
                     c == u'('   ? TTokenType::ttOpenParen
                     : c == u')' ? TTokenType::ttCloseParen
                     : c == u',' ? TTokenType::ttComma
                                 : TTokenType::ttSemicolon,
                     false);
            ++i;
            break;
        case u'-':
            flush();
            startWord();
            if (at(i + 1) == u'-') {
                i += 2;
                while (i < n && s[i] != u'\n' && s[i] != u'\r')
                    ++i;
                // Drops the word begun at the first dash, so a comment yields no token. The line
                // break is left for the whitespace case.
                pending = -1;
            } else {
                // A single dash stays pending and takes in what follows, so -5 is one ttUnknown
                // token rather than a number.
                ++i;
            }
            break;
        case u'.':
            if (pending >= 0) {
                flush();
                break;
            }
            // With no word pending, a dot before a digit begins a number such as .5; otherwise it
            // is a separator, as in a.b.
            if (IsDigitChar(at(i + 1))) {
                startWord();
                ++i;
                takeDigits();
                addToken(pending, i - pending, TTokenType::ttNumber, false);
            } else {
                addToken(i, 1, TTokenType::ttDot, false);
                ++i;
            }
            break;
        case u'/':
            flush();
            startWord();
            if (at(i + 1) == u'*') {
                i += 2;
                while (i < n && !(s[i] == u'*' && at(i + 1) == u'/'))
                    ++i;
                i = i < n ? i + 2 : n;
                pending = -1;
            } else if (at(i + 1) == u'/') {
                i += 2;
                while (i < n && s[i] != u'\t' && s[i] != u'\n' && s[i] != u'\r')
                    ++i;
                pending = -1;
            } else {
                addToken(i, 1, TTokenType::ttPredicate, false);
                ++i;
            }
            break;
        case u'0':
        case u'1':
        case u'2':
        case u'3':
        case u'4':
        case u'5':
        case u'6':
        case u'7':
        case u'8':
        case u'9':
            // Inside a word a digit is an ordinary character, which keeps col1 and ?1 whole.
            if (pending >= 0) {
                ++i;
                break;
            }
            startWord();
            ++i;
            if (c == u'0' && (at(i) == u'x' || at(i) == u'X')) {
                ++i;
                while (i < n && IsHexNumberChar(s[i]))
                    ++i;
            } else {
                takeDigits();
                takeExponent();
            }
            addToken(pending, i - pending, TTokenType::ttNumber, false);
            break;
        case u'<':
        case u'=':
        case u'>':
        case u'|':
            if (pending >= 0) {
                flush();
                break;
            }
            startWord();
            ++i;
            // Joins neighbouring operator characters, so <= and || are one token each.
            while (i < n && IsPredicateChar(s[i]))
                ++i;
            addToken(pending, i - pending, TTokenType::ttPredicate, false);
            break;
        default:
            startWord();
            ++i;
            // Fast path through the rest of an ordinary word.
            while (i < n) {
                // Only saves trips through the switch. Digits and other characters stop it and go
                // back there, where they may still extend the same word.
                const char16_t d = s[i];
                if ((d >= u'A' && d <= u'Z') || (d >= u'a' && d <= u'z') || d == u'_' || d >= 0x80)
                    ++i;
                else
                    break;
            }
            break;
        }
    }
    // Reports a word that reaches the end of the text, since no separator follows to end it.
    flush();
}

} // namespace Tallowin::Detail
