// The scanner of the SQLite grammar parser: the symbol numbers the grammar and the statement
// analysis share, the keyword table and the token rules over UTF-16 text.
#pragma once

#include "sql/TCocoRScanner.h"

namespace Tallowin {

/// The terminal symbols of the SQLite grammar, numbered as the grammar, its error texts and the
/// statement analysis count them; NoSymbol is what the scanner returns for unrecognised text.
namespace SQLiteSym {
enum : int {
    EndOfFile = 0,
    Ident = 1,
    IntegerLiteral = 2,
    FloatLiteral = 3,
    StringLiteral = 4,
    BlobLiteral = 5,
    BindParam = 6,
    Semicolon = 7,
    Explain = 8,
    Query = 9,
    Plan = 10,
    Alter = 11,
    Table = 12,
    Point = 13,
    Rename = 14,
    Add = 15,
    Constraint = 16,
    Check = 17,
    OpenParen = 18,
    CloseParen = 19,
    Column = 20,
    Drop = 21,
    Analyze = 22,
    Attach = 23,
    Database = 24,
    As = 25,
    Key = 26,
    Begin = 27,
    Deferred = 28,
    Immediate = 29,
    Exclusive = 30,
    Transaction = 31,
    Primary = 32,
    Asc = 33,
    Desc = 34,
    Autoincrement = 35,
    Not = 36,
    Null = 37,
    Unique = 38,
    Default = 39,
    True = 40,
    False = 41,
    Collate = 42,
    Generated = 43,
    Always = 44,
    Stored = 45,
    Virtual = 46,
    Commit = 47,
    End = 48,
    On = 49,
    Conflict = 50,
    Rollback = 51,
    Abort = 52,
    Fail = 53,
    Ignore = 54,
    Replace = 55,
    Union = 56,
    All = 57,
    Intersect = 58,
    Except = 59,
    Create = 60,
    Temp = 61,
    Temporary = 62,
    Index = 63,
    If = 64,
    Exists = 65,
    Comma = 66,
    Where = 67,
    Strict = 68,
    Without = 69,
    Rowid = 70,
    With = 71,
    Recursive = 72,
    Materialized = 73,
    Trigger = 74,
    Before = 75,
    After = 76,
    Instead = 77,
    Of = 78,
    Delete = 79,
    Insert = 80,
    Update = 81,
    For = 82,
    Each = 83,
    Row = 84,
    Statement = 85,
    When = 86,
    Star = 87,
    Returning = 88,
    From = 89,
    Order = 90,
    By = 91,
    Limit = 92,
    Offset = 93,
    Do = 94,
    Nothing = 95,
    Set = 96,
    Or = 97,
    Into = 98,
    Values = 99,
    Equal = 100,
    View = 101,
    Using = 102,
    Detach = 103,
    References = 104,
    Deferrable = 105,
    Initially = 106,
    Cascade = 107,
    Restrict = 108,
    No = 109,
    Action = 110,
    Match = 111,
    Natural = 112,
    Cross = 113,
    Inner = 114,
    Left = 115,
    Right = 116,
    Full = 117,
    Outer = 118,
    Join = 119,
    CurrentTime = 120,
    CurrentDate = 121,
    CurrentTimestamp = 122,
    Nulls = 123,
    First = 124,
    Last = 125,
    Pragma = 126,
    Indexed = 127,
    Raise = 128,
    Reindex = 129,
    Release = 130,
    Savepoint = 131,
    To = 132,
    Select = 133,
    Distinct = 134,
    Group = 135,
    Having = 136,
    Window = 137,
    Plus = 138,
    Minus = 139,
    Foreign = 140,
    Vacuum = 141,
    And = 142,
    Cast = 143,
    Case = 144,
    Then = 145,
    Else = 146,
    Tilde = 147,
    Isnull = 148,
    Notnull = 149,
    Is = 150,
    EqualEqual = 151,
    NotEqual = 152,
    LessGreater = 153,
    Like = 154,
    Glob = 155,
    Regexp = 156,
    Escape = 157,
    Between = 158,
    In = 159,
    Less = 160,
    LessEqual = 161,
    Greater = 162,
    GreaterEqual = 163,
    ShiftLeft = 164,
    ShiftRight = 165,
    Ampersand = 166,
    Bar = 167,
    Slash = 168,
    Percent = 169,
    Concat = 170,
    Arrow = 171,
    Arrow2 = 172,
    Filter = 173,
    Over = 174,
    Unbounded = 175,
    Preceding = 176,
    Following = 177,
    Current = 178,
    Partition = 179,
    Range = 180,
    Rows = 181,
    Groups = 182,
    Exclude = 183,
    Others = 184,
    Ties = 185,
    NoSymbol = 186,
};
/// The highest number of a real symbol.
constexpr int MaxSymbol = 185;
} // namespace SQLiteSym

/// The symbol's name as its "expected" error text begins: EOF, ident, ... or a keyword or
/// punctuation between double quotation marks; "not" for NoSymbol.
QString SQLiteSymbolName(int symbol);

/// The symbol number of a keyword (upper-case letters), or SQLiteSym::Ident for any other word.
int SQLiteKeywordSymbol(QStringView upperWord);

class TSQLiteBaseParser;

/// Turns SQL text into SQLite grammar symbols: reads every character upper-cased, skips blanks
/// and control characters, collects comments into its comment list and returns NoSymbol for text
/// it cannot classify. Owned by its parser; used by the thread that runs the parser.
class TSQLiteBaseParserScanner : public TCocoRScanner
{
public:
    explicit TSQLiteBaseParserScanner(TSQLiteBaseParser *owner = nullptr);

    int Get() override;
    void NextCh() override { Advance(); }

    TSQLiteBaseParser *Owner() const { return FOwner; }
    /// The comments met since the parser last emptied the list.
    TCommentList &LastCommentList() { return fLastCommentList; }

private:
    void Advance()
    {
        TScannerState &s = FState;
        s.FLastInputCh = s.FCurrInputCh;
        s.FBufferPosition += 2;
        const char16_t c = UpperCharAt(s.FBufferPosition);
        s.FCurrInputCh = c;
        if (c == u'\r' || (c == u'\n' && s.FLastInputCh != u'\r'))
            NewLine();
    }
    void NewLine();
    bool AtTerminator() const { return FState.FBufferPosition >= FSourceLen - 2; }
    bool ReadComment();
    int ScanToken(bool &ranIntoEnd);
    int ScanNumber(char16_t first);
    bool ScanDigits();
    int ScanParameter();
    int ScanIdentifier();

    TSQLiteBaseParser *FOwner = nullptr;
    TCommentList fLastCommentList;
};

} // namespace Tallowin
