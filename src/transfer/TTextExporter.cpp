#include "transfer/TTextExporter.h"

namespace Tallowin {

void TTextExporter::WritePreamble(QIODevice &stream)
{
    WriteBytes(stream, FEncoding.Preamble());
}

void TTextExporter::WriteText(QIODevice &stream, QStringView text)
{
    if (text.isEmpty())
        return;
    WriteBytes(stream, FEncoding.Encode(text));
}

} // namespace Tallowin
