/*
 * Builds a settings block from a brand mark beside two labels. The heading is fixed at
 * construction from the version, while the note is rewritten by refresh(), which runs once at the
 * end of the constructor and again whenever the engine or the server address changes.
 */
#include "Screens/Settings/AboutSection.h"

#include "Components/BrandMark.h"
#include "Components/TextLabel.h"
#include "Screens/Settings/SettingsTexts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <Settings/AppSettings.h>

namespace velmo::app {

AboutSection::AboutSection(core::AppSettings& settings, const std::optional<QString>& version,
                           QWidget* parent)
    : SettingsSection(QStringLiteral("About"), parent), settings_(settings) {
    auto* block = new QWidget;
    auto* row = new QHBoxLayout(block);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(12);
    row->addWidget(new BrandMark(40, block), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    heading_ = new TextLabel(aboutHeading(version), 13.5, QFont::DemiBold, block);
    note_ = new TextLabel(QString(), 11.5, QFont::Normal, block);
    note_->setTone(TextLabel::Tone::secondary);
    note_->setWordWrap(true);
    texts->addWidget(heading_);
    texts->addWidget(note_);
    row->addLayout(texts, 1);
    addRow(block);

    // The note is computed from exactly these two settings, so each needs its own connection; a
    // further input to aboutNote() would need one too, or the text would go stale.
    connect(&settings_, &core::AppSettings::engineChanged, this, &AboutSection::refresh);
    connect(&settings_, &core::AppSettings::serverBaseURLChanged, this, &AboutSection::refresh);
    refresh();
}

QString AboutSection::heading() const {
    return heading_->text();
}

QString AboutSection::note() const {
    return note_->text();
}

// Reads both settings afresh instead of taking them from the signal, so one slot serves either
// change.
void AboutSection::refresh() {
    note_->setText(aboutNote(settings_.engine(), settings_.serverBaseURL()));
}

} // namespace velmo::app
