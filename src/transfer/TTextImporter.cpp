/*
 * Reads delimited text in two passes, one to find a type for each column and one to turn rows into
 * records or insert statements. Detection starts each column with a set of possible types, takes
 * types away value by value, and DetectFields makes fields from what is left. ReadRows drives the
 * second pass: it hands each row to a target and deals with failed rows, progress and cancelling.
 * If the SQL callback is the import's own statement runner, rows are bound straight to a reused
 * prepared statement, and those it declines go through parameters instead. Both passes rewind the
 * stream, so it must be seekable.
 */
#include "transfer/TTextImporter.h"

#include "datasets/TDLDataSet.h"
#include "datasets/TDLMemDataSet.h"
#include "foundation/ECustomException.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "platform/dataaccess/TParams.h"
#include "sql/SQLQuoting.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TSQLiteSQLHandle.h"
#include "transfer/TTextParser.h"
#include "values/NumberParsing.h"
#include "values/SQLBlobLiterals.h"
#include "values/TDLTypeMappings.h"

#include <QIODevice>
#include <QLocale>
#include <QMetaMethod>
#include <QScopeGuard>
#include <QStringEncoder>

#include <cstring>
#include <exception>

#include <sqlite3.h>

namespace Tallowin {

namespace {

// The candidate types of a column, as bits while scanning.
enum TCandidate : quint8 {
    CBoolean = 1,
    CFloat = 2,
    CWideString = 4,
    CLargeint = 8,
    CWideMemo = 16,
    // Not among the starting candidates: Narrow puts it in place of the others when it meets a
    // blob literal.
    CBlob = 32,
};

TFormatSettings ImportFormat(QChar decimalSeparator)
{
    TFormatSettings format;
    format.DecimalSeparator = decimalSeparator;
    // The thousands separator is the counterpart of the decimal one: "." goes with 1,234.5 and ","
    // with 1.234,5. Any other decimal separator also gets "." for thousands.
    format.ThousandSeparator = decimalSeparator == u'.' ? u',' : u'.';
    return format;
}

std::unique_ptr<TTextParser> OpenParser(QIODevice &stream, const TEncoding &encoding, QChar delimiter)
{
    // Detection and import each open their own parser on the same stream, so each must start from
    // the beginning.
    stream.seek(0);
    if (delimiter == u'\t')
        return TTSVParser::Create(stream, encoding);
    std::unique_ptr<TTextParser> parser = TCSVParser::Create(stream, encoding);
    parser->SetDelimiter(delimiter);
    return parser;
}

/// The text a parser put into the value, without copying it; the conversion's text for any
/// other kind of value (kept in scratch).
const QString &TextOf(const QVariant &value, QString &scratch)
{
    // The reference returned points into value or into scratch, so both must stay unchanged while
    // it is used.
    if (value.typeId() == QMetaType::QString)
        return *static_cast<const QString *>(value.constData());
    scratch = value.toString();
    return scratch;
}

// Only digits, thousands separators and one leading sign, with at least one digit.
bool LooksLikeInteger(const QString &text, QChar thousands)
{
    // The grouping itself is not checked: with "," for thousands, "1,234" and "1,,2" both pass,
    // while "-" fails for lack of a digit and "1-2" for its inner sign.
    bool digit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (!(c == thousands || (i == 0 && (c == u'+' || c == u'-'))))
            return false;
    }
    return digit;
}

// The tests below look at four UTF-16 units at a time, as the lanes of a 64-bit word, and go
// through the units one by one only when a lane may hold what they look for.
constexpr quint64 LaneOnes = 0x0001000100010001ULL;
// The top bit of each lane. LaneOnes times n puts n into each of the four lanes.
constexpr quint64 LaneHighBits = 0x8000800080008000ULL;

// The caller must have four units left to read. Copying the bytes avoids any demand on the
// alignment of the pointer.
quint64 Lanes(const char16_t *units)
{
    quint64 word;
    std::memcpy(&word, units, sizeof word);
    return word;
}

// Whether a unit is below 14, the control characters CR, LF and NUL among them. A lane below the
// limit always sets its high bit in (word - 14 per lane) & ~word; lanes above it set theirs only
// after a borrow from one that is below.
bool HasUnitBelow14(QStringView text)
{
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    for (; i + 4 <= size; i += 4) {
        const quint64 word = Lanes(units + i);
        // A line feed shows the test: 0x000A - 0x000E wraps to 0xFFFC, whose high bit is set while
        // that of 0x000A is not. For "A", 0x0041 - 0x000E = 0x0033, and the high bit stays clear.
        if (((word - LaneOnes * 14) & ~word & LaneHighBits) != 0)
            return true;
    }
    // The rest that fills no word: of 10 units, two words cover 8 and this loop the last 2.
    for (; i < size; ++i) {
        if (units[i] < 14)
            return true;
    }
    return false;
}

// The bits set in any unit of the text.
char16_t UnitBits(QStringView text)
{
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    quint64 any = 0;
    qsizetype i = 0;
    for (; i + 4 <= size; i += 4)
        any |= Lanes(units + i);
    for (; i < size; ++i)
        any |= units[i];
    // Folds the four lanes into one. Since they are only or-ed together, their order in the word,
    // and so the machine's byte order, does not matter.
    return char16_t(any | (any >> 16) | (any >> 32) | (any >> 48));
}

// Whether a text whose units set unitBits holds a surrogate: those lie at 0xD800 and above, so
// without a unit of 0x8000 or more there is none.
bool HasSurrogate(QStringView text, char16_t unitBits)
{
    if ((unitBits & 0x8000) == 0)
        return false;
    for (const QChar c : text) {
        // The mask keeps the top five bits, which are the same for 0xD800 to 0xDFFF. Other units
        // with the highest bit set, such as 0x9000, fail here, which is why the bits alone cannot
        // settle it.
        if ((c.unicode() & 0xF800) == 0xD800)
            return true;
    }
    return false;
}

bool HasSurrogate(QStringView text)
{
    return HasSurrogate(text, UnitBits(text));
}

// A sign and 1 to 18 digits: always a 64-bit integer, so TryStrToInt64 need not read it.
bool IsShortPlainInteger(QStringView text)
{
    // Eighteen nines are still below the 64-bit limit of 9223372036854775807, whereas a number of
    // 19 digits may lie above it. A false result only means that the full reading has to decide.
    qsizetype i = !text.isEmpty() && (text.front() == u'+' || text.front() == u'-') ? 1 : 0;
    const qsizetype digits = text.size() - i;
    if (digits < 1 || digits > 18)
        return false;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    }
    return true;
}

