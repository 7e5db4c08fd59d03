/*
 * Drives the real Qt file dialogs of the open and save choosers and checks their start folder,
 * filters and result on cancel. The open chooser returns while its dialog is showing, so the test
 * inspects it directly; the save chooser blocks, so a timer does it from inside the dialog's loop.
 */
#include "App/DialogStartFolder.h"
#include "App/FileDialogDocumentChooser.h"
#include "App/FileDialogSaveLocationChooser.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <gtest/gtest.h>

namespace velmo::test {
namespace {

QFileDialog* shownDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Resolves symbolic links and relative parts, so two spellings of one folder compare equal.
QString canonical(const QString& path) {
    return QDir(path).canonicalPath();
}

TEST(FileDialogTest, TheOpenDialogStartsInTheDocumentsOrHomeFolder) {
    QWidget window;
    window.show();
    app::FileDialogDocumentChooser chooser;
    // The outer optional tells whether the callback ran, the inner one whether a path was chosen.
    // A cancel must give an outer value holding none.
    std::optional<std::optional<QString>> answer;
    chooser.choose(&window, [&](std::optional<QString> path) { answer = path; });
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    const QString start = canonical(dialog->directory().path());
    EXPECT_EQ(start, canonical(app::DialogStartFolder::path()));
    // The slash keeps a sibling such as /home/ab from passing as a folder inside /home/a.
    EXPECT_TRUE(start == canonical(QDir::homePath()) || start.startsWith(canonical(QDir::homePath()) + u'/'))
        << start.toStdString();
    dialog->reject();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, std::nullopt);
}

TEST(FileDialogTest, TheSaveDialogStartsInTheDocumentsOrHomeFolderWithTheFormatsFileType) {
    struct Case {
        QString name;
        QString filter;
    };
    for (const Case& c : {Case{QStringLiteral("Weekly sync.md"), QStringLiteral("Markdown (*.md)")},
                          Case{QStringLiteral("Weekly sync.txt"), QStringLiteral("Plain text (*.txt)")},
                          Case{QStringLiteral("Weekly sync.json"), QStringLiteral("JSON (*.json)")}}) {
        QString start;
        QStringList filters;
        QString proposed;
        // Read once the dialog's own loop runs, then closed.
        QTimer::singleShot(0, [&] {
            if (QFileDialog* dialog = shownDialog()) {
                start = canonical(dialog->directory().path());
                filters = dialog->nameFilters();
                proposed = dialog->selectedFiles().value(0);
                dialog->reject();
            }
        });
        app::FileDialogSaveLocationChooser chooser;
        // Blocks until the timer above rejects the dialog, so the captured values are filled in by
        // the next line.
        EXPECT_EQ(chooser.choose(c.name), std::nullopt);
        EXPECT_EQ(start, canonical(app::DialogStartFolder::path())) << c.name.toStdString();
        EXPECT_EQ(filters, QStringList{c.filter});
        // The dialog gives a full path, so only its end is compared with the proposed name.
        EXPECT_TRUE(proposed.endsWith(c.name)) << proposed.toStdString();
    }
}

} // namespace
} // namespace velmo::test
