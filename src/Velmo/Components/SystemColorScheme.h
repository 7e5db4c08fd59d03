#pragma once

#include "Components/ColorScheme.h"

#include <QDBusConnection>
#include <QObject>

class QDBusVariant;

namespace velmo::app {

// The desktop's colour scheme, from the desktop portal's appearance setting
// ("org.freedesktop.appearance" "color-scheme" on the session bus): dark when the desktop prefers
// dark, light when it prefers light or has no preference, and light when it cannot be read.
// Changes made while the application runs are followed.
class SystemColorScheme : public QObject {
    Q_OBJECT

public:
    // Reads the setting now (waiting at most `timeoutMs` for the portal) and follows its changes.
    explicit SystemColorScheme(QDBusConnection bus, int timeoutMs = 500, QObject* parent = nullptr);

    ColorScheme scheme() const { return scheme_; }

    // The scheme for a portal value: 1 prefers dark, anything else light.
    static ColorScheme fromPortalValue(const QVariant& value);

signals:
    void schemeChanged(ColorScheme scheme);

private slots:
    void onSettingChanged(const QString& settingsNamespace, const QString& key, const QDBusVariant& value);

private:
    void setScheme(ColorScheme scheme);

    QDBusConnection bus_;
    ColorScheme scheme_ = ColorScheme::light;
};

} // namespace velmo::app
