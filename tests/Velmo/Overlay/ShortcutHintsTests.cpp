/*
 * Checks that the shortcuts named by the overlay's chips and tooltips agree with what a
 * HotkeyManager could register. The fixture builds the pieces over one live session and one shared
 * context, and makes a manager whose grabber refuses two actions, without putting it into the
 * context. One test installs that manager, registers and unregisters the actions and reads the
 * same widgets after each step. The other leaves it out and expects even the refused shortcuts to
 * be named.
 */
#include "Components/GlassButton.h"
#include "Components/IconButton.h"
#include "Components/PlainToolTip.h"
#include "Components/ShortcutChip.h"
#include "LivePanelFixture.h"
#include "Overlay/AnswerPanel.h"
#include "Overlay/ChatRow.h"
#include "Overlay/HiddenButton.h"
#include "Overlay/InputDeviceList.h"
#include "Overlay/LiveOverlayPieces.h"
#include "Overlay/MoveHandle.h"
#include "Overlay/OverlayToolbar.h"
#include "Overlay/TranscriptPanel.h"
#include "Overlay/TranscriptStrip.h"
#include "Services/HotkeyManager.h"

#include <QSet>
#include <gtest/gtest.h>
#include <memory>

using namespace velmo::app;

namespace {

// A desktop that refuses the grabs of some actions, as an X server does for combinations its
// keyboard options keep for themselves.
class RefusingKeyGrabber final : public GlobalKeyGrabber {
public:
    explicit RefusingKeyGrabber(QSet<quint32> refused) : refused_(std::move(refused)) {}

    void setPressHandler(PressHandler) override {}
    // The fixture fills the set with raw HotkeyAction values, so the refusals take effect only
    // when the manager passes those same values as ids.
    bool grab(quint32 id, const HotkeyCombination&) override { return !refused_.contains(id); }
    void release(quint32) override {}

private:
    QSet<quint32> refused_;
};

class ShortcutHintsTest : public velmo::test::LivePanelFixture {
protected:
    // The device source returns an empty list, so nothing depends on the audio hardware of the
    // machine.
    ShortcutHintsTest() : devices([] { return std::vector<velmo::core::AudioInputDevice>(); }) {
        hotkeys = std::make_unique<HotkeyManager>(std::make_unique<RefusingKeyGrabber>(
            QSet<quint32>{rawValue(HotkeyAction::clearAnswers), rawValue(HotkeyAction::clearTranscript)}));
        pieces = LiveOverlayPieces(*live, devices)(context);
        // The static casts check nothing and rely on the factory building exactly these types.
        // From here on the unique_ptrs delete the widgets, while `pieces` merely keeps their
        // addresses.
        answerPanel.reset(static_cast<AnswerPanel*>(pieces.answerPanel(true)));
        toolbar.reset(static_cast<OverlayToolbar*>(pieces.toolbar));
        chat.reset(static_cast<ChatRow*>(pieces.chat));
        strip.reset(static_cast<TranscriptStrip*>(pieces.strip));
        transcript.reset(static_cast<TranscriptPanel*>(pieces.transcriptPanel));
        pill = std::make_unique<HiddenButton>(*live, context);
    }

    // The answer panel's Clear button and its chip.
    GlassButton* answerClear() const {
        // Matched by the start of the name, because the shortcut may follow these words. The
        // result is null when no button matches.
        for (GlassButton* button : answerPanel->findChildren<GlassButton*>()) {
            if (button->accessibleName().startsWith(QStringLiteral("Clear answers"))) {
                return button;
            }
        }
        return nullptr;
    }

