/*
 * Builds a corpus of labelled SQL statements for comparing a grammar parser with SQLite. A seeded
 * generator writes valid statements of many kinds by joining random clauses, with whole queries
 * taken from the SELECT corpus. Fixed lists add further valid statements, statements that must be
 * syntax errors, and statements on which the parser and SQLite differ. GenerateStatementCorpus()
 * puts all of them into one vector, where the group text tells a reader what to expect: "valid",
 * "error" or the name of a difference. StatementCorpusSchema() supplies the tables that the
 * statements refer to.
 */
#include "StatementCorpusGenerator.h"

#include <random>

namespace Tallowin::Test {

namespace {

// Draws statements of every kind but the plain query. Sub-queries come from the query corpus;
// conditions and values from a small expression grammar of its own. Every choice names only
// tables and columns of the corpus schema, so that what SQLite reports is about syntax.
class TStatementGenerator
{
public:
    // Collects the queries once, so that later calls only pick from a list. The same seed drives
    // the query corpus and this generator. Both lists must end up with at least one entry, because
    // Query() and Insert() pick from them without a check.
    explicit TStatementGenerator(unsigned seed) : FRandom(seed)
    {
        for (const TCorpusStatement &statement : GenerateSelectCorpus(400, seed)) {
            // Queries of the other groups are left out: embedded in a view or a condition, they
            // would spoil a statement that is labelled "valid".
            if (statement.Group != u"valid")
                continue;
            FQueries.append(statement.SQL);
            // Queries that INSERT takes directly (a leading WITH or VALUES is tested elsewhere).
            if (!statement.SQL.startsWith(u"WITH") && !statement.SQL.startsWith(u"VALUES"))
                FPlainQueries.append(statement.SQL);
        }
    }

    // Draws one statement kind; INSERT and CREATE TABLE own two numbers each and so come up twice
    // as often as the others. EXPLAIN is number 16, which Pick(16) cannot return, so passing false
    // rules it out.
    QString Statement(bool allowExplain = true)
    {
        switch (Pick(allowExplain ? 17 : 16)) {
        case 0:
        case 1:
            return Insert();
        case 2:
            return Update();
        case 3:
            return Delete();
        case 4:
        case 5:
            return CreateTable();
        case 6:
            return CreateIndex();
        case 7:
            return CreateView();
        case 8:
            return CreateTrigger();
        case 9:
            return CreateVirtualTable();
        case 10:
            return Alter();
        case 11:
            return Drop();
        case 12:
            return AttachOrDetach();
        case 13:
            return Transaction();
        case 14:
            return Pragma();
        case 15:
            return Maintenance();
        default:
            return Explain();
        }
    }

private:
    // Returns 0 to count - 1. The count must be at least 1, as the distribution needs a lower
    // bound that is not above the upper one.
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(FRandom); }
    // True once in oneIn draws on average: Chance(4) holds for one of the four numbers Pick(4) can
    // give.
    bool Chance(int oneIn) { return Pick(oneIn) == 0; }
    // Takes the array by reference so that its length N is known at compile time and the lists can
    // grow without a count to update. A word listed twice is drawn twice as often, which several
    // lists use to favour the empty choice.
    template <std::size_t N> QString OneOf(const char *const (&words)[N])
    {
        return QString::fromLatin1(words[Pick(int(N))]);
    }
    QString Query() { return FQueries.at(Pick(int(FQueries.size()))); }

    QString Column()
    {
        // The names cover bare words and the three quoting styles for identifiers: brackets,
        // double quotes and backquotes, one of them with a space inside.
        static const char *const columns[] = {"a", "b", "c", "d", "x", "[y]", "\"z\"", "`a`", "[my col]"};
        return OneOf(columns);
    }

    QString Literal()
    {
        // Besides numbers, strings and blobs this includes the bind parameter forms ?, :p, @q and
        // $v, so the text is also used in places where a parameter may stand.
        static const char *const literals[] = {
            "0",       "1", "42", "-7", "2.5", "'text'", "'it''s'",          "NULL", "TRUE", "FALSE",
            "x'0A1B'", "?", ":p", "@q", "$v",  "1e3",    "CURRENT_TIMESTAMP"};
        return OneOf(literals);
    }

    // Builds a random expression by calling itself with a greater depth. From Expr(0) the calls go
    // down to depth 3, where the guard returns a bare column or literal, so the text stays
    // bounded. Sub-queries are finished texts from the corpus and add no recursion.
    QString Expr(int depth = 0)
    {
        if (depth > 2)
            return Chance(2) ? Column() : Literal();
        switch (Pick(12)) {
        case 0:
        case 1:
            return Column();
        case 2:
            return Literal();
        case 3: {
            // The left side is an operand: after IN, BETWEEN or IS NULL no operator may follow (a
            // difference the query corpus lists).
            static const char *const ops[] = {"=", "<>", "<", ">=", "+", "-", "*", "||", "AND", "OR"};
            // Only the left side needs the restricted form. The right side may be any expression,
            // because within this case no further operator follows it.
            return Operand(depth + 1) + u' ' + OneOf(ops) + u' ' + Expr(depth + 1);
        }
        case 4: {
            static const char *const functions[] = {"lower", "upper", "abs", "length", "typeof"};
            return OneOf(functions) + u'(' + Expr(depth + 1) + u')';
        }
        case 5:
            return QStringLiteral("coalesce(") + Expr(depth + 1) + u", "_qs + Literal() + u')';
        case 6:
            return u'(' + Expr(depth + 1) + u')';
        case 7:
            // The parentheses belong to the IN list here; the query text from the corpus has to
            // come without a closing semicolon to fit between them.
            return Column() + (Chance(2) ? u" IN ("_qs : u" NOT IN ("_qs) + Query() + u')';
        case 8:
            return QStringLiteral("EXISTS (") + Query() + u')';
        case 9:
            return QStringLiteral("CASE WHEN ") + Expr(depth + 1) + u" THEN "_qs + Literal() + u" ELSE "_qs +
                   Expr(depth + 1) + u" END"_qs;
        case 10:
            return Column() + u" BETWEEN "_qs + Literal() + u" AND "_qs + Literal();
        default:
            return Column() + (Chance(2) ? u" IS NULL"_qs : u" IS NOT NULL"_qs);
        }
    }

