/*
 * Builds the form for a session's kind, title, company, role, background and briefing, and keeps
 * it in step with the model's draft. An edit is written to the draft straight away; the draft's
 * change signals then lead to follow or a refresh method, which put the draft's values into the
 * controls. A replaced draft refreshes the whole form, while the menu of saved backgrounds follows
 * the library instead. The make methods must run before the first refresh, because they create the
 * widgets it fills.
 */
#include "Screens/Editor/DetailsStep.h"

#include "Components/LimitedTextEdit.h"
#include "Components/Metrics.h"
#include "Components/PlaceholderTextEditor.h"
#include "Components/PlainToolTip.h"
#include "Components/SchemePalette.h"
#include "Components/SymbolImage.h"
#include "Components/Theme.h"
#include "Model/AppModel.h"
#include "Screens/Editor/DraftLimits.h"
#include "Screens/Editor/EditorField.h"
#include "Screens/Editor/SessionKindTexts.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace velmo::app {

namespace {

// The picker's entries are added in this order, so a position here and an index in the picker mean
// the same kind.
constexpr auto kinds = core::allCases<core::SessionKind>();

QLineEdit* makeTextField(const QString& placeholder, const QString& name, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    // A fixed name for assistive technology, independent of the visible label, which for company
    // and role changes with the kind.
    field->setAccessibleName(name);
    field->setFont(Metrics().font(13));
    field->setMinimumHeight(28);
    return field;
}

QPushButton* makeSmallButton(const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setFont(Metrics().font(12));
    // In a dialog push buttons are auto-default, and Return pressed in a text field could then
    // trigger one of these.
    button->setAutoDefault(false);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// The text of a line edit follows the draft without moving the cursor while they agree.
void follow(QLineEdit* field, const QString& text) {
    // Typing reaches the draft and comes back here through its signal with the same text; calling
    // setText then would put the cursor at the end of the field.
    if (field->text() != text)
        field->setText(text);
}

// Returned without a parent; column takes it in through addLayout, which makes it belong to the
// box's layout.
QHBoxLayout* buttonRow() {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    return row;
}

// Stacks the children from top to bottom with the trailing layout last. Adding the children makes
// the box their parent.
QWidget* column(QWidget* parent, const std::vector<QWidget*>& children, QLayout* trailing) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (QWidget* child : children)
        layout->addWidget(child);
    layout->addLayout(trailing);
    return box;
}

} // namespace

DetailsStep::DetailsStep(AppModel& model, DraftImports& imports, QWidget* parent)
    : QWidget(parent), model_(model), draft_(model.sessionDraft()), imports_(imports) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);

    kind_ = new QComboBox(this);
    kind_->setAccessibleName(QStringLiteral("Session type"));
    kind_->setFont(Metrics().font(13));
    kind_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const core::SessionKind kind : kinds)
        kind_->addItem(core::title(kind), core::name(kind));
    refreshKindIcons();
    // activated comes from a user's choice, not from setCurrentIndex, so refreshKind does not
    // cause a write here.
    connect(kind_, &QComboBox::activated, this,
            [this](int index) { draft_.setKind(kinds[std::size_t(index)]); });
    auto* kindRow = new QWidget(this);
    auto* kindLayout = new QHBoxLayout(kindRow);
    kindLayout->setContentsMargins(0, 0, 0, 0);
    kindLayout->addWidget(kind_);
    kindLayout->addStretch(1);
    layout->addWidget(new EditorField(QStringLiteral("Session type"), std::nullopt, kindRow, this));

    title_ = makeTextField(QStringLiteral("e.g. Final round with the platform team"), QStringLiteral("Title"),
                           this);
    // textEdited is emitted for typing but not for setText, so follow does not write back to the
    // draft.
    connect(title_, &QLineEdit::textEdited, this, [this](const QString& text) { draft_.setTitle(text); });
    layout->addWidget(new EditorField(QStringLiteral("Title"),
                                      QStringLiteral("Optional. Left blank, the role and company are used."),
                                      title_, this));

    layout->addWidget(makeIdentity());
    layout->addWidget(makeBackground());
    layout->addWidget(makeBriefing());

    connect(&draft_, &SessionDraft::replaced, this, &DetailsStep::refresh);
    connect(&draft_, &SessionDraft::kindChanged, this, &DetailsStep::refreshKind);
    connect(&draft_, &SessionDraft::titleChanged, this, [this] { follow(title_, draft_.session().title); });
    connect(&draft_, &SessionDraft::companyChanged, this,
            [this] { follow(company_, draft_.session().company); });
    connect(&draft_, &SessionDraft::roleChanged, this, [this] { follow(role_, draft_.session().role); });
    connect(&draft_, &SessionDraft::backgroundChanged, this, &DetailsStep::refreshBackground);
    connect(&draft_, &SessionDraft::briefingChanged, this,
            [this] { briefing_->setText(draft_.session().briefing); });
    connect(&model_.library(), &SessionLibrary::backgroundsChanged, this, &DetailsStep::refreshSaved);
    refresh();
    // Called separately, since refresh covers the draft alone and not the saved backgrounds.
    refreshSaved();
}

