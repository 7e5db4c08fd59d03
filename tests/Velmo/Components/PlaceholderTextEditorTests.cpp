/*
 * Checks a text editor that counts and cuts by user-perceived characters, shows a placeholder and
 * grows with its text. A helper owns a shown editor, edits it through the clipboard or key events
 * as a user would, and records the texts it announces. The tests compare text, cursor, counter and
 * announcements after edits that cross the limit, and compare rendered images for the placeholder
 * and for layouts kept between edits. Cursor positions are in UTF-16 units while limits are in
 * perceived characters, so the two differ for emoji.
 */
#include "Components/LimitedTextEdit.h"
#include "Components/Metrics.h"
#include "Components/PlaceholderTextEditor.h"
#include "Components/SchemePalette.h"
#include "Components/TextLabel.h"
#include "Support/WidgetImage.h"
#include "Text/TextRules.h"
#include "support/QStringPrinter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QTextCursor>
#include <gtest/gtest.h>

using namespace velmo::app;
using velmo::core::text::graphemeCount;

namespace {

QString repeated(const QString& piece, int times) {
    QString text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// A shown editor and everything it announced.
class LimitedEditor {
public:
    explicit LimitedEditor(std::optional<int> limit, const QString& initial = QString())
        : editor(QStringLiteral("Write here"), 60, limit) {
        // Set before the signal is connected and before the editor is shown, so the initial text
        // is not recorded and may be longer than the limit.
        editor.setText(initial);
        QObject::connect(&editor, &PlaceholderTextEditor::textChanged,
                         [this](const QString& text) { announced.append(text); });
        editor.resize(320, 140);
        editor.show();
    }

    // Pastes `text` at the cursor through the clipboard, as the user does.
    void insert(const QString& text) {
        // Replaces whatever the process-wide clipboard held.
        QGuiApplication::clipboard()->setText(text);
        editor.editor()->paste();
    }
    // Types `text` one key at a time.
    void type(const QString& text) {
        // Split by perceived character, so an emoji of several code units arrives in a single key
        // event rather than as loose surrogates.
        for (const QString& character : velmo::core::text::graphemes(text)) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, character);
            QCoreApplication::sendEvent(editor.editor(), &key);
        }
    }
    void moveCursorTo(int position) {
        QTextCursor cursor = editor.editor()->textCursor();
        cursor.setPosition(position);
        editor.editor()->setTextCursor(cursor);
    }
    int cursor() const { return editor.editor()->textCursor().position(); }

    PlaceholderTextEditor editor;
    QStringList announced;
};

