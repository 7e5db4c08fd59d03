#pragma once

#include <Models/SavedBackground.h>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace velmo::app {

// What the saved-backgrounds page decides: when an edit may be saved, what an imported document
// becomes, and the caption of a card.
class BackgroundRules {
public:
    BackgroundRules() = delete;

    // User-perceived characters a background's text keeps.
    static constexpr int textLimit = 20000;

    // A name with more than spaces and tabs, and a text with more than white space and line breaks.
    static bool canSave(const QString& name, const QString& text);
    // A new background from an imported document, with no identifier until it is stored: the file
    // name without its extension, and the first `textLimit` characters of its text.
    static core::SavedBackground imported(const QString& path, const QString& text, double now);
    // "1,234 characters · updated Dec 26, 2026".
    // The text for a preview on few lines: its line breaks, runs of them included, as one space.
    static QString preview(const QString& text);
    static QString caption(const core::SavedBackground& background, const QLocale& locale = QLocale(),
                           const QTimeZone& zone = QTimeZone::systemTimeZone());
};

} // namespace velmo::app