// A sign, digits, and a decimal separator between digits if any, in under 300 characters:
// always a double that TryStrToFloat reads (neither too large nor too small), so it need not
// read it to know.
bool IsShortPlainDecimal(QStringView text, QChar separator)
{
    if (text.size() >= 300)
        return false;
    qsizetype i = !text.isEmpty() && (text.front() == u'+' || text.front() == u'-') ? 1 : 0;
    bool digitBefore = false;
    bool seenSeparator = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            // Stays true after the separator, so at the end it means that there was at least one
            // digit. "1.5" passes with "." as separator; ".5", "5." and "1.2.3" do not and are
            // left to the full reading.
            digitBefore = true;
        } else if (c == separator && !seenSeparator && digitBefore && i + 1 < text.size() && text[i + 1] >= u'0' &&
                   text[i + 1] <= u'9') {
            seenSeparator = true;
        } else {
            return false;
        }
    }
    return digitBefore;
}

bool HasLineBreakOrNul(QStringView text)
{
    // A quick way out for ordinary text. A TAB is also below 14 and gets past it, so the loop must
    // still look for the three characters that count.
    if (!HasUnitBelow14(text))
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\n' || u == 0)
            return true;
    }
    return false;
}

// What detection knows of a column so far.
struct TColumn
{
    QString Name;
    // Bits of TCandidate for the types that the values read so far still allow.
    quint8 Candidates = 0;
    // The longest value in UTF-16 units; it becomes the size of a text field, and 0 means that no
    // value had any characters.
    int MaxLength = 0;
};

/// A string over the characters of the view, without copying them: for the text routines that
/// take strings, while the view's characters stay.
QString RawText(QStringView view)
{
    return QString::fromRawData(view.data(), view.size());
}

// Callers leave out null values, so those do not affect a column. With "." as decimal separator,
// "12" takes away only Boolean, a following "1.5" takes away the large integer, and "abc" then
// takes away the float and leaves the two text types.
void Narrow(TColumn &column, QStringView value, bool csv, const TFormatSettings &format)
{
    column.MaxLength = std::max(column.MaxLength, int(value.size()));
    if (value.isEmpty()) {
        // A quoted empty value of CSV is a text; TSV has no other kind of empty value.
        if (csv)
            column.Candidates &= CWideString | CWideMemo;
        return;
    }
    const QString text = RawText(value);
    if (IsBlobLiteral(text)) {
        // One blob literal outweighs the values before it, and a later value with characters finds
        // no other bit to take away.
        column.Candidates = CBlob;
        return;
    }
    quint8 &c = column.Candidates;
    if ((c & CBoolean) && text.compare(QLatin1String("true"), Qt::CaseInsensitive) != 0 &&
        text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0)
        c &= ~CBoolean;
    // The number tests below can only take away the number types: once both are gone, they
    // need not run.
    if (c & (CFloat | CLargeint)) {
        // A plain integer (a sign and digits) is also a float: the float reading need not run.
        qint64 integer = 0;
        // The short test spares the full reading for common numbers. The result serves all the
        // number tests below, which therefore agree on what a plain integer is.
        const bool plainInteger = IsShortPlainInteger(value) || TryStrToInt64(text, integer);
        double number = 0;
        if ((c & CFloat) && !plainInteger && !IsShortPlainDecimal(value, format.DecimalSeparator) &&
            !TryStrToFloatGrouped(text, number, format))
            c &= ~CFloat;
        // Whether the text is an integer matters only while the column may still be one, or when
        // it looks like one (a number too large for 64 bits stays a text). A plain integer
        // looks like one and is one.
        const bool looksLikeInteger = plainInteger || LooksLikeInteger(text, format.ThousandSeparator);
        // Grouped integers such as "1,234" are not plain and get their reading here. For
        // 9223372036854775808 the reading fails although the text looks like an integer, and that
        // pair of answers removes both number types below.
        const bool isInteger =
            plainInteger || (((c & CLargeint) || looksLikeInteger) && TryStrToInt64Grouped(text, integer, format));
        // Float may survive this step, as for "0.5": its decimal separator keeps it from counting
        // as a code with a leading zero, and a lone "0" is too short to be one.
        if ((c & CLargeint) && !isInteger)
            c &= ~CLargeint;
        // Codes such as 007 stay texts, and so do numbers too large for 64 bits.
        if ((text.size() >= 2 && text.front() == u'0' && !text.contains(format.DecimalSeparator)) ||
            (!isInteger && looksLikeInteger))
            c &= ~(CFloat | CLargeint);
    }
    // Such a text does not fit a single-line field; the memo candidate stays and takes over.
    if ((c & CWideString) && HasLineBreakOrNul(value))
        c &= ~CWideString;
}