    // Returns an expression that is closed in itself: a name, a literal, a call or a parenthesised
    // text. Any operator can follow it without changing how it is read, which is what the left
    // side in Expr() needs.
    QString Operand(int depth)
    {
        switch (Pick(4)) {
        case 0:
            return Column();
        case 1:
            return Literal();
        case 2:
            return QStringLiteral("lower(") + Expr(depth + 1) + u')';
        default:
            return u'(' + Expr(depth + 1) + u')';
        }
    }

    // A condition without sub-queries (CHECK, partial indexes, generated columns).
    QString SimpleExpr()
    {
        // The texts also contain no bind parameters, which SQLite refuses in CHECK constraints and
        // index conditions just as it refuses sub-queries there. That is why Literal() is not used
        // here.
        switch (Pick(5)) {
        case 0:
            return Column() + u" > 0"_qs;
        case 1:
            return QStringLiteral("length(") + Column() + u") < 10"_qs;
        case 2:
            return Column() + u" IS NOT NULL AND "_qs + Column() + u" <> ''"_qs;
        case 3:
            return Column() + u" IN (1, 2, 3)"_qs;
        default:
            return Column() + u" + 1"_qs;
        }
    }

    // Mixes plain, quoted and schema-qualified names. Trigger bodies do not use it for INSERT,
    // UPDATE or DELETE, because SQLite accepts no qualified target there.
    QString TableName()
    {
        static const char *const tables[] = {"t1", "t2", "main.t1", "[t2]", "\"t3\"", "temp.tt"};
        return OneOf(tables);
    }

    QString ConflictClause()
    {
        static const char *const words[] = {"ROLLBACK", "ABORT", "FAIL", "IGNORE", "REPLACE"};
        return u" ON CONFLICT "_qs + OneOf(words);
    }

    // Writes one to three result terms. The index becomes part of the alias, so r0, r1 and r2
    // cannot clash, and the third form leaves out AS to cover the alias that follows an expression
    // directly.
    QString Returning()
    {
        QStringList terms;
        const int count = 1 + Pick(3);
        for (int i = 0; i < count; ++i) {
            switch (Pick(4)) {
            case 0:
                terms.append(QStringLiteral("*"));
                break;
            case 1:
                terms.append(Column() + u" AS r"_qs + QString::number(i));
                break;
            case 2:
                terms.append(Column() + u" + 1 r"_qs + QString::number(i));
                break;
            default:
                terms.append(Expr(1));
                break;
            }
        }
        return u" RETURNING "_qs + terms.join(u", "_qs);
    }

    QString UpdateItems()
    {
        QStringList items;
        const int count = 1 + Pick(3);
        for (int i = 0; i < count; ++i) {
            // One item in four assigns to a column list. Its right side must have as many values
            // as the left has names, hence exactly one literal and one expression for (b, c).
            if (Chance(4))
                items.append(QStringLiteral("(b, c) = (") + Literal() + u", "_qs + Expr(1) + u')');
            else
                items.append(Column() + u" = "_qs + Expr());
        }
        return items.join(u", "_qs);
    }

    // Writes one or two ON CONFLICT clauses. SQLite lets only the last one leave out its conflict
    // target; the opposite case is among the differences at the end of the file.
    QString Upserts()
    {
        QString text;
        const int count = 1 + Pick(2);
        for (int i = 0; i < count; ++i) {
            const bool last = i == count - 1;
            text += QStringLiteral(" ON CONFLICT");
            // For any clause but the last, the first test already holds and the target is always
            // written. With two clauses, the first has a target and the second has one half of the
            // time. The WHERE inside this block belongs to the target, so it cannot appear without
            // one.
            if (!last || Chance(2)) {
                text += QStringLiteral(" (a") + (Chance(3) ? u" COLLATE NOCASE, b"_qs : QString()) + u')';
                if (Chance(3))
                    text += u" WHERE "_qs + SimpleExpr();
            }
            if (Chance(3)) {
                text += QStringLiteral(" DO NOTHING");
            } else {
                text += QStringLiteral(" DO UPDATE SET b = excluded.b");
                if (Chance(2))
                    text += u", c = "_qs + Expr(1);
                if (Chance(2))
                    text += u" WHERE "_qs + Expr(1);
            }
        }
        return text;
    }

    // Assembles an INSERT or REPLACE in the fixed clause order: target, alias, column list,
    // source, upsert, RETURNING. The source decides what may follow, so two of the sources skip
    // parts of that order.
    QString Insert()
    {
        QString text;
        switch (Pick(4)) {
        case 0:
            text = QStringLiteral("REPLACE");
            break;
        case 1: {
            static const char *const kinds[] = {"INSERT OR ROLLBACK", "INSERT OR ABORT", "INSERT OR FAIL",
                                                "INSERT OR IGNORE", "insert or replace"};
            text = OneOf(kinds);
            break;
        }
        default:
            text = QStringLiteral("INSERT");
            break;
        }
        text += u" INTO "_qs + TableName();
        if (Chance(5))
            text += QStringLiteral(" AS n");
        const int source = Pick(6);
        // DEFAULT VALUES takes neither a column list nor an upsert clause in SQLite, so both stay
        // inside the other branch; RETURNING may still follow.
        if (source == 0) {
            text += QStringLiteral(" DEFAULT VALUES");
        } else {
            if (Chance(2))
                text += QStringLiteral(" (a, b, c)");
            if (source <= 2) {
                // Each row has three values. That matches the optional column list (a, b, c), and
                // the second row must have the same width as the first.
                text += QStringLiteral(" VALUES (") + Literal() + u", "_qs + Expr() + u", "_qs + Literal() + u')';
                if (Chance(2))
                    text += QStringLiteral(", (1, 2, ") + Expr() + u')';
            } else if (source == 3) {
                // Nothing follows a query here: its FROM source would take an ON or RETURNING.
                return text + u' ' + FPlainQueries.at(Pick(int(FPlainQueries.size())));
            } else {
                // The WHERE is needed: directly after "FROM t2", SQLite would read the ON of a
                // following upsert as a join constraint.
                text += QStringLiteral(" SELECT a, b, c FROM t2 WHERE ") + Expr();
            }
            if (Chance(2))
                text += Upserts();
        }
        if (Chance(3))
            text += Returning();
        return text;
    }

