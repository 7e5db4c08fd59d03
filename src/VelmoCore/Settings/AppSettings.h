#pragma once

#include "Models/AnswerLength.h"
#include "Models/ModelServerConfiguration.h"
#include "Models/PracticeSetup.h"
#include "Settings/EngineChoice.h"
#include "Settings/OverlayAnchor.h"
#include "Settings/ThemeChoice.h"

#include <QObject>
#include <QString>
#include <memory>
#include <type_traits>

namespace velmo::core {

struct AppConfig;
class KeyValueStore;

// Every user preference, each under a dotted key of its own in a KeyValueStore; the rows of
// AppSettingsProperties.inc give each one's type, property, setter, key, default and limits, and
// everything per preference below is generated from them. Creation reads each key once, falling
// back to the default and applying the limits on load; from then on every assignment, also of an
// unchanged value, is written at once to its key. Setters apply no limits. Loading writes nothing
// back, and nothing is ever removed from the store.
//
// Observers: each assignment emits changed() and then the property's change signal with the new
// value, both once the value is held and stored, so a slot reading the object sees the new value.
// Main thread only.
class AppSettings final : public QObject {
    Q_OBJECT

public:
    // How a preference's value is handed over: scalars by value, texts by const reference.
    template <typename T> using Argument = std::conditional_t<std::is_scalar_v<T>, T, const T&>;

    // Per preference: the property, its getter and setter, and its change signal. Signal
    // parameters are spelt `const T&`, which moc normalises to `T`.
#define VELMO_SETTING(Type, name, setter, key, defaultValue, limit)                                          \
    Q_PROPERTY(Type name READ name WRITE setter NOTIFY name##Changed)                                        \
public:                                                                                                      \
    Argument<Type> name() const {                                                                            \
        return name##_;                                                                                      \
    }                                                                                                        \
    void setter(Argument<Type> value);                                                                       \
    Q_SIGNAL void name##Changed(const Type& value);
#include "Settings/AppSettingsProperties.inc"
#undef VELMO_SETTING

public:
    explicit AppSettings(std::shared_ptr<KeyValueStore> store, QObject* parent = nullptr);
    ~AppSettings() override;

    // The overlay's text size in points, for fontSizeIndex limited to 0 to 3.
    double fontSize() const;
    // Assembled afresh on each call.
    PracticeSetup practiceSetup() const;
    // The model server's fields taken unchanged, with `apiKey` as given.
    ModelServerConfiguration serverConfiguration(const QString& apiKey) const;

    void adjustOpacity(int steps);
    void adjustFontSize(int steps);
    void adjustZoom(int steps);
    // Opacity, font size, zoom and answer height back to their defaults; the place stays.
    void resetAppearance();
    // Attaches the overlay to `anchor` with no offset.
    void snap(OverlayAnchor anchor);

    // Writes the build configuration's engine and model-server values, at every start. The cloud
    // engine becomes the on-device one when the cloud is not available, and transcript correction
    // is on only for the cloud engine.
    void apply(const AppConfig& config, bool cloudAvailable);

signals:
    // Emitted after every assignment, once the value is held and stored, and before the property's
    // own change signal.
    void changed();

private:
    std::shared_ptr<KeyValueStore> store_;
#define VELMO_SETTING(Type, name, setter, key, defaultValue, limit) Type name##_;
#include "Settings/AppSettingsProperties.inc"
#undef VELMO_SETTING
};

} // namespace velmo::core
