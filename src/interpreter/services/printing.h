// Printing: a document of pages of text and pictures sent to a printer (or a file). The
// defaults answer as a system without printers.
#pragma once

#include <QString>
#include <QStringList>

namespace kvs {

class PrintService {
public:
    virtual ~PrintService() = default;

    virtual QStringList PrinterNames() { return {}; }
    // Starts a document on the named printer (empty: the default one); false when no
    // printer can take it.
    virtual bool BeginDocument(const QString& printer, const QString& title) {
        (void)printer, (void)title;
        return false;
    }
    // Prints text from the current position, breaking pages as needed.
    virtual void PrintText(const QString& text) { (void)text; }
    // Prints an image file scaled to the given width in the page's units (0: its size).
    virtual bool PrintImage(const QString& path, double width) {
        (void)path, (void)width;
        return false;
    }
    virtual void NewPage() {}
    // Ends the document; false when it could not be printed.
    virtual bool EndDocument() { return false; }
};

} // namespace kvs