    // Builds the target of UPDATE and DELETE. The two index hints exclude each other: INDEXED BY
    // comes up in 1/6 of the cases and NOT INDEXED in 1/6 of the remaining 5/6, that is 5/36.
    QString QualifiedTable()
    {
        QString text = TableName();
        if (Chance(4))
            text += QStringLiteral(" AS q");
        if (Chance(6))
            text += QStringLiteral(" INDEXED BY i1");
        else if (Chance(6))
            text += QStringLiteral(" NOT INDEXED");
        return text;
    }

    // ORDER BY is written only together with LIMIT, as SQLite rejects it alone on an UPDATE or
    // DELETE. The engine reads either clause on these statements only when it is built with
    // SQLITE_ENABLE_UPDATE_DELETE_LIMIT.
    QString OrderAndLimit()
    {
        QString text;
        if (Chance(3)) {
            if (Chance(2))
                text += QStringLiteral(" ORDER BY a") + (Chance(2) ? u" DESC"_qs : QString());
            text += QStringLiteral(" LIMIT ") + (Chance(2) ? u"10"_qs : u"?"_qs);
            if (Chance(2))
                text += Chance(2) ? u" OFFSET 5"_qs : u", 5"_qs;
        }
        return text;
    }

    // The clauses must come in this order: SET, FROM, WHERE, RETURNING and only then ORDER BY with
    // LIMIT, because SQLite's grammar reads RETURNING as part of the WHERE position. Delete()
    // follows the same order.
    QString Update()
    {
        static const char *const kinds[] = {"UPDATE", "UPDATE", "UPDATE OR REPLACE", "UPDATE OR IGNORE",
                                            "update or abort"};
        QString text = OneOf(kinds) + u' ' + QualifiedTable() + u" SET "_qs + UpdateItems();
        if (Chance(4))
            text += QStringLiteral(" FROM t2") + (Chance(2) ? u" JOIN t3 USING (a)"_qs : QString());
        if (Chance(2))
            text += u" WHERE "_qs + Expr();
        if (Chance(4))
            text += Returning();
        return text + OrderAndLimit();
    }

    QString Delete()
    {
        QString text = u"DELETE FROM "_qs + QualifiedTable();
        if (Chance(3) != 0)
            text += u" WHERE "_qs + Expr();
        if (Chance(4))
            text += Returning();
        return text + OrderAndLimit();
    }

    // Adds up to two rules after the table, each either a MATCH or an ON clause, and then at most
    // one deferral. Two of the six deferral entries are empty, so a third of the clauses have
    // none. The table u that it names comes from StatementCorpusSchema().
    QString ForeignKeyClause()
    {
        QString text = QStringLiteral(" REFERENCES u") + (Chance(2) ? u"(id)"_qs : QString());
        const int rules = Pick(3);
        for (int i = 0; i < rules; ++i) {
            static const char *const actions[] = {"SET NULL", "SET DEFAULT", "CASCADE", "RESTRICT", "NO ACTION"};
            if (Chance(5))
                text += QStringLiteral(" MATCH SIMPLE");
            else
                text += (Chance(2) ? u" ON DELETE "_qs : u" ON UPDATE "_qs) + OneOf(actions);
        }
        static const char *const deferrals[] = {"",
                                                "",
                                                " DEFERRABLE",
                                                " DEFERRABLE INITIALLY DEFERRED",
                                                " NOT DEFERRABLE INITIALLY IMMEDIATE",
                                                " NOT DEFERRABLE"};
        return text + OneOf(deferrals);
    }

    // Returns one constraint with its leading space, sometimes with a name in front. The flag is
    // shared by all columns of a table and is raised when a PRIMARY KEY is written.
    QString ColumnConstraint(bool &primaryKeyTaken)
    {
        QString text = Chance(6) ? u" CONSTRAINT k"_qs + QString::number(Pick(9)) : QString();
        switch (Pick(11)) {
        case 0:
            // A second primary key would make SQLite reject the table, so NOT NULL is written in
            // its place. A constraint name drawn before stays valid in front of it.
            if (primaryKeyTaken)
                return text + QStringLiteral(" NOT NULL");
            primaryKeyTaken = true;
            // The order is fixed by the grammar: sort direction, conflict clause, then
            // AUTOINCREMENT.
            return text + QStringLiteral(" PRIMARY KEY") + (Chance(3) ? u" DESC"_qs : QString()) +
                   (Chance(3) ? ConflictClause() : QString()) + (Chance(3) ? u" AUTOINCREMENT"_qs : QString());
        case 1:
            return text + QStringLiteral(" NOT NULL") + (Chance(3) ? ConflictClause() : QString());
        case 2:
            return text + QStringLiteral(" NULL");
        case 3:
            return text + QStringLiteral(" UNIQUE") + (Chance(3) ? ConflictClause() : QString());
        case 4:
            return text + u" CHECK ("_qs + SimpleExpr() + u')';
        case 5: {
            // Covers each form a default may take: signed numbers, strings, blobs, keywords,
            // expressions in parentheses, and a bare or double-quoted word.
            static const char *const defaults[] = {
                "0",     "-1",      "+2.5",         "'x'",  "NULL",      "TRUE", "FALSE", "CURRENT_TIMESTAMP",
                "x'00'", "(1 + 2)", "(lower('A'))", "word", "\"quoted\""};
            return text + u" DEFAULT "_qs + OneOf(defaults);
        }
        case 6:
            return text + QStringLiteral(" COLLATE NOCASE");
        case 7:
            return text + ForeignKeyClause();
        case 8: {
            static const char *const storage[] = {"", " STORED", " VIRTUAL"};
            return text + (Chance(2) ? u" GENERATED ALWAYS AS ("_qs : u" AS ("_qs) + SimpleExpr() + u')' +
                   OneOf(storage);
        }
        default:
            return text + QStringLiteral(" NOT NULL DEFAULT 0");
        }
    }

