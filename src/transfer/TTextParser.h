// Delimited text read record by record: the parser base with its decoding reader, and the CSV
// and TSV parsers.
#pragma once

#include "foundation/TBuffer.h"
#include "transfer/TFastStringBuilder.h"

#include <QChar>
#include <QString>
#include <QStringView>
#include <QVariantList>

#include <array>
#include <memory>
#include <vector>

class QIODevice;

namespace Tallowin {

class TTextParser;

/// One record as a parser read it: its values as spans of the parser's characters, or NULL.
/// Belongs to its parser and holds until the parser's next read.
class TTextRecord
{
public:
    qsizetype Count() const { return qsizetype(FSpans.size()); }
    bool IsEmpty() const { return FSpans.empty(); }
    bool IsNull(qsizetype i) const { return FSpans[size_t(i)].Length < 0; }
    /// The characters of value i (empty for NULL).
    QStringView Value(qsizetype i) const
    {
        const TSpan span = FSpans[size_t(i)];
        return QStringView(FChars + span.Start, span.Length < 0 ? 0 : span.Length);
    }
    /// The values as ReadValues gives them: strings, and null variants for NULL.
    QVariantList ToValues() const;

private:
    friend class TTextParser;
    friend class TCSVParser;
    friend class TTSVParser;
    struct TSpan
    {
        qsizetype Start;
        qsizetype Length; // -1 for NULL
    };

    void Clear() { FSpans.clear(); }
    void AddNull() { FSpans.push_back({0, -1}); }
    void Add(qsizetype start, qsizetype length) { FSpans.push_back({start, length}); }

    std::vector<TSpan> FSpans;
    const QChar *FChars = nullptr; // the parser's, once the record is read
};

/// The parser class chosen at run time: makes a parser of that class over a stream.
using TTextParserClass = std::unique_ptr<TTextParser> (*)(QIODevice &stream, const TEncoding &encoding);

/// Base of the parsers. Reads the stream from its current position through a TBuffer in the
/// encoding (a byte-order mark at position 0 decides, and is skipped); the stream is not owned
/// and must outlive the parser. One thread.
class TTextParser
{
public:
    TTextParser(QIODevice &stream, const TEncoding &encoding);
    virtual ~TTextParser();
    TTextParser(const TTextParser &) = delete;
    TTextParser &operator=(const TTextParser &) = delete;

    /// The message of the last malformed record (CSV only); empty otherwise.
    const QString &LastError() const { return FLastError; }
    /// Set when the text is exhausted (or a character 0 ended it).
    bool Eof() const { return FEof; }
    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar value) { FDelimiter = value; }

    /// The next record: strings, and null variants for NULL. Empty at the end of the text (Eof
    /// true) or, for the CSV parser, for a malformed record (LastError set, Eof false).
    virtual QVariantList ReadValues();
    /// The next record as ReadValues reads it, without a string per value: valid until the next
    /// read.
    virtual const TTextRecord &ReadRecord() = 0;

protected:
    bool GetChar(QChar &c) { return FReader.GetChar(c); }
    /// Appends to FValue the characters that follow up to the first of stops (or the end of the
    /// text), handing them out.
    template <size_t N> void AppendRun(const std::array<char16_t, N> &stops);

    QString FLastError;
    bool FEof = false;
    QChar FDelimiter = u',';

    /// Starts a record: no values, no characters (the room for them is kept).
    void StartRecord()
    {
        FRecord.Clear();
        FValue.Rewind();
    }
    /// Ends a record: its values point at the characters read.
    const TTextRecord &EndRecord()
    {
        FRecord.FChars = FValue.Data();
        return FRecord;
    }

    TFastStringBuilder FValue; // the characters of the record being read, value after value
    TTextRecord FRecord;       // the record being read

private:
    TBuffer FReader;
};

/// Comma- (or otherwise) separated text with double-quote quoting. An empty unquoted value is
/// NULL, a pair of double quotes the empty string. A CR finishes a value, only LF ends the
/// record; characters after a closing quote are dropped; a double quote inside an unquoted value
/// makes the record malformed ("CSV parser error: unexpected double-quote character."). Never
/// raises for malformed text.
class TCSVParser : public TTextParser
{
public:
    TCSVParser(QIODevice &stream, const TEncoding &encoding) : TTextParser(stream, encoding) {}
    static std::unique_ptr<TTextParser> Create(QIODevice &stream, const TEncoding &encoding);

    const TTextRecord &ReadRecord() override;
};

/// Tab-separated text: no quotes, no escapes, never NULL. With CR LF line ends an empty line is
/// a record of one empty string; LF-only empty lines are skipped. Delimiter is TAB.
class TTSVParser : public TTextParser
{
public:
    TTSVParser(QIODevice &stream, const TEncoding &encoding);
    static std::unique_ptr<TTextParser> Create(QIODevice &stream, const TEncoding &encoding);

    const TTextRecord &ReadRecord() override;
};

} // namespace Tallowin
