/*
 * Builds lists of SQL text for comparing a grammar parser with SQLite. Two random generators write
 * the text top down: a method stands for a grammar rule, draws one of its alternatives and joins
 * the strings of the rules below it. The SELECT generator bounds its recursion with a depth
 * counter its methods share, the operator generator with a depth argument that counts down. The
 * public functions start a fresh generator on each call, so a seed repeats its statements, and
 * GenerateSelectCorpus adds fixed error, agreed and differing cases, each tagged with its group.
 */
#include "SelectCorpusGenerator.h"

#include <random>

namespace Tallowin::Test {

namespace {

// Draws statements from a small SELECT grammar. Depth bounds keep every statement finite; each
// choice names only tables, columns and functions the corpus schema defines.
class TSelectGenerator
{
public:
    // All draws come from this one engine in sequence, so adding, removing or reordering a draw
    // anywhere can change all later text for the same seed.
    explicit TSelectGenerator(unsigned seed) : FRandom(seed) {}

    // About one statement in six starts with a WITH clause. The depth restarts at 0, so the
    // outermost Select runs its core at depth 1.
    QString Statement()
    {
        FDepth = 0;
        return Chance(6) ? With() : Select();
    }

private:
    // Gives 0 to count - 1, as the distribution includes both of its ends; count must be at least
    // 1.
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(FRandom); }
    // True once in oneIn draws on average: Chance(3) holds when Pick(3) gives 0 out of 0, 1 and 2.
    bool Chance(int oneIn) { return Pick(oneIn) == 0; }
    // Taking the array by reference lets N follow the word list, so words can be added without
    // touching a count. The words are read as Latin-1.
    template <std::size_t N> QString OneOf(const char *const (&words)[N])
    {
        return QString::fromLatin1(words[Pick(int(N))]);
    }

    // Draws a plain, quoted or bracketed name without a look at the FROM clause, so "SELECT t3.x
    // FROM t1" can come out: it fits the grammar although the name does not resolve. The corpus is
    // about syntax, not name lookup.
    QString Column()
    {
        static const char *const columns[] = {"a", "b",   "c",     "d",   "x",        "y",
                                              "z", "[a]", "\"b\"", "`c`", "[my col]", "rowid"};
        QString name = OneOf(columns);
        if (Chance(4)) {
            // q is no table of the schema but the alias that SingleSource gives to some tables.
            static const char *const tables[] = {"t1", "t2", "t3", "q", "main.t1"};
            name = OneOf(tables) + u'.' + name;
        }
        return name;
    }

    QString Table()
    {
        static const char *const tables[] = {"t1", "t2", "t3", "v1", "main.t1", "[t2]", "\"t3\"", "temp.tt"};
        return OneOf(tables);
    }

    // Besides true literals the list holds bind parameters, the CURRENT_ keywords and signed
    // numbers, so callers get whatever may stand as a simple value. One string contains a real
    // line break, which a scanner has to carry across lines.
    QString Literal()
    {
        static const char *const literals[] = {"0",
                                               "1",
                                               "42",
                                               "9223372036854775807",
                                               "0x1F",
                                               "0XABCDEF",
                                               "1.5",
                                               ".5",
                                               "1.",
                                               "1e5",
                                               "1.5e-3",
                                               "2E+10",
                                               "'text'",
                                               "'it''s'",
                                               "''",
                                               "'line\nbreak'",
                                               "x'0A1B'",
                                               "X''",
                                               "NULL",
                                               "TRUE",
                                               "FALSE",
                                               "CURRENT_TIME",
                                               "CURRENT_DATE",
                                               "CURRENT_TIMESTAMP",
                                               "?",
                                               "?7",
                                               ":name",
                                               "@p1",
                                               "$v",
                                               "$a::b(x)",
                                               "-1",
                                               "+2.5"};
        return OneOf(literals);
    }

    // Draws a name and then as many arguments as that function takes: one for abs, two for round,
    // three for substr, as in "substr(a, b, 1)". A two-argument function added to the list must
    // also be added to the test below.
    QString Function()
    {
        static const char *const scalar[] = {"abs",    "lower",  "upper", "length", "coalesce",
                                             "ifnull", "substr", "round", "typeof", "hex"};
        const QString name = OneOf(scalar);
        QStringList args{Expr()};
        if (name == u"coalesce" || name == u"ifnull" || name == u"substr" || name == u"round") {
            args.append(Expr());
            if (name == u"substr")
                args.append(Literal());
        }
        return name + u'(' + args.join(QStringLiteral(", ")) + u')';
    }

