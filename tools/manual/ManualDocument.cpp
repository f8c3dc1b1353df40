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
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The document is laid out and painted at 96 dpi: a picture's pixel is a pixel
// on a screen at 100 %.
constexpr int kDpi = 96;
constexpr qreal kMarginMm = 12;
// Below the text of each page: its number.
constexpr qreal kFooter = 24;
// Room kept between a picture and what is above it, and for rounding.
constexpr qreal kPictureSpacing = 24;

const QString kStyle = QStringLiteral(
    "h1 { font-size: 16pt; } h2 { font-size: 12pt; } h3 { font-size: 10pt; } "
    "th { background-color: #dddddd; } td, th { font-size: 8pt; } td.heading { font-size: 10pt; border-width: 0; } "
    "td.page { text-align: right; }");

QPageLayout pageLayout(QPageLayout::Orientation orientation) {
    return QPageLayout(QPageSize(QPageSize::A4), orientation,
                       QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
}

// The text area of a page at the document's resolution, less the footer.
QSizeF textArea(QPageLayout::Orientation orientation) {
    const QRect paint = pageLayout(orientation).paintRectPixels(kDpi);
    return QSizeF(paint.width(), paint.height() - kFooter);
}

QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

QString tableHtml(const ManualTable& table) {
    // The heading is the table's first header row: it never stands at a page's
    // foot without its rows, and it comes again over the rows a page break moves on.
    QString html = QStringLiteral("<p></p><table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\"><thead>");
    if (!table.heading.isEmpty())
        html += QStringLiteral("<tr><td colspan=\"%1\" class=\"heading\"><b>%2</b></td></tr>")
                    .arg(table.columns.size())
                    .arg(escaped(table.heading));
    html += QStringLiteral("<tr>");
    for (const QString& column : table.columns) html += QStringLiteral("<th>%1</th>").arg(escaped(column));
    html += QStringLiteral("</tr></thead>");
    for (const QStringList& row : table.rows) {
        html += QStringLiteral("<tr>");
        for (const QString& cell : row) html += QStringLiteral("<td>%1</td>").arg(escaped(cell));
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

// The scale at which a picture fits a page's text area below what takes `above` of its height.
double fittingScale(const QImage& picture, QSizeF area, qreal above) {
    return std::min({1.0, area.width() / picture.width(), (area.height() - above - kPictureSpacing) / picture.height()});
}

struct LaidOut {
    std::unique_ptr<QTextDocument> document;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};

std::unique_ptr<QTextDocument> layOut(QPaintDevice* device, const QString& html, QSizeF area,
                                      const QImage& picture = {}) {
    auto document = std::make_unique<QTextDocument>();
    document->documentLayout()->setPaintDevice(device);
    document->setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    document->setDefaultStyleSheet(kStyle);
    document->setDocumentMargin(0);
    document->setPageSize(area);
    if (!picture.isNull()) document->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("picture")), picture);
    document->setHtml(html);
    return document;
}

// A table row a page break goes through.
struct SplitRow {
    QTextTable* table = nullptr;
    int row = -1;
};

SplitRow splitRow(QTextDocument& document) {
    const qreal pageHeight = document.pageSize().height();
    auto* layout = document.documentLayout();
    QList<QTextFrame*> frames{document.rootFrame()};
    while (!frames.isEmpty()) {
        QTextFrame* frame = frames.takeFirst();
        frames += frame->childFrames();
        auto* table = qobject_cast<QTextTable*>(frame);
        if (table == nullptr) continue;
        for (int row = 0; row < table->rows(); ++row) {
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
            if (top > bottom) continue;
            if (std::floor(top / pageHeight) != std::floor((bottom - 0.5) / pageHeight)) return {table, row};
        }
    }
    return {};
}

// Moves each row a page break would split to the next page whole; false with
// the row's first cell in error when one cannot be kept whole (taller than a page).
bool keepRowsWhole(QTextDocument& document, QString& error) {
    QList<std::pair<QTextTable*, int>> moved;
    for (SplitRow split = splitRow(document); split.table != nullptr; split = splitRow(document)) {
        error = split.table->cellAt(split.row, 0).firstCursorPosition().block().text();
        if (moved.contains(std::pair(split.table, split.row))) return false;
        moved.append({split.table, split.row});
        QTextBlockFormat breakBefore;
        breakBefore.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        for (int column = 0; column < split.table->columns(); ++column) {
            QTextCursor cell = split.table->cellAt(split.row, column).firstCursorPosition();
            cell.mergeBlockFormat(breakBefore);
        }
    }
    error.clear();
    return true;
}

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

    // Each chapter on pages of its own, landscape when a portrait page would
    // shrink its picture below legibility.
    std::vector<LaidOut> chapters;
    for (const ManualChapter& chapter : m_chapters) {
        LaidOut laid;
        const QString head = QStringLiteral("<h1>%1</h1>%2").arg(escaped(chapter.title), chapter.introduction);
        QString html = head;
        if (!chapter.picture.isNull()) {
            // On a page of its own if need be: landscape when portrait would shrink it too far.
            double scale = fittingScale(chapter.picture, textArea(QPageLayout::Portrait), 0);
            if (scale < kSmallestPictureScale) {
                laid.orientation = QPageLayout::Landscape;
                scale = fittingScale(chapter.picture, textArea(QPageLayout::Landscape), 0);
            }
            if (scale < kSmallestPictureScale) {
                error = QStringLiteral("the picture of \"%1\" (%2 x %3) fits no page at a legible scale")
                            .arg(chapter.title)
                            .arg(chapter.picture.width())
                            .arg(chapter.picture.height());
                return false;
            }
            // Below the title and introduction when it fits there legibly, else on the next page.
            const qreal above = layOut(&writer, head, textArea(laid.orientation))->documentLayout()->documentSize().height();
            const double below = fittingScale(chapter.picture, textArea(laid.orientation), above + kPictureSpacing);
            const bool together = below >= kSmallestPictureScale;
            html += QStringLiteral("<p align=\"center\"%1><img src=\"picture\" width=\"%2\" height=\"%3\"></p>")
                        .arg(together ? QString() : QStringLiteral(" style=\"page-break-before: always\""))
                        .arg(int(chapter.picture.width() * (together ? below : scale)))
                        .arg(int(chapter.picture.height() * (together ? below : scale)));
        }
        for (const ManualTable& table : chapter.tables) html += tableHtml(table);
        html += chapter.closing;
        laid.document = layOut(&writer, html, textArea(laid.orientation), chapter.picture);
        if (QString row; !keepRowsWhole(*laid.document, row)) {
            error = QStringLiteral("the row \"%1\" in \"%2\" is taller than a page").arg(row, chapter.title);
            return false;
        }
        chapters.push_back(std::move(laid));
    }

    // The title page with the contents; their page numbers depend on its
    // length, which the numbers' width does not change.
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
        return layOut(&writer, html + QStringLiteral("</table>"), textArea(QPageLayout::Portrait));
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
    return manualAddOutline(buffer.data(), outline, pdf, error);
}
