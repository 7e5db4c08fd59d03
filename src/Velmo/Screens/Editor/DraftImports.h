#pragma once

#include <Models/SavedBackground.h>
#include <Models/Session.h>
#include <QObject>
#include <QString>
#include <Runtime/Timer.h>
#include <optional>

namespace velmo::app {

class AppModel;
class DocumentImporting;

// Brings documents and saved backgrounds into the long texts of the model's draft, and keeps the
// draft's background for reuse. Each text is cut to its limit and the outcome reported in a
// banner. A document that is still being read when the draft is replaced by another session, or
// when the editor is left, is dropped. Main thread.
class DraftImports final : public QObject {
    Q_OBJECT

public:
    enum class Field { background, briefing };

    static inline const QString defaultBackgroundName = QStringLiteral("My background");

    DraftImports(AppModel& model, DocumentImporting& importer, QObject* parent = nullptr);

    static int limit(Field field);

    // Replaces the field with the document's text. A later import replaces one still being read.
    void importFile(Field field, const QString& path);
    bool isImportingFile() const { return fileImport_.isPending(); }

    // Replaces the draft's background with the saved one's text.
    void useSaved(const core::SavedBackground& background);

    // The name proposed for keeping the draft's background: its role as typed, else "My background".
    static QString proposedName(const core::Session& draft);
    // Whether the name is more than spaces and tabs.
    static bool canSave(const QString& name);
    // Whether the background is worth keeping: more than white space and line breaks.
    static bool canKeep(const core::Session& draft);
    // Keeps the draft's whole background under the name, trimmed of spaces and tabs, and confirms
    // it in a banner. When it cannot be stored, nothing is confirmed and the error is returned.
    std::optional<QString> saveBackground(const QString& name);

private:
    void setField(Field field, const QString& text);
    void abandonWhenLeft();

    AppModel& model_;
    DocumentImporting& importer_;
    core::Timer fileImport_;
    QString importingFor_;
};

} // namespace velmo::app
