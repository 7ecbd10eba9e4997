// The comma- (or otherwise) separated text writer: quotes what needs it and can carry binary
// values as SQL blob literals, so the text reads back without loss.
#pragma once

#include "transfer/TTextExporter.h"

#include <QString>

namespace Tallowin {

/// Writes a header line with the field names, then one line per record, each ending with CR LF.
/// Quoting: a value holding the delimiter, a double quote, CR, LF or character 0 is enclosed in
/// double quotes with inner quotes doubled. Header names and text-typed values are also quoted
/// when empty (so "" stands apart from NULL, an empty cell) or with AlwaysQuoteTextValues.
/// Values by kind: unsupported types and NULL give an empty cell; binary values a blob literal
/// x'..' (IncludeBlobs) or else their JSON text when JSONB, otherwise "(BLOB)"; a value stored
/// against its column's type as the dataset reports it; doubles as the shortest text that reads
/// back to the same double; everything else in the field's own string form.
/// Needs Delimiter and Encoding. Main thread only.
class TCSVExporter : public TTextExporter
{
public:
    bool AlwaysQuoteTextValues() const { return FAlwaysQuoteTextValues; }
    void SetAlwaysQuoteTextValues(bool value) { FAlwaysQuoteTextValues = value; }

protected:
    void WriteHeader(QIODevice &stream) override;
    void WriteRecord(QIODevice &stream, qint64 recordNumber) override;

private:
    bool NeedsQuotes(QStringView value) const;
    void AppendQuoted(QStringView value);
    /// The text rule: quoted when empty, always-quoting, or holding a special character.
    void AppendText(QStringView value);
    /// The plain rule: quoted only when holding a special character.
    void AppendPlain(QStringView value);
    void AppendBinary(TField *field, const QByteArray &bytes);
    void AppendValue(size_t index, TField *field);

    bool FAlwaysQuoteTextValues = false;
    TTextLine FLine;
    QString FScratch;
};

} // namespace Tallowin
