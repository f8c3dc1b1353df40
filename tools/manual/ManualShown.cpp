/*
 * Finds the texts a widget shows by rendering it into a paint device that draws nothing and notes
 * each text with its font, colour and place. shownTexts starts the rendering; RecordingEngine
 * receives the paint calls and appends to one shared list in painting order, removing texts that a
 * later picture hides. Pictures are recognised by size and pixels through ShownPictures, whose
 * manifest entries supply the labels drawn into them. ShownPictures::read has to run before that,
 * and its caches carry over from one widget to the next.
 */
#include "tools/manual/ManualShown.h"

#include "tools/manifest/ImageLabels.h"
#include "widgets/ErasePixmap.h"
#include "widgets/Express.h"

#include <QHashFunctions>
#include <QDirIterator>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QJsonArray>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTextItem>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// Pictures told apart by their pixels: a fast hash, then the pixels themselves.
quint64 pixelHash(const QImage& pixels)
{
    // Width and height start the hash, so pictures with the same bytes but another shape differ.
    // Equal hashes are still no proof of equality; entryOf compares the pixels afterwards.
    quint64 hash = quint64(pixels.width()) << 32 | quint32(pixels.height());
    // Takes four bytes a pixel and leaves out any padding at a row's end, so the image must be in
    // a 32-bit format. The row number is the seed, which makes the order of rows count.
    for (int y = 0; y < pixels.height(); ++y)
        hash = hash * 1099511628211ULL ^ qHashBits(pixels.constScanLine(y), size_t(pixels.width()) * 4, size_t(y));
    return hash;
}

// Packs a size into one key: 40 x 20 becomes 40 * 2^32 + 20. The cast to quint32 keeps a negative
// height from spilling into the width's half.
quint64 sizeKey(int width, int height)
{
    return (quint64(quint32(width)) << 32) | quint32(height);
}

QRect inkOf(const QFont& font, const QPointF& baseline, const QString& text)
{
    // The tight rectangle is relative to the baseline's start, hence the shift. Rounding goes
    // outwards so that no part of a letter is lost: 10.7 to 20.2 becomes 10 to 21.
    return QFontMetricsF(font).tightBoundingRect(text).translated(baseline).toAlignedRect();
}

} // namespace

QRect shownInk(const QFont& font, const QRect& rect, int flags, const QString& text)
{
    // The line where drawText puts it, and the letters on its baseline.
    const QFontMetrics metrics(font);
    // Applies the alignment to get the line's box. With a font of height 14 and ascent 11, centred
    // vertically in a rectangle 20 high, the line starts at 3 and its baseline lies at 14.
    const QRect line = metrics.boundingRect(rect, flags | Qt::TextSingleLine, text);
    return inkOf(font, QPointF(line.left(), line.top() + metrics.ascent()), text);
}

namespace {

// A paint device that draws nothing and keeps what is written on it: the
// texts painted and the labels of the add-ons' pictures painted at their own
// size, in its coordinates.
class TextRecorder;

// Gets the calls of a QPainter working on a TextRecorder. The painter reports its state through
// updateState before it draws, so the members hold what applies to the next call. The list and the
// pictures belong to the caller and must outlive the engine.
class RecordingEngine : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating missing ones, so calls arrive as they
    // were made.
    RecordingEngine(ShownPictures& pictures, QList<ShownText>& out, QList<QPointer<CExpress>> elements)
        : QPaintEngine(QPaintEngine::AllFeatures), m_pictures(pictures), m_out(out), m_elements(std::move(elements))
    {
    }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override
    {
        // Takes over just what changed; the rest stays as an earlier call left it.
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
        if (state.state() & QPaintEngine::DirtyPen)
            m_pen = state.pen();
        if (state.state() & QPaintEngine::DirtyHints)
            m_antialiased = state.renderHints().testFlag(QPainter::TextAntialiasing);
    }

    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        // Turned or scaled texts are left out: the ink is measured with the unscaled font and can
        // merely be shifted.
        if (m_transform.type() > QTransform::TxTranslate)
            return;
        ShownText text;
        text.text = item.text();
        text.font = item.font();
        text.colour = m_pen.color();
        // From the painter's coordinates to the device's, in which the whole list is kept.
        text.baseline = m_transform.map(at);
        text.antialiased = m_antialiased;
        text.ink = inkOf(text.font, text.baseline, text.text);
        if (!text.text.trimmed().isEmpty())
            m_out.append(text);
    }

    void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override;

    void drawImage(const QRectF& target, const QImage& image, const QRectF& source, Qt::ImageConversionFlags) override
    {
        // Hiding comes before adding, or the picture would remove its own labels, which lie inside
        // it.
        cover(target, [&] { return image; }, image.hasAlphaChannel(), source);
        // Images get odd keys and pixmaps even ones, so the two kinds can't meet in the cache:
        // cache key 5 becomes 11 for an image and 10 for a pixmap.
        labels(target, image.size(), [&] { return image; }, image.cacheKey() * 2 + 1, source);
    }

    // Tiled pixmaps, polygons and paths neither add a text nor hide one.
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}

