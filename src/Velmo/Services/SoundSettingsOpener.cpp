/*
 * Walks a fixed list of programs in order and starts the first one that is both found and
 * launched. The message is returned only after the whole list has failed.
 */
#include "Services/SoundSettingsOpener.h"

#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace velmo::app {

const QList<SoundSettingsOpener::Program>& SoundSettingsOpener::knownPrograms() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const QList<Program> programs{
        {u"pavucontrol"_s, {}},         {u"gnome-control-center"_s, {u"sound"_s}},
        {u"pavucontrol-qt"_s, {}},      {u"systemsettings"_s, {u"kcm_pulseaudio"_s}},
        {u"mate-volume-control"_s, {}}, {u"cinnamon-settings"_s, {u"sound"_s}},
    };
    return programs;
}

QString SoundSettingsOpener::nothingInstalledMessage() {
    return u"No sound settings program is installed. Install pavucontrol (or gnome-control-center) to "
           u"choose the microphone."_s;
}

SoundSettingsOpener::SoundSettingsOpener(QStringList searchPaths) : searchPaths_(std::move(searchPaths)) {}

std::optional<QString> SoundSettingsOpener::open() const {
    for (const Program& program : knownPrograms()) {
        const QString path = QStandardPaths::findExecutable(program.executable, searchPaths_);
        // A program that is found but does not start is passed over for the next. The process is
        // detached, so it lives on after this application ends.
        if (!path.isEmpty() && QProcess::startDetached(path, program.arguments)) {
            return std::nullopt;
        }
    }
    return nothingInstalledMessage();
}

} // namespace velmo::app
