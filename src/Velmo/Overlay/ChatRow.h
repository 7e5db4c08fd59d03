#pragma once

#include "Components/GlassBackground.h"
#include "Components/GlassButtonStyle.h"
#include "Components/Metrics.h"

#include <QList>

class QHBoxLayout;
class QLineEdit;

namespace velmo::core {
class AppSettings;
class LiveSession;
} // namespace velmo::core

namespace velmo::app {

class OverlayContext;

class GlassButton;
class IconButton;
class ScreenThumbnail;
class SidewaysScrollArea;

// The overlay's row for asking the engine something directly: the screenshots that go with the
// next message, a field bound to the session's chat draft, and buttons to attach a screenshot,
// send and close. It only edits the draft and calls session operations; the draft and the
// screenshots stay in the session when the row closes. Takes the keyboard focus when shown.
//
// Main thread only.
class ChatRow : public GlassBackground {
    Q_OBJECT

public:
    static constexpr qreal rowWidth = 830;
    static constexpr qreal cornerRadius = 18;
    static constexpr qreal buttonHeight = 26;
    // User-perceived characters a draft may hold.
    static constexpr qsizetype draftLimit = 3000;

    ChatRow(core::LiveSession& live, OverlayContext& context, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    GlassButton* attachButton() const { return attach_; }
    GlassButton* sendButton() const { return send_; }
    IconButton* closeButton() const { return close_; }
    QList<ScreenThumbnail*> thumbnails() const { return thumbnails_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GlassButton* chipButton(const QString& symbol, const QString& text, const QString& keys,
                            GlassButtonStyle::Kind kind);
    void applyMetrics();
    void refreshShortcuts();
    void followDraft();
    void rebuildThumbnails();
    void refreshButtons();

    core::LiveSession& live_;
    OverlayContext& context_;
    const core::AppSettings& settings_;
    Metrics metrics_;

    SidewaysScrollArea* strip_ = nullptr;
    QWidget* stripContent_ = nullptr;
    QHBoxLayout* stripRow_ = nullptr;
    QList<ScreenThumbnail*> thumbnails_;
    QWidget* inputRow_ = nullptr;
    QLineEdit* field_ = nullptr;
    GlassButton* attach_ = nullptr;
    GlassButton* send_ = nullptr;
    IconButton* close_ = nullptr;
};

} // namespace velmo::app