QWidget* DetailsStep::makeIdentity() {
    company_ = makeTextField(QStringLiteral("Enter company name"), QStringLiteral("Company"), this);
    role_ = makeTextField(QStringLiteral("e.g. Senior Backend Engineer"), QStringLiteral("Role"), this);
    connect(company_, &QLineEdit::textEdited, this, [this](const QString& text) { draft_.setCompany(text); });
    connect(role_, &QLineEdit::textEdited, this, [this](const QString& text) { draft_.setRole(text); });
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    // Both labels start empty; refreshKind sets them, as their wording depends on the session
    // kind.
    companyField_ = new EditorField(QString(), std::nullopt, company_, row);
    roleField_ = new EditorField(QString(), std::nullopt, role_, row);
    layout->addWidget(companyField_, 1, Qt::AlignTop);
    layout->addWidget(roleField_, 1, Qt::AlignTop);
    return row;
}

QWidget* DetailsStep::makeBackground() {
    background_ = new PlaceholderTextEditor(QStringLiteral("Paste your résumé or notes about yourself"), 130,
                                            DraftLimits::background, this);
    background_->editor()->setAccessibleName(QStringLiteral("Background"));
    connect(background_, &PlaceholderTextEditor::textChanged, this,
            [this](const QString& text) { draft_.setBackground(text); });

    importBackground_ = makeSmallButton(QStringLiteral("Import file…"), this);
    // The step opens no file dialog itself: the signal carries the field that the import is meant
    // for.
    connect(importBackground_, &QPushButton::clicked, this,
            [this] { emit importFileRequested(DraftImports::Field::background); });
    useSaved_ = makeSmallButton(QStringLiteral("Use saved"), this);
    // Owned by the button and filled by refreshSaved. It opens at the point (0, height) of the
    // button, mapped to the screen, so just under its lower left corner.
    savedMenu_ = new QMenu(useSaved_);
    // Popped up rather than run, so that no nested event loop waits for the choice.
    connect(useSaved_, &QPushButton::clicked, this,
            [this] { savedMenu_->popup(useSaved_->mapToGlobal(QPoint(0, useSaved_->height()))); });
    saveForReuse_ = makeSmallButton(QStringLiteral("Save for reuse…"), this);
    connect(saveForReuse_, &QPushButton::clicked, this, &DetailsStep::saveForReuseRequested);

    auto* buttons = buttonRow();
    buttons->addWidget(importBackground_);
    buttons->addWidget(useSaved_);
    buttons->addWidget(saveForReuse_);
    buttons->addStretch(1);
    backgroundField_ =
        new EditorField(QString(), QStringLiteral("Used to ground answers in your real experience."),
                        column(this, {background_}, buttons), this);
    return backgroundField_;
}

