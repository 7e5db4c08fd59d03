#include "Settings/AppSettings.h"

#include "Settings/AppConfig.h"
#include "Settings/KeyValueStore.h"
#include "Settings/LocalModelServer.h"
#include "Settings/OverlayTuning.h"
#include "Settings/Preference.h"

#include <algorithm>
#include <limits>
#include <type_traits>

namespace velmo::core {

namespace {

// For the fields and functions that hold an int; limits of a wider value are kept as the nearest int.
int saturatedToInt(qint64 value) {
    return static_cast<int>(
        std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

qint64 saturatingAdd(qint64 a, qint64 b) {
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    return sum;
}

// The limits that the rows of AppSettingsProperties.inc name.
constexpr auto none = [](const auto& value) { return value; };

constexpr auto atLeast(qint64 lowest) {
    return [lowest](qint64 value) { return std::max(value, lowest); };
}

constexpr auto within(qint64 lowest, qint64 highest) {
    return [lowest, highest](qint64 value) { return std::clamp(value, lowest, highest); };
}

constexpr auto asInt(int (*limit)(int)) {
    return [limit](qint64 value) -> qint64 { return limit(saturatedToInt(value)); };
}

// Each preference's key, default and limits, under the property's name.
namespace preference {
#define VELMO_SETTING(Type, name, setter, key, defaultValue, limit)                                          \
    const Preference<Type, std::decay_t<decltype(limit)>> name{QStringLiteral(key), defaultValue, limit};
#include "Settings/AppSettingsProperties.inc"
#undef VELMO_SETTING
} // namespace preference

} // namespace

AppSettings::AppSettings(std::shared_ptr<KeyValueStore> store, QObject* parent)
    : QObject(parent), store_(std::move(store))
#define VELMO_SETTING(Type, name, setter, key, defaultValue, limit) , name##_(preference::name.read(*store_))
#include "Settings/AppSettingsProperties.inc"
#undef VELMO_SETTING
{
}

AppSettings::~AppSettings() = default;

// The signal gets a copy of a scalar, as a by-value parameter would, and a text by reference.
#define VELMO_SETTING(Type, name, setter, key, defaultValue, limit)                                          \
    void AppSettings::setter(Argument<Type> value) {                                                         \
        name##_ = value;                                                                                     \
        preference::name.write(*store_, name##_);                                                            \
        emit changed();                                                                                      \
        emit name##Changed(Argument<Type>(name##_));                                                         \
    }
#include "Settings/AppSettingsProperties.inc"
#undef VELMO_SETTING

double AppSettings::fontSize() const {
    return OverlayTuning::fontSizes[static_cast<std::size_t>(
        preference::fontSizeIndex.limit(fontSizeIndex_))];
}

PracticeSetup AppSettings::practiceSetup() const {
    return PracticeSetup(practiceTopics_, practiceRound_, practiceDifficulty_,
                         saturatedToInt(practiceQuestionCount_), saturatedToInt(practiceCrossQuestions_),
                         practiceIncludesCoding_, practiceCodingLanguage_);
}

ModelServerConfiguration AppSettings::serverConfiguration(const QString& apiKey) const {
    ModelServerConfiguration configuration;
    configuration.baseURL = serverBaseURL_;
    configuration.model = serverModel_;
    configuration.modelSetting =
        QStringLiteral("SERVER_MODEL in ") + AppConfig::shownPath(AppConfig::userFile());
    configuration.apiKey = apiKey;
    configuration.acceptsImages = serverAcceptsImages_;
    configuration.contextTokenLimit = saturatedToInt(serverContextTokens_);
    return configuration;
}

void AppSettings::adjustOpacity(int steps) {
    setOverlayOpacity(preference::overlayOpacity.limit(
        saturatingAdd(overlayOpacity_, static_cast<qint64>(steps) * OverlayTuning::opacityStep)));
}

void AppSettings::adjustFontSize(int steps) {
    setFontSizeIndex(preference::fontSizeIndex.limit(saturatingAdd(fontSizeIndex_, steps)));
}

void AppSettings::adjustZoom(int steps) {
    setZoom(preference::zoom.limit(zoom_ + steps * OverlayTuning::zoomStep));
}

void AppSettings::resetAppearance() {
    setOverlayOpacity(preference::overlayOpacity.defaultValue);
    setFontSizeIndex(preference::fontSizeIndex.defaultValue);
    setZoom(preference::zoom.defaultValue);
    setAnswerHeight(preference::answerHeight.defaultValue);
}

void AppSettings::snap(OverlayAnchor anchor) {
    setAnchor(anchor);
    setOffsetX(0);
    setOffsetY(0);
}

void AppSettings::apply(const AppConfig& config, bool cloudAvailable) {
    setEngine(config.engine == EngineChoice::cloud && !cloudAvailable ? EngineChoice::onDevice
                                                                      : config.engine);
    setRefineTranscript(engine_ == EngineChoice::cloud && config.refineTranscript);
    setSendScreenshotImage(config.sendScreenshotImage);
    setServerBaseURL(config.serverBaseURL);
    setServerModel(config.serverModel);
    setServerContextTokens(config.serverContextTokens);
    setServerAcceptsImages(config.serverAcceptsImages);
}

} // namespace velmo::core