    // The text may land anywhere an expression can, also in a WHERE clause, where SQLite's grammar
    // takes it even though its later name checks do not.
    QString Aggregate()
    {
        switch (Pick(6)) {
        case 0:
            return QStringLiteral("count(*)");
        case 1:
            return QStringLiteral("count(DISTINCT ") + Column() + u')';
        case 2:
            return QStringLiteral("sum(") + Expr() + QStringLiteral(") FILTER (WHERE ") + Expr() + u')';
        case 3:
            return QStringLiteral("max(") + Column() + u')';
        case 4:
            return QStringLiteral("group_concat(") + Column() + QStringLiteral(", ',')");
        default:
            return QStringLiteral("avg(") + Expr() + u')';
        }
    }

    // Each part is optional, so the result can be a bare "()", which is a valid window. The parts
    // are appended in the order the grammar demands: PARTITION BY, ORDER BY, frame.
    QString Window()
    {
        QStringList parts;
        if (Chance(2))
            parts.append(QStringLiteral("PARTITION BY ") + Column() + (Chance(2) ? u", "_qs + Column() : QString()));
        const bool ordered = Chance(3) != 0;
        if (ordered)
            parts.append(QStringLiteral("ORDER BY ") + OrderingTerm());
        // A frame is drawn only after an ORDER BY, so a window never consists of a frame alone.
        if (ordered && Chance(2)) {
            static const char *const frames[] = {"ROWS UNBOUNDED PRECEDING",
                                                 "ROWS 2 PRECEDING",
                                                 "ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW",
                                                 "ROWS BETWEEN 1 PRECEDING AND 1 FOLLOWING",
                                                 "RANGE BETWEEN CURRENT ROW AND UNBOUNDED FOLLOWING",
                                                 "GROUPS BETWEEN 1 PRECEDING AND CURRENT ROW EXCLUDE TIES",
                                                 "ROWS BETWEEN CURRENT ROW AND 3 FOLLOWING EXCLUDE NO OTHERS",
                                                 "RANGE UNBOUNDED PRECEDING EXCLUDE CURRENT ROW",
                                                 "ROWS CURRENT ROW EXCLUDE GROUP"};
            parts.append(OneOf(frames));
        }
        return u'(' + parts.join(u' ') + u')';
    }

    QString WindowFunction()
    {
        static const char *const functions[] = {"row_number()", "rank()",         "dense_rank()", "ntile(2)", "lag(a)",
                                                "lead(b, 1)",   "first_value(c)", "sum(a)",       "count(*)"};
        const QString call = OneOf(functions);
        // The name win is defined nowhere in this text. Core looks for "OVER win" in the SELECT it
        // has built and adds the matching WINDOW clause, so the two spellings must stay the same.
        if (Chance(4))
            return call + QStringLiteral(" OVER win");
        return call + QStringLiteral(" OVER ") + Window();
    }

    // Writes one operand that needs no brackets around it. Beyond depth 3 it returns a single
    // column or literal, and this is what ends the recursion through Expr, Function and Select.
    QString Primary()
    {
        if (FDepth > 3)
            return Chance(2) ? Column() : Literal();
        ++FDepth;
        QString text;
        // The repeated cases are weights: 5 of the 16 draws give a column and 2 a literal, while
        // each nesting form gets one. More nesting forms would make statements grow quickly.
        switch (Pick(16)) {
        case 0:
        case 1:
        case 2:
            text = Column();
            break;
        case 3:
        case 4:
            text = Literal();
            break;
        case 5:
            text = Function();
            break;
        case 6:
            text = u'(' + Expr() + u')';
            break;
        // Select raises the depth once more, so a subquery uses up two levels: entered at depth 1,
        // its core runs at depth 3.
        case 7:
            text = u'(' + Select() + u')';
            break;
        case 8:
            text = (Chance(2) ? u"NOT EXISTS ("_qs : u"EXISTS ("_qs) + Select() + u')';
            break;
        case 9: {
            static const char *const types[] = {"INTEGER", "TEXT",        "REAL",           "BLOB",
                                                "NUMERIC", "VARCHAR(10)", "DECIMAL(10, 2)", "UNSIGNED BIG INT"};
            text = QStringLiteral("CAST(") + Expr() + QStringLiteral(" AS ") + OneOf(types) + u')';
            break;
        }
        case 10:
            text = QStringLiteral("CASE ") + (Chance(2) ? Column() + u' ' : QString()) + QStringLiteral("WHEN ") +
                   Expr() + QStringLiteral(" THEN ") + Expr() + (Chance(2) ? u" ELSE "_qs + Expr() : QString()) +
                   QStringLiteral(" END");
            break;
        case 11: {
            // Blanks keep a sign before a negative literal from starting a comment.
            static const char *const prefixes[] = {"- ", "+ ", "~ ", "NOT "};
            // The operand is a Primary, not an Expr, so the prefix stands before one operand. It
            // may draw a prefix again, as in "- - a", until the depth limit stops it.
            text = OneOf(prefixes) + Primary();
            break;
        }
        case 12:
            text = u'(' + Expr() + u", "_qs + Expr() + u')';
            break;
        case 13:
            text = QStringLiteral("json_extract(") + Column() + QStringLiteral(", '$.k')");
            break;
        default:
            text = Column();
            break;
        }
        --FDepth;
        return text;
    }