private:
    // What a picture drawn over texts hides: those whose letters it covers
    // with pixels that let nothing through.
    void cover(const QRectF& target, const std::function<QImage()>& image, bool alpha, const QRectF& source)
    {
        // Unscaled drawing is needed so that one pixel of the device matches one pixel of the
        // picture.
        if (m_transform.type() > QTransform::TxTranslate || target.size() != source.size()) return;
        const QRect over = m_transform.mapRect(target).toAlignedRect();
        // Filled at the first text that needs it, so a picture that lies over no text is never
        // converted.
        QImage pixels;
        m_out.removeIf([&](const ShownText& text) {
            // A text that is covered in part stays in the list.
            if (!over.contains(text.ink)) return false;
            if (!alpha) return true;
            if (pixels.isNull()) pixels = image().convertToFormat(QImage::Format_ARGB32);
            // Leads from the device back to the picture. With the target at (50, 30) and the
            // source starting at (10, 0), origin is (40, 30), and device x 55 reads picture x 15.
            const QPoint origin = over.topLeft() - source.toAlignedRect().topLeft();
            // One pixel in the ink's rectangle that isn't fully opaque is enough to keep the text.
            // QRect's bottom and right are inclusive, hence <=.
            for (int y = text.ink.top(); y <= text.ink.bottom(); ++y)
                for (int x = text.ink.left(); x <= text.ink.right(); ++x)
                    if (qAlpha(pixels.pixel(x - origin.x(), y - origin.y())) != 255) return false;
            return true;
        });
    }

    // The labels of the cells of a known picture drawn at its own size.
    void labels(const QRectF& target, const QSize& size, const std::function<QImage()>& image, qint64 key, const QRectF& source)
    {
        if (m_transform.type() > QTransform::TxTranslate || target.size() != source.size())
            return;
        ShownPictures::Known known;
        const ImageManifestEntry* entry = m_pictures.entryOf(size, image, key, &known);
        // Also guards the divisions below against zero.
        if (entry == nullptr || entry->frames < 1 || entry->categories < 1)
            return;
        const QString& path = known.path;
        // Categories are the columns and frames the rows: a 120 x 60 picture with 3 categories and
        // 2 frames has cells of 40 x 30.
        const int cellWidth = entry->width / entry->categories;
        const int cellHeight = entry->height / entry->frames;
        // A cell drawn alone stands for that part of its picture.
        const QRect drawn = source.toAlignedRect().translated(known.cell.topLeft());
        // Leads from the whole picture's coordinates to the device's. The cell at (40, 30) drawn
        // alone at (200, 100) gives (160, 70), so a label at (45, 35) lands at (205, 105).
        const QPointF offset = m_transform.map(target.topLeft()) - QPointF(drawn.topLeft());
        for (int column = 0; column < entry->categories; ++column) {
            for (int frame = 0; frame < entry->frames; ++frame) {
                const QRect cell(column * cellWidth, frame * cellHeight, cellWidth, cellHeight);
                if (!drawn.intersects(cell))
                    continue;
                for (const ImageLabel& label : imageLabels(*entry, cell, frame, column)) {
                    ShownText text;
                    text.text = label.text;
                    text.font = label.font;
                    text.colour = label.colour;
                    text.inRect = true;
                    text.rect = label.rect;
                    text.flags = label.flags;
                    // Measured in the picture's coordinates, as it is compared with the drawn part
                    // before the move.
                    text.ink = shownInk(label.font, label.rect, label.flags, label.text);
                    // Only what the drawn part of the picture holds whole.
                    if (!drawn.contains(text.ink))
                        continue;
                    text.kind = QStringLiteral("label");
                    text.picture = QStringLiteral(":/img/") + path;
                    // Stays unshifted when the text is moved; inFile needs it to find the way
                    // back.
                    text.inPicture = label.rect;
                    const QPoint by(int(std::lround(offset.x())), int(std::lround(offset.y())));
                    m_out.append(text.moved(by));
                }
            }
        }
    }

    ShownPictures& m_pictures;
    QList<ShownText>& m_out;
    // QPointer turns null when its element is deleted, so the list can't leave a dangling pointer.
    QList<QPointer<CExpress>> m_elements;
    QTransform m_transform;
    QPen m_pen;
    bool m_antialiased = true;
};

