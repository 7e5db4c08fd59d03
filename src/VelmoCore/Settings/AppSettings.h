#pragma once

#include "Models/AnswerLength.h"
#include "Models/ModelServerConfiguration.h"
#include "Models/PracticeSetup.h"
#include "Settings/EngineChoice.h"
#include "Settings/OverlayAnchor.h"
#include "Settings/ThemeChoice.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace velmo::core {

struct AppConfig;
class KeyValueStore;

// Every user preference, each under a dotted key of its own in a KeyValueStore. Creation reads
// each key once, falling back to the default and applying the limits on load; from then on every
// assignment, also of an unchanged value, is written at once to its key. Setters apply no limits.
// Loading writes nothing back, and nothing is ever removed from the store.
//
// Observers: each assignment emits objectWillChange() and then the property's change signal with
// the new value. Both are emitted after the value is held and stored (not before, as a "will
// change" signal would), so a slot reading the object sees the new value.
// Main thread only.
class AppSettings final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hideFromScreenShare READ hideFromScreenShare WRITE setHideFromScreenShare NOTIFY
                   hideFromScreenShareChanged)
    Q_PROPERTY(qint64 overlayOpacity READ overlayOpacity WRITE setOverlayOpacity NOTIFY overlayOpacityChanged)
    Q_PROPERTY(qint64 fontSizeIndex READ fontSizeIndex WRITE setFontSizeIndex NOTIFY fontSizeIndexChanged)
    Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY zoomChanged)
    Q_PROPERTY(OverlayAnchor anchor READ anchor WRITE setAnchor NOTIFY anchorChanged)
    Q_PROPERTY(double offsetX READ offsetX WRITE setOffsetX NOTIFY offsetXChanged)
    Q_PROPERTY(double offsetY READ offsetY WRITE setOffsetY NOTIFY offsetYChanged)
    Q_PROPERTY(qint64 screenIndex READ screenIndex WRITE setScreenIndex NOTIFY screenIndexChanged)
    Q_PROPERTY(bool isTranscriptVisible READ isTranscriptVisible WRITE setTranscriptVisible NOTIFY
                   isTranscriptVisibleChanged)
    Q_PROPERTY(bool isTranscriptMinimized READ isTranscriptMinimized WRITE setTranscriptMinimized NOTIFY
                   isTranscriptMinimizedChanged)
    Q_PROPERTY(bool globalShortcutsEnabled READ globalShortcutsEnabled WRITE setGlobalShortcutsEnabled NOTIFY
                   globalShortcutsEnabledChanged)
    Q_PROPERTY(double answerHeight READ answerHeight WRITE setAnswerHeight NOTIFY answerHeightChanged)
    Q_PROPERTY(ThemeChoice overlayTheme READ overlayTheme WRITE setOverlayTheme NOTIFY overlayThemeChanged)
    Q_PROPERTY(ThemeChoice appTheme READ appTheme WRITE setAppTheme NOTIFY appThemeChanged)
    Q_PROPERTY(bool captureMicrophone READ captureMicrophone WRITE setCaptureMicrophone NOTIFY
                   captureMicrophoneChanged)
    Q_PROPERTY(bool captureSystemAudio READ captureSystemAudio WRITE setCaptureSystemAudio NOTIFY
                   captureSystemAudioChanged)
    Q_PROPERTY(QString microphoneUID READ microphoneUID WRITE setMicrophoneUID NOTIFY microphoneUIDChanged)
    Q_PROPERTY(
        bool voiceProcessing READ voiceProcessing WRITE setVoiceProcessing NOTIFY voiceProcessingChanged)
    Q_PROPERTY(bool suppressEcho READ suppressEcho WRITE setSuppressEcho NOTIFY suppressEchoChanged)
    Q_PROPERTY(EngineChoice engine READ engine WRITE setEngine NOTIFY engineChanged)
    Q_PROPERTY(QString serverBaseURL READ serverBaseURL WRITE setServerBaseURL NOTIFY serverBaseURLChanged)
    Q_PROPERTY(QString serverModel READ serverModel WRITE setServerModel NOTIFY serverModelChanged)
    Q_PROPERTY(bool serverAcceptsImages READ serverAcceptsImages WRITE setServerAcceptsImages NOTIFY
                   serverAcceptsImagesChanged)
    Q_PROPERTY(qint64 serverContextTokens READ serverContextTokens WRITE setServerContextTokens NOTIFY
                   serverContextTokensChanged)
    Q_PROPERTY(
        QString openRouterModel READ openRouterModel WRITE setOpenRouterModel NOTIFY openRouterModelChanged)
    Q_PROPERTY(
        bool refineTranscript READ refineTranscript WRITE setRefineTranscript NOTIFY refineTranscriptChanged)
    Q_PROPERTY(QString transcriptionModel READ transcriptionModel WRITE setTranscriptionModel NOTIFY
                   transcriptionModelChanged)
    Q_PROPERTY(QString voiceName READ voiceName WRITE setVoiceName NOTIFY voiceNameChanged)
    Q_PROPERTY(qint64 practiceQuestionCount READ practiceQuestionCount WRITE setPracticeQuestionCount NOTIFY
                   practiceQuestionCountChanged)
    Q_PROPERTY(
        QString practiceTopics READ practiceTopics WRITE setPracticeTopics NOTIFY practiceTopicsChanged)
    Q_PROPERTY(
        PracticeRound practiceRound READ practiceRound WRITE setPracticeRound NOTIFY practiceRoundChanged)
    Q_PROPERTY(PracticeDifficulty practiceDifficulty READ practiceDifficulty WRITE setPracticeDifficulty
                   NOTIFY practiceDifficultyChanged)
    Q_PROPERTY(qint64 practiceCrossQuestions READ practiceCrossQuestions WRITE setPracticeCrossQuestions
                   NOTIFY practiceCrossQuestionsChanged)
    Q_PROPERTY(bool practiceIncludesCoding READ practiceIncludesCoding WRITE setPracticeIncludesCoding NOTIFY
                   practiceIncludesCodingChanged)
    Q_PROPERTY(QString practiceCodingLanguage READ practiceCodingLanguage WRITE setPracticeCodingLanguage
                   NOTIFY practiceCodingLanguageChanged)
    Q_PROPERTY(bool practiceAutoAdvance READ practiceAutoAdvance WRITE setPracticeAutoAdvance NOTIFY
                   practiceAutoAdvanceChanged)
    Q_PROPERTY(bool autoAnswer READ autoAnswer WRITE setAutoAnswer NOTIFY autoAnswerChanged)
    Q_PROPERTY(bool sendScreenshotImage READ sendScreenshotImage WRITE setSendScreenshotImage NOTIFY
                   sendScreenshotImageChanged)
    Q_PROPERTY(
        QString defaultLanguage READ defaultLanguage WRITE setDefaultLanguage NOTIFY defaultLanguageChanged)
    Q_PROPERTY(AnswerLength defaultAnswerLength READ defaultAnswerLength WRITE setDefaultAnswerLength NOTIFY
                   defaultAnswerLengthChanged)
    Q_PROPERTY(bool detectMeetings READ detectMeetings WRITE setDetectMeetings NOTIFY detectMeetingsChanged)
    Q_PROPERTY(bool hasCompletedOnboarding READ hasCompletedOnboarding WRITE setHasCompletedOnboarding NOTIFY
                   hasCompletedOnboardingChanged)
    Q_PROPERTY(bool showDockIcon READ showDockIcon WRITE setShowDockIcon NOTIFY showDockIconChanged)
    Q_PROPERTY(
        bool showMenuBarIcon READ showMenuBarIcon WRITE setShowMenuBarIcon NOTIFY showMenuBarIconChanged)

