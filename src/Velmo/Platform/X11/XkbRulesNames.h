#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velmo::app {

// The keyboard description an X server was given, as its root property _XKB_RULES_NAMES holds
// it: rules, model, layout, variant and options, each ended by a NUL byte.
struct XkbRulesNames {
    QString rules;
    QString model;
    QString layout;
    QString variant;
    // "terminate:ctrl_alt_bksp", "grp:alt_shift_toggle", ...
    QStringList options;

    // Missing fields stay empty.
    static XkbRulesNames parse(const QByteArray& property);

    // Ctrl+Alt+BackSpace ends the X server.
    bool terminatesOnCtrlAltBackspace() const;
};

} // namespace velmo::app
