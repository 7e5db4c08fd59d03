/*
 * Turns one list of rows into storage access: the list is expanded first into Preference objects,
 * then into the methods that read and write through them, so a new row gets both. The warm start
 * is coded by hand, because its key depends on the device and its value is a versioned map that is
 * checked in full before it is used.
 */
#include "Settings/LocalState.h"

#include "Settings/Preference.h"

#include <QVariantList>
#include <QVariantMap>
#include <cmath>

namespace velmo::core {

namespace {

// Preference requires a limit. These values have no range to be held to, so theirs returns what it
// is given.
constexpr auto none = [](const auto& value) { return value; };

namespace state {
#define VELMO_LOCAL_STATE(Type, name, setter, storedKey, defaultValue)                                       \
    const Preference<Type, decltype(none)> name{QStringLiteral(storedKey), defaultValue, none};
#include "Settings/LocalStateProperties.inc"
#undef VELMO_LOCAL_STATE
} // namespace state

const QString versionField = QStringLiteral("version");
const QString valuesField = QStringLiteral("values");

} // namespace

LocalState::LocalState(std::shared_ptr<KeyValueStore> store) : store_(std::move(store)) {}

#define VELMO_LOCAL_STATE(Type, name, setter, storedKey, defaultValue)                                       \
    QString LocalState::name##Key() {                                                                        \
        return state::name.key;                                                                              \
    }                                                                                                        \
    Type LocalState::name() const {                                                                          \
        return state::name.read(*store_);                                                                    \
    }                                                                                                        \
    void LocalState::setter(const Type& value) {                                                             \
        state::name.write(*store_, value);                                                                   \
    }
#include "Settings/LocalStateProperties.inc"
#undef VELMO_LOCAL_STATE

QString LocalState::warmStartKey(const QString& device) {
    return QStringLiteral("speech.cmn.") + device;
}

std::vector<float> LocalState::warmStart(const QString& device) const {
    const QVariant stored = store_->value(warmStartKey(device));
    if (stored.typeId() != QMetaType::QVariantMap) {
        return {};
    }
    const QVariantMap fields = stored.toMap();
    const QVariant values = fields.value(valuesField);
    // A missing or non-numeric version gives an empty optional, which is unequal to
    // warmStartVersion, so such a map is refused too.
    if (storedInteger(fields.value(versionField)) != warmStartVersion ||
        values.typeId() != QMetaType::QVariantList) {
        return {};
    }
    std::vector<float> mean;
    for (const QVariant& value : values.toList()) {
        const auto number = storedDouble(value);
        // Finiteness is tested after narrowing: 1e39 is finite as a double but infinite as a
        // float. One bad element refuses the whole list, so a shortened mean is never returned.
        if (!number || !std::isfinite(static_cast<float>(*number))) {
            return {};
        }
        mean.push_back(static_cast<float>(*number));
    }
    return mean;
}

void LocalState::setWarmStart(const QString& device, const std::vector<float>& mean) {
    QVariantList values;
    for (const float value : mean) {
        // Widening a float to double is exact, so the cast back in warmStart() restores the same
        // number.
        values.append(static_cast<double>(value));
    }
    store_->setValue(QVariantMap{{versionField, warmStartVersion}, {valuesField, values}},
                     warmStartKey(device));
}

} // namespace velmo::core
