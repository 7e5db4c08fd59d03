/*
 * Empties the system clipboard, then puts the given plain text on it.
 */
#include "App/SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace velmo::app {

void SystemClipboard::setText(const QString& text) {
    auto* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

} // namespace velmo::app
