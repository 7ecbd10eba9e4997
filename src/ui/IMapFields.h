// The field mapping service: which pasted field goes into which field of the grid's dataset.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <string_view>

namespace Tallowin {

class TDataSet;

/// Shows the field mapping dialog. Main thread.
class IMapFields
{
public:
    static constexpr std::string_view InterfaceId = "{93EE93E7-4874-41FA-9D6C-2FC0BF14BE38}";

    virtual ~IMapFields() = default;

    /// With prompt as the dialog's description: on OK fills the lists with the mapped pairs (the
    /// i-th source field feeds the i-th destination field) and returns true; on Cancel empties
    /// both and returns false. Both datasets must be given.
    virtual bool DataMapFields(TDataSet *sourceDataSet, TDataSet *destDataSet, QStringList &sourceFields,
                               QStringList &destFields, const QString &prompt) = 0;
};

/// The registered service; the registry's "Service factory not found for " when none is.
std::shared_ptr<IMapFields> MapFieldsService();

} // namespace Tallowin
