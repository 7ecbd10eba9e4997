// The built-in SQL code templates: the default of the setting CodeTemplates.
#pragma once

#include <QString>

namespace Tallowin {

/// The 46 built-in templates in the editor kit's template format: "[shortcut | description]"
/// headers, body lines, a "|" where the caret goes, an empty line between templates, CR LF line
/// ends and no final line break.
QString BuiltInCodeTemplates();

} // namespace Tallowin
