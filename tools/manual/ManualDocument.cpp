#include "tools/manual/ManualDocument.h"

#include "tools/manual/ManualOutline.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextObjectInterface>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

// The document is laid out and painted at 96 dpi: a picture's pixel is a pixel
// on a screen at 100 %.
constexpr int kDpi = 96;
// Margins of whole pixels, so that the text area starts on the pixel grid.
constexpr qreal kMarginPixels = 45;
constexpr qreal kPointsPerPixel = 72.0 / kDpi;
// Below the text of each page: its number.
constexpr qreal kFooter = 24;

const QString kStyle = QStringLiteral(
    "h1 { font-size: 16pt; } h2 { font-size: 12pt; margin-top: 16px; } h3 { font-size: 10pt; } "
    "th { background-color: #dddddd; } td, th { font-size: 8pt; } td.heading { font-size: 10pt; border-width: 0; } "
    "td.page { text-align: right; }");

QPageLayout pageLayout(QPageLayout::Orientation orientation) {
    const qreal margin = kMarginPixels * kPointsPerPixel;
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(margin, margin, margin, margin), QPageLayout::Point);
}

// The text area of a page at the document's resolution, less the footer.
QSizeF textArea(QPageLayout::Orientation orientation) {
    const QRect paint = pageLayout(orientation).paintRectPixels(kDpi);
    return QSizeF(paint.width(), paint.height() - kFooter);
}

// A line break in a cell's text stays one.
QString escaped(const QString& text) {
    return text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
}

// Draws the pictures of a document at their own size with their top left
// corner on a whole pixel of the page, whatever fraction of a pixel the text
// above them leaves.
class PictureOnPixels : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override {
        const QTextImageFormat image = format.toImageFormat();
        return {image.width(), image.height()};
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int, const QTextFormat& format) override {
        const QImage picture =
            document->resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name())).value<QImage>();
        const QPointF at = painter->worldTransform().map(rect.topLeft());
        painter->save();
        painter->setWorldTransform(QTransform());
        painter->drawImage(QPointF(std::round(at.x()), std::round(at.y())), picture);
        painter->restore();
    }
};

// Where the layout may not put a page break: before which rows each table goes
// on under its heading on a new page, and which sections begin a new page.
struct Breaks {
    std::map<int, std::set<int>> tableRows; // table (in the document's order) -> rows
    std::set<int> sections;
};

// A table of the chapter as laid out: which of the document's tables it is, and
// the first of its rows that QTextTable holds.
struct TablePart {
    int table = 0;
    int firstRow = 0;
};

QString pictureHtml(const QString& name, const QImage& picture) {
    return QStringLiteral("<p align=\"center\"><img src=\"%1\" width=\"%2\" height=\"%3\"></p>")
        .arg(name)
        .arg(picture.width())
        .arg(picture.height());
}

