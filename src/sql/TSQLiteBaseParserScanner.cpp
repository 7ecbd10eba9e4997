/*
 * Turns SQL text into the parser's symbol numbers, one token per call of Get, and maps numbers and
 * words to each other through two tables. Get skips blanks and comments, shifts the three-token
 * window in FState, then has ScanToken choose a rule from the first character. The longer rules
 * have their own Scan methods, and words end in a lookup in a hash table of keywords. All of them
 * consume input through Advance and share FState, whose positions are byte offsets, two per UTF-16
 * code unit. FbpCurrToken must therefore be set before a rule runs, because ScanIdentifier rereads
 * its word from there.
 */
#include "sql/TSQLiteBaseParserScanner.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace Tallowin {

namespace {

// The position in this array is the symbol number, so the order is fixed: entry 52 is "ABORT", and
// the keyword list gives ABORT the number 52. Inserting or moving a name shifts the ones behind it
// and breaks their match with Keywords and SQLiteSym. Fixed texts carry their own double quotes,
// while token classes such as ident have none.
const char *const SymbolNames[] = {"EOF",
                                   "ident",
                                   "integer_literal",
                                   "floating_point_literal",
                                   "string_literal",
                                   "blob_literal",
                                   "bind_param",
                                   "\";\"",
                                   "\"EXPLAIN\"",
                                   "\"QUERY\"",
                                   "\"PLAN\"",
                                   "\"ALTER\"",
                                   "\"TABLE\"",
                                   "\".\"",
                                   "\"RENAME\"",
                                   "\"ADD\"",
                                   "\"CONSTRAINT\"",
                                   "\"CHECK\"",
                                   "\"(\"",
                                   "\")\"",
                                   "\"COLUMN\"",
                                   "\"DROP\"",
                                   "\"ANALYZE\"",
                                   "\"ATTACH\"",
                                   "\"DATABASE\"",
                                   "\"AS\"",
                                   "\"KEY\"",
                                   "\"BEGIN\"",
                                   "\"DEFERRED\"",
                                   "\"IMMEDIATE\"",
                                   "\"EXCLUSIVE\"",
                                   "\"TRANSACTION\"",
                                   "\"PRIMARY\"",
                                   "\"ASC\"",
                                   "\"DESC\"",
                                   "\"AUTOINCREMENT\"",
                                   "\"NOT\"",
                                   "\"NULL\"",
                                   "\"UNIQUE\"",
                                   "\"DEFAULT\"",
                                   "\"TRUE\"",
                                   "\"FALSE\"",
                                   "\"COLLATE\"",
                                   "\"GENERATED\"",
                                   "\"ALWAYS\"",
                                   "\"STORED\"",
                                   "\"VIRTUAL\"",
                                   "\"COMMIT\"",
                                   "\"END\"",
                                   "\"ON\"",
                                   "\"CONFLICT\"",
                                   "\"ROLLBACK\"",
                                   "\"ABORT\"",
                                   "\"FAIL\"",
                                   "\"IGNORE\"",
                                   "\"REPLACE\"",
                                   "\"UNION\"",
                                   "\"ALL\"",
                                   "\"INTERSECT\"",
                                   "\"EXCEPT\"",
                                   "\"CREATE\"",
                                   "\"TEMP\"",
                                   "\"TEMPORARY\"",
                                   "\"INDEX\"",
                                   "\"IF\"",
                                   "\"EXISTS\"",
                                   "\",\"",
                                   "\"WHERE\"",
                                   "\"STRICT\"",
                                   "\"WITHOUT\"",
                                   "\"ROWID\"",
                                   "\"WITH\"",
                                   "\"RECURSIVE\"",
                                   "\"MATERIALIZED\"",
                                   "\"TRIGGER\"",
                                   "\"BEFORE\"",
                                   "\"AFTER\"",
                                   "\"INSTEAD\"",
                                   "\"OF\"",
                                   "\"DELETE\"",
                                   "\"INSERT\"",
                                   "\"UPDATE\"",
                                   "\"FOR\"",
                                   "\"EACH\"",
                                   "\"ROW\"",
                                   "\"STATEMENT\"",
                                   "\"WHEN\"",
                                   "\"*\"",
                                   "\"RETURNING\"",
                                   "\"FROM\"",
                                   "\"ORDER\"",
                                   "\"BY\"",
                                   "\"LIMIT\"",
                                   "\"OFFSET\"",
                                   "\"DO\"",
                                   "\"NOTHING\"",
                                   "\"SET\"",
                                   "\"OR\"",
                                   "\"INTO\"",
                                   "\"VALUES\"",
                                   "\"=\"",
                                   "\"VIEW\"",
                                   "\"USING\"",
                                   "\"DETACH\"",
                                   "\"REFERENCES\"",
                                   "\"DEFERRABLE\"",
                                   "\"INITIALLY\"",
                                   "\"CASCADE\"",
                                   "\"RESTRICT\"",
                                   "\"NO\"",
                                   "\"ACTION\"",
                                   "\"MATCH\"",
                                   "\"NATURAL\"",
                                   "\"CROSS\"",
                                   "\"INNER\"",
                                   "\"LEFT\"",
                                   "\"RIGHT\"",
                                   "\"FULL\"",
                                   "\"OUTER\"",
                                   "\"JOIN\"",
                                   "\"CURRENT_TIME\"",
                                   "\"CURRENT_DATE\"",
                                   "\"CURRENT_TIMESTAMP\"",
                                   "\"NULLS\"",
                                   "\"FIRST\"",
                                   "\"LAST\"",
                                   "\"PRAGMA\"",
                                   "\"INDEXED\"",
                                   "\"RAISE\"",
                                   "\"REINDEX\"",
                                   "\"RELEASE\"",
                                   "\"SAVEPOINT\"",
                                   "\"TO\"",
                                   "\"SELECT\"",
                                   "\"DISTINCT\"",
                                   "\"GROUP\"",
                                   "\"HAVING\"",
                                   "\"WINDOW\"",
                                   "\"+\"",
                                   "\"-\"",
                                   "\"FOREIGN\"",
                                   "\"VACUUM\"",
                                   "\"AND\"",
                                   "\"CAST\"",
                                   "\"CASE\"",
                                   "\"THEN\"",
                                   "\"ELSE\"",
                                   "\"~\"",
                                   "\"ISNULL\"",
                                   "\"NOTNULL\"",
                                   "\"IS\"",
                                   "\"==\"",
                                   "\"!=\"",
                                   "\"<>\"",
                                   "\"LIKE\"",
                                   "\"GLOB\"",
                                   "\"REGEXP\"",
                                   "\"ESCAPE\"",
                                   "\"BETWEEN\"",
                                   "\"IN\"",
                                   "\"<\"",
                                   "\"<=\"",
                                   "\">\"",
                                   "\">=\"",
                                   "\"<<\"",
                                   "\">>\"",
                                   "\"&\"",
                                   "\"|\"",
                                   "\"/\"",
                                   "\"%\"",
                                   "\"||\"",
                                   "\"->\"",
                                   "\"->>\"",
                                   "\"FILTER\"",
                                   "\"OVER\"",
                                   "\"UNBOUNDED\"",
                                   "\"PRECEDING\"",
                                   "\"FOLLOWING\"",
                                   "\"CURRENT\"",
                                   "\"PARTITION\"",
                                   "\"RANGE\"",
                                   "\"ROWS\"",
                                   "\"GROUPS\"",
                                   "\"EXCLUDE\"",
                                   "\"OTHERS\"",
                                   "\"TIES\""};
// Catches a name added or dropped without a change to MaxSymbol, and so keeps the range check in
// SQLiteSymbolName valid. It compares counts only; two swapped names would still compile.
static_assert(sizeof(SymbolNames) / sizeof(SymbolNames[0]) == SQLiteSym::MaxSymbol + 1);

// Pairs a keyword with its number. The hash table stores indexes into the array of these pairs,
// not copies of them.
struct TKeyword
{
    const char *Word;
    // The number handed to the parser, which is also the word's index in SymbolNames.
    int Symbol;
};

// The keywords in alphabetical order: every symbol whose name is an upper-case word.
const TKeyword Keywords[] = {
    {"ABORT", 52},
    {"ACTION", 110},
    {"ADD", 15},
    {"AFTER", 76},
    {"ALL", 57},
    {"ALTER", 11},
    {"ALWAYS", 44},
    {"ANALYZE", 22},
    {"AND", 142},
    {"AS", 25},
    {"ASC", 33},
    {"ATTACH", 23},
    {"AUTOINCREMENT", 35},
    {"BEFORE", 75},
    {"BEGIN", 27},
    {"BETWEEN", 158},
    {"BY", 91},
    {"CASCADE", 107},
    {"CASE", 144},
    {"CAST", 143},
    {"CHECK", 17},
    {"COLLATE", 42},
    {"COLUMN", 20},
    {"COMMIT", 47},
    {"CONFLICT", 50},
    {"CONSTRAINT", 16},
    {"CREATE", 60},
    {"CROSS", 113},
    {"CURRENT", 178},
    {"CURRENT_DATE", 121},
    {"CURRENT_TIME", 120},
    {"CURRENT_TIMESTAMP", 122},
    {"DATABASE", 24},
    {"DEFAULT", 39},
    {"DEFERRABLE", 105},
    {"DEFERRED", 28},
    {"DELETE", 79},
    {"DESC", 34},
    {"DETACH", 103},
    {"DISTINCT", 134},
    {"DO", 94},
    {"DROP", 21},
    {"EACH", 83},
    {"ELSE", 146},
    {"END", 48},
    {"ESCAPE", 157},
    {"EXCEPT", 59},
    {"EXCLUDE", 183},
    {"EXCLUSIVE", 30},
    {"EXISTS", 65},
    {"EXPLAIN", 8},
    {"FAIL", 53},
    {"FALSE", 41},
    {"FILTER", 173},
    {"FIRST", 124},
    {"FOLLOWING", 177},
    {"FOR", 82},
    {"FOREIGN", 140},
    {"FROM", 89},
    {"FULL", 117},
    {"GENERATED", 43},
    {"GLOB", 155},
    {"GROUP", 135},
    {"GROUPS", 182},
    {"HAVING", 136},
    {"IF", 64},
    {"IGNORE", 54},
    {"IMMEDIATE", 29},
    {"IN", 159},
    {"INDEX", 63},
    {"INDEXED", 127},
    {"INITIALLY", 106},
    {"INNER", 114},
    {"INSERT", 80},
    {"INSTEAD", 77},
    {"INTERSECT", 58},
    {"INTO", 98},
    {"IS", 150},
    {"ISNULL", 148},
    {"JOIN", 119},
    {"KEY", 26},
    {"LAST", 125},
    {"LEFT", 115},
    {"LIKE", 154},
    {"LIMIT", 92},
    {"MATCH", 111},
    {"MATERIALIZED", 73},
    {"NATURAL", 112},
    {"NO", 109},
    {"NOT", 36},
    {"NOTHING", 95},
    {"NOTNULL", 149},
    {"NULL", 37},
    {"NULLS", 123},
    {"OF", 78},
    {"OFFSET", 93},
    {"ON", 49},
    {"OR", 97},
    {"ORDER", 90},
    {"OTHERS", 184},
    {"OUTER", 118},
    {"OVER", 174},
    {"PARTITION", 179},
    {"PLAN", 10},
    {"PRAGMA", 126},
    {"PRECEDING", 176},
    {"PRIMARY", 32},
    {"QUERY", 9},
    {"RAISE", 128},
    {"RANGE", 180},
    {"RECURSIVE", 72},
    {"REFERENCES", 104},
    {"REGEXP", 156},
    {"REINDEX", 129},
    {"RELEASE", 130},
    {"RENAME", 14},
    {"REPLACE", 55},
    {"RESTRICT", 108},
    {"RETURNING", 88},
    {"RIGHT", 116},
    {"ROLLBACK", 51},
    {"ROW", 84},
    {"ROWID", 70},
    {"ROWS", 181},
    {"SAVEPOINT", 131},
    {"SELECT", 133},
    {"SET", 96},
    {"STATEMENT", 85},
    {"STORED", 45},
    {"STRICT", 68},
    {"TABLE", 12},
    {"TEMP", 61},
    {"TEMPORARY", 62},
    {"THEN", 145},
    {"TIES", 185},
    {"TO", 132},
    {"TRANSACTION", 31},
    {"TRIGGER", 74},
    {"TRUE", 40},
    {"UNBOUNDED", 175},
    {"UNION", 56},
    {"UNIQUE", 38},
    {"UPDATE", 81},
    {"USING", 102},
    {"VACUUM", 141},
    {"VALUES", 99},
    {"VIEW", 101},
    {"VIRTUAL", 46},
    {"WHEN", 86},
    {"WHERE", 67},
    {"WINDOW", 137},
    {"WITH", 71},
    {"WITHOUT", 69},
};

// Sizes the buffer in Find and is its upper length limit. A longer keyword added to the list
// without raising this would go into the table but never be found, since Find would answer Ident
// on length alone.
constexpr int LongestKeyword = 17; // CURRENT_TIMESTAMP

// An open-addressing table over the upper-case keyword texts, filled once per process; any map
// from the word to its symbol serves, and this one needs no allocation per lookup.
class TKeywordTable
{
public:
    // Inserts each keyword at its hash slot or, if that is taken, at the next free one, wrapping
    // at the end. Find has to use the same hash and the same step, or it would stop at an empty
    // slot before reaching a displaced word.
    TKeywordTable()
    {
        // Empty is -1 because 0 is a real index, that of ABORT. The fill has to come before the
        // first probe, as the array has no defined content until then.
        FSlots.fill(-1);
        for (int i = 0; i < int(std::size(Keywords)); ++i) {
            const char *word = Keywords[i].Word;
            const int length = int(std::strlen(word));
            std::size_t slot = Hash(word, length);
            // Ends because there are far fewer keywords than slots. Equal words are not detected:
            // a second copy would take a later slot and Find would always return the first.
            while (FSlots[slot] >= 0)
                slot = (slot + 1) & Mask;
            FSlots[slot] = i;
        }
    }

