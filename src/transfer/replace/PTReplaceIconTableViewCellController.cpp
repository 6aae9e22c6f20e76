/*
 * Builds and drives one row of the replace sheet: a thumbnail, the item's name, its file name with
 * any chosen replacement, a browse well and a checkbox. The controller deletes the row view when
 * it is destroyed, cancelling a thumbnail request still pending. A replacement comes from the well
 * through urlsChosen or from setReplacementURL; both store the URL, refresh the labels and emit
 * replacementURLChanged. updateLabels also enables the checkbox and recomputes enabled_ once a URL
 * is set. Theme changes, and the dark-mode icon colour preference, rerun updateAppearance, which
 * refreshes the labels and requests a new thumbnail.
 */
#include "transfer/replace/PTReplaceIconTableViewCellController.h"

#include "browser/quicklook/PTQuickLookImageView.h"
#include "library/entities/PTItem.h"
#include "platform/runtime/Defaults.h"
#include "transfer/import/PTSheetBrowseView.h"
#include "transfer/replace/PTReplaceIconTableViewRowView.h"
#include "transfer/replace/PTReplaceIconsSheetController.h"
#include "ui/PTPreferenceKeys.h"
#include "ui/controls/PTTitleLabel.h"
#include "ui/theme/PTStyles.h"
#include "ui/theme/PTThemeController.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PTReplaceIconTableViewCellController::PTReplaceIconTableViewCellController(PTItem* item, QObject* parent)
    : QObject(parent), item_(item), view_(new PTReplaceIconTableViewRowView)
{
    view_->setFixedHeight(RowHeight);
    view_->setAccessibleName(item->name());
    auto* layout = new QHBoxLayout(view_);
    layout->setContentsMargins(15, 0, 20, 0);
    layout->setSpacing(14);

    imageView_ = new PTQuickLookImageView;
    imageView_->setAccessibleName(QStringLiteral("Thumbnail"));
    imageView_->setFixedSize(ImageSide, ImageSide);
    layout->addWidget(imageView_);

    auto* labels = new QVBoxLayout;
    labels->setSpacing(4);
    labels->addStretch();
    titleField_ = new PTTitleLabel(item->name());
    titleField_->setAccessibleName(QStringLiteral("Name"));
    titleField_->setToolTip(item->name());
    titleField_->setFont(PTStyles::systemFont(13));
    // Sized by the row, as the file name below: a long name is cut instead of pushing the well out of the row.
    titleField_->setMinimumWidth(1);
    titleField_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleField_->setAppearanceAquaColor(QColor(0x4A, 0x4A, 0x4A));
    titleField_->setAppearanceDarkColor(PTStyles::defaultDarkModeWhite());
    subtitleField_ = new QLabel;
    subtitleField_->setAccessibleName(QStringLiteral("File"));
    subtitleField_->setFont(PTStyles::systemFont(11));
    // Rich text lets updateLabels colour the file name and the replacement part differently.
    subtitleField_->setTextFormat(Qt::RichText);
    // Sized by the row, not by its text: a long name is cut instead of widening the sheet.
    subtitleField_->setMinimumWidth(1);
    subtitleField_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A resize of the subtitle reaches eventFilter, which elides the text again for the new width.
    subtitleField_->installEventFilter(this);
    labels->addWidget(titleField_);
    labels->addWidget(subtitleField_);
    labels->addStretch();
    layout->addLayout(labels, 1);

    browseView_ = new PTSheetBrowseView;
    browseView_->setAccessibleName(QStringLiteral("Browse for %1").arg(item->name()));
    browseView_->setAcceptsOneFileOnly(true);
    browseView_->setAllowedFileTypes(PTImportExtensions());
    browseView_->setOptionsProvider([] { return PTReplaceIconsSheetController::ImportOptions; });
    browseView_->setUrlHandler([this](const QList<QUrl>& urls) { urlsChosen(urls); });
    browseView_->setAutoCalculatesFrame(false);
    browseView_->setFixedWidth(BrowseWidth);
    layout->addWidget(browseView_, 0, Qt::AlignVCenter);

    checkbox_ = new QCheckBox;
    checkbox_->setAccessibleName(QStringLiteral("Replace %1").arg(item->name()));
    // The box shows ticked, yet enabled_ stays false until a replacement enables the box.
    checkbox_->setChecked(true);
    checkbox_->setEnabled(false);
    // clicked fires only for the user's clicks, not for setChecked, so setting the box from code
    // does not loop back here.
    connect(checkbox_, &QCheckBox::clicked, this, &PTReplaceIconTableViewCellController::setEnabledFromSender);
    layout->addWidget(checkbox_);

    appearanceObserver_ = PTAppearanceObserver(this, &PTReplaceIconTableViewCellController::updateAppearance);
    connect(&pt::Defaults::standard(), &pt::Defaults::changed, this, [this](const QString& key) {
        // The preference only matters when PTThemeIsAppearance(0) holds, the same test
        // updateAppearance uses to tint the thumbnail.
        if (key == PTPreferenceKeys::DarkModeAutoColorIcons && PTThemeIsAppearance(0))
            updateAppearance();
    });
    updateLabels();
}

