/*
 * Declares the form that edits the practice settings, with accessors that expose its controls to
 * other code. The settings and permissions are shared with the rest of the application, while the
 * session and the two callbacks are the form's own copies. The private make methods build the
 * parts once, and the refresh methods keep the changing ones current.
 */
#pragma once

#include <Models/Session.h>
#include <QWidget>
#include <functional>

class QComboBox;
class QPushButton;

namespace velmo::core {
class AppSettings;
}

namespace velmo::app {

class ValueStepper;

class ToggleSwitch;
class Divider;
class Permissions;
class PlaceholderTextEditor;
class ProminentButton;
class SegmentedPicker;
class SettingRow;
class TextLabel;

// The mock interview's set-up. Every control writes its preference the moment it changes, so the
// view keeps nothing of its own; its two buttons only hand control back.
class PracticeSetupView final : public QWidget {
    Q_OBJECT

public:
    // Hides QWidget::width() for this type: inside the class, and through a pointer to it, the
    // name means this constant and not the current width.
    static constexpr int width = 560;
    // Passed to the topics editor as its limit.
    static constexpr int topicsLimit = 600;

    PracticeSetupView(core::AppSettings& settings, Permissions& permissions, core::Session session,
                      std::function<void()> start, std::function<void()> cancel, QWidget* parent = nullptr);

    // The accessors return widgets owned by the form through Qt's parent chain, so callers must
    // not delete them or keep them longer than the form.
    PlaceholderTextEditor* topicsEditor() const { return topics_; }
    TextLabel* topicsCaptionLabel() const { return topicsCaption_; }
    SegmentedPicker* roundPicker() const { return round_; }
    SegmentedPicker* difficultyPicker() const { return difficulty_; }
    ValueStepper* questionsStepper() const { return questions_; }
    ValueStepper* crossQuestionsStepper() const { return crossQuestions_; }
    SettingRow* crossQuestionsRow() const { return crossQuestionsRow_; }
    ToggleSwitch* codingSwitch() const { return coding_; }
    SettingRow* languageRow() const { return languageRow_; }
    QComboBox* languagePicker() const { return language_; }
    SettingRow* screenRecordingRow() const { return screenRow_; }
    ToggleSwitch* suggestSwitch() const { return suggest_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    ProminentButton* startButton() const { return startButton_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeading();
    QWidget* makeTopics();
    QWidget* makeInterviewCard();
    QWidget* makeCodingCard();
    QWidget* makeButtons();
    void refreshTopicsCaption();
    void refreshCrossQuestionsCaption();
    void refreshCodingRows();

    // Held by reference and used in slots and on every show, so both objects have to outlive the
    // form.
    core::AppSettings& settings_;
    Permissions& permissions_;
    // A constant copy, read for the topics caption; later edits to the caller's session do not
    // show here.
    const core::Session session_;
    std::function<void()> start_;
    std::function<void()> cancel_;

    // Null only until the constructor's make calls have run; none is replaced afterwards, so the
    // refresh methods use them unchecked.
    PlaceholderTextEditor* topics_ = nullptr;
    TextLabel* topicsCaption_ = nullptr;
    SegmentedPicker* round_ = nullptr;
    SegmentedPicker* difficulty_ = nullptr;
    ValueStepper* questions_ = nullptr;
    ValueStepper* crossQuestions_ = nullptr;
    SettingRow* crossQuestionsRow_ = nullptr;
    ToggleSwitch* coding_ = nullptr;
    Divider* languageDivider_ = nullptr;
    SettingRow* languageRow_ = nullptr;
    QComboBox* language_ = nullptr;
    Divider* screenDivider_ = nullptr;
    SettingRow* screenRow_ = nullptr;
    ToggleSwitch* suggest_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    ProminentButton* startButton_ = nullptr;
};

} // namespace velmo::app
