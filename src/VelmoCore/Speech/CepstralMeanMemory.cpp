#include "Speech/CepstralMeanMemory.h"

#include "Settings/Preference.h"

#include <QVariantList>
#include <QVariantMap>
#include <cmath>

namespace velmo::core {

namespace {

const QString versionField = QStringLiteral("version");
const QString valuesField = QStringLiteral("values");

} // namespace

CepstralMeanMemory::CepstralMeanMemory(std::shared_ptr<KeyValueStore> store, QString device)
    : store_(std::move(store)), device_(std::move(device)) {}

QString CepstralMeanMemory::key() const {
    return QStringLiteral("speech.cmn.") + device_;
}

std::vector<float> CepstralMeanMemory::estimate() const {
    const QVariant stored = store_->value(key());
    if (stored.typeId() != QMetaType::QVariantMap) {
        return {};
    }
    const QVariantMap fields = stored.toMap();
    const QVariant values = fields.value(valuesField);
    if (storedInteger(fields.value(versionField)) != version || values.typeId() != QMetaType::QVariantList) {
        return {};
    }
    std::vector<float> mean;
    for (const QVariant& value : values.toList()) {
        const auto number = storedDouble(value);
        if (!number || !std::isfinite(static_cast<float>(*number))) {
            return {};
        }
        mean.push_back(static_cast<float>(*number));
    }
    return mean;
}

void CepstralMeanMemory::remember(const std::vector<float>& estimate) {
    if (estimate.empty()) {
        return;
    }
    QVariantList values;
    for (const float value : estimate) {
        values.append(static_cast<double>(value));
    }
    store_->setValue(QVariantMap{{versionField, version}, {valuesField, values}}, key());
}

} // namespace velmo::core
