#pragma once

#include <QObject>
#include <QString>
#include <Runtime/Timer.h>

namespace velmo::app {

class AppModel;
class DocumentImporting;

// The state of the editor's Import from link sheet: whether it is open, the typed address and the
// one download that may be under way. A page fills the draft's briefing, cut to its limit, and
// closes the sheet. A page that arrives after the sheet was closed, after the draft was replaced
// by another session or after the editor was left is dropped and never touches the draft.
// Main thread.
class LinkImport final : public QObject {
    Q_OBJECT

public:
    LinkImport(AppModel& model, DocumentImporting& importer, QObject* parent = nullptr);

    bool isOpen() const { return isOpen_; }
    const QString& address() const { return address_; }
    bool isLoading() const { return download_.isPending(); }
    // The Import button: not while a download is under way, nor for an address of only spaces and
    // tabs.
    bool canImport() const;

    // Opens the sheet with an empty address.
    void open();
    // Closes the sheet; a download under way is abandoned.
    void close();
    void setAddress(const QString& address);
    // Starts downloading the typed address, unless a download is already under way.
    void load();

signals:
    void changed();

private:
    void abandonWhenLeft();
    void finish();

    AppModel& model_;
    DocumentImporting& importer_;
    bool isOpen_ = false;
    QString address_;
    core::Timer download_;
    QString loadingFor_;
};

} // namespace velmo::app