    // Takes the characters through a callable, so callers can upper-case them on the fly without
    // building a string. Whatever is not a keyword gives Ident, never an error; the caller must
    // supply capitals, since a lower-case letter also gives Ident.
    template <class TChars> int Find(const TChars &chars, int length) const
    {
        // The shortest keywords, such as AS and BY, have two letters. The upper limit also
        // protects the fixed buffer below, so this test must stay ahead of the copy.
        if (length < 2 || length > LongestKeyword)
            return SQLiteSym::Ident;
        char word[LongestKeyword];
        for (int i = 0; i < length; ++i) {
            const char16_t c = chars(i);
            // Keywords contain only A to Z and the underscore, so a digit, a lower-case letter or
            // a non-ASCII character settles the answer before hashing. It also makes the narrowing
            // to char below lossless.
            if (!((c >= u'A' && c <= u'Z') || c == u'_'))
                return SQLiteSym::Ident;
            word[i] = char(c);
        }
        std::size_t slot = Hash(word, length);
        for (;;) {
            const int index = FSlots[slot];
            // An empty slot proves the word absent, because insertion would have used that slot.
            // This holds only while entries are never removed.
            if (index < 0)
                return SQLiteSym::Ident;
            const char *candidate = Keywords[index].Word;
            // The buffer has no terminating zero, so the comparison is bounded by length. The
            // second test rejects longer keywords that merely begin with the word: ROW matches the
            // first three letters of ROWS, but there candidate[3] is S. It reads within the
            // candidate, since equality over length characters means the candidate is at least
            // that long.
            if (std::strncmp(candidate, word, std::size_t(length)) == 0 && candidate[length] == 0)
                return Keywords[index].Symbol;
            slot = (slot + 1) & Mask;
        }
    }

private:
    static constexpr std::size_t Size = 1024;
    // Works as a modulus only because Size is a power of two: slot 1023 plus 1, masked, is 0.
    static constexpr std::size_t Mask = Size - 1;

