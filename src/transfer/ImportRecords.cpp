#include "foundation/ECustomException.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "transfer/ExportValues_p.h"
#include "transfer/ImportRecords_p.h"
#include "transfer/TQeltDataImporter.h"

namespace Tallowin {

qsizetype IndexOfName(const QStringList &names, QStringView name)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (name.compare(names[i], Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool IsImportedField(const TField &field)
{
    return !field.ReadOnly() && field.FieldKind() == TFieldKind::fkData;
}

void SetFieldFromCell(TField &field, std::optional<QStringView> value)
{
    if (!value)
        field.Clear();
    else if (!value->isEmpty())
        TQeltDataImporter::SetFieldFromText(field, value->toString());
    else if (ExportValues::IsTextType(field.DataType()))
        field.SetAsString(QStringLiteral(""));
    else
        field.Clear();
}

void ImportRecords(TQeltDataImporter &importer, TDataSet &dataSet, qint32 total, QStringList &errors,
                   const std::function<void(qint32 index)> &fill)
{
    // Nothing shows the records while they are appended: a table dataset need not re-read the
    // rows around each one it posts.
    const TControlsDisabled controlsDisabled(dataSet);
    for (qint32 i = 0; i < total; ++i) {
        const qint32 number = i + 1;
        // A record that fails is reported and left out; the import goes on with the next.
        try {
            dataSet.Append();
            fill(i);
            dataSet.Post();
        } catch (const ECustomException &error) {
            dataSet.Cancel();
            errors.append(QStringLiteral("Row %1: %2").arg(number).arg(error.Message()));
        } catch (const std::exception &error) {
            dataSet.Cancel();
            errors.append(QStringLiteral("Row %1: %2").arg(number).arg(QString::fromUtf8(error.what())));
        }
        if (!importer.DoProgress(number, total))
            break;
    }
}

} // namespace Tallowin
