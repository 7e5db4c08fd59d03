#pragma once

#include <QDialog>
#include <QPointer>

namespace velmo::app {

// A dialog drawn inside its parent rather than as a window of its own: centred at the parent's
// top, over a dimmed backdrop that keeps clicks from what lies below. Shown without a nested
// event loop; Escape closes it through reject(). It follows the parent's size while shown.
class Sheet : public QDialog {
    Q_OBJECT

public:
    explicit Sheet(QWidget* parent);

    // Shows the sheet over its parent; returns at once.
    void present();
    // The dimmed layer under the sheet while it is shown.
    QWidget* backdrop() const { return backdrop_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QPointer<QWidget> backdrop_;
};

} // namespace velmo::app