PTReplaceIconTableViewCellController::~PTReplaceIconTableViewCellController()
{
    // A request still pending would otherwise answer into a cache callback for a row that is gone.
    if (thumbnailRequest_)
        PTImageCache::sharedCache().cancelProcessID(thumbnailRequest_);
    // view_ is a QPointer: if the view was deleted elsewhere it reads null, and deleting null does
    // nothing.
    delete view_;
}

void PTReplaceIconTableViewCellController::setReplacementURL(const QUrl& url)
{
    replacementURL_ = url;
    if (!url.isEmpty()) {
        // The well reports what it shows back through its handler; this URL is the one it reports.
        browseView_->setPathURLs({url});
    }
    updateLabels();
    emit replacementURLChanged(replacementURL_);
}

void PTReplaceIconTableViewCellController::setEnabled(bool enabled)
{
    // The box follows every call, but the signal fires only when enabled_ actually changes.
    checkbox_->setChecked(enabled);
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    emit enabledChanged(enabled);
}

void PTReplaceIconTableViewCellController::setEnabledFromSender()
{
    // A disabled box yields false whatever its tick, so a row without a replacement never counts
    // as enabled.
    setEnabled(checkbox_->isEnabled() && checkbox_->isChecked());
}

void PTReplaceIconTableViewCellController::urlsChosen(const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return;
    checkbox_->setEnabled(true);
    checkbox_->setChecked(true);
    // The well accepts one file, so only the first URL is kept.
    replacementURL_ = urls.first();
    updateLabels();
    emit replacementURLChanged(replacementURL_);
}

void PTReplaceIconTableViewCellController::updateLabels()
{
    const QString fileName = item_->newFileName();
    const QString replacement = replacementURL_.isEmpty()
                                    ? QString()
                                    : QStringLiteral(" → ") + QFileInfo(replacementURL_.toLocalFile()).fileName();
    // Before the first layout the width may be 0, so at least 1 is passed to the elision.
    titleField_->setText(QFontMetrics(titleField_->font())
                             .elidedText(item_->name(), Qt::ElideRight, std::max(titleField_->width(), 1)));
    const QFontMetrics metrics(subtitleField_->font());
    const QString shown = metrics.elidedText(fileName + replacement, Qt::ElideRight, std::max(subtitleField_->width(), 1));
    // With file name "a.png" and shown "a.png → b…", oldPart is "a.png" and newPart " → b…"; if
    // the elision cuts into the file name, oldPart takes all of it and newPart is empty.
    const QString oldPart = shown.left(fileName.size());
    const QString newPart = shown.mid(oldPart.size());
    const QString span = QStringLiteral("<span style=\"color:%1\">%2</span>");
    subtitleField_->setText(span.arg(PTStyles::defaultControlTextColor().name(), oldPart.toHtmlEscaped())
                            + (newPart.isEmpty() ? QString() : span.arg(titleField_->textColor().name(), newPart.toHtmlEscaped())));
    // Only with a replacement is the box enabled and enabled_ recomputed from its tick.
    if (!replacementURL_.isEmpty()) {
        checkbox_->setEnabled(true);
        setEnabledFromSender();
    }
}

void PTReplaceIconTableViewCellController::updateAppearance()
{
    // The file names take their colours from the theme.
    updateLabels();
    PTImageCacheOptions options;
    // With the constants here the thumbnail is 55 by 55 inside a 70 by 70 view.
    options.size = QSizeF(ImageSide - ImageInset, ImageSide - ImageInset);
    if (PTThemeIsAppearance(0) && PTDarkModeAutoColorIconsEnabled())
        options.color = PTStyles::defaultDarkModeWhite();
    PTImageCache& cache = PTImageCache::sharedCache();
    // Cancelling the previous request keeps an older rendering from landing after the new one.
    if (thumbnailRequest_)
        cache.cancelProcessID(thumbnailRequest_);
    // A stored rendering answers under an ID this row never sees, so it cannot be cancelled: the row may be gone.
    const QPointer<PTReplaceIconTableViewCellController> guard(this);
    thumbnailRequest_ = cache.imageForItem(item_, options, [guard](const QImage& image, PTImageCache::RequestID, bool) {
        if (!guard)
            return;
        // Clearing the ID tells the destructor and the next update that nothing is pending.
        guard->thumbnailRequest_ = 0;
        guard->imageView_->setImage(image);
    });
}

bool PTReplaceIconTableViewCellController::eventFilter(QObject* watched, QEvent* event)
{
    // The event is passed on unchanged, so the label still handles its own resize.
    if (watched == subtitleField_ && event->type() == QEvent::Resize)
        updateLabels();
    return QObject::eventFilter(watched, event);
}