    // Writes "col" with the index, an optional type and up to two constraints. The numbered name
    // keeps columns distinct and lets table constraints refer to col0.
    QString ColumnDef(int index, bool &primaryKeyTaken)
    {
        static const char *const types[] = {"",
                                            "INTEGER",
                                            "TEXT",
                                            "REAL",
                                            "BLOB",
                                            "NUMERIC",
                                            "VARCHAR(20)",
                                            "DECIMAL(10, 2)",
                                            "UNSIGNED BIG INT",
                                            "DOUBLE PRECISION",
                                            "NVARCHAR(+5)",
                                            "ANY",
                                            "INT"};
        QString text = u"col"_qs + QString::number(index);
        const QString type = OneOf(types);
        if (!type.isEmpty())
            text += u' ' + type;
        const int constraints = Pick(3);
        for (int i = 0; i < constraints; ++i) {
            const QString constraint = ColumnConstraint(primaryKeyTaken);
            text += constraint;
            // A generated column's storage word is any name to SQLite: nothing follows it here.
            if (constraint.contains(u"AS ("_qs))
                break;
        }
        return text;
    }

    // Writes a constraint on col0, which exists in each generated table because CreateTable()
    // writes at least one column. PRIMARY KEY has the highest number, so a draw from three instead
    // of four leaves it out once the table has a key.
    QString TableConstraint(bool primaryKeyTaken)
    {
        QString text = Chance(4) ? u"CONSTRAINT tc"_qs + QString::number(Pick(9)) + u' ' : QString();
        switch (Pick(primaryKeyTaken ? 3 : 4)) {
        case 0:
            return text + QStringLiteral("UNIQUE (col0") + (Chance(2) ? u" COLLATE NOCASE DESC, col1"_qs : QString()) +
                   u')' + (Chance(3) ? ConflictClause() : QString());
        case 1:
            return text + u"CHECK ("_qs + SimpleExpr() + u')' + (Chance(4) ? ConflictClause() : QString());
        case 2:
            return text + QStringLiteral("FOREIGN KEY (col0") + (Chance(2) ? u", col1"_qs : QString()) + u')' +
                   ForeignKeyClause();
        default:
            return text + QStringLiteral("PRIMARY KEY (col0") + (Chance(2) ? u" ASC, col1"_qs : QString()) + u')' +
                   (Chance(3) ? ConflictClause() : QString());
        }
    }

    // Writes either CREATE TABLE AS with a query or a column list with constraints and options.
    // The first form returns early, since neither a column list nor table options can go with AS.
    QString CreateTable()
    {
        QString text = QStringLiteral("CREATE ");
        static const char *const temps[] = {"", "", "TEMP ", "TEMPORARY "};
        text += OneOf(temps) + u"TABLE "_qs + (Chance(4) ? u"IF NOT EXISTS "_qs : QString());
        text += Chance(4) ? u"main.nt"_qs : u"nt"_qs;
        text += QString::number(Pick(100));
        if (Chance(8))
            return text + u" AS "_qs + Query();
        bool primaryKeyTaken = false;
        QStringList parts;
        const int columns = 1 + Pick(4);
        for (int i = 0; i < columns; ++i)
            parts.append(ColumnDef(i, primaryKeyTaken));
        text += u" ("_qs + parts.join(u", "_qs);
        const int constraints = Pick(3);
        for (int i = 0; i < constraints; ++i) {
            // Table constraints need no comma between them.
            text += (i > 0 && Chance(3) ? u" "_qs : u", "_qs) + TableConstraint(primaryKeyTaken);
            // TableConstraint() gets the flag by value and cannot report a key it has written. The
            // flag is therefore raised after the first constraint whatever it was, so only that
            // one can be a PRIMARY KEY.
            primaryKeyTaken = true;
        }
        text += u')';
        // Table options are a list with commas, so the two can be combined in either order. Three
        // of the seven entries are empty.
        static const char *const options[] = {
            "", "", "", " STRICT", " WITHOUT ROWID", " STRICT, WITHOUT ROWID", " WITHOUT ROWID, STRICT"};
        return text + OneOf(options);
    }

    // Covers a collation, a direction, a function call and an expression next to the bare column,
    // as SQLite allows each of them in an index.
    QString IndexedColumn()
    {
        switch (Pick(5)) {
        case 0:
            return QStringLiteral("a COLLATE NOCASE");
        case 1:
            return QStringLiteral("b DESC");
        case 2:
            return QStringLiteral("lower(c)");
        case 3:
            return QStringLiteral("a + b ASC");
        default:
            return Column();
        }
    }

    // The schema name goes in front of the index name; SQLite takes no schema for the table after
    // ON, so t1 stays unqualified.
    QString CreateIndex()
    {
        QString text = QStringLiteral("CREATE ") + (Chance(3) ? u"UNIQUE "_qs : QString()) + u"INDEX "_qs +
                       (Chance(4) ? u"IF NOT EXISTS "_qs : QString()) + (Chance(4) ? u"main."_qs : QString()) +
                       u"ix"_qs + QString::number(Pick(100)) + u" ON t1 ("_qs + IndexedColumn();
        if (Chance(2))
            text += u", "_qs + IndexedColumn();
        text += u')';
        if (Chance(3))
            text += u" WHERE "_qs + SimpleExpr();
        return text;
    }