// Without any bit the set is empty, and DetectFields then keeps the type it starts from.
TFieldTypes TypesOf(quint8 candidates)
{
    TFieldTypes types;
    if (candidates & CBoolean)
        types.insert(TFieldType::ftBoolean);
    if (candidates & CFloat)
        types.insert(TFieldType::ftFloat);
    if (candidates & CWideString)
        types.insert(TFieldType::ftWideString);
    if (candidates & CLargeint)
        types.insert(TFieldType::ftLargeint);
    if (candidates & CWideMemo)
        types.insert(TFieldType::ftWideMemo);
    if (candidates & CBlob)
        types.insert(TFieldType::ftBlob);
    return types;
}

/// The name, or name_1, name_2, ... : the first that none of taken has (ignoring case).
QString UniqueName(const QString &name, const QStringList &taken, const QString &separator)
{
    if (!taken.contains(name, Qt::CaseInsensitive))
        return name;
    // Ends because taken is finite. With "Id" and "id_1" taken, "ID" becomes "ID_2"; of two empty
    // names the first stays empty and the second becomes "_1".
    for (int suffix = 1;; ++suffix) {
        const QString candidate = name + separator + QString::number(suffix);
        if (!taken.contains(candidate, Qt::CaseInsensitive))
            return candidate;
    }
}

/// Appends a record per row; what cannot be assigned leaves the record cancelled.
class TTextImportTargetDataSet : public TTextImportTarget
{
public:
    // FDL is null when the dataset is of another class; the row is then written without the last
    // step of WriteRow.
    explicit TTextImportTargetDataSet(TDataSet &dataSet) : FDataSet(dataSet), FDL(qobject_cast<TDLDataSet *>(&dataSet))
    {}

    void WriteRow(const QStringList &fieldNames, const TTextImportRow &row) override
    {
        const QVariantList values = row.ToValues();
        FDataSet.Append();
        // Set up right after Append: whatever raises before Post has finished cancels the new
        // record, so that the next row does not start inside a half-filled one.
        auto cancel = qScopeGuard([this] { FDataSet.Cancel(); });
        // Values beyond the names are dropped, and fields beyond the values stay as Append left
        // them.
        const qsizetype count = std::min(fieldNames.size(), values.size());
        for (qsizetype i = 0; i < count; ++i) {
            TField *field = FDataSet.FindField(fieldNames.at(i));
            // A column of the text without a field of its name is left out; the rest of the row is
            // still written.
            if (field == nullptr)
                continue;
            const QVariant &value = values.at(i);
            const TFieldType type = field->DataType();
            // Only string fields tell null from empty: null clears the field and an empty text is
            // stored as one. Fields of other types stay as Append left them in both cases.
            if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty())) {
                if (IsStringFieldType(type)) {
                    if (value.isNull())
                        field->Clear();
                    else
                        field->SetAsString(QString(u""_qs));
                }
                continue;
            }
            if (value.typeId() == QMetaType::Double) {
                // A number read for a Float field keeps its exact value.
                field->SetAsFloat(value.toDouble());
                continue;
            }
            const QString text = value.toString();
            // Tested before the field's type, so a blob literal is stored as bytes whatever type
            // the field has.
            if (IsBlobLiteral(text)) {
                field->SetAsBytes(SQLLiteralToBytes(text));
            } else if (type == TFieldType::ftFloat) {
                double number = 0;
                // Reached by texts that ReadRows could not read as numbers with the import's
                // separators. They are tried with the system's separators, and a failure raises
                // and so cancels the record.
                if (!TryStrToFloatGrouped(text.trimmed(), number, TFormatSettings::FromLocale(QLocale::system())))
                    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
                field->SetAsFloat(number);
            } else {
                field->SetAsString(text);
            }
        }
        FDataSet.Post();
        cancel.dismiss();
        if (FDL != nullptr)
            FDL->DiscardData(TFieldTypes{TFieldType::ftBlob, TFieldType::ftGraphic});
    }

private:
    TDataSet &FDataSet;
    TDLDataSet *FDL;
};

/// One insert statement per row, its values as parameters.
class TTextImportDestSQL : public TTextImportTarget
{
public:
    TTextImportDestSQL(QString tableName, TSQLCallbackEvent callback)
        : FTableName(std::move(tableName)), FCallback(std::move(callback))
    {
        // The import's own statement runner takes the rows as they are, without parameters.
        if (const auto *runner = FCallback.target<TSQLImportStatements::TCallback>())
            FStatements = runner->Statements;
    }