QString tableRowsHtml(const ManualTable& table, int from, int to, bool newPage) {
    // The heading is the table's first header row: it comes again over the rows
    // a page break moves on.
    QString html = newPage ? QStringLiteral("<p style=\"page-break-before: always\"></p>") : QStringLiteral("<p></p>");
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\"><thead>");
    if (!table.heading.isEmpty())
        html += QStringLiteral("<tr><td colspan=\"%1\" class=\"heading\"><b>%2</b></td></tr>")
                    .arg(table.columns.size())
                    .arg(escaped(table.heading));
    html += QStringLiteral("<tr>");
    for (const QString& column : table.columns) html += QStringLiteral("<th>%1</th>").arg(escaped(column));
    html += QStringLiteral("</tr></thead>");
    for (int row = from; row < to; ++row) {
        html += QStringLiteral("<tr>");
        for (const QString& cell : table.rows.at(row)) html += QStringLiteral("<td>%1</td>").arg(escaped(cell));
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

// The chapter's pictures and tables in the order the document shows them.
struct ChapterParts {
    QList<const QImage*> pictures;     // the chapter's own first, if any
    QList<const ManualTable*> tables;
    QList<int> sectionPicture;         // per section: its picture's index, or -1
    QList<int> sectionTable;           // per section: its first table's index, or -1
    QList<bool> sectionHeaded;         // per section: whether it has a heading
};

ChapterParts partsOf(const ManualChapter& chapter) {
    ChapterParts parts;
    if (!chapter.picture.isNull()) parts.pictures.append(&chapter.picture);
    for (const ManualTable& table : chapter.tables) parts.tables.append(&table);
    for (const ManualSection& section : chapter.sections) {
        parts.sectionPicture.append(section.picture.isNull() ? -1 : int(parts.pictures.size()));
        if (!section.picture.isNull()) parts.pictures.append(&section.picture);
        parts.sectionTable.append(section.tables.isEmpty() ? -1 : int(parts.tables.size()));
        parts.sectionHeaded.append(!section.heading.isEmpty());
        for (const ManualTable& table : section.tables) parts.tables.append(&table);
    }
    return parts;
}

QString pictureName(int index) {
    return QStringLiteral("picture%1").arg(index);
}

// The chapter's rich text with the page breaks asked for; parts says which of
// the document's tables each QTextTable is.
QString chapterHtml(const ManualChapter& chapter, const Breaks& breaks, QList<TablePart>& parts) {
    parts.clear();
    int picture = 0;
    int tableIndex = 0;
    const auto tables = [&](const QList<ManualTable>& list) {
        QString html;
        for (const ManualTable& table : list) {
            const std::set<int> rows = breaks.tableRows.count(tableIndex) ? breaks.tableRows.at(tableIndex) : std::set<int>{};
            QList<int> starts{0};
            for (int row : rows)
                if (row > 0 && row < table.rows.size()) starts.append(row);
            for (qsizetype i = 0; i < starts.size(); ++i) {
                const int from = starts[i];
                const int to = i + 1 < starts.size() ? starts[i + 1] : int(table.rows.size());
                html += tableRowsHtml(table, from, to, rows.count(from) > 0);
                parts.append({tableIndex, from});
            }
            ++tableIndex;
        }
        return html;
    };
    QString html = QStringLiteral("<h1>%1</h1>%2").arg(escaped(chapter.title), chapter.introduction);
    if (!chapter.picture.isNull()) html += pictureHtml(pictureName(picture++), chapter.picture);
    html += tables(chapter.tables);
    for (qsizetype i = 0; i < chapter.sections.size(); ++i) {
        const ManualSection& section = chapter.sections[i];
        const QString newPage = breaks.sections.count(int(i)) ? QStringLiteral(" style=\"page-break-before: always\"") : QString();
        if (!section.heading.isEmpty())
            html += QStringLiteral("<h2%1>%2</h2>").arg(newPage, escaped(section.heading));
        else if (!newPage.isEmpty())
            html += QStringLiteral("<p%1></p>").arg(newPage);
        html += section.text;
        if (!section.picture.isNull()) html += pictureHtml(pictureName(picture++), section.picture);
        html += tables(section.tables);
    }
    return html + chapter.closing;
}

std::unique_ptr<QTextDocument> layOut(QPaintDevice* device, QObject* pictures, const QString& html, QSizeF area,
                                      const QList<const QImage*>& images = {}) {
    auto document = std::make_unique<QTextDocument>();
    document->documentLayout()->setPaintDevice(device);
    document->documentLayout()->registerHandler(QTextFormat::ImageObject, pictures);
    document->setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    document->setDefaultStyleSheet(kStyle);
    document->setDocumentMargin(0);
    document->setPageSize(area);
    for (qsizetype i = 0; i < images.size(); ++i)
        document->addResource(QTextDocument::ImageResource, QUrl(pictureName(int(i))), *images[i]);
    document->setHtml(html);
    return document;
}

// The top and bottom of what a table row shows; empty when it shows nothing.
std::optional<std::pair<qreal, qreal>> rowExtent(QTextDocument& document, QTextTable* table, int row) {
    auto* layout = document.documentLayout();
    qreal top = 1e12, bottom = -1e12;
    for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(row, column);
        for (auto it = cell.begin(); !it.atEnd(); ++it) {
            const QTextBlock block = it.currentBlock();
            if (!block.isValid()) continue;
            const QRectF rect = layout->blockBoundingRect(block);
            top = std::min(top, rect.top());
            bottom = std::max(bottom, rect.bottom());
        }
    }
    if (top > bottom) return std::nullopt;
    return std::pair(top, bottom);
}

