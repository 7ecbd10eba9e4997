/*
 * Splits a line of SQL into coloured tokens and keeps the word table that tells keywords from
 * plain names. RebuildKeywordTable reads the dialect's lists through GetKeyWords and files each
 * word with AddKeyword in one of 256 buckets chosen by HashWord. For scanning, SetLine comes
 * first; then each Next looks at the character at FRun, sets FTokenKind and moves FRun past the
 * token, and GetTokenAttribute maps the kind to its look. Both halves depend on FDialect through
 * IsIdentChar and CharValue, so table and dialect must change together. Over several lines the
 * caller carries the state with GetRange and SetRange.
 */
#include "ui/TQeltSynSQLSyn.h"

#include "sql/SQLQuoting.h"
#include "ui/SQLDialectWords_p.h"

namespace Tallowin {

using K = TQeltSynSQLSyn::TtkTokenKind;
using D = TQeltSynSQLSyn::TSQLDialect;
using R = TQeltSynSQLSyn::TRangeState;

namespace {

constexpr TFont::TFontStyles Plain{};
constexpr TFont::TFontStyles Bold{TFont::TFontStyle::fsBold};
constexpr TFont::TFontStyles Italic{TFont::TFontStyle::fsItalic};

// One character in gives one character out (u'S', 83, becomes u's', 115), so offsets in a lowered
// line fit the original line too.
char16_t AsciiLower(char16_t ch)
{
    return ch >= u'A' && ch <= u'Z' ? char16_t(ch + 32) : ch;
}

// Both SQL Server dialects share the rules for '@' and '['; their words and samples are still
// looked up separately.
bool IsMSSQL(D dialect)
{
    return dialect == D::sqlMSSQL7 || dialect == D::sqlMSSQL2K;
}

} // namespace

TQeltSynSQLSyn::TQeltSynSQLSyn(QObject *parent)
    : TSynCustomHighlighter(parent), FTableNames(new TStringList(this)), FFunctionNames(new TStringList(this))
{
    // The first string is a literal and stays the same in every interface language; only the
    // second goes through tr().
    FCommentAttri = AddAttribute(QStringLiteral("Comment"), tr("Comment"), Italic);
    FConditionalCommentAttri = AddAttribute(QStringLiteral("ConditionalComment"), tr("Conditional Comment"), Italic);
    FDataTypeAttri = AddAttribute(QStringLiteral("DataType"), tr("Data Type"), Bold);
    FDefaultPackageAttri = AddAttribute(QStringLiteral("DefaultPackages"), tr("Default Packages"), Bold);
    FDelimitedIdentifierAttri = AddAttribute(QStringLiteral("DelimitedIdentifier"), tr("Delimited Identifier"), Plain);
    FExceptionAttri = AddAttribute(QStringLiteral("Exception"), tr("Exception"), Italic);
    FFunctionAttri = AddAttribute(QStringLiteral("Function"), tr("Function"), Bold);
    FIdentifierAttri = AddAttribute(QStringLiteral("Identifier"), tr("Identifier"), Plain);
    FKeyAttri = AddAttribute(QStringLiteral("ReservedWord"), tr("Reserved Word"), Bold);
    FNumberAttri = AddAttribute(QStringLiteral("Number"), tr("Number"), Plain);
    FPLSQLAttri = AddAttribute(QStringLiteral("PLSQL-ReservedWord"), tr("PL/SQL Reserved Word"), Bold);
    FSpaceAttri = AddAttribute(QStringLiteral("Space"), tr("Space"), Plain);
    FSQLPlusAttri = AddAttribute(QStringLiteral("SQLPlus-Command"), tr("SQL*Plus Command"), Bold);
    FStringAttri = AddAttribute(QStringLiteral("String"), tr("String"), Plain);
    FSymbolAttri = AddAttribute(QStringLiteral("Symbol"), tr("Symbol"), Plain);
    FTableNameAttri = AddAttribute(QStringLiteral("TableName"), tr("Table Name"), Plain);
    FVariableAttri = AddAttribute(QStringLiteral("Variable"), tr("Variable"), Plain);
    SetDefaultFilter(tr("SQL Files (*.sql)|*.sql"));
    // A change to either list refiles the whole table, because AddKeyword has no counterpart that
    // takes a word out.
    connect(FTableNames, &TStringList::Changed, this, &TQeltSynSQLSyn::RebuildKeywordTable);
    connect(FFunctionNames, &TStringList::Changed, this, &TQeltSynSQLSyn::RebuildKeywordTable);
    // This first build is for sqlStandard, the initial dialect. A subclass that then picks another
    // one, as TQeltSynSQLiteSyn does, pays for a second build.
    RebuildKeywordTable();
    SetDefaultAttributes({FCommentAttri, FIdentifierAttri, FKeyAttri, FStringAttri, FSpaceAttri, FSymbolAttri});
}

TQeltSynSQLSyn::~TQeltSynSQLSyn() = default;

void TQeltSynSQLSyn::SetSQLDialect(TSQLDialect value)
{
    if (FDialect == value)
        return;
    // The dialect must be stored before the rebuild: splitting the lists, hashing and GetKeyWords
    // all read FDialect.
    FDialect = value;
    RebuildKeywordTable();
}

// Sets the word borders both for cutting up the word lists and for scanning a line, so a change
// here affects the two alike. It speaks of characters inside a word; which ones may start a word
// is decided in Next.
bool TQeltSynSQLSyn::IsIdentChar(QChar ch) const
{
    const char16_t c = ch.unicode();
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_')
        return true;
    switch (c) {
    case u'#':
    case u'$':
        return FDialect == D::sqlOracle || FDialect == D::sqlNexus;
    case u'@':
        return IsMSSQL(FDialect);
    case u'!':
    case u'^':
    case u'{':
    case u'}':
    case u'~':
        return FDialect == D::sqlNexus;
    // In this dialect "a-b" is one word, while "a--b" ends after the "a" because HashWord stops at
    // the double dash.
    case u'-':
        return FDialect == D::sqlStandard;
    default:
        return false;
    }
}

// Gives a character its weight in the hash. Both cases of a letter weigh the same, 'a' and 'A'
// being 2 and 'z' and 'Z' 27.
int TQeltSynSQLSyn::CharValue(QChar ch, TSQLDialect dialect)
{
    const char16_t c = ch.unicode();
    if (c == u'_')
        return 1;
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 2;
    if (c >= u'A' && c <= u'Z')
        return c - u'A' + 2;
    // Digits reuse the weights 2 to 11 of the letters a to j. Such collisions only lengthen a
    // bucket's chain, since WordKind compares the whole word.
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 2;
    if (c == u'@' && IsMSSQL(dialect))
        return 24;
    return 0;
}

// The run of identifier characters at start, never taking a "--": a word directly followed
// by a line comment ends where the comment starts.
template <typename TText> TQeltSynSQLSyn::TWordRun TQeltSynSQLSyn::HashWord(const TText &text, qsizetype start) const
{
    // Each step doubles the sum and adds the next weight: "as" gives 2, then 2 * 2 + 20 = 24.
    // "select" ends at 893, whose low eight bits are bucket 125.
    quint32 h = 0;
    qsizetype i = start;
    const qsizetype size = text.size();
    while (i < size && IsIdentChar(text[i]) && !(text[i] == u'-' && i + 1 < size && text[i + 1] == u'-')) {
        h = (2 * h + quint32(CharValue(text[i], FDialect))) & 0xFFFFFFu;
        ++i;
    }
    // Only the last eight characters can affect the bucket, as each further step shifts an earlier
    // weight one bit up and out of the low byte. A start that is no identifier character gives
    // bucket 0 and length 0.
    return {int(h & 0xFFu), i - start};
}

// Looks up the word at start, which must already be in lower case, since the comparison is exact.
// The length is reported even when nothing matches, so the caller can step over a plain
// identifier.
template <typename TText>
TQeltSynSQLSyn::TtkTokenKind TQeltSynSQLSyn::WordKind(const TText &text, qsizetype start, qsizetype *length) const
{
    const TWordRun run = HashWord(text, start);
    if (length)
        *length = run.Length;
    for (const TKeyword &entry : FTable[size_t(run.Bucket)]) {
        // The chain is sorted by length, so the first longer entry ends the search.
        if (entry.Word.size() > run.Length)
            break;
        if (entry.Word.size() == run.Length && QStringView(text).mid(start, run.Length) == entry.Word)
            return entry.Kind;
    }
    return K::tkIdentifier;
}

// Files a word under its kind unless it is there already. The first kind wins: a word listed both
// as data type and as function stays a data type, because tkDatatype is read earlier.
void TQeltSynSQLSyn::AddKeyword(const QString &word, TtkTokenKind kind)
{
    const QString lower = word.toLower();
    if (lower.isEmpty())
        return;
    qsizetype length = 0;
    // The length test matters for a name with a blank: for "order details" the lookup sees only
    // "order", and finding that keyword must not pass for finding the whole name.
    if (WordKind(lower, 0, &length) != K::tkIdentifier && length == lower.size())
        return;
    // A word the scanner can never produce whole (a name with a blank, say) is kept all the
    // same; it simply never matches.
    std::vector<TKeyword> &chain = FTable[size_t(HashWord(lower, 0).Bucket)];
    // Inserting before the first longer entry keeps the order by length that WordKind's early stop
    // needs; words of equal length stay in the order they were added.
    auto at = std::find_if(chain.begin(), chain.end(),
                           [&](const TKeyword &entry) { return entry.Word.size() > lower.size(); });
    chain.insert(at, TKeyword{lower, kind});
}

void TQeltSynSQLSyn::RebuildKeywordTable()
{
    // Emptying every chain first is needed because a leftover word would keep its old kind,
    // AddKeyword refusing the new one, and might sit in a bucket hashed under another dialect.
    for (auto &chain : FTable)
        chain.clear();
    // The enumeration order doubles as priority between the lists. tkDelimitedIdentifier lies
    // behind the upper bound and gets no words.
    for (int k = int(K::tkComment); k <= int(K::tkConditionalComment); ++k) {
        const QString words = GetKeyWords(TtkTokenKind(k));
        qsizetype i = 0;
        while (i < words.size()) {
            // Whatever is no identifier character separates words, so commas, blanks and empty
            // items between them are skipped alike.
            while (i < words.size() && !IsIdentChar(words[i]))
                ++i;
            const qsizetype start = i;
            while (i < words.size() && IsIdentChar(words[i]))
                ++i;
            if (i > start)
                AddKeyword(words.mid(start, i - start), TtkTokenKind(k));
        }
    }
    // Added after the dialect's words, so a table called like a keyword keeps the keyword's
    // colour. Function names come last and lose against table names as well.
    for (const QString &name : FTableNames->Strings())
        AddKeyword(name, K::tkTableName);
    for (const QString &name : FFunctionNames->Strings())
        AddKeyword(name, K::tkFunction);
    ++FRebuildCount;
    // Sent once the table is complete, so a listener that scans again at once gets the new kinds.
    Q_EMIT HighlightChanged();
}

// True only if the whole view is one word of a listed kind. Names from FunctionNames count too,
// since they are filed as tkFunction; table names and SQL*Plus commands do not.
bool TQeltSynSQLSyn::IsKeyword(QStringView word) const
{
    qsizetype length = 0;
    const K kind = WordKind(word, 0, &length);
    // Turns down text such as "select x", where the lookup stops after six of eight characters.
    if (length != word.size())
        return false;
    switch (kind) {
    case K::tkDatatype:
    case K::tkDefaultPackage:
    case K::tkException:
    case K::tkFunction:
    case K::tkKey:
    case K::tkPLSQL:
        return true;
    default:
        return false;
    }
}

QString TQeltSynSQLSyn::GetKeyWords(TtkTokenKind kind) const
{
    // SQLite's reserved words come from a list of their own; its other kinds go through
    // DialectWords like those of the other dialects.
    if (FDialect == D::sqlSQLite && kind == K::tkKey)
        return SQLiteKeywords().join(u',').toLower();
    return DialectWords(FDialect, kind).toLower();
}

QString TQeltSynSQLSyn::GetLanguageName() const
{
    return QStringLiteral("SQL");
}

QString TQeltSynSQLSyn::GetFriendlyLanguageName() const
{
    return tr("SQL");
}

QString TQeltSynSQLSyn::SampleSource() const
{
    QStringList lines;
    switch (FDialect) {
    case D::sqlStandard:
    case D::sqlPostgres:
    case D::sqlSQLite:
        lines = {QStringLiteral("-- ANSI SQL sample source"), QStringLiteral("SELECT *"),
                 QStringLiteral("FROM planets"), QStringLiteral("WHERE diameter < 13000"),
                 QStringLiteral("  AND name <> 'Earth'")};
        break;
    case D::sqlInterbase6:
        lines = {QStringLiteral("/* Interbase sample source */"),
                 QStringLiteral("SET TERM !! ;"),
                 QStringLiteral("CREATE PROCEDURE HelloWorld(P_MSG VARCHAR(80)) AS"),
                 QStringLiteral("BEGIN"),
                 QStringLiteral("  EXIT;"),
                 QStringLiteral("END !!"),
                 QStringLiteral("SET TERM ; !!")};
        break;
    case D::sqlMSSQL7:
        lines = {QStringLiteral("/* SQL Server 7 example source */"), QStringLiteral("SET NOCOUNT ON"),
                 QStringLiteral("SELECT [name], @@VERSION FROM sysobjects"), QStringLiteral("WHERE id = @id")};
        break;
    case D::sqlMySQL:
        lines = {QStringLiteral("/* MySQL sample source*/"), QStringLiteral("# a line comment"),
                 QStringLiteral("SELECT `name`, 'it\\'s' FROM planets /*!40001 SQL_NO_CACHE */"),
                 QStringLiteral("LIMIT 10;")};
        break;
    case D::sqlOracle:
        lines = {QStringLiteral("PROMPT Oracle sample source"),
                 QStringLiteral("REM a remark"),
                 QStringLiteral("DECLARE"),
                 QStringLiteral("  v_name VARCHAR2(30);"),
                 QStringLiteral("BEGIN"),
                 QStringLiteral("  DBMS_OUTPUT.PUT_LINE('Hello');"),
                 QStringLiteral("EXCEPTION"),
                 QStringLiteral("  WHEN NO_DATA_FOUND THEN NULL;"),
                 QStringLiteral("END;")};
        break;
    case D::sqlSybase:
        lines = {QStringLiteral("/* SyBase example source */"), QStringLiteral("SELECT name FROM sysobjects"),
                 QStringLiteral("WHERE type = 'U'")};
        break;
    case D::sqlIngres:
        lines = {QStringLiteral("/* Ingres example source */"), QStringLiteral("SELECT name FROM planets"),
                 QStringLiteral("WHERE diameter < 13000")};
        break;
    case D::sqlMSSQL2K:
        lines = {QStringLiteral("/* SQL Server2000 example source */"), QStringLiteral("SET NOCOUNT ON"),
                 QStringLiteral("SELECT TOP 10 [name], @@ROWCOUNT FROM sysobjects"), QStringLiteral("WHERE id = @id")};
        break;
    // Without lines the join gives an empty string, so callers must cope with an empty sample.
    case D::sqlNexus:
        break;
    }
    return lines.join(QStringLiteral("\r\n"));
}

void TQeltSynSQLSyn::Assign(const TSynCustomHighlighter &source)
{
    // The base part is copied from any highlighter; the dialect follows only from another SQL
    // highlighter. This override does not hand over the table and function names.
    TSynCustomHighlighter::Assign(source);
    if (auto *sql = qobject_cast<const TQeltSynSQLSyn *>(&source))
        SetSQLDialect(sql->SQLDialect());
}

TSynHighlighterAttributes *TQeltSynSQLSyn::GetTokenAttribute() const
{
    switch (FTokenKind) {
    case K::tkComment:
        return FCommentAttri;
    case K::tkConditionalComment:
        return FConditionalCommentAttri;
    case K::tkDatatype:
        return FDataTypeAttri;
    case K::tkDefaultPackage:
        return FDefaultPackageAttri;
    case K::tkDelimitedIdentifier:
        return FDelimitedIdentifierAttri;
    case K::tkException:
        return FExceptionAttri;
    case K::tkFunction:
        return FFunctionAttri;
    case K::tkIdentifier:
    // Characters the dialect has no use for look like identifiers instead of having an attribute
    // of their own.
    case K::tkUnknown:
        return FIdentifierAttri;
    case K::tkKey:
        return FKeyAttri;
    case K::tkNumber:
        return FNumberAttri;
    case K::tkPLSQL:
        return FPLSQLAttri;
    case K::tkSpace:
        return FSpaceAttri;
    case K::tkSQLPlus:
        return FSQLPlusAttri;
    case K::tkString:
        return FStringAttri;
    case K::tkSymbol:
        return FSymbolAttri;
    case K::tkTableName:
        return FTableNameAttri;
    case K::tkVariable:
        return FVariableAttri;
    // The end of the line has no look, so callers must expect a null pointer here.
    case K::tkNull:
        return nullptr;
    }
    return nullptr;
}

void TQeltSynSQLSyn::SetLine(QStringView line)
{
    TSynCustomHighlighter::SetLine(line);
    // Lowered character by character because ScanWord uses FRun as an offset into this copy; a
    // full Unicode lowering can change the length and shift the words.
    FLowerLine.resize(line.size());
    for (qsizetype i = 0; i < line.size(); ++i)
        FLowerLine[i] = QChar(AsciiLower(line[i].unicode()));
}

// Leaves FRange alone, so a line comment ends with its line.
void TQeltSynSQLSyn::ScanToLineEnd(TtkTokenKind kind)
{
    FTokenKind = kind;
    FRun = FLine.size();
}

// From the run position to the first "*/" (taken into the token) or the end of the line.
void TQeltSynSQLSyn::ScanBlockComment()
{
    FTokenKind = FRange == R::rsConditionalComment ? K::tkConditionalComment : K::tkComment;
    const qsizetype close = FLine.indexOf(u"*/", FRun);
    if (close < 0) {
        // With no closer, FRange stays set and the next line goes on inside the comment.
        FRun = FLine.size();
        return;
    }
    FRun = close + 2;
    FRange = R::rsUnknown;
}

// Runs from the opening quote, or from the run position if the string began on an earlier line,
// through the closing quote. Unclosed, it leaves FRange at rsString for the next line.
void TQeltSynSQLSyn::ScanString()
{
    FTokenKind = K::tkString;
    if (FRange != R::rsString) {
        FRange = R::rsString;
        ++FRun; // the opening quote
    }
    const bool backslashEscapes = FDialect == D::sqlMySQL;
    while (FRun < FLine.size()) {
        const QChar ch = FLine[FRun];
        // In MySQL a backslash takes the next character along, so the quote in 'it\'s' does not
        // close the string. A backslash at the very end of the line is taken alone and escapes
        // nothing on the next.
        if (backslashEscapes && ch == u'\\' && FRun + 1 < FLine.size()) {
            FRun += 2;
            continue;
        }
        ++FRun;
        if (ch == u'\'') {
            // A doubled quote needs no special case: 'it''s' comes out as two string tokens side
            // by side, 'it' and 's', in the same colour.
            FRange = R::rsUnknown;
            return;
        }
    }
}

// A delimited identifier up to close, a doubled closer continuing it; never past the line.
void TQeltSynSQLSyn::ScanQuoted(QChar close)
{
    FTokenKind = K::tkDelimitedIdentifier;
    ++FRun;
    while (FRun < FLine.size()) {
        if (FLine[FRun] == close) {
            // In "[a]]b]" the pair at offsets 2 and 3 is skipped, and the single bracket at 5 ends
            // the token after six characters.
            if (At(FRun + 1) == close) {
                FRun += 2;
                continue;
            }
            ++FRun;
            return;
        }
        ++FRun;
    }
}

// Handles ':' and '@', which start a variable in some dialects and are a mere symbol in others.
void TQeltSynSQLSyn::ScanVariable()
{
    const QChar ch = FLine[FRun];
    // SQL Server's "@@" names go through the keyword table, so a listed one gets its own kind and
    // another one shows as an identifier.
    if (IsMSSQL(FDialect) && ch == u'@' && At(FRun + 1) == u'@') {
        ScanWord();
        return;
    }
    // This leaves ":name" as a variable for Oracle and Ingres, and "@name" for the dialects other
    // than MySQL and Oracle.
    if ((ch == u'@' && (FDialect == D::sqlMySQL || FDialect == D::sqlOracle)) ||
        (ch == u':' && FDialect != D::sqlOracle && FDialect != D::sqlIngres)) {
        FTokenKind = K::tkSymbol;
        ++FRun;
        return;
    }
    FTokenKind = K::tkVariable;
    ++FRun;
    // The comment test is needed where '-' is an identifier character: in the standard dialect
    // "@a--x" must end after "@a".
    while (FRun < FLine.size() && IsIdentChar(FLine[FRun]) && !IsLineCommentAt(FRun))
        ++FRun;
}

void TQeltSynSQLSyn::ScanWord()
{
    qsizetype length = 0;
    FTokenKind = WordKind(FLowerLine, FRun, &length);
    // A listed word of kind tkComment, such as a remark command, makes the rest of the line a
    // comment, itself included.
    if (FTokenKind == K::tkComment) {
        ScanToLineEnd(K::tkComment);
        return;
    }
    // At least one character is taken, so the scan moves on even if the run were empty.
    FRun += std::max<qsizetype>(length, 1);
}

// Produces one token from FTokenPos up to the new FRun. An open comment or string is continued
// before the character itself is looked at.
void TQeltSynSQLSyn::Next()
{
    FTokenPos = FRun;
    const QChar ch = At(FRun);
    const char16_t c = ch.unicode();
    const bool lineBreak = c == 0 || c == u'\r' || c == u'\n';
    // A line break met at the start of a token is left to the switch and becomes a space token,
    // while FRange keeps the comment open.
    if ((FRange == R::rsComment || FRange == R::rsConditionalComment) && !lineBreak) {
        ScanBlockComment();
        return;
    }
    if (FRange == R::rsString && c != 0) {
        ScanString();
        return;
    }
    // Takes one character plus at most one of the followers, so "||=" becomes "||" and "=".
    auto symbol = [this](std::initializer_list<char16_t> followers) {
        FTokenKind = K::tkSymbol;
        ++FRun;
        for (char16_t f : followers) {
            if (At(FRun) == f) {
                ++FRun;
                return;
            }
        }
    };
    switch (c) {
    case 0:
        FTokenKind = K::tkNull;
        ++FRun;
        return;
    case u'\r':
        FTokenKind = K::tkSpace;
        ++FRun;
        if (At(FRun) == u'\n')
            ++FRun;
        return;
    case u'\n':
        FTokenKind = K::tkSpace;
        ++FRun;
        return;
    case u'\'':
        ScanString();
        return;
    case u'"':
        ScanQuoted(u'"');
        return;
    case u'[':
        if (IsMSSQL(FDialect) || FDialect == D::sqlSQLite)
            ScanQuoted(u']');
        else
            symbol({});
        return;
    case u'`':
        if (FDialect == D::sqlMySQL || FDialect == D::sqlSQLite) {
            ScanQuoted(u'`');
        } else {
            FTokenKind = K::tkUnknown;
            ++FRun;
        }
        return;
    case u'-':
        if (At(FRun + 1) == u'-')
            ScanToLineEnd(K::tkComment);
        else
            symbol({});
        return;
    case u'/':
        if (At(FRun + 1) == u'*') {
            const bool conditional = FDialect == D::sqlMySQL && At(FRun + 2) == u'!';
            // Set before the call, because ScanBlockComment tells the two comment kinds apart by
            // FRange alone.
            FRange = conditional ? R::rsConditionalComment : R::rsComment;
            FRun += 2;
            ScanBlockComment();
        } else if (At(FRun + 1) == u'/' && FDialect == D::sqlNexus) {
            ScanToLineEnd(K::tkComment);
        } else {
            symbol({u'='});
        }
        return;
    case u'#':
        if (FDialect == D::sqlMySQL) {
            ScanToLineEnd(K::tkComment);
        } else {
            FTokenKind = K::tkUnknown;
            ++FRun;
        }
        return;
    case u':':
    case u'@':
        ScanVariable();
        return;
    case u'!':
    case u'%':
    case u'*':
    case u'^':
        symbol({u'='});
        return;
    case u'&':
        symbol({u'&', u'='});
        return;
    case u'+':
        symbol({u'+', u'='});
        return;
    case u'|':
        symbol({u'|', u'='});
        return;
    case u'<':
        FTokenKind = K::tkSymbol;
        ++FRun;
        if (At(FRun) == u'=') {
            ++FRun;
        } else if (At(FRun) == u'<') {
            // The only three-character symbol, "<<=", is put together here.
            ++FRun;
            if (At(FRun) == u'=')
                ++FRun;
        }
        return;
    case u'=':
        symbol({u'=', u'>'});
        return;
    case u'>':
        symbol({u'=', u'>'});
        return;
    case u'(':
    case u')':
    case u',':
    case u'.':
    case u';':
    case u'?':
    case u']':
    case u'{':
    case u'}':
    case u'~':
        symbol({});
        return;
    case u'$':
    case u'\\':
        FTokenKind = K::tkUnknown;
        ++FRun;
        return;
    default:
        break;
    }
    if (c < 32 || c == u' ') {
        FTokenKind = K::tkSpace;
        ++FRun;
        // A run that starts with a blank also takes in any line breaks that follow it.
        while (FRun < FLine.size() && FLine[FRun].unicode() <= 32)
            ++FRun;
        return;
    }
    if (c >= u'0' && c <= u'9') {
        // A number stops before ".." (a range) and before "--" (a line comment).
        FTokenKind = K::tkNumber;
        ++FRun;
        while (FRun < FLine.size()) {
            const QChar d = FLine[FRun];
            if (d >= u'0' && d <= u'9') {
                ++FRun;
            } else if (d == u'.' && At(FRun + 1) != u'.') {
                // "1.5" is one number, while "1..5" stops after the "1".
                ++FRun;
            } else if (d == u'-' && At(FRun + 1) != u'-') {
                // A single dash stays in the token, so "10-3" is one number; "10--x" ends after
                // "10".
                ++FRun;
            } else {
                break;
            }
        }
        return;
    }
    // Taken one at a time: these are no identifier characters in any dialect and could not match a
    // table word.
    if (c > 126) {
        FTokenKind = K::tkUnknown;
        ++FRun;
        return;
    }
    // Only letters and the underscore get this far, and they are identifier characters in every
    // dialect.
    ScanWord();
}

} // namespace Tallowin