    // Mixes in one byte at a time by exclusive or and multiplication. The arithmetic is unsigned
    // 32-bit, so overflow wraps in a defined way, and the mask reduces the result to a slot from 0
    // to 1023.
    static std::size_t Hash(const char *word, int length)
    {
        std::uint32_t h = 2166136261u;
        for (int i = 0; i < length; ++i)
            h = (h ^ std::uint8_t(word[i])) * 16777619u;
        return h & Mask;
    }

    // Each slot holds an index into Keywords, or -1 when empty.
    std::array<int, Size> FSlots;
};

// The function-local static is built on the first call, and the language guarantees that this
// happens once even when several threads arrive together. Afterwards the table is only read.
const TKeywordTable &KeywordTable()
{
    static const TKeywordTable table;
    return table;
}

// Character classes of the token rules, over code units after upper-casing.
constexpr bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Tests capitals only, which is enough because the scanner reads its input upper-cased.
constexpr bool IsHex(char16_t c)
{
    return IsDigit(c) || (c >= u'A' && c <= u'F');
}

// N: "!", "#", "$", digits, "@", "A" to "Z", "\", "^", "_", "a" to "{", "}", and U+007F upward.
constexpr bool IsNameChar(char16_t c)
{
    if (c >= 0x7F)
        return true;
    return c == u'!' || c == u'#' || c == u'$' || IsDigit(c) || c == u'@' || (c >= u'A' && c <= u'Z') || c == u'\\' ||
           c == u'^' || c == u'_' || (c >= u'a' && c <= u'{') || c == u'}';
}

// P: the name characters without "$" and "@"; P0: P without digits.
constexpr bool IsParamChar(char16_t c)
{
    return IsNameChar(c) && c != u'$' && c != u'@';
}

// Applies only to the part of a parameter name after "::". The first part may start with a digit
// and is tested with IsParamChar instead.
constexpr bool IsParamStart(char16_t c)
{
    return IsParamChar(c) && !IsDigit(c);
}

} // namespace