class TextRecorder : public QPaintDevice {
public:
    TextRecorder(const QSize& size, ShownPictures& pictures, QList<ShownText>& out, QList<QPointer<CExpress>> elements)
        : m_size(size), m_engine(pictures, out, std::move(elements))
    {
    }
    ~TextRecorder() override = default;

    // The function is const in QPaintDevice but has to give out a changeable engine.
    QPaintEngine* paintEngine() const override { return const_cast<RecordingEngine*>(&m_engine); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // 96 pixels are an inch, 25.4 mm, so 960 pixels are 254 mm. Integer division drops the
            // fraction: 96 pixels give 25.
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return 1 << 24;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            // A fixed resolution, so a font sized in points measures the same whatever the screen.
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    RecordingEngine m_engine;
};

// Tries three explanations in turn: the buffer of an element, a cached picture that can be painted
// again, and a known picture. Either of the first two ends the search, so a text isn't recorded
// twice.
void RecordingEngine::drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source)
{
    cover(target, [&] { return pixmap.toImage(); }, pixmap.hasAlphaChannel(), source);
    // A drawn element paints its text into a picture of its own first.
    for (const QPointer<CExpress>& element : m_elements) {
        // A buffer marked dirty isn't matched with its element's present text. Equal cache keys
        // mean the very same pixmap, without comparing pixels.
        if (element.isNull() || element->bufferDirty() || element->doubleBuffer().cacheKey() != pixmap.cacheKey())
            continue;
        // One without words of its own shows its picture: its labels, if it is one of the add-ons'.
        if (element->displayText().trimmed().isEmpty() || !element->foregroundColor().isValid()) break;
        // The rectangle below is the element's full size set at the target's corner, which fits
        // only if the drawing starts at the buffer's own corner.
        if (m_transform.type() <= QTransform::TxTranslate && source.topLeft() == QPointF(0, 0)) {
            ShownText text;
            text.text = element->displayText();
            text.font = element->font();
            text.colour = element->foregroundColor();
            text.inRect = true;
            text.rect = QRect(m_transform.map(target.topLeft()).toPoint(), element->geometry().size());
            text.flags = int(element->alignment());
            text.antialiased = false;
            text.ink = shownInk(text.font, text.rect, text.flags, text.text);
            m_out.append(text);
        }
        return;
    }
    // A widget's cached picture: drawn again here, what it shows is seen.
    if (m_transform.type() <= QTransform::TxTranslate && target.size() == source.size()) {
        // A list of its own, since these texts are in the pixmap's coordinates and have yet to be
        // cut to the part drawn.
        QList<ShownText> inside;
        TextRecorder again(pixmap.size(), m_pictures, inside, {});
        bool drawn = false;
        {
            // The inner block ends the painter before its results are read and before its device
            // goes away.
            QPainter painter(&again);
            drawn = NS_Widgets_tollan::drawErasePictureAgain(pixmap.cacheKey(), painter);
        }
        if (drawn) {
            // With the target at (60, 40) and the source starting at (10, 0), the shift is (50,
            // 40): a text at (15, 5) in the picture is at (65, 45) on the widget.
            const QPointF offset = m_transform.map(target.topLeft()) - source.topLeft();
            const QPoint by(int(std::lround(offset.x())), int(std::lround(offset.y())));
            const QRect shown = source.toAlignedRect();
            // A text that the drawn part cuts through is left out.
            for (const ShownText& text : std::as_const(inside))
                if (shown.contains(text.ink)) m_out.append(text.moved(by));
            return;
        }
    }
    labels(target, pixmap.size(), [&] { return pixmap.toImage(); }, pixmap.cacheKey() * 2, source);
}


} // namespace

