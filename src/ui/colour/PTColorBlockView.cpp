/*
 * Draws a grid of colour swatches. A clear cell comes first, then the stored colours, then a plus
 * cell for adding a colour, with rows wrapping to the view's width and the height following the
 * row count. Left clicks give the click handler a colour, or an invalid one for the clear cell.
 * The plus cell asks the new-colour handler for a colour to add, and a context menu removes a
 * colour. The colours persist as a binary keyed-archive property list named after the archive
 * identifier. An unreadable file is moved aside before anything is written over it.
 */
#include "ui/colour/PTColorBlockView.h"

#include "ui/colour/HSBComponents.h"
#include "ui/colour/NameThatColor.h"
#include "ui/colour/PTColourPickerController.h"
#include "ui/theme/PTStyles.h"
#include "ui/theme/PTThemeController.h"

#include "foundation/ColorPrivate.h"
#include "foundation/MCAdditions.h"
#include "library/PTLibraryController.h"
#include "library/upkeep/PackageWriter.h"
#include "platform/plist/KeyedArchive.h"
#include "platform/plist/PropertyList.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cerrno>

Q_LOGGING_CATEGORY(lcSwatches, "pictern.ui.swatches")

const QString PTColorBlockView::kArchiveIdentifier = QStringLiteral("default");
const QString PTColorBlockView::kRemoveTitle = QStringLiteral("Remove");

namespace {

const QString kSwatchesFolder = QStringLiteral("Swatches");
const QString kFileFormat = QStringLiteral("%1.ptcolors");
const QString kUnreadableSuffix = QStringLiteral(".unreadable");
// Names tried for an unreadable file moved aside before giving up ("default.ptcolors.unreadable.2", ...).
constexpr int kMaximumAsideNames = 100;
constexpr int kCell = 16;
constexpr int kGap = 8;
// One cell plus one gap: cells start at 8, 32, 56, ... on each axis.
constexpr int kPitch = kCell + kGap;

} // namespace

PTColorBlockView::PTColorBlockView(QWidget* parent, const QString& archiveFolder)
    : QWidget(parent)
{
    m_archiveFolder = archiveFolder;
    m_archivePackage = archiveFolder;
    // With no folder given, the current library's Swatches folder is used and the library's path
    // is the package. With no library either, `archiveFile` is empty: the defaults show and
    // nothing is ever written.
    if (m_archiveFolder.isEmpty()) {
        if (PTLibraryController* library = PTLibraryController::currentLibrary()) {
            m_archiveFolder = library->locationByAppendingPath(kSwatchesFolder, true);
            m_archivePackage = library->path();
        }
    }
    setAccessibleName(QStringLiteral("Swatches"));
    setArchiveIdentifier(kArchiveIdentifier);
}

void PTColorBlockView::setArchiveIdentifier(const QString& identifier)
{
    // The colours are saved under the old identifier before switching. The first call, from the
    // constructor, has no old identifier to save under.
    if (!m_archiveIdentifier.isEmpty())
        archive();
    m_archiveIdentifier = identifier;
    unarchive();
}

QString PTColorBlockView::archiveFile() const
{
    if (m_archiveFolder.isEmpty() || m_archiveIdentifier.isEmpty())
        return QString();
    return QDir(m_archiveFolder).filePath(kFileFormat.arg(m_archiveIdentifier));
}

const std::vector<QColor>& PTColorBlockView::defaultColors()
{
    // The palette is built once, on the first call, and converted to RGB like the colours that are
    // added.
    static const std::vector<QColor> colors = [] {
        std::vector<QColor> palette;
        for (const int hex : {0xFF334C, 0xFF9947, 0xFFF141, 0xB8E986, 0x7ED321, 0x518A0F, 0x1DBA8F, 0x54A5F0, 0x0076FF,
                              0xA43CEA, 0xFF77B6, 0x000000, 0x4A4A4A, 0x9B9B9B, 0xFFFFFF})
            palette.push_back(PTColorFromHEX(hex, 1.0).toRgb());
        return palette;
    }();
    return colors;
}

void PTColorBlockView::setColors(const std::vector<QColor>& colors)
{
    m_colors.clear();
    for (const QColor& color : colors) {
        // Duplicates are dropped and the first occurrence keeps its place. Nothing is saved here,
        // and the frame is left to the caller.
        if (std::find(m_colors.begin(), m_colors.end(), color) == m_colors.end())
            m_colors.push_back(color);
    }
    update();
}

void PTColorBlockView::addColor(const QColor& color)
{
    // The colour is converted to RGB before the duplicate check and storage, so the same colour
    // given in another spec is still found.
    const QColor rgb = color.toRgb();
    if (std::find(m_colors.begin(), m_colors.end(), rgb) != m_colors.end())
        return;
    m_colors.push_back(rgb);
    update();
    recalculateFrame();
    archive();
}