    // Writes a left operand and, in about two of three draws while the depth allows, an operator
    // with its right side. No brackets are added, so the parser's precedence shapes the tree and
    // not the order of the draws: left "a", operator "*" and right "b + c" give "a * b + c", which
    // reads as (a * b) + c.
    QString Expr()
    {
        QString left = Primary();
        // At the depth limit the first test decides alone and Chance is not drawn.
        if (FDepth > 3 || Chance(3))
            return left;
        ++FDepth;
        QString text;
        switch (Pick(16)) {
        case 0: {
            static const char *const ops[] = {"=", "==", "!=", "<>", "<", "<=", ">", ">="};
            text = left + u' ' + OneOf(ops) + u' ' + Expr();
            break;
        }
        case 1: {
            static const char *const ops[] = {"+", "-", "*", "/", "%", "||", "&", "|", "<<", ">>", "->", "->>"};
            text = left + u' ' + OneOf(ops) + u' ' + Expr();
            break;
        }
        case 2:
            text = left + (Chance(2) ? u" AND "_qs : u" OR "_qs) + Expr();
            break;
        case 3:
            text = left + (Chance(2) ? u" LIKE "_qs : u" NOT GLOB "_qs) + Literal() +
                   (Chance(3) ? u" ESCAPE '!'"_qs : QString());
            break;
        case 4:
            // The lower bound is a Primary because that holds no AND outside brackets or CASE ...
            // END, so the next AND is the one that belongs to BETWEEN. The upper bound may be any
            // expression.
            text = left + (Chance(2) ? u" BETWEEN "_qs : u" NOT BETWEEN "_qs) + Primary() + u" AND "_qs + Expr();
            break;
        case 5:
            text = left + u" IN ("_qs + Expr() + u", "_qs + Literal() + u')';
            break;
        case 6:
            text = left + u" NOT IN ("_qs + Select() + u')';
            break;
        case 7:
            // IN takes a table name without brackets, and SQLite also accepts an empty list.
            text = left + (Chance(2) ? u" IN t2"_qs : u" IN ()"_qs);
            break;
        case 8: {
            static const char *const tails[] = {" IS NULL", " IS NOT NULL", " ISNULL", " NOTNULL", " NOT NULL"};
            text = left + OneOf(tails);
            break;
        }
        case 9:
            text = left + (Chance(2) ? u" IS "_qs : u" IS NOT DISTINCT FROM "_qs) + Expr();
            break;
        case 10:
            // Within an ordering term the operand comes back as it is, with no other operator in
            // place of COLLATE.
            text = FInOrderingTerm ? left : left + u" COLLATE NOCASE"_qs;
            break;
        case 11:
            // The window call replaces the left operand, which has been drawn already and is
            // dropped.
            text = WindowFunction();
            break;
        case 12:
            text = left + u" = "_qs + Aggregate();
            break;
        // Draws 13 to 15 land here, so the plain sum is the most frequent operator form.
        default:
            text = left + u" + "_qs + Expr();
            break;
        }
        --FDepth;
        return text;
    }

    // Appends the optional parts in the fixed order COLLATE, direction, NULLS, as in "2 COLLATE
    // BINARY DESC NULLS LAST".
    QString OrderingTerm()
    {
        // Inside an ordering term no expression takes a COLLATE of its own (a listed difference).
        const bool outer = FInOrderingTerm;
        // The flag also holds for windows and subqueries inside the term. Their own ordering terms
        // run through here again, so the former value is put back instead of false; otherwise the
        // rest of the outer term could take a COLLATE.
        FInOrderingTerm = true;
        // In one of three draws the term is the number 1 or 2, which ORDER BY reads as a result
        // column's position. The literal is drawn only to choose between them, 1 if it is a string
        // and 2 if not, and its text is not used.
        QString term = Chance(3) ? Literal().startsWith(u'\'') ? u"1"_qs : u"2"_qs : Expr();
        FInOrderingTerm = outer;
        if (Chance(4) && !term.endsWith(u"NOCASE"))
            term += u" COLLATE BINARY"_qs;
        if (Chance(2))
            term += Chance(2) ? u" ASC"_qs : u" DESC"_qs;
        if (Chance(4))
            term += Chance(2) ? u" NULLS FIRST"_qs : u" NULLS LAST"_qs;
        return term;
    }

