// The recursive-descent parser of the SQLite dialect: reads the scanner's symbols and builds the
// statement objects of a script, recording syntax errors in the error list instead of stopping.
#pragma once

#include "sql/TCocoRGrammar.h"
#include "sql/TSQLBase.h"
#include "sql/TSQLiteBaseParserScanner.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>

namespace Tallowin {

class TExpr;
class TSelectStmt;
class TSelectCore;
class TResultColumn;
class TJoinSource;
class TJoinConstraint;
class TSingleSource;
class TOrderingTerm;
class TWithStmt;
class TCte;
class TCteTableName;
class TWindowDefn;
class TRaise;

/// A set of grammar symbols: 192 bits held as twelve 16-bit words.
class TSQLiteSymbolSet
{
public:
    TSQLiteSymbolSet() = default;
    TSQLiteSymbolSet(std::initializer_list<int> symbols)
    {
        for (const int symbol : symbols)
            Include(symbol);
    }

    void Include(int symbol) { FWords[std::size_t(symbol / 16)] |= std::uint16_t(1u << (symbol % 16)); }
    void Include(const TSQLiteSymbolSet &other)
    {
        for (std::size_t i = 0; i < FWords.size(); ++i)
            FWords[i] |= other.FWords[i];
    }
    bool Contains(int symbol) const
    {
        return symbol >= 0 && symbol < 192 && (FWords[std::size_t(symbol / 16)] >> (symbol % 16)) & 1u;
    }

private:
    std::array<std::uint16_t, 12> FWords{};
};

/// The SQLite grammar parser. Execute parses the text written into SourceStream into SQLList;
/// syntax errors are recorded and written as a listing, never raised. Owns its scanner and the
/// statements of the last run (a caller that keeps one takes it out of SQLList). Created once and
/// run any number of times, by one thread at a time.
class TSQLiteBaseParser : public TCocoRGrammar
{
public:
    using TCommentEvent = std::function<void(TSQLiteBaseParser &, TCommentList &)>;

    TSQLiteBaseParser();
    ~TSQLiteBaseParser() override;

    /// The statements of the last run, in script order.
    TSQLStmtList &SQLList() { return FSQLList; }
    const TSQLStmtList &SQLList() const { return FSQLList; }
    TSQLiteBaseParserScanner &GetScanner() const { return static_cast<TSQLiteBaseParserScanner &>(Scanner()); }
    /// Receives the scanner's comment list before it is emptied.
    void SetInternalGrammarComment(TCommentEvent handler) { fInternalGrammarComment = std::move(handler); }

    QString ErrorStr(int errorCode, const QString &data) const override;

    /// How deep expressions and sources may nest before the parse gives up (the stack stays bounded).
    static constexpr int MaxNesting = 2000;
    /// The error number of a text nested deeper than MaxNesting.
    static constexpr int NestingError = 233;

    static constexpr int IdentSymbol() { return SQLiteSym::Ident; }
    static constexpr int BindParamSymbol() { return SQLiteSym::BindParam; }
    static constexpr int PointSymbol() { return SQLiteSym::Point; }
    static constexpr int StringLiteralSymbol() { return SQLiteSym::StringLiteral; }
    static constexpr int NullSymbol() { return SQLiteSym::Null; }
    static constexpr int UnionSymbol() { return SQLiteSym::Union; }
    static constexpr int IntersectSymbol() { return SQLiteSym::Intersect; }
    static constexpr int ExceptSymbol() { return SQLiteSym::Except; }
    static constexpr int StarSymbol() { return SQLiteSym::Star; }
    static constexpr int FromSymbol() { return SQLiteSym::From; }
    static constexpr int EqualSymbol() { return SQLiteSym::Equal; }
    static constexpr int JoinSymbol() { return SQLiteSym::Join; }
    static constexpr int SelectSymbol() { return SQLiteSym::Select; }
    static constexpr int DistinctSymbol() { return SQLiteSym::Distinct; }
    static constexpr int GroupSymbol() { return SQLiteSym::Group; }
    static constexpr int LessGreaterSymbol() { return SQLiteSym::LessGreater; }

protected:
    void Get() override;
    void Parse() override;
    void DoBeforeParse() override;