    QString CreateView()
    {
        static const char *const temps[] = {"", "", "TEMP ", "TEMPORARY "};
        QString text = u"CREATE "_qs + OneOf(temps) + u"VIEW "_qs + (Chance(4) ? u"IF NOT EXISTS "_qs : QString()) +
                       u"nv"_qs + QString::number(Pick(100));
        // The two names are not matched to the number of columns in the query. That is no syntax
        // error, and SQLite compares the numbers when the view is used.
        if (Chance(4))
            text += QStringLiteral(" (k1, k2)");
        return text + u" AS "_qs + Query();
    }

    // Returns one body statement without its semicolon, which CreateTrigger() adds. The changing
    // statements name plain t2 or t3, since SQLite allows no schema name on their target inside a
    // trigger. RAISE is used only here because it is valid only in a trigger.
    QString TriggerStatement()
    {
        switch (Pick(6)) {
        case 0:
            return QStringLiteral("INSERT INTO t2 (a, b) VALUES (NEW.a, ") + Literal() + u')';
        case 1:
            return QStringLiteral("UPDATE t2 SET b = OLD.b WHERE a = NEW.a");
        case 2:
            return u"DELETE FROM t3 WHERE "_qs + Expr();
        case 3:
            return QStringLiteral("SELECT RAISE(ABORT, 'not allowed') WHERE NEW.a < 0");
        case 4:
            return QStringLiteral("SELECT RAISE(IGNORE)");
        default:
            return Query();
        }
    }

    // Joins name, time, event, table and the optional FOR EACH ROW and WHEN in the order the
    // grammar demands. An empty time is allowed and means BEFORE to SQLite.
    QString CreateTrigger()
    {
        static const char *const temps[] = {"", "", "TEMP ", "TEMPORARY "};
        static const char *const times[] = {"", "BEFORE ", "AFTER ", "INSTEAD OF "};
        static const char *const events[] = {"DELETE", "INSERT", "UPDATE", "UPDATE OF a, b"};
        QString text = u"CREATE "_qs + OneOf(temps) + u"TRIGGER "_qs + (Chance(4) ? u"IF NOT EXISTS "_qs : QString()) +
                       u"tr"_qs + QString::number(Pick(100)) + u' ' + OneOf(times) + OneOf(events) +
                       (Chance(3) ? u" ON v1"_qs : u" ON t1"_qs);
        if (Chance(2))
            text += QStringLiteral(" FOR EACH ROW");
        if (Chance(3))
            text += u" WHEN "_qs + Expr();
        text += QStringLiteral(" BEGIN ");
        const int statements = 1 + Pick(3);
        // Each statement needs its own semicolon, also the last one before END. With one statement
        // the body reads "BEGIN SELECT RAISE(IGNORE); END".
        for (int i = 0; i < statements; ++i)
            text += TriggerStatement() + u"; "_qs;
        return text + u"END"_qs;
    }

    // SQLite's parser hands module arguments on as raw text, so the list tries what a parser could
    // stumble over: nested parentheses, quoted values, options with "=", an empty list and no list
    // at all.
    QString CreateVirtualTable()
    {
        static const char *const modules[] = {"fts5(a, b, tokenize = 'porter ascii')",
                                              "fts5(body, content='', prefix='2 3')",
                                              "rtree(id, minx, maxx)",
                                              "fts4(content=\"t1\", a, b)",
                                              "dbstat",
                                              "fts3(x, tokenize=unicode61 \"remove_diacritics=2\")",
                                              "generic(f(1, 2), [k], -3)",
                                              "generic()"};
        return u"CREATE VIRTUAL TABLE "_qs + (Chance(4) ? u"IF NOT EXISTS "_qs : QString()) +
               (Chance(4) ? u"main."_qs : QString()) + u"vt"_qs + QString::number(Pick(100)) + u" USING "_qs +
               OneOf(modules);
    }

    QString Alter()
    {
        QString text = u"ALTER TABLE "_qs + (Chance(3) ? u"main.t1"_qs : u"t1"_qs);
        // Starts as taken because SQLite cannot add a PRIMARY KEY column to an existing table;
        // ColumnConstraint() then writes NOT NULL instead.
        bool primaryKeyTaken = true;
        switch (Pick(5)) {
        case 0:
            return text + QStringLiteral(" RENAME TO t9");
        case 1:
            return text + QStringLiteral(" RENAME COLUMN a TO a2");
        case 2:
            return text + QStringLiteral(" RENAME b TO b2");
        case 3:
            return text + (Chance(2) ? u" ADD COLUMN "_qs : u" ADD "_qs) + ColumnDef(7, primaryKeyTaken);
        default:
            return text + (Chance(2) ? u" DROP COLUMN c"_qs : u" DROP d"_qs);
        }
    }

    // The four kinds share one form of name, so they can be combined freely with IF EXISTS and the
    // schema. The object need not exist, as a missing one is not a syntax error.
    QString Drop()
    {
        static const char *const kinds[] = {"TABLE", "INDEX", "VIEW", "TRIGGER"};
        return u"DROP "_qs + OneOf(kinds) + (Chance(2) ? u" IF EXISTS "_qs : u" "_qs) +
               (Chance(3) ? u"main.obj"_qs : u"obj"_qs) + QString::number(Pick(100));
    }

    // One statement in three is a DETACH. The file of an ATTACH is an expression to SQLite, which
    // the concatenated name covers, and two of the five key entries are empty.
    QString AttachOrDetach()
    {
        if (Chance(3))
            return QStringLiteral("DETACH ") + (Chance(2) ? u"DATABASE "_qs : QString()) + u"other"_qs;
        static const char *const files[] = {"'other.db'", "':memory:'", "'file:x.db?mode=memory'", "'a' || 'b.db'"};
        static const char *const keys[] = {"", "", " KEY 'secret'", " KEY x'0A0B0C'", " KEY ''"};
        return QStringLiteral("ATTACH ") + (Chance(2) ? u"DATABASE "_qs : QString()) + OneOf(files) + u" AS other"_qs +
               OneOf(keys);
    }

