/*
 * Tracks the light or dark preference published by the desktop portal over D-Bus. The constructor
 * subscribes to changes and reads the value once, blocking, so scheme() is ready when it returns.
 * Later signals pass through onSettingChanged() to setScheme(), and both paths decode the value
 * with fromPortalValue().
 */
#include "Components/SystemColorScheme.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace velmo::app {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// Read() of older portals wraps the value in a second variant.
QVariant unwrapped(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

} // namespace

SystemColorScheme::SystemColorScheme(QDBusConnection bus, int timeoutMs, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    // Without a bus the scheme stays at its light default.
    if (!bus_.isConnected()) {
        return;
    }
    // The signal's slot is found by its parameter types' names, which Qt only knows once registered.
    qRegisterMetaType<QDBusVariant>();
    // Subscribing before the read leaves no gap in which a change could be missed.
    bus_.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << appearance << colorSchemeKey;
    const QDBusMessage reply = bus_.call(read, QDBus::Block, timeoutMs);
    // An error or a timeout keeps the default.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        scheme_ = fromPortalValue(reply.arguments().constFirst());
    }
}

ColorScheme SystemColorScheme::fromPortalValue(const QVariant& value) {
    bool ok = false;
    const uint preference = unwrapped(value).toUInt(&ok);
    // A 0, a 2 or a value that is no number all give light.
    return ok && preference == 1 ? ColorScheme::dark : ColorScheme::light;
}

void SystemColorScheme::onSettingChanged(const QString& settingsNamespace, const QString& key,
                                         const QDBusVariant& value) {
    // The signal covers other portal settings too, which are dropped here.
    if (settingsNamespace == appearance && key == colorSchemeKey) {
        setScheme(fromPortalValue(value.variant()));
    }
}

void SystemColorScheme::setScheme(ColorScheme scheme) {
    // A preference moving from 0 to 2 stays light and emits nothing.
    if (scheme != scheme_) {
        scheme_ = scheme;
        emit schemeChanged(scheme_);
    }
}

} // namespace velmo::app
