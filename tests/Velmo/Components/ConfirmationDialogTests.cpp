/*
 * These tests drive a ConfirmationDialog over a real parent window and check its look, then its
 * outcomes. The first test opens one dialog, lets pending events run, and then reads window
 * properties, label positions and rendered pixels. The second opens a new dialog for each way of
 * answering and watches the confirmed and finished signals. Signals are connected before open(),
 * so nothing emitted from then on is missed.
 */
#include "Components/ConfirmationDialog.h"
#include "Components/ProminentButton.h"
#include "Components/Theme.h"
#include "Support/KeyPresses.h"
#include "Support/WidgetImage.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace velmo::test {
namespace {

using app::ConfirmationDialog;

// Renders the widget afresh on each call and counts pixels that colorsNear accepts within 12, so
// slightly blended shades count too.
int pixelsNear(QWidget& widget, const QColor& colour) {
    return countOf(renderWidget(widget), [&](const QColor& c) { return colorsNear(c, colour, 12); });
}

TEST(ConfirmationDialog, IsAPlainWindowModalQuestionWithTheActionInTheDangerColour) {
    QWidget window;
    window.resize(600, 400);
    window.show();
    auto* dialog = new ConfirmationDialog(
        QStringLiteral("Delete session"), ConfirmationDialog::deleteQuestion(QStringLiteral("Weekly sync")),
        QStringLiteral("Its transcript and answers are removed permanently."),
        QStringLiteral("Delete session"), &window);
    dialog->open();
    // Opening posts show and layout events; they must run before positions, widths and pixels are
    // read.
    QApplication::processEvents();
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Delete session"));
    // Both hints are masked together, so either one being set fails the check.
    EXPECT_FALSE(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(dialog->text(), QStringLiteral("Delete \"Weekly sync\"?"));

    // No symbol beside the texts: they start at the dialog's own margin.
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        EXPECT_LE(label->x(), 24) << label->text().toStdString();
    // Only the action is filled with the danger colour; Cancel carries no icon.
    EXPECT_GT(pixelsNear(*dialog->destructiveButton(), app::Theme::danger()), 100);
    EXPECT_LT(pixelsNear(*dialog->cancelButton(), app::Theme::danger()), 5);
    EXPECT_TRUE(dialog->cancelButton()->icon().isNull());
    EXPECT_TRUE(dialog->cancelButton()->isDefault());
    EXPECT_LE(dialog->width(), window.width());
}

TEST(ConfirmationDialog, EscapeAndCancelDeclineAndOnlyTheActionConfirms) {
    QWidget window;
    window.show();
    struct Case {
        const char* how;
        bool confirms;
    };
    for (const Case c : {Case{"escape", false}, Case{"cancel", false}, Case{"action", true}}) {
        auto* dialog = new ConfirmationDialog(QStringLiteral("Erase all data"), QStringLiteral("Erase?"),
                                              QString(), QStringLiteral("Erase everything"), &window);
        int confirmed = 0;
        // Starts at -1, which is neither Rejected (0) nor Accepted (1), so a dialog that never
        // finishes fails in every case.
        int finished = -1;
        // A counter rather than a flag, so a second emission for one click also fails.
        QObject::connect(dialog, &ConfirmationDialog::confirmed, [&] { ++confirmed; });
        QObject::connect(dialog, &QDialog::finished, [&](int result) { finished = result; });
        dialog->open();
        // Copied into a std::string so that == compares the text and not the pointers.
        const std::string how = c.how;
        if (how == "escape")
            press(dialog, Qt::Key_Escape);
        else if (how == "cancel")
            dialog->cancelButton()->click();
        else
            dialog->destructiveButton()->click();
        EXPECT_EQ(confirmed, c.confirms ? 1 : 0) << how;
        EXPECT_EQ(finished, c.confirms ? QDialog::Accepted : QDialog::Rejected) << how;
        QApplication::processEvents();
    }
}

} // namespace
} // namespace velmo::test
