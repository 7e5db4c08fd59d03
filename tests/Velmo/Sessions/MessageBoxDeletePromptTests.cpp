/*
 * Checks the real delete confirmation box, shown over a parent window. Each test asks a question,
 * finds the open dialog among the application's top-level widgets, presses a button or rejects the
 * box, and compares the answers collected by the callback. Collecting them in a vector also
 * catches a callback that runs twice or not at all.
 */
#include "Components/ConfirmationDialog.h"
#include "Components/ProminentButton.h"
#include "Screens/Sessions/MessageBoxDeletePrompt.h"
#include "Support/WidgetImage.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace velmo::test {
namespace {

// A dialog with a parent is still a top-level widget, so it is found here. The visibility check
// passes over a box from an earlier round that is closed but not yet destroyed.
app::ConfirmationDialog* openBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<app::ConfirmationDialog*>(widget); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

QPushButton* buttonTitled(app::ConfirmationDialog& box, const QString& title) {
    for (QPushButton* button : box.findChildren<QPushButton*>()) {
        // Styles and platforms may put a mnemonic marker in the text, so "&Cancel" matches
        // "Cancel". text() returns a copy, so the button keeps its marker.
        if (button->text().remove(u'&') == title) {
            return qobject_cast<QPushButton*>(button);
        }
    }
    return nullptr;
}

TEST(MessageBoxDeletePrompt, AsksWindowModallyAndOnlyTheDestructiveButtonConfirms) {
    QWidget window;
    window.resize(600, 400);
    window.show();
    app::MessageBoxDeletePrompt prompt;
    struct Case {
        QString press;
        bool expected;
    };
    // The same prompt object serves both rounds, so it also has to work again after a question has
    // been answered.
    for (const Case& c : {Case{"Delete session", true}, Case{"Cancel", false}}) {
        std::vector<bool> answers;
        prompt.ask(&window, QStringLiteral("<b>Call</b>"),
                   QStringLiteral("Its transcript and answers are removed permanently."),
                   QStringLiteral("Delete session"), [&](bool confirmed) { answers.push_back(confirmed); });
        // ask() has returned while the box is still open; the answer arrives later through the
        // callback.
        app::ConfirmationDialog* box = openBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->parentWidget(), &window);
        // A name that looks like markup is shown as written.
        for (const QLabel* label : box->findChildren<QLabel*>())
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->text(), "Delete \"<b>Call</b>\"?");
        EXPECT_EQ(box->informativeText(), "Its transcript and answers are removed permanently.");
        ASSERT_NE(buttonTitled(*box, "Delete session"), nullptr);
        ASSERT_NE(buttonTitled(*box, "Cancel"), nullptr);
        EXPECT_EQ(box->destructiveButton(), buttonTitled(*box, "Delete session"));
        const QString folder = qEnvironmentVariable("VELMO_RENDER_DIR");
        // An image is written only if the variable names a folder. Both rounds use the same file
        // name, so the second replaces the first.
        if (!folder.isEmpty()) {
            renderWidget(*box).save(QDir(folder).filePath(QStringLiteral("sessions-delete-prompt.png")));
        }
        buttonTitled(*box, c.press)->click();
        // Compares the whole vector: exactly one answer, with the expected value.
        EXPECT_EQ(answers, std::vector<bool>{c.expected});
    }
}

TEST(MessageBoxDeletePrompt, ClosingTheBoxCancels) {
    QWidget window;
    window.show();
    app::MessageBoxDeletePrompt prompt;
    std::vector<bool> answers;
    prompt.ask(&window, QStringLiteral("Call"), QString(), QStringLiteral("Delete session"),
               [&](bool confirmed) { answers.push_back(confirmed); });
    app::ConfirmationDialog* box = openBox();
    ASSERT_NE(box, nullptr);
    // QDialog also takes this path for the Escape key, so leaving the box without pressing a
    // button has to report false and not stay silent.
    box->reject();
    EXPECT_EQ(answers, std::vector<bool>{false});
}

} // namespace
} // namespace velmo::test
