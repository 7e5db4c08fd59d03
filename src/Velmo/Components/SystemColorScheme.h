#pragma once

#include "Components/ColorScheme.h"

#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <future>
#include <optional>

class QDBusVariant;

namespace velmo::app {

// The desktop's colour scheme, from the desktop portal's appearance setting
// ("org.freedesktop.appearance" "color-scheme" on the session bus): dark when the desktop prefers
// dark, light when it prefers light or has no preference, and light when it cannot be read.
// Changes made while the application runs are followed.
class SystemColorScheme : public QObject {
    Q_OBJECT

public:
    // Connects with `bus` and reads the setting on a thread of its own, waiting at most `timeoutMs`
    // for the portal, so that the caller's start goes on meanwhile; the first scheme() waits for
    // the read. Changes are followed from before the read.
    explicit SystemColorScheme(std::function<QDBusConnection()> bus, int timeoutMs = 500,
                               QObject* parent = nullptr);
    explicit SystemColorScheme(QDBusConnection bus, int timeoutMs = 500, QObject* parent = nullptr);
    ~SystemColorScheme() override;

    ColorScheme scheme() const;

    // The scheme for a portal value: 1 prefers dark, anything else light.
    static ColorScheme fromPortalValue(const QVariant& value);

signals:
    void schemeChanged(ColorScheme scheme);

private slots:
    void onSettingChanged(const QString& settingsNamespace, const QString& key, const QDBusVariant& value);

private:
    struct Read {
        QDBusConnection bus;
        std::optional<ColorScheme> scheme;
    };

    Read read(const std::function<QDBusConnection()>& bus, int timeoutMs);
    // Takes the read's result once it is there; waits for it the first time only.
    void takeRead() const;
    void setScheme(ColorScheme scheme);

    mutable std::future<Read> reading_;
    // Kept for the subscription's lifetime.
    mutable std::optional<QDBusConnection> bus_;
    mutable ColorScheme scheme_ = ColorScheme::light;
};

} // namespace velmo::app