// Shifts both forms of position together with the ink, so it works whichever form the text uses.
// inPicture stays, as it belongs to the picture and not to the widget.
ShownText ShownText::moved(const QPoint& by) const
{
    ShownText text = *this;
    text.baseline += by;
    text.rect.translate(by);
    text.ink.translate(by);
    return text;
}

ShownText ShownText::inFile(const QString& path) const
{
    ShownText text = *this;
    // Undoes the shift onto the widget: a label at (205, 105) whose place in the picture is (45,
    // 35) moves by (-160, -70), its ink with it. A text without such a place keeps its
    // coordinates.
    if (inRect && !inPicture.isNull()) text = moved(inPicture.topLeft() - rect.topLeft());
    text.file = path;
    return text;
}

QJsonObject shownFontJson(const QFont& font)
{
    // A name the editor maps to a font of the system is given as the font it maps to.
    const QString family = QFontDatabase::hasFamily(font.family()) ? font.family() : QFontInfo(font).family();
    QJsonObject json{{QStringLiteral("family"), family},
                     {QStringLiteral("weight"), font.weight()},
                     {QStringLiteral("italic"), font.italic()},
                     {QStringLiteral("stretch"), font.stretch()},
                     {QStringLiteral("hinting"), int(font.hintingPreference())},
                     {QStringLiteral("strategy"), int(font.styleStrategy())}};
    // Spacing given as a percentage isn't written, nor is a spacing of zero.
    if (font.letterSpacingType() == QFont::AbsoluteSpacing && font.letterSpacing() != 0)
        json.insert(QStringLiteral("letterSpacing"), font.letterSpacing());
    // pixelSize() is -1 for a font set in points, so exactly one of the two sizes is written.
    if (font.pixelSize() > 0)
        json.insert(QStringLiteral("pixelSize"), font.pixelSize());
    else
        json.insert(QStringLiteral("pointSize"), font.pointSizeF());
    return json;
}

// Several members are written only when they differ from their default, so a reader must take a
// missing "antialiased" as true and a missing "option" as false. The name of the colour carries no
// alpha.
QJsonObject ShownText::json() const
{
    QJsonObject json{{QStringLiteral("text"), text},
                     {QStringLiteral("kind"), kind},
                     {QStringLiteral("font"), shownFontJson(font)},
                     {QStringLiteral("colour"), colour.name()},
                     {QStringLiteral("ink"), QJsonArray{ink.x(), ink.y(), ink.width(), ink.height()}}};
    if (!file.isEmpty()) json.insert(QStringLiteral("file"), file);
    if (!antialiased) json.insert(QStringLiteral("antialiased"), false);
    if (textOption) json.insert(QStringLiteral("option"), true);
    // The presence of "rect" or "baseline" tells the reader which form of drawText was used.
    if (inRect) {
        json.insert(QStringLiteral("rect"), QJsonArray{rect.x(), rect.y(), rect.width(), rect.height()});
        json.insert(QStringLiteral("flags"), flags);
    } else {
        json.insert(QStringLiteral("baseline"), QJsonArray{baseline.x(), baseline.y()});
    }
    return json;
}

