// The SQL highlighter of every SQL text in the editors: eleven dialects, a keyword table and a
// line scanner that carries comments and strings over line ends.
#pragma once

#include "ui/TSynCustomHighlighter.h"

#include <array>

namespace Tallowin {

/// Scans SQL one line at a time. Words match ignoring case; the range (open block comment or
/// string) is the only state carried from line to line. Owned by its editor or highlighter
/// list; main thread.
class TQeltSynSQLSyn : public TSynCustomHighlighter
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *CommentAttri READ CommentAttri WRITE SetCommentAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *ConditionalCommentAttri READ ConditionalCommentAttri WRITE
                   SetConditionalCommentAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *DataTypeAttri READ DataTypeAttri WRITE SetDataTypeAttri)
    Q_PROPERTY(
        Tallowin::TSynHighlighterAttributes *DefaultPackageAttri READ DefaultPackageAttri WRITE SetDefaultPackageAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *DelimitedIdentifierAttri READ DelimitedIdentifierAttri WRITE
                   SetDelimitedIdentifierAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *ExceptionAttri READ ExceptionAttri WRITE SetExceptionAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *FunctionAttri READ FunctionAttri WRITE SetFunctionAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *IdentifierAttri READ IdentifierAttri WRITE SetIdentifierAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *KeyAttri READ KeyAttri WRITE SetKeyAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *NumberAttri READ NumberAttri WRITE SetNumberAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *PLSQLAttri READ PLSQLAttri WRITE SetPLSQLAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *SpaceAttri READ SpaceAttri WRITE SetSpaceAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *SQLPlusAttri READ SQLPlusAttri WRITE SetSQLPlusAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *StringAttri READ StringAttri WRITE SetStringAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *SymbolAttri READ SymbolAttri WRITE SetSymbolAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *TableNameAttri READ TableNameAttri WRITE SetTableNameAttri)
    Q_PROPERTY(Tallowin::TStringList *TableNames READ TableNames CONSTANT)
    Q_PROPERTY(Tallowin::TStringList *FunctionNames READ FunctionNames CONSTANT)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *VariableAttri READ VariableAttri WRITE SetVariableAttri)
    Q_PROPERTY(Tallowin::TQeltSynSQLSyn::TSQLDialect SQLDialect READ SQLDialect WRITE SetSQLDialect)
