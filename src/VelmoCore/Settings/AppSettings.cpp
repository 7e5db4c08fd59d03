#include "Settings/AppSettings.h"

#include "Models/EnumText.h"
#include "Settings/AppConfig.h"
#include "Settings/KeyValueStore.h"
#include "Settings/OverlayTuning.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmo::core {

namespace {

const QString kHideFromScreenShare = QStringLiteral("overlay.hideFromScreenShare");
const QString kOverlayOpacity = QStringLiteral("overlay.opacity");
const QString kFontSizeIndex = QStringLiteral("overlay.fontSizeIndex");
const QString kZoom = QStringLiteral("overlay.zoom");
const QString kAnchor = QStringLiteral("overlay.anchor");
const QString kOffsetX = QStringLiteral("overlay.offsetX");
const QString kOffsetY = QStringLiteral("overlay.offsetY");
const QString kScreenIndex = QStringLiteral("overlay.screenIndex");
const QString kIsTranscriptVisible = QStringLiteral("overlay.transcriptVisible");
const QString kIsTranscriptMinimized = QStringLiteral("overlay.transcriptMinimized");
const QString kGlobalShortcutsEnabled = QStringLiteral("general.globalShortcutsEnabled");
const QString kAnswerHeight = QStringLiteral("overlay.answerHeight");
const QString kOverlayTheme = QStringLiteral("overlay.theme");
const QString kAppTheme = QStringLiteral("app.theme");
const QString kCaptureMicrophone = QStringLiteral("audio.captureMicrophone");
const QString kCaptureSystemAudio = QStringLiteral("audio.captureSystemAudio");
const QString kMicrophoneUID = QStringLiteral("audio.microphoneUID");
const QString kVoiceProcessing = QStringLiteral("audio.voiceProcessing");
const QString kSuppressEcho = QStringLiteral("audio.suppressEcho");
const QString kEngine = QStringLiteral("ai.engine");
const QString kServerBaseURL = QStringLiteral("ai.server.baseURL");
const QString kServerModel = QStringLiteral("ai.server.model");
const QString kServerAcceptsImages = QStringLiteral("ai.server.acceptsImages");
const QString kServerContextTokens = QStringLiteral("ai.server.contextTokens");
const QString kOpenRouterModel = QStringLiteral("ai.openRouter.model");
const QString kRefineTranscript = QStringLiteral("speech.refineWithCloud");
const QString kTranscriptionModel = QStringLiteral("speech.transcriptionModel");
const QString kVoiceName = QStringLiteral("voice.name");
const QString kPracticeQuestionCount = QStringLiteral("practice.questionCount");
const QString kPracticeTopics = QStringLiteral("practice.topics");
const QString kPracticeRound = QStringLiteral("practice.round");
const QString kPracticeDifficulty = QStringLiteral("practice.difficulty");
const QString kPracticeCrossQuestions = QStringLiteral("practice.crossQuestions");
const QString kPracticeIncludesCoding = QStringLiteral("practice.includesCoding");
const QString kPracticeCodingLanguage = QStringLiteral("practice.codingLanguage");
const QString kPracticeAutoAdvance = QStringLiteral("practice.autoAdvance");
const QString kAutoAnswer = QStringLiteral("ai.autoAnswer");
const QString kSendScreenshotImage = QStringLiteral("ai.sendScreenshotImage");
const QString kDefaultLanguage = QStringLiteral("session.defaultLanguage");
const QString kDefaultAnswerLength = QStringLiteral("session.defaultAnswerLength");
const QString kDetectMeetings = QStringLiteral("general.detectMeetings");
const QString kHasCompletedOnboarding = QStringLiteral("general.hasCompletedOnboarding");
const QString kShowDockIcon = QStringLiteral("general.showDockIcon");
const QString kShowMenuBarIcon = QStringLiteral("general.showMenuBarIcon");

bool isSignedInteger(int type) {
    return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Long ||
           type == QMetaType::Short || type == QMetaType::SChar;
}

bool isUnsignedInteger(int type) {
    return type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::ULong ||
           type == QMetaType::UShort || type == QMetaType::UChar;
}

bool isFloatingPoint(int type) {
    return type == QMetaType::Double || type == QMetaType::Float;
}

// Drops the fraction; nothing for NaN, infinities and values outside the 64-bit range.
std::optional<qint64> truncatedToInteger(double value) {
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    const double whole = std::trunc(value);
    if (whole < -limit || whole >= limit) {
        return std::nullopt;
    }
    return static_cast<qint64>(whole);
}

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

QVariant stored(bool value) {
    return QVariant(value);
}
QVariant stored(qint64 value) {
    return QVariant(value);
}
QVariant stored(double value) {
    return QVariant(value);
}
QVariant stored(const QString& value) {
    return QVariant(value);
}
template <typename E>
requires std::is_enum_v<E> QVariant stored(E value) {
    return QVariant(name(value));
}

} // namespace