    QString ResultColumn()
    {
        switch (Pick(10)) {
        case 0:
            return QStringLiteral("*");
        case 1:
            // The star form takes a table name without a schema, so only the part after the last
            // dot is kept: "main.t1" gives "t1.*", while "[t2]" has no dot and stays whole.
            return Table().section(u'.', -1) + QStringLiteral(".*");
        case 2:
            return Expr() + QStringLiteral(" AS ") + (Chance(2) ? u"alias1"_qs : u"\"Alias Two\""_qs);
        case 3:
            // An alias may follow without AS, also as a string literal.
            return Expr() + (Chance(2) ? u" al"_qs : u" 'quoted'"_qs);
        case 4:
            return Aggregate();
        default:
            return Expr();
        }
    }

    // Falls back to a plain table beyond depth 2, one level sooner than expressions do, so that
    // subqueries and bracketed joins in FROM stay shallow.
    QString SingleSource()
    {
        if (FDepth > 2)
            return Table();
        ++FDepth;
        QString text;
        switch (Pick(10)) {
        case 0:
            text = u'(' + Select() + u')' + (Chance(2) ? u" AS sub"_qs : u" sub2"_qs);
            break;
        case 1:
            text = u'(' + JoinSource() + u')';
            break;
        case 2:
            text = QStringLiteral("json_each('[1,2]')") + (Chance(2) ? u" j"_qs : QString());
            break;
        case 3:
            text = QStringLiteral("main.json_tree('{}') AS jt");
            break;
        case 4:
            // The table is fixed because i1 is an index on t1; with another table SQLite would not
            // find the index.
            text = QStringLiteral("t1 INDEXED BY i1");
            break;
        case 5:
            text = Table() + u" NOT INDEXED"_qs;
            break;
        case 6:
            // This alias is what the qualifier q in Column refers to.
            text = Table() + (Chance(2) ? u" AS q"_qs : u" q"_qs);
            break;
        default:
            text = Table();
            break;
        }
        --FDepth;
        return text;
    }

    // Chains one to three sources from left to right, as Pick(3) gives 0, 1 or 2 joins.
    QString JoinSource()
    {
        QString text = SingleSource();
        const int joins = Pick(3);
        for (int i = 0; i < joins; ++i) {
            static const char *const ops[] = {
                ",",           " JOIN",         " INNER JOIN",        " LEFT JOIN",  " LEFT OUTER JOIN",
                " CROSS JOIN", " NATURAL JOIN", " NATURAL LEFT JOIN", " RIGHT JOIN", " FULL OUTER JOIN"};
            const QString op = OneOf(ops);
            text += op + u' ' + SingleSource();
            // SQLite rejects ON or USING on a NATURAL join, and the comma form is left without
            // them too. The other joins get USING, ON or neither with equal chance: one in three,
            // then half of the remaining two thirds.
            if (op == u"," || op.contains(u"NATURAL"))
                continue;
            if (Chance(3))
                text += QStringLiteral(" USING (a)");
            else if (Chance(2))
                text += QStringLiteral(" ON ") + Expr();
        }
        return text;
    }

    // Writes one arm of a compound SELECT, without ORDER BY or LIMIT, which Select adds after the
    // last arm. About one in ten is a VALUES list.
    QString Core()
    {
        if (Chance(10)) {
            QString text = QStringLiteral("VALUES (") + Literal() + u", "_qs + Expr() + u')';
            // The second row has two values like the first, since all rows of a VALUES list must
            // be equally long.
            if (Chance(2))
                text += QStringLiteral(", (") + Literal() + u", "_qs + Literal() + u')';
            return text;
        }
        QString text = QStringLiteral("SELECT ");
        if (Chance(8))
            text += Chance(2) ? u"DISTINCT "_qs : u"ALL "_qs;
        QStringList columns{ResultColumn()};
        // Each further column has an even chance and the size test stops at four.
        while (Chance(2) && columns.size() < 4)
            columns.append(ResultColumn());
        text += columns.join(QStringLiteral(", "));
        // Chance(6) == 0 holds in five of six draws, so a FROM is the usual case. A bare star
        // needs one, having no columns to stand for otherwise. The list lookup compares whole
        // entries, so "count(*)" does not force a FROM.
        if (Chance(6) == 0 || columns.contains(u"*"_qs))
            text += QStringLiteral(" FROM ") + JoinSource();
        if (Chance(2))
            text += QStringLiteral(" WHERE ") + Expr();
        // HAVING is drawn only together with GROUP BY; the form without it is covered by
        // AgreedValidCases.
        if (Chance(5)) {
            text += QStringLiteral(" GROUP BY ") + Column();
            if (Chance(2))
                text += QStringLiteral(", ") + Expr();
            if (Chance(2))
                text += QStringLiteral(" HAVING ") + Expr();
        }
        // Runs after the columns, FROM, WHERE and HAVING are written, so a use of win in any of
        // them is found, and WINDOW has its place after HAVING. A use inside a subquery matches as
        // well and merely adds a window here that nobody need refer to. One in twelve draws adds
        // the clause without any use.
        if (text.contains(u"OVER win") || Chance(12))
            text += QStringLiteral(" WINDOW win AS ") + Window();
        return text;
    }