    // --- Look-ahead predicates; none consumes anything but Accept ---
    int La() const { return fCurrentInputSymbol; }
    bool LaIs(int symbol) const { return fCurrentInputSymbol == symbol; }
    /// The look-ahead's text passes the identifier test and is not a reserved word.
    bool LaIsName() const;
    /// As LaIsName, and the look-ahead is none of the listed words.
    bool LaIsNameOtherThan(const TSQLiteSymbolSet &words) const { return !words.Contains(La()) && LaIsName(); }
    /// The look-ahead is a name and the token after it is "(".
    bool LaIsFunctionCall();
    /// Reads past the look-ahead when it is the symbol, and tells whether it was.
    bool Accept(int symbol)
    {
        if (!LaIs(symbol))
            return false;
        Get();
        return true;
    }

    /// One token read past the look-ahead while peeking.
    struct TPeekToken
    {
        int Symbol = SQLiteSym::EndOfFile;
        bool IsName = false;
    };
    /// Reads count tokens after the look-ahead and restores the reading state (also when an
    /// exception passes).
    void Peek(TPeekToken *tokens, int count);

    // --- Root, statement list and the name rule ---
    void Script();
    void SqlStmtList();
    std::unique_ptr<TSQLStmt> SqlStmt();
    std::unique_ptr<TSQLStmt> SelectOrWith();
    /// Consumes one token, whatever it is, and returns its text; "ident expected" when it is no name.
    QString Name();

    // --- Expressions ---
    /// The binding levels of SQLite's operators, loosest first.
    enum TOperatorLevel {
        NoOperator = -1,
        LevelOr,
        LevelAnd,
        LevelNot,
        LevelEquality,
        LevelComparison,
        LevelBits,
        LevelSum,
        LevelProduct,
        LevelConcat,
        LevelCollate
    };
    std::unique_ptr<TExpr> Expr();
    /// An expression of operators that bind at least as tightly as the level.
    std::unique_ptr<TExpr> ExprFrom(int level);
    /// A literal, name, call, parenthesised or keyword-led expression, without prefix operators.
    void Operand(TExpr &expr);
    /// The level of the operator at the look-ahead; NoOperator when there is none.
    int OperatorLevel();
    void OperatorPart(TExpr &expr, int level);
    void OperandInner(TExpr &expr);
    void FunctionCall(TExpr &expr);
    void FunctionArgs(TExpr &expr);
    void ColumnRef(TExpr &expr);
    void ExprCurrentTime(TExpr &expr);
    void LiteralValue(TExpr &expr);
    QString SignedNumber();
    std::unique_ptr<TRaise> RaiseFunction();
    /// Consumes the look-ahead and adds it as an item of the kind.
    void TakeItem(TSQLList &list, TSQLItemToken kind);
    /// TakeItem when the look-ahead is the symbol; otherwise its "expected" error and no item.
    void ExpectItem(TSQLList &list, int symbol, TSQLItemToken kind);
    /// Appends an expression list separated by "," items.
    void ExprListItems(TSQLList &list);

    // --- Queries ---
    std::unique_ptr<TSelectStmt> SelectStmt();
    QString CompoundOperator();
    std::unique_ptr<TSelectCore> SelectCore();
    std::unique_ptr<TResultColumn> ResultColumn();
    std::unique_ptr<TJoinSource> JoinSource();
    QString JoinOp();
    std::unique_ptr<TJoinConstraint> JoinConstraint();
    std::unique_ptr<TSingleSource> SingleSource();
    std::unique_ptr<TOrderingTerm> OrderingTerm();
    std::unique_ptr<TWithStmt> WithStmt();
    std::unique_ptr<TCte> Cte();
    std::unique_ptr<TCteTableName> CteTableName();
    std::unique_ptr<TWindowDefn> WindowDefn();
    void FrameBound(TWindowDefn &window);
    void FrameLimitExpr(TWindowDefn &window);
    void FrameLimitNoExpr(TWindowDefn &window);
    /// AS name or a bare alias (a name other than the words); true when AS was written.
    bool Alias(const TSQLiteSymbolSet &exclusions, QString &alias);

    /// Symbol sets 0 to 6 (see the constructor).
    std::array<TSQLiteSymbolSet, 7> symSet;
    TCommentEvent fInternalGrammarComment;
    TSQLStmtList FSQLList;
    /// The nesting level whose expression leaves a following COLLATE to its caller (an ordering
    /// term takes it); 0 for none.
    int FCollationStop = 0;

    /// Counts one level of operand or source nesting for its lifetime.
    class TNestingGuard
    {
    public:
        explicit TNestingGuard(TSQLiteBaseParser &parser) : FParser(parser) { ++FParser.FNesting; }
        ~TNestingGuard() { --FParser.FNesting; }
        TNestingGuard(const TNestingGuard &) = delete;
        TNestingGuard &operator=(const TNestingGuard &) = delete;
        /// True when this level is too deep: the error is recorded and the rest of the text skipped.
        bool TooDeep();

