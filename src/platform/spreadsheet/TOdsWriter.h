// The ODS workbook writer: an OpenDocument spreadsheet written with libzip and QXmlStreamWriter.
#pragma once

#include "platform/spreadsheet/ISpreadsheetWriter.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <map>
#include <tuple>
#include <vector>

namespace Tallowin {

/// Writes an ODS file. The rows are streamed into a temporary file while they come, pictures into
/// temporary files of their own, so memory does not grow with the rows; Close writes the archive:
/// "mimetype" first and uncompressed, then META-INF/manifest.xml, styles.xml, content.xml (the
/// automatic styles, made once per look, before the body) and the pictures under Pictures/.
/// Texts are kept whole. Owns its temporary files; one thread at a time.
class TOdsWriter final : public ISpreadsheetWriter
{
public:
    explicit TOdsWriter(const QString &fileName);
    ~TOdsWriter() override;
    TOdsWriter(const TOdsWriter &) = delete;
    TOdsWriter &operator=(const TOdsWriter &) = delete;

    void AddWorksheet(const QString &title) override;
    void WriteRow(const TSpreadsheetRow &row) override;
    void Close() override;
    bool TextsWereCut() const override { return false; }

private:
    /// A number, currency, Boolean, date, time or date-time format, written as a data style.
    struct TDataStyle
    {
        TSpreadsheetCellKind Kind = TSpreadsheetCellKind::Number;
        int Decimals = 0;
        QString CurrencyText;
        TCurrencyPosition CurrencyPosition = TCurrencyPosition::BeforeValue;
    };
    /// Data style name, word wrap, background and font colour (-1: none).
    using TCellStyleKey = std::tuple<QString, bool, qint64, qint64>;
    struct TStoredPicture
    {
        QString ArchivePath;
        QString MediaType;
        QString TemporaryFile;
    };

    QString DataStyleName(const TSpreadsheetCell &cell);
    QString CellStyleName(const TSpreadsheetCell &cell);
    void WriteCell(int column, const TSpreadsheetCell &cell);
    void WriteValueAttributes(const TSpreadsheetCell &cell);
    void WriteParagraphs(const QString &text);
    void WritePicture(int column, const TSpreadsheetPicture &picture);
    void WriteAutomaticStyles(QXmlStreamWriter &xml) const;
    QByteArray Manifest() const;
    QString ContentFile();

    QString FFileName;
    QString FTitle;
    QTemporaryDir FTemporaryDir; // the rows, the pictures and the final content; removed with the writer
    QFile FRows;
    QXmlStreamWriter FXml;                      // writes the rows into FRows
    std::map<QString, QString> FDataStyleNames; // key text -> "N<n>"
    std::vector<std::pair<QString, TDataStyle>> FDataStyles;
    std::map<TCellStyleKey, QString> FCellStyleNames; // -> "ce<n>"
    std::vector<std::pair<QString, TCellStyleKey>> FCellStyles;
    std::vector<TStoredPicture> FPictures;
    int FRow = 0;
    int FColumns = 0;
};

} // namespace Tallowin
