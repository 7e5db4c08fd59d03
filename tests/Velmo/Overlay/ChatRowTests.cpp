/*
 * Drives the chat row through its own field and buttons and checks what arrives in the live
 * session, then changes the session and checks what the row shows. The draft, the attached
 * screenshots and the open flag are read from the session's state, so row and session have to
 * agree after every step. Sending and capturing finish in virtual time: a test acts, calls
 * time.runPending(), and only then looks at the outcome. A capture stays open until the test
 * answers it through the capturer.
 */
#include "Components/GlassButton.h"
#include "Components/IconButton.h"
#include "Components/PlainToolTip.h"
#include "Components/ShortcutChip.h"
#include "Overlay/ChatRow.h"
#include "Overlay/ScreenThumbnail.h"
#include "Overlay/SymbolButton.h"
#include "OverlayPieceFixture.h"
#include "Text/TextRules.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace velmo::app;
using velmo::core::CapturedScreen;
using velmo::test::ScriptedScreenCapturer;

namespace {

class ChatRowTest : public velmo::test::OverlayPieceFixture {
protected:
    // Opens the chat before the row is built, so the tests that close it start from an open state.
    ChatRow& makeRow() {
        live->setChatOpen(true);
        return place<ChatRow>(*live, context);
    }

    // Delivers both events synchronously, so the row's handler has run by the time this returns.
    // The events carry no text, so a key acts as a command and types nothing.
    void press(QWidget* target, int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &up);
    }

    // Attaches a screenshot through the row's own button.
    void attach(const CapturedScreen& screen, ChatRow& row) {
        // The order matters: the first runPending() lets the clicked request reach the capturer,
        // succeed() answers that request, and the second runPending() brings the screenshot into
        // the session and the row.
        row.attachButton()->click();
        time.runPending();
        capturer->succeed(screen);
        time.runPending();
    }

    static CapturedScreen withPicture(const QString& text, QSize size) {
        QImage picture(size, QImage::Format_RGB32);
        // A new QImage has uninitialised pixels, so it is filled before use.
        picture.fill(QColor(0x30, 0x60, 0x90));
        return CapturedScreen(picture, QByteArray("jpeg"), text);
    }
};

TEST_F(ChatRowTest, KeepsTheFirstThreeThousandUserPerceivedCharactersOfADraft) {
    ChatRow& row = makeRow();
    // Each "é" is two code units: a limit on code units would keep only half of them.
    const QString accented = QStringLiteral("e\u0301");
    // 3000 characters of two code units make 6000 code units, and all of them have to survive.
    live->setChatDraft(accented.repeated(3000));
    EXPECT_EQ(live->state().chatDraft(), accented.repeated(3000));

    QApplication::clipboard()->setText(QStringLiteral("x").repeated(500));
    // Moves the cursor to the end without selecting, so the paste appends. With the draft already
    // full, none of the 500 pasted characters may stay.
    row.field()->end(false);
    row.field()->paste();
    EXPECT_EQ(velmo::core::text::graphemeCount(live->state().chatDraft()), 3000);
    EXPECT_EQ(live->state().chatDraft(), accented.repeated(3000));
    // The field has to drop the refused text as well, or it would show more than what is sent.
    EXPECT_EQ(row.field()->text(), live->state().chatDraft());

    // The same limit holds when the session is set directly: of 3500 characters the first 3000
    // stay, and the field follows.
    live->setChatDraft(QStringLiteral("y").repeated(3500));
    EXPECT_EQ(live->state().chatDraft(), QStringLiteral("y").repeated(3000));
    EXPECT_EQ(row.field()->text(), QStringLiteral("y").repeated(3000));
}

TEST_F(ChatRowTest, TypingWritesTheDraftAndReturnSendsIt) {
    ChatRow& row = makeRow();
    row.field()->insert(QStringLiteral("What is on my screen?"));
    // The draft is read without running pending work, so each edit has to reach the session at
    // once.
    EXPECT_EQ(live->state().chatDraft(), QStringLiteral("What is on my screen?"));
    press(row.field(), Qt::Key_Return);
    time.runPending();
    // Stops the test here if nothing was sent, because first() on an empty list is invalid.
    ASSERT_EQ(live->state().messages().size(), 1);
    EXPECT_EQ(live->state().messages().first().question, QStringLiteral("What is on my screen?"));
    EXPECT_TRUE(live->state().chatDraft().isEmpty());
    EXPECT_TRUE(row.field()->text().isEmpty());

    // A blank draft goes to the session too, which sends nothing.
    row.field()->insert(QStringLiteral("   "));
    press(row.field(), Qt::Key_Return);
    time.runPending();
    EXPECT_EQ(live->state().messages().size(), 1);
}

TEST_F(ChatRowTest, EscapeAndTheCloseButtonCloseTheChatAndKeepTheDraft) {
    ChatRow& row = makeRow();
    row.field()->insert(QStringLiteral("half a question"));
    press(row.field(), Qt::Key_Escape);
    EXPECT_FALSE(live->state().isChatOpen());
    EXPECT_EQ(live->state().chatDraft(), QStringLiteral("half a question"));

    // Reopened so that the button has something to close; otherwise the next check would pass
    // without it.
    live->setChatOpen(true);
    row.closeButton()->click();
    EXPECT_FALSE(live->state().isChatOpen());
    EXPECT_EQ(live->state().chatDraft(), QStringLiteral("half a question"));
    EXPECT_EQ(row.closeButton()->accessibleName(), QStringLiteral("Close chat (Esc)"));
}