// Table names come back with their quotes, so 52 gives "ABORT" in double quotes. NoSymbol gives
// the bare word not, and any other number outside the table gives a null QString.
QString SQLiteSymbolName(int symbol)
{
    if (symbol >= 0 && symbol <= SQLiteSym::MaxSymbol)
        return QString::fromLatin1(SymbolNames[symbol]);
    if (symbol == SQLiteSym::NoSymbol)
        return QStringLiteral("not");
    return QString();
}

// Expects the word already in capitals: SELECT gives 133, but select gives Ident, as does any word
// that is not a keyword.
int SQLiteKeywordSymbol(QStringView upperWord)
{
    return KeywordTable().Find([&](int i) { return char16_t(upperWord[i].unicode()); }, int(upperWord.size()));
}

TSQLiteBaseParserScanner::TSQLiteBaseParserScanner(TSQLiteBaseParser *owner) : FOwner(owner)
{
    // The token rules compare only with capitals, for example X for blobs and hexadecimal numbers
    // and E for exponents. Without this setting, x'00' or 1e5 would no longer be read as one
    // literal.
    SetReadUpperCase(true);
    // The result is dropped on purpose: the call builds the shared table now instead of during the
    // first word scanned.
    KeywordTable();
}

// The callback runs after the line number has been raised but before FStartOfLine moves, so a
// handler that looks at the state sees the new line with the old line start.
void TSQLiteBaseParserScanner::NewLine()
{
    ++FState.FCurrLine;
    if (FOnStatusUpdate)
        FOnStatusUpdate(FState.FCurrLine);
    FState.FStartOfLine = FState.FBufferPosition;
}

