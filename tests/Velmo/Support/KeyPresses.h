#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace velmo::test {

// Presses and releases a key on the widget, with the text it types, if any.
inline void press(QWidget* widget, int key, const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &up);
}

// Types the text into the widget one character at a time.
inline void type(QWidget* widget, const QString& text) {
    for (const QChar character : text)
        press(widget, Qt::Key_unknown, QString(character));
}

} // namespace velmo::test
