/*
 * Builds the icon inspector's preview section. A large rendering of the first item sits above a
 * bar that holds a size slot, a format pop-up and a colour well; the size slot shows free text, or
 * an ICO size pop-up while ICO is the format. setItems stores the items and starts a worker read
 * of their SVG colours, which may switch the well into replacement mode. It also asks imageSource_
 * for a rendering; generation_ and the shared paletteRequest_ counter let only the newest answer
 * of each kind reach the widgets. Dragging the preview turns the sizes, format, colour and
 * filename setting into renderings for the installed PTBrowserTransfer, and pt::Defaults keeps the
 * format and filename choice.
 */
#include "sidebar/inspector/PTIconSideBarPreviewViewController.h"

#include "foundation/StringAdditions.h"
#include "library/entities/PTItem.h"
#include "platform/runtime/Defaults.h"
#include "platform/runtime/DispatchQueue.h"
#include "sidebar/inspector/PTIconSideBarColorWell.h"
#include "sidebar/inspector/PTIconSideBarPreviewImageView.h"
#include "sidebar/inspector/PTIconSidebarPreviewPopupButton.h"
#include "svg/PTSVG.h"
#include "transfer/export/PTExportOutputOption.h"
#include "transfer/export/PTExportSheetOptionViewController.h"
#include "ui/PTPreferenceKeys.h"
#include "ui/controls/PTSheetTextField.h"
#include "ui/theme/PTStyles.h"
#include "ui/theme/PTThemeController.h"

#include <QDrag>
#include <QHash>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

// Holds the chosen format number in pt::Defaults; the constructor reads it back to restore the
// pop-up's selection.
const QString PTIconSideBarPreviewViewController::FormatKey = QStringLiteral("PTIconSideBarPreviewFormatKey");
// Read at drag time for each rendering's appendSizeSuffix and flipped from the context menu; the
// constructor registers it as false so it has a value before the first toggle.
const QString PTIconSideBarPreviewViewController::IncludeSizeInFilenameKey =
    QStringLiteral("PTIconSidebarPreviewIncludeSizeInFilenameKey");

namespace {

// Layout sizes in pixels: the image view's minimum height, the bar's height, and the fixed widths
// of the format pop-up and the colour well.
constexpr int ImageHeight = 180;
constexpr int BarHeight = 24;
constexpr int FormatWidth = 70;
constexpr int WellWidth = 40;
// Margin left free on each side of the rendered image in proposedImageSize, and the radius of the
// size controls' top-left corner.
constexpr qreal ImageInset = 15;
constexpr qreal Radius = 3;

// Any negative entry in the order becomes a separator; every other format becomes an action whose
// data holds the format number, which exportFormat, selectFormat and the constructor match
// against.
QMenu* menuOf(const QList<qint64>& formats, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    for (const qint64 format : formats) {
        if (format < 0)
            menu->addSeparator();
        else
            menu->addAction(PTExportSheetOptionViewController::formatTitle(format))->setData(format);
    }
    return menu;
}

// Keys each replacement by the original's packed RGBA, the form that cache options and renderings
// take; when two pairs share an original, insert keeps the later replacement.
QHash<QRgb, QColor> replacementsOf(const PTColourPickerControl::ReplacedColors& replaced)
{
    QHash<QRgb, QColor> colors;
    for (const auto& [original, replacement] : replaced)
        colors.insert(original.rgba(), replacement);
    return colors;
}

} // namespace