int pageOf(const QTextDocument& document, qreal y) {
    return int(std::floor(y / document.pageSize().height()));
}

QList<QTextTable*> tablesOf(QTextDocument& document) {
    QList<QTextTable*> tables;
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame)) tables.append(table);
    return tables;
}

// The block that holds the picture so named.
QTextBlock pictureBlock(QTextDocument& document, const QString& name) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat() && it.fragment().charFormat().toImageFormat().name() == name)
                return block;
    return {};
}

// One more break the layout needs: a table's row or heading a page break goes
// through, a section's heading apart from its picture or first row. False when
// none is needed; a break that cannot help (already asked for) fills error.
bool addBreak(QTextDocument& document, const ChapterParts& chapter, const QList<TablePart>& parts, Breaks& breaks,
              QString& error) {
    const QList<QTextTable*> tables = tablesOf(document);
    if (tables.size() != parts.size()) {
        error = QStringLiteral("the layout holds %1 tables, the chapter %2").arg(tables.size()).arg(parts.size());
        return false;
    }
    auto* layout = document.documentLayout();
    for (qsizetype t = 0; t < tables.size(); ++t) {
        QTextTable* table = tables[t];
        const int header = table->format().headerRowCount();
        std::optional<std::pair<qreal, qreal>> heading;
        for (int row = 0; row < header; ++row)
            if (const auto extent = rowExtent(document, table, row))
                heading = heading ? std::pair(heading->first, extent->second) : *extent;
        for (int row = header; row < table->rows(); ++row) {
            const auto extent = rowExtent(document, table, row);
            if (!extent) continue;
            const bool cut = pageOf(document, extent->first) != pageOf(document, extent->second - 0.5);
            // The heading alone at a page's foot, its first row on the next.
            const bool orphan = row == header && heading && pageOf(document, heading->first) != pageOf(document, extent->first);
            if (!cut && !orphan) continue;
            const int tableRow = parts[t].firstRow + row - header;
            std::set<int>& rows = breaks.tableRows[parts[t].table];
            if (rows.count(tableRow)) {
                error = table->cellAt(row, 0).firstCursorPosition().block().text();
                error = QStringLiteral("the row \"%1\" is taller than a page").arg(error);
                return false;
            }
            rows.insert(tableRow);
            return true;
        }
    }
    // Each section's heading on the page of its picture, or of its first row.
    QList<QTextBlock> headings;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (block.blockFormat().headingLevel() == 2) headings.append(block);
    // Only sections with a heading have one to keep with what follows it.
    qsizetype heading = 0;
    for (qsizetype section = 0; section < chapter.sectionPicture.size() && heading < headings.size(); ++section) {
        if (!chapter.sectionHeaded[section]) continue;
        const QRectF top = layout->blockBoundingRect(headings[heading++]);
        qreal bottom = top.bottom();
        if (chapter.sectionPicture[section] >= 0) {
            const QTextBlock block = pictureBlock(document, pictureName(chapter.sectionPicture[section]));
            if (block.isValid()) bottom = layout->blockBoundingRect(block).bottom();
        } else if (chapter.sectionTable[section] >= 0) {
            for (qsizetype t = 0; t < tables.size(); ++t)
                if (parts[t].table == chapter.sectionTable[section]) {
                    const int first = tables[t]->format().headerRowCount();
                    if (const auto extent = first < tables[t]->rows() ? rowExtent(document, tables[t], first) : std::nullopt)
                        bottom = extent->second;
                    break;
                }
        }
        if (pageOf(document, top.top()) == pageOf(document, bottom - 0.5)) continue;
        if (breaks.sections.count(int(section))) {
            error = QStringLiteral("the section \"%1\" does not fit on a page with its picture").arg(headings[heading - 1].text());
            return false;
        }
        breaks.sections.insert(int(section));
        return true;
    }
    return false;
}