    // Joins one or more cores with set operators and then adds ORDER BY and LIMIT for the whole.
    // It has no depth limit of its own: Primary, Expr and SingleSource check the depth before they
    // nest a Select.
    QString Select()
    {
        ++FDepth;
        QString last = Core();
        QString text = last;
        // Core leaves the depth as it found it, so the first test gives the same answer on each
        // round and the one-in-five draw ends the loop. Only the outermost SELECT and shallow
        // subqueries become compounds.
        while (FDepth < 3 && Chance(5)) {
            static const char *const ops[] = {" UNION ", " UNION ALL ", " INTERSECT ", " EXCEPT "};
            // The last arm is kept apart because it alone decides whether ORDER BY and LIMIT may
            // follow: "VALUES (1, 2) UNION SELECT a" may take them, "SELECT a UNION VALUES (1, 2)"
            // may not.
            last = Core();
            text += OneOf(ops) + last;
        }
        // SQLite takes ORDER BY and LIMIT only after a SELECT core, not after VALUES.
        if (last.startsWith(u"VALUES")) {
            // The early return has to lower the depth too, or the rest of the enclosing statement
            // would run one level too deep.
            --FDepth;
            return text;
        }
        if (Chance(3))
            text += QStringLiteral(" ORDER BY ") + OrderingTerm() + (Chance(3) ? u", "_qs + OrderingTerm() : QString());
        if (Chance(4)) {
            text += QStringLiteral(" LIMIT ") + Literal();
            // Both spellings of an offset occur; in the comma form the first number is the offset
            // and the 2 is the limit.
            if (Chance(2))
                text += (Chance(2) ? u" OFFSET "_qs : u", "_qs) + u"2"_qs;
        }
        --FDepth;
        return text;
    }

    // The recursive part ends in a comma and so relies on cte1 always following it. The column
    // list (k, v) matches the two columns cte1 selects. The main SELECT draws its tables from
    // Table, which lists neither cte1 nor cnt, so both are defined but not read.
    QString With()
    {
        QString text = QStringLiteral("WITH ");
        if (Chance(3))
            text += QStringLiteral("RECURSIVE cnt(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM cnt LIMIT 10), ");
        text += QStringLiteral("cte1");
        if (Chance(2))
            text += QStringLiteral("(k, v)");
        text += QStringLiteral(" AS ");
        static const char *const hints[] = {"", "MATERIALIZED ", "NOT MATERIALIZED "};
        text += OneOf(hints);
        text += QStringLiteral("(SELECT a, b FROM t1) ") + Select();
        return text;
    }

