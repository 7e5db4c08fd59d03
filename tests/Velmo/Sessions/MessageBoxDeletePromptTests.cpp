#include "Screens/Sessions/MessageBoxDeletePrompt.h"
#include "Support/WidgetImage.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace velmo::test {
namespace {

QMessageBox* openBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

QPushButton* buttonTitled(QMessageBox& box, const QString& title) {
    for (QAbstractButton* button : box.buttons()) {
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
    for (const Case& c : {Case{"Delete session", true}, Case{"Cancel", false}}) {
        std::vector<bool> answers;
        prompt.ask(&window, QStringLiteral("<b>Call</b>"),
                   QStringLiteral("Its transcript and answers are removed permanently."),
                   QStringLiteral("Delete session"), [&](bool confirmed) { answers.push_back(confirmed); });
        QMessageBox* box = openBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->parentWidget(), &window);
        // A name that looks like markup is shown as written.
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->text(), "Delete \"<b>Call</b>\"?");
        EXPECT_EQ(box->informativeText(), "Its transcript and answers are removed permanently.");
        ASSERT_NE(buttonTitled(*box, "Delete session"), nullptr);
        ASSERT_NE(buttonTitled(*box, "Cancel"), nullptr);
        EXPECT_EQ(box->buttonRole(buttonTitled(*box, "Delete session")), QMessageBox::DestructiveRole);
        const QString folder = qEnvironmentVariable("VELMO_RENDER_DIR");
        if (!folder.isEmpty()) {
            renderWidget(*box).save(QDir(folder).filePath(QStringLiteral("sessions-delete-prompt.png")));
        }
        buttonTitled(*box, c.press)->click();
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
    QMessageBox* box = openBox();
    ASSERT_NE(box, nullptr);
    box->reject();
    EXPECT_EQ(answers, std::vector<bool>{false});
}

} // namespace
} // namespace velmo::test
