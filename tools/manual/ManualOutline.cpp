/*
 * Adds bookmarks and clickable contents links to a finished PDF held in memory and hands back the
 * rewritten bytes. manualAddOutline opens the PDF, lets addItems build the tree of outline items
 * recursively, hangs that tree on the document's root, then adds one annotation for each link.
 * Page numbers are 0-based indexes into a page list read once at the start. A bad index throws,
 * and the one catch block turns this, like qpdf's own errors, into false with a message.
 */
#include "tools/manual/ManualOutline.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <stdexcept>
#include <vector>

namespace {

// The items under parent, linked to each other and to it; the number of items
// shown open below parent (every level is open).
int addItems(QPDF& pdf, QPDFObjectHandle parent, const QList<ManualOutlineEntry>& entries,
             const std::vector<QPDFPageObjectHelper>& pages) {
    // Items are kept until the level is complete, because an item's /Next can't be set before its
    // successor exists.
    std::vector<QPDFObjectHandle> items;
    int shown = 0;
    for (const ManualOutlineEntry& entry : entries) {
        // The sign is checked before the cast, since -1 as size_t would be a huge number.
        if (entry.page < 0 || size_t(entry.page) >= pages.size())
            throw std::runtime_error("outline entry \"" + entry.title.toStdString() + "\" points past the last page");
        // Indirect, because parent, children and siblings refer to one another; each reference has
        // to lead to the same object.
        QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(entry.title.toStdString()));
        item.replaceKey("/Parent", parent);
        QPDFObjectHandle destination = QPDFObjectHandle::newArray();
        destination.appendItem(pages[size_t(entry.page)].getObjectHandle());
        destination.appendItem(QPDFObjectHandle::newName("/Fit"));
        item.replaceKey("/Dest", destination);
        const int below = addItems(pdf, item, entry.children, pages);
        // A leaf gets no /Count. For a chapter with two sections, the first holding one leaf, that
        // section gets 1 and the chapter gets (1 + 1) + (1 + 0) = 3.
        if (below > 0) item.replaceKey("/Count", QPDFObjectHandle::newInteger(below));
        shown += 1 + below;
        items.push_back(item);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) items[i].replaceKey("/Prev", items[i - 1]);
        if (i + 1 < items.size()) items[i].replaceKey("/Next", items[i + 1]);
    }
    // Without entries the parent is left without /First and /Last.
    if (!items.empty()) {
        parent.replaceKey("/First", items.front());
        parent.replaceKey("/Last", items.back());
    }
    return shown;
}

} // namespace

bool manualAddOutline(const QByteArray& pdf, const QList<ManualOutlineEntry>& entries, const QList<ManualLink>& links,
                      QByteArray& out, QString& error) {
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        // qpdf reads from this buffer without copying it, so pdf must stay alive and unchanged
        // while document is in use.
        document.processMemoryFile("manual", pdf.constData(), size_t(pdf.size()));
        const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(document).getAllPages();
        QPDFObjectHandle outlines = document.makeIndirectObject(QPDFObjectHandle::newDictionary());
        outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
        outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(addItems(document, outlines, entries, pages)));
        QPDFObjectHandle root = document.getRoot();
        root.replaceKey("/Outlines", outlines);
        root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
        for (const ManualLink& link : links) {
            if (link.page < 0 || size_t(link.page) >= pages.size() || link.target < 0 || size_t(link.target) >= pages.size())
                throw std::runtime_error("a link of the contents points past the last page");
            QPDFObjectHandle annotation = document.makeIndirectObject(QPDFObjectHandle::newDictionary());
            annotation.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
            annotation.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
            // In PDF coordinates y grows upwards, so top(), the smaller y, is the lower edge: x
            // 72, y 700, width 200, height 12 gives [72 700 272 712].
            annotation.replaceKey("/Rect", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
                                               link.area.left(), link.area.top(), link.area.right(), link.area.bottom())));
            // No frame drawn around it.
            annotation.replaceKey("/Border", QPDFObjectHandle::parse("[0 0 0]"));
            QPDFObjectHandle destination = QPDFObjectHandle::newArray();
            destination.appendItem(pages[size_t(link.target)].getObjectHandle());
            destination.appendItem(QPDFObjectHandle::newName("/Fit"));
            annotation.replaceKey("/Dest", destination);
            QPDFObjectHandle page = pages[size_t(link.page)].getObjectHandle();
            // Existing annotations stay; an array is made just where the page has none.
            if (!page.getKey("/Annots").isArray()) page.replaceKey("/Annots", QPDFObjectHandle::newArray());
            page.getKey("/Annots").appendItem(annotation);
        }
        QPDFWriter writer(document);
        writer.setOutputMemory();
        // The same bytes for the same manual.
        writer.setDeterministicID(true);
        writer.write();
        // The buffer can be fetched only after write().
        const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        // Copies the bytes, as the buffer goes away with its pointer. On failure out is left as it
        // was.
        out = QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
        return true;
    } catch (const std::exception& exception) {
        error = QString::fromStdString(exception.what());
        return false;
    }
}
