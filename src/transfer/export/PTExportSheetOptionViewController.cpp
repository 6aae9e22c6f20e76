/*
 * Builds one output row of the export sheet: a remove button, a colour well, a format pop-up, a
 * size slot that switches between a text field and an ICO size pop-up, and prefix and suffix
 * fields. Every control feeds updateOptionFromView, which rebuilds option_ from the view and, only
 * when it differs from changeCopy_, reports through changeHandler, either at once or after a short
 * delay. setOption loads an option with updates held off, then selectFormat runs formatDidChange,
 * which picks the size control, restores its value and makes one update. markSize marks unreadable
 * sizes and emits sizeReadabilityChanged only when readability flips, and removal reaches
 * removalHandler only while the row is removable.
 */
#include "transfer/export/PTExportSheetOptionViewController.h"

#include "platform/runtime/DispatchQueue.h"
#include "transfer/export/PTExporterSheetRowView.h"
#include "ui/colour/PTColourWellControl.h"
#include "ui/controls/PTSheetTextField.h"
#include "ui/controls/PTSheetViewPopupButton.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>

namespace {

// Seconds a typed change waits before it is reported; a newer report within that time makes the
// waiting one do nothing.
constexpr double kReportDelay = 0.1;
constexpr int kRowHeight = 26;
constexpr int kControlHeight = 22;

// Builds one fixed-size field of the row; the placeholder is shown only while the field is empty.
PTSheetTextField* textField(const QString& name, const QString& placeholder, int width)
{
    auto* field = new PTSheetTextField;
    field->setAccessibleName(name);
    field->setPlaceholderText(placeholder);
    field->setFixedSize(width, kControlHeight);
    return field;
}

} // namespace

// Any format not listed, PNG included, gets the PNG title.
QString PTExportSheetOptionViewController::formatTitle(qint64 format)
{
    switch (format) {
    case PTExportFormatTIFF: return QStringLiteral("TIFF");
    case PTExportFormatWebP: return QStringLiteral("WEBP");
    case PTExportFormatGIF: return QStringLiteral("GIF");
    case PTExportFormatICO: return QStringLiteral("ICO");
    case PTExportFormatSVG: return QStringLiteral("SVG");
    case PTExportFormatPDF: return QStringLiteral("PDF");
    case PTExportFormatEPS: return QStringLiteral("EPS");
    case PTExportFormatJPG: return QStringLiteral("JPG");
    case PTExportFormatOriginal: return QStringLiteral("ORIG");
    default: return QStringLiteral("PNG");
    }
}

// Each negative entry becomes a separator in the format menu; every other entry is a format,
// stored as its item's data.
const QList<qint64>& PTExportSheetOptionViewController::formatMenuOrder()
{
    static const QList<qint64> order = {PTExportFormatPNG, PTExportFormatTIFF, PTExportFormatWebP, PTExportFormatGIF,
                                        PTExportFormatICO, -1, PTExportFormatSVG, PTExportFormatPDF, PTExportFormatEPS,
                                        -1, PTExportFormatJPG, -1, PTExportFormatOriginal};
    return order;
}

// Each ICO item's data is its own title, so sizeFormat for ICO returns one of these strings
// exactly.
const QStringList& PTExportSheetOptionViewController::icoSizes()
{
    static const QStringList sizes = {QStringLiteral("16s"), QStringLiteral("32s"), QStringLiteral("64s"),
                                      QStringLiteral("128s"), QStringLiteral("256s")};
    return sizes;
}