struct LaidOut {
    std::unique_ptr<QTextDocument> document;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};

} // namespace

ManualDocument::ManualDocument(QString title, QString introduction)
    : m_title(std::move(title)), m_introduction(std::move(introduction)) {}

void ManualDocument::add(ManualChapter chapter) {
    m_chapters.append(std::move(chapter));
}

bool ManualDocument::write(QByteArray& pdf, QString& error) const {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(m_title);
    writer.setCreator(QStringLiteral("tollan_manual"));
    writer.setResolution(kDpi);
    writer.setPageLayout(pageLayout(QPageLayout::Portrait));
    PictureOnPixels pictures;

    // Each chapter on pages of its own, landscape when a picture is wider than a
    // portrait page; every picture at its own size.
    std::vector<LaidOut> chapters;
    for (const ManualChapter& chapter : m_chapters) {
        const ChapterParts parts = partsOf(chapter);
        LaidOut laid;
        for (const QImage* picture : parts.pictures)
            if (picture->width() > textArea(QPageLayout::Portrait).width()) laid.orientation = QPageLayout::Landscape;
        const QSizeF area = textArea(laid.orientation);
        for (const QImage* picture : parts.pictures)
            if (picture->width() > area.width() || picture->height() > area.height()) {
                error = QStringLiteral("a picture of \"%1\" (%2 x %3) is larger than a page")
                            .arg(chapter.title)
                            .arg(picture->width())
                            .arg(picture->height());
                return false;
            }
        Breaks breaks;
        QList<TablePart> tables;
        for (;;) {
            laid.document = layOut(&writer, &pictures, chapterHtml(chapter, breaks, tables), area, parts.pictures);
            QString why;
            if (addBreak(*laid.document, parts, tables, breaks, why)) continue;
            if (!why.isEmpty()) {
                error = QStringLiteral("\"%1\": %2").arg(chapter.title, why);
                return false;
            }
            break;
        }
        // The introduction and the picture it speaks of on the chapter's first page.
        if (!chapter.picture.isNull()) {
            const QTextBlock block = pictureBlock(*laid.document, pictureName(0));
            if (!block.isValid() || pageOf(*laid.document, laid.document->documentLayout()->blockBoundingRect(block).bottom() - 0.5) != 0) {
                error = QStringLiteral("the introduction of \"%1\" leaves its picture (%2 x %3) no room on its first page")
                            .arg(chapter.title)
                            .arg(chapter.picture.width())
                            .arg(chapter.picture.height());
                return false;
            }
        }
        chapters.push_back(std::move(laid));
    }

    // The title page with the contents; their page numbers depend on its
    // length, which the numbers' width does not change. A group's heading
    // stays on the page of its first chapter.
    auto front = [&](const QList<int>& firstPages) {
        QString html = QStringLiteral("<h1>%1</h1>%2<h2>Contents</h2><table width=\"100%\" cellspacing=\"0\" cellpadding=\"1\">")
                           .arg(escaped(m_title), m_introduction);
        QString group;
        for (qsizetype i = 0; i < m_chapters.size(); ++i) {
            if (m_chapters[i].group != group) {
                group = m_chapters[i].group;
                html += QStringLiteral("<tr><td><b>%1</b></td><td></td></tr>").arg(escaped(group));
            }
            html += QStringLiteral("<tr><td>&nbsp;&nbsp;&nbsp;%1</td><td class=\"page\" align=\"right\">%2</td></tr>")
                        .arg(escaped(m_chapters[i].title))
                        .arg(firstPages.value(i, 999));
        }
        auto document = layOut(&writer, &pictures, html + QStringLiteral("</table>"), textArea(QPageLayout::Portrait));
        const QList<QTextTable*> tables = tablesOf(*document);
        if (tables.isEmpty()) return document;
        QTextTable* table = tables.first();
        for (int row = 0; row + 1 < table->rows(); ++row) {
            const QTextTableCell page = table->cellAt(row, 1);
            // A group's row: nothing in its page column.
            if (!page.firstCursorPosition().block().text().isEmpty()) continue;
            const auto heading = rowExtent(*document, table, row);
            const auto first = rowExtent(*document, table, row + 1);
            if (!heading || !first || pageOf(*document, heading->first) == pageOf(*document, first->first)) continue;
            QTextBlockFormat breakBefore;
            breakBefore.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            for (int column = 0; column < table->columns(); ++column) {
                QTextCursor cell = table->cellAt(row, column).firstCursorPosition();
                cell.mergeBlockFormat(breakBefore);
            }
        }
        return document;
    };
    std::unique_ptr<QTextDocument> contents = front({});
    QList<int> firstPages;
    int next = contents->pageCount() + 1;
    for (const LaidOut& laid : chapters) {
        firstPages.append(next);
        next += laid.document->pageCount();
    }
    const int frontPages = contents->pageCount();
    contents = front(firstPages);
    if (contents->pageCount() != frontPages) {
        error = QStringLiteral("the contents changed their length with their page numbers");
        return false;
    }

    // Each chapter's line of the contents leads to its first page.
    QList<ManualLink> links;
    if (const QList<QTextTable*> tables = tablesOf(*contents); !tables.isEmpty()) {
        const QRectF page = pageLayout(QPageLayout::Portrait).fullRectPoints();
        qsizetype chapter = 0;
        for (int row = 0; row < tables.first()->rows() && chapter < m_chapters.size(); ++row) {
            if (tables.first()->cellAt(row, 1).firstCursorPosition().block().text().isEmpty()) continue;
            const auto extent = rowExtent(*contents, tables.first(), row);
            if (!extent) continue;
            const int on = pageOf(*contents, extent->first);
            const qreal top = extent->first - on * contents->pageSize().height() + kMarginPixels;
            const qreal bottom = extent->second - on * contents->pageSize().height() + kMarginPixels;
            const qreal left = kMarginPixels;
            const qreal right = kMarginPixels + contents->pageSize().width();
            links.append({on,
                          QRectF(left * kPointsPerPixel, page.height() - bottom * kPointsPerPixel,
                                 (right - left) * kPointsPerPixel, (bottom - top) * kPointsPerPixel),
                          firstPages[chapter] - 1});
            ++chapter;
        }
    }

    QPainter painter;
    if (!painter.begin(&writer)) {
        error = QStringLiteral("the PDF writer does not paint");
        return false;
    }
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.setRenderHint(QPainter::Antialiasing);
    int pageNumber = 1;
    auto paintPages = [&](QTextDocument& document, QPageLayout::Orientation orientation) {
        const QSizeF page = document.pageSize();
        for (int index = 0; index < document.pageCount(); ++index) {
            if (pageNumber > 1) {
                writer.setPageLayout(pageLayout(orientation));
                writer.newPage();
            }
            painter.save();
            painter.setClipRect(QRectF(QPointF(0, 0), page));
            painter.translate(0, -index * page.height());
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = QRectF(0, index * page.height(), page.width(), page.height());
            context.palette.setColor(QPalette::Text, Qt::black);
            document.documentLayout()->draw(&painter, context);
            painter.restore();
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
            painter.drawText(QRectF(0, page.height(), page.width(), kFooter), Qt::AlignHCenter | Qt::AlignBottom,
                             QString::number(pageNumber));
            ++pageNumber;
        }
    };
    paintPages(*contents, QPageLayout::Portrait);
    for (const LaidOut& laid : chapters) paintPages(*laid.document, laid.orientation);
    painter.end();
    buffer.close();

    // Bookmarks: a group over its chapters.
    QList<ManualOutlineEntry> outline{{QStringLiteral("Contents"), 0, {}}};
    for (qsizetype i = 0; i < m_chapters.size(); ++i) {
        ManualOutlineEntry chapter{m_chapters[i].title, firstPages[i] - 1, {}};
        if (outline.last().title != m_chapters[i].group || outline.size() == 1)
            outline.append({m_chapters[i].group, chapter.page, {}});
        outline.last().children.append(chapter);
    }
    return manualAddOutline(buffer.data(), outline, links, pdf, error);
}

#include "ManualDocument.moc"