// Collects the entries of the manifests, lets derived pictures share them, then queues by size
// those that carry words. Pixels aren't loaded here but in entryOf. The first manifest that can't
// be read ends it with false, and what was collected before stays.
bool ShownPictures::read(const QString& sourceDir, const QHash<QString, QString>& derived, QString& error)
{
    QDirIterator manifests(sourceDir + QStringLiteral("/addons"), {QStringLiteral("manifest.json")}, QDir::Files,
                           QDirIterator::Subdirectories);
    while (manifests.hasNext()) {
        const QString file = manifests.next();
        ImageManifest manifest;
        if (!imageManifestRead(file, manifest, error))
            return false;
        m_inputs.append(file);
        for (const ImageManifestEntry& entry : std::as_const(manifest.images)) {
            // The size before appending is the index the entry is about to get. If a path occurs
            // twice, the later entry counts.
            m_entryOf.insert(entry.path, int(m_entries.size()));
            m_entries.append(entry);
        }
    }
    // A state's picture carries the labels of the picture it is drawn from.
    for (auto it = derived.cbegin(); it != derived.cend(); ++it) {
        QString from = it.value();
        // Follows the chain until a picture with an entry: for a from b from c, with only c in a
        // manifest, it goes from b to c. The limit of 8 ends a chain that runs in a circle.
        for (int hops = 0; hops < 8 && !m_entryOf.contains(from) && derived.contains(from); ++hops) from = derived.value(from);
        // Shares the index of the entry, so both paths lead to the same labels. A chain without a
        // known end adds nothing.
        if (m_entryOf.contains(from)) m_entryOf.insert(it.key(), m_entryOf.value(from));
    }
    for (auto it = m_entryOf.cbegin(); it != m_entryOf.cend(); ++it) {
        const ImageManifestEntry& entry = m_entries.at(it.value());
        // Only a picture that carries words is looked for (a knob's hundred frames carry none).
        const bool words = std::any_of(entry.labels.cbegin(), entry.labels.cend(), [](const QString& label) { return !label.isEmpty(); }) ||
                           std::any_of(entry.tabs.cbegin(), entry.tabs.cend(), [](const ImageManifestTab& tab) { return !tab.label.isEmpty(); });
        if (!words) continue;
        // The null rectangle stands for the whole picture. A derived picture is queued under its
        // own path but with the size of the entry it shares.
        m_unhashed[sizeKey(entry.width, entry.height)].append({it.key(), QRect()});
        m_sizes.insert(sizeKey(entry.width, entry.height));
        // Widgets draw a cell of a picture of several as a picture of its own.
        if (entry.frames * entry.categories > 1 && entry.frames > 0 && entry.categories > 0) {
            // Same grid as in labels, so a cell found here has the coordinates that labels
            // expects.
            const int width = entry.width / entry.categories;
            const int height = entry.height / entry.frames;
            for (int column = 0; column < entry.categories; ++column)
                for (int frame = 0; frame < entry.frames; ++frame)
                    m_unhashed[sizeKey(width, height)].append({it.key(), QRect(column * width, frame * height, width, height)});
            // Kept apart from m_unhashed, whose lists are taken out once hashed, while sizes must
            // go on being recognised.
            m_sizes.insert(sizeKey(width, height));
        }
    }
    return true;
}