public:
    explicit AppSettings(std::shared_ptr<KeyValueStore> store, QObject* parent = nullptr);
    ~AppSettings() override;

    bool hideFromScreenShare() const { return hideFromScreenShare_; }
    qint64 overlayOpacity() const { return overlayOpacity_; }
    qint64 fontSizeIndex() const { return fontSizeIndex_; }
    double zoom() const { return zoom_; }
    OverlayAnchor anchor() const { return anchor_; }
    double offsetX() const { return offsetX_; }
    double offsetY() const { return offsetY_; }
    qint64 screenIndex() const { return screenIndex_; }
    bool isTranscriptVisible() const { return isTranscriptVisible_; }
    bool isTranscriptMinimized() const { return isTranscriptMinimized_; }
    bool globalShortcutsEnabled() const { return globalShortcutsEnabled_; }
    double answerHeight() const { return answerHeight_; }
    ThemeChoice overlayTheme() const { return overlayTheme_; }
    ThemeChoice appTheme() const { return appTheme_; }
    bool captureMicrophone() const { return captureMicrophone_; }
    bool captureSystemAudio() const { return captureSystemAudio_; }
    const QString& microphoneUID() const { return microphoneUID_; }
    bool voiceProcessing() const { return voiceProcessing_; }
    bool suppressEcho() const { return suppressEcho_; }
    EngineChoice engine() const { return engine_; }
    const QString& serverBaseURL() const { return serverBaseURL_; }
    const QString& serverModel() const { return serverModel_; }
    bool serverAcceptsImages() const { return serverAcceptsImages_; }
    qint64 serverContextTokens() const { return serverContextTokens_; }
    const QString& openRouterModel() const { return openRouterModel_; }
    bool refineTranscript() const { return refineTranscript_; }
    const QString& transcriptionModel() const { return transcriptionModel_; }
    const QString& voiceName() const { return voiceName_; }
    qint64 practiceQuestionCount() const { return practiceQuestionCount_; }
    const QString& practiceTopics() const { return practiceTopics_; }
    PracticeRound practiceRound() const { return practiceRound_; }
    PracticeDifficulty practiceDifficulty() const { return practiceDifficulty_; }
    qint64 practiceCrossQuestions() const { return practiceCrossQuestions_; }
    bool practiceIncludesCoding() const { return practiceIncludesCoding_; }
    const QString& practiceCodingLanguage() const { return practiceCodingLanguage_; }
    bool practiceAutoAdvance() const { return practiceAutoAdvance_; }
    bool autoAnswer() const { return autoAnswer_; }
    bool sendScreenshotImage() const { return sendScreenshotImage_; }
    const QString& defaultLanguage() const { return defaultLanguage_; }
    AnswerLength defaultAnswerLength() const { return defaultAnswerLength_; }
    bool detectMeetings() const { return detectMeetings_; }
    bool hasCompletedOnboarding() const { return hasCompletedOnboarding_; }
    bool showDockIcon() const { return showDockIcon_; }
    bool showMenuBarIcon() const { return showMenuBarIcon_; }

    void setHideFromScreenShare(bool value);
    void setOverlayOpacity(qint64 value);
    void setFontSizeIndex(qint64 value);
    void setZoom(double value);
    void setAnchor(OverlayAnchor value);
    void setOffsetX(double value);
    void setOffsetY(double value);
    void setScreenIndex(qint64 value);
    void setTranscriptVisible(bool value);
    void setTranscriptMinimized(bool value);
    void setGlobalShortcutsEnabled(bool value);
    void setAnswerHeight(double value);
    void setOverlayTheme(ThemeChoice value);
    void setAppTheme(ThemeChoice value);
    void setCaptureMicrophone(bool value);
    void setCaptureSystemAudio(bool value);
    void setMicrophoneUID(const QString& value);
    void setVoiceProcessing(bool value);
    void setSuppressEcho(bool value);
    void setEngine(EngineChoice value);
    void setServerBaseURL(const QString& value);
    void setServerModel(const QString& value);
    void setServerAcceptsImages(bool value);
    void setServerContextTokens(qint64 value);
    void setOpenRouterModel(const QString& value);
    void setRefineTranscript(bool value);
    void setTranscriptionModel(const QString& value);
    void setVoiceName(const QString& value);
    void setPracticeQuestionCount(qint64 value);
    void setPracticeTopics(const QString& value);
    void setPracticeRound(PracticeRound value);
    void setPracticeDifficulty(PracticeDifficulty value);
    void setPracticeCrossQuestions(qint64 value);
    void setPracticeIncludesCoding(bool value);
    void setPracticeCodingLanguage(const QString& value);
    void setPracticeAutoAdvance(bool value);
    void setAutoAnswer(bool value);
    void setSendScreenshotImage(bool value);
    void setDefaultLanguage(const QString& value);
    void setDefaultAnswerLength(AnswerLength value);
    void setDetectMeetings(bool value);
    void setHasCompletedOnboarding(bool value);
    void setShowDockIcon(bool value);
    void setShowMenuBarIcon(bool value);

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
    void objectWillChange();
    void hideFromScreenShareChanged(bool value);
    void overlayOpacityChanged(qint64 value);
    void fontSizeIndexChanged(qint64 value);
    void zoomChanged(double value);
    void anchorChanged(OverlayAnchor value);
    void offsetXChanged(double value);
    void offsetYChanged(double value);
    void screenIndexChanged(qint64 value);
    void isTranscriptVisibleChanged(bool value);
    void isTranscriptMinimizedChanged(bool value);
    void globalShortcutsEnabledChanged(bool value);
    void answerHeightChanged(double value);
    void overlayThemeChanged(ThemeChoice value);
    void appThemeChanged(ThemeChoice value);
    void captureMicrophoneChanged(bool value);
    void captureSystemAudioChanged(bool value);
    void microphoneUIDChanged(const QString& value);
    void voiceProcessingChanged(bool value);
    void suppressEchoChanged(bool value);
    void engineChanged(EngineChoice value);
    void serverBaseURLChanged(const QString& value);
    void serverModelChanged(const QString& value);
    void serverAcceptsImagesChanged(bool value);
    void serverContextTokensChanged(qint64 value);
    void openRouterModelChanged(const QString& value);
    void refineTranscriptChanged(bool value);
    void transcriptionModelChanged(const QString& value);
    void voiceNameChanged(const QString& value);
    void practiceQuestionCountChanged(qint64 value);
    void practiceTopicsChanged(const QString& value);
    void practiceRoundChanged(PracticeRound value);
    void practiceDifficultyChanged(PracticeDifficulty value);
    void practiceCrossQuestionsChanged(qint64 value);
    void practiceIncludesCodingChanged(bool value);
    void practiceCodingLanguageChanged(const QString& value);
    void practiceAutoAdvanceChanged(bool value);
    void autoAnswerChanged(bool value);
    void sendScreenshotImageChanged(bool value);
    void defaultLanguageChanged(const QString& value);
    void defaultAnswerLengthChanged(AnswerLength value);
    void detectMeetingsChanged(bool value);
    void hasCompletedOnboardingChanged(bool value);
    void showDockIconChanged(bool value);
    void showMenuBarIconChanged(bool value);

