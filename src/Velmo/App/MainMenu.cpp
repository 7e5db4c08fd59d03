/*
 * Describes the menu bar as plain data, without creating widgets. MainWindow turns the list into
 * real menus and passes on the command of a triggered item. The live session flag changes only
 * whether two Session items are enabled, not which items exist.
 */
#include "App/MainMenu.h"

namespace velmo::app {

QList<MainMenu::Menu> MainMenu::menus(bool hasLiveSession) {
    using C = MenuCommand;
    // Titles are read as UTF-8 because some contain "…"; the shortcuts are plain ASCII.
    auto item = [](const char* title, C command, const char* shortcut = "") {
        return MenuItem::item(QString::fromUtf8(title), command, QString::fromLatin1(shortcut));
    };
    const auto separator = MenuItem::separator();
    QList<MenuItem> session{item("Show Sessions", C::openMainWindow, "Ctrl+0"),
                            item("Show or Hide Overlay", C::toggleOverlay),
                            item("End Session", C::endSession)};
    // The indices follow the list above: 1 is the overlay item, 2 the end item. An item inserted
    // before them shifts both.
    session[1].enabled = hasLiveSession;
    session[2].enabled = hasLiveSession;
    return {
        {QStringLiteral("TalkZaffo"),
         {item("About TalkZaffo", C::showAbout), separator, item("Settings…", C::openSettings, "Ctrl+,"),
          separator, item("Hide TalkZaffo", C::hideWindow, "Ctrl+H"), separator,
          item("Quit TalkZaffo", C::quit, "Ctrl+Q")}},
        {QStringLiteral("File"),
         {item("New Session…", C::newSession, "Ctrl+N"), separator,
          item("Close Window", C::closeWindow, "Ctrl+W")}},
        {QStringLiteral("Edit"),
         {item("Undo", C::undo, "Ctrl+Z"), item("Redo", C::redo, "Ctrl+Shift+Z"), separator,
          item("Cut", C::cut, "Ctrl+X"), item("Copy", C::copy, "Ctrl+C"), item("Paste", C::paste, "Ctrl+V"),
          item("Select All", C::selectAll, "Ctrl+A")}},
        {QStringLiteral("Session"), session},
        {QStringLiteral("Window"), {item("Minimize", C::minimize, "Ctrl+M"), item("Zoom", C::zoom)}},
    };
}

} // namespace velmo::app