    void WriteRow(const QStringList &fieldNames, const TTextImportRow &row) override
    {
        // The statement is built for the first row and again only when the names change. For table
        // T with Id and Name it is "insert into T(Id, Name) values(?, ?)". An unchanged text also
        // lets the statement runner keep its prepared statement.
        if (fieldNames != FNames || FSQL.isEmpty()) {
            FNames = fieldNames;
            QStringList quoted;
            QStringList marks;
            for (const QString &name : fieldNames) {
                quoted.push_back(QuoteIdentifierIfNeeded(name));
                marks.push_back(QStringLiteral("?"));
            }
            FSQL = QStringLiteral("insert into %1(%2) values(%3)")
                       .arg(QuoteQualifiedNameIfNeeded(FTableName), quoted.join(QStringLiteral(", ")),
                            marks.join(QStringLiteral(", ")));
        }
        // A false result means that nothing was executed, so the same row goes on as parameters.
        // After true it must not go on, or it would be inserted twice.
        if (FStatements != nullptr && FStatements->ExecuteRow(FSQL, row, fieldNames.size()))
            return;
        const QVariantList values = row.ToValues();
        // The parameters of the previous row take this row's types and values: the same as
        // parameters made afresh (positional, input, typed by the value below).
        if (FParams.Count() != fieldNames.size()) {
            // The parameters are made without names: they match the question marks by position,
            // and BindImportParams accepts only unnamed ones.
            FParams.Clear();
            for (qsizetype i = 0; i < fieldNames.size(); ++i)
                FParams.CreateParam(TFieldType::ftString, QString());
        }
        for (qsizetype i = 0; i < fieldNames.size(); ++i) {
            TParam &param = FParams[int(i)];
            static const QVariant missing;
            // A row shorter than the names is filled up with nulls: two values for three names
            // insert NULL into the third column.
            const QVariant &value = i < values.size() ? values.at(i) : missing;
            if (value.isNull()) {
                // The type is set along with the value each time, because the parameter still has
                // the type of the previous row.
                param.SetDataType(TFieldType::ftString);
                param.SetValue(QVariant());
            } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
                param.SetDataType(TFieldType::ftLargeint);
                param.SetValue(value.toLongLong());
            } else if (value.typeId() == QMetaType::Double) {
                param.SetDataType(TFieldType::ftFloat);
                param.SetValue(value.toDouble());
            } else {
                QString scratch;
                const QString &text = TextOf(value, scratch);
                // The value has no type of its own here, so its text alone decides between blob
                // and string.
                if (IsBlobLiteral(text)) {
                    param.SetDataType(TFieldType::ftBlob);
                    param.SetValue(SQLLiteralToBytes(text));
                } else {
                    param.SetDataType(TFieldType::ftString);
                    param.SetValue(text);
                }
            }
        }
        FCallback(FSQL, FParams);
    }

    const QString &SQL() const { return FSQL; }

private:
    QString FTableName;
    TSQLCallbackEvent FCallback;
    // Not owned. Null unless the callback is the import's own runner, which must then outlive this
    // target.
    TSQLImportStatements *FStatements = nullptr;
    QStringList FNames;
    QString FSQL;
    TParams FParams;
};

} // namespace

TTextImporter::TTextImporter() = default;

TTextImporter::~TTextImporter() = default;

bool TTextImporter::Progress(const QString &msg)
{
    // FCanceled is read after the callback has run, so the result includes a cancel that took
    // place during it.
    if (FOnProgress)
        FOnProgress(this, msg, FCanceled);
    return !FCanceled;
}

TFieldInfoArray TTextImporter::DetectFieldInfos(QIODevice &stream, bool autoDetect, QChar delimiter,
                                                QChar decimalSeparator, const TEncoding &encoding, bool hasFieldNames)
{
    TFieldInfoArray infos;
    if (FCanceled)
        return infos;
    std::unique_ptr<TTextParser> parser = OpenParser(stream, encoding, delimiter);
    const bool csv = delimiter != u'\t';
    const TFormatSettings format = ImportFormat(decimalSeparator);
    // The first record fixes the number of columns; values beyond it in later rows are not
    // examined. It holds either the names or the first data.
    const QVariantList first = parser->ReadValues();
    std::vector<TColumn> columns(size_t(first.size()));
    QStringList taken;
    for (qsizetype i = 0; i < first.size(); ++i) {
        TColumn &column = columns[size_t(i)];
        // Headings "Name" and "name" give "Name" and "name_1". ReadRows names its columns by the
        // same rule, which is how it finds the fields again.
        column.Name = hasFieldNames ? UniqueName(first.at(i).toString(), taken, QStringLiteral("_"))
                                    : QStringLiteral("Field_%1").arg(i + 1);
        taken.push_back(column.Name);
        // Without detection the only candidate is the wide memo, so DetectFields makes each column
        // one and the remaining rows need not be read.
        column.Candidates =
            autoDetect ? quint8(CBoolean | CFloat | CWideString | CLargeint | CWideMemo) : quint8(CWideMemo);
    }
    if (autoDetect) {
        qint64 lines = 1;
        // Without headings the first record is data and has to count. Headings must stay out,
        // since a text such as "Price" would take the number types from its column.
        if (!hasFieldNames) {
            for (qsizetype i = 0; i < first.size(); ++i) {
                if (!first.at(i).isNull())
                    Narrow(columns[size_t(i)], first.at(i).toString(), csv, format);
            }
        }
        while (!parser->Eof()) {
            const TTextRecord &record = parser->ReadRecord();
            ++lines;
            // A shorter row says nothing about the columns it lacks.
            const qsizetype count = std::min(record.Count(), qsizetype(columns.size()));
            for (qsizetype i = 0; i < count; ++i) {
                if (!record.IsNull(i))
                    Narrow(columns[size_t(i)], record.Value(i), csv, format);
            }
            // Cancelling gives up what was found so far and returns an empty list; DetectFields
            // then stops before it changes the dataset.
            if (lines % ProgressInterval == 0 &&
                !Progress(QStringLiteral("Detecting fields, %1 lines read").arg(lines)))
                return {};
        }
    }
    for (const TColumn &column : columns)
        infos.push_back({column.Name, TypesOf(column.Candidates), column.MaxLength});
    return infos;
}