    std::mt19937 FRandom;
    // Nesting level of the rule being written. A method that raises it lowers it again before it
    // returns, so callers find it unchanged.
    int FDepth = 0;
    // True while an ordering term is being written; Expr then leaves out COLLATE.
    bool FInOrderingTerm = false;
};

// Statements SQLite rejects as syntax errors, and so must the grammar parser.
const char *const ErrorCases[] = {
    "SELECT",
    "SELECT FROM t1",
    "SELECT a FROM",
    "SELECT a FROM t1 WHERE",
    "SELECT a,, b FROM t1",
    "SELECT a FROM t1 ORDER a",
    "SELECT (a FROM t1",
    "SELECT a) FROM t1",
    "SELECT a FROM t1 JOIN",
    "SELECT a FROM t1 LEFT t2",
    "SELECT a FROM t1 NATURAL CROSS",
    "SELECT a FROM t1 GROUP a",
    "SELECT a FROM t1 LIMIT",
    "SELECT * FROM t1 AS",
    "SELECT CASE END",
    "SELECT CASE a WHEN 1 END",
    "SELECT CAST(a INTEGER)",
    "SELECT a NOT",
    "SELECT a BETWEEN 1",
    "SELECT a IN (1, 2",
    "SELECT count(* FROM t1",
    "SELECT sum(a) OVER (ROWS) FROM t1",
    "SELECT sum(a) OVER (ORDER BY a ROWS BETWEEN 1 PRECEDING) FROM t1",
    "SELECT sum(a) OVER (ORDER BY a ROWS 1 PRECEDING EXCLUDE ALL) FROM t1",
    "SELECT a FROM t1 UNION",
    "SELECT a FROM t1 WINDOW w",
    "SELECT * FROM (1)",
    "SELECT * FROM t1 INDEXED i1",
    "SELECT a FROM t1 WHERE a IS DISTINCT b",
    "SELECT 1e",
    "SELECT 1e+",
    "SELECT 0x",
    "SELECT x'0G'",
    "SELECT 'unterminated",
    "SELECT [unterminated",
    "SELECT a FROM t1 ORDER BY a NULLS",
    "SELECT a FROM t1 ORDER BY a NULLS NONE",
    "WITH SELECT 1",
    "WITH c AS SELECT 1 SELECT * FROM c",
    "WITH c AS (SELECT 1)",
    "VALUES",
    "VALUES ()",
    "VALUES (1",
    "SELECT 1 UNION ALL",
    "SELECT EXISTS SELECT 1",
    "SELECT select FROM t1",
    "SELECT a FROM t1 WHERE a = ",
    "SELECT a FROM from",
    "SELECT ]",
    "SELECT a FROM t1 JOIN t2 USING a",
    "SELECT a FROM t1 JOIN t2 ON",
    "SELECT 1 2",
    "SELECT a.",
    "SELECT t1. * FROM",
};

// Pairs a statement with the rule that explains why the two parsers disagree on it.
struct TDifferenceCase
{
    // Copied into TCorpusStatement::Group, so it must be neither "valid" nor "error", which stand
    // for agreement. Several cases may share a name.
    const char *Group;
    const char *SQL;
};

// Where the grammar parser and SQLite differ by the grammar's own rules. Each group names the rule.
const TDifferenceCase DifferenceCases[] = {
    // The scanner takes single underscores between digits; this SQLite reads them as an unknown token.
    {"digit separators", "SELECT 1_000"},
    {"digit separators", "SELECT 2_5.0_1"},
    {"digit separators", "SELECT 1.5_5e1_0"},
    // A blob literal may hold an odd number of hexadecimal digits.
    {"blob with an odd digit count", "SELECT x'0A1'"},
    {"blob with an odd digit count", "SELECT X'F'"},
    // Every result column may take an alias, also the star forms.
    {"alias after a star", "SELECT * AS everything FROM t1"},
    {"alias after a star", "SELECT t1.* x FROM t1"},
    // A number followed by name characters is a number and a name (an alias here).
    {"number run into a name", "SELECT 12abc"},
    {"number run into a name", "SELECT 1.5e3x FROM t1"},
    // function_args takes ORDER BY, which this SQLite does not know yet.
    {"ORDER BY in function arguments", "SELECT group_concat(a, ',' ORDER BY b) FROM t1"},
    // A frame may end with UNBOUNDED PRECEDING or start with UNBOUNDED FOLLOWING.
    {"unbounded frame bounds", "SELECT sum(a) OVER (ORDER BY a ROWS UNBOUNDED FOLLOWING) FROM t1"},
    {"unbounded frame bounds",
     "SELECT sum(a) OVER (ORDER BY a ROWS BETWEEN CURRENT ROW AND UNBOUNDED PRECEDING) FROM t1"},
    // SQLite takes ORDER BY and LIMIT only after a SELECT core; the grammar after VALUES too.
    {"ORDER BY or LIMIT after VALUES", "VALUES (1), (2) ORDER BY 1"},
    {"ORDER BY or LIMIT after VALUES", "SELECT 1 UNION VALUES (2) LIMIT 1"},
    // A bind parameter's parenthesis may hold blanks; SQLite ends the parameter at the blank.
    {"blank inside a parameter's parenthesis", "SELECT $a::b(x y)"},
};

// Statements the grammar once read otherwise than SQLite and now reads alike: SQLite's operator
// precedence, HAVING without GROUP BY, string aliases, CAST without a type, parameters named by digits.
const char *const AgreedValidCases[] = {
    "SELECT count(*) FROM t1 HAVING count(*) > 1",
    "SELECT max(a) FROM t2 HAVING max(a) IS NULL",
    "SELECT a COLLATE NOCASE = b FROM t1",
    "SELECT * FROM t1 WHERE b COLLATE NOCASE IN ('x')",
    "SELECT a ISNULL = 0 FROM t1",
    "SELECT a NOT NULL = 1 FROM t1",
    "SELECT a BETWEEN 1 * 2 AND 3 FROM t1",
    "SELECT a BETWEEN b || 'x' AND 'z' FROM t1",
    "SELECT a 'it''s' FROM t1",
    "SELECT :1",
    "SELECT @2x",
    "SELECT a FROM t1 ORDER BY lower(a COLLATE NOCASE)",
    "SELECT sum(a) OVER (ORDER BY CAST(b COLLATE NOCASE AS TEXT)) FROM t1",
    "SELECT CAST(a AS) FROM t1",
    "SELECT 1 IN (1, 2) = 1",
    "SELECT b NOT NULL IN (SELECT a FROM t1) FROM t1",
    "SELECT -2 COLLATE NOCASE IS 1",
    "SELECT 1 TRUE",
    "SELECT a FROM t1 ORDER BY a COLLATE NOCASE DESC",
};

// Statements both parsers reject, among them near neighbours of valid ones: "SELECT 1 TRUE" passes
// because SQLite takes TRUE as an alias, while NULL is a reserved word and cannot be one. In the
// case with 'open the unclosed string swallows the semicolon, so no second statement begins.
const char *const AgreedErrorCases[] = {
    "SELECT a DISTINCT FROM b FROM t1",
    "SELECT a NOT TRUE FROM t1",
    "SELECT 1 NULL",
    "SELECT 1 'open; SELECT 2",
    "SELECT 1 [open",
    "SELECT a FROM t1 WHERE a = 1 IS",
};

// Draws expressions over the operators of every binding level, so that each level meets each.
class TOperatorGenerator
{
public:
    explicit TOperatorGenerator(unsigned seed) : FRandom(seed) {}

