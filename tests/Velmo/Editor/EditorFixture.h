#pragma once

#include "../App/AppModelFixture.h"
#include "ScriptedDocumentImporter.h"
#include "Support/FakeDocumentChooser.h"

#include <QFile>
#include <QTemporaryDir>

namespace velmo::test {

// An application model with a draft in the editor, a scripted importer and a file chooser that
// answers at once.
class EditorFixture : public AppModelFixture {
protected:
    EditorFixture() : model(makeModel()) { model->beginNewSession(core::SessionKind::interview, QString()); }

    // A file of the folder with the text, for importers that read files.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    void editDraft(const std::function<void(core::Session&)>& change) {
        core::Session draft = model->draft();
        change(draft);
        model->setDraft(std::move(draft));
    }

    static QString repeated(const QString& piece, int times) {
        QString text;
        for (int i = 0; i < times; ++i)
            text += piece;
        return text;
    }

    ScriptedDocumentImporter importer;
    std::unique_ptr<app::AppModel> model;
    FakeDocumentChooser chooser;
    QTemporaryDir folder;
};

} // namespace velmo::test
