/*
 * Upper-cases each title it is given and tracks the base label's font.
 */
#include "Components/SectionTitle.h"

namespace velmo::app {

SectionTitle::SectionTitle(const QString& text, QWidget* parent)
    : TextLabel(text.toUpper(), 11, QFont::DemiBold, parent) {
    setTone(Tone::secondary);
    setContentsMargins(2, 0, 0, 0);
    // While the base constructor runs, labelFont() is still the base's, so the tracking needs this
    // second call.
    refreshFont();
}

void SectionTitle::setTitle(const QString& text) {
    setText(text.toUpper());
}

QFont SectionTitle::labelFont() const {
    QFont font = TextLabel::labelFont();
    font.setLetterSpacing(QFont::AbsoluteSpacing, metrics().scaled(tracking));
    return font;
}

} // namespace velmo::app