void TTextImporter::DetectFields(TDataSet &dataSet, QIODevice &stream, bool autoDetect, QChar delimiter,
                                 QChar decimalSeparator, const TEncoding &encoding, bool hasFieldNames)
{
    if (FCanceled)
        return;
    const TFieldInfoArray infos =
        DetectFieldInfos(stream, autoDetect, delimiter, decimalSeparator, encoding, hasFieldNames);
    // Tested a second time because detection itself can be cancelled. Up to here the dataset still
    // has its old fields.
    if (FCanceled)
        return;
    dataSet.Close();
    dataSet.FieldDefs().Clear();
    dataSet.ClearFields();
    for (const TFieldInfo &info : infos) {
        if (dataSet.FindField(info.FieldName) != nullptr)
            throw ECustomException(QStringLiteral("Error: duplicate field name: '%1'").arg(info.FieldName));
        const auto has = [&info](TFieldType type) { return info.FieldTypes.count(type) != 0; };
        // The first test that matches wins, with the more specific types ahead of the texts. A
        // column of 12 and 7 still allows large integer, float and both text types and becomes a
        // large integer. If none matches, ftMemo stays.
        TFieldType type = TFieldType::ftMemo;
        int size = 0;
        // A column with no characters in any value has ruled out little or nothing and would
        // otherwise turn out Boolean. It becomes a text field of 50 instead, because a size of 0
        // could not be taken from its values.
        if (has(TFieldType::ftWideString) && info.MaxLength == 0) {
            type = TFieldType::ftWideString;
            size = 50;
        } else if (has(TFieldType::ftString) && info.MaxLength == 0) {
            type = TFieldType::ftString;
            size = 50;
        } else if (has(TFieldType::ftBoolean)) {
            type = TFieldType::ftBoolean;
        } else if (has(TFieldType::ftLargeint)) {
            type = TFieldType::ftLargeint;
        } else if (has(TFieldType::ftFloat)) {
            type = TFieldType::ftFloat;
        } else if (has(TFieldType::ftWideString)) {
            type = TFieldType::ftWideString;
            // The longest value found, so the same text fits when it is imported.
            size = info.MaxLength;
        } else if (has(TFieldType::ftString)) {
            type = TFieldType::ftString;
            size = info.MaxLength;
        } else if (has(TFieldType::ftBlob)) {
            type = TFieldType::ftBlob;
        } else if (has(TFieldType::ftWideMemo)) {
            type = TFieldType::ftWideMemo;
        }
        TField *field = dataSet.AddField(info.FieldName, type, size);
        if (field == nullptr)
            throw ECustomException(QStringLiteral("Could not detect field type for ") + info.FieldName);
        field->SetFieldKind(TFieldKind::fkData);
    }
}

