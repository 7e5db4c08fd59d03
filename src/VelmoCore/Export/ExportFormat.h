#pragma once

#include "Models/EnumText.h"

#include <QString>

namespace velmo::core {

// The forms a session can be exported in; stored and identified by the case name.
enum class ExportFormat { markdown, plainText, json };

template <> struct EnumTable<ExportFormat> {
    static constexpr bool listsAllCases = true;
    static constexpr EnumName<ExportFormat> cases[] = {
        {ExportFormat::markdown, "markdown"},
        {ExportFormat::plainText, "plainText"},
        {ExportFormat::json, "json"},
    };
};

QString title(ExportFormat format);
// Without the dot: "md", "txt", "json".
QString fileExtension(ExportFormat format);

} // namespace velmo::core