    QString Transaction()
    {
        switch (Pick(6)) {
        case 0: {
            static const char *const kinds[] = {"", " DEFERRED", " IMMEDIATE", " EXCLUSIVE"};
            return u"BEGIN"_qs + OneOf(kinds) + (Chance(2) ? u" TRANSACTION"_qs : QString());
        }
        case 1:
            return (Chance(2) ? u"COMMIT"_qs : u"END"_qs) + (Chance(2) ? u" TRANSACTION"_qs : QString());
        case 2:
            // Half of the rollbacks name no savepoint; the other half is split evenly between the
            // forms with and without the word SAVEPOINT, a quarter each.
            return u"ROLLBACK"_qs + (Chance(2) ? u" TRANSACTION"_qs : QString()) +
                   (Chance(2) ? (Chance(2) ? u" TO SAVEPOINT sp"_qs : u" TO sp"_qs) : QString());
        case 3:
            return QStringLiteral("SAVEPOINT sp");
        case 4:
            return u"RELEASE "_qs + (Chance(2) ? u"SAVEPOINT "_qs : QString()) + u"sp"_qs;
        default:
            return QStringLiteral("SAVEPOINT \"my point\"");
        }
    }

    // Combines any name with any value, sensible or not, because only the three forms matter: no
    // value, "= value" and "(value)". Each value is a single signed number, name or string, as the
    // error cases further down require.
    QString Pragma()
    {
        static const char *const names[] = {"cache_size",   "journal_mode", "foreign_keys", "table_info",
                                            "user_version", "synchronous",  "index_list"};
        static const char *const values[] = {"-2000", "1",  "'wal'", "ON",     "OFF", "NORMAL",
                                             "t1",    "+5", "full",  "\"t2\"", "0x10"};
        QString text = u"PRAGMA "_qs + (Chance(3) ? u"main."_qs : QString()) + OneOf(names);
        switch (Pick(3)) {
        case 0:
            return text;
        case 1:
            return text + u" = "_qs + OneOf(values);
        default:
            return text + u'(' + OneOf(values) + u')';
        }
    }

    QString Maintenance()
    {
        switch (Pick(8)) {
        case 0:
            return QStringLiteral("REINDEX");
        case 1:
            // REINDEX accepts a table, an index or a collation, and "nocase" stands for the last
            // of these.
            return QStringLiteral("REINDEX ") + (Chance(2) ? u"main.t1"_qs : u"nocase"_qs);
        case 2:
            return QStringLiteral("ANALYZE");
        case 3:
            return QStringLiteral("ANALYZE ") + (Chance(2) ? u"main.t1"_qs : u"t1"_qs);
        case 4:
            return QStringLiteral("VACUUM");
        case 5:
            return QStringLiteral("VACUUM ") + (Chance(2) ? u"main"_qs : u"temp"_qs);
        case 6:
            return QStringLiteral("VACUUM INTO 'copy.db'");
        default:
            // The target of VACUUM INTO is an expression, so a concatenation is tried as well as a
            // plain string.
            return QStringLiteral("VACUUM main INTO 'copy' || '.db'");
        }
    }

    // Puts EXPLAIN in front of a query in one case out of three and of another statement
    // otherwise. Passing false keeps a second EXPLAIN away, which SQLite rejects, and also ends
    // the recursion after one step.
    QString Explain()
    {
        QString text = Chance(2) ? u"EXPLAIN QUERY PLAN "_qs : u"EXPLAIN "_qs;
        if (Chance(3))
            return text + Query();
        return text + Statement(false);
    }

