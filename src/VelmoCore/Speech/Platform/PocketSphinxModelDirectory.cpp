/*
 * Finds model files under one root folder by turning a locale into a folder name and testing that
 * the needed files exist. Listing goes the other way, from folder names to locales, and uses the
 * same file test, so a listed locale had its files at that moment.
 */
#include "Speech/Platform/PocketSphinxModelDirectory.h"

#include <QDir>
#include <QFileInfo>

namespace velmo::core {

PocketSphinxModelDirectory::PocketSphinxModelDirectory(QString path) : path_(std::move(path)) {}

PocketSphinxModelDirectory PocketSphinxModelDirectory::system() {
    return PocketSphinxModelDirectory(QStringLiteral(VELMO_POCKETSPHINX_MODELDIR));
}

QStringList PocketSphinxModelDirectory::installedLocales() const {
    QStringList locales;
    const QStringList folders = QDir(path_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& folder : folders) {
        const QStringList parts = folder.split(QLatin1Char('-'));
        // Takes exactly two non-empty lower-case parts: "en-us" becomes "en-US", while "en",
        // "en-US" and "en-us-old" are skipped.
        if (parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty() || folder != folder.toLower()) {
            continue;
        }
        const QString locale = parts[0] + QLatin1Char('-') + parts[1].toUpper();
        if (files(locale)) {
            locales.append(locale);
        }
    }
    return locales;
}

std::optional<PocketSphinxModelFiles> PocketSphinxModelDirectory::files(const QString& locale) const {
    const QString name = folderName(locale);
    // The name becomes part of a path, so a slash or a leading dot, as in "..", is refused before
    // it can lead out of the root.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))) {
        return std::nullopt;
    }
    const QDir folder(QDir(path_).filePath(name));
    PocketSphinxModelFiles files{
        folder.filePath(name), folder.filePath(name + QStringLiteral(".lm.bin")),
        folder.filePath(QStringLiteral("cmudict-") + name + QStringLiteral(".dict"))};
    // The acoustic model is a folder, so its "mdef" file is tested in its place.
    if (!QFileInfo(QDir(files.acousticModel).filePath(QStringLiteral("mdef"))).isFile() ||
        !QFileInfo(files.languageModel).isFile() || !QFileInfo(files.dictionary).isFile()) {
        return std::nullopt;
    }
    return files;
}

QString PocketSphinxModelDirectory::packageName(const QString& locale) {
    return QStringLiteral("pocketsphinx-") + folderName(locale);
}

// Brings spellings together: " en_US " and "en-US" both give "en-us".
QString PocketSphinxModelDirectory::folderName(const QString& locale) {
    return locale.trimmed().replace(QLatin1Char('_'), QLatin1Char('-')).toLower();
}

} // namespace velmo::core
