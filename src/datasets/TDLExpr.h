// The filter-expression language of datasets: a recursive-descent parser that reads a filter text
// once into evaluation steps and computes its value from them, one record at a time.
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

/// The evaluator of a dataset's Filter text. Syntax errors never raise; the value computed until the
/// error stays the result. Operators bind as in SQLite (OR; AND; NOT; = <> IS LIKE BETWEEN IN; < <= > >=;
/// + -; * /; unary + -), each level left to right. A generated-style grammar on the parser runtime; a text is
/// read into a flat list of steps (no syntax tree) that every run of the same text replays, with
/// the same calls, errors and failures in the same order as reading it again would give. Owned
/// by its dataset; used on the dataset's thread.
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

    /// How deep parentheses may nest before the reading gives up (the stack stays bounded).
    static constexpr int MaxNesting = 256;
    /// The error number of a text nested deeper than MaxNesting.
    static constexpr int NestingError = 31;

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

    // A text is read once into a list of steps; every run replays the steps, so a filter tested
    // against many records is scanned and parsed only when its text changes. The steps keep the
    // order of everything a run does that can be seen from outside (identifier and LIKE calls,
    // recorded errors, line reports, conversion failures), and each step keeps the reading
    // state the parser had at that point.
    enum class TStepKind : quint8 {
        Identifier,
        Constant,
        Error,
        LineReport,
        Compare,
        Logic,
        Arith,
        Divide,
        IsNull,
        Like,
        Between,
        InBegin,
        InItem,
        InEnd,
        Not,
        Negate
    };
    struct TReadingState
    {
        TScannerState Scanner;
        int Symbol = 0;
        int ErrDist = 0;
        bool KeepsSymbol = false; // taken before the first symbol was read: the run's own stays
    };
    struct TStep
    {
        TStepKind Kind = TStepKind::Constant;
        int Code = 0; // operator symbol, error code or line number
        bool Negate = false;
        int ErrorType = 0;
        QVariant Value;        // a constant
        QString Text;          // an identifier's name or an error's data
        TSymbolPosition Where; // an error's position
        int State = -1;        // index into FStates
    };

    /// The steps read from text by the last run, or null when that run read another text (or
    /// none); for evaluators of their own, such as the dataset's typed filter.
    const std::vector<TStep> *StepsOf(const QString &text) const
    {
        return FCompiled && FCompiledExpression == text ? &FSteps : nullptr;
    }
    /// Whether line reports reach a handler (a replay then has more to do than compute a value).
    bool ReportsLines() const { return static_cast<bool>(FOnStatusUpdate); }

protected:
    void Get() override;
    void Parse() override;

private:
    void Compile();
    void CompileExpression();
    void CompileTerm();
    void CompileFactor();
    void AddStep(TStepKind kind, int code = 0, bool negate = false);
    void AddConstant(const QVariant &value);
    void AddError(int errorCode, const TSymbolPosition &symbol, const QString &data, int errorType);
    void ExpectSymbol(int symbol);
    int SaveState();
    void RestoreState(int index);
    QVariant Run();

    bool Like(const QVariant &value, const QVariant &pattern);
    QVariant ConvertTextForCompare(const QVariant &text) const;

    std::vector<TStep> FSteps;
    std::vector<TReadingState> FStates;
    QString FCompiledText;       // the text the steps were read from
    QString FCompiledExpression; // Expression when the steps were read
    QString FCompiledSource;     // the source stream as the reading left it (with its terminator)
    int FCompiledSourceLen = -1;
    int FFinalState = -1;
    bool FCompiled = false;
    bool FReadingStarted = false; // while compiling: the first symbol has been read
    int FSymbolAtStart = 0;       // the look-ahead symbol a run started with
    int FNesting = 0;             // while compiling: the parentheses open around the reading
    std::vector<QVariant> FStack;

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