private:
    std::optional<bool> storedBool(const QString& key) const;
    std::optional<qint64> storedInteger(const QString& key) const;
    std::optional<double> storedDouble(const QString& key) const;
    std::optional<QString> storedText(const QString& key) const;
    template <typename E> std::optional<E> storedCase(const QString& key) const;

    template <typename T, typename Signal>
    void assign(T& field, const T& value, const QString& key, Signal changed);

    std::shared_ptr<KeyValueStore> store_;
    bool hideFromScreenShare_;
    qint64 overlayOpacity_;
    qint64 fontSizeIndex_;
    double zoom_;
    OverlayAnchor anchor_;
    double offsetX_;
    double offsetY_;
    qint64 screenIndex_;
    bool isTranscriptVisible_;
    bool isTranscriptMinimized_;
    bool globalShortcutsEnabled_;
    double answerHeight_;
    ThemeChoice overlayTheme_;
    ThemeChoice appTheme_;
    bool captureMicrophone_;
    bool captureSystemAudio_;
    QString microphoneUID_;
    bool voiceProcessing_;
    bool suppressEcho_;
    EngineChoice engine_;
    QString serverBaseURL_;
    QString serverModel_;
    bool serverAcceptsImages_;
    qint64 serverContextTokens_;
    QString openRouterModel_;
    bool refineTranscript_;
    QString transcriptionModel_;
    QString voiceName_;
    qint64 practiceQuestionCount_;
    QString practiceTopics_;
    PracticeRound practiceRound_;
    PracticeDifficulty practiceDifficulty_;
    qint64 practiceCrossQuestions_;
    bool practiceIncludesCoding_;
    QString practiceCodingLanguage_;
    bool practiceAutoAdvance_;
    bool autoAnswer_;
    bool sendScreenshotImage_;
    QString defaultLanguage_;
    AnswerLength defaultAnswerLength_;
    bool detectMeetings_;
    bool hasCompletedOnboarding_;
    bool showDockIcon_;
    bool showMenuBarIcon_;
};

} // namespace velmo::core
