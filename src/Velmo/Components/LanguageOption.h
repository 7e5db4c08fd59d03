#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace velmo::app {

// One speech-recognition language the user can choose: its BCP-47 identifier (its identity), its
// English display name, and whether its model is already on this computer.
struct LanguageOption {
    QString id;
    QString name;
    bool isInstalled = false;

    bool operator==(const LanguageOption&) const = default;

    // The recogniser's supported languages in their order, named in English (by the identifier
    // itself where English has no name), then sorted stably: installed ones first, each group by
    // name, ignoring case. Installed identifiers that are not supported add nothing.
    static QList<LanguageOption> make(const QStringList& supported, const QStringList& installed);
};

size_t qHash(const LanguageOption& option, size_t seed = 0);

} // namespace velmo::app
