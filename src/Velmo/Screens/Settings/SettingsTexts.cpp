/*
 * Turns setting values into the text shown for them. The functions keep no state, so equal
 * arguments give equal text.
 */
#include "Screens/Settings/SettingsTexts.h"

#include <QUrl>
#include <cmath>

namespace velmo::app {

QString aboutHeading(const std::optional<QString>& version) {
    return QStringLiteral("TalkZaffo ") + version.value_or(QStringLiteral("development build"));
}

QString aboutNote(core::EngineChoice engine, const QString& serverBaseURL) {
    const QString lead = QStringLiteral("Your friendly companion for interviews and live calls. "
                                        "Sessions, transcripts and notes stay on this computer. ");
    switch (engine) {
    case core::EngineChoice::cloud:
        return lead + QStringLiteral("To write answers, the conversation is sent through the TalkZaffo "
                                     "server to the AI model.");
    case core::EngineChoice::server: {
        // An address without a scheme, such as a bare machine name, parses as a path with an empty
        // host; the trimmed text itself is shown then.
        const QString host = QUrl(serverBaseURL.trimmed()).host();
        return lead + QStringLiteral("To write answers, the conversation is sent to the model server at %1.")
                          .arg(host.isEmpty() ? serverBaseURL.trimmed() : host);
    }
    case core::EngineChoice::onDevice:
        break;
    }
    return lead + QStringLiteral("Answers are written on this computer too, so nothing leaves it.");
}

QString opacityLabel(qint64 opacity) {
    return QString::number(opacity) + u'%';
}

QString zoomLabel(double zoom) {
    // Rounds rather than truncates, because many decimal factors have no exact binary form: 0.29 *
    // 100 comes out just below 29 and would otherwise read 28%.
    return QString::number(std::llround(zoom * 100)) + u'%';
}

} // namespace velmo::app