void PTColorBlockView::removeColor(const QColor& color)
{
    // Every copy is removed. When nothing was removed, nothing is redrawn or written.
    if (std::erase(m_colors, color) == 0)
        return;
    update();
    recalculateFrame();
    archive();
}

void PTColorBlockView::unarchive()
{
    std::vector<QColor> colors = defaultColors();
    const QString file = archiveFile();
    // The flag is reset on each load; only a file that exists but fails to read sets it again.
    m_unreadable = false;
    if (!file.isEmpty() && QFile::exists(file)) {
        const auto plist = pt::PropertyList::fromFile(file);
        const auto root = plist ? pt::KeyedArchive::unarchivedRoot(*plist) : pt::Result<QVariant>(plist.error());
        // A null root counts as an empty list, so such a file gives no swatches rather than the
        // defaults. Entries that are not colours are skipped.
        const bool isList = root && (root->typeId() == QMetaType::QVariantList || !root->isValid());
        if (isList) {
            colors.clear();
            for (const QVariant& entry : root->toList()) {
                if (const auto color = pt::KeyedArchive::colorFromObject(entry))
                    colors.push_back(*color);
            }
        } else {
            // The defaults stay shown. The flag stops `archive` from writing over the file until
            // it has been moved aside.
            m_unreadable = true;
            qCWarning(lcSwatches) << "Cannot read the swatches in" << file
                                  << (root ? QStringLiteral("(no list of colours)")
                                           : root.error().localizedDescription());
        }
    }
    setColors(colors);
    recalculateFrame();
}

void PTColorBlockView::moveUnreadableFileAside(const QString& file)
{
    // Through the package's writer: a swatches file, or folder, that links out of the package is never renamed
    // through, so nothing of the user's elsewhere changes its name.
    PackageWriter package(m_archivePackage);
    for (int n = 1; n <= kMaximumAsideNames; ++n) {
        // For example, "default.ptcolors" tries "default.ptcolors.unreadable", then
        // "default.ptcolors.unreadable.2", and so on up to ".100".
        const QString aside = file + kUnreadableSuffix + (n == 1 ? QString() : QLatin1Char('.') + QString::number(n));
        const auto renamed = package.rename(file, aside);
        if (renamed) {
            m_unreadable = false;
            return;
        }
        // Only a name already taken moves on to the next number. Any other error stops the
        // attempts and leaves the flag set.
        if (renamed.error().code != EEXIST) {
            qCWarning(lcSwatches) << "Cannot move the unreadable" << file << "aside:"
                                  << renamed.error().localizedDescription();
            return;
        }
    }
}

void PTColorBlockView::archive()
{
    const QString file = archiveFile();
    if (file.isEmpty())
        return;
    // A successful move clears the flag, so the second check writes. A failed move keeps the file
    // as it was and skips the write.
    if (m_unreadable)
        moveUnreadableFileAside(file);
    if (m_unreadable) {
        qCWarning(lcSwatches) << "Not writing the swatches over the unreadable" << file;
        return;
    }
    QVariantList list;
    for (const QColor& color : m_colors)
        list.append(pt::KeyedArchive::colorObject(color));
    // A file of the library package: a link in its place, or in the swatches folder's, is never written through.
    const auto written = PackageWriter(m_archivePackage)
                             .writePropertyList(file, pt::KeyedArchive::archivedRoot(list), pt::PropertyList::Format::Binary);
    if (!written)
        qCWarning(lcSwatches) << "Cannot write the swatches to" << file
                              << written.error().localizedDescription();
}

int PTColorBlockView::numberOfColumns(qreal width)
{
    // A column needs its gap on the left and its cell: (width + gap) / pitch would let the last cell overhang
    // the view by up to a gap.
    return std::max(1, static_cast<int>(width / kPitch));
}

int PTColorBlockView::numberOfRows(int colorCount, int columns)
{
    // The clear and plus cells are counted with the colours, and the division rounds up. For
    // example, 15 colours in 4 columns fill (17 + 3) / 4 = 5 rows.
    return std::max(1, (colorCount + 2 + columns - 1) / columns);
}

QRect PTColorBlockView::rectForColumn(int column, int row)
{
    // Each cell is offset by a leading gap; for example, column 1, row 2 gives QRect(32, 56, 16,
    // 16).
    return QRect(kGap + kPitch * column, kGap + kPitch * row, kCell, kCell);
}

QRect PTColorBlockView::rectForIndex(int index, int columns)
{
    return rectForColumn(index % columns, index / columns);
}