void TTextImporter::ReadRows(TDataSet *dataSet, TTextImportTarget &target, QIODevice &stream, QChar delimiter,
                             QChar decimalSeparator, const TEncoding &encoding, bool skipFirstRow)
{
    if (FCanceled)
        return;
    QStringList names;
    // The visible fields in their order name the columns when the text has no heading row. Without
    // a dataset the names can only come from that row.
    if (dataSet != nullptr) {
        for (const auto &field : dataSet->Fields()) {
            if (field->Visible())
                names.push_back(field->FieldName());
        }
    }
    std::unique_ptr<TTextParser> parser = OpenParser(stream, encoding, delimiter);
    const TFormatSettings format = ImportFormat(decimalSeparator);
    qint64 line = 1;
    qint64 imported = 0;
    qint64 skipped = 0;
    // With FIgnoreErrors off the error leaves ReadRows with the line number in front and ends the
    // import; nothing here takes back the rows already written. With it on, the message is kept,
    // the row counts as skipped and reading goes on.
    const auto rowFailed = [&](const ECustomException &e) {
        const QString message = QStringLiteral("Line %1: %2").arg(line).arg(e.Message());
        if (!FIgnoreErrors) {
            ECustomException raised = e;
            raised.SetMessage(message);
            throw raised;
        }
        FErrors.push_back(message);
        ++skipped;
    };
    // The headings replace the names taken from the dataset. If reading them fails and errors are
    // ignored, the dataset's names stay in use.
    if (skipFirstRow) {
        try {
            const QVariantList first = parser->ReadValues();
            names.clear();
            for (const QVariant &value : first)
                names.push_back(UniqueName(value.isNull() ? QString() : value.toString(), names, QStringLiteral("_")));
        } catch (const ECustomException &e) {
            rowFailed(e);
        }
    }
    // Worked out once the names are final, so that no row has to look up its fields again. Without
    // a dataset all entries are false and numbers are passed on as texts.
    std::vector<bool> floatColumn(size_t(names.size()), false);
    if (dataSet != nullptr) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            const TField *field = dataSet->FindField(names.at(i));
            floatColumn[size_t(i)] = field != nullptr && field->DataType() == TFieldType::ftFloat;
        }
    }
    // Kept outside the loop so that their memory is used again for each row.
    std::vector<char> isNumber;
    std::vector<double> numbers;
    while (!FCanceled) {
        ++line;
        const TTextRecord &record = parser->ReadRecord();
        // An empty record means either the end of the text or a line the parser could not read;
        // Eof tells the two apart.
        if (record.IsEmpty()) {
            if (parser->Eof())
                break;
            FErrors.push_back(QStringLiteral("Line %1: %2").arg(line).arg(parser->LastError()));
            ++skipped;
            continue;
        }
        // A line of blanks is passed over without a record, an error or a count. In a text with
        // one column this also applies to a row whose only value is blank.
        if (record.Count() == 1 && record.Value(0).trimmed().isEmpty()) {
            if (parser->Eof())
                break;
            continue;
        }
        try {
            // The flags are set back for each row, or a number of the previous row would show up
            // in this one. The numbers need no clearing, as they are read only where the flag is
            // set.
            isNumber.assign(size_t(record.Count()), 0);
            numbers.resize(size_t(record.Count()));
            const qsizetype count = std::min(record.Count(), names.size());
            for (qsizetype i = 0; i < count; ++i) {
                if (!floatColumn[size_t(i)] || record.IsNull(i))
                    continue;
                double number = 0;
                // A text that is not a number keeps its flag at 0 and reaches the target as text,
                // which decides what to do with it.
                if (TryStrToFloatGrouped(RawText(record.Value(i)), number, format)) {
                    isNumber[size_t(i)] = 1;
                    numbers[size_t(i)] = number;
                }
            }
            target.WriteRow(names, TTextImportRow{record, isNumber, numbers});
            // Counted only after the target has returned, so a row that raises adds to the skipped
            // ones alone.
            ++imported;
            // The result is not needed: the loop's condition reads FCanceled before the next
            // record.
            if (imported % ProgressInterval == 0)
                Progress(QStringLiteral("%1 rows imported, %2 rows skipped").arg(imported).arg(skipped));
        } catch (const ECustomException &e) {
            rowFailed(e);
        }
        if (parser->Eof())
            break;
    }
    // The closing totals, which also cover the rows since the last multiple of ProgressInterval. A
    // cancelled import does not report them.
    if (!FCanceled)
        Progress(QStringLiteral("%1 rows imported, %2 rows skipped").arg(imported).arg(skipped));
}

void TTextImporter::LoadDataSet(TDataSet &dataSet, QIODevice &stream, QChar delimiter, QChar decimalSeparator,
                                const TEncoding &encoding, bool skipFirstRow)
{
    TTextImportTargetDataSet target(dataSet);
    const TControlsDisabled controlsDisabled(dataSet);
    dataSet.Open();
    ReadRows(&dataSet, target, stream, delimiter, decimalSeparator, encoding, skipFirstRow);
}

void TTextImporter::SQLImport(TDataSet *dataSet, QIODevice &stream, const QString &tableName, QChar delimiter,
                              QChar decimalSeparator, const TEncoding &encoding, bool skipFirstRow)
{
    // Checked before the stream is touched.
    if (!FOnSQLCallback)
        throw ECustomException(QStringLiteral("SQLImport: no statement callback"));
    // The dataset may be null here: the column names then come from the heading row alone, and no
    // value is turned into a float beforehand.
    TTextImportDestSQL target(tableName, FOnSQLCallback);
    ReadRows(dataSet, target, stream, delimiter, decimalSeparator, encoding, skipFirstRow);
}

void LoadTextToMemData(TDLMemDataSet &dataSet, QIODevice &stream, const TEncoding &encoding, QChar decimalSeparator,
                       QChar delimiter)
{
    // If a step raises, a record still being edited is cancelled. The test is needed because the
    // dataset is closed for part of the work.
    auto cancel = qScopeGuard([&dataSet] {
        if (dataSet.Active())
            dataSet.Cancel();
    });
    dataSet.Close();
    TTextImporter importer;
    // The first row that fails ends the load with an exception.
    importer.SetIgnoreErrors(false);
    dataSet.FieldDefs().Clear();
    dataSet.ClearFields();
    // The order matters: detection reads the whole text and defines the fields, CreateDataSet
    // builds the dataset from them, and LoadDataSet then reads the text again from the start. Both
    // passes are told that the first row holds names, so it does not become a record.
    importer.DetectFields(dataSet, stream, true, delimiter, decimalSeparator, encoding, true);
    dataSet.CreateDataSet();
    dataSet.Open();
    importer.LoadDataSet(dataSet, stream, delimiter, decimalSeparator, encoding, true);
    dataSet.First();
    cancel.dismiss();
}

QVariantList TTextImportRow::ToValues() const
{
    QVariantList values = Record.ToValues();
    for (qsizetype i = 0; i < values.size(); ++i) {
        // IsNumber must have an entry for each value of the record. A flagged value becomes the
        // double already read, which spares the targets a second reading of its text.
        if (IsNumber[size_t(i)] != 0)
            values[i] = Numbers[size_t(i)];
    }
    return values;
}

// Only a reference is kept, so the database must outlive this object.
TSQLImportStatements::TSQLImportStatements(TDLSQLiteDatabase &database) : FDatabase(database) {}

TSQLImportStatements::~TSQLImportStatements() = default;

