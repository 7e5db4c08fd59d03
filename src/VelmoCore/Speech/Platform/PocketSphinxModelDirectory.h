#pragma once

#include "Speech/Platform/PocketSphinxModelFiles.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace velmo::core {

// A folder of PocketSphinx models laid out as Debian installs them: one folder per language,
// named by its lower-case locale ("en-us"), holding the acoustic model folder of the same name,
// "<name>.lm.bin" and "cmudict-<name>.dict". A language counts as installed only when all three
// are there.
class PocketSphinxModelDirectory {
public:
    explicit PocketSphinxModelDirectory(QString path);

    // The model folder of the system's PocketSphinx package.
    static PocketSphinxModelDirectory system();

    const QString& path() const { return path_; }

    // Locales as "en-US", sorted.
    QStringList installedLocales() const;

    std::optional<PocketSphinxModelFiles> files(const QString& locale) const;

    // The Debian package that installs the model of `locale`.
    static QString packageName(const QString& locale);

private:
    static QString folderName(const QString& locale);

    QString path_;
};

} // namespace velmo::core