int PTColorBlockView::heightFor(int colorCount, qreal width)
{
    // A trailing gap follows the last row: 5 rows make 5 × 24 + 8 = 128.
    return numberOfRows(colorCount, numberOfColumns(width)) * kPitch + kGap;
}

int PTColorBlockView::indexForPoint(QPoint point) const
{
    const int columns = numberOfColumns(width());
    // Every cell up to and including the plus cell is scanned. A point in a gap or past the cells
    // gives −1.
    for (int index = 0; index <= addIndex(); ++index) {
        if (rectForIndex(index, columns).contains(point))
            return index;
    }
    return -1;
}

QString PTColorBlockView::toolTipForPoint(QPoint point) const
{
    const int index = indexForPoint(point);
    if (index < 0)
        return QString();
    if (index == addIndex())
        return QStringLiteral("Add to Swatch");
    if (index == 0)
        return QStringLiteral("Clear");
    // Colour cells are offset by one because the clear cell occupies index 0.
    const QColor& color = m_colors[size_t(index - 1)];
    return QStringLiteral("%1 (#%2)").arg(NameThatColor::ntc_name(color), HSBComponents::HEXString(color));
}

QMenu* PTColorBlockView::menuForPoint(QPoint point)
{
    const int index = indexForPoint(point);
    // Only colour cells have a menu; the clear and plus cells do not.
    if (index < 1 || index >= addIndex())
        return nullptr;
    const QColor color = m_colors[size_t(index - 1)];
    auto* menu = new QMenu(this);
    QFont font = menu->font();
    font.setPixelSize(13);
    menu->setFont(font);
    // The colour is captured by value, so the action removes that colour even if the list has
    // changed since.
    menu->addAction(kRemoveTitle, this, [this, color] { removeColor(color); });
    return menu;
}

void PTColorBlockView::recalculateFrame()
{
    const int height = heightFor(int(m_colors.size()), width());
    // Only the height changes. The resize event this triggers comes back here with a matching
    // height, so it does not repeat.
    if (height != this->height())
        resize(width(), height);
}

bool PTColorBlockView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipForPoint(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this, rectForIndex(indexForPoint(help->pos()),
                                                                           numberOfColumns(width())));
        // The event is reported as handled even when no tip shows.
        return true;
    }
    return QWidget::event(event);
}

void PTColorBlockView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    recalculateFrame();
}

void PTColorBlockView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int columns = numberOfColumns(width());
    PTColourPickerController::SwatchLook look;
    look.radius = 3;
    look.checkerOpacity = 0.05;
    look.checkerOnlyWhenTranslucent = true;
    const auto drawCell = [&](const QColor& color, const QRect& rect) {
        PTColourPickerController::drawSwatch(painter, rect, color, look);
    };
    // The clear cell is drawn with an invalid colour on every paint.
    drawCell(QColor(), rectForIndex(0, columns));
    for (size_t k = 0; k < m_colors.size(); ++k) {
        const QRect rect = rectForIndex(int(k) + 1, columns);
        // Colour cells outside the area being repainted are skipped.
        if (rect.intersects(event->rect()))
            drawCell(m_colors[k], rect);
    }
    const QRectF glyph = QRectF(rectForIndex(addIndex(), columns)).adjusted(2, 2, -2, -2);
    QPainterPath plus;
    plus.addRoundedRect(QRectF(glyph.center().x() - 1, glyph.top(), 2, glyph.height()).toAlignedRect(), 2, 2);
    plus.addRoundedRect(QRectF(glyph.left(), glyph.center().y() - 1, glyph.width(), 2).toAlignedRect(), 2, 2);
    // Winding fill keeps the crossing of the two bars filled instead of leaving it empty.
    plus.setFillRule(Qt::WindingFill);
    painter.fillPath(plus, PTThemeIsAppearance(0) ? PTStyles::defaultDarkModeWhite() : PTColorFromHEX(0x000000, 0.3));
}

void PTColorBlockView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPoint point = event->position().toPoint();
    const int index = indexForPoint(point);
    if (index == addIndex()) {
        if (m_newColorHandler) {
            const QColor color = m_newColorHandler();
            // An invalid colour from the handler is taken to mean nothing was chosen, and nothing
            // is added.
            if (color.isValid())
                addColor(color);
        }
        return;
    }
    // A miss, or any index past the colours, does nothing.
    if (index < 0 || index > int(m_colors.size()))
        return;
    if (m_clickHandler)
        m_clickHandler(index == 0 ? QColor() : m_colors[size_t(index - 1)]);
}

void PTColorBlockView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = menuForPoint(event->pos());
    if (!menu)
        return;
    // The menu is deleted when it closes, since `popup` returns at once without waiting.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