public:
    // The three enumerations are stored by name and order: never reorder.
    enum class TtkTokenKind {
        // RebuildKeywordTable reads the word lists in this order and the first kind filed wins, so
        // the order also ranks the lists against each other.
        tkComment,
        tkDatatype,
        tkDefaultPackage,
        tkException,
        tkFunction,
        tkIdentifier,
        tkKey,
        // The end of the line; the one kind without an attribute.
        tkNull,
        tkNumber,
        // Covers control characters and line breaks as well as blanks.
        tkSpace,
        tkPLSQL,
        tkSQLPlus,
        tkString,
        tkSymbol,
        tkTableName,
        // A character that starts no token in the dialect, such as a backslash or anything above
        // 126.
        tkUnknown,
        tkVariable,
        tkConditionalComment,
        // A kind added behind this one gets no words until the loop bound in RebuildKeywordTable
        // is moved.
        tkDelimitedIdentifier
    };
    Q_ENUM(TtkTokenKind)
    enum class TRangeState { rsUnknown, rsComment, rsString, rsConditionalComment };
    Q_ENUM(TRangeState)
    enum class TSQLDialect {
        // The starting dialect, and the only one that allows '-' inside a word.
        sqlStandard,
        sqlInterbase6,
        // Scanned by the same rules as sqlMSSQL2K, but with its own word lookup.
        sqlMSSQL7,
        // The only dialect with backslash escapes in strings, '#' line comments and conditional
        // comments.
        sqlMySQL,
        sqlOracle,
        sqlSybase,
        sqlIngres,
        sqlMSSQL2K,
        sqlPostgres,
        // Allows the most punctuation inside words and is the only dialect where "//" starts a
        // comment.
        sqlNexus,
        // Takes all three quoting styles for names: double quotes, square brackets and backticks.
        sqlSQLite
    };
    Q_ENUM(TSQLDialect)

    Q_INVOKABLE explicit TQeltSynSQLSyn(QObject *parent = nullptr);
    ~TQeltSynSQLSyn() override;

    TSynHighlighterAttributes *CommentAttri() const { return FCommentAttri; }
    void SetCommentAttri(TSynHighlighterAttributes *value) { AssignAttribute(FCommentAttri, value); }
    TSynHighlighterAttributes *ConditionalCommentAttri() const { return FConditionalCommentAttri; }
    void SetConditionalCommentAttri(TSynHighlighterAttributes *value)
    {
        AssignAttribute(FConditionalCommentAttri, value);
    }
    TSynHighlighterAttributes *DataTypeAttri() const { return FDataTypeAttri; }
    void SetDataTypeAttri(TSynHighlighterAttributes *value) { AssignAttribute(FDataTypeAttri, value); }
    TSynHighlighterAttributes *DefaultPackageAttri() const { return FDefaultPackageAttri; }
    void SetDefaultPackageAttri(TSynHighlighterAttributes *value) { AssignAttribute(FDefaultPackageAttri, value); }
    TSynHighlighterAttributes *DelimitedIdentifierAttri() const { return FDelimitedIdentifierAttri; }
    void SetDelimitedIdentifierAttri(TSynHighlighterAttributes *value)
    {
        AssignAttribute(FDelimitedIdentifierAttri, value);
    }
    TSynHighlighterAttributes *ExceptionAttri() const { return FExceptionAttri; }
    void SetExceptionAttri(TSynHighlighterAttributes *value) { AssignAttribute(FExceptionAttri, value); }
    TSynHighlighterAttributes *FunctionAttri() const { return FFunctionAttri; }
    void SetFunctionAttri(TSynHighlighterAttributes *value) { AssignAttribute(FFunctionAttri, value); }
    TSynHighlighterAttributes *IdentifierAttri() const { return FIdentifierAttri; }
    void SetIdentifierAttri(TSynHighlighterAttributes *value) { AssignAttribute(FIdentifierAttri, value); }
    TSynHighlighterAttributes *KeyAttri() const { return FKeyAttri; }
    void SetKeyAttri(TSynHighlighterAttributes *value) { AssignAttribute(FKeyAttri, value); }
    TSynHighlighterAttributes *NumberAttri() const { return FNumberAttri; }
    void SetNumberAttri(TSynHighlighterAttributes *value) { AssignAttribute(FNumberAttri, value); }
    TSynHighlighterAttributes *PLSQLAttri() const { return FPLSQLAttri; }
    void SetPLSQLAttri(TSynHighlighterAttributes *value) { AssignAttribute(FPLSQLAttri, value); }
    TSynHighlighterAttributes *SpaceAttri() const { return FSpaceAttri; }
    void SetSpaceAttri(TSynHighlighterAttributes *value) { AssignAttribute(FSpaceAttri, value); }
    TSynHighlighterAttributes *SQLPlusAttri() const { return FSQLPlusAttri; }
    void SetSQLPlusAttri(TSynHighlighterAttributes *value) { AssignAttribute(FSQLPlusAttri, value); }
    TSynHighlighterAttributes *StringAttri() const { return FStringAttri; }
    void SetStringAttri(TSynHighlighterAttributes *value) { AssignAttribute(FStringAttri, value); }
    TSynHighlighterAttributes *SymbolAttri() const { return FSymbolAttri; }
    void SetSymbolAttri(TSynHighlighterAttributes *value) { AssignAttribute(FSymbolAttri, value); }
    TSynHighlighterAttributes *TableNameAttri() const { return FTableNameAttri; }
    void SetTableNameAttri(TSynHighlighterAttributes *value) { AssignAttribute(FTableNameAttri, value); }
    /// Extra words shown as table names; a change rebuilds the keyword table.
    TStringList *TableNames() const { return FTableNames; }
    // The case of the names does not matter: "Planets" is filed as "planets" and compared with the
    // lowered line.
    void SetTableNames(const QStringList &names) { FTableNames->SetStrings(names); }
    /// Extra words shown as functions; a change rebuilds the keyword table.
    TStringList *FunctionNames() const { return FFunctionNames; }
    // TQeltSynSQLiteSyn passes the shared function list in through here, at construction and again
    // whenever that list changes.
    void SetFunctionNames(const QStringList &names) { FFunctionNames->SetStrings(names); }
    TSynHighlighterAttributes *VariableAttri() const { return FVariableAttri; }
    void SetVariableAttri(TSynHighlighterAttributes *value) { AssignAttribute(FVariableAttri, value); }
    TSQLDialect SQLDialect() const { return FDialect; }
    /// Rebuilds the keyword table only when the dialect changes.
    void SetSQLDialect(TSQLDialect value);

    bool IsIdentChar(QChar ch) const;
    /// Whether the lower-case word is a data type, package, exception, function, keyword or
    /// PL/SQL word of the dialect.
    bool IsKeyword(QStringView word) const;
    /// The kind's comma-separated words for the dialect, lower case; empty without a list.
    QString GetKeyWords(TtkTokenKind kind) const;
    /// How often the keyword table was built (a test hook for its triggers).
    int RebuildCount() const { return FRebuildCount; }

    QString GetLanguageName() const override;
    QString GetFriendlyLanguageName() const override;
    QString SampleSource() const override;
    void Assign(const TSynCustomHighlighter &source) override;

    // Must come before the first Next for a line. It does not set the range, which the caller
    // brings over from the line before.
    void SetLine(QStringView line) override;
    // Call repeatedly until the kind is tkNull; each call replaces the token of the previous one.
    void Next() override;
    // Meaningful as the start of the next line only once this line is scanned to its end, as a
    // later token may still open or close a comment or string.
    int GetRange() const override { return int(FRange); }
    // The value is cast without a check, so pass only what GetRange returned; 2, for example,
    // resumes inside a string.
    void SetRange(int value) override { FRange = TRangeState(value); }
    // Needed before the first line of a text, or a comment left open by the last text scanned
    // would run on into it.
    void ResetRange() override { FRange = TRangeState::rsUnknown; }
    int GetTokenKind() const override { return int(FTokenKind); }
    TtkTokenKind GetTokenID() const { return FTokenKind; }
    TSynHighlighterAttributes *GetTokenAttribute() const override;