    // The engine's number sequence is fixed by the C++ standard but that of
    // std::uniform_int_distribution is not, so one seed can give different statements with another
    // standard library.
    std::mt19937 FRandom;
    // All valid queries of the SELECT corpus, including those that start with WITH or VALUES.
    QStringList FQueries;
    // The part of FQueries that can stand directly after the target of an INSERT.
    QStringList FPlainQueries;
};

// Statements led by WITH: the common table expression before INSERT, UPDATE and DELETE.
const char *const WithCases[] = {
    "WITH c(x) AS (SELECT 1) INSERT INTO t1 (a) SELECT x FROM c WHERE 1",
    "WITH c AS (SELECT 1 AS x) REPLACE INTO t1 (a) SELECT x FROM c WHERE x > 0",
    "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c LIMIT 5) UPDATE t1 SET a = (SELECT max(n) FROM c)",
    "WITH c AS MATERIALIZED (SELECT a FROM t2) DELETE FROM t1 WHERE a IN c",
    "WITH c AS (SELECT a FROM t2) DELETE FROM t1 WHERE a IN (SELECT a FROM c) RETURNING *",
    "EXPLAIN QUERY PLAN WITH c AS (SELECT 1) UPDATE t1 SET b = 2 WHERE a IN c",
};

// Statements the grammar once read otherwise than SQLite and now reads alike.
const char *const AgreedValidCases[] = {
    "CREATE TABLE nt (a DEFAULT key)",
    "CREATE TABLE nt (a DEFAULT action)",
    "CREATE TABLE nt (a DEFAULT ('x' COLLATE NOCASE))",
    "PRAGMA journal_mode = DELETE",
    "PRAGMA secure_delete = ON",
    "PRAGMA cache_size = -2000",
    "PRAGMA main.user_version = 'x'",
    // Read by the engine, kept by the statement objects or, where the engine ignores them, dropped.
    "CREATE TRIGGER tr AFTER INSERT ON main.t1 BEGIN SELECT 1; END",
    "ATTACH 'f.db' AS x KEY 1",
    "ATTACH 'f.db' AS x KEY :key",
    "CREATE TABLE nt (a REFERENCES u ON INSERT CASCADE)",
    "CREATE TABLE nt (a, FOREIGN KEY (a) REFERENCES u ON INSERT SET NULL)",
    "BEGIN TRANSACTION tx",
    "ROLLBACK TRANSACTION tx",
    "DETACH 'x' || 'y'",
    "CREATE TEMP TRIGGER tr AFTER INSERT ON main.t1 BEGIN SELECT 1; END",
    "ATTACH 'f.db' AS x KEY ''",
    "ATTACH 'f.db' AS x KEY lower('K')",
    "DETACH DATABASE 'x'",
    "COMMIT TRANSACTION tx",
    "END TRANSACTION tx",
    "ROLLBACK TRANSACTION tx TO SAVEPOINT sp",
};

// Statements SQLite rejects as syntax errors, and so must the grammar parser.
const char *const ErrorCases[] = {
    // a pragma value is one signed number, name or string: a missing one never reads as a query
    "PRAGMA foreign_keys =",
    "PRAGMA foreign_keys = ;",
    "PRAGMA cache_size = SELECT",
    "PRAGMA cache_size = (",
    "PRAGMA table_info(*)",
    "PRAGMA cache_size = -",
    "INSERT t1 VALUES (1)",
    "INSERT INTO",
    "INSERT INTO t1",
    "INSERT OR FOO INTO t1 VALUES (1)",
    "INSERT INTO t1 DEFAULT",
    "INSERT INTO t1 (a VALUES (1)",
    "INSERT INTO t1 VALUES (1) ON CONFLICT DO",
    "INSERT INTO t1 VALUES (1) ON CONFLICT DO UPDATE",
    "INSERT INTO t1 VALUES (1) ON CONFLICT (a) DO UPDATE SET",
    "INSERT INTO t1 VALUES (1) ON CONFLICT (a DO NOTHING",
    "INSERT INTO t1 VALUES (1) RETURNING",
    "REPLACE t1 VALUES (1)",
    "UPDATE t1",
    "UPDATE t1 SET",
    "UPDATE t1 SET a",
    "UPDATE t1 SET a = ",
    "UPDATE OR t1 SET a = 1",
    "UPDATE t1 SET (a, b) = ",
    "UPDATE t1 SET a = 1 FROM",
    "UPDATE t1 SET a = 1 WHERE",
    "UPDATE t1 INDEXED i1 SET a = 1",
    "DELETE t1",
    "DELETE FROM",
    "DELETE FROM t1 WHERE",
    "DELETE FROM t1 NOT INDEX",
    "CREATE",
    "CREATE FOO t",
    "CREATE TABLE",
    "CREATE TABLE t",
    "CREATE TABLE t ()",
    "CREATE TABLE t (a,)",
    "CREATE TABLE t (a) STRICT,",
    "CREATE TABLE t (a) WITHOUT",
    "CREATE TABLE t (a PRIMARY)",
    "CREATE TABLE t (a PRIMARY KEY ON CONFLICT)",
    "CREATE TABLE t (a PRIMARY KEY ON CONFLICT NOTHING)",
    "CREATE TABLE t (a NOT)",
    "CREATE TABLE t (a DEFAULT)",
    "CREATE TABLE t (a DEFAULT (1)",
    "CREATE TABLE t (a CHECK a > 0)",
    "CREATE TABLE t (a COLLATE)",
    "CREATE TABLE t (a REFERENCES)",
    "CREATE TABLE t (a REFERENCES u ON DELETE)",
    "CREATE TABLE t (a REFERENCES u ON DELETE SET)",
    "CREATE TABLE t (a REFERENCES u ON DELETE NO)",
    "CREATE TABLE t (a REFERENCES u DEFERRABLE INITIALLY)",
    "CREATE TABLE t (a GENERATED ALWAYS (a + 1))",
    "CREATE TABLE t (a AS a + 1)",
    "CREATE TABLE t (a DECIMAL(10,)",
    "CREATE TABLE t (a, PRIMARY KEY)",
    "CREATE TABLE t (a, UNIQUE ())",
    "CREATE TABLE t (a, FOREIGN KEY (a))",
    "CREATE TABLE t (a, FOREIGN KEY (a) REFERENCES)",
    "CREATE TABLE t (a, CONSTRAINT)",
    "CREATE TABLE t AS",
    "CREATE TEMP INDEX i ON t1 (a)",
    "CREATE TEMP VIRTUAL TABLE v USING fts5(a)",
    "CREATE INDEX ON t1 (a)",
    "CREATE INDEX i t1 (a)",
    "CREATE INDEX i ON t1",
    "CREATE INDEX i ON t1 ()",
    "CREATE INDEX i ON t1 (a) WHERE",
    "CREATE UNIQUE i ON t1 (a)",
    "CREATE VIEW v SELECT 1",
    "CREATE VIEW v AS",
    "CREATE VIEW v (a, AS SELECT 1",
    "CREATE VIRTUAL TABLE v USING",
    "CREATE VIRTUAL TABLE v fts5(a)",
    "CREATE VIRTUAL v USING fts5(a)",
    "CREATE TRIGGER tr AFTER INSERT ON t1 BEGIN SELECT 1 END",
    "CREATE TRIGGER tr AFTER INSERT ON t1 BEGIN SELECT 1;",
    "CREATE TRIGGER tr AFTER INSERT ON t1 SELECT 1; END",
    "CREATE TRIGGER tr AFTER INSERT t1 BEGIN SELECT 1; END",
    "CREATE TRIGGER tr AFTER INSERT ON t1 FOR EACH BEGIN SELECT 1; END",
    "CREATE TRIGGER tr INSTEAD INSERT ON v1 BEGIN SELECT 1; END",
    "CREATE TRIGGER tr AFTER UPDATE OF ON t1 BEGIN SELECT 1; END",
    "CREATE TRIGGER tr AFTER INSERT ON t1 BEGIN DROP TABLE t2; END",
    "ALTER t1 RENAME TO t2",
    "ALTER TABLE t1",
    "ALTER TABLE t1 RENAME",
    "ALTER TABLE t1 RENAME TO",
    "ALTER TABLE t1 RENAME COLUMN a",
    "ALTER TABLE t1 FOO",
    "ALTER TABLE t1 ADD",
    "DROP",
    "DROP t1",
    "DROP TABLE",
    "DROP TABLE IF t1",
    "DROP COLUMN t1",
    "EXPLAIN",
    "EXPLAIN QUERY SELECT 1",
    "EXPLAIN EXPLAIN SELECT 1",
    "ATTACH",
    "ATTACH 'f.db'",
    "ATTACH 'f.db' AS",
    "ATTACH 'f.db' AS x KEY",
    "ATTACH 'f.db' AS x KEY :key :other",
    "DETACH",
    "DETACH x y",
    "DETACH 'x' ||",
    "BEGIN TRANSACTION tx tx",
    "COMMIT TRANSACTION tx.y",
    "ROLLBACK TRANSACTION tx sp",
    "CREATE TRIGGER tr AFTER INSERT ON main. BEGIN SELECT 1; END",
    "CREATE TABLE nt (a REFERENCES u ON INSERT)",
    "BEGIN FOO",
    "BEGIN IMMEDIATE EXCLUSIVE",
    "COMMIT WORK",
    "ROLLBACK TO",
    "ROLLBACK TO SAVEPOINT",
    "SAVEPOINT",
    "RELEASE",
    "RELEASE SAVEPOINT",
    "PRAGMA",
    "PRAGMA main.",
    "PRAGMA x(1",
    "REINDEX main.",
    "ANALYZE main.",
    "VACUUM INTO",
    "VACUUM main INTO",
};

// Pairs a statement with the rule that makes the two parsers differ; several statements may share
// one rule.
struct TDifferenceCase
{
    // Becomes the corpus group unchanged, so it must be neither "valid" nor "error", which have a
    // meaning of their own.
    const char *Group;
    const char *SQL;
};

// Where the grammar parser and SQLite differ by the grammar's own rules. Each group names the rule.
const TDifferenceCase DifferenceCases[] = {
    // The ALTER TABLE forms of other engines are read into the statement object.
    {"ALTER TABLE forms of other engines", "ALTER TABLE t1 ADD CONSTRAINT ck CHECK (a > 0)"},
    {"ALTER TABLE forms of other engines", "ALTER TABLE t1 ADD CHECK (a > 0) ON CONFLICT FAIL"},
    {"ALTER TABLE forms of other engines", "ALTER TABLE t1 DROP CONSTRAINT ck"},
    {"ALTER TABLE forms of other engines", "ALTER TABLE t1 ALTER COLUMN a SET NOT NULL"},
    {"ALTER TABLE forms of other engines", "ALTER TABLE t1 ALTER a DROP NOT NULL"},
    // Column definitions may follow table constraints.
    {"column definition after a table constraint", "CREATE TABLE nt (a, PRIMARY KEY (a), b TEXT)"},
    {"column definition after a table constraint", "CREATE TABLE nt (a, UNIQUE (a), CHECK (a > 0), b)"},
    // The event of a trigger may be left out.
    {"trigger without an event", "CREATE TRIGGER tr AFTER ON t1 BEGIN SELECT 1; END"},
    {"trigger without an event", "CREATE TRIGGER tr ON t1 BEGIN SELECT 1; END"},
    // A trigger body may be empty.
    {"empty trigger body", "CREATE TRIGGER tr AFTER INSERT ON t1 BEGIN END"},
    // ON after a FROM source ends the query, so an upsert may follow it; SQLite reads a join constraint.
    {"upsert after a FROM source", "INSERT INTO t1 SELECT * FROM t2 ON CONFLICT DO NOTHING"},
    {"upsert after a FROM source", "INSERT INTO t1 SELECT a FROM t2 AS s ON CONFLICT (a) DO NOTHING"},
    // An upsert clause may follow DEFAULT VALUES.
    {"upsert after DEFAULT VALUES", "INSERT INTO t1 DEFAULT VALUES ON CONFLICT DO NOTHING"},
    // Any upsert clause may leave out its conflict target, not only the last one.
    {"conflict target left out before another upsert",
     "INSERT INTO t1 VALUES (1) ON CONFLICT DO NOTHING ON CONFLICT (a) DO NOTHING"},
};

} // namespace

