/*
 * Splits the raw property at its NUL bytes into four names and a comma-separated list of options,
 * which can then be searched for the Ctrl+Alt+BackSpace entry.
 */
#include "Platform/X11/XkbRulesNames.h"

namespace velmo::app {

XkbRulesNames XkbRulesNames::parse(const QByteArray& property) {
    const QList<QByteArray> fields = property.split('\0');
    // A short property gives fewer pieces; an index past them reads as empty.
    const auto field = [&](qsizetype index) {
        return index < fields.size() ? QString::fromUtf8(fields[index]) : QString();
    };
    XkbRulesNames names{field(0), field(1), field(2), field(3), {}};
    for (const QString& option : field(4).split(u',', Qt::SkipEmptyParts)) {
        names.options << option.trimmed();
    }
    return names;
}

bool XkbRulesNames::terminatesOnCtrlAltBackspace() const {
    return options.contains(QStringLiteral("terminate:ctrl_alt_bksp"));
}

} // namespace velmo::app
