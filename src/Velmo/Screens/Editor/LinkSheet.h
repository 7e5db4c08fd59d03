#pragma once

#include "Screens/Editor/EditorSheet.h"

class QLineEdit;
class QPushButton;

namespace velmo::app {

class LinkImport;
class ProgressSpinner;
class ProminentButton;

// The Import from link sheet: the address of a page whose text becomes the briefing. Return in the
// address field always submits; elsewhere in the sheet it presses Import while that is enabled.
class LinkSheet final : public EditorSheet {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 440;

    LinkSheet(LinkImport& link, QWidget* editor);

    QLineEdit* addressField() const { return address_; }
    ProminentButton* importButton() const { return import_; }
    QPushButton* cancelButton() const { return cancel_; }
    ProgressSpinner* spinner() const { return spinner_; }

    // Follows the link import's state.
    void refresh();

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    LinkImport& link_;
    QLineEdit* address_;
    ProgressSpinner* spinner_;
    QPushButton* cancel_;
    ProminentButton* import_;
};

} // namespace velmo::app