// Extends the query corpus's schema by the table u that the foreign key clauses refer to. Its id
// is the primary key, which fits "REFERENCES u" as well as "REFERENCES u(id)".
QStringList StatementCorpusSchema()
{
    QStringList schema = SelectCorpusSchema();
    schema.append(QStringLiteral("CREATE TABLE u(id INTEGER PRIMARY KEY, a UNIQUE, b, c)"));
    return schema;
}

// Returns the generated statements first and the fixed lists after them, in a fixed order. With
// validCount 100, entries 0 to 99 are generated, 100 to 105 are the six WITH cases, and the agreed
// valid cases begin at 106. A count of 0 gives the fixed lists alone.
std::vector<TCorpusStatement> GenerateStatementCorpus(int validCount, unsigned seed)
{
    std::vector<TCorpusStatement> corpus;
    // The count must not be negative: converted to std::size_t it would become a huge number and
    // reserve() would throw.
    corpus.reserve(std::size_t(validCount) + std::size(WithCases) + std::size(AgreedValidCases) +
                   std::size(ErrorCases) + std::size(DifferenceCases));
    // One generator serves the whole loop. Making a new one for each statement would restart the
    // random sequence and repeat the same statement.
    TStatementGenerator generator(seed);
    for (int i = 0; i < validCount; ++i)
        corpus.push_back({generator.Statement(), QStringLiteral("valid")});
    for (const char *sql : WithCases)
        corpus.push_back({QString::fromUtf8(sql), QStringLiteral("valid")});
    for (const char *sql : AgreedValidCases)
        corpus.push_back({QString::fromUtf8(sql), QStringLiteral("valid")});
    for (const char *sql : ErrorCases)
        corpus.push_back({QString::fromUtf8(sql), QStringLiteral("error")});
    // Here the group comes from the table itself, so a reader of the corpus can tell which rule a
    // differing statement belongs to.
    for (const TDifferenceCase &difference : DifferenceCases)
        corpus.push_back({QString::fromUtf8(difference.SQL), QString::fromUtf8(difference.Group)});
    return corpus;
}

} // namespace Tallowin::Test
