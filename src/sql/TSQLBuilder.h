// The writer every statement node renders itself through, the process-wide style values
// (keyword case, function-name case, indent width) and the small text helpers the nodes share.
#pragma once

#include <QString>

namespace Tallowin {

/// Letter case of keywords or function names in generated SQL.
enum class TSQLCase { Upper, Lower };

/// A growable SQL text that tracks the column of the last line. Created on the stack by one
/// GetText call and dropped before it returns; never shared between threads. The class-level
/// style accessors read process-wide values that the main thread replaces whole and any thread reads.
class TSQLBuilder
{
public:
    TSQLBuilder() = default;

    /// Characters written since the last carriage return or line feed.
    int CurrentCol() const { return FCurrentCol; }

    void Append(const QString &text);
    /// Appends the name through QuoteIdentifier.
    void AppendIdentifier(const QString &name);
    /// Appends a dotted name through QuoteQualifiedName (each part quoted, an empty schema left out).
    void AppendObject(const QString &dottedName);
    /// Appends the text with its ASCII letters in the keyword case; blanks and line breaks stay.
    void AppendKeyword(const QString &text);

    QString ToString() const { return FText; }

    static QString GetAsIdentifier(const QString &name);
    static QString GetAsObject(const QString &dottedName);
    static QString GetAsKeyword(const QString &text);
    static QString GetAsFunction(const QString &name);

    /// Process-wide style values: upper case and an indent of 2 blanks at start.
    static TSQLCase KeywordCase();
    static void SetKeywordCase(TSQLCase value);
    static TSQLCase FunctionCase();
    static void SetFunctionCase(TSQLCase value);
    /// The indent width in blanks (the TabWidth setting); negative values count as 0.
    static int IndentWidth();
    static void SetIndentWidth(int value);

private:
    QString FText;
    int FCurrentCol = 0;
};

/// That many blanks (none for a count below 1).
QString Spaces(int count);
/// The text's lines joined by CRLF, every line but the first (and the first too when indentFirst)
/// prefixed by indent blanks. A final line break does not make an empty last line.
QString IndentLines(const QString &text, int indent, bool indentFirst);
/// Encloses the text in parentheses when it is an operator expression not already enclosed.
QString ParenthesizeIfNeeded(const QString &text);
/// An optional sign, then digits with at most one '.', at least one digit.
bool IsNumberText(const QString &text);
/// At least two characters, opened and closed by the same double quote, apostrophe or backquote.
bool IsQuotedLiteral(const QString &text);
/// Whether the text holds an operator or punctuation character (a blank does not count).
bool HasOperatorChars(const QString &text);
/// False only when the trimmed text is one parenthesised group: its first '(' closed by its last ')'.
bool NeedsParentheses(const QString &text);

} // namespace Tallowin