private:
    // One filed word. The kind is what the scanner reports when the whole word matches.
    struct TKeyword
    {
        QString Word; // lower case
        TtkTokenKind Kind;
    };
    // Result of hashing a word: Bucket is 0 to 255 and indexes FTable directly, Length is 0 if no
    // word starts at the given place.
    struct TWordRun
    {
        int Bucket;
        qsizetype Length;
    };

    static int CharValue(QChar ch, TSQLDialect dialect);
    // Looks at the current line only. HashWord makes the same test on its own, because it also
    // runs over words that are not part of a line.
    bool IsLineCommentAt(qsizetype i) const { return At(i) == u'-' && At(i + 1) == u'-'; }
    // A template so that the lowered line, a single word and a plain view can be hashed without a
    // copy. The bodies are in the source file, so only code there can use them.
    template <typename TText> TWordRun HashWord(const TText &text, qsizetype start) const;
    // Gives tkIdentifier for a word not in the table; length may be null if the caller does not
    // need it.
    template <typename TText> TtkTokenKind WordKind(const TText &text, qsizetype start, qsizetype *length) const;
    // Hashes under the current dialect, so it is only of use after FDialect has been set.
    void AddKeyword(const QString &word, TtkTokenKind kind);
    void RebuildKeywordTable();

    // The scan methods share one contract: Next has stored FTokenPos, they set FTokenKind and
    // leave FRun just behind the token.
    void ScanToLineEnd(TtkTokenKind kind);
    // Unlike the others it expects FRun behind the opener, or at the point where a carried-over
    // comment goes on, and FRange already set.
    void ScanBlockComment();
    void ScanString();
    // Keeps no range, so an unclosed name ends with its line instead of colouring the following
    // ones.
    void ScanQuoted(QChar close);
    void ScanVariable();
    void ScanWord();

    // The size matches the 0xFF mask in HashWord; change both together. Each chain is ordered from
    // short to long words, which the lookup relies on.
    std::array<std::vector<TKeyword>, 256> FTable;
    TStringList *FTableNames;    // child
    TStringList *FFunctionNames; // child
    // Change it only through SetSQLDialect, as the words in FTable are hashed and split for this
    // dialect.
    TSQLDialect FDialect = TSQLDialect::sqlStandard;
    // What is open at FRun: set when a comment or string starts and put back to rsUnknown when it
    // closes.
    TRangeState FRange = TRangeState::rsUnknown;
    TtkTokenKind FTokenKind = TtkTokenKind::tkNull;
    // Has the same length as the line, so FRun is valid in both.
    QString FLowerLine; // ASCII-lowered copy of the line: words match ignoring case
    // Already 1 after construction, because the constructor builds the table once.
    int FRebuildCount = 0;

    // These pointers have no default value; the constructor body fills them all. A new attribute
    // needs a member here, an AddAttribute call there and a case in GetTokenAttribute.
    TSynHighlighterAttributes *FCommentAttri;
    TSynHighlighterAttributes *FConditionalCommentAttri;
    TSynHighlighterAttributes *FDataTypeAttri;
    TSynHighlighterAttributes *FDefaultPackageAttri;
    TSynHighlighterAttributes *FDelimitedIdentifierAttri;
    TSynHighlighterAttributes *FExceptionAttri;
    TSynHighlighterAttributes *FFunctionAttri;
    TSynHighlighterAttributes *FIdentifierAttri;
    TSynHighlighterAttributes *FKeyAttri;
    TSynHighlighterAttributes *FNumberAttri;
    TSynHighlighterAttributes *FPLSQLAttri;
    TSynHighlighterAttributes *FSpaceAttri;
    TSynHighlighterAttributes *FSQLPlusAttri;
    TSynHighlighterAttributes *FStringAttri;
    TSynHighlighterAttributes *FSymbolAttri;
    TSynHighlighterAttributes *FTableNameAttri;
    TSynHighlighterAttributes *FVariableAttri;
};

} // namespace Tallowin