TSQLiteSQLHandle *TSQLImportStatements::Prepared(const QString &sql)
{
    // Rows that share one insert text share one prepared statement; only another text prepares
    // anew.
    if (!FHandle || sql != FSQL) {
        // The old statement and its text go first, and the new handle is stored only after Prepare
        // has succeeded. If Prepare raises, the next call therefore starts afresh and does not
        // take a stale statement for a match.
        FHandle.reset();
        FSQL.clear();
        std::unique_ptr<TSQLHandle> handle = FDatabase.CreateSQLHandle(sql);
        FDatabase.Prepare(handle.get());
        FHandle = std::move(handle);
        FSQL = sql;
        // Negative means not asked yet; the count is fetched once for each prepared statement.
        FParameterCount = -1;
    }
    auto *handle = static_cast<TSQLiteSQLHandle *>(FHandle.get());
    // SQLite refuses to bind to a statement that has been stepped and not reset, so this comes
    // before any binding of the next row.
    handle->Reset();
    if (FParameterCount < 0)
        FParameterCount = FDatabase.SQLite3Driver()->sqlite3_bind_parameter_count(handle->Handle());
    return handle;
}

void TSQLImportStatements::Step(TSQLiteSQLHandle *handle, const QString &sql)
{
    const int code = FDatabase.SQLite3Driver()->sqlite3_step(handle->Handle());
    // A statement that returns a row counts as successful as well. The code is kept in a variable,
    // so the reset cannot replace the error that CheckResult is given.
    if (code != SQLITE_ROW && code != SQLITE_DONE) {
        handle->Reset();
        FDatabase.CheckResult(code, sql);
    }
}

void TSQLImportStatements::Execute(const QString &sql, const TParams &params)
{
    TSQLiteSQLHandle *handle = Prepared(sql);
    // When BindImportParams declines, it has bound nothing yet, and the connection binds the whole
    // set.
    if (!BindImportParams(params))
        FDatabase.BindParams(handle, &params);
    Step(handle, sql);
}

namespace {

/// One value as the import's statements bind it.
struct TImportValue
{
    // Kind tells which of the members below applies. BindValues uses one object for all
    // parameters, so the others may still hold an earlier value.
    enum TKind { NullValue, TextValue, IntegerValue, FloatValue, BlobValue };
    TKind Kind = NullValue;
    QStringView Text;
    qint64 Integer = 0;
    double Float = 0;
    QByteArray Bytes;
};

} // namespace