PTExportSheetOptionViewController::PTExportSheetOptionViewController(QObject* parent)
    : QObject(parent), view_(new PTExporterSheetRowView)
{
    view_->setAccessibleName(QStringLiteral("Output"));
    auto* layout = new QHBoxLayout(view_);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->setSpacing(6);
    view_->setFixedHeight(kRowHeight);

    colorWell_ = new PTColourWellControl;
    colorWell_->setAccessibleName(QStringLiteral("Colour"));
    colorWell_->setFixedSize(36, 22);

    typeMenu_ = new QMenu(view_);
    for (const qint64 format : formatMenuOrder()) {
        if (format < 0) {
            typeMenu_->addSeparator();
            continue;
        }
        typeMenu_->addAction(formatTitle(format))->setData(format);
    }
    typeControl_ = new PTSheetViewPopupButton;
    typeControl_->setAccessibleName(QStringLiteral("Format"));
    typeControl_->setPopupMenu(typeMenu_);
    typeControl_->setFixedSize(80, kControlHeight);

    icoMenu_ = new QMenu(view_);
    for (const QString& size : icoSizes())
        icoMenu_->addAction(size)->setData(size);
    icoSizeControl_ = new PTSheetViewPopupButton;
    icoSizeControl_->setAccessibleName(QStringLiteral("ICO size"));
    icoSizeControl_->setPopupMenu(icoMenu_);

    sizeControl_ = textField(QStringLiteral("Size"), QStringLiteral("1x"), 80);
    sizeSlot_ = new QStackedWidget;
    sizeSlot_->setFixedSize(80, kControlHeight);
    sizeSlot_->addWidget(sizeControl_);
    sizeSlot_->addWidget(icoSizeControl_);
    prefixControl_ = textField(QStringLiteral("Prefix"), QStringLiteral("Prefix"), 90);
    suffixControl_ = textField(QStringLiteral("Suffix"), QStringLiteral("Suffix"), 90);

    // The remove button starts hidden and keeps its space when hidden, so the other controls stay
    // put as it appears on hover.
    closeControl_ = new QPushButton(QStringLiteral("\u2715"));
    closeControl_->setAccessibleName(QStringLiteral("Remove output"));
    closeControl_->setFlat(true);
    closeControl_->setFixedSize(18, 18);
    QSizePolicy keepSpace = closeControl_->sizePolicy();
    keepSpace.setRetainSizeWhenHidden(true);
    closeControl_->setSizePolicy(keepSpace);
    closeControl_->hide();

    layout->addWidget(closeControl_);
    layout->addWidget(colorWell_);
    layout->addWidget(typeControl_);
    layout->addWidget(sizeSlot_);
    layout->addWidget(prefixControl_);
    layout->addWidget(suffixControl_);
    layout->addStretch();

    connect(closeControl_, &QPushButton::clicked, this, &PTExportSheetOptionViewController::remove);
    // The menus' own signals, which only the user's choices send; the buttons have selected the item by then.
    connect(typeMenu_, &QMenu::triggered, this, [this] { formatDidChange(); });
    connect(icoMenu_, &QMenu::triggered, this, [this] { updateOptionFromView(true); });
    for (PTSheetTextField* field : {sizeControl_, prefixControl_, suffixControl_})
        connect(field, &QLineEdit::textEdited, this, [this] { updateOptionFromView(false); });
    connect(sizeControl_, &QLineEdit::textChanged, this, &PTExportSheetOptionViewController::markSize);
    colorWell_->setColorDidChangeHandler([this](const QColor&, const QColor&) { updateOptionFromView(false); });
    // Hovering shows the remove button only for a removable row; leaving always hides it.
    view_->mouseEnteredHandler = [this] { closeControl_->setVisible(removable_); };
    view_->mouseExitedHandler = [this] { closeControl_->hide(); };
    // Starts from a default option so option_, changeCopy_ and the controls agree before any
    // handler is set.
    setOption(PTExportOutputOption());
}

// view_ is a QPointer: if the view is already gone, data() is null and the delete does nothing.
PTExportSheetOptionViewController::~PTExportSheetOptionViewController()
{
    delete view_.data();
}

// changeCopy_ is set to the new option first, so the update that selectFormat ends with reports
// only if the controls altered it, such as a size that ORIG clears.
void PTExportSheetOptionViewController::setOption(const PTExportOutputOption& option)
{
    option_ = option;
    changeCopy_ = option;
    ignoreUpdates_ = true;
    prefixControl_->setText(option.prefix);
    suffixControl_->setText(option.suffix);
    colorWell_->setColorWithoutInformingHandlers(option.fillColor);
    ignoreUpdates_ = false;
    selectFormat(option.format);
}

// A format absent from the menu selects the first real item, PNG; formatDidChange is called here
// because selecting from code sends no menu signal.
void PTExportSheetOptionViewController::selectFormat(qint64 format)
{
    QAction* first = nullptr;
    QAction* chosen = nullptr;
    for (QAction* action : typeMenu_->actions()) {
        if (action->isSeparator())
            continue;
        first = first ? first : action;
        if (action->data().toLongLong() == format)
            chosen = action;
    }
    typeControl_->selectItem(chosen ? chosen : first);
    formatDidChange();
}

PTExportOutputOption PTExportSheetOptionViewController::option()
{
    synchronize();
    return option_;
}

// With no item selected the row counts as PNG.
qint64 PTExportSheetOptionViewController::format() const
{
    const QAction* item = typeControl_->selectedItem();
    return item ? item->data().toLongLong() : PTExportFormatPNG;
}

// For ICO with nothing selected the size is empty; other formats give the text field as typed.
QString PTExportSheetOptionViewController::sizeFormat() const
{
    if (format() == PTExportFormatICO) {
        const QAction* item = icoSizeControl_->selectedItem();
        return item ? item->data().toString() : QString();
    }
    return sizeControl_->text();
}

