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

SystemColorScheme::SystemColorScheme(std::function<QDBusConnection()> bus, int timeoutMs, QObject* parent)
    : QObject(parent) {
    // The signal's slot is found by its parameter types' names, which Qt only knows once registered.
    qRegisterMetaType<QDBusVariant>();
    reading_ = std::async(std::launch::async,
                          [this, bus = std::move(bus), timeoutMs] { return read(bus, timeoutMs); });
}

SystemColorScheme::SystemColorScheme(QDBusConnection bus, int timeoutMs, QObject* parent)
    : SystemColorScheme([bus] { return bus; }, timeoutMs, parent) {}

SystemColorScheme::~SystemColorScheme() {
    // The thread reads into this object's subscription.
    if (reading_.valid())
        reading_.wait();
}

SystemColorScheme::Read SystemColorScheme::read(const std::function<QDBusConnection()>& bus, int timeoutMs) {
    Read result{bus(), std::nullopt};
    if (!result.bus.isConnected()) {
        return result;
    }
    result.bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                       SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage request =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    request << appearance << colorSchemeKey;
    const QDBusMessage reply = result.bus.call(request, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        result.scheme = fromPortalValue(reply.arguments().constFirst());
    }
    return result;
}

void SystemColorScheme::takeRead() const {
    if (!reading_.valid())
        return;
    Read result = reading_.get();
    bus_ = std::move(result.bus);
    if (result.scheme)
        scheme_ = *result.scheme;
}

ColorScheme SystemColorScheme::scheme() const {
    takeRead();
    return scheme_;
}

ColorScheme SystemColorScheme::fromPortalValue(const QVariant& value) {
    bool ok = false;
    const uint preference = unwrapped(value).toUInt(&ok);
    return ok && preference == 1 ? ColorScheme::dark : ColorScheme::light;
}

void SystemColorScheme::onSettingChanged(const QString& settingsNamespace, const QString& key,
                                         const QDBusVariant& value) {
    // A change can come before the read is taken; it is newer than the read.
    takeRead();
    if (settingsNamespace == appearance && key == colorSchemeKey) {
        setScheme(fromPortalValue(value.variant()));
    }
}

void SystemColorScheme::setScheme(ColorScheme scheme) {
    if (scheme != scheme_) {
        scheme_ = scheme;
        emit schemeChanged(scheme_);
    }
}

} // namespace velmo::app
