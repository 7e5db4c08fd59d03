#pragma once

#include <QTextEdit>
#include <optional>

namespace velmo::app {

// A plain-text edit kept to a number of user-perceived characters (grapheme clusters). After user
// input (typing, input methods, paste, drop) the text keeps only its first `limit` characters,
// cut in the same undo step as the input, so one undo takes both back instead of bringing back a
// text over the limit.
class LimitedTextEdit : public QTextEdit {
    Q_OBJECT

public:
    explicit LimitedTextEdit(QWidget* parent = nullptr);

    std::optional<int> limit() const { return limit_; }
    void setLimit(std::optional<int> limit);

    // Cuts the text to its first `limit` characters when it has more. The cursor stays where it is,
    // or at the new end when that was cut away. Whether anything was cut.
    bool keepWithinLimit();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Keeps the shaped text of the paragraphs touched by a change, so that placing the cursor and
    // painting reuse what the layout shaped instead of shaping the whole paragraph again.
    void keepShapes(int position, int added);
    // The length of the plain text in UTF-16 code units, without building it.
    qsizetype plainLength() const;
    // Runs `input` and the cut as one undo step.
    template <typename Input> void limited(Input input);

    std::optional<int> limit_;
};

} // namespace velmo::app