// Every child gets this widget as parent, so Qt deletes them along with it; formatMenu_ is filled
// from the export sheet's format order straight away.
PTIconSideBarPreviewViewController::PTIconSideBarPreviewViewController(QWidget* parent)
    : QWidget(parent),
      imageView_(new PTIconSideBarPreviewImageView(this)),
      colorWell_(new PTIconSideBarColorWell(this)),
      sizeControl_(new PTSheetTextField(this)),
      formatControl_(new PTIconSidebarPreviewPopupButton(this)),
      icoSizeControl_(new PTIconSidebarPreviewPopupButton(this)),
      sizeSlot_(new QStackedWidget(this)),
      formatMenu_(menuOf(PTExportSheetOptionViewController::formatMenuOrder(), this)),
      icoSizeMenu_(new QMenu(this))
{
    setAccessibleName(tr("Preview"));
    pt::Defaults& defaults = pt::Defaults::standard();
    // Registering false gives boolForKey a defined answer before the user ever toggles the flag.
    defaults.registerDefaults({{IncludeSizeInFilenameKey, false}});
    // Only the dark-mode auto-colour key matters, and only under the dark appearance, because
    // proposedCacheOptions sets a colour only then; other keys and light mode need no new
    // rendering.
    defaultsConnection_ = connect(&defaults, &pt::Defaults::changed, this, [this](const QString& key) {
        if (key == PTPreferenceKeys::DarkModeAutoColorIcons && PTThemeIsAppearance(PTAppearanceDark))
            updateImage();
    });

    // The image sits right on top of the bar, so its bottom corners stay square.
    imageView_->setBottomLeftBorderRadius(0);
    imageView_->setBottomRightBorderRadius(0);
    imageView_->setMinimumHeight(ImageHeight);
    // The image view calls back here for drags and context menus; a new menu is built for each
    // request.
    imageView_->wantsToStartDrag = [this] { startDrag(); };
    imageView_->menuForEvent = [this] { return makeContextMenu(); };
    imageView_->setProperty(PTBrowserTransfer::DragOutOnlyProperty, true);

    sizeControl_->setAccessibleName(tr("Sizes"));
    // The field is narrow beside the format and colour controls: the examples live in the tooltip.
    sizeControl_->setPlaceholderText(tr("Sizes"));
    sizeControl_->setToolTip(tr("Sizes to drag out, separated by commas: 32, 2x, 64w"));
    // Only the top-left corner is rounded, because the size slot is the bar's leftmost control.
    sizeControl_->setTopLeftBorderRadius(Radius);
    sizeControl_->setTopRightBorderRadius(0);
    sizeControl_->setBottomLeftBorderRadius(0);
    sizeControl_->setBottomRightBorderRadius(0);
    // Each ICO size string is both the title and the data; sizeFormats returns the data.
    for (const QString& size : PTExportSheetOptionViewController::icoSizes())
        icoSizeMenu_->addAction(size)->setData(size);
    icoSizeControl_->setAccessibleName(tr("ICO size"));
    icoSizeControl_->setPopupMenu(icoSizeMenu_);
    icoSizeControl_->topLeftBorderRadius = Radius;
    // The stack holds the text field and the ICO pop-up; formatDidChange decides which one is
    // shown.
    sizeSlot_->addWidget(sizeControl_);
    sizeSlot_->addWidget(icoSizeControl_);
    sizeSlot_->setFixedHeight(BarHeight);

    formatControl_->setAccessibleName(tr("Format"));
    formatControl_->setPopupMenu(formatMenu_);
    formatControl_->setFixedSize(FormatWidth, BarHeight);
    // Each menu choice goes through formatDidChange, which swaps the size control and saves the
    // format.
    connect(formatControl_, &PTSheetViewPopupButton::itemSelected, this, [this] { formatDidChange(); });

    colorWell_->setAccessibleName(tr("Icon colour"));
    colorWell_->setFixedSize(WellWidth, BarHeight);
    // The well passes the new colour and, in replacement mode, the original being replaced;
    // colorDidChange picks its path by whether that original is valid.
    colorWell_->setColorDidChangeHandler(
        [this](const QColor& color, const QColor& original) { colorDidChange(color, original); });

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    // Stretch 1 gives the size slot all spare width, while the format pop-up and the well keep
    // their fixed widths.
    bar->addWidget(sizeSlot_, 1);
    bar->addWidget(formatControl_);
    bar->addWidget(colorWell_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(imageView_, 1);
    layout->addLayout(bar);

    // An empty source makes setImageSource fill in the shared image cache's request and cancel
    // before the first rendering.
    setImageSource({});
    // Matches the stored number against the menu's non-separator actions; an unknown number leaves
    // the pop-up's own default, and formatDidChange runs only on a match.
    if (const QVariant stored = defaults.objectForKey(FormatKey); stored.isValid()) {
        for (QAction* item : formatMenu_->actions()) {
            if (!item->isSeparator() && item->data().toLongLong() == stored.toLongLong()) {
                formatControl_->selectItem(item);
                formatDidChange();
                break;
            }
        }
    }
    // updateAppearance makes the first update; items_ is still empty, so it only clears the image
    // view and records the options.
    updateAppearance();
}

PTIconSideBarPreviewViewController::~PTIconSideBarPreviewViewController()
{
    // Cut first, so that a defaults change during teardown cannot reach updateImage.
    disconnect(defaultsConnection_);
    // A request still waiting for its answer is cancelled; the check on cancel allows for a source
    // given without one.
    if (lastRequest_ && imageSource_.cancel)
        imageSource_.cancel(lastRequest_);
    // A worker still reading for it stops.
    ++*paletteRequest_;
}

// When no request function is given, both request and cancel are set to the shared PTImageCache
// calls; a given request is kept together with whatever cancel came with it.
void PTIconSideBarPreviewViewController::setImageSource(ImageSource source)
{
    if (!source.request) {
        source.request = [](PTItem* item, const PTImageCacheOptions& options, PTImageCache::Completion completion) {
            return PTImageCache::sharedCache().imageForItem(item, options, std::move(completion));
        };
        source.cancel = [](PTImageCache::RequestID id) { PTImageCache::sharedCache().cancelProcessID(id); };
    }
    imageSource_ = std::move(source);
}

// allSVG is true only when every item's type is SVG; std::all_of also gives true for an empty
// list.
void PTIconSideBarPreviewViewController::setItems(const QVector<PTItem*>& items)
{
    const bool allSVG =
        std::all_of(items.cbegin(), items.cend(), [](const PTItem* item) { return item->type() == PTItem::SVG; });
    setItems(items, PTItem::filePaths(items), allSVG);
}

// itemsDidChange resets the colour well before updateImage reads the well's replacements into the
// options, so the first rendering carries no stale replacements.
void PTIconSideBarPreviewViewController::setItems(const QVector<PTItem*>& items, const QStringList& files, bool allSVG)
{
    items_ = items;
    itemsDidChange(files, allSVG);
    updateImage();
}

qint64 PTIconSideBarPreviewViewController::exportFormat() const
{
    const QAction* item = formatControl_->selectedItem();
    // With no selected item the format falls back to PNG.
    return item ? item->data().toLongLong() : PTExportFormatPNG;
}

// Only a non-separator action whose data equals the number is chosen; an unknown format changes
// nothing and saves nothing.
void PTIconSideBarPreviewViewController::selectFormat(qint64 format)
{
    for (QAction* item : formatMenu_->actions()) {
        if (!item->isSeparator() && item->data().toLongLong() == format) {
            formatControl_->selectItem(item);
            formatDidChange();
            return;
        }
    }
}

QWidget* PTIconSideBarPreviewViewController::currentSizeControl() const
{
    return sizeSlot_->currentWidget();
}

QStringList PTIconSideBarPreviewViewController::sizeFormats() const
{
    // With ICO there is always exactly one size: the selected entry, or the first ICO size when
    // nothing is selected.
    if (exportFormat() == PTExportFormatICO) {
        const QAction* item = icoSizeControl_->selectedItem();
        return {item ? item->data().toString() : PTExportSheetOptionViewController::icoSizes().first()};
    }
    return sizeFormatsFromText(sizeControl_->text());
}

// Example: "32, 2x | 64w,," is split at ',' and '|', each part is trimmed and the empty ones are
// dropped, giving 32, 2x, 64w. An empty or all-separator text gives one empty string, so a drag
// still yields one rendering.
QStringList PTIconSideBarPreviewViewController::sizeFormatsFromText(const QString& text)
{
    QStringList sizes;
    for (const QString& part : stringAdditions::componentsSeparatedByChars(stringAdditions::trim(text), ",|")) {
        const QString trimmed = stringAdditions::trim(part);
        if (!trimmed.isEmpty())
            sizes << trimmed;
    }
    if (sizes.isEmpty())
        sizes << QString();
    return sizes;
}

void PTIconSideBarPreviewViewController::toggleSizeInFilename()
{
    pt::Defaults& defaults = pt::Defaults::standard();
    // The context menu's checkbox reads this flag again each time the menu is built.
    defaults.set(IncludeSizeInFilenameKey, !defaults.boolForKey(IncludeSizeInFilenameKey));
}

void PTIconSideBarPreviewViewController::focus()
{
    currentSizeControl()->setFocus(Qt::OtherFocusReason);
}

QSizeF PTIconSideBarPreviewViewController::proposedImageSize() const
{
    // Example: a 250×180 view inset by 15 on each side leaves 220×150, so the side is 150. A
    // 200×150 view leaves 120, which is raised to MinimumImageSide, 140.
    const QRectF bounds = QRectF(imageView_->rect()).adjusted(ImageInset, ImageInset, -ImageInset, -ImageInset);
    const qreal side = std::max(MinimumImageSide, std::min(bounds.width(), bounds.height()));
    return {side, side};
}

PTImageCacheOptions PTIconSideBarPreviewViewController::proposedCacheOptions() const
{
    PTImageCacheOptions options;
    // Replacements enter the options only when the well reports them as required; a plain tint
    // stays out of the options and goes to the image view in colorDidChange.
    if (const auto replaced = colorWell_->replacedColorsIfRequired())
        options.replacementColors = replacementsOf(*replaced);
    options.size = proposedImageSize();
    options.scale = devicePixelRatioF();
    // With the dark appearance and auto-colouring on, the cache draws the icon in the dark-mode
    // white.
    if (PTThemeIsAppearance(PTAppearanceDark) && PTDarkModeAutoColorIconsEnabled())
        options.color = PTStyles::defaultDarkModeWhite();
    return options;
}

void PTIconSideBarPreviewViewController::updateImage()
{
    // lastRequest_ of 0 means nothing is outstanding; any other value is cancelled before a new
    // request replaces it.
    if (lastRequest_) {
        imageSource_.cancel(lastRequest_);
        lastRequest_ = 0;
    }
    const PTImageCacheOptions options = proposedCacheOptions();
    // Stored before the empty check, so updateImageIfRequired compares against these options even
    // when there are no items.
    currentOptions_ = options;
    // Raising the generation here makes every callback still pending from an earlier request drop
    // its image, even one answering a list that is now empty.
    const quint64 generation = ++generation_;
    if (items_.isEmpty()) {
        imageView_->setImage({});
        return;
    }
    // An answer from the cache's memory comes later without a request to cancel: the section may be gone.
    QPointer<PTIconSideBarPreviewViewController> guard(this);
    // Only the first item is rendered. The completion clears lastRequest_, so a request that has
    // already been answered is never cancelled later.
    lastRequest_ = imageSource_.request(
        items_.constFirst(), options, [guard, generation](const QImage& image, PTImageCache::RequestID, bool) {
            // Only the latest request's answer is shown; earlier ones may still arrive after it.
            if (!guard || generation != guard->generation_)
                return;
            guard->lastRequest_ = 0;
            guard->imageView_->setImage(image);
        });
}

void PTIconSideBarPreviewViewController::updateImageIfRequired()
{
    // The first call, with no options yet, always renders; later calls render only when the new
    // options compare unequal to the stored ones.
    if (!currentOptions_ || !(proposedCacheOptions() == *currentOptions_))
        updateImage();
}

void PTIconSideBarPreviewViewController::itemsDidChange(QStringList files, bool allSVG)
{
    // Raising the counter before the empty check also stops a worker reading for the previous
    // selection and discards its colours.
    const quint64 request = ++*paletteRequest_;
    if (items_.isEmpty())
        return;
    // Tints until the files have been read.
    showPalette({});
    // Only all-SVG selections are read for colours; other selections stay in the tint mode set
    // just above.
    if (!allSVG)
        return;
    // Thousands of files take seconds to read: a worker reads them, so that the window (and a Delete typed right
    // after Select All) never waits. A newer selection stops the reading and drops its answer.
    files.removeAll(QString());
    // The worker holds the shared counter, not the widget, so it can keep checking it after the
    // widget is gone; on the main queue, the QPointer and the equality with request decide whether
    // the colours are shown.
    pt::DispatchQueue::global().async([files, request, latest = paletteRequest_, guard = QPointer(this)] {
        std::vector<QColor> colors = sharedPalette(files, [&] { return *latest != request; });
        pt::DispatchQueue::main().async([guard, request, colors = std::move(colors)] {
            if (guard && *guard->paletteRequest_ == request)
                guard->showPalette(colors);
        });
    });
}

// Gathers visible colours as packed RGBA in a set, which merges duplicates and orders them by
// value. The first file that adds colours fixes the palette, and a later file adding any new
// colour ends the search with nothing. Example: {red, blue} then {blue} gives red, blue; {red,
// blue} then {green} gives an empty result.
std::vector<QColor> PTIconSideBarPreviewViewController::sharedPalette(const QStringList& files,
                                                                      const std::function<bool()>& stopped)
{
    std::set<QRgb> palette;
    for (const QString& file : files) {
        if (stopped())
            return {};
        const PTSVG::Result svg = PTSVG::svgWithFile(file, false);
        // An unreadable file is skipped and does not count against the shared palette.
        if (!svg)
            continue;
        const std::size_t before = palette.size();
        for (const QColor& color : (*svg)->visibleColors())
            palette.insert(color.rgba());
        // A second palette: the icons do not share their colours.
        if (before > 0 && palette.size() > before)
            return {};
    }
    // A single shared colour is not a palette; replacement needs at least two.
    if (palette.size() < 2)
        return {};
    std::vector<QColor> colors;
    for (const QRgb rgba : palette)
        colors.push_back(QColor::fromRgba(rgba));
    return colors;
}

// Colours put the well in mode 1, the mode in which startDrag sends replacements instead of a
// tint. No colours put it back in mode 0 with no replacements.
void PTIconSideBarPreviewViewController::showPalette(const std::vector<QColor>& colors)
{
    if (!colors.empty()) {
        colorWell_->setMode(1);
        colorWell_->setReplacementColors(colors);
        return;
    }
    colorWell_->setMode(0);
    colorWell_->setReplacementColors({});
    // Keeps a tint the view already has; otherwise the well's colour, if valid, becomes the view's
    // tint.
    if (!imageView_->iconColor().isValid() && colorWell_->color().isValid())
        imageView_->setIconColor(colorWell_->color());
}

// Built fresh each time, so the checkmark shows the stored flag as it is at that moment.
QMenu* PTIconSideBarPreviewViewController::makeContextMenu()
{
    auto* menu = new QMenu;
    QAction* include = menu->addAction(tr("Include Size in Filename"));
    include->setCheckable(true);
    include->setChecked(pt::Defaults::standard().boolForKey(IncludeSizeInFilenameKey));
    connect(include, &QAction::triggered, this, &PTIconSideBarPreviewViewController::toggleSizeInFilename);
    return menu;
}

// Each size gets a rendering with the same format, colour and suffix rule, and the replacement
// lookup is rebuilt for each one; no sizes give no renderings, which dragForItems refuses.
QVector<PTBrowserTransfer::Rendering> PTIconSideBarPreviewViewController::renderingsForSizes(
    const QStringList& sizeFormats, qint64 format, const QColor& color,
    const std::optional<PTColourPickerControl::ReplacedColors>& replacedColors, bool appendSizeSuffix)
{
    QVector<PTBrowserTransfer::Rendering> renderings;
    for (const QString& size : sizeFormats) {
        PTBrowserTransfer::Rendering rendering;
        rendering.color = color;
        rendering.format = format;
        rendering.sizeFormat = size;
        if (replacedColors)
            rendering.replacementColors = replacementsOf(*replacedColors);
        rendering.appendSizeSuffix = appendSizeSuffix;
        renderings << rendering;
    }
    return renderings;
}

QDrag* PTIconSideBarPreviewViewController::dragForItems(QObject* source, const QVector<PTItem*>& items,
                                                       const QVector<PTBrowserTransfer::Rendering>& renderings,
                                                       const QImage& image)
{
    // Returns before any side effect, so the source is only marked when a drag is really made.
    const auto transfer = PTBrowserTransfer::installed();
    if (!transfer || items.isEmpty() || renderings.isEmpty())
        return nullptr;
    source->setProperty(PTBrowserTransfer::DragOutOnlyProperty, true);
    auto* drag = new QDrag(source);
    drag->setMimeData(transfer->mimeDataForItems(items, renderings, PTBrowserTransfer::Use::Drag));
    if (!image.isNull()) {
        const QPixmap pixmap = QPixmap::fromImage(image);
        drag->setPixmap(pixmap);
        // The hot spot is the pixmap's centre in logical pixels: a 256×256 image at pixel ratio 2
        // gives (64, 64).
        drag->setHotSpot(QPoint(int(pixmap.width() / pixmap.devicePixelRatio() / 2),
                                int(pixmap.height() / pixmap.devicePixelRatio() / 2)));
    }
    return drag;
}

void PTIconSideBarPreviewViewController::startDrag()
{
    // In mode 1 the drag carries the replacements and an invalid colour; in any other mode it
    // carries the well's colour and no replacements.
    const std::optional<PTColourPickerControl::ReplacedColors> replaced =
        colorWell_->mode() == 1 ? colorWell_->replacedColorsIfRequired() : std::nullopt;
    const QColor color = colorWell_->mode() == 1 ? QColor() : colorWell_->color();
    QDrag* drag = dragForItems(
        imageView_, items_,
        renderingsForSizes(sizeFormats(), exportFormat(), color, replaced,
                           pt::Defaults::standard().boolForKey(IncludeSizeInFilenameKey)),
        imageView_->draggingImage());
    if (!drag)
        return;
    // beginDrag and endDrag bracket exec, which blocks until the drop has finished.
    const auto transfer = PTBrowserTransfer::installed();
    transfer->beginDrag(QCursor::pos(), imageView_);
    // A drop on one of our own windows names its widget as the target; the drag may be gone once a receiver
    // elsewhere has finished the drop.
    const QPointer<QDrag> dragged(drag);
    const Qt::DropAction action = drag->exec(Qt::CopyAction, Qt::CopyAction);
    // True only when the drag object still exists and reports a target widget of this application.
    transfer->endDrag(action, dragged && dragged->target());
}

void PTIconSideBarPreviewViewController::formatDidChange()
{
    // Shows the ICO pop-up for ICO and the text field otherwise, saves the format and moves the
    // focus into the shown control.
    const bool ico = exportFormat() == PTExportFormatICO;
    sizeSlot_->setCurrentWidget(ico ? static_cast<QWidget*>(icoSizeControl_) : sizeControl_);
    pt::Defaults::standard().set(FormatKey, exportFormat());
    focus();
}

// The original's validity tells a palette replacement apart from a plain tint.
void PTIconSideBarPreviewViewController::colorDidChange(const QColor& color, const QColor& original)
{
    if (original.isValid()) {
        // Replacements are drawn into the rendering itself.
        updateImage();
        // The view's tint is cleared so that it does not colour over the replaced rendering.
        imageView_->setIconColor(QColor());
    } else {
        // A tint is the image view's: no new rendering unless the options changed.
        updateImageIfRequired();
        imageView_->setIconColor(color);
    }
}

// Every appearance change renders again, since the dark appearance can change the colour in the
// options.
void PTIconSideBarPreviewViewController::updateAppearance()
{
    updateImage();
}
