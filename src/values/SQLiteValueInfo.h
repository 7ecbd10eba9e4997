// What one cell value of a SQLite column is and could become, without a database: storage
// classes, column affinity and STRICT types, what a typed text is stored as, how a stored value
// reads, how a number reads as a date, and which line-break style a text uses. Pure functions,
// usable from any thread; none reads the process locale except TryParseReal's regional fallback.
#pragma once

#include "values/TSQLiteStorageClass.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <initializer_list>

namespace Tallowin {

/// A column's type affinity, by SQLite's rules for declared types.
enum class TSQLiteAffinity : quint8 { afBlob, afText, afNumeric, afInteger, afReal };

/// The type of a column of a STRICT table; stNone for other tables and for names a STRICT table
/// does not take.
enum class TSQLiteStrictType : quint8 { stNone, stAny, stInt, stReal, stText, stBlob };

/// Why a text could not be converted for a storage class.
enum class TValueProblem : quint8 { vpNone, vpNotAnInteger, vpNotAReal, vpNotHexBytes };

/// A text converted for one storage class: only the member of that class is meaningful, the
/// others stay zero or empty.
struct TSQLiteValue
{
    TValueProblem Problem = TValueProblem::vpNone;
    qint64 AsInt = 0;
    double AsFloat = 0.0;
    QByteArray AsBytes;

    bool Ok() const { return Problem == TValueProblem::vpNone; }
};

/// One way a typed text can end up in a column: bound as one class, stored as another.
struct TSQLiteStorageOption
{
    TSQLiteStorageClass Bound = TSQLiteStorageClass::scNull;
    TSQLiteStorageClass Stored = TSQLiteStorageClass::scNull;

    bool operator==(const TSQLiteStorageOption &) const = default;
};
static_assert(sizeof(TSQLiteStorageOption) == 2);
using TSQLiteStorageOptions = QList<TSQLiteStorageOption>;

/// One reading of a number as a date and time; Text is empty when the reading is not Valid.
struct TDateReading
{
    QString Name;
    QString Text;
    bool Valid = false;
};
using TDateReadings = QList<TDateReading>;

/// The typing of one column: its affinity and, for a column of a STRICT table, its strict type
/// (else stNone). A value of 16 bits, the affinity in the low byte.
struct TSQLiteColumnTyping
{
    TSQLiteAffinity Affinity = TSQLiteAffinity::afBlob;
    TSQLiteStrictType StrictType = TSQLiteStrictType::stNone;

    quint16 Bits() const { return quint16(quint8(Affinity)) | quint16(quint16(quint8(StrictType)) << 8); }
    bool operator==(const TSQLiteColumnTyping &) const = default;
};
static_assert(sizeof(TSQLiteColumnTyping) == 2);

/// A set of storage classes: bit n for the class of ordinal n.
class TSQLiteStorageClasses
{
public:
    constexpr TSQLiteStorageClasses() = default;
    constexpr TSQLiteStorageClasses(std::initializer_list<TSQLiteStorageClass> classes)
    {
        for (TSQLiteStorageClass storageClass : classes)
            FBits |= Bit(storageClass);
    }

    constexpr bool Contains(TSQLiteStorageClass storageClass) const { return (FBits & Bit(storageClass)) != 0; }
    constexpr void Include(TSQLiteStorageClass storageClass) { FBits |= Bit(storageClass); }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr quint8 Bits() const { return FBits; }
    constexpr bool operator==(const TSQLiteStorageClasses &) const = default;

private:
    static constexpr quint8 Bit(TSQLiteStorageClass storageClass) { return quint8(1u << quint8(storageClass)); }

    quint8 FBits = 0;
};

/// 1 INTEGER, 2 REAL, 3 TEXT, 4 BLOB; any other code (5 is the engine's NULL) scNull.
TSQLiteStorageClass StorageClassFromSQLiteType(int typeCode);
/// "INTEGER", "REAL", "TEXT", "BLOB" or "NULL".
QString StorageClassName(TSQLiteStorageClass storageClass);

/// The affinity of a declared column type by SQLite's five rules, in their order.
TSQLiteAffinity AffinityFromDeclaredType(const QString &declaredType);
/// "BLOB", "TEXT", "NUMERIC", "INTEGER" or "REAL".
QString AffinityName(TSQLiteAffinity affinity);
/// The trimmed, upper-cased declared type compared whole with the names a STRICT table takes.
TSQLiteStrictType StrictTypeFromDeclaredType(const QString &declaredType);
/// The affinity of the declared type, and its strict type when the table is STRICT.
TSQLiteColumnTyping ColumnTypingFromDeclaredType(const QString &declaredType, bool strictTable);
/// The classes a value of such a column can be stored as.
TSQLiteStorageClasses PossibleStorageClasses(TSQLiteColumnTyping typing);
/// The members' names in the order INTEGER, REAL, TEXT, BLOB, NULL, joined by ", ".
QString StorageClassesToText(TSQLiteStorageClasses classes);

/// scInteger or scReal when the trimmed text is a decimal number literal (a 64-bit integer
/// without point or exponent is scInteger), else scText; hexadecimal forms are scText.
TSQLiteStorageClass ClassifyNumberText(const QString &text);
/// True for a finite value within SQLite's integer conversion range whose fraction is zero.
bool IsIntegralReal(double value);
/// The text read as a real with "." as decimal separator, else with the user's notation.
bool TryParseReal(const QString &text, double &value);
/// The text converted for a storage class (scText and scNull convert nothing and never fail).
TSQLiteValue ParseValueAs(TSQLiteStorageClass storageClass, const QString &text);
/// Whether a column of this typing accepts a value bound as boundClass (with the typed text and,
/// for a bound number, its real value), and the class it stores it as.
bool StoredClassFor(TSQLiteColumnTyping typing, TSQLiteStorageClass boundClass, const QString &text, double realValue,
                    TSQLiteStorageClass &storedClass);
/// The ways a typed text can be stored in such a column: at most one per stored class, each with
/// the first bound class (INTEGER, REAL, TEXT, BLOB, NULL) that reaches it.
TSQLiteStorageOptions StorageOptions(TSQLiteColumnTyping typing, const QString &text);
/// How the value stored by option reads.
QString StoredValueText(TSQLiteStorageOption option, const QString &text, const TSQLiteValue &value);

/// The shortest of 15, 16 and 17 significant digits that reads back as the same double, with "."
/// and without thousands separators whatever the locale: 0.1, 1E18, 100000000000000000,
/// 0.00000015, 1E-8; "Inf" and "-Inf" for the infinities, as SQLite writes them.
QString RealToShortestText(double value);

/// NUL, TAB, LF and CR shown as "<NUL>", "<TAB>", "<LF>" and "<CR>".
QString ShowControlChars(const QString &text);
/// ShowControlChars of the text, cut to maxLength characters and "..." when longer.
QString TextPreview(const QString &text, int maxLength);
/// The first maxCount bytes (all when maxCount <= 0 or not below the count) as upper-case hex
/// pairs separated by blanks, followed by " ..." when bytes were left out.
QString BytesHexPreview(const QByteArray &bytes, int maxCount);
/// "\r\n", "\n" or "\r" when the text uses exactly one line-break style, else empty.
QString DetectLineBreak(const QString &text);
/// The number read as Julian day, Unix seconds, milliseconds and microseconds, day count and
/// Microsoft ticks, in that order; a reading that cannot be made is invalid, never an error.
TDateReadings DateReadings(double value, bool isInteger);

} // namespace Tallowin