// Returns the symbol of the next token and records its place in FNextSymbol. Text that fits no
// rule comes back as NoSymbol with its position and length, so the caller can report it and go on
// reading.
int TSQLiteBaseParserScanner::Get()
{
    // Blanks and comments may alternate, so the loop starts over after each closed comment. It
    // ends at the first character that is neither, or at the end of the input.
    for (;;) {
        // Zero is left out of the range because it stands for the end; skipping it would run past
        // the text.
        while (FState.FCurrInputCh >= 1 && FState.FCurrInputCh <= 0x20)
            Advance();
        if ((FState.FCurrInputCh == u'-' || FState.FCurrInputCh == u'/') && ReadComment())
            continue;
        break;
    }
    // The window must move oldest first. Overwriting FNextSymbol before it is copied would lose
    // the token the parser is about to treat as current.
    FState.FLastSymbol = FState.FCurrentSymbol;
    FState.FCurrentSymbol = FState.FNextSymbol;
    TSymbolPosition &next = FState.FNextSymbol;
    next.FPos = FState.FBufferPosition;
    next.FLine = FState.FCurrLine;
    // The difference is in bytes, so it is halved to get characters: a line starting at 40 and a
    // token at 46 give column 3, counted from zero.
    next.FCol = (FState.FBufferPosition - FState.FStartOfLine) / 2;
    next.FLen = 0;
    FState.FContextLen = 0;
    // Marks the token start for the length calculation below and for ScanIdentifier, so it has to
    // be set after the blanks are skipped and before ScanToken runs.
    FState.FbpCurrToken = FState.FBufferPosition;

    bool ranIntoEnd = false;
    const int symbol = ScanToken(ranIntoEnd);
    if (ranIntoEnd) {
        // An unterminated quoted name, string or parameter is an unrecognised token (as SQLite
        // says), never a silent end of the text; the read after it gives EOF.
        next.FLen = (FSourceLen - FState.FbpCurrToken) / 2 - 1;
        // The zero sends the next ScanToken into its end-of-input case, whatever character the
        // scan stopped on.
        FState.FCurrInputCh = 0;
        return SQLiteSym::NoSymbol;
    }
    // The end of the input consumes nothing, so it is given length 1 instead of 0. Other tokens
    // get their character count: from 10 to 14 for "<=" makes 2.
    next.FLen = symbol == SQLiteSym::EndOfFile ? 1 : (FState.FBufferPosition - FState.FbpCurrToken) / 2;
    return symbol;
}

