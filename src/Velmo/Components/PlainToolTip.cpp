/*
 * Converts plain text to escaped HTML; empty text stays empty, as it would otherwise become an
 * empty paragraph instead of no tool tip.
 */
#include "Components/PlainToolTip.h"

#include <QTextDocument>

namespace velmo::app {

QString plainToolTip(const QString& text) {
    if (text.isEmpty()) {
        return {};
    }
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

} // namespace velmo::app
