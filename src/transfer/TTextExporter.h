// What every text format adds to the export loop: a delimiter, the output encoding and the
// optional byte-order mark.
#pragma once

#include "foundation/TEncoding.h"
#include "transfer/TDataSetExporter.h"

#include <QChar>
#include <QStringView>

namespace Tallowin {

/// Base of the delimited-text writers. Every character goes through WriteText, so the Encoding
/// applies to all of it. Main thread only.
class TTextExporter : public TDataSetExporter
{
public:
    /// Write the encoding's byte-order mark first (the formats' header does it).
    bool WriteEncodingPreamble() const { return FWriteEncodingPreamble; }
    void SetWriteEncodingPreamble(bool value) { FWriteEncodingPreamble = value; }
    /// The field delimiter; character 0 until set.
    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar value) { FDelimiter = value; }
    /// UTF-8 until set.
    const TEncoding &Encoding() const { return FEncoding; }
    void SetEncoding(const TEncoding &value) { FEncoding = value; }

protected:
    /// The encoding's byte-order mark; nothing for an encoding without one.
    void WritePreamble(QIODevice &stream);
    /// The text in the encoding; characters it cannot represent are replaced as its encoder
    /// does. An empty text writes nothing.
    void WriteText(QIODevice &stream, QStringView text);

private:
    bool FWriteEncodingPreamble = false;
    QChar FDelimiter;
    TEncoding FEncoding;
};

} // namespace Tallowin
