/*
 * Builds one entry of the saved-backgrounds list and turns clicks on its two buttons into signals
 * that carry the background. The labels are filled once, from the background given at
 * construction, and the card keeps its own copy for the signals; a changed background therefore
 * needs a new card.
 */
#include "Screens/Backgrounds/BackgroundCard.h"

#include "Components/Card.h"
#include "Components/LineLimitedLabel.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Screens/Backgrounds/BackgroundRules.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo::app {

BackgroundCard::BackgroundCard(const core::SavedBackground& background, QWidget* parent)
    : QWidget(parent), background_(background) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(13, this);
    outer->addWidget(card);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    name_ = new TextLabel(background.name, 14, QFont::Medium, card);
    text_ = new LineLimitedLabel(BackgroundRules::preview(background.text), 12, QFont::Normal, 2, card);
    text_->setColor(Theme::secondary());
    caption_ = new TextLabel(BackgroundRules::caption(background), 10.5, QFont::Normal, card);
    caption_->setTone(TextLabel::Tone::tertiary);
    column->addWidget(name_);
    column->addWidget(text_);
    column->addWidget(caption_);
    // With stretch 1 the texts take the spare width, while the buttons keep their natural width at
    // the top right.
    row->addLayout(column, 1);

    edit_ = new QPushButton(QStringLiteral("Edit"), card);
    delete_ = new QPushButton(QStringLiteral("Delete"), card);
    for (auto* button : {edit_, delete_}) {
        QFont small = button->font();
        small.setPixelSize(11);
        button->setFont(small);
        row->addWidget(button, 0, Qt::AlignTop);
    }
    card->contentLayout()->addLayout(row);

    // The signals pass a reference to the card's own copy, so a receiver that needs it beyond the
    // card's life has to copy it.
    connect(edit_, &QPushButton::clicked, this, [this] { emit editRequested(background_); });
    connect(delete_, &QPushButton::clicked, this, [this] { emit deleteRequested(background_); });
}

} // namespace velmo::app