AppSettings::AppSettings(std::shared_ptr<KeyValueStore> store, QObject* parent)
    : QObject(parent), store_(std::move(store)),
      hideFromScreenShare_(storedBool(kHideFromScreenShare).value_or(true)),
      overlayOpacity_(
          OverlayTuning::clampOpacity(saturatedToInt(storedInteger(kOverlayOpacity).value_or(80)))),
      fontSizeIndex_(
          OverlayTuning::clampFontSizeIndex(saturatedToInt(storedInteger(kFontSizeIndex).value_or(1)))),
      zoom_(OverlayTuning::clampZoom(storedDouble(kZoom).value_or(1.0))),
      anchor_(storedCase<OverlayAnchor>(kAnchor).value_or(OverlayAnchor::topCenter)),
      offsetX_(storedDouble(kOffsetX).value_or(0)), offsetY_(storedDouble(kOffsetY).value_or(0)),
      screenIndex_(std::max<qint64>(storedInteger(kScreenIndex).value_or(0), 0)),
      isTranscriptVisible_(storedBool(kIsTranscriptVisible).value_or(true)),
      isTranscriptMinimized_(storedBool(kIsTranscriptMinimized).value_or(true)),
      globalShortcutsEnabled_(storedBool(kGlobalShortcutsEnabled).value_or(true)),
      answerHeight_(OverlayTuning::clampAnswerHeight(storedDouble(kAnswerHeight).value_or(380))),
      overlayTheme_(storedCase<ThemeChoice>(kOverlayTheme).value_or(ThemeChoice::dark)),
      appTheme_(storedCase<ThemeChoice>(kAppTheme).value_or(ThemeChoice::system)),
      captureMicrophone_(storedBool(kCaptureMicrophone).value_or(true)),
      captureSystemAudio_(storedBool(kCaptureSystemAudio).value_or(true)),
      microphoneUID_(storedText(kMicrophoneUID).value_or(QString())),
      voiceProcessing_(storedBool(kVoiceProcessing).value_or(false)),
      suppressEcho_(storedBool(kSuppressEcho).value_or(true)),
      engine_(storedCase<EngineChoice>(kEngine).value_or(EngineChoice::onDevice)),
      serverBaseURL_(storedText(kServerBaseURL).value_or(QStringLiteral("http://localhost:11434/v1"))),
      serverModel_(storedText(kServerModel).value_or(QString())),
      serverAcceptsImages_(storedBool(kServerAcceptsImages).value_or(false)),
      serverContextTokens_(std::max<qint64>(storedInteger(kServerContextTokens).value_or(8192), 2048)),
      openRouterModel_(storedText(kOpenRouterModel).value_or(QStringLiteral("google/gemini-3.5-flash-lite"))),
      refineTranscript_(storedBool(kRefineTranscript).value_or(false)),
      transcriptionModel_(
          storedText(kTranscriptionModel).value_or(QStringLiteral("google/gemini-3.5-transcribe"))),
      voiceName_(storedText(kVoiceName).value_or(QStringLiteral("george"))),
      practiceQuestionCount_(std::clamp<qint64>(storedInteger(kPracticeQuestionCount).value_or(5), 1, 15)),
      practiceTopics_(storedText(kPracticeTopics).value_or(QString())),
      practiceRound_(storedCase<PracticeRound>(kPracticeRound).value_or(PracticeRound::technical)),
      practiceDifficulty_(
          storedCase<PracticeDifficulty>(kPracticeDifficulty).value_or(PracticeDifficulty::medium)),
      practiceCrossQuestions_(std::clamp<qint64>(storedInteger(kPracticeCrossQuestions).value_or(2), 0, 3)),
      practiceIncludesCoding_(storedBool(kPracticeIncludesCoding).value_or(true)),
      practiceCodingLanguage_(storedText(kPracticeCodingLanguage).value_or(QStringLiteral("Python"))),
      practiceAutoAdvance_(storedBool(kPracticeAutoAdvance).value_or(true)),
      autoAnswer_(storedBool(kAutoAnswer).value_or(false)),
      sendScreenshotImage_(storedBool(kSendScreenshotImage).value_or(true)),
      defaultLanguage_(storedText(kDefaultLanguage).value_or(QStringLiteral("en-US"))),
      defaultAnswerLength_(storedCase<AnswerLength>(kDefaultAnswerLength).value_or(AnswerLength::balanced)),
      detectMeetings_(storedBool(kDetectMeetings).value_or(false)),
      hasCompletedOnboarding_(storedBool(kHasCompletedOnboarding).value_or(false)),
      showDockIcon_(storedBool(kShowDockIcon).value_or(false)),
      showMenuBarIcon_(storedBool(kShowMenuBarIcon).value_or(false)) {}