// Returns true only for a comment that was closed, which tells Get to skip blanks again. If the
// text is not a comment, nothing is consumed, so ScanToken can still read the minus or slash as an
// operator.
bool TSQLiteBaseParserScanner::ReadComment()
{
    const char16_t first = FState.FCurrInputCh;
    // One character further is two bytes further. Peeking instead of advancing is what makes it
    // possible to back out below.
    const char16_t second = UpperCharAt(FState.FBufferPosition + 2);
    const bool lineComment = first == u'-' && second == u'-';
    const bool blockComment = first == u'/' && second == u'*';
    if (!lineComment && !blockComment) {
        // Stepped back: the character after it was looked at and the previous one is now this one.
        FState.FLastInputCh = FState.FCurrInputCh;
        return false;
    }
    const int start = FState.FBufferPosition;
    const int line = FState.FCurrLine;
    const int column = start - FState.FStartOfLine - 1;
    Advance();
    Advance();
    bool closed = false;
    if (lineComment) {
        while (FState.FCurrInputCh != 0 && FState.FCurrInputCh != u'\n')
            Advance();
        // The line break belongs to the comment. A line comment on a last line without a break
        // counts as unclosed, yet the current character is then zero, so Get simply reports the
        // end.
        if (FState.FCurrInputCh == u'\n') {
            Advance();
            closed = true;
        }
    } else {
        while (FState.FCurrInputCh != 0) {
            if (FState.FCurrInputCh == u'*' && CharAt(FState.FBufferPosition + 2) == u'/') {
                Advance();
                Advance();
                closed = true;
                break;
            }
            Advance();
        }
    }
    // The comment is recorded whether or not it was closed, with its delimiters included in the
    // text. The line number was saved before the first Advance, so the difference is the number of
    // lines the comment crossed.
    FState.FNumEOLInComment = FState.FCurrLine - line;
    fLastCommentList.Add(FSrcStream.mid(start / 2, (FState.FBufferPosition - start) / 2), line, column);
    // An unclosed comment at the end of the input counts as no comment: Get goes on with the end.
    return closed;
}

// The caller has already consumed the first character, so the loop may add nothing; the lookup
// still covers the whole word because it starts at FbpCurrToken. For select starting at 20, the
// position ends at 32, the length is 6 and the result is 133.
int TSQLiteBaseParserScanner::ScanIdentifier()
{
    while (IsNameChar(FState.FCurrInputCh))
        Advance();
    // The whole word lies inside the source, so it is read directly; only a-z are upper-cased.
    const QChar *word = FSrcStream.constData() + FState.FbpCurrToken / 2;
    const int length = (FState.FBufferPosition - FState.FbpCurrToken) / 2;
    return KeywordTable().Find(
        [word](int i) {
            const char16_t c = word[i].unicode();
            // Limiting this to ASCII keeps other letters from turning into keyword letters.
            // U+017F, whose Unicode capital is S, stays as it is and makes the word an Ident.
            return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
        },
        length);
}

// Reads digits with single underscores between them and returns false when an underscore has no
// digit after it, as in "1_" or "1__0". No digits at all counts as success, which lets "1." pass
// as a number.
bool TSQLiteBaseParserScanner::ScanDigits()
{
    for (;;) {
        const char16_t c = FState.FCurrInputCh;
        if (IsDigit(c)) {
            Advance();
        } else if (c == u'_') {
            Advance();
            if (!IsDigit(FState.FCurrInputCh))
                return false;
        } else {
            return true;
        }
    }
}