QWidget* DetailsStep::makeBriefing() {
    // The placeholder is empty until refreshKind sets the one for the session's kind.
    briefing_ = new PlaceholderTextEditor(QString(), 110, DraftLimits::briefing, this);
    briefing_->editor()->setAccessibleName(QStringLiteral("Briefing"));
    connect(briefing_, &PlaceholderTextEditor::textChanged, this,
            [this](const QString& text) { draft_.setBriefing(text); });

    importBriefing_ = makeSmallButton(QStringLiteral("Import file…"), this);
    connect(importBriefing_, &QPushButton::clicked, this,
            [this] { emit importFileRequested(DraftImports::Field::briefing); });
    importLink_ = makeSmallButton(QStringLiteral("Import from link…"), this);
    importLink_->setToolTip(plainToolTip(importLinkHelp));
    connect(importLink_, &QPushButton::clicked, this, &DetailsStep::importLinkRequested);

    auto* buttons = buttonRow();
    buttons->addWidget(importBriefing_);
    buttons->addWidget(importLink_);
    buttons->addStretch(1);
    briefingField_ = new EditorField(QString(), QStringLiteral("What this conversation is about."),
                                     column(this, {briefing_}, buttons), this);
    return briefingField_;
}

// Copies the whole draft into the controls. refreshKind and refreshBackground also update what
// depends on those values: the labels, the briefing placeholder and whether Save for reuse is
// enabled.
void DetailsStep::refresh() {
    const core::Session& draft = draft_.session();
    refreshKind();
    follow(title_, draft.title);
    follow(company_, draft.company);
    follow(role_, draft.role);
    refreshBackground();
    briefing_->setText(draft.briefing);
}

void DetailsStep::refreshKind() {
    const core::SessionKind kind = draft_.session().kind;
    // Turns the kind into its position in kinds: the third kind lies at distance 2 from the start
    // and so selects entry 2.
    const int kindIndex = int(std::find(kinds.begin(), kinds.end(), kind) - kinds.begin());
    if (kind_->currentIndex() != kindIndex)
        kind_->setCurrentIndex(kindIndex);
    companyField_->setLabel(SessionKindTexts::companyLabel(kind));
    roleField_->setLabel(SessionKindTexts::roleLabel(kind));
    backgroundField_->setLabel(core::backgroundLabel(kind));
    briefingField_->setLabel(core::briefingLabel(kind));
    briefing_->editor()->setPlaceholderText(SessionKindTexts::briefingPlaceholder(kind));
}

void DetailsStep::refreshBackground() {
    background_->setText(draft_.session().background);
    // Checked again on each backgroundChanged, so the button follows the draft instead of keeping
    // the state it had when the form was built.
    saveForReuse_->setEnabled(DraftImports::canKeep(draft_.session()));
}

void DetailsStep::refreshSaved() {
    // The menu is rebuilt from scratch on each change; clear deletes the old actions, as the menu
    // owns them.
    savedMenu_->clear();
    for (const core::SavedBackground& saved : model_.backgrounds()) {
        // An ampersand in a name is text, not a mnemonic.
        QString title = saved.name;
        // "R&D" becomes "R&&D", which the menu shows as "R&D"; a single ampersand would vanish and
        // mark the D as a shortcut.
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Captures the id rather than the loop's reference, which could dangle if the list changed
        // before the choice. The entry is looked up again when chosen, and an id no longer listed
        // does nothing.
        savedMenu_->addAction(title, this, [this, id = saved.id] {
            for (const core::SavedBackground& background : model_.backgrounds()) {
                if (background.id == id)
                    imports_.useSaved(background);
            }
        });
    }
    // With nothing saved the button disappears, so it cannot open an empty menu.
    useSaved_->setVisible(!model_.backgrounds().empty());
}

void DetailsStep::refreshKindIcons() {
    // The colour is drawn into each pixmap, so the tint is resolved for the scheme in force at
    // this moment.
    const QColor tint = Theme::primary().resolved(SchemePalette::schemeOf(this));
    const qreal side = SymbolImage::sideForFont(13);
    for (int i = 0; i < kind_->count(); ++i) {
        kind_->setItemIcon(i, QIcon(SymbolImage::pixmap(core::symbolName(kinds[std::size_t(i)]), side, tint,
                                                        devicePixelRatioF())));
    }
}

// Finished pixmaps do not follow a new palette, so this redraws them after the base class has
// handled the event.
void DetailsStep::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refreshKindIcons();
}

} // namespace velmo::app
