#pragma once

#include <QString>

namespace velmo::app {

// Why a document or web page gave no text; `description()` is the sentence shown to the user.
struct DocumentImportError {
    enum class Kind {
        unreadable,        // `detail`: the file name
        empty,             // `detail`: the file name or the page's host
        download,          // `detail`: what went wrong
        badAddress,        //
        unsupportedFormat, // `detail`: the file name (Word 97 documents, RTFD bundles)
        fileTooLarge,      // `detail`: the file name
        unpacksTooLarge,   // `detail`: the file name
        nestedTooDeeply,   // `detail`: the file name
        pageTooLarge,      //
        tooManyRedirects,  //
        unsafeRedirect,    // to an address that is neither http nor https
        changedWhileRead,  // `detail`: the file name
        takesTooLong,      // `detail`: the file name
    };

    Kind kind = Kind::unreadable;
    QString detail;

    static DocumentImportError unreadable(QString name) { return {Kind::unreadable, std::move(name)}; }
    static DocumentImportError empty(QString name) { return {Kind::empty, std::move(name)}; }
    static DocumentImportError download(QString detail) { return {Kind::download, std::move(detail)}; }
    static DocumentImportError badAddress() { return {Kind::badAddress, {}}; }
    static DocumentImportError unsupportedFormat(QString name) {
        return {Kind::unsupportedFormat, std::move(name)};
    }
    static DocumentImportError fileTooLarge(QString name) { return {Kind::fileTooLarge, std::move(name)}; }
    static DocumentImportError unpacksTooLarge(QString name) {
        return {Kind::unpacksTooLarge, std::move(name)};
    }
    static DocumentImportError nestedTooDeeply(QString name) {
        return {Kind::nestedTooDeeply, std::move(name)};
    }
    static DocumentImportError pageTooLarge() { return {Kind::pageTooLarge, {}}; }
    static DocumentImportError tooManyRedirects() { return {Kind::tooManyRedirects, {}}; }
    static DocumentImportError unsafeRedirect() { return {Kind::unsafeRedirect, {}}; }
    static DocumentImportError changedWhileRead(QString name) {
        return {Kind::changedWhileRead, std::move(name)};
    }
    static DocumentImportError takesTooLong(QString name) { return {Kind::takesTooLong, std::move(name)}; }

    QString description() const;

    bool operator==(const DocumentImportError&) const = default;
};

} // namespace velmo::app
