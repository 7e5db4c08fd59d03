/*
 * Builds the whole widget tree once, in the constructor, from the session passed in; nothing here
 * updates it later, so changed data needs a new tab. Short values from DetailRows become label and
 * value pairs in one card, while each long field gets a title and a card of its own. The member
 * lists are filled in the same loops that create the widgets, so one index addresses a label and
 * its value, or a title and its text.
 */
#include "Screens/Review/DetailsTab.h"

#include "Components/Card.h"
#include "Components/Divider.h"
#include "Components/LineLimitedLabel.h"
#include "Components/SectionTitle.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Model/AppModel.h"
#include "Screens/Review/DetailRows.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo::app {

DetailsTab::DetailsTab(AppModel& model, const core::Session& session, bool isLive, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* card = new Card(16, this);
    card->contentLayout()->setSpacing(0);
    const auto rows = DetailRows::rows(session);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The divider goes before each row but the first: three rows get two dividers, and none
        // sits at the card's edge.
        if (i > 0)
            card->addWidget(new Divider(1.0, card));
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 6, 0, 6);
        auto* label = new TextLabel(rows[i].label, 12.5, QFont::Normal, card);
        label->setTone(TextLabel::Tone::secondary);
        label->setFixedWidth(int(labelWidth));
        auto* value = new TextLabel(rows[i].value, 13, QFont::Normal, card);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true);
        // Label and value differ in font size (12.5 and 13), so they are aligned by baseline
        // rather than by their boxes.
        row->addWidget(label, 0, Qt::AlignBaseline);
        row->addWidget(value, 1, Qt::AlignBaseline);
        card->contentLayout()->addLayout(row);
        labels_.append(label);
        values_.append(value);
    }
    column->addWidget(card);

    for (const auto& field : DetailRows::longFields(session)) {
        auto* group = new QVBoxLayout;
        group->setSpacing(6);
        auto* title = new SectionTitle(field.label, this);
        auto* textCard = new Card(16, this);
        // The label wraps at line separators only; the text's own line breaks must stay breaks.
        QString value = field.value;
        value.replace(u'\n', QChar::LineSeparator);
        auto* text = new LineLimitedLabel(value, 12.5, QFont::Normal, longFieldLines, textCard);
        text->setColor(Theme::primary());
        text->setSelectable(true);
        textCard->addWidget(text);
        group->addWidget(title);
        group->addWidget(textCard);
        column->addLayout(group);
        fieldTitles_.append(title);
        fieldTexts_.append(text);
    }

    if (!isLive) {
        edit_ = new QPushButton(QStringLiteral("Edit session\u2026"), this);
        // The lambda keeps its own copy of the session, because the reference parameter need not
        // outlive the constructor.
        connect(edit_, &QPushButton::clicked, &model, [&model, session] { model.beginEditing(session); });
        column->addWidget(edit_, 0, Qt::AlignLeft);
    }
    column->addStretch();
}

} // namespace velmo::app
