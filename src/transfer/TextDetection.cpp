/*
 * Guesses a text's delimiter, whether its first row holds names, and its decimal separator by
 * parsing a bounded sample and counting what comes out. The stream functions read from the current
 * position and leave it moved, so a caller making several guesses on one stream must seek back
 * between them. The file functions open the file anew for each guess and pass it to their stream
 * counterpart.
 */
#include "transfer/TextDetection.h"

#include "foundation/ECustomException.h"
#include "transfer/TTextParser.h"
#include "values/NumberParsing.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <limits>

namespace Tallowin {

namespace {

// Limits the reads, not the records counted: blank records use up reads too.
constexpr int MaxReads = 256;

QByteArray ReadSample(QIODevice &stream, qint64 size)
{
    return stream.read(size);
}

// The parser reads from the buffer as it goes, so the buffer must outlive it.
std::unique_ptr<TTextParser> ParserFor(QBuffer &buffer, const TEncoding &encoding, QChar delimiter)
{
    if (delimiter == u'\t')
        return TTSVParser::Create(buffer, encoding);
    std::unique_ptr<TTextParser> parser = TCSVParser::Create(buffer, encoding);
    parser->SetDelimiter(delimiter);
    return parser;
}

// A line of delimiters alone is not blank: ",," split at commas gives three values.
bool IsBlankRecord(const QVariantList &values)
{
    return values.size() == 1 && values.front().toString().trimmed().isEmpty();
}

// The smallest value count of the counted records of one candidate; 0 when it does not qualify.
int CandidateScore(const QByteArray &sample, const TEncoding &encoding, QChar delimiter)
{
    // QBuffer wants a non-const array; the copy shares the sample's data, and read-only access
    // never detaches it.
    QByteArray bytes = sample;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    std::unique_ptr<TTextParser> parser = ParserFor(buffer, encoding, delimiter);
    int smallest = std::numeric_limits<int>::max();
    int largest = 0;
    // Counting lags one record behind, so the last one read is left out, as the sample may have
    // cut it short. Value counts 3, 3, 1 therefore score 3, and a text of a single record scores
    // 0.
    int previous = -1; // the value count of the last non-blank record, not yet counted
    for (int read = 0; read < MaxReads; ++read) {
        const QVariantList values = parser->ReadValues();
        if (values.isEmpty())
            break;
        if (IsBlankRecord(values))
            continue;
        if (previous >= 0) {
            smallest = std::min(smallest, previous);
            largest = std::max(largest, previous);
        }
        previous = int(values.size());
    }
    // At least half the largest count, exactly: 2 against 5 fields does not qualify.
    if (largest == 0 || smallest * 2 < largest)
        return 0;
    // Counts of 3 and 5 do qualify, since 3 * 2 is not below 5, and score 3.
    return smallest;
}

// The punctuation tried after ",", ";" and TAB when it occurs in the text.
bool IsPunctuationCandidate(char16_t c)
{
    // Left out are letters, digits, the space, both quote characters, "^", "_" and the backtick;
    // "," and ";" are missing because they have already been tried.
    return c == 33 || (c >= 35 && c <= 38) || (c >= 40 && c <= 43) || (c >= 45 && c <= 47) || c == 58 ||
           (c >= 60 && c <= 64) || (c >= 91 && c <= 93) || (c >= 123 && c <= 126);
}

// The file is open only while the routine runs, so the result must not refer to it.
template <class TRoutine> auto WithFile(const QString &fileName, TRoutine routine)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ECustomException(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    return routine(file);
}

// An empty value is not data, so an unnamed column does not stop a row from passing as names.
bool LooksLikeData(const QString &value, const TFormatSettings &system)
{
    if (value.isEmpty())
        return false;
    // Settles "2024-01-05" and also "1st" without parsing; the tests below are left with values
    // such as "-5" or a date that starts with a month name.
    if (value.front() >= u'0' && value.front() <= u'9')
        return true;
    qint64 integer = 0;
    double number = 0;
    if (TryStrToInt64Grouped(value, integer, system) || TryStrToFloatGrouped(value, number, TFormatSettings{}))
        return true;
    const QLocale locale = QLocale::system();
    return locale.toDateTime(value, QLocale::ShortFormat).isValid() ||
           locale.toDate(value, QLocale::ShortFormat).isValid() || locale.toTime(value, QLocale::ShortFormat).isValid();
}

} // namespace

QChar DetectDelimiter(QIODevice &stream, const std::optional<TEncoding> &encoding)
{
    if (!encoding)
        return QChar();
    const QByteArray sample = ReadSample(stream, DelimiterSampleSize);
    if (sample.isEmpty())
        return QChar();
    QByteArrayView textBytes(sample);
    // A sample of full size may end inside a multi-byte UTF-8 character, so decoding stops after
    // the last line break. Only the search for occurring characters uses this text; the candidates
    // are scored on the whole sample.
    if (sample.size() == DelimiterSampleSize && encoding->Name() == TEncoding::UTF8().Name()) {
        const qsizetype lastBreak = std::max(sample.lastIndexOf('\r'), sample.lastIndexOf('\n'));
        if (lastBreak >= 0)
            textBytes = textBytes.first(lastBreak + 1);
    }
    const QString text = encoding->Decode(textBytes);
    QChar best;
    int bestScore = 0;
    const auto evaluate = [&](QChar candidate) {
        const int score = CandidateScore(sample, *encoding, candidate);
        // Strictly greater, so a tie keeps the earlier candidate. A one-column text of several
        // records scores 1 for each candidate and thus yields ",".
        if (score > bestScore) {
            best = candidate;
            bestScore = score;
        }
    };
    for (const QChar candidate : {QChar(u','), QChar(u';'), QChar(u'\t')})
        evaluate(candidate);
    // Each candidate costs a full parse of up to 256 records, so punctuation absent from the text
    // is not tried.
    bool occurs[128] = {};
    for (const QChar c : text) {
        if (c.unicode() < 128)
            occurs[c.unicode()] = true;
    }
    for (char16_t c = 0; c < 128; ++c) {
        if (occurs[c] && IsPunctuationCandidate(c))
            evaluate(QChar(c));
    }
    return best;
}

QChar DetectFileDelimiter(const QString &fileName, const std::optional<TEncoding> &encoding)
{
    if (!QFileInfo::exists(fileName) || !encoding)
        return QChar();
    return WithFile(fileName, [&](QIODevice &file) { return DetectDelimiter(file, encoding); });
}

bool DetectFieldNamesOnFirstRow(QIODevice &stream, const std::optional<TEncoding> &encoding, QChar delimiter)
{
    if (!encoding || (delimiter != u'\t' && delimiter != u',' && delimiter != u';'))
        return false;
    try {
        QByteArray sample = ReadSample(stream, DetectionSampleSize);
        QBuffer buffer(&sample);
        buffer.open(QIODevice::ReadOnly);
        // The parser is a temporary that is gone after this statement; the values are kept in
        // their own list. An empty sample leaves the list empty, and the answer is then true.
        const QVariantList values = ParserFor(buffer, *encoding, delimiter)->ReadValues();
        const TFormatSettings system = TFormatSettings::FromLocale(QLocale::system());
        for (const QVariant &value : values) {
            if (LooksLikeData(value.toString().trimmed(), system))
                return false;
        }
        return true;
    } catch (const std::exception &) {
        // A test that cannot finish keeps the first row as names, the safer guess.
        return true;
    }
}

bool DetectFileFieldNamesOnFirstRow(const QString &fileName, const std::optional<TEncoding> &encoding, QChar delimiter)
{
    if (!QFileInfo::exists(fileName))
        return false;
    // An open error is raised outside the try block of the called function and so reaches the
    // caller, while a parsing error there becomes true.
    return WithFile(fileName, [&](QIODevice &file) { return DetectFieldNamesOnFirstRow(file, encoding, delimiter); });
}

QChar DetectDecimalSeparator(QIODevice &stream, const std::optional<TEncoding> &encoding, QChar delimiter,
                             bool hasFieldNames)
{
    // An unquoted comma ends a value here, so it cannot be the decimal separator.
    if (delimiter == u',')
        return u'.';
    TFormatSettings commaDecimal;
    commaDecimal.DecimalSeparator = u',';
    commaDecimal.ThousandSeparator = u'.';
    TFormatSettings pointDecimal;
    pointDecimal.DecimalSeparator = u'.';
    pointDecimal.ThousandSeparator = u',';
    int commaVotes = 0;
    int pointVotes = 0;
    if (encoding) {
        QByteArray sample = ReadSample(stream, DetectionSampleSize);
        QBuffer buffer(&sample);
        buffer.open(QIODevice::ReadOnly);
        std::unique_ptr<TTextParser> parser = ParserFor(buffer, *encoding, delimiter);
        // Skips the names so that they cast no vote; this read does not count towards the limit.
        if (hasFieldNames)
            parser->ReadValues();
        double number = 0;
        for (int read = 0; read < MaxReads; ++read) {
            const QVariantList values = parser->ReadValues();
            if (values.isEmpty())
                break;
            for (const QVariant &variant : values) {
                const QString value = variant.toString().trimmed();
                const qsizetype point = value.indexOf(u'.');
                const qsizetype comma = value.indexOf(u',');
                // With both characters present, the later one must be the decimal separator:
                // "1.234,5" votes for the comma and "1,234.5" for the point. A value with neither,
                // such as "42", casts no vote.
                if (point >= 0 && comma >= 0) {
                    if (point < comma && TryStrToFloatGrouped(value, number, commaDecimal))
                        ++commaVotes;
                    else if (comma < point && TryStrToFloatGrouped(value, number, pointDecimal))
                        ++pointVotes;
                } else if (comma >= 0) {
                    if (TryStrToFloatGrouped(value, number, commaDecimal))
                        ++commaVotes;
                } else if (point >= 0) {
                    if (TryStrToFloatGrouped(value, number, pointDecimal))
                        ++pointVotes;
                }
            }
        }
    }
    // A tie, including no votes at all, gives the comma.
    return pointVotes > commaVotes ? u'.' : u',';
}

QChar DetectFileDecimalSeparator(const QString &fileName, const std::optional<TEncoding> &encoding, QChar delimiter,
                                 bool hasFieldNames)
{
    // Tested before the file's existence, so a "," delimiter gives an answer even for a missing
    // file.
    if (delimiter == u',')
        return u'.';
    if (!QFileInfo::exists(fileName) || !encoding)
        return QChar();
    return WithFile(fileName,
                    [&](QIODevice &file) { return DetectDecimalSeparator(file, encoding, delimiter, hasFieldNames); });
}

} // namespace Tallowin
