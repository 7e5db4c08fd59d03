#pragma once

#include <Models/AnswerFormat.h>
#include <Models/AnswerLength.h>
#include <Models/AnswerTone.h>
#include <Models/Session.h>
#include <Models/SessionKind.h>
#include <QObject>
#include <QString>
#include <Runtime/Expected.h>
#include <Storage/SQLiteError.h>

namespace velmo::app {

class SessionLibrary;

// The session being edited. Each editable field has its own setter and change signal, so that a
// keystroke changes one field and tells only that field's readers; replacing the whole draft
// (another session begun) tells everyone through replaced(). Main thread only.
class SessionDraft final : public QObject {
    Q_OBJECT

public:
    explicit SessionDraft(SessionLibrary& library, QObject* parent = nullptr);

    const core::Session& session() const { return session_; }
    // Not stored yet: cancelling the edit returns to the list.
    bool isNew() const { return isNew_; }

    // Another whole draft; nothing when it is the same.
    void replace(core::Session session);
    void setIsNew(bool isNew);

    void setTitle(const QString& value) { set(&core::Session::title, value, &SessionDraft::titleChanged); }
    void setKind(core::SessionKind value) { set(&core::Session::kind, value, &SessionDraft::kindChanged); }
    void setCompany(const QString& value) {
        set(&core::Session::company, value, &SessionDraft::companyChanged);
    }
    void setRole(const QString& value) { set(&core::Session::role, value, &SessionDraft::roleChanged); }
    void setBackground(const QString& value) {
        set(&core::Session::background, value, &SessionDraft::backgroundChanged);
    }
    void setBriefing(const QString& value) {
        set(&core::Session::briefing, value, &SessionDraft::briefingChanged);
    }
    void setExtraInstructions(const QString& value) {
        set(&core::Session::extraInstructions, value, &SessionDraft::extraInstructionsChanged);
    }
    void setLanguage(const QString& value) {
        set(&core::Session::languageIdentifier, value, &SessionDraft::languageChanged);
    }
    void setAnswerLength(core::AnswerLength value) {
        set(&core::Session::answerLength, value, &SessionDraft::answerLengthChanged);
    }
    void setAnswerFormat(core::AnswerFormat value) {
        set(&core::Session::answerFormat, value, &SessionDraft::answerFormatChanged);
    }
    void setAnswerTone(core::AnswerTone value) {
        set(&core::Session::answerTone, value, &SessionDraft::answerToneChanged);
    }
    void setUseSTAR(bool value) { set(&core::Session::useSTAR, value, &SessionDraft::useSTARChanged); }
    void setSaveTranscript(bool value) {
        set(&core::Session::saveTranscript, value, &SessionDraft::saveTranscriptChanged);
    }

    // Stores the draft through the library.
    core::Expected<void, core::SQLiteError> commit();

signals:
    void replaced();
    void isNewChanged();
    void titleChanged();
    void kindChanged();
    void companyChanged();
    void roleChanged();
    void backgroundChanged();
    void briefingChanged();
    void extraInstructionsChanged();
    void languageChanged();
    void answerLengthChanged();
    void answerFormatChanged();
    void answerToneChanged();
    void useSTARChanged();
    void saveTranscriptChanged();

private:
    template <typename Value>
    void set(Value core::Session::*field, const Value& value, void (SessionDraft::*changed)()) {
        if (session_.*field == value)
            return;
        session_.*field = value;
        emit(this->*changed)();
    }

    SessionLibrary& library_;
    core::Session session_;
    bool isNew_ = true;
};

} // namespace velmo::app