// The first character, a digit or a point, is already consumed and is passed in because it decides
// the form. On failure the characters read so far stay consumed and become the unrecognised token.
int TSQLiteBaseParserScanner::ScanNumber(char16_t first)
{
    if (first == u'0' && FState.FCurrInputCh == u'X') {
        Advance();
        if (!IsHex(FState.FCurrInputCh))
            return SQLiteSym::NoSymbol;
        for (;;) {
            while (IsHex(FState.FCurrInputCh))
                Advance();
            // An underscore must stand between hexadecimal digits: 0x1_F is one integer, while
            // "0x1_" and "0x" give NoSymbol.
            if (FState.FCurrInputCh != u'_')
                return SQLiteSym::IntegerLiteral;
            Advance();
            if (!IsHex(FState.FCurrInputCh))
                return SQLiteSym::NoSymbol;
        }
    }
    bool isFloat = first == u'.';
    if (!ScanDigits())
        return SQLiteSym::NoSymbol;
    // A number that began with a point cannot take a second one, so ".5.5" is read as two numbers,
    // ".5" and ".5".
    if (!isFloat && FState.FCurrInputCh == u'.') {
        Advance();
        isFloat = true;
        if (!ScanDigits())
            return SQLiteSym::NoSymbol;
    }
    if (FState.FCurrInputCh == u'E') {
        Advance();
        isFloat = true;
        if (FState.FCurrInputCh == u'+' || FState.FCurrInputCh == u'-')
            Advance();
        // The digit test comes first because ScanDigits alone would accept an empty exponent or
        // one starting with an underscore. So 1.5E-3 is a float, but "1E+" gives NoSymbol.
        if (!IsDigit(FState.FCurrInputCh) || !ScanDigits())
            return SQLiteSym::NoSymbol;
    }
    return isFloat ? SQLiteSym::FloatLiteral : SQLiteSym::IntegerLiteral;
}

// Runs after the "$", ":" or "@" has been consumed and needs at least one name character.
int TSQLiteBaseParserScanner::ScanParameter()
{
    // As in SQLite, a name may begin with a digit (":1", "@2x").
    if (!IsParamChar(FState.FCurrInputCh))
        return SQLiteSym::NoSymbol;
    Advance();
    while (IsParamChar(FState.FCurrInputCh))
        Advance();
    // Further parts are joined by exactly two colons, as in "$ns::name". A single colon, as in
    // ":a:b", or a digit right after the pair makes the whole token NoSymbol.
    while (FState.FCurrInputCh == u':') {
        Advance();
        if (FState.FCurrInputCh != u':')
            return SQLiteSym::NoSymbol;
        Advance();
        if (!IsParamStart(FState.FCurrInputCh))
            return SQLiteSym::NoSymbol;
        Advance();
        while (IsParamChar(FState.FCurrInputCh))
            Advance();
    }
    return SQLiteSym::BindParam;
}