// Binds one value to each parameter of the statement that Prepared has made ready; valueAt fills
// in the value for a 0-based position. textLength must be the total UTF-16 length of all the texts
// it will deliver, and ascii may be true only if their units are all below 0x80. Texts are written
// to the spare buffer while the statement still points into the other one.
template <class TValueAt> void TSQLImportStatements::BindValues(qsizetype textLength, bool ascii, TValueAt valueAt)
{
    const TSQLite3Driver &d = *FDatabase.SQLite3Driver();
    auto *handle = static_cast<TSQLiteSQLHandle *>(FHandle.get());
    sqlite3_stmt *statement = handle->Handle();
    // Room for every text's UTF-8 at once, so that the texts bound first do not move.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    FSpareTexts.resize(ascii ? textLength : utf8.requiredSpace(textLength));
    // Texts follow one another without terminators, as their lengths are passed along: "ab" and
    // "cde" take 5 bytes and the second starts at offset 2.
    char *next = FSpareTexts.data();
    // A bind that fails leaves no parameter pointing at the texts about to go.
    auto unbind = qScopeGuard([&] {
        for (int index = 1; index <= FParameterCount; ++index)
            d.sqlite3_bind_null(statement, index);
    });
    TImportValue value;
    for (int i = 0; i < FParameterCount; ++i) {
        // SQLite numbers parameters from 1, the values here are counted from 0.
        const int index = i + 1;
        valueAt(i, value);
        int code = SQLITE_OK;
        switch (value.Kind) {
        case TImportValue::NullValue:
            code = d.sqlite3_bind_null(statement, index);
            break;
        case TImportValue::TextValue: {
            // The start of this text; next moves on to its end, and the difference is the length
            // in bytes. SQLITE_STATIC makes SQLite keep the pointer and not a copy, so the bytes
            // must stay in place until the parameter is bound again.
            char *text = next;
            if (ascii) {
                // The UTF-8 of ASCII is its units, one byte each.
                for (const QChar c : value.Text)
                    *next++ = char(c.unicode());
            } else {
                next = utf8.appendToBuffer(next, value.Text);
            }
            // An empty text is '', never NULL: its pointer must not be null.
            code = d.sqlite3_bind_text(statement, index, text != nullptr ? text : "", int(next - text), SQLITE_STATIC);
            break;
        }
        case TImportValue::IntegerValue:
            code = d.sqlite3_bind_int64(statement, index, value.Integer);
            break;
        case TImportValue::FloatValue:
            code = d.sqlite3_bind_double(statement, index, value.Float);
            break;
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because the next
        // blob replaces them in value.
        case TImportValue::BlobValue:
            // An empty blob binds as NULL, as the connection binds it.
            code = value.Bytes.isEmpty() ? d.sqlite3_bind_null(statement, index)
                                         : d.sqlite3_bind_blob(statement, index, value.Bytes.constData(),
                                                               int(value.Bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        if (code != SQLITE_OK)
            FDatabase.CheckResult(code, handle->CurrentStatement());
    }
    // All parameters are bound, so the guard must not set them back to NULL.
    unbind.dismiss();
    // The statement now points at the new texts only: the old ones may be written over.
    FBoundTexts.swap(FSpareTexts);
}

bool TSQLImportStatements::BindImportParams(const TParams &params)
{
    // Only what binds alike either way: positional parameters of the import's kinds, and texts
    // without surrogates (which the engine and the UTF-8 conversion could treat apart). A run
    // that leaves parameters unbound keeps their earlier values, so the texts they point at must
    // stay: the connection binds such a run.
    if (params.Count() < FParameterCount)
        return false;
    // All parameters are checked before the first is bound, so a false result leaves the
    // statement's bindings as they were.
    for (int i = 0; i < params.Count(); ++i) {
        const TParam &param = params[i];
        if (!param.Name().isEmpty())
            return false;
        // Null binds the same way for every type, so its type need not be among those below.
        if (param.IsNull())
            continue;
        switch (param.DataType()) {
        case TFieldType::ftString:
            // The code below reads the variant's data as a QString without converting it, which
            // only this test makes valid.
            if (param.Value().typeId() != QMetaType::QString)
                return false;
            if (HasSurrogate(*static_cast<const QString *>(param.Value().constData())))
                return false;
            break;
        case TFieldType::ftLargeint:
        case TFieldType::ftFloat:
        case TFieldType::ftBlob:
            break;
        default:
            return false;
        }
    }
    qsizetype textLength = 0;
    // Parameters beyond those of the statement were checked above but are not bound, so they need
    // no room.
    for (int i = 0; i < FParameterCount; ++i) {
        const TParam &param = params[i];
        if (!param.IsNull() && param.DataType() == TFieldType::ftString)
            textLength += static_cast<const QString *>(param.Value().constData())->size();
    }
    // The texts have not been tested for being pure ASCII, so they go through the encoder, with
    // room for its longest output.
    BindValues(textLength, false, [&params](int i, TImportValue &value) {
        const TParam &param = params[i];
        if (param.IsNull()) {
            value.Kind = TImportValue::NullValue;
            return;
        }
        switch (param.DataType()) {
        case TFieldType::ftString:
            value.Kind = TImportValue::TextValue;
            value.Text = *static_cast<const QString *>(param.Value().constData());
            break;
        case TFieldType::ftLargeint:
            value.Kind = TImportValue::IntegerValue;
            value.Integer = param.Value().toLongLong();
            break;
        case TFieldType::ftFloat:
            value.Kind = TImportValue::FloatValue;
            value.Float = param.Value().toDouble();
            break;
        // Only blobs are left here, as the check above turned other types away.
        default:
            value.Kind = TImportValue::BlobValue;
            value.Bytes = param.Value().toByteArray();
            break;
        }
    });
    return true;
}

bool TSQLImportStatements::ExecuteRow(const QString &sql, const TTextImportRow &row, qsizetype count)
{
    TSQLiteSQLHandle *handle = Prepared(sql);
    // With fewer columns than parameters some would stay unbound. The row is declined before
    // anything is bound, and the caller sends it as parameters.
    if (count < FParameterCount)
        return false;
    const TTextRecord &record = row.Record;
    // The values the importer would make texts: any with a surrogate goes to the connection.
    const qsizetype present = std::min(record.Count(), qsizetype(FParameterCount));
    qsizetype textLength = 0;
    char16_t unitBits = 0;
    for (qsizetype i = 0; i < present; ++i) {
        // Nulls and numbers take no room in the text buffer.
        if (record.IsNull(i) || row.IsNumber[size_t(i)] != 0)
            continue;
        const QStringView text = record.Value(i);
        // Bound as bytes later, so neither its length nor its characters count here.
        if (IsBlobLiteral(RawText(text)))
            continue;
        const char16_t bits = UnitBits(text);
        if (HasSurrogate(text, bits))
            return false;
        // The bits of all texts together stay below 0x80 only if each unit does: "a" and "é" give
        // 0x61 | 0xE9 = 0xE9, and the row takes the encoder.
        unitBits |= bits;
        textLength += text.size();
    }
    // The cases must sort the values just as the loop above did. A text counted there as something
    // else would be missing from textLength and would not fit the buffer.
    BindValues(textLength, unitBits < 0x80, [&](int i, TImportValue &value) {
        // A row shorter than the column list binds NULL for the rest, the same as the way through
        // parameters.
        if (i >= record.Count() || record.IsNull(i)) {
            value.Kind = TImportValue::NullValue;
        } else if (row.IsNumber[size_t(i)] != 0) {
            value.Kind = TImportValue::FloatValue;
            value.Float = row.Numbers[size_t(i)];
        } else {
            const QString text = RawText(record.Value(i));
            if (IsBlobLiteral(text)) {
                value.Kind = TImportValue::BlobValue;
                value.Bytes = SQLLiteralToBytes(text);
            } else {
                value.Kind = TImportValue::TextValue;
                value.Text = record.Value(i);
            }
        }
    });
    Step(handle, sql);
    return true;
}

TSQLCallbackEvent TSQLImportStatements::Callback()
{
    // The callback holds a plain pointer, so this object must outlive it. TTextImportDestSQL
    // recognises the TCallback type and then calls ExecuteRow directly.
    return TCallback{this};
}

} // namespace Tallowin
