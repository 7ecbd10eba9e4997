// The filter-expression language of datasets: a recursive-descent parser that computes the value
// of a filter text while it reads it, one record at a time.
#pragma once

#include "sql/TCocoRGrammar.h"
#include "sql/TCocoRScanner.h"

#include <QChar>
#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace Tallowin {

/// A date-time value inside filter expressions (day count), so that comparisons with texts can
/// convert the text to a date-time first.
struct TExprDateTime
{
    double Value = 0;
};

/// The evaluator of a dataset's Filter text. Syntax errors never raise: they are collected and
/// the value computed until the error stays the result. All operators of an expression have one
/// precedence and apply left to right. A generated-style grammar on the parser runtime that
/// computes while it parses (no syntax tree). Owned by its dataset; used on the dataset's thread.
class TDLExpr : public TCocoRGrammar
{
public:
    using TGetIdentifierEvent = std::function<void(const QString &name, QVariant &value)>;
    using TCustomLikeEvent = std::function<void(const QVariant &value, const QVariant &pattern, bool &result)>;

    /// Symbol numbers (also the codes of the "expected" errors).
    enum TSymbol {
        symEOF = 0,
        symIdent,
        symInteger,
        symFloat,
        symString,
        symEqual,
        symGreater,
        symLess,
        symNotEqual,
        symGreaterEqual,
        symLessEqual,
        symAnd,
        symOr,
        symIs,
        symNot,
        symNull,
        symLike,
        symPlus,
        symMinus,
        symBetween,
        symIn,
        symComma,
        symTimes,
        symSlash,
        symTrue,
        symFalse,
        symLParen,
        symRParen,
        symNotExpected
    };

    TDLExpr();

    const QString &Expression() const { return FExpression; }
    void SetExpression(const QString &text);
    const QVariant &Value() const { return FValue; }
    bool CaseInsensitive() const { return FCaseInsensitive; }
    void SetCaseInsensitive(bool value) { FCaseInsensitive = value; }
    const QString &DateFormat() const { return FDateFormat; }
    void SetDateFormat(const QString &value);
    QChar DateSeparator() const { return FDateSeparator; }
    const QString &TimeFormat() const { return FTimeFormat; }
    void SetTimeFormat(const QString &value);
    QChar TimeSeparator() const { return FTimeSeparator; }
    QChar DecimalSeparator() const { return FDecimalSeparator; }
    void SetDecimalSeparator(QChar value) { FDecimalSeparator = value; }

    TGetIdentifierEvent OnGetIdentifier;
    TCustomLikeEvent OnCustomLike;

    /// Loads Expression into the source stream and runs the parse cycle: Value holds the result,
    /// ErrorList the syntax errors; the listing (ListText) starts with the result's text and
    /// CR LF ("(null)" for Null).
    void Execute();
    /// The text of an error code: the symbols' "expected" texts, "not expected", "invalid
    /// Factor", "invalid Term"; others through OnCustomError, else "Error: <code> (<data>)".
    QString ErrorStr(int code, const QString &data) const override;
    double BuildDate() const { return 0; }
    QString VersionStr() const { return QStringLiteral("Version: 0.00 Release: 0 Build: 0"); }
    QString Version() const { return QStringLiteral("0.0.0.0"); }

    // The value rules (the platform's variant rules as filters need them), for the dataset too.
    /// Negative, 0 or positive; raises EConvertError when the kinds cannot be compared.
    int CompareValues(const QVariant &a, const QVariant &b) const;
    bool ValuesEqual(const QVariant &a, const QVariant &b) const;
    /// LIKE without the custom handler: false for a null value, else MatchLike of the texts
    /// (doubled quotes in the pattern reduced first).
    bool BuiltInLike(const QVariant &value, const QVariant &pattern) const;
    /// The built-in LIKE: "%" any run, "_" one character, others equal ignoring case.
    static bool MatchLike(const QString &value, const QString &pattern);

protected:
    void Get() override;
    void Parse() override;

private:
    QVariant Expression();
    QVariant Term();
    QVariant Factor();
    bool Like(const QVariant &value, const QVariant &pattern);
    QVariant ConvertTextForCompare(const QVariant &text) const;

    QVariant FValue;
    QString FExpression;
    bool FCaseInsensitive = false;
    QString FDateFormat;
    QChar FDateSeparator = QLatin1Char('-');
    QString FTimeFormat;
    QChar FTimeSeparator = QLatin1Char(':');
    QChar FDecimalSeparator = QLatin1Char('.');
};

/// The scanner of filter expressions: blanks separate tokens, the ten keywords in any case,
/// plain and delimited identifiers, integers, floats with an upper-case exponent, quoted texts.
/// Owned by its TDLExpr.
class TDLExprScanner : public TCocoRScanner
{
public:
    explicit TDLExprScanner(TDLExpr *owner);
    int Get() override;
    void NextCh() override;

private:
    int ScanSymbol(int start, int &length) const;

    TDLExpr *FOwner;
    QHash<QString, int> fHashList; // upper-case keyword -> symbol
};

} // namespace Tallowin

Q_DECLARE_METATYPE(Tallowin::TExprDateTime)