    // Depth 2 allows two levels of nesting: Expression(2) can hold Expression(1), that one
    // Expression(0), and its atoms are single words.
    QString Statement() { return QStringLiteral("SELECT ") + Expression(2) + QStringLiteral(" FROM t1"); }

private:
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(FRandom); }
    template <std::size_t N> QString OneOf(const char *const (&words)[N])
    {
        return QString::fromLatin1(words[Pick(int(N))]);
    }

    // Writes one operand, either a word or a closed form such as brackets, a call, CASE or CAST
    // with expressions one level lower inside. Three of the nine draws give a word even when
    // nesting is allowed.
    QString Atom(int depth)
    {
        static const char *const atoms[] = {"a",    "b",     "t1.c", "1",  "2.5",   "'x'",         "NULL",
                                            "TRUE", "FALSE", "?",    ":p", "x'00'", "CURRENT_DATE"};
        // The depth can fall below zero: Expression(0) asks for Atom(-1) in its BETWEEN, LIKE and
        // binary steps.
        if (depth <= 0)
            return OneOf(atoms);
        switch (Pick(9)) {
        case 0:
            return u'(' + Expression(depth - 1) + u')';
        case 1:
            return QStringLiteral("abs(") + Expression(depth - 1) + u')';
        case 2:
            return QStringLiteral("coalesce(") + Expression(depth - 1) + QStringLiteral(", ") + Expression(depth - 1) +
                   u')';
        case 3:
            return QStringLiteral("CASE WHEN ") + Expression(depth - 1) + QStringLiteral(" THEN ") +
                   Expression(depth - 1) + QStringLiteral(" ELSE ") + Expression(depth - 1) + QStringLiteral(" END");
        case 4:
            return QStringLiteral("CAST(") + Expression(depth - 1) + QStringLiteral(" AS TEXT)");
        case 5:
            return QStringLiteral("EXISTS (SELECT 1)");
        default:
            return OneOf(atoms);
        }
    }

