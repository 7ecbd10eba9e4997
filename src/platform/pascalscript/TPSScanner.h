// The scanner of the Pascal Script kit: tokens, comments and the compiler directives, including files.
#pragma once

#include "platform/pascalscript/TPSTypes.h"

#include <QByteArray>
#include <QSet>

#include <functional>
#include <optional>
#include <vector>

namespace Tallowin {

/// A compile error at a place; thrown inside the compiler and turned into its first error message.
struct EPSCompileError
{
    TPSSourcePos Pos;
    QString Text;
};

enum class TPSTokenKind { Identifier, Keyword, Integer, Real, String, Symbol, EndOfFile };

struct TPSToken
{
    TPSTokenKind Kind = TPSTokenKind::EndOfFile;
    /// Identifier as written, the string's value, the symbol, or the number as written.
    QString Text;
    /// Identifiers and keywords in lower case, for comparisons.
    QString Lower;
    qint64 IntValue = 0;
    double RealValue = 0;
    TPSSourcePos Pos;

    bool Is(const char *keywordOrSymbol) const
    {
        return (Kind == TPSTokenKind::Keyword || Kind == TPSTokenKind::Symbol) &&
               Lower == QLatin1String(keywordOrSymbol);
    }
    /// The token as an error message quotes it.
    QString Describe() const;
};

/// Turns script text into tokens on demand, following {$I} includes through the need-file callback and
/// skipping text excluded by conditional directives. Single-threaded; one scanner per compilation.
class TPSScanner
{
public:
    /// Answers the bytes of an included file, or nothing when it cannot be found.
    using TNeedFile = std::function<std::optional<QByteArray>(const QString &fileName)>;

    /// Include files may nest this deep below the main script.
    static constexpr int MaxIncludeDepth = 16;

    TPSScanner(const QString &text, TNeedFile needFile, const QStringList &defines);

    /// The next token; throws EPSCompileError on a lexical or directive error.
    TPSToken Next();

    static bool IsKeyword(const QString &lower);
    /// Decodes an included file's bytes: UTF-8 with or without a byte-order mark.
    static QString DecodeText(const QByteArray &bytes);

private:
    struct TSource
    {
        QString Text;
        QString FileName;
        int Index = 0;
        int Row = 1;
        int Col = 1;
    };
    struct TCondition
    {
        bool ParentActive = true;
        bool Active = true;
        bool ElseSeen = false;
        TPSSourcePos Pos;
    };

    TSource &Src() { return FSources.back(); }
    QChar Peek(int ahead = 0);
    QChar Advance();
    bool AtEnd();
    TPSSourcePos Here();
    bool Active() const { return FConditions.empty() || FConditions.back().Active; }
    void SkipComment(const TPSSourcePos &start, int kind);
    void Directive(const TPSSourcePos &start);
    /// Skips blanks and comments and handles directives; true when a token starts here.
    bool SkipToToken();
    TPSToken Number(const TPSSourcePos &start);
    TPSToken StringLiteral(const TPSSourcePos &start);

    std::vector<TSource> FSources;
    std::vector<TCondition> FConditions;
    QSet<QString> FDefines;
    TNeedFile FNeedFile;
};

} // namespace Tallowin