TEST_F(ChatRowTest, AttachIsDisabledWhileAScreenshotIsBeingTaken) {
    ChatRow& row = makeRow();
    EXPECT_TRUE(row.attachButton()->isEnabled());
    EXPECT_TRUE(row.thumbnails().isEmpty());
    // The capture is left unanswered until succeed() below, which holds the row in its capturing
    // state for the checks and the saved picture.
    row.attachButton()->click();
    time.runPending();
    EXPECT_EQ(capturer->captures(), 1);
    EXPECT_FALSE(row.attachButton()->isEnabled());
    save(QStringLiteral("chat-row-capturing"));
    capturer->succeed(ScriptedScreenCapturer::screen(QStringLiteral("code")));
    time.runPending();
    EXPECT_TRUE(row.attachButton()->isEnabled());
    EXPECT_EQ(row.thumbnails().size(), 1);
}

TEST_F(ChatRowTest, SendIsEnabledByTextOrByAScreenshot) {
    ChatRow& row = makeRow();
    struct Case {
        QString draft;
        bool screenshot;
        bool enabled;
    };
    // Blank text counts as no text, so spaces, a newline and a tab leave the button disabled,
    // while a screenshot enables it whatever the draft holds.
    const std::vector<Case> cases{
        {QString(), false, false},           {QStringLiteral(" \n\t "), false, false},
        {QStringLiteral("hi"), false, true}, {QString(), true, true},
        {QStringLiteral("  "), true, true},
    };
    for (const Case& c : cases) {
        // The row and session serve all the cases, so screenshots of an earlier case are removed
        // first. The draft needs no such reset, as each case overwrites it.
        for (const CapturedScreen& screen : live->state().attachedScreens()) {
            live->removeAttachedScreen(screen.id);
        }
        if (c.screenshot) {
            attach(ScriptedScreenCapturer::screen(QStringLiteral("page")), row);
        }
        live->setChatDraft(c.draft);
        EXPECT_EQ(row.sendButton()->isEnabled(), c.enabled) << c.draft.toStdString() << " " << c.screenshot;
    }
}

TEST_F(ChatRowTest, ThumbnailsFollowTheAttachedScreenshotsAndRemoveTheirOwn) {
    ChatRow& row = makeRow();
    const CapturedScreen pictured = withPicture(QStringLiteral("first"), QSize(1600, 900));
    // A screenshot may come without a picture and still has its bytes and text, so it gets a
    // thumbnail too.
    const CapturedScreen bare(std::nullopt, QByteArray("jpeg"), QStringLiteral("second"));
    attach(pictured, row);
    attach(bare, row);
    layOut();
    save(QStringLiteral("chat-row-thumbnails"));
    save(QStringLiteral("chat-row-thumbnails"), ColorScheme::light);
    ASSERT_EQ(row.thumbnails().size(), 2);
    EXPECT_TRUE(row.thumbnails()[0]->hasPicture());
    EXPECT_EQ(row.thumbnails()[0]->height(), 52);
    // The width follows the picture's shape at a height of 52: 52 * 1600 / 900 is about 92.4, and
    // 93 is the next whole pixel.
    EXPECT_EQ(row.thumbnails()[0]->width(), 93);
    EXPECT_FALSE(row.thumbnails()[1]->hasPicture());
    EXPECT_EQ(row.thumbnails()[1]->size(), QSize(84, 52));
    EXPECT_EQ(row.thumbnails()[1]->removeButton()->accessibleName(), QStringLiteral("Remove screenshot"));

    // Removing the first of two shows that a thumbnail acts on its own screenshot: the second
    // one's id has to be left, now at index 0.
    row.thumbnails()[0]->removeButton()->click();
    ASSERT_EQ(live->state().attachedScreens().size(), 1);
    EXPECT_EQ(live->state().attachedScreens().first().id, bare.id);
    ASSERT_EQ(row.thumbnails().size(), 1);
    EXPECT_EQ(row.thumbnails()[0]->screenID(), bare.id);
}

TEST_F(ChatRowTest, TakesTheFocusWhenShownAndNamesItsShortcutInLinuxKeys) {
    ChatRow& row = makeRow();
    // QWidget::focusWidget() names the child that holds the window's focus even while the window
    // is not active.
    EXPECT_EQ(window.focusWidget(), row.field());
    row.hide();
    // Without this the field could still hold the focus from before, and the check after show()
    // would prove nothing.
    row.field()->clearFocus();
    row.show();
    EXPECT_EQ(window.focusWidget(), row.field());

    EXPECT_EQ(row.width(), 830);
    EXPECT_EQ(row.field()->placeholderText(), QStringLiteral("Ask anything\u2026"));
    EXPECT_EQ(row.attachButton()->toolTip(),
              plainToolTip(QStringLiteral("Add screenshot (Ctrl+Alt+Super+\u21B5)")));
    QStringList chips;
    for (const ShortcutChip* chip : row.findChildren<ShortcutChip*>()) {
        chips << chip->keys();
    }
    // List equality also compares the order, so the attach chip has to come before the send chip.
    EXPECT_EQ(chips, (QStringList{QStringLiteral("Ctrl+Alt+Super+\u21B5"), QStringLiteral("\u21B5")}));
    save(QStringLiteral("chat-row"));
    save(QStringLiteral("chat-row"), ColorScheme::light);
    // Only the preference changes; the row has to pick it up itself. The width becomes 830 * 1.5 =
    // 1245, and a send button of 39 is one of 26 at zoom 1.
    settings.setZoom(1.5);
    layOut();
    EXPECT_EQ(row.width(), 1245);
    EXPECT_EQ(row.sendButton()->height(), 39);
}

} // namespace