// Goes from cheap to costly: the size, then the cache key, then the hash, and last the pixels. The
// pointer returned leads into m_entries, so it holds until read appends again.
const ImageManifestEntry* ShownPictures::entryOf(const QSize& size, const std::function<QImage()>& image, qint64 key,
                                                  Known* known)
{
    // No picture of the add-ons has this size: nothing to look at.
    if (!m_sizes.contains(sizeKey(size.width(), size.height()))) return nullptr;
    // Misses are remembered too, with an entry of -1, so image is called at most once for a key.
    auto found = m_byKey.constFind(key);
    if (found == m_byKey.constEnd()) {
        Known shows;
        const QImage pixels = image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The pictures and cells of this size not hashed yet are hashed once,
        // when a picture of their size is first painted.
        for (const auto& [path, cell] : m_unhashed.take(sizeKey(size.width(), size.height()))) {
            const QImage resource(QStringLiteral(":/img/") + path);
            if (resource.isNull()) continue;
            // Both sides are brought to the same format, as neither the hashes nor the images
            // would compare otherwise.
            const QImage pictured =
                (cell.isNull() ? resource : resource.copy(cell)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            // Cells alike (a switch's off frames) carry the labels of the first.
            const quint64 hash = pixelHash(pictured);
            if (!m_byHash.contains(hash)) m_byHash.insert(hash, {path, m_entryOf.value(path), cell, pictured});
        }
        if (!pixels.isNull()) {
            const auto match = m_byHash.constFind(pixelHash(pixels));
            // The pixels decide: a chance match of hashes counts as unknown and can't bring in the
            // wrong labels.
            if (match != m_byHash.constEnd() && match->pixels == pixels) shows = *match;
        }
        // The pixels have done their work; without this the cache would hold on to an image for
        // each match.
        shows.pixels = QImage();
        found = m_byKey.insert(key, shows);
    }
    if (found->entry < 0) return nullptr;
    if (known != nullptr) *known = *found;
    return &m_entries.at(found->entry);
}

// Renders the widget through a TextRecorder, then adds what panels report about themselves. Those
// reports come after the painting, so no picture drawn during it can remove them from the list.
QList<ShownText> shownTexts(QWidget* widget, ShownPictures& pictures, const QRegion& region)
{
    QList<ShownText> texts;
    QList<QPointer<CExpress>> elements;
    for (CExpress* element : widget->findChildren<CExpress*>()) elements.append(element);
    TextRecorder recorder(widget->size(), pictures, texts, elements);
    // Only what lies in the region is painted, in the widget's own coordinates.
    const QRegion painted = region.isEmpty() ? QRegion(widget->rect()) : region & widget->rect();
    // render puts the region's top left corner at the given point. Passing that same corner keeps
    // the widget's coordinates; with the origin instead, a region at (30, 20) would shift its
    // texts by (-30, -20).
    widget->render(&recorder, painted.boundingRect().topLeft(), painted, QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // A panel that paints a picture of its own says what it wrote into it (an effect editor).
    QList<QWidget*> panels = widget->findChildren<QWidget*>();
    // findChildren leaves out the widget itself, which may report texts as well.
    panels.prepend(widget);
    for (QWidget* panel : std::as_const(panels)) {
        const QVariant said = panel->property("panelTexts");
        // isVisibleTo asks whether the panel would show if widget did, so it also works for a
        // widget that was never on screen. The widget itself is exempt from the test.
        if (!said.isValid() || (panel != widget && !panel->isVisibleTo(widget))) continue;
        const QPoint at = panel->mapTo(widget, QPoint(0, 0));
        for (const QVariant& each : said.toList()) {
            const QVariantMap map = each.toMap();
            ShownText text;
            text.text = map.value(QStringLiteral("text")).toString();
            text.font = map.value(QStringLiteral("font")).value<QFont>();
            text.colour = map.value(QStringLiteral("colour")).value<QColor>();
            text.inRect = true;
            text.textOption = true;
            text.rect = map.value(QStringLiteral("rect")).toRectF().toRect();
            text.flags = map.value(QStringLiteral("alignment")).toInt();
            // Measured in the panel's coordinates; moved then shifts rectangle and ink together
            // into the widget's.
            text.ink = shownInk(text.font, text.rect, text.flags, text.text);
            if (!text.text.trimmed().isEmpty()) texts.append(text.moved(at));
        }
    }
    return texts;
}