struct LimitCase {
    const char* name;
    QString character; // one user-perceived character, however many code units
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class EditorLimitTest : public testing::TestWithParam<LimitCase> {};

TEST_P(EditorLimitTest, CountsAndCutsUserPerceivedCharacters) {
    const QString one = GetParam().character;
    // Guards the test data: if the sample were not one character, the numbers below would mean
    // nothing.
    ASSERT_EQ(graphemeCount(one), 1);
    LimitedEditor limited(10);
    limited.insert(repeated(one, 15));
    EXPECT_EQ(limited.editor.text(), repeated(one, 10));
    EXPECT_EQ(limited.editor.counterText(), QStringLiteral("10 / 10"));
    // The cursor is counted in code units: ten thumbs with a skin tone take 4 units each, so it
    // stands at 40, not at 10.
    EXPECT_EQ(limited.cursor(), limited.editor.text().size());
    // Nothing over the limit was ever announced.
    ASSERT_FALSE(limited.announced.isEmpty());
    EXPECT_EQ(limited.announced.last(), repeated(one, 10));
    // Looks at the whole record, because a listener must not see the uncut text even for a moment.
    for (const QString& text : limited.announced) {
        EXPECT_LE(graphemeCount(text), 10);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Characters, EditorLimitTest,
    testing::Values(LimitCase{"ascii", QStringLiteral("a")},
                    LimitCase{"emojiWithSkinTone", QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD")},
                    LimitCase{"familySequence",
                              QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9"
                                                "\xE2\x80\x8D\xF0\x9F\x91\xA7")},
                    LimitCase{"flag", QString::fromUtf8("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7")},
                    LimitCase{"combiningMarks", QStringLiteral("e\u0301\u0323")},
                    LimitCase{"hangulSyllable", QStringLiteral("\u1100\u1161\u11A8")}),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST(PlaceholderTextEditorTest, ThreeThousandEmojiWithSkinTonesFitAThreeThousandLimit) {
    const QString thumb = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");
    LimitedEditor limited(3000);
    limited.insert(repeated(thumb, 3000));
    // 3000 characters of 4 units are 12,000 units, so a limit that counted code units would have
    // cut this text to a quarter.
    EXPECT_EQ(limited.editor.text().size(), 3000 * thumb.size());
    EXPECT_EQ(limited.editor.counterText(), QStringLiteral("3,000 / 3,000"));
    // One more is cut whole: no half pair of surrogates or lone skin tone is left behind.
    limited.insert(thumb);
    EXPECT_EQ(limited.editor.text(), repeated(thumb, 3000));
}

TEST(PlaceholderTextEditorTest, APastePastTheLimitKeepsTheCursorWhereThePasteEnded) {
    const struct {
        const char* name;
        int cursorBefore;
        QString paste;
        QString text;
        int cursorAfter;
    } cases[] = {
        // The paste fits, so the original tail is cut and the cursor stays after the paste.
        {"insideTheLimit", 4, QStringLiteral("WXYZ"), QStringLiteral("abcdWXYZef"), 8},
        // The paste itself runs past the limit: the cursor ends at the limit.
        {"pastTheLimit", 6, QStringLiteral("123456"), QStringLiteral("abcdef1234"), 10},
    };
    // First case: pasting at 4 gives abcdWXYZefgh, which is cut to 10, and the cursor stays at 4 +
    // 4 = 8. Second case: pasting at 6 would put the cursor at 12, which is past the end of the
    // cut text, so it ends at 10.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LimitedEditor limited(10);
        limited.insert(QStringLiteral("abcdefgh"));
        limited.moveCursorTo(c.cursorBefore);
        limited.insert(c.paste);
        EXPECT_EQ(limited.editor.text(), c.text);
        EXPECT_EQ(limited.cursor(), c.cursorAfter);
    }
}

TEST(PlaceholderTextEditorTest, TypingStopsAtTheLimit) {
    LimitedEditor limited(5);
    limited.type(QStringLiteral("abcdefg"));
    EXPECT_EQ(limited.editor.text(), QStringLiteral("abcde"));
    EXPECT_EQ(limited.cursor(), 5);
    // A combining mark typed at the limit joins the last character and is kept.
    limited.type(QStringLiteral("\u0301"));
    // Six code units but still five perceived characters, so the limit is not exceeded.
    EXPECT_EQ(limited.editor.text(), QStringLiteral("abcde\u0301"));
}

TEST(PlaceholderTextEditorTest, OneUndoTakesBackTheWholeCutPaste) {
    LimitedEditor limited(10);
    limited.insert(QStringLiteral("abcdefgh"));
    limited.insert(QStringLiteral("123456"));
    ASSERT_EQ(limited.editor.text(), QStringLiteral("abcdefgh12"));
    limited.editor.editor()->undo();
    // The paste and its cut form one undo step. As two steps, a single undo would bring back the
    // uncut abcdefgh123456.
    EXPECT_EQ(limited.editor.text(), QStringLiteral("abcdefgh"));
    limited.editor.editor()->redo();
    EXPECT_EQ(limited.editor.text(), QStringLiteral("abcdefgh12"));
}

TEST(PlaceholderTextEditorTest, ATextLongerThanTheLimitWhenFirstShownIsCutAtItsFirstChange) {
    LimitedEditor limited(5, QStringLiteral("abcdefgh"));
    EXPECT_EQ(limited.editor.text(), QStringLiteral("abcdefgh"));
    // The counter reports the real length even above the limit.
    EXPECT_EQ(limited.editor.counterText(), QStringLiteral("8 / 5"));
    limited.moveCursorTo(8);
    limited.insert(QStringLiteral("i"));
    // The edit makes nine characters, and the cut then removes old ones too, not just the one that
    // was added.
    EXPECT_EQ(limited.editor.text(), QStringLiteral("abcde"));
    EXPECT_EQ(limited.editor.counterText(), QStringLiteral("5 / 5"));
}

TEST(PlaceholderTextEditorTest, TextSetFromOutsideAfterShowingIsCutLikeAnEdit) {
    LimitedEditor limited(4);
    limited.editor.setText(QStringLiteral("imported text"));
    EXPECT_EQ(limited.editor.text(), QStringLiteral("impo"));
    // One entry exactly: the full text is never announced before the cut one.
    EXPECT_EQ(limited.announced, QStringList{QStringLiteral("impo")});
}

TEST(PlaceholderTextEditorTest, WithoutALimitThereIsNoCounterAndNoCut) {
    LimitedEditor limited(std::nullopt);
    limited.insert(repeated(QStringLiteral("x"), 5000));
    EXPECT_EQ(limited.editor.text().size(), 5000);
    EXPECT_TRUE(limited.editor.counterText().isEmpty());
    EXPECT_TRUE(limited.editor.counter()->isHidden());
}

TEST(PlaceholderTextEditorTest, TheCounterUsesTheLocalesDigitGrouping) {
    // A default-constructed QLocale copies the current default, which is put back at the end so
    // that later tests format numbers as before.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        LimitedEditor limited(12000);
        limited.insert(repeated(QStringLiteral("y"), 1234));
        EXPECT_EQ(limited.editor.counterText(), QStringLiteral("1.234 / 12.000"));
    }
    QLocale::setDefault(saved);
}

TEST(PlaceholderTextEditorTest, ThePlaceholderShowsOnlyWhileTheTextIsEmpty) {
    LimitedEditor limited(100);
    limited.editor.setAttribute(Qt::WA_TranslucentBackground);
    SchemePalette::apply(&limited.editor, ColorScheme::light);
    // Read after the scheme is applied, since that changes the palette.
    const QColor placeholder = limited.editor.editor()->palette().color(QPalette::PlaceholderText);
    // Renders anew on each call, so the same count can be taken before typing, with text and after
    // clearing.
    const auto placeholderPixels = [&] {
        const QImage image = velmo::test::renderWidget(limited.editor);
        return velmo::test::countOf(
            image, [&](const QColor& c) { return velmo::test::colorsNear(c, placeholder, 6); });
    };
    EXPECT_GT(placeholderPixels(), 20);
    limited.insert(QStringLiteral("x"));
    EXPECT_EQ(placeholderPixels(), 0);
    limited.editor.editor()->clear();
    EXPECT_GT(placeholderPixels(), 20);
}

TEST(PlaceholderTextEditorTest, GrowsWithItsTextFromItsMinimumHeight) {
    LimitedEditor limited(std::nullopt);
    const int empty = limited.editor.sizeHint().height();
    EXPECT_GE(limited.editor.minimumSizeHint().height(), 60);
    limited.insert(repeated(QStringLiteral("line\n"), 20));
    EXPECT_GT(limited.editor.sizeHint().height(), empty + 100);
}

// The editor keeps each paragraph's shaped text between layouts; what it shows after edits that
// change, split and join paragraphs and after a zoom is what a new editor shows for the same text.
TEST(PlaceholderTextEditorTest, EditedTextLooksLikeTheSameTextSetAnew) {
    // The text, not the blinking cursor.
    const auto shown = [](LimitedEditor& limited) {
        // A cursor without width draws nothing, so its blinking cannot make two pictures differ.
        limited.editor.editor()->setCursorWidth(0);
        limited.editor.resize(320, 420);
        return velmo::test::renderWidget(limited.editor);
    };
    LimitedEditor edited(std::nullopt, repeated(QStringLiteral("Ten years of backend work. "), 12));
    // The picture is dropped; rendering between the edits makes the editor lay out its text, so
    // that the next edit meets shaped paragraphs kept from before.
    shown(edited);
    edited.moveCursorTo(4);
    edited.type(QStringLiteral("straße "));
    // Removes the space just typed after the word, a change within one paragraph.
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(edited.editor.editor(), &backspace);
    shown(edited);
    edited.moveCursorTo(60);
    // The line break in the paste splits the paragraph in two.
    edited.insert(QStringLiteral("payments\nand "));
    shown(edited);
    edited.moveCursorTo(40);
    edited.insert(QStringLiteral("\n"));
    // Position 41 is the start of the paragraph that the break at 40 created, so Backspace there
    // joins the two again.
    edited.moveCursorTo(41);
    QKeyEvent join(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(edited.editor.editor(), &join);
    shown(edited);
    edited.editor.setMetrics(Metrics(1.3));

    LimitedEditor anew(std::nullopt, edited.editor.text());
    anew.editor.setMetrics(Metrics(1.3));
    // The same cursor position keeps anything that depends on it from differing between the two
    // pictures.
    anew.moveCursorTo(edited.cursor());
    EXPECT_TRUE(shown(edited) == shown(anew));
}

} // namespace