    private:
        TSQLiteBaseParser &FParser;
    };
    int FNesting = 0;
    /// The nesting limit was passed in this run: the rest of the text is skipped, no more errors.
    bool FGaveUp = false;

private:
    bool IsNameToken(int symbol, const TSymbolPosition &position) const;
    void HandOverComments();

protected:
    // --- Data-changing, engine-control and schema statements ---
    /// Whether the symbol starts a statement that is not a query (EXPLAIN included).
    static bool StartsOtherStmt(int symbol);
    /// The statement the look-ahead starts when it is not a query; null for any other look-ahead.
    std::unique_ptr<TSQLStmt> OtherStmt();
    /// name ["." name]: with the dot the first name is the schema.
    void QualifiedName(QString &schemaName, QString &objectName);
    /// As QualifiedName, storing the schema as the statement's database name and the name through setName.
    template <typename TStmt, typename TSetName> void QualifiedNameInto(TStmt &statement, TSetName setName)
    {
        QString schemaName;
        QString objectName;
        QualifiedName(schemaName, objectName);
        statement.SetDatabaseName(schemaName);
        (statement.*setName)(objectName);
    }
    /// "(" name {"," name} ")".
    QStringList NameList();
    std::unique_ptr<class TInsertStmt> InsertStmt();
    std::unique_ptr<class TUpsertClause> UpsertClause();
    std::unique_ptr<class TUpdateItem> UpdateItem();
    std::unique_ptr<class TReturningClause> ReturningClause();
    std::unique_ptr<class TReturningTerm> ReturningTerm();
    std::unique_ptr<class TQualifiedTableName> QualifiedTableName();
    std::unique_ptr<class TUpdateStmt> UpdateStmt();
    std::unique_ptr<class TDeleteStmt> DeleteStmt();
    /// [ORDER BY terms] [LIMIT expr [(OFFSET | ",") expr]] of UPDATE and DELETE.
    template <class TStmt> void OrderByAndLimit(TStmt &statement);
    std::unique_ptr<class TExplainStmt> ExplainStmt();
    std::unique_ptr<class TAttachStmt> AttachStmt();
    std::unique_ptr<class TDetachStmt> DetachStmt();
    /// [name] after TRANSACTION: the engine reads it and ignores it.
    QString OptionalTransactionName();
    std::unique_ptr<class TBeginStmt> BeginStmt();
    std::unique_ptr<class TCommitStmt> CommitStmt();
    std::unique_ptr<class TRollbackStmt> RollbackStmt();
    std::unique_ptr<class TSavepointStmt> SavepointStmt();
    std::unique_ptr<class TReleaseStmt> ReleaseStmt();
    std::unique_ptr<class TPragmaStmt> PragmaStmt();
    QString PragmaValue();
    std::unique_ptr<class TReindexStmt> ReindexStmt();
    std::unique_ptr<class TAnalyzeStmt> AnalyzeStmt();
    std::unique_ptr<class TVacuumStmt> VacuumStmt();
    bool IfNotExists();
    std::unique_ptr<TSQLStmt> CreateStmt();
    std::unique_ptr<class TCreateTableStmt> CreateTableStmt();
    void TableOption(class TCreateTableStmt &table);
    std::unique_ptr<class TColumnDef> ColumnDef();
    void TypeName(class TTypeName &typeName);
    void ColumnConstraint(class TColumnDef &column);
    void DefaultValue(class TColumnDef &column);
    void TableConstraint(class TCreateTableStmt &table);
    QString ConflictClause();
    std::unique_ptr<class TForeignKeyClause> ForeignKeyClause();
    struct TForeignKeyRule ForeignKeyRule();
    void DeferrableClause(class TForeignKeyClause &clause);
    std::unique_ptr<class TIndexColumn> IndexedColumn();
    std::unique_ptr<class TCreateIndexStmt> CreateIndexStmt();
    std::unique_ptr<class TCreateViewStmt> CreateViewStmt();
    std::unique_ptr<class TCreateVirtualTableStmt> CreateVirtualTableStmt();
    QStringList ModuleArguments();
    std::unique_ptr<class TCreateTriggerStmt> CreateTriggerStmt();
    std::unique_ptr<class TAlterTableStmt> AlterTableStmt();
    std::unique_ptr<TSQLStmt> DropStmt();
};

} // namespace Tallowin