// Dispatches on the first character and takes the longest operator that fits. Except at the end of
// the input, each path consumes at least one character, so repeated calls make progress even over
// text that is not recognised. ranIntoEnd is set only when a delimited token meets the end, and
// Get then replaces the returned EndOfFile with NoSymbol.
int TSQLiteBaseParserScanner::ScanToken(bool &ranIntoEnd)
{
    using namespace SQLiteSym;
    const char16_t c = FState.FCurrInputCh;
    switch (c) {
    case 0:
        // The end of the input, or a U+0000 or U+001A inside it: the position stays on it, so
        // that every further read gives EOF again.
        FState.FLastInputCh = 0;
        return EndOfFile;
    case u'!':
        Advance();
        if (FState.FCurrInputCh == u'=') {
            Advance();
            return NotEqual;
        }
        return ScanIdentifier();
    case u'"':
    case u'`':
    case u'[': {
        const char16_t close = c == u'[' ? u']' : c;
        Advance();
        for (;;) {
            const char16_t ch = FState.FCurrInputCh;
            if (ch == close) {
                Advance();
                return Ident;
            }
            // Only a backquoted name may contain a line break. The offending character is left
            // unread and begins the next scan, so "[a[b]" gives NoSymbol for "[a" and then the
            // name "[b]".
            if (c != u'`' && (ch == u'\n' || (c == u'[' && ch == u'[')))
                return NoSymbol;
            if (AtTerminator()) {
                ranIntoEnd = true;
                return EndOfFile;
            }
            Advance();
        }
    }
    case u'\'':
        Advance();
        for (;;) {
            if (FState.FCurrInputCh == u'\'') {
                Advance();
                // Two quotes in a row stand for one inside the string, so the closing quote is
                // known only after looking at the next character: 'it''s' is a single literal.
                if (FState.FCurrInputCh != u'\'')
                    return StringLiteral;
                Advance();
                continue;
            }
            if (AtTerminator()) {
                ranIntoEnd = true;
                return EndOfFile;
            }
            Advance();
        }
    case u'X':
        Advance();
        // The quote must follow directly. Otherwise X is an ordinary first letter, so "X 'ab'" is
        // a name followed by a string.
        if (FState.FCurrInputCh == u'\'') {
            Advance();
            while (IsHex(FState.FCurrInputCh))
                Advance();
            if (FState.FCurrInputCh != u'\'')
                return NoSymbol;
            Advance();
            return BlobLiteral;
        }
        return ScanIdentifier();
    case u'0':
    case u'1':
    case u'2':
    case u'3':
    case u'4':
    case u'5':
    case u'6':
    case u'7':
    case u'8':
    case u'9':
        Advance();
        return ScanNumber(c);
    case u'.':
        Advance();
        // A digit after the point makes it a fraction, as in ".5"; in "a.b" the point is a token
        // of its own.
        if (!IsDigit(FState.FCurrInputCh))
            return Point;
        return ScanNumber(c);
    case u'?':
        Advance();
        while (IsDigit(FState.FCurrInputCh))
            Advance();
        return BindParam;
    case u'$':
    case u':':
    case u'@': {
        Advance();
        const int symbol = ScanParameter();
        // A parenthesised suffix belongs to the parameter only when it follows without a gap, as
        // in "$a(b)". After a blank, the parenthesis is a separate token.
        if (symbol != BindParam || FState.FCurrInputCh != u'(')
            return symbol;
        Advance();
        for (;;) {
            const char16_t ch = FState.FCurrInputCh;
            if (ch == u')') {
                Advance();
                return BindParam;
            }
            if (ch == u'\n')
                return NoSymbol;
            if (AtTerminator()) {
                ranIntoEnd = true;
                return EndOfFile;
            }
            Advance();
        }
    }
    case u';':
        Advance();
        return Semicolon;
    case u'(':
        Advance();
        return OpenParen;
    case u')':
        Advance();
        return CloseParen;
    case u',':
        Advance();
        return Comma;
    case u'*':
        Advance();
        return Star;
    case u'+':
        Advance();
        return Plus;
    case u'~':
        Advance();
        return Tilde;
    case u'&':
        Advance();
        return Ampersand;
    case u'%':
        Advance();
        return Percent;
    case u'/':
        Advance();
        return Slash;
    case u'=':
        Advance();
        // Both spellings of equality have their own symbols, as do "!=" and "<>", so a grammar
        // rule has to accept either one.
        if (FState.FCurrInputCh == u'=') {
            Advance();
            return EqualEqual;
        }
        return Equal;
    case u'<':
        Advance();
        switch (FState.FCurrInputCh) {
        case u'>':
            Advance();
            return LessGreater;
        case u'=':
            Advance();
            return LessEqual;
        case u'<':
            Advance();
            return ShiftLeft;
        default:
            return Less;
        }
    case u'>':
        Advance();
        if (FState.FCurrInputCh == u'=') {
            Advance();
            return GreaterEqual;
        }
        if (FState.FCurrInputCh == u'>') {
            Advance();
            return ShiftRight;
        }
        return Greater;
    case u'|':
        Advance();
        if (FState.FCurrInputCh == u'|') {
            Advance();
            return Concat;
        }
        return Bar;
    case u'-':
        Advance();
        if (FState.FCurrInputCh == u'>') {
            Advance();
            if (FState.FCurrInputCh == u'>') {
                Advance();
                return Arrow2;
            }
            return Arrow;
        }
        return Minus;
    case u']':
        Advance();
        return NoSymbol;
    default:
        if (c <= 0x20) {
            Advance();
            return NoSymbol;
        }
        // With the cases above taken out, each character left over from U+0021 upward is a name
        // character, so it can be consumed without a test before ScanIdentifier reads the rest.
        Advance();
        return ScanIdentifier();
    }
}

} // namespace Tallowin
