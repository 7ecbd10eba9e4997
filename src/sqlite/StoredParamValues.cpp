/*
 * Rewrites a parameter in place so that it carries its value in the form the storage settings
 * choose. The converters build the stored value first, and the parameter's data type is then set
 * to fit it, so type and value change together. NULL and types without a stored form pass through
 * untouched.
 */
#include "sqlite/StoredParamValues.h"

#include "platform/dataaccess/TParams.h"
#include "values/StoredDateTime.h"
#include "values/StoredGuids.h"
#include "values/TSQLiteStorageSettings.h"

#include <QUuid>

namespace Tallowin {

void ApplyStoredValueEncoding(TParam &param)
{
    if (param.IsNull())
        return;
    // The settings are read under a lock: only for the types they decide.
    switch (param.DataType()) {
    case TFieldType::ftGuid: {
        const TSQLiteStorageSettings settings = StorageSettings();
        const QUuid guid = param.Value().typeId() == QMetaType::QByteArray ? GUIDParamValueToGUID(param.Value())
                                                                           : ParamValueToGUID(param.Value());
        const QVariant stored = GUIDToStoredValue(guid, settings);
        // A blob GUID is given its fixed size of 16 bytes; a text GUID gets no size here.
        if (settings.GuidType == TGuidType::gtBlob) {
            param.SetDataType(TFieldType::ftBlob);
            param.SetSize(16);
        } else {
            param.SetDataType(TFieldType::ftString);
        }
        param.SetValue(stored);
        break;
    }
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: {
        const TSQLiteStorageSettings settings = StorageSettings();
        const QVariant stored = DateTimeToStoredValue(param.DataType(), ParamValueToDateTime(param.Value()), settings);
        // The settings are not asked again: the converted variant's own type decides, so text
        // becomes ftString, a Double ftFloat and whatever remains ftLargeint.
        if (stored.typeId() == QMetaType::QString)
            param.SetDataType(TFieldType::ftString);
        else if (stored.typeId() == QMetaType::Double)
            param.SetDataType(TFieldType::ftFloat);
        else
            param.SetDataType(TFieldType::ftLargeint);
        param.SetValue(stored);
        break;
    }
    default:
        break;
    }
}

} // namespace Tallowin