    // Starts from one atom and extends the text up to three times, in front or behind, without
    // brackets. Operators of different binding strength thus meet directly: "a", then " = b", then
    // " || 'x'" gives "a = b || 'x'", which must read as a = (b || 'x').
    QString Expression(int depth)
    {
        static const char *const binary[] = {" OR ",
                                             " AND ",
                                             " = ",
                                             " == ",
                                             " != ",
                                             " <> ",
                                             " IS ",
                                             " IS NOT ",
                                             " IS DISTINCT FROM ",
                                             " IS NOT DISTINCT FROM ",
                                             " < ",
                                             " <= ",
                                             " > ",
                                             " >= ",
                                             " & ",
                                             " | ",
                                             " << ",
                                             " >> ",
                                             " + ",
                                             " - ",
                                             " * ",
                                             " / ",
                                             " % ",
                                             " || ",
                                             " -> ",
                                             " ->> ",
                                             " LIKE ",
                                             " NOT LIKE ",
                                             " GLOB ",
                                             " NOT GLOB "};
        static const char *const prefixes[] = {"-", "+", "~", "NOT "};
        static const char *const postfixes[] = {" ISNULL",         " NOTNULL",   " NOT NULL",
                                                " COLLATE NOCASE", " IN (1, 2)", " NOT IN (SELECT a FROM t1)",
                                                " IN t1",          " IN ()"};
        QString expression = Atom(depth);
        for (int parts = Pick(4); parts > 0; --parts) {
            switch (Pick(6)) {
            case 0:
                // The prefix goes before the whole text so far but binds only as far as its
                // precedence reaches: "-" before "a + b" gives "-a + b", a sum, while "NOT "
                // before "a = b" negates the comparison.
                expression = OneOf(prefixes) + expression;
                break;
            case 1:
                expression += OneOf(postfixes);
                break;
            case 2:
                expression += (Pick(2) ? QStringLiteral(" BETWEEN ") : QStringLiteral(" NOT BETWEEN ")) +
                              Atom(depth - 1) + (Pick(2) ? QStringLiteral(" + 1") : QString()) +
                              QStringLiteral(" AND ") + Atom(depth - 1);
                break;
            case 3:
                expression += QStringLiteral(" LIKE ") + Atom(depth - 1) + QStringLiteral(" ESCAPE '!'");
                break;
            // Two of the six draws land here, so a binary operator is twice as likely as any other
            // step.
            default:
                expression += OneOf(binary) + Atom(depth - 1);
                break;
            }
        }
        return expression;
    }

    std::mt19937 FRandom;
};

} // namespace

// The statements must run in list order, as the index and the view need t1 to exist. The tables
// share the same column names, and v1 takes them over from t1, so the names Column draws do not
// depend on the table; tt is temporary and is reached as temp.tt.
QStringList SelectCorpusSchema()
{
    return {QStringLiteral("CREATE TABLE t1(a INTEGER, b TEXT, c REAL, d, x, y, z, [my col])"),
            QStringLiteral("CREATE TABLE t2(a, b, c, d, x, y, z, [my col])"),
            QStringLiteral("CREATE TABLE t3(a, b, c, d, x, y, z, [my col])"),
            QStringLiteral("CREATE INDEX i1 ON t1(a)"),
            QStringLiteral("CREATE VIEW v1 AS SELECT * FROM t1"),
            QStringLiteral("CREATE TEMP TABLE tt(a, b, c, d, x, y, z, [my col])")};
}

// Puts the generated statements first, then the error, agreed valid, agreed error and difference
// cases. The fixed valid cases come on top of validCount: 10 gives 29 statements in the group
// "valid". With 0 only the fixed cases remain; a negative count must not be passed, since it is
// converted to an unsigned size.
std::vector<TCorpusStatement> GenerateSelectCorpus(int validCount, unsigned seed)
{
    std::vector<TCorpusStatement> corpus;
    corpus.reserve(std::size_t(validCount) + std::size(ErrorCases) + std::size(AgreedValidCases) +
                   std::size(AgreedErrorCases) + std::size(DifferenceCases));
    TSelectGenerator generator(seed);
    for (int i = 0; i < validCount; ++i)
        corpus.push_back({generator.Statement(), QStringLiteral("valid")});
    for (const char *sql : ErrorCases)
        corpus.push_back({QString::fromUtf8(sql), QStringLiteral("error")});
    for (const char *sql : AgreedValidCases)
        corpus.push_back({QString::fromUtf8(sql), QStringLiteral("valid")});
    for (const char *sql : AgreedErrorCases)
        corpus.push_back({QString::fromUtf8(sql), QStringLiteral("error")});
    // The group here is the name of the rule, which sets these cases apart from the two agreed
    // groups.
    for (const TDifferenceCase &difference : DifferenceCases)
        corpus.push_back({QString::fromUtf8(difference.SQL), QString::fromUtf8(difference.Group)});
    return corpus;
}

// Returns plain text without groups, because the generator does not know whether a statement is
// valid. A larger count with the same seed keeps the earlier statements and adds to them; repeated
// statements are not removed.
QStringList GenerateOperatorCorpus(int count, unsigned seed)
{
    TOperatorGenerator generator(seed);
    QStringList corpus;
    corpus.reserve(count);
    for (int i = 0; i < count; ++i)
        corpus.append(generator.Statement());
    return corpus;
}

} // namespace Tallowin::Test