AppSettings::~AppSettings() = default;

std::optional<bool> AppSettings::storedBool(const QString& key) const {
    const QVariant value = store_->value(key);
    const int type = value.typeId();
    if (type == QMetaType::Bool) {
        return value.toBool();
    }
    if (isSignedInteger(type) || isUnsignedInteger(type) || isFloatingPoint(type)) {
        const double number = value.toDouble();
        if (number == 0 || number == 1) {
            return number == 1;
        }
    }
    return std::nullopt;
}

std::optional<qint64> AppSettings::storedInteger(const QString& key) const {
    const QVariant value = store_->value(key);
    const int type = value.typeId();
    if (type == QMetaType::Bool) {
        return value.toBool() ? 1 : 0;
    }
    if (isSignedInteger(type)) {
        return value.toLongLong();
    }
    if (isUnsignedInteger(type)) {
        const qulonglong number = value.toULongLong();
        if (number > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return static_cast<qint64>(number);
    }
    if (isFloatingPoint(type)) {
        return truncatedToInteger(value.toDouble());
    }
    return std::nullopt;
}

std::optional<double> AppSettings::storedDouble(const QString& key) const {
    const QVariant value = store_->value(key);
    const int type = value.typeId();
    if (type == QMetaType::Bool) {
        return value.toBool() ? 1.0 : 0.0;
    }
    if (isSignedInteger(type)) {
        return static_cast<double>(value.toLongLong());
    }
    if (isUnsignedInteger(type)) {
        return static_cast<double>(value.toULongLong());
    }
    if (isFloatingPoint(type)) {
        return value.toDouble();
    }
    return std::nullopt;
}

std::optional<QString> AppSettings::storedText(const QString& key) const {
    const QVariant value = store_->value(key);
    if (value.typeId() == QMetaType::QString) {
        return value.toString();
    }
    return std::nullopt;
}

template <typename E> std::optional<E> AppSettings::storedCase(const QString& key) const {
    const auto text = storedText(key);
    return text ? fromName<E>(*text) : std::nullopt;
}

template <typename T, typename Signal>
void AppSettings::assign(T& field, const T& value, const QString& key, Signal changed) {
    field = value;
    store_->setValue(stored(field), key);
    emit objectWillChange();
    emit(this->*changed)(field);
}

void AppSettings::setHideFromScreenShare(bool value) {
    assign(hideFromScreenShare_, value, kHideFromScreenShare, &AppSettings::hideFromScreenShareChanged);
}

void AppSettings::setOverlayOpacity(qint64 value) {
    assign(overlayOpacity_, value, kOverlayOpacity, &AppSettings::overlayOpacityChanged);
}

void AppSettings::setFontSizeIndex(qint64 value) {
    assign(fontSizeIndex_, value, kFontSizeIndex, &AppSettings::fontSizeIndexChanged);
}

void AppSettings::setZoom(double value) {
    assign(zoom_, value, kZoom, &AppSettings::zoomChanged);
}

void AppSettings::setAnchor(OverlayAnchor value) {
    assign(anchor_, value, kAnchor, &AppSettings::anchorChanged);
}

void AppSettings::setOffsetX(double value) {
    assign(offsetX_, value, kOffsetX, &AppSettings::offsetXChanged);
}

void AppSettings::setOffsetY(double value) {
    assign(offsetY_, value, kOffsetY, &AppSettings::offsetYChanged);
}

void AppSettings::setScreenIndex(qint64 value) {
    assign(screenIndex_, value, kScreenIndex, &AppSettings::screenIndexChanged);
}

void AppSettings::setTranscriptVisible(bool value) {
    assign(isTranscriptVisible_, value, kIsTranscriptVisible, &AppSettings::isTranscriptVisibleChanged);
}

void AppSettings::setTranscriptMinimized(bool value) {
    assign(isTranscriptMinimized_, value, kIsTranscriptMinimized, &AppSettings::isTranscriptMinimizedChanged);
}

void AppSettings::setGlobalShortcutsEnabled(bool value) {
    assign(globalShortcutsEnabled_, value, kGlobalShortcutsEnabled,
           &AppSettings::globalShortcutsEnabledChanged);
}

void AppSettings::setAnswerHeight(double value) {
    assign(answerHeight_, value, kAnswerHeight, &AppSettings::answerHeightChanged);
}

void AppSettings::setOverlayTheme(ThemeChoice value) {
    assign(overlayTheme_, value, kOverlayTheme, &AppSettings::overlayThemeChanged);
}

void AppSettings::setAppTheme(ThemeChoice value) {
    assign(appTheme_, value, kAppTheme, &AppSettings::appThemeChanged);
}

void AppSettings::setCaptureMicrophone(bool value) {
    assign(captureMicrophone_, value, kCaptureMicrophone, &AppSettings::captureMicrophoneChanged);
}

void AppSettings::setCaptureSystemAudio(bool value) {
    assign(captureSystemAudio_, value, kCaptureSystemAudio, &AppSettings::captureSystemAudioChanged);
}

void AppSettings::setMicrophoneUID(const QString& value) {
    assign(microphoneUID_, value, kMicrophoneUID, &AppSettings::microphoneUIDChanged);
}

void AppSettings::setVoiceProcessing(bool value) {
    assign(voiceProcessing_, value, kVoiceProcessing, &AppSettings::voiceProcessingChanged);
}

void AppSettings::setSuppressEcho(bool value) {
    assign(suppressEcho_, value, kSuppressEcho, &AppSettings::suppressEchoChanged);
}

void AppSettings::setEngine(EngineChoice value) {
    assign(engine_, value, kEngine, &AppSettings::engineChanged);
}

void AppSettings::setServerBaseURL(const QString& value) {
    assign(serverBaseURL_, value, kServerBaseURL, &AppSettings::serverBaseURLChanged);
}

void AppSettings::setServerModel(const QString& value) {
    assign(serverModel_, value, kServerModel, &AppSettings::serverModelChanged);
}

void AppSettings::setServerAcceptsImages(bool value) {
    assign(serverAcceptsImages_, value, kServerAcceptsImages, &AppSettings::serverAcceptsImagesChanged);
}

void AppSettings::setServerContextTokens(qint64 value) {
    assign(serverContextTokens_, value, kServerContextTokens, &AppSettings::serverContextTokensChanged);
}

void AppSettings::setOpenRouterModel(const QString& value) {
    assign(openRouterModel_, value, kOpenRouterModel, &AppSettings::openRouterModelChanged);
}

void AppSettings::setRefineTranscript(bool value) {
    assign(refineTranscript_, value, kRefineTranscript, &AppSettings::refineTranscriptChanged);
}

void AppSettings::setTranscriptionModel(const QString& value) {
    assign(transcriptionModel_, value, kTranscriptionModel, &AppSettings::transcriptionModelChanged);
}

void AppSettings::setVoiceName(const QString& value) {
    assign(voiceName_, value, kVoiceName, &AppSettings::voiceNameChanged);
}

void AppSettings::setPracticeQuestionCount(qint64 value) {
    assign(practiceQuestionCount_, value, kPracticeQuestionCount, &AppSettings::practiceQuestionCountChanged);
}

void AppSettings::setPracticeTopics(const QString& value) {
    assign(practiceTopics_, value, kPracticeTopics, &AppSettings::practiceTopicsChanged);
}

void AppSettings::setPracticeRound(PracticeRound value) {
    assign(practiceRound_, value, kPracticeRound, &AppSettings::practiceRoundChanged);
}

void AppSettings::setPracticeDifficulty(PracticeDifficulty value) {
    assign(practiceDifficulty_, value, kPracticeDifficulty, &AppSettings::practiceDifficultyChanged);
}

void AppSettings::setPracticeCrossQuestions(qint64 value) {
    assign(practiceCrossQuestions_, value, kPracticeCrossQuestions,
           &AppSettings::practiceCrossQuestionsChanged);
}

void AppSettings::setPracticeIncludesCoding(bool value) {
    assign(practiceIncludesCoding_, value, kPracticeIncludesCoding,
           &AppSettings::practiceIncludesCodingChanged);
}

void AppSettings::setPracticeCodingLanguage(const QString& value) {
    assign(practiceCodingLanguage_, value, kPracticeCodingLanguage,
           &AppSettings::practiceCodingLanguageChanged);
}

void AppSettings::setPracticeAutoAdvance(bool value) {
    assign(practiceAutoAdvance_, value, kPracticeAutoAdvance, &AppSettings::practiceAutoAdvanceChanged);
}

void AppSettings::setAutoAnswer(bool value) {
    assign(autoAnswer_, value, kAutoAnswer, &AppSettings::autoAnswerChanged);
}

void AppSettings::setSendScreenshotImage(bool value) {
    assign(sendScreenshotImage_, value, kSendScreenshotImage, &AppSettings::sendScreenshotImageChanged);
}

void AppSettings::setDefaultLanguage(const QString& value) {
    assign(defaultLanguage_, value, kDefaultLanguage, &AppSettings::defaultLanguageChanged);
}

void AppSettings::setDefaultAnswerLength(AnswerLength value) {
    assign(defaultAnswerLength_, value, kDefaultAnswerLength, &AppSettings::defaultAnswerLengthChanged);
}

void AppSettings::setDetectMeetings(bool value) {
    assign(detectMeetings_, value, kDetectMeetings, &AppSettings::detectMeetingsChanged);
}

void AppSettings::setHasCompletedOnboarding(bool value) {
    assign(hasCompletedOnboarding_, value, kHasCompletedOnboarding,
           &AppSettings::hasCompletedOnboardingChanged);
}

void AppSettings::setShowDockIcon(bool value) {
    assign(showDockIcon_, value, kShowDockIcon, &AppSettings::showDockIconChanged);
}

void AppSettings::setShowMenuBarIcon(bool value) {
    assign(showMenuBarIcon_, value, kShowMenuBarIcon, &AppSettings::showMenuBarIconChanged);
}

double AppSettings::fontSize() const {
    return OverlayTuning::fontSizes[static_cast<std::size_t>(
        OverlayTuning::clampFontSizeIndex(saturatedToInt(fontSizeIndex_)))];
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
    configuration.apiKey = apiKey;
    configuration.acceptsImages = serverAcceptsImages_;
    configuration.contextTokenLimit = saturatedToInt(serverContextTokens_);
    return configuration;
}

void AppSettings::adjustOpacity(int steps) {
    setOverlayOpacity(OverlayTuning::clampOpacity(saturatedToInt(
        saturatingAdd(overlayOpacity_, static_cast<qint64>(steps) * OverlayTuning::opacityStep))));
}

void AppSettings::adjustFontSize(int steps) {
    setFontSizeIndex(OverlayTuning::clampFontSizeIndex(saturatedToInt(saturatingAdd(fontSizeIndex_, steps))));
}

void AppSettings::adjustZoom(int steps) {
    setZoom(OverlayTuning::clampZoom(zoom_ + steps * OverlayTuning::zoomStep));
}

void AppSettings::resetAppearance() {
    setOverlayOpacity(OverlayTuning::defaultOpacity);
    setFontSizeIndex(OverlayTuning::defaultFontSizeIndex);
    setZoom(1.0);
    setAnswerHeight(OverlayTuning::defaultAnswerHeight);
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
