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
// What a page's painting leaves out at its top and bottom edge: a line that
// begins or ends on the edge belongs to the page it lies on.
constexpr qreal kEdge = 0.5;

const QString kStyle = QStringLiteral(
    "h1 { font-size: 16pt; } h2 { font-size: 12pt; margin-top: 16px; } h3 { font-size: 10pt; margin-top: 12px; } "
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
// on under its heading on a new page, and which headings (h2 and h3, counted in
// the chapter's order) begin a new page.
struct Breaks {
    std::map<int, std::set<int>> tableRows; // table (in the document's order) -> rows
    std::set<int> headings;
};

// A table part of a page holds at least this many rows: a table longer than a
// page leaves no one or two of them alone on a page.
constexpr int kLeastRows = 3;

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
    // A line of its own after a table: without it the layout does not move
    // a heading that follows the table off a page's foot.
    return html + QStringLiteral("</table><p style=\"margin-top: 0px; margin-bottom: 0px; font-size: 1pt\">&nbsp;</p>");
}

// A table printed before: a line that says where.
QString pointerHtml(const ManualTable& table) {
    return QStringLiteral("<p>The table \u201C%1\u201D is the same as in the chapter \u201C%2\u201D.</p>")
        .arg(escaped(table.heading), escaped(table.sameAs));
}

// The chapter's pictures and tables in the order the document shows them, and
// what each heading is kept with.
struct ChapterParts {
    QList<const QImage*> pictures;     // the chapter's own first, if any
    QList<int> headingPicture;         // per heading: the picture it is kept with, or -1 for what follows it
    QList<int> headingTable;           // per heading: the table whose first row it is kept with where it can be, or -1
};

