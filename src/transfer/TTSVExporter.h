// The tab-separated text writer: never quotes; a value a tab-separated line cannot hold is
// replaced by a marker and reported.
#pragma once

#include "transfer/TTextExporter.h"

#include <QString>

namespace Tallowin {

/// Writes a header line of field names, then one line per record, TAB between values and CR LF
/// after each line. A value holding TAB, CR or LF becomes "[INVALID_DATA]"; a binary value its
/// JSON text when JSONB, otherwise "[BLOB_DATA]". With an ErrorLog the footer adds one line for
/// each kind of replacement that happened, invalid data first. Ignores Delimiter,
/// AlwaysQuoteTextValues and IncludeBlobs. Main thread only.
class TTSVExporter : public TTextExporter
{
public:
    static QString InvalidDataMarker() { return QStringLiteral("[INVALID_DATA]"); }
    static QString BlobDataMarker() { return QStringLiteral("[BLOB_DATA]"); }

protected:
    void WriteHeader(QIODevice &stream) override;
    void WriteRecord(QIODevice &stream, qint64 recordNumber) override;
    void WriteFooter(QIODevice &stream) override;

private:
    void AppendValue(QStringView value);
    void AppendBinary(TField *field, const QByteArray &bytes);
    void AppendField(size_t index, TField *field);

    bool FInvalidData = false;
    bool FBlobData = false;
    TTextLine FLine;
    QString FScratch;
};

} // namespace Tallowin
