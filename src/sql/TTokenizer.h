// A small, forgiving tokenizer for SQL text: words, quoted stretches, numbers, parameters,
// operators and punctuation with their positions; whitespace and comments are dropped.
#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace Tallowin {

/// What the tokenizer read; the order is fixed.
enum class TTokenType {
    ttUnknown,    ///< a word: keyword, identifier, operator run or anything else
    ttPredicate,  ///< a run of "<", "=", ">", "|", or a lone "/"
    ttNumber,     ///< a number (decimal, with exponent, or hexadecimal)
    ttComma,      ///< ","
    ttDot,        ///< "."
    ttOpenParen,  ///< "("
    ttCloseParen, ///< ")"
    ttSemicolon,  ///< ";"
    ttParam,      ///< a word that starts with "?", ":", "@" or "$"
    ttLiteral,    ///< a string literal in apostrophes
};

/// One token; owned by the token list of its tokenizer. Plain data, no thread affinity.
class TToken
{
public:
    virtual ~TToken() = default;

    TTokenType FTokenType = TTokenType::ttUnknown;
    /// True for an enclosed stretch: a double-quoted, backquoted or bracketed name, or a string literal.
    bool FIsIdent = false;
    /// The token's exact text, enclosing quotes included.
    QString FValue;
    /// 1-based position of the token's first character in the text.
    int FStartPos = 0;
    /// Length in characters.
    int FSize = 0;
};

/// Cuts a text into tokens lazily, on the first read after the text changed. Owns its tokens.
/// Not shared between threads: each caller uses its own tokenizer.
class TTokenizer
{
public:
    TTokenizer();
    virtual ~TTokenizer();
    TTokenizer(const TTokenizer &) = delete;
    TTokenizer &operator=(const TTokenizer &) = delete;

    const QString &Text() const { return FText; }
    /// Stores a different text and marks the tokens stale; the same text keeps the current tokens.
    void SetText(const QString &text);

    /// The number of tokens (tokenizes first when stale).
    int TokenCount();
    /// The token at a 0-based index (tokenizes first when stale); owned by the tokenizer.
    TToken *Tokens(int index);

    /// Removes and frees one token.
    void DeleteToken(int index);

protected:
    /// Fills the token list from the text.
    virtual void Scan();
    /// A new, empty token; a subclass returns its own token class.
    virtual std::unique_ptr<TToken> CreateToken();
    /// Marks the token list stale.
    virtual void Invalidate();

    void EnsureTokenized();

private:
    void Tokenize();

    QString FText;
    bool FInitialized = false;
    /// Owned tokens, in text order.
    std::vector<std::unique_ptr<TToken>> FTokens;
};

} // namespace Tallowin
