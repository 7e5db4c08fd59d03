#pragma once

#include "Components/LanguageChoice.h"

#include <Models/Session.h>
#include <QList>
#include <QWidget>
#include <functional>

class QComboBox;

namespace velmo::core {
class AppSettings;
}

namespace velmo::app {

class AppModel;
class SessionDraft;
class PlaceholderTextEditor;
class SegmentedPicker;
class SettingRow;
class ToggleSwitch;

// The editor's second step: how this session's answers are written (language, format, length,
// tone, STAR, extra guidance) and whether its transcript is kept, each written to the model's
// draft at once; and the Auto Answer switch, which is the global preference and is kept even when
// the editor is cancelled.
class PreferencesStep final : public QWidget {
    Q_OBJECT

public:
    PreferencesStep(AppModel& model, core::AppSettings& settings, QWidget* parent = nullptr);

    QComboBox* languagePicker() const { return language_; }
    QComboBox* formatPicker() const { return format_; }
    SegmentedPicker* lengthPicker() const { return length_; }
    SegmentedPicker* tonePicker() const { return tone_; }
    ToggleSwitch* starSwitch() const { return star_; }
    ToggleSwitch* autoAnswerSwitch() const { return autoAnswer_; }
    ToggleSwitch* saveTranscriptSwitch() const { return saveTranscript_; }
    PlaceholderTextEditor* instructionsEditor() const { return instructions_; }
    SettingRow* formatRow() const { return formatRow_; }
    SettingRow* lengthRow() const { return lengthRow_; }
    SettingRow* toneRow() const { return toneRow_; }

private:
    QWidget* makeSessionCard();
    QWidget* makeExtraCard();
    void refresh();
    void refreshLanguages();
    void refreshFormat();
    void refreshLength();
    void refreshTone();

    AppModel& model_;
    SessionDraft& draft_;
    core::AppSettings& settings_;
    QList<LanguageChoice> choices_;
    QComboBox* language_ = nullptr;
    QComboBox* format_ = nullptr;
    SegmentedPicker* length_ = nullptr;
    SegmentedPicker* tone_ = nullptr;
    ToggleSwitch* star_ = nullptr;
    ToggleSwitch* autoAnswer_ = nullptr;
    ToggleSwitch* saveTranscript_ = nullptr;
    PlaceholderTextEditor* instructions_ = nullptr;
    SettingRow* formatRow_ = nullptr;
    SettingRow* lengthRow_ = nullptr;
    SettingRow* toneRow_ = nullptr;
};

} // namespace velmo::app