ChapterParts partsOf(const ManualChapter& chapter) {
    ChapterParts parts;
    if (!chapter.picture.isNull()) parts.pictures.append(&chapter.picture);
    int tables = int(chapter.tables.size());
    const auto none = [&] {
        parts.headingPicture.append(-1);
        parts.headingTable.append(-1);
    };
    if (!chapter.list.heading.isEmpty()) none();
    for (const ManualSection& section : chapter.sections) {
        if (!section.heading.isEmpty()) {
            parts.headingPicture.append(section.picture.isNull() ? -1 : int(parts.pictures.size()));
            const bool printed = !section.tables.isEmpty() && section.tables.first().sameAs.isEmpty();
            parts.headingTable.append(!section.picture.isNull() && printed ? tables : -1);
        }
        if (!section.picture.isNull()) parts.pictures.append(&section.picture);
        tables += int(section.tables.size());
        if (!section.list.heading.isEmpty()) none();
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
    int heading = 0;
    const auto tables = [&](const QList<ManualTable>& list) {
        QString html;
        for (const ManualTable& table : list) {
            if (!table.sameAs.isEmpty()) {
                html += pointerHtml(table);
                ++tableIndex;
                continue;
            }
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
    const auto newPage = [&] {
        return breaks.headings.count(heading++) ? QStringLiteral(" style=\"page-break-before: always\"") : QString();
    };
    const auto list = [&](const ManualList& lines) {
        if (lines.heading.isEmpty()) return QString();
        QString html = QStringLiteral("<h3%1>%2</h3><ul>").arg(newPage(), escaped(lines.heading));
        for (const QString& item : lines.items) html += QStringLiteral("<li>%1</li>").arg(escaped(item));
        return html + QStringLiteral("</ul>");
    };
    QString html = QStringLiteral("<h1>%1</h1>%2").arg(escaped(chapter.title), chapter.introduction);
    if (!chapter.picture.isNull()) html += pictureHtml(pictureName(picture++), chapter.picture);
    html += tables(chapter.tables);
    html += list(chapter.list);
    for (const ManualSection& section : chapter.sections) {
        if (!section.heading.isEmpty())
            html += QStringLiteral("<h2%1>%2</h2>").arg(newPage(), escaped(section.heading));
        html += section.text;
        if (!section.picture.isNull()) html += pictureHtml(pictureName(picture++), section.picture);
        html += tables(section.tables);
        html += list(section.list);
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

// Where what follows a heading first shows: the bottom of the next block's
// first line, or of the first row of the table that follows.
std::optional<qreal> followingBottom(QTextDocument& document, const QTextBlock& heading) {
    auto* layout = document.documentLayout();
    for (QTextBlock block = heading.next(); block.isValid(); block = block.next()) {
        if (QTextTable* table = QTextCursor(block).currentTable()) {
            const int first = table->format().headerRowCount();
            if (first >= table->rows()) return std::nullopt;
            const auto extent = rowExtent(document, table, first);
            return extent ? std::optional<qreal>(extent->second) : std::nullopt;
        }
        if (block.text().isEmpty()) continue;
        const QRectF rect = layout->blockBoundingRect(block);
        const QTextLayout* lines = block.layout();
        if (lines == nullptr || lines->lineCount() == 0) return rect.bottom();
        const QTextLine line = lines->lineAt(0);
        return rect.top() + line.y() + line.height();
    }
    return std::nullopt;
}

// One more break the layout needs: a table's row or heading a page break goes
// through, one or two rows of a table alone on a page, a heading apart from
// its picture or from what follows it. False when none is needed; a break that
// cannot help (already asked for) fills error.
bool addBreak(QTextDocument& document, const ChapterParts& chapter, const QList<TablePart>& parts, Breaks& breaks,
              QString& error) {
    const QList<QTextTable*> tables = tablesOf(document);
    if (tables.size() != parts.size()) {
        error = QStringLiteral("the layout holds %1 tables, the chapter %2").arg(tables.size()).arg(parts.size());
        return false;
    }
    auto* layout = document.documentLayout();
    // Per table of the chapter: each of its rows with the page it is on.
    std::map<int, std::vector<std::pair<int, int>>> rowPages;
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
            const int tableRow = parts[t].firstRow + row - header;
            rowPages[parts[t].table].push_back({tableRow, pageOf(document, extent->first)});
            const bool cut = pageOf(document, extent->first) != pageOf(document, extent->second - 0.5);
            // The heading alone at a page's foot, its first row on the next.
            const bool orphan = row == header && heading && pageOf(document, heading->first) != pageOf(document, extent->first);
            if (!cut && !orphan) continue;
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
    // No one or two rows of a table alone on a page: a short first part takes
    // the whole table on to the next page, a short last part takes rows from
    // the part before it (or the whole table, when that leaves too few there).
    for (const auto& [table, rows] : rowPages) {
        struct Part {
            int first;
            int count;
        };
        std::vector<Part> pageParts;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i == 0 || rows[i].second != rows[i - 1].second)
                pageParts.push_back({rows[i].first, 1});
            else
                ++pageParts.back().count;
        }
        if (pageParts.size() < 2) continue;
        std::set<int>& breaksOf = breaks.tableRows[table];
        const Part& first = pageParts.front();
        const Part& last = pageParts.back();
        // The whole table moves on: the breaks its rows needed where it began
        // belong to that place, and are found again where it goes.
        const auto startAnew = [&] {
            breaksOf.clear();
            breaksOf.insert(0);
        };
        if (first.count < kLeastRows && !breaksOf.count(0)) {
            startAnew();
            return true;
        }
        if (last.count >= kLeastRows) continue;
        const int move = kLeastRows - last.count;
        const Part& before = pageParts[pageParts.size() - 2];
        if (before.count - move >= kLeastRows) {
            breaksOf.erase(last.first);
            breaksOf.insert(last.first - move);
            return true;
        }
        if (pageParts.size() == 2 && !breaksOf.count(0)) {
            startAnew();
            return true;
        }
    }
    // Each heading on the page of its picture, or of what follows it.
    int heading = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level != 2 && level != 3) continue;
        const int index = heading++;
        // The heading's text: its margin above may end a page before it.
        QRectF top = layout->blockBoundingRect(block);
        if (const QTextLayout* lines = block.layout(); lines != nullptr && lines->lineCount() > 0)
            top = QRectF(top.left(), top.top() + lines->lineAt(0).y(), top.width(), lines->lineAt(0).height());
        std::optional<qreal> bottom;
        // Where it can be, a section's picture has the first row of its table on its page too.
        std::optional<qreal> tableBottom;
        if (index < chapter.headingPicture.size() && chapter.headingPicture[index] >= 0) {
            const QTextBlock picture = pictureBlock(document, pictureName(chapter.headingPicture[index]));
            if (picture.isValid()) bottom = layout->blockBoundingRect(picture).bottom();
            for (qsizetype t = 0; t < tables.size(); ++t)
                if (parts[t].table == chapter.headingTable[index] && parts[t].firstRow == 0) {
                    const int first = tables[t]->format().headerRowCount();
                    if (first < tables[t]->rows())
                        if (const auto extent = rowExtent(document, tables[t], first)) tableBottom = extent->second;
                }
        } else {
            bottom = followingBottom(document, block);
        }
        const qreal end = std::max(top.bottom(), bottom.value_or(top.bottom()));
        const qreal withTable = std::max(end, tableBottom.value_or(end));
        const bool together = pageOf(document, top.top()) == pageOf(document, withTable - 0.5);
        if (together || (breaks.headings.count(index) && pageOf(document, top.top()) == pageOf(document, end - 0.5))) continue;
        if (breaks.headings.count(index)) {
            error = QStringLiteral("the heading \"%1\" does not fit on a page with what follows it").arg(block.text());
            return false;
        }
        breaks.headings.insert(index);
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
            // Only what lies on this page: the layout also draws a line that
            // begins on the next page's top edge, clipped away on paper but in
            // the PDF's text, where a search or a copy finds it on this page.
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = QRectF(0, index * page.height() + kEdge, page.width(), page.height() - 2 * kEdge);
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
