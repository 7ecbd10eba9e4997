// Turns an object into JSON and fills an object from JSON, driven by its published properties;
// also the compact, pure-ASCII text form of such a tree.
#pragma once

#include "foundation/IJSONObjectSerializer.h"

#include <QString>

#include <memory>

class QObject;

namespace Tallowin {

// Every serialized object is {"Type": class name, "Value": content}. The content of an object
// that implements IJSONObjectSerializer is its ToJSON; otherwise "Items" first for a list (an
// IObjectList: each item serialized; a QStringList never stands alone), then one member per
// published property in declaration order. Property forms: integers and reals as numbers, bool
// as true/false, a Q_ENUM as its identifier, a Q_FLAG as the identifiers joined by ",", strings
// and characters as strings, a QStringList as {"Type":"TStringList","Value":{"Items":[...]}},
// an object as its own serialized form (null when writing it fails, {} when there is none). An
// event property is not written; any other type is an error. All errors are ECustomException.

/// The serialized form of object; an empty JSON object for null.
TJSONValue ObjectToJSON(const QObject *object);

/// ObjectToJSON written by JSONToText.
QString ObjectToJSONString(const QObject *object);

/// Fills object from json (see the steps in the source). Null json or object do nothing. A
/// failing member ends the read: what was read before it stays, the rest keeps its values.
/// Errors: "Field [Type] not found in JSONToObject", "Class type mismatch in JSONToObject",
/// "Field [Value] not found in JSONToObject", "Invalid class typecast" (json is no object),
/// "Range check error", the unsupported-type error and those of CreateObjectFromJSON.
void JSONToObject(const TJSONValue *json, QObject *object);

/// Parses text without raising and reads the result into object; empty text, or text that does
/// not parse, leaves object as it was.
void JSONStringToObject(const QString &text, QObject *object);

/// A new object of the registered persistent class named by "Type" (FindPersistentClass),
/// filled by JSONToObject. Errors: "JSONToObject: missing \"Type\" property",
/// "JSONToObject: unregistered class \"<name>\"". The caller owns the result.
std::unique_ptr<QObject> CreateObjectFromJSON(const TJSONValue &json);

/// The tree as one line: no blanks between tokens; inside strings \" \\ \/ \b \t \n \f \r, every
/// other code unit below 32 or above 127 as \u with four upper-case hexadecimal digits.
QString JSONToText(const TJSONValue &json);

/// The member of that name of a JSON object; null when json is no object or has no such member.
const TJSONValue *FindJSONMember(const TJSONValue &json, const char *name);
TJSONValue *FindJSONMember(TJSONValue &json, const char *name);

/// The UTF-16 text held by a JSON string value.
QString JSONStringValue(const TJSONValue &value);
/// A JSON string value holding text.
TJSONValue JSONString(const QString &text);

} // namespace Tallowin