// Setting the size or colour from code reports at once, not after the typing delay.
void PTExportSheetOptionViewController::setSizeText(const QString& text)
{
    sizeControl_->setText(text);
    updateOptionFromView(true);
}

void PTExportSheetOptionViewController::setFillColor(const QColor& color)
{
    colorWell_->setColorWithoutInformingHandlers(color);
    updateOptionFromView(true);
}

// Turning removal off hides the button now; turning it on waits for the next hover.
void PTExportSheetOptionViewController::setRemovable(bool removable)
{
    removable_ = removable;
    if (!removable)
        closeControl_->hide();
}

bool PTExportSheetOptionViewController::closeControlVisible() const
{
    return closeControl_->isVisible();
}

// Clicks on a row that is not removable are dropped, as is everything before a removalHandler is
// set.
void PTExportSheetOptionViewController::remove()
{
    if (removable_ && removalHandler)
        removalHandler(this);
}

QString PTExportSheetOptionViewController::sizeProblem()
{
    return tr("This size cannot be read. Use a scale (2x), pixels (32px or 32x16), a height (48h) or a width (48w).");
}

bool PTExportSheetOptionViewController::hasReadableSize() const
{
    // The ICO sizes are the pop-up's own; ORIG has no size.
    const qint64 chosen = format();
    return chosen == PTExportFormatICO || chosen == PTExportFormatOriginal ||
           PTExportOutputOption::isReadableSizeFormat(sizeControl_->text());
}

// The problem text is set on every call, but the signal is sent only when readability flips, so a
// run of unreadable edits emits once.
void PTExportSheetOptionViewController::markSize()
{
    const bool readable = hasReadableSize();
    sizeControl_->setProblem(readable ? QString() : sizeProblem());
    if (readable == readableSize_)
        return;
    readableSize_ = readable;
    emit sizeReadabilityChanged();
}

// The size text field is disabled for ORIG, so focus falls to the prefix; for ICO the size pop-up
// takes focus.
void PTExportSheetOptionViewController::focus()
{
    if (sizeSlot_->currentWidget()->isEnabled())
        sizeSlot_->currentWidget()->setFocus();
    else
        prefixControl_->setFocus();
}

void PTExportSheetOptionViewController::formatDidChange()
{
    const bool ico = format() == PTExportFormatICO;
    sizeSlot_->setCurrentWidget(ico ? static_cast<QWidget*>(icoSizeControl_) : sizeControl_);
    // Each size control keeps its own value; the option's text goes to the one that matches its stored format.
    ignoreUpdates_ = true;
    if (option_.format == PTExportFormatICO) {
        // A stored ICO size not in the list gives an index of -1, which max turns to 0, so the
        // first size, 16s, is selected.
        QAction* size = icoMenu_->actions().value(std::max<qsizetype>(0, icoSizes().indexOf(option_.sizeFormat)));
        icoSizeControl_->selectItem(size);
    } else if (option_.format != PTExportFormatOriginal) {
        sizeControl_->setText(option_.sizeFormat);
    }
    ignoreUpdates_ = false;
    updateOptionFromView(true);
    markSize();
}

// Holding off is needed while setOption and formatDidChange write the controls, since those writes
// would otherwise report half-set options.
void PTExportSheetOptionViewController::updateOptionFromView(bool immediate)
{
    if (ignoreUpdates_)
        return;
    const qint64 chosen = format();
    const bool original = chosen == PTExportFormatOriginal;
    // ORIG has no size or fill, so its size is cleared and both the size field and the colour well
    // are disabled; other formats enable them again.
    if (original)
        sizeControl_->clear();
    sizeControl_->setEnabled(!original);
    colorWell_->setEnabled(!original);
    option_.prefix = prefixControl_->text();
    option_.suffix = suffixControl_->text();
    option_.sizeFormat = sizeFormat();
    option_.format = chosen;
    option_.fillColor = colorWell_->color();
    // An edit that leaves the option as it was, such as retyping the same text, is not reported.
    if (option_.equalsOption(changeCopy_))
        return;
    changeCopy_ = option_;
    report(immediate);
}

// Each report takes a new generation, and an immediate one also voids any delayed report. For
// example, edits 50 ms apart take generations 5 and 6; the first callback sees 6, not 5, and does
// nothing, so one report goes out.
void PTExportSheetOptionViewController::report(bool immediate)
{
    const quint64 generation = ++pendingReport_;
    if (immediate) {
        if (changeHandler)
            changeHandler(this);
        return;
    }
    // The QPointer lets a callback that fires after the row is deleted see null and do nothing.
    QPointer<PTExportSheetOptionViewController> self(this);
    pt::dispatchAfter(kReportDelay, pt::DispatchQueue::main(), [self, generation] {
        if (self && self->pendingReport_ == generation && self->changeHandler)
            self->changeHandler(self);
    });
}