    // Members are destroyed in reverse order, so the widgets below go before the hotkey manager
    // and the device list.
    InputDeviceList devices;
    std::unique_ptr<HotkeyManager> hotkeys;
    OverlayPieces pieces;
    std::unique_ptr<AnswerPanel> answerPanel;
    std::unique_ptr<OverlayToolbar> toolbar;
    std::unique_ptr<ChatRow> chat;
    std::unique_ptr<TranscriptStrip> strip;
    std::unique_ptr<TranscriptPanel> transcript;
    std::unique_ptr<HiddenButton> pill;
};

TEST_F(ShortcutHintsTest, HintsNameOnlyTheShortcutsThatAreRegistered) {
    answer({QStringLiteral("An answer.")});
    // The widgets already exist at this point, so the registration that follows has to update
    // their hints in place.
    context.setShortcuts(hotkeys.get());
    hotkeys->registerActions(moveActions() + liveActions());

    // The two refused combinations are named nowhere.
    ASSERT_NE(answerClear(), nullptr);
    // Expected texts go through plainToolTip because the widgets' own tooltips do, and the
    // comparison is exact.
    EXPECT_EQ(answerClear()->toolTip(), plainToolTip(QStringLiteral("Clear answers")));
    // A chip without keys is hidden, not deleted, so it can still be found here.
    EXPECT_TRUE(answerClear()->findChild<ShortcutChip*>()->isHidden());
    EXPECT_EQ(strip->clearButton()->shortcutKeys(), QString());
    EXPECT_EQ(strip->clearButton()->toolTip(), plainToolTip(QStringLiteral("Clear the transcript")));
    EXPECT_EQ(transcript->clearButton()->shortcutKeys(), QString());
    EXPECT_EQ(transcript->clearButton()->toolTip(), plainToolTip(QStringLiteral("Clear the transcript")));
    // The registered ones are.
    EXPECT_EQ(toolbar->answerButton()->shortcutKeys(), display(HotkeyAction::answer));
    EXPECT_EQ(toolbar->hideButton()->toolTip(), plainToolTip(QStringLiteral("Hide (Ctrl+Alt+H)")));
    EXPECT_EQ(pill->toolTip(), plainToolTip(QStringLiteral("Show TalkZaffo (Ctrl+Alt+H)")));
    EXPECT_TRUE(chat->attachButton()->toolTip().contains(display(HotkeyAction::attachScreen)));

    // Global shortcuts turned off: no keys at all.
    hotkeys->unregisterActions(moveActions() + liveActions());
    EXPECT_EQ(toolbar->answerButton()->shortcutKeys(), QString());
    EXPECT_EQ(toolbar->hideButton()->toolTip(), plainToolTip(QStringLiteral("Hide")));
    EXPECT_EQ(toolbar->moveHandle()->toolTip(),
              plainToolTip(QStringLiteral("Drag to move, click to choose a position")));
    EXPECT_EQ(pill->toolTip(), plainToolTip(QStringLiteral("Show TalkZaffo")));
    EXPECT_EQ(chat->attachButton()->toolTip(), plainToolTip(QStringLiteral("Add screenshot")));
    // Guards the loop below, which would pass without checking anything if the panel had no chips.
    EXPECT_TRUE(answerPanel->findChildren<ShortcutChip*>().size() > 0);
    for (const ShortcutChip* chip : answerPanel->findChildren<ShortcutChip*>()) {
        EXPECT_TRUE(chip->isHidden()) << chip->keys().toStdString();
    }
}

// The context is not given the fixture's manager here, so the hints have no registrations to go by
// and name the two actions that its grabber would refuse.
TEST_F(ShortcutHintsTest, WithoutAShortcutManagerEveryShortcutIsNamed) {
    answer({QStringLiteral("An answer.")});
    EXPECT_EQ(answerClear()->toolTip(),
              plainToolTip(QStringLiteral("Clear answers (%1)").arg(display(HotkeyAction::clearAnswers))));
    EXPECT_EQ(strip->clearButton()->shortcutKeys(), display(HotkeyAction::clearTranscript));
    EXPECT_EQ(transcript->clearButton()->shortcutKeys(), display(HotkeyAction::clearTranscript));
}

} // namespace
